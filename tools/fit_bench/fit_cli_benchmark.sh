#!/usr/bin/env bash
# Times `arkusz fit` on 1 000 control points and `arkusz transform --fit` on
# 1 000 000 points with them, with and without Hausbrandt's correction, on
# every core and on one (best of three runs each), beside the start of the
# program alone.
#
#   bash tools/fit_bench/fit_cli_benchmark.sh [build/cli/arkusz]
set -euo pipefail
arkusz=${1:-build/cli/arkusz}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Control points over 30 × 30 km of a 1965 zone 3 survey, their targets by a
# similarity with centimetres of noise; points over the same area.
awk 'BEGIN {
  srand(1);
  for (i = 1; i <= 1000; ++i) {
    x = 5965000 + (rand() - 0.5) * 30000; y = 3511000 + (rand() - 0.5) * 30000;
    X = -60000 + 0.99996 * x - 0.00012 * y + (rand() - 0.5) * 0.04;
    Y = 2930000 + 0.00012 * x + 0.99996 * y + (rand() - 0.5) * 0.04;
    printf "K%d %.3f %.3f %.3f %.3f\n", i, x, y, X, Y;
  }
}' > "$work/control.txt"
awk 'BEGIN {
  srand(2);
  for (i = 1; i <= 1000000; ++i) {
    printf "%d %.3f %.3f\n", i, 5965000 + (rand() - 0.5) * 32000, 3511000 + (rand() - 0.5) * 32000;
  }
}' > "$work/points.txt"

best() {  # best wall time in seconds of three runs of the command
  local best_time=""
  for _ in 1 2 3; do
    local start end
    start=$(date +%s.%N)
    "$@" > /dev/null
    end=$(date +%s.%N)
    best_time=$(echo "$start $end ${best_time:-1e9}" | awk '{t = $2 - $1; print (t < $3 ? t : $3)}')
  done
  echo "$best_time"
}

# The peer: the program's start alone (it loads GDAL), which the fit's time includes.
start_time=$(best "$arkusz" --version)
echo "program start (arkusz --version): ${start_time} s"
"$arkusz" fit -i "$work/control.txt" -o "$work/t.fit" > /dev/null
fit_time=$(best "$arkusz" fit -i "$work/control.txt" -o "$work/t.fit")
echo "fit, 1000 control points: ${fit_time} s"
for mode in --hausbrandt --no-hausbrandt; do
  for threads in 0 1; do
    t=$(best "$arkusz" transform --fit "$work/t.fit" "$mode" --columns 2,3 --threads "$threads" \
      -i "$work/points.txt" -o "$work/out.txt")
    label=$([[ $threads == 0 ]] && echo "every core" || echo "one thread")
    echo "transform --fit $mode, 1000000 points, $label: ${t} s, $(echo "$t" | awk '{printf "%.0f", 1000000 / $1}') points/s"
  done
done
