#!/usr/bin/env bash
# Installs what the build and the tests need, builds everything, starts the Firebird server on
# loopback for the tests of several workstations, and runs every test headless.
set -euo pipefail
cd "$(dirname "$0")/.."
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"

./scripts/install-deps.sh --tests
cmake -S . -B build -G Ninja
cmake --build build
$SUDO ./scripts/firebird-server.sh
cd build
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j2
