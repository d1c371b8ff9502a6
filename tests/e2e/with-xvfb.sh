#!/usr/bin/env bash
# Runs a command against a private Xvfb server and returns the command's status.
#
#   with-xvfb.sh [--dpi N] [--depth D] [--size WxH] [--no-shm] [--second-screen] [--black-root] -- command args...
#
# The server takes the first free display (-displayfd), is 1024x768 (or WxH) at 24 bits (or D),
# offers MIT-SHM unless --no-shm, has a second screen of 640x480 at 16 bits with --second-screen, listens on no
# TCP port and does not reset when its last client leaves. The command sees DISPLAY and
# XVFB_PID (to kill the server under it). The server is stopped however this script ends; if
# the script itself is killed outright, the server and the command get SIGTERM from the
# kernel (pdeathsig).
set -euo pipefail
# shellcheck source=stopping.sh
. "$(dirname "$0")/stopping.sh"

usage() {
  echo "usage: with-xvfb.sh [--dpi N] [--depth D] [--size WxH] [--no-shm] [--second-screen] [--black-root] -- command args..." >&2
  exit 2
}

dpi=96
depth=24
size=1024x768
root=()
extensions=()
screens=()
while [ $# -gt 0 ]; do
  case "$1" in
    --dpi) [ $# -ge 2 ] || usage; dpi=$2; shift 2 ;;
    --depth) [ $# -ge 2 ] || usage; depth=$2; shift 2 ;;
    --size) [ $# -ge 2 ] || usage; size=$2; shift 2 ;;
    --no-shm) extensions=(-extension MIT-SHM); shift ;;  # as a remote display is
    --second-screen) screens=(-screen 1 640x480x16); shift ;;
    --black-root) root=(-br); shift ;;  # an empty window then never looks like a frame
    --) shift; break ;;
    *) usage ;;
  esac
done
[ $# -gt 0 ] || usage
case "$dpi" in '' | *[!0-9]*) usage ;; esac
case "$depth" in '' | *[!0-9]*) usage ;; esac
case "$size" in [0-9]*x[0-9]* ) ;; *) usage ;; esac
case "$size" in *[!0-9x]* | *x*x*) usage ;; esac

workdir=$(mktemp -d "${TMPDIR:-/tmp}/with-xvfb.XXXXXX")
xvfb_pid=
command_pid=

cleanup() {
  local status=$?
  trap - EXIT INT TERM HUP
  if [ -n "$command_pid" ] && kill -0 "$command_pid" 2>/dev/null; then
    kill -TERM "$command_pid" 2>/dev/null || true
    wait "$command_pid" 2>/dev/null || true
  fi
  stop_process "$xvfb_pid"  # a moment to remove its socket and lock file, then sure
  rm -rf "$workdir"
  exit "$status"
}
on_exit cleanup

mkfifo "$workdir/displayfd"
setpriv --pdeathsig TERM \
  Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 "${size}x$depth" -dpi "$dpi" \
  "${screens[@]}" "${root[@]}" "${extensions[@]}" \
  3>"$workdir/displayfd" >"$workdir/xvfb.log" 2>&1 &
xvfb_pid=$!

display=
read -r -t 15 display <"$workdir/displayfd" || true
if [ -z "$display" ]; then
  echo "with-xvfb.sh: Xvfb did not start; its log:" >&2
  cat "$workdir/xvfb.log" >&2
  exit 1
fi

export DISPLAY=":$display"
export XVFB_PID=$xvfb_pid
unset WAYLAND_DISPLAY

# In the background so that a signal to this script is handled at once; with signals reset,
# because bash starts background commands with SIGINT ignored; and told to stop if this
# script is killed outright.
setpriv --pdeathsig TERM env --default-signal=INT,QUIT "$@" &
command_pid=$!
status=0
# (quietly: bash would report the server by name if a test killed it)
wait "$command_pid" 2>/dev/null || status=$?
command_pid=
exit "$status"
