#!/usr/bin/env bash
# Times `arkusz transform` (both engines: the extended-precision reference and
# --engine double) against PROJ's cs2cs on the same 1 000 000 points, in the
# same run, for 1992 -> 2000 zone 7 and WGS84 -> 1992, by wall clock and by
# processor time (user and system, steadier on a shared machine), and times
# `arkusz bounds` and `arkusz sheet` on 1 000 000 lines. Prints points per
# second and the ratio. With --memory it also measures the peak memory of a
# transform of a 1 GB input (made in the temporary directory, deleted after).
#
#   bash tools/cli_benchmark.sh [--memory] [--runs N] [--program PATH]
#
# Without --program it builds arkusz as released in build-bench/.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
ensure_packages "${BUILD_PACKAGES[@]}" proj-bin

runs=3
memory=0
program=""
while (($#)); do
  case "$1" in
    --memory) memory=1 ;;
    --runs) runs="$2"; shift ;;
    --program) program="$2"; shift ;;
    *) echo "unknown argument: $1" >&2; exit 2 ;;
  esac
  shift
done

if [[ -z "$program" ]]; then
  cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DARKUSZ_BUILD_APP=OFF >/dev/null
  cmake --build build-bench --target arkusz >/dev/null
  program=build-bench/cli/arkusz
fi
command -v cs2cs >/dev/null || { echo "cs2cs (proj-bin) is missing" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
points=1000000

# Easting first, as cs2cs reads projected coordinates; arkusz takes --order yx.
awk -v n=$points 'BEGIN { srand(1); for (i = 0; i < n; i++)
  printf "%.3f %.3f\n", 170000 + rand() * 690000, 140000 + rand() * 640000 }' >"$work/1992.txt"
# Longitude first, as cs2cs reads geodetic coordinates.
awk -v n=$points 'BEGIN { srand(2); for (i = 0; i < n; i++)
  printf "%.9f %.9f\n", 14.2 + rand() * 9.9, 49.1 + rand() * 5.7 }' >"$work/wgs84.txt"
# Points of 1965 zone 3 (within its grid, nearer its centre than zone 4's)
# and their 1:500 designations.
awk -v n=$points 'BEGIN { srand(3); for (i = 0; i < n; i++)
  printf "%.2f %.2f\n", 5850000 + rand() * 250000, 3300000 + rand() * 400000 }' >"$work/zone3.txt"
"$program" sheet --scale 500 -i "$work/zone3.txt" | awk '{ print $3 }' >"$work/designations.txt"

p1992="+proj=tmerc +lat_0=0 +lon_0=19 +k=0.9993 +x_0=500000 +y_0=-5300000 +ellps=GRS80"
p2000_7="+proj=tmerc +lat_0=0 +lon_0=21 +k=0.999923 +x_0=7500000 +y_0=0 +ellps=GRS80"
pwgs84="+proj=longlat +ellps=GRS80"

# Best wall-clock seconds of $runs runs of a command (its output discarded).
best_seconds() {
  local best=""
  for ((r = 0; r < runs; r++)); do
    local start end
    start=$(date +%s.%N)
    "$@" >/dev/null || { echo "failed: $*" >&2; exit 1; }
    end=$(date +%s.%N)
    best=$(awk -v s="$start" -v e="$end" -v b="$best" 'BEGIN { t = e - s; if (b == "" || t < b) print t; else print b }')
  done
  echo "$best"
}

# Least processor seconds (user and system) of $runs runs of a command.
best_cpu_seconds() {
  local best=""
  for ((r = 0; r < runs; r++)); do
    /usr/bin/time -f '%U %S' -o "$work/cpu.txt" "$@" >/dev/null || { echo "failed: $*" >&2; exit 1; }
    best=$(awk -v b="$best" '{ t = $1 + $2; if (b == "" || t < b) print t; else print b }' "$work/cpu.txt")
  done
  echo "$best"
}

rate() { awk -v n=$points -v t="$1" 'BEGIN { printf "%.0f", n / t }'; }

compare() {
  local name="$1" input="$2" from="$3" to="$4" proj_from="$5" proj_to="$6"
  local theirs theirs_cpu
  # shellcheck disable=SC2086
  theirs=$(best_seconds sh -c "cs2cs -f %.3f $proj_from +to $proj_to <'$input'")
  # shellcheck disable=SC2086
  theirs_cpu=$(best_cpu_seconds sh -c "cs2cs -f %.3f $proj_from +to $proj_to <'$input'")
  for engine in extended double; do
    local ours ours_cpu
    ours=$(best_seconds "$program" transform --from "$from" --to "$to" --order yx --engine $engine -i "$input")
    ours_cpu=$(best_cpu_seconds "$program" transform --from "$from" --to "$to" --order yx --engine $engine -i "$input")
    printf '%-22s %-8s arkusz %9s points/s   cs2cs %9s points/s   ratio %.1f   processor time ratio %.1f (%.2f s against %.2f s)\n' \
      "$name" "$engine" "$(rate "$ours")" "$(rate "$theirs")" \
      "$(awk -v a="$theirs" -v b="$ours" 'BEGIN { print a / b }')" \
      "$(awk -v a="$theirs_cpu" -v b="$ours_cpu" 'BEGIN { print a / b }')" "$ours_cpu" "$theirs_cpu"
  done
}

echo "$points points, best of $runs runs, $(nproc) cores"
compare "1992 -> 2000 zone 7" "$work/1992.txt" 1992 2000:7 "$p1992" "$p2000_7"
compare "WGS84 -> 1992" "$work/wgs84.txt" wgs84 1992 "$pwgs84" "$p1992"
for threads in 1; do
  t=$(best_seconds "$program" transform --from 1992 --to 2000:7 --order yx --threads $threads -i "$work/1992.txt")
  printf '%-22s arkusz %9s points/s (one thread)\n' "1992 -> 2000 zone 7" "$(rate "$t")"
done
t=$(best_seconds "$program" bounds -i "$work/designations.txt")
printf '%-22s arkusz %9s lines/s\n' "bounds (1:500)" "$(rate "$t")"
t=$(best_seconds "$program" sheet --scale 500 -i "$work/zone3.txt")
printf '%-22s arkusz %9s lines/s\n' "sheet (1965, 1:500)" "$(rate "$t")"

if ((memory)); then
  # About 1 GB of 1992 points: 38 bytes a line.
  big="$work/big.txt"
  awk 'BEGIN { srand(4); for (i = 0; i < 28000000; i++)
    printf "P%08d %.4f %.4f %.3f\n", i, 140000 + rand() * 640000, 170000 + rand() * 690000, rand() * 300 }' >"$big"
  size=$(stat -c %s "$big")
  /usr/bin/time -v "$program" transform --from 1992 --to 2000:7 --columns 2,3,4 -i "$big" \
    2>"$work/time.txt" >/dev/null
  peak=$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$work/time.txt")
  wall=$(awk -F': ' '/Elapsed \(wall clock\)/ { print $2 }' "$work/time.txt")
  printf 'input %.2f GB: peak memory %.1f MB, wall clock %s\n' \
    "$(awk -v s="$size" 'BEGIN { print s / 1e9 }')" "$(awk -v k="$peak" 'BEGIN { print k / 1024 }')" "$wall"
  rm -f "$big"
fi
