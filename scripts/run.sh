#!/usr/bin/env bash
# Builds the window and the command-line program arkusz, then starts the window.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
ensure_packages "${BUILD_PACKAGES[@]}"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target arkusz-window arkusz
echo "arkusz: $(pwd)/build/cli/arkusz (na PATH: export PATH=\"$(pwd)/build/cli:\$PATH\")"
exec build/app/arkusz-window "$@"
