#!/usr/bin/env bash
# Installs the Debian packages that build, run and test Vortan. Safe to run again.
set -euo pipefail
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"

BUILD_PKGS=(cmake ninja-build g++ qt6-base-dev qt6-base-dev-tools libqt6sql6-ibase
  qt6-translations-l10n qt6-image-formats-plugins firebird-dev libfbclient2
  firebird3.0-server-core firebird3.0-utils zlib1g-dev libzip-dev libsane-dev pkgconf fonts-dejavu-core fonts-liberation2 ccache)
# The fiscal printer's serial port.
BUILD_PKGS+=(qt6-serialport-dev libqt6serialport6)
TEST_PKGS=(xvfb xauth poppler-utils firebird3.0-server)

want=("${BUILD_PKGS[@]}")
[ "${1:-}" = "--tests" ] && want+=("${TEST_PKGS[@]}")

missing=()
for p in "${want[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update
  $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
