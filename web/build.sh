#!/usr/bin/env bash
# Builds the web page into a build folder (default: build-web of the
# repository): the WebAssembly module by Debian's emscripten (emcmake cmake)
# and, when the page's sources are there, the page bundled by esbuild from the
# packages of package-lock.json (npm ci). The page is then BUILD/page.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-web}
jobs=${ARKUSZ_WEB_JOBS:-2}

# emscripten's cache of system libraries, outside the repository and kept
# between builds: seeded once from the prebuilt one Debian ships (which is
# read-only), so nothing is downloaded and only what is missing is built.
export EM_CACHE=${EM_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/arkusz/emscripten}
export EM_FROZEN_CACHE=0
if [[ ! -e $EM_CACHE/sysroot_install.stamp && -d /usr/share/emscripten/cache ]]; then
  mkdir -p "$(dirname "$EM_CACHE")"
  rm -rf "$EM_CACHE"
  cp -al /usr/share/emscripten/cache "$EM_CACHE" 2>/dev/null || cp -a /usr/share/emscripten/cache "$EM_CACHE"
  rm -f "$EM_CACHE/cache.lock"
fi
# Debian's emscripten runs its JavaScript tools with Debian's node modules
# (acorn), which a node from elsewhere does not look for.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

emcmake cmake -S "$root/web" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j"$jobs"

# The page: the packages of package-lock.json (again only when it changed),
# then OpenLayers bundled with the page by esbuild.
web=$root/web
if [[ ! -e $web/node_modules/.package-lock.json || $web/package-lock.json -nt $web/node_modules/.package-lock.json ]]; then
  (cd "$web" && npm ci --no-audit --no-fund --loglevel=error)
fi
node "$web/build-page.mjs" "$build/page" "$build/wasm"
