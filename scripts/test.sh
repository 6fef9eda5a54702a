#!/usr/bin/env bash
# Builds everything and runs every test: once as released, once under
# AddressSanitizer and UndefinedBehaviorSanitizer; then fuzzes the parsers and
# the libraries with clang's libFuzzer for a bounded time (scripts/fuzz.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
ensure_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${FUZZ_PACKAGES[@]}"

jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

# The web page, once (not under the sanitizers): its WebAssembly module against
# the program just built (Node), and the page in Debian's chromium.
ensure_npm
bash web/build.sh "$PWD/build-web"
(cd web && ARKUSZ_PROGRAM="$OLDPWD/build/cli/arkusz" ARKUSZ_WEB_BUILD="$OLDPWD/build-web" node --test test/)

cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DARKUSZ_SANITIZE=ON -DARKUSZ_BUILD_BENCHMARKS=OFF
cmake --build build-sanitize -j"$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp \
  ctest --test-dir build-sanitize --output-on-failure -j"$jobs"

bash scripts/fuzz.sh
