#!/usr/bin/env bash
# Installs this tree to a fresh prefix (not the configured one) and moves it elsewhere, checks
# that nothing installed names the build machine's folders or where it was installed, and
# builds examples/clocks as a program of its own against the moved prefix alone.
#
#   build_example.sh SOURCE_DIR BUILD_DIR WORK_DIR GENERATOR CXX_COMPILER
# leaves the program at WORK_DIR/build/clocks.
set -uo pipefail

source_dir=$1 build_dir=$2 work=$3 generator=$4 cxx=$5
installed=$work/installed
prefix=$work/prefix
rm -rf "$work"
mkdir -p "$work"

if ! cmake --install "$build_dir" --prefix "$installed" >"$work/install.log" 2>&1; then
  echo "FAIL - cmake --install failed:"; cat "$work/install.log"; exit 1
fi
mv "$installed" "$prefix"
for f in include/orvanta/lcd/LCD.h include/orvanta/platform/host/host.h \
  include/orvanta/platform/host/backend.h \
  include/orvanta/platform/backends/desktop/desktop.h \
  include/orvanta/platform/backends/headless/headless_backend.h \
  include/orvanta/platform/backends/headless/png.h \
  lib/cmake/Orvanta/OrvantaConfig.cmake lib/cmake/Orvanta/OrvantaConfigVersion.cmake \
  lib/pkgconfig/orvanta-lcd.pc lib/pkgconfig/orvanta-desktop.pc; do
  [ -f "$prefix/$f" ] || { echo "FAIL - $f is not installed"; exit 1; }
done
echo "ok   - the headers, libraries and package files are installed"

# Only the public headers, each complete on its own, every include of ours found in the
# install: compiled one by one with nothing of the tree on the include path.
# The X11, Wayland and posix backends are reached through the chooser alone.
internal=$(cd "$prefix/include/orvanta" && find . -name testing.h -o -name table.h -o -name faults.h \
  -o -name control_site.h -o -name form_site.h -o -name 'definition_*.h' -o -name close_queue.h \
  -o -path '*/backends/x11/*' -o -path '*/backends/wayland/*' -o -path '*/backends/posix/*')
[ -z "$internal" ] || { echo "FAIL - internal headers are installed: $internal"; exit 1; }
seams=$(nm -C "$prefix"/lib/*.a 2>/dev/null | grep -E ' [TW] .*::testing::' | sort -u)
[ -z "$seams" ] || { echo "FAIL - the installed archives define test seams:"; echo "$seams"; exit 1; }
count=0
for header in $(cd "$prefix/include/orvanta" && find . -name '*.h' | sed 's|^\./||' | sort); do
  if ! echo "#include \"$header\"" | "$cxx" -std=c++20 -fsyntax-only -I "$prefix/include/orvanta" \
    $(pkg-config --cflags-only-I xcb 2>/dev/null) -x c++ - 2>"$work/header.err"; then
    echo "FAIL - the installed $header does not compile alone:"; head -5 "$work/header.err"; exit 1
  fi
  count=$((count + 1))
done
echo "ok   - each of the $count installed headers compiles alone against the install"

# Binaries too: debug information would carry the folders.
leaks=$(grep -rlaF -e "$(realpath "$source_dir")" -e "$(realpath "$build_dir")" -e "$installed" "$prefix")
if [ -n "$leaks" ]; then
  echo "FAIL - installed files name this machine's source or build folder, or where they were installed:"
  echo "$leaks"; exit 1
fi
echo "ok   - no installed file names $(realpath "$source_dir"), $(realpath "$build_dir") or $installed"

# No registry, no system prefix for Orvanta: only what was installed above.
if ! cmake -S "$source_dir/examples/clocks" -B "$work/build" -G "$generator" \
  -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF \
  >"$work/configure.log" 2>&1; then
  echo "FAIL - the example does not configure:"; cat "$work/configure.log"; exit 1
fi
found=$(sed -n 's/^Orvanta_DIR:PATH=//p' "$work/build/CMakeCache.txt")
if [ "$found" != "$prefix/lib/cmake/Orvanta" ]; then
  echo "FAIL - the example found Orvanta in \"$found\", not in $prefix"; exit 1
fi
if ! cmake --build "$work/build" >"$work/build.log" 2>&1; then
  echo "FAIL - the example does not build:"; cat "$work/build.log"; exit 1
fi
echo "ok   - examples/clocks builds with find_package(Orvanta) from $prefix, moved there from $installed"

# The README's whole programs, with pkg-config alone.
PKG_CONFIG_PATH=$prefix/lib/pkgconfig "$source_dir/tests/readme/programs.sh" "$source_dir" \
  "$work/readme" "$cxx" || exit 1

# Without the xcb pkg-config modules, the desktop component is not found, and that fails the
# find only when it is required: the reason is the missing modules.
mkdir -p "$work/no-pkg-config-modules"
while IFS='|' read -r args status expected; do
  log=$work/optional.log
  PKG_CONFIG_LIBDIR=$work/no-pkg-config-modules cmake -S "$source_dir/tests/e2e/clocks/optional" \
    -B "$work/optional" -G "$generator" -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF $args >"$log" 2>&1
  got=$?
  rm -rf "$work/optional"
  if [ "$got" -ne "$status" ] || ! grep -qF "$expected" "$log"; then
    echo "FAIL - find_package(Orvanta) $args without xcb: status $got, not $status with \"$expected\":"
    cat "$log"; exit 1
  fi
done <<'CASES'
-DASK=desktop|0|found: 0 lcd:  desktop: FALSE
-DREQUIRED=|0|found: 0 lcd: TRUE desktop: FALSE
-DREQUIRED=REQUIRED|1|component x11 needs the pkg-config modules xcb
-DASK=desktop|0|component x11 needs the pkg-config modules xcb
-DASK=desktop -DREQUIRED=REQUIRED|1|component x11 needs the pkg-config modules xcb
-DASK=lcd -DOPTIONAL=desktop|0|found: 1 lcd: TRUE desktop: FALSE
-DASK=lcd -DOPTIONAL=desktop -DREQUIRED=REQUIRED|0|found: 1 lcd: TRUE desktop: FALSE
CASES
echo "ok   - without xcb's modules the desktop component is not found, and fails the find only when required"

# The control and the headless backend alone: no X11, no pkg-config to be had (not
# even on PATH), and the control linked into a shared library.
tools=$work/tools
mkdir -p "$tools"
for tool in cmake ninja make "$cxx" ld as; do
  path=$(command -v "$tool") && ln -sf "$path" "$tools/$(basename "$tool")"
done
components=$source_dir/tests/e2e/clocks/components
if ! PATH=$tools cmake -S "$components" -B "$work/components" -G "$generator" \
  -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF \
  -DCMAKE_DISABLE_FIND_PACKAGE_X11=ON \
  -DCMAKE_DISABLE_FIND_PACKAGE_PkgConfig=ON >"$work/components.log" 2>&1 ||
  ! PATH=$tools cmake --build "$work/components" >>"$work/components.log" 2>&1; then
  echo "FAIL - find_package(Orvanta COMPONENTS lcd headless) without X11 and pkg-config:"
  cat "$work/components.log"; exit 1
fi
out=$("$work/components/components")
[ "$out" = "Components.LCD made" ] || { echo "FAIL - the components program says \"$out\""; exit 1; }
echo "ok   - COMPONENTS lcd headless configures without X11 or pkg-config, links into a shared library and runs"
