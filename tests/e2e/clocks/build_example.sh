#!/usr/bin/env bash
# Installs this tree to a fresh prefix, checks that nothing installed names the build machine's
# folders, and builds examples/clocks as a program of its own against that prefix alone.
#
#   build_example.sh SOURCE_DIR BUILD_DIR WORK_DIR GENERATOR CXX_COMPILER
# leaves the program at WORK_DIR/build/clocks.
set -uo pipefail

source_dir=$1 build_dir=$2 work=$3 generator=$4 cxx=$5
prefix=$work/prefix
rm -rf "$work"
mkdir -p "$work"

if ! cmake --install "$build_dir" --prefix "$prefix" >"$work/install.log" 2>&1; then
  echo "FAIL - cmake --install failed:"; cat "$work/install.log"; exit 1
fi
for f in include/orvanta/lcd/LCD.h include/orvanta/platform/host/host.h \
  include/orvanta/platform/host/backend.h include/orvanta/platform/backends/wayland/wayland_backend.h \
  include/orvanta/platform/backends/x11/x11_backend.h \
  include/orvanta/platform/backends/desktop/desktop.h \
  include/orvanta/platform/backends/headless/headless_backend.h \
  lib/cmake/Orvanta/OrvantaConfig.cmake lib/cmake/Orvanta/OrvantaConfigVersion.cmake; do
  [ -f "$prefix/$f" ] || { echo "FAIL - $f is not installed"; exit 1; }
done
echo "ok   - the headers, libraries and package files are installed"

# Binaries too: debug information would carry the folders.
leaks=$(grep -rlaF -e "$(realpath "$source_dir")" -e "$(realpath "$build_dir")" "$prefix")
if [ -n "$leaks" ]; then
  echo "FAIL - installed files name this machine's source or build folder:"; echo "$leaks"; exit 1
fi
echo "ok   - no installed file names $(realpath "$source_dir") or $(realpath "$build_dir")"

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
echo "ok   - examples/clocks builds with find_package(Orvanta) from $prefix"
