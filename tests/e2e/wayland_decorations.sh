#!/usr/bin/env bash
# The program's decorations on a compositor that offers xdg-decoration: cage (wlroots),
# nested on the private Xvfb, run as nobody when we are root, since cage refuses root. Run under
# with-xvfb.sh:
#
#   wayland_decorations.sh server-side ORVANTA SNAPSHOT MODULE   cage draws them (-d): the window
#       is our own toplevel, libdecor's plugin is never loaded, the picture is the headless
#       rendering pixel for pixel, SIGTERM closes it with status 0
#   wayland_decorations.sh client-side ORVANTA SNAPSHOT MODULE   cage answers that the client draws
#       them: the window is decorated afresh through libdecor (its plugin loaded), the same
#       picture, the same close
# (MODULE: the program's Wayland module, copied with it.)
set -uo pipefail

case=$1 orvanta=$2 snapshot=$3 module=$4
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=lib.sh
. "$here/lib.sh"
echo "output in $E2E_OUT"

runtime=$(mktemp -d "${TMPDIR:-/tmp}/wayland-decorations.XXXXXX")
chmod 755 "$runtime"
mkdir -m 700 "$runtime/xdg"
as_user=()
if [ "$(id -u)" -eq 0 ]; then
  chown nobody "$runtime/xdg"
  as_user=(--reuid=nobody --regid="$(id -g nobody)" --clear-groups)
fi
cage_pid=
cleanup() {
  [ -n "$cage_pid" ] && kill -TERM "$cage_pid" 2>/dev/null && wait "$cage_pid" 2>/dev/null
  rm -rf "$runtime"
}
trap cleanup EXIT

# A copy the user can reach wherever the build tree is (a home directory of mode 700).
orvanta=$(e2e_copy_program "$orvanta" "$module" "$runtime/program") ||
  { e2e_fail "$case: cannot copy the program"; e2e_finish; }
server_side=()
[ "$case" = server-side ] && server_side=(-d)
"$snapshot" --time 10:30:59 --dpi 96 --out "$E2E_OUT/headless.png" || e2e_fail "orvanta-snapshot failed"
libfaketime=$(e2e_libfaketime)

# cage runs the program as its one client; the status is written where cage cannot lose it.
# The user's home is its runtime directory: fontconfig (libdecor's plugin) wants a cache
# directory it may write, and the program a folder to save its window in.
HOME=$runtime/xdg XDG_CONFIG_HOME=$runtime/xdg/config XDG_RUNTIME_DIR=$runtime/xdg WLR_BACKENDS=x11 WLR_RENDERER=pixman WLR_X11_OUTPUTS=1 \
  setpriv --pdeathsig TERM "${as_user[@]}" cage "${server_side[@]}" -- env -u DISPLAY LD_PRELOAD="$libfaketime" \
  FAKETIME="2026-01-15 10:30:59" FAKETIME_DONT_FAKE_MONOTONIC=1 \
  sh -c '"$1" 2>"$2/orvanta.err"; echo $? >"$2/status"' sh "$orvanta" "$runtime/xdg" \
  >"$E2E_OUT/cage.log" 2>&1 &
cage_pid=$!

pid=
deadline=$(_e2e_deadline_ms 10)
until pid=$(pgrep -x orvanta -P "$(pgrep -P "$cage_pid" -x sh | head -n 1)" 2>/dev/null); do
  if [ "$(_e2e_now_ms)" -ge "$deadline" ]; then
    e2e_fail "$case: the program did not start in cage: $(tail -5 "$E2E_OUT/cage.log")"
    e2e_finish
  fi
  sleep 0.05
done

# cage's output is the one window on the Xvfb, covering it; the client sits at its corner.
size=$(identify -format '%wx%h' "$E2E_OUT/headless.png")
shown=
deadline=$(_e2e_deadline_ms 8)
while [ -z "$shown" ] && [ "$(_e2e_now_ms)" -lt "$deadline" ]; do
  if import -silent -window root "png:$E2E_OUT/output.png" &&
    convert "$E2E_OUT/output.png" -crop "$size+0+0" +repage "$E2E_OUT/window.png" &&
    _e2e_same "$E2E_OUT/headless.png" "$E2E_OUT/window.png"; then
    shown=yes
  fi
  sleep 0.05
done
if [ -n "$shown" ]; then
  e2e_pass "$case decorations: the window is the headless rendering, pixel for pixel"
else
  e2e_compare "$E2E_OUT/headless.png" "$E2E_OUT/window.png"
  e2e_fail "$case decorations: no window like the headless rendering"
fi

plugin=no
grep -q 'libdecor/plugins' "/proc/$pid/maps" && plugin=yes
case $case:$plugin in
  server-side:no) e2e_pass "server-side decorations: libdecor's plugin is not loaded" ;;
  client-side:yes) e2e_pass "client-side decorations: libdecor's plugin draws them" ;;
  *) e2e_fail "$case decorations: libdecor's plugin loaded: $plugin" ;;
esac

kill -TERM "$pid"
deadline=$(_e2e_deadline_ms 5)
until [ -s "$runtime/xdg/status" ] || [ "$(_e2e_now_ms)" -ge "$deadline" ]; do sleep 0.02; done
status=$(cat "$runtime/xdg/status" 2>/dev/null)
if [ "$status" = 0 ] && [ ! -s "$runtime/xdg/orvanta.err" ]; then
  e2e_pass "$case decorations: SIGTERM closes it, status 0, nothing printed"
else
  e2e_fail "$case decorations: after SIGTERM status '${status}': $(cat "$runtime/xdg/orvanta.err" 2>/dev/null)"
fi
e2e_finish
