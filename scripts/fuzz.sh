#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang, under AddressSanitizer and
# UndefinedBehaviorSanitizer, in build-fuzz/, and runs each for a bounded time
# (ARKUSZ_FUZZ_SECONDS, default 30) from its committed seeds. A crash, a
# sanitizer report, a failed property or a slow call fails the run; the input
# that did it is kept in build-fuzz/fuzz-run/<target>/ and printed in the log.
# Called by scripts/test.sh; runs on its own as well.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
ensure_packages cmake ninja-build libgtest-dev "${FUZZ_PACKAGES[@]}"

seconds=${ARKUSZ_FUZZ_SECONDS:-30}
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DARKUSZ_BUILD_APP=OFF -DARKUSZ_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build build-fuzz --target fuzz_targets -j"$(nproc)"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1
failed=()
summary=()
for seeds in fuzz/corpus/*/; do
  name=$(basename "$seeds")
  if [[ ! -x build-fuzz/fuzz/$name ]]; then
    # gis_* targets need GDAL, which CMake may not have found.
    summary+=("$name: not built, skipped")
    continue
  fi
  run=build-fuzz/fuzz-run/$name
  rm -rf "$run"
  mkdir -p "$run/corpus"
  echo "== $name: fuzzing for ${seconds} s"
  # New inputs go to the scratch corpus; the committed seeds are only read.
  if build-fuzz/fuzz/"$name" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$run/" "$run/corpus" "$seeds" >"$run/log" 2>&1; then
    executions=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$run/log" | grep -o '[0-9]*$' || true)
    summary+=("$name: ${executions:-?} executions, clean")
  else
    # The finding first (a long stack trace may push it out of the tail).
    grep -E 'FUZZ PROPERTY FAILED|ERROR: |runtime error|SUMMARY: ' "$run/log" || true
    tail -n 40 "$run/log"
    for input in "$run"/crash-* "$run"/timeout-* "$run"/leak-* "$run"/oom-* "$run"/slow-unit-*; do
      [[ -e $input ]] || continue
      echo "-- failing input $input ($(stat -c %s "$input") bytes), hex:"
      od -A d -t x1 -v "$input"
    done
    failed+=("$name")
    summary+=("$name: FAILED")
  fi
done

echo "== fuzzing summary"
printf '%s\n' "${summary[@]}"
if ((${#failed[@]} > 0)); then
  echo "fuzz targets with findings: ${failed[*]}" >&2
  exit 1
fi
