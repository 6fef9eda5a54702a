#!/usr/bin/env bash
# Times the refined 1965 transformation 1992 -> 1965 zone 3 on the same
# 1 000 000 points, in the same run: `arkusz transform` (its default engine
# and --engine double) against PROJ's cct running the pipeline and grid that
# `arkusz export-proj` writes, and cs2cs with the two CRSs of --crs-pair
# (cs2cs of PROJ 9.1 takes CRSs, not a pipeline). Prints the best wall-clock and processor times of --runs runs and
# the ratios, and the largest difference between the two results.
#
#   bash tools/proj_pipeline_benchmark.sh [--runs N] [--program PATH]
#
# Without --program it builds arkusz as released in build-bench/.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
ensure_packages "${BUILD_PACKAGES[@]}" proj-bin

runs=3
program=""
while (($#)); do
  case "$1" in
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
command -v cct >/dev/null || { echo "cct (proj-bin) is missing" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
points=1000000

# 1992 points of zone 3's area, easting first (GIS order, as the pipeline
# takes them; arkusz reads them with --order yx).
awk -v n=$points 'BEGIN { srand(65); for (i = 0; i < n; i++)
  printf "%.3f %.3f\n", 230000 + rand() * 300000, 520000 + rand() * 270000 }' >"$work/1992.txt"
"$program" export-proj --from 1992 --to 1965:3 --grid-dir "$work" -o "$work/pipeline.txt"
read -r -a pipeline <"$work/pipeline.txt"
"$program" export-proj --from 1992 --to 1965:3 --grid-dir "$work" --no-grid --crs-pair -o "$work/crs.txt"
mapfile -t crs <"$work/crs.txt"
export PROJ_DATA="$work:$(pkg-config --variable=datadir proj 2>/dev/null || echo /usr/share/proj)"

best() {  # best wall-clock and processor seconds of $runs runs: "wall cpu"
  local best_wall="" best_cpu=""
  for ((r = 0; r < runs; r++)); do
    local start end
    start=$(date +%s.%N)
    /usr/bin/time -f '%U %S' -o "$work/cpu.txt" "$@" >"$work/out.txt" || { echo "failed: $*" >&2; exit 1; }
    end=$(date +%s.%N)
    best_wall=$(awk -v s="$start" -v e="$end" -v b="$best_wall" 'BEGIN { t = e - s; if (b == "" || t < b) print t; else print b }')
    best_cpu=$(awk -v b="$best_cpu" '{ t = $1 + $2; if (b == "" || t < b) print t; else print b }' "$work/cpu.txt")
  done
  echo "$best_wall $best_cpu"
}

rate() { awk -v n=$points -v t="$1" 'BEGIN { printf "%.0f", n / t }'; }

read -r proj_wall proj_cpu < <(best sh -c "cct -z 0 -d 4 ${pipeline[*]} <'$work/1992.txt'")
cp "$work/out.txt" "$work/cct.txt"
read -r cs2cs_wall cs2cs_cpu < <(best sh -c "cs2cs -f %.4f '${crs[0]}' +to '${crs[1]}' <'$work/1992.txt'")
echo "$points points, 1992 -> 1965:3 (refined), best of $runs runs, $(nproc) cores"
printf '%-28s %9s points/s (processor %.2f s)\n' "cct with the pipeline" "$(rate "$proj_wall")" "$proj_cpu"
printf '%-28s %9s points/s (processor %.2f s)\n' "cs2cs with --crs-pair" "$(rate "$cs2cs_wall")" "$cs2cs_cpu"
for engine in extended double; do
  read -r wall cpu < <(best "$program" transform --from 1992 --to 1965:3 --order yx --engine $engine \
    --precision 4 -i "$work/1992.txt")
  printf '%-28s %9s points/s (processor %.2f s)   cct / arkusz: wall %.2f, processor %.2f\n' \
    "arkusz transform ($engine)" "$(rate "$wall")" "$cpu" \
    "$(awk -v a="$proj_wall" -v b="$wall" 'BEGIN { print a / b }')" \
    "$(awk -v a="$proj_cpu" -v b="$cpu" 'BEGIN { print a / b }')"
  printf '%-28s cs2cs / arkusz: wall %.2f, processor %.2f\n' "" \
    "$(awk -v a="$cs2cs_wall" -v b="$wall" 'BEGIN { print a / b }')" \
    "$(awk -v a="$cs2cs_cpu" -v b="$cpu" 'BEGIN { print a / b }')"
done
# arkusz writes X (northing) first in its order yx: Y X; cct writes E N.
paste "$work/out.txt" "$work/cct.txt" | awk '
  { d = sqrt(($1 - $3) ^ 2 + ($2 - $4) ^ 2); if (d > worst) { worst = d; where = $1 " " $2 } }
  END { printf "largest difference: %.4f m at %s\n", worst, where }'
