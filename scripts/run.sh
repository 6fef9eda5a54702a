#!/usr/bin/env bash
# Builds the window, the command-line program arkusz, the Python module and
# the QGIS plugin's ZIP, says where they are, then starts the window.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
ensure_packages "${BUILD_PACKAGES[@]}"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target arkusz-window arkusz arkusz_python qgis_plugin_zip
root=$(pwd)
echo "arkusz: $root/build/cli/arkusz (na PATH: export PATH=\"$root/build/cli:\$PATH\")"
echo "moduł Pythona arkusz: PYTHONPATH=$root/build/python /usr/bin/python3"
echo "wtyczka QGIS: $root/build/qgis/arkusz_qgis.zip (Wtyczki → Zainstaluj z pliku ZIP)"
exec build/app/arkusz-window "$@"
