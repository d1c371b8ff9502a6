#!/usr/bin/env bash
# The Wayland backend is a module the program loads only on Wayland, from beside itself. What
# the running process maps is read from its /proc/PID/maps.
#   On X11 (under with-xvfb.sh): it maps none of the module, libwayland-client, libffi and
#   libdecor; a copy of the program without its module runs just the same.
#   On Wayland (under wayland.sh script): it maps the module and libwayland-client; a copy
#   with its module, and a link to that copy from another folder, open their window; a copy
#   whose module is missing, is no shared object or lacks the module's entry fails in one line
#   naming the module's file, status 1.
#
#   wayland_module.sh PROGRAM MODULE
set -uo pipefail
program=$1 module=$2
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=lib.sh
. "$here/lib.sh"
echo "output in $E2E_OUT"

display=X11
[ -n "${E2E_WESTON_OUTPUT:-}" ] && display=Wayland
scratch=$(mktemp -d "${TMPDIR:-/tmp}/wayland-module.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# mapped NAME PROGRAM: runs it until its window shows, keeps the files it maps then in
# $E2E_OUT/NAME.maps, and stops it.
mapped() {
  local name=$1 pid status=0
  e2e_start "$name" "$2" --defaults
  pid=$E2E_PID
  if ! e2e_wait_for_window Orvanta 10 >/dev/null; then
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    e2e_fail "$name on $display: no window; stderr: $(cat "$E2E_OUT/$name.err")"
    return 1
  fi
  awk '$6 ~ /^\// { print $6 }' "/proc/$pid/maps" | sort -u >"$E2E_OUT/$name.maps"
  kill -TERM "$pid"
  e2e_wait_exit "$pid" 5 || status=$?
  # (weston's output may show the window a frame longer; the next run's must be its own)
  if [ "$display" = Wayland ]; then
    for _ in $(seq 50); do _e2e_client_area >/dev/null || break; sleep 0.05; done
  fi
  [ "$status" -eq 0 ] || { e2e_fail "$name on $display: SIGTERM gave status $status"; return 1; }
}
# The module's path from a copy of the program, as the copy names it (no link, no "..").
beside() { realpath -m "$(dirname "$1")/$(realpath --relative-to="$(dirname "$program")" "$module")"; }
module_name=$(basename "$module")

if [ "$display" = X11 ]; then
  if mapped program "$program"; then
    found=$(grep -E "/$module_name\$|/libwayland-client\.so|/libffi\.so|/libdecor-0\.so" "$E2E_OUT/program.maps")
    [ -z "$found" ] && e2e_pass "on X11 the program maps none of $module_name, libwayland-client, libffi, libdecor" ||
      e2e_fail "on X11 the program maps $(paste -sd' ' <<<"$found")"
  fi
  mkdir -p "$scratch/alone" && cp "$program" "$scratch/alone/"
  mapped alone "$scratch/alone/$(basename "$program")" &&
    e2e_pass "on X11 a copy of the program without its module opens its window"
  e2e_finish
fi

if mapped program "$program"; then
  grep -qxF "$(realpath "$module")" "$E2E_OUT/program.maps" &&
    grep -q '/libwayland-client\.so' "$E2E_OUT/program.maps" &&
    e2e_pass "on Wayland the program maps its module and libwayland-client" ||
    e2e_fail "on Wayland the program maps not both its module and libwayland-client: $(paste -sd' ' "$E2E_OUT/program.maps")"
fi
copy=$(e2e_copy_program "$program" "$module" "$scratch/copy") || e2e_fail "cannot copy the program"
mkdir -p "$scratch/links" && ln -s "$copy" "$scratch/links/orvanta"
for run in "copy:$copy:a copy with its module" "link:$scratch/links/orvanta:a link to that copy"; do
  IFS=: read -r name path what <<<"$run"
  if mapped "$name" "$path"; then
    grep -qxF "$(beside "$copy")" "$E2E_OUT/$name.maps" &&
      e2e_pass "on Wayland $what opens its window, the module beside the copy loaded" ||
      e2e_fail "on Wayland $what does not map $(beside "$copy"): $(paste -sd' ' "$E2E_OUT/$name.maps")"
  fi
done

# The module missing or broken: what dlerror() says of it, after the file's name.
not_module=$(ldd "$program" | awk '/libxcb-shm\.so/ { print $3 }')
for run in "missing:cannot open shared object file: No such file or directory" \
  "not-elf:(invalid ELF header|file too short)" "no-entry:undefined symbol: orvanta_open_wayland"; do
  case=${run%%:*} reason=${run#*:}
  copy=$(e2e_copy_program "$program" "$module" "$scratch/$case") || e2e_fail "cannot copy the program"
  copied=$(beside "$copy")
  case $case in
    missing) rm "$copied" ;;
    not-elf) echo "not a shared object" >"$copied" ;;
    no-entry) cp "$not_module" "$copied" ;;
  esac
  status=0
  env -u DISPLAY "$copy" --defaults >/dev/null 2>"$E2E_OUT/$case.err" || status=$?
  line="orvanta: cannot open a window: cannot load the Wayland backend $copied: "
  if [ "$status" -eq 1 ] && [ "$(wc -l <"$E2E_OUT/$case.err")" -eq 1 ] &&
    [ "$(head -c ${#line} "$E2E_OUT/$case.err")" = "$line" ] &&
    tail -c +$((${#line} + 1)) "$E2E_OUT/$case.err" | grep -Eqx "$reason"; then
    e2e_pass "the module $case: status 1, $(cat "$E2E_OUT/$case.err")"
  else
    e2e_fail "the module $case: expected status 1 and one line naming $copied, got $status: $(tr '\n' '|' <"$E2E_OUT/$case.err")"
  fi
done
e2e_finish
