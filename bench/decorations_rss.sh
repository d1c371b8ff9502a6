#!/usr/bin/env bash
# Where the Wayland program's memory goes, by who draws its decorations: peak and resident
# memory (heap and stacks apart from pages of files), PSS and the shared libraries mapped,
# 3 s after start, on one private Xvfb:
#
#   bench/decorations_rss.sh ORVANTA
#
#   weston-libdecor    weston 10 nested on the Xvfb: no xdg-decoration, libdecor's plugin
#                      draws the title bar (the program as shipped there)
#                      (with no plugin at all the program refuses to start: its window
#                      could be neither moved nor closed); below it, how much of that is the
#                      program's own file and its Wayland module's, resident and private dirty
#   cage-server-side   cage -d offers xdg-decoration and draws them (nothing, a kiosk): the
#                      program's own toplevel, no libdecor
#   cage-client-side   cage without -d answers client-side: libdecor after all
# cage refuses root: as root, cage and the program there run as nobody.
set -euo pipefail

if [ -z "${XVFB_PID:-}" ]; then
  exec "$(dirname "$0")/../tests/e2e/with-xvfb.sh" --black-root -- "$0" "$@"
fi
[ $# -eq 1 ] || { echo "usage: decorations_rss.sh ORVANTA" >&2; exit 2; }
for tool in weston cage setpriv; do
  command -v "$tool" >/dev/null || { echo "decorations_rss.sh: $tool is not installed" >&2; exit 1; }
done
if command -v fc-cache >/dev/null; then fc-cache >/dev/null 2>&1 || true; fi
workdir=$(mktemp -d "${TMPDIR:-/tmp}/orvanta-rss.XXXXXX")
chmod 755 "$workdir"
# Where nobody reaches it, with its Wayland module where it looks for it (the test harness's
# e2e_copy_program; lib/orvanta or lib/<arch>/orvanta beside the program's folder).
module=
for candidate in "$(dirname "$1")"/../lib/orvanta/wayland.so "$(dirname "$1")"/../lib/*/orvanta/wayland.so; do
  [ -f "$candidate" ] && module=$candidate && break
done
[ -n "$module" ] || { echo "decorations_rss.sh: no Wayland module beside $1" >&2; exit 1; }
E2E_OUT=$workdir/e2e
# shellcheck source=../tests/e2e/lib.sh
. "$(dirname "$0")/../tests/e2e/lib.sh"
program=$(e2e_copy_program "$1" "$module" "$workdir")
# Written back, or their pages count as the process's dirty memory.
sync -f "$program"
chmod -R go+rX "$workdir"
server=
trap '[ -n "$server" ] && kill -TERM "$server" 2>/dev/null; wait; rm -rf "$workdir"' EXIT

# figures NAME PID: one line
figures() {
  local pid=$1
  awk -v name="$2" -v libs="$(awk '$6 ~ /\.so/ { print $6 }' "/proc/$pid/maps" | sort -u | wc -l)" \
    -v pss="$(awk '/^Pss:/ { print $2 }' "/proc/$pid/smaps_rollup")" '
    /^VmHWM:/ { hwm = $2 } /^RssAnon:/ { anon = $2 } /^RssFile:/ { file = $2 } /^RssShmem:/ { shm = $2 }
    END { printf "%-17s %6.1f %6.1f %6.1f %6.1f %6.1f %5d\n", name, hwm / 1024, anon / 1024,
          file / 1024, shm / 1024, pss / 1024, libs }' "/proc/$pid/status"
}

printf '%-17s %6s %6s %6s %6s %6s %5s\n' run VmHWM anon file shmem PSS libs
printf '%-17s %6s %6s %6s %6s %6s %5s\n' "" MB MB MB MB MB ""

mkdir -m 700 "$workdir/weston"
printf '[core]\nidle-time=0\n[shell]\npanel-position=none\nlocking=false\nanimation=none\n' \
  >"$workdir/weston/weston.ini"
XDG_RUNTIME_DIR=$workdir/weston setpriv --pdeathsig TERM weston --backend=x11-backend.so \
  --use-pixman --socket=rss --width=640 --height=480 --config="$workdir/weston/weston.ini" \
  >"$workdir/weston.log" 2>&1 &
server=$!
for _ in $(seq 100); do [ -S "$workdir/weston/rss" ] && break; sleep 0.05; done
env -u DISPLAY XDG_RUNTIME_DIR="$workdir/weston" WAYLAND_DISPLAY=rss LC_ALL=C.UTF-8 \
  "$program" &
pid=$!
sleep 3
figures "$pid" weston-libdecor
awk -v copies="$workdir/" '
  /^[0-9a-f]+-[0-9a-f]+ / { ours = index($6, copies) == 1 }
  ours && /^Rss:/ { rss += $2 } ours && /^Private_Dirty:/ { dirty += $2 }
  END { printf "  of it the program and its module: %.2f MB resident, %.2f MB private dirty\n",
        rss / 1024, dirty / 1024 }' "/proc/$pid/smaps"
kill -TERM "$pid"
wait "$pid" || true
kill -TERM "$server"
wait "$server" 2>/dev/null || true
server=

as_user=()
[ "$(id -u)" -eq 0 ] && as_user=(--reuid=nobody --regid="$(id -g nobody)" --clear-groups)
for run in cage-server-side cage-client-side; do
  mkdir -m 700 "$workdir/$run"
  [ "$(id -u)" -eq 0 ] && chown nobody "$workdir/$run"
  option=()
  [ "$run" = cage-server-side ] && option=(-d)
  HOME=$workdir/$run XDG_RUNTIME_DIR=$workdir/$run WLR_BACKENDS=x11 WLR_RENDERER=pixman \
    setpriv --pdeathsig TERM "${as_user[@]}" cage "${option[@]}" -- env -u DISPLAY LC_ALL=C.UTF-8 "$program" >"$workdir/cage.log" 2>&1 &
  server=$!
  sleep 3
  pid=$(pgrep -P "$server" -x orvanta) || { tail -5 "$workdir/cage.log" >&2; exit 1; }
  figures "$pid" "$run"
  kill -TERM "$pid"
  wait "$server" 2>/dev/null || true
  server=
done
