#!/usr/bin/env bash
# Fuzzes one target for a bounded time from its seeds and regression inputs.
#
#   run.sh FUZZ_BINARY NAME SECONDS WORKDIR
#
# New inputs go to WORKDIR/corpus/NAME (the source tree is never written); a finding is saved
# as WORKDIR/findings/NAME/crash-* (or leak-*, timeout-*, oom-*), the status is non-zero, and
# the input should be copied to tests/fuzz/regressions/NAME/ once the fault is fixed.
set -euo pipefail
binary=$1 name=$2 seconds=$3 work=$4
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$work/corpus/$name" "$work/findings/$name"
dict=()
if [ -f "$here/$name.dict" ]; then dict=(-dict="$here/$name.dict"); fi
inputs=("$work/corpus/$name")
for d in "$here/corpus/$name" "$here/regressions/$name"; do
  if [ -d "$d" ]; then inputs+=("$d"); fi
done
exec "$binary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=4096 \
  -print_final_stats=1 -artifact_prefix="$work/findings/$name/" "${dict[@]}" "${inputs[@]}"
