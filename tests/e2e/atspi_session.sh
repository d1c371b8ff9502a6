# A private accessibility session, for the tests and the bench; source it. Its own runtime
# directory (the bus launcher's socket goes there) and settings kept in memory, so IsEnabled
# is ours to set. The launcher runs without DISPLAY, so it publishes no AT_SPI_BUS on the
# root window: a program finds the bus by asking the session bus.
#
#   atspi_session_start LOG       a fresh directory ATSPI_DIR, a session bus (dbus-daemon) at
#                                 ATSPI_DIR/session and the bus launcher; exports
#                                 DBUS_SESSION_BUS_ADDRESS; fails with a line on stderr. On
#                                 exit the session is stopped, the directory removed, and
#                                 the processes whose ids the variables named in
#                                 ATSPI_ALSO_STOP hold ("program_pid listener") are stopped
#   atspi_enable true|false       org.a11y.Status IsEnabled, once the launcher answers (10 s)
#   atspi_session_stop            both stopped (the launcher's own bus with it)
#   atspi_client ARGS...          tests/e2e/atspi_client.py with the desktop's Python

ATSPI_CLIENT="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/atspi_client.py"
ATSPI_SESSION_PID=
ATSPI_LAUNCHER_PID=
ATSPI_DIR=
ATSPI_ALSO_STOP=

atspi_client() { /usr/bin/python3 "$ATSPI_CLIENT" "$@"; }

atspi_session_start() {
  local log=$1 dir tool
  for tool in dbus-daemon /usr/libexec/at-spi-bus-launcher /usr/bin/python3; do
    command -v "$tool" >/dev/null || { echo "$tool is not installed (scripts/deps.sh)" >&2; return 1; }
  done
  /usr/bin/python3 -c 'import pyatspi' 2>/dev/null ||
    { echo "pyatspi is not installed (python3-pyatspi)" >&2; return 1; }
  ATSPI_DIR=$(mktemp -d "${TMPDIR:-/tmp}/atspi.XXXXXX")
  chmod 700 "$ATSPI_DIR"
  dir=$ATSPI_DIR
  trap _atspi_end EXIT
  export GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1
  dbus-daemon --session --fork --address="unix:path=$dir/session" --print-pid=1 \
    >"$dir/session.pid" 2>"$log" || { echo "dbus-daemon did not start" >&2; return 1; }
  ATSPI_SESSION_PID=$(cat "$dir/session.pid")
  export DBUS_SESSION_BUS_ADDRESS=unix:path=$dir/session
  env -u DISPLAY XDG_RUNTIME_DIR="$dir" /usr/libexec/at-spi-bus-launcher --launch-immediately \
    >>"$log" 2>&1 &
  ATSPI_LAUNCHER_PID=$!
}

atspi_enable() {
  local _
  for _ in $(seq 100); do
    atspi_client enable "$1" 2>/dev/null && return 0
    sleep 0.1
  done
  echo "the bus launcher never answered IsEnabled" >&2
  return 1
}

atspi_session_stop() {
  local bus_pids=
  # The launcher's own dbus-daemon, its child.
  [ -n "$ATSPI_LAUNCHER_PID" ] && bus_pids=$(pgrep -P "$ATSPI_LAUNCHER_PID" || true)
  # shellcheck disable=SC2086
  kill -TERM $ATSPI_LAUNCHER_PID $bus_pids $ATSPI_SESSION_PID 2>/dev/null
  [ -n "$ATSPI_LAUNCHER_PID" ] && wait "$ATSPI_LAUNCHER_PID" 2>/dev/null
  ATSPI_LAUNCHER_PID= ATSPI_SESSION_PID=
}

_atspi_end() {
  local name
  for name in $ATSPI_ALSO_STOP; do
    [ -n "${!name:-}" ] && kill -TERM "${!name}" 2>/dev/null
  done
  atspi_session_stop
  [ -n "$ATSPI_DIR" ] && rm -rf "$ATSPI_DIR"
}
