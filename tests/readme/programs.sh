#!/usr/bin/env bash
# Each README block after "<!-- program: FILE MODULE... -->" is a whole program: written to
# WORK/FILE, compiled with `pkg-config --cflags --libs MODULE...` alone (PKG_CONFIG_PATH from
# the caller names the install), and run there; it must exit with status 0.
#
#   programs.sh SOURCE_DIR WORK [CXX]
set -uo pipefail
source_dir=$1 work=$2 cxx=${3:-c++}
mkdir -p "$work"
failures=0 count=0
while read -r file modules; do
  count=$((count + 1))
  awk -v tag="<!-- program: $file $modules -->" '
    $0 == tag { found = 1; next }
    found == 1 && /^```/ { found = 2; next }
    found == 2 && /^```$/ { exit }
    found == 2 { print }' "$source_dir/README.md" >"$work/$file"
  # shellcheck disable=SC2086
  if ! flags=$(pkg-config --cflags --libs $modules 2>&1) ||
    ! (cd "$work" && $cxx -std=c++20 -Wall -Wextra -Werror "$file" $flags -o "${file%.*}") \
      >"$work/$file.log" 2>&1; then
    echo "FAIL - the README's $file does not build with pkg-config $modules:"
    echo "$flags"; cat "$work/$file.log"; failures=$((failures + 1))
  elif ! (cd "$work" && "./${file%.*}") >"$work/$file.log" 2>&1; then
    echo "FAIL - the README's $file fails:"; cat "$work/$file.log"; failures=$((failures + 1))
  else
    echo "ok   - the README's $file builds with pkg-config $modules alone and runs"
  fi
done < <(sed -n 's/^<!-- program: \(.*\) -->$/\1/p' "$source_dir/README.md")
[ "$count" -gt 0 ] || { echo "FAIL - the README shows no program"; exit 1; }
[ "$failures" -eq 0 ]
