# The time limits of tests/windows/run.sh, sourced by it (and by limits_test.sh).

# wine_limit NAME: seconds a test program may take. 300, and the difference test runs about
# a thousand sequences a second under Wine: twice that time for ORVANTA_DIFFERENCE_SEQUENCES.
wine_limit() {
  local sequences=${ORVANTA_DIFFERENCE_SEQUENCES:-2000} limit=300
  if [ "$1" = difference_tests ] && [ $((sequences * 2 / 1000)) -gt "$limit" ]; then
    limit=$((sequences * 2 / 1000))
  fi
  echo "$limit"
}

# wine_run NAME SECONDS COMMAND...: runs the command with a time limit, its output in
# $E2E_OUT/NAME.out and .err; its status. WINE_KILLED names the program and the limit when
# the limit ended it, and is empty otherwise.
wine_run() {
  local name=$1 seconds=$2 status=0
  shift 2
  WINE_KILLED=
  timeout -k 5 "$seconds" "$@" >"$E2E_OUT/$name.out" 2>"$E2E_OUT/$name.err" || status=$?
  # timeout's own statuses: the command ended by TERM (124), or by KILL 5 s later (137).
  if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
    WINE_KILLED="$name.exe was killed at its time limit of $seconds s"
  fi
  return "$status"
}
