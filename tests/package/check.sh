#!/usr/bin/env bash
# Checks the packages scripts/package leaves in DIST, made from BUILD_DIR (build-package/):
#   the .debs: lintian at -I -E --pedantic (no error, warning or hardening tag), their control
#   text, contents and notices, the hardening flags of the program and its Wayland module, its
#   --version, and the unpacked program on X11 (mapping nothing of Wayland's) and on Wayland
#   (loading its module from beside itself: tests/e2e/wayland_module.sh); the -dev
#   package installed with the program's into a scratch root, and examples/clocks built on it
#   alone with CMake, with make and pkg-config, and with Meson where it is installed;
#   the Windows zip: its files, notices and line endings, and its exe (check_zip.py, pefile).
#
#   check.sh DIST BUILD_DIR
set -uo pipefail
dist=$(cd "$1" && pwd)
build=$(cd "$2" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
version=$(head -1 "$build/version.txt")
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
cache() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
homepage=$(cache ORVANTA_HOMEPAGE)
bug_url=$(cache ORVANTA_BUG_URL)
failures=0
pass() { echo "ok   - $*"; }
fail() { echo "FAIL - $*"; failures=$((failures + 1)); }
work=$(mktemp -d "${TMPDIR:-/tmp}/orvanta-package.XXXXXX")
trap 'rm -rf "$work"' EXIT

# check_deb NAME SUMMARY: lintian and the control text; sets $deb.
check_deb() {
  local name=$1 summary=$2 description
  deb=$(ls "$dist/${name}_${version}"_*.deb 2>/dev/null | head -1)
  [ -n "$deb" ] || { fail "no ${name}_${version}_*.deb in $dist"; return 1; }
  # Everything lintian reports is shown; errors, warnings and hardening tags fail.
  lintian -I -E --pedantic --tag-display-limit 0 "$deb" >"$work/lintian.$name" 2>&1
  local bad
  bad=$(grep -E '^[EW]: |hardening' "$work/lintian.$name")
  [ -z "$bad" ] && pass "lintian -I -E --pedantic: no error, warning or hardening tag in $name" ||
    fail "lintian on $name: $bad"
  grep -vE '^[EW]: ' "$work/lintian.$name" | sed 's/^/     /'
  description=$(dpkg-deb -f "$deb" Description)
  if [ "$(head -1 <<<"$description")" = "$summary" ] && [ "$(wc -l <<<"$description")" -gt 1 ] &&
    [ "$(sed -n 2p <<<"$description")" != " $summary" ] && ! grep -q ';' <<<"$description"; then
    pass "$name's description: \"$summary\" and $(($(wc -l <<<"$description") - 1)) lines, no ';'"
  else
    fail "$name's description is: $description"
  fi
  [ "$(dpkg-deb -f "$deb" Homepage)" = "$homepage" ] && pass "$name's Homepage is $homepage" ||
    fail "$name's Homepage is \"$(dpkg-deb -f "$deb" Homepage)\", not $homepage"
  dpkg-deb -c "$deb" | awk '{ print $NF }' >"$work/contents.$name"
  for f in ./usr/share/doc/$name/copyright ./usr/share/doc/$name/changelog.gz; do
    grep -qxF "$f" "$work/contents.$name" && pass "$name holds $f" || fail "$name lacks $f"
  done
  dpkg-deb -x "$deb" "$work/root"
  grep -q "Niels Lohmann" "$work/root/usr/share/doc/$name/copyright" &&
    pass "$name's copyright names nlohmann-json, compiled into its binaries" ||
    fail "$name's copyright does not name nlohmann-json"
}

check_deb orvanta "seven-segment clock in a small window" && {
  module=./usr/lib/$multiarch/orvanta/wayland.so
  for f in ./usr/bin/orvanta $module ./usr/share/man/man1/orvanta.1.gz \
    ./usr/share/applications/org.orvanta.Orvanta.desktop \
    ./usr/share/metainfo/org.orvanta.Orvanta.metainfo.xml \
    ./usr/share/icons/hicolor/48x48/apps/orvanta.png ./usr/share/icons/hicolor/256x256/apps/orvanta.png; do
    grep -qxF "$f" "$work/contents.orvanta" && pass "orvanta holds $f" || fail "orvanta lacks $f"
  done
  grep -q '^\./usr/include/\|\.a$\|/cmake/\|\.pc$' "$work/contents.orvanta" &&
    fail "orvanta carries the package for programs of your own" ||
    pass "orvanta carries no headers, archives, CMake or pkg-config files"
  depends=$(dpkg-deb -f "$deb" Depends)
  [[ $depends == *libc6* && $depends == *libxcb1* && $depends == *libwayland-client0* &&
    $depends == *libdecor-0-0* ]] &&
    pass "its dependencies come from the libraries it links: $depends" ||
    fail "Depends is \"$depends\""
  # Debian's hardening: full RELRO with BIND_NOW, the stack protector, _FORTIFY_SOURCE; the
  # program is a PIE, the module position-independent as every shared object is. (The module
  # calls no function _FORTIFY_SOURCE checks: lintian tags one that is called unchecked.)
  program=$work/root/usr/bin/orvanta
  for binary in "the program:$program" "its Wayland module:$work/root/${module#./}"; do
    what=${binary%%:*} file=${binary#*:}
    dynamic=$(readelf -dW "$file") symbols=$(readelf --dyn-syms -W "$file")
    flags=("BIND_NOW:grep -qE 'BIND_NOW|FLAGS_1.*NOW' <<<\"\$dynamic\""
      "RELRO:readelf -lW \"\$file\" | grep -q GNU_RELRO"
      "the stack protector:grep -q __stack_chk_fail <<<\"\$symbols\"")
    [ "$file" = "$program" ] && flags+=("PIE:grep -q 'FLAGS_1.*PIE' <<<\"\$dynamic\""
      "_FORTIFY_SOURCE:grep -qE ' __[a-z_]+_chk(@|$)' <<<\"\$symbols\"")
    for flag in "${flags[@]}"; do
      eval "${flag#*:}" && pass "$what is built with ${flag%%:*}" ||
        fail "$what is not built with ${flag%%:*}"
    done
  done
  out=$("$program" --version 2>&1 | head -1)
  [ "$out" = "Orvanta $version" ] && pass "the unpacked orvanta --version: $out" ||
    fail "the unpacked orvanta --version says \"$out\""
  # As installed: on X11 nothing of Wayland's mapped; on Wayland (a weston on the same Xvfb)
  # its module loaded from beside it.
  e2e=$source_dir/tests/e2e
  for display in X11 Wayland; do
    run=("$e2e/wayland_module.sh" "$program" "$work/root/${module#./}")
    [ "$display" = Wayland ] && run=("$e2e/wayland.sh" script "${run[@]}")
    if E2E_OUT=$work/e2e-$display "$e2e/with-xvfb.sh" -- "${run[@]}" >"$work/e2e-$display.log" 2>&1; then
      pass "the unpacked program on $display: $(grep -c '^ok' "$work/e2e-$display.log") checks of tests/e2e/wayland_module.sh"
    else
      fail "the unpacked program on $display:"; grep -v '^ok' "$work/e2e-$display.log" | sed 's/^/     /'
    fi
  done
}

check_deb orvanta-dev "LCD clock control and its host for programs of your own" && {
  for f in ./usr/include/orvanta/lcd/LCD.h ./usr/include/orvanta/platform/backends/headless/png.h \
    ./usr/lib/$multiarch/liborv_lcd.a ./usr/lib/$multiarch/cmake/Orvanta/OrvantaConfig.cmake \
    ./usr/lib/$multiarch/pkgconfig/orvanta-desktop.pc; do
    grep -qxF "$f" "$work/contents.orvanta-dev" && pass "orvanta-dev holds $f" || fail "orvanta-dev lacks $f"
  done
  grep -q '^\./usr/bin/\|^\./usr/share/man/' "$work/contents.orvanta-dev" &&
    fail "orvanta-dev carries the program" || pass "orvanta-dev carries no program or manual"

  # Both installed as apt would (dpkg -x into one root): the example built on them alone.
  root=$work/root/usr
  if cmake -S "$source_dir/examples/clocks" -B "$work/cmake" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_PREFIX_PATH="$root" -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF >"$work/cmake.log" 2>&1 &&
    [ "$(sed -n 's/^Orvanta_DIR:PATH=//p' "$work/cmake/CMakeCache.txt")" = "$root/lib/$multiarch/cmake/Orvanta" ] &&
    cmake --build "$work/cmake" >>"$work/cmake.log" 2>&1 && "$work/cmake/clocks" --members >/dev/null; then
    pass "examples/clocks builds with find_package(Orvanta) on the installed orvanta-dev"
  else
    fail "examples/clocks on orvanta-dev with CMake:"; tail -20 "$work/cmake.log"
  fi
  cp -r "$source_dir/examples/clocks" "$work/make"
  if PKG_CONFIG_PATH=$root/lib/$multiarch/pkgconfig make -C "$work/make" -j 4 >"$work/make.log" 2>&1 &&
    "$work/make/clocks" --members >/dev/null; then
    pass "examples/clocks builds with make and pkg-config --cflags --libs alone"
  else
    fail "examples/clocks on orvanta-dev with make and pkg-config:"; tail -20 "$work/make.log"
  fi
  PKG_CONFIG_PATH=$root/lib/$multiarch/pkgconfig "$source_dir/tests/readme/programs.sh" \
    "$source_dir" "$work/readme" || failures=$((failures + 1))
  if ! command -v meson >/dev/null; then
    echo "skip - no meson: the Meson build of examples/clocks"
  elif (cd "$source_dir/examples/clocks" && meson setup "$work/meson" -Dcmake_prefix_path="$root") \
    >"$work/meson.log" 2>&1 && meson compile -C "$work/meson" >>"$work/meson.log" 2>&1 &&
    "$work/meson/clocks" --members >/dev/null; then
    pass "examples/clocks builds with Meson's dependency('Orvanta', method: 'cmake')"
  else
    fail "examples/clocks on orvanta-dev with Meson:"; tail -20 "$work/meson.log"
  fi
}

zip=$dist/orvanta-$version-win64.zip
if [ ! -f "$zip" ]; then
  fail "no $(basename "$zip") in $dist"
else
  unzip -q "$zip" -d "$work/zip"
  top=$work/zip/orvanta-$version-win64
  for f in orvanta.exe LICENSE README.txt; do
    [ -f "$top/$f" ] && pass "the zip holds orvanta-$version-win64/$f" || fail "the zip lacks $f"
  done
  for f in LICENSE README.txt; do
    [ -s "$top/$f" ] && ! grep -qv $'\r$' "$top/$f" && pass "its $f ends every line with CRLF" ||
      fail "its $f has lines without CRLF"
  done
  readme=$(tr -d '\r' <"$top/README.txt")
  title="Orvanta $version for Windows"
  [ "$(sed -n 1p <<<"$readme")" = "$title" ] &&
    [ "$(sed -n 2p <<<"$readme")" = "$(sed 's/./=/g' <<<"$title")" ] &&
    pass "its README's title names version $version, underlined to its length" ||
    fail "its README's title is: $(sed -n 1,2p <<<"$readme")"
  grep -qF "$homepage" <<<"$readme" && grep -qF "$bug_url" <<<"$readme" &&
    pass "its README names $homepage and $bug_url" || fail "its README lacks the homepage or bug address"
  for notice in "Niels Lohmann" "winpthreads" "Lockless Inc." "the mingw-w64 project"; do
    grep -qF "$notice" "$top/LICENSE" && pass "its LICENSE carries the notice of $notice" ||
      fail "its LICENSE lacks the notice of $notice"
  done
  if /usr/bin/python3 "$here/check_zip.py" "$top/orvanta.exe" >"$work/zip.out" 2>&1; then
    pass "the zip's exe: $(grep -c '^ok' "$work/zip.out") checks"
  else
    fail "the zip's exe: $(grep -v '^ok' "$work/zip.out")"
  fi
fi

[ "$failures" -eq 0 ] || { echo "$failures package checks failed"; exit 1; }
echo "all package checks passed"
