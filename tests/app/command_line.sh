#!/usr/bin/env bash
# The real program's command line: what it prints, where, and its exit status.
#   command_line.sh ORVANTA VERSION
set -uo pipefail
orvanta=$1 version=$2
failures=0
check() { # what, then the command's success
  if [ "$2" = 0 ]; then echo "ok   - $1"; else echo "FAIL - $1"; failures=$((failures + 1)); fi
}

out=$(DISPLAY= WAYLAND_DISPLAY= "$orvanta" --version --help 2>&1); status=$?
[ "$status" = 0 ] && [ "$(head -1 <<<"$out")" = "Orvanta $version" ] &&
  grep -q '^Copyright (C) the Orvanta authors\.$' <<<"$out"
check "--version --help prints the version ($version) and its copyright, status 0" $?

out=$(DISPLAY= "$orvanta" --help --version 2>/dev/null); status=$?
[ "$status" = 0 ] && [ "$(head -1 <<<"$out")" = "Usage: orvanta [OPTION]" ]
check "--help --version prints the usage, status 0" $?

for args in "--frobnicate" "extra" "--version=1"; do
  # shellcheck disable=SC2086
  err=$("$orvanta" $args 2>&1 >/dev/null); status=$?
  [ "$status" = 2 ] && [ "$(wc -l <<<"$err")" = 2 ] &&
    [ "$(tail -1 <<<"$err")" = "Try 'orvanta --help' for more information." ] &&
    [[ $(head -1 <<<"$err") == orvanta:\ * ]]
  check "'$args' is a usage error on stderr, status 2: $(head -1 <<<"$err")" $?
done

exit $((failures > 0))
