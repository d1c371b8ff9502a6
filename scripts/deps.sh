#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the run command need, when missing;
# given packages as arguments, those instead (scripts/build-windows and scripts/bench name
# their own).
# As root it uses apt-get; otherwise it prints the exact command and fails.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev nlohmann-json3-dev libpng-dev libhowardhinnant-date-dev
  libxcb1-dev libxcb-shm0-dev libxcb-xrm-dev
  libwayland-dev wayland-protocols libdecor-0-dev libdecor-0-plugin-1-cairo
  libcairo2-dev libxdamage-dev clang libclang-rt-14-dev
  xvfb xauth xdotool x11-utils x11-xserver-utils x11-apps imagemagick faketime valgrind locales weston cage xwayland python3
  openbox
  desktop-file-utils appstream man-db lintian dpkg-dev zip unzip python3-pefile meson
  libsystemd-dev dbus-daemon at-spi2-core python3-pyatspi gir1.2-atspi-2.0
)
[ $# -eq 0 ] || packages=("$@")

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "orvanta: missing packages; install them with:" >&2
  echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi

echo "orvanta: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -q
apt-get install -y -q --no-install-recommends "${missing[@]}"
