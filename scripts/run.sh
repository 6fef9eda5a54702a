#!/usr/bin/env bash
# Builds the window, the command-line program arkusz, the Python module, the
# QGIS plugin's ZIP and the web page, says where they are, then starts the window.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
ensure_packages "${BUILD_PACKAGES[@]}"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target arkusz-window arkusz arkusz_python qgis_plugin_zip
root=$(pwd)
# The web page (WebAssembly and OpenLayers), into build-web/page.
ensure_npm
bash web/build.sh "$root/build-web" >/dev/null
echo "arkusz: $root/build/cli/arkusz (na PATH: export PATH=\"$root/build/cli:\$PATH\")"
echo "moduł Pythona arkusz: PYTHONPATH=$root/build/python /usr/bin/python3"
echo "wtyczka QGIS: $root/build/qgis/arkusz_qgis.zip (Wtyczki → Zainstaluj z pliku ZIP)"
echo "strona WWW: python3 -m http.server -d $root/build-web/page 8000, potem http://127.0.0.1:8000/ w przeglądarce"
exec build/app/arkusz-window "$@"
