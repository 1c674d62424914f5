#!/usr/bin/env bash
# Installs what Vortan needs, builds it and starts it. On the first start it creates a new practice
# database in its program folder ($VORTAN_HOME, else ~/.local/share/vortan) and works on it embedded.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake -S . -B build -G Ninja
cmake --build build
exec ./build/bin/vortan "$@"
