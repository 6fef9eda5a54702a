#!/usr/bin/env bash
# Regenerates the 1965 zones' tables byte for byte: builds the generator
# standalone twice, with g++ and with clang++ (without clang++, with g++ at -O0
# instead), runs both builds, fails unless their outputs are the same bytes,
# and only then writes geodesy/zone1965_polynomials.cpp,
# geodesy/zone1965_refinement_tables.cpp, docs/zone1965_accuracy.md and the
# pictures docs/zone1965_field_zone1..5.png. The fit's arithmetic is extended
# precision with the generator's own elementary functions and Eigen's
# unblocked Householder factorisations, so it does not depend on the
# compiler, the optimisation or the processor. Needs cmake, ninja, g++,
# libeigen3-dev and ImageMagick's convert, which it installs where missing
# (clang++ optional); takes one to three minutes.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/scripts/deps.sh"
ensure_packages "${BUILD_PACKAGES[@]}" "${GENERATOR_PACKAGES[@]}"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# build NAME COMPILER BUILD_TYPE: configures and builds the generator.
build() {
  local dir=$root/build-zone1965-fit-$1
  cmake -S "$root/tools/zone1965_fit" -B "$dir" -G Ninja -DCMAKE_CXX_COMPILER="$2" \
    -DCMAKE_BUILD_TYPE="$3" >/dev/null
  cmake --build "$dir" -j2 >/dev/null
  echo "$dir/zone1965_fit"
}

first=$(build gcc g++ Release)
if command -v clang++ >/dev/null; then
  second=$(build clang clang++ Release)
else
  second=$(build gcc-O0 g++ Debug)
fi

mkdir -p "$scratch"/{first,second}/{geodesy,docs}
"$first" "$scratch/first/geodesy" "$scratch/first/docs" >/dev/null &
first_run=$!
"$second" "$scratch/second/geodesy" "$scratch/second/docs" >/dev/null 2>&1 &
second_run=$!
wait "$first_run"
wait "$second_run"

if ! diff -r "$scratch/first" "$scratch/second" >/dev/null; then
  echo "The two builds of the generator disagree:" >&2
  diff -r "$scratch/first" "$scratch/second" | head -20 >&2
  exit 1
fi
echo "The two builds ($first, $second) wrote the same bytes."

cp "$scratch/first/geodesy/"*.cpp "$root/geodesy/"
cp "$scratch/first/docs/zone1965_accuracy.md" "$root/docs/"
# The captions' font: DejaVu Sans of Debian's fonts-dejavu-core.
font=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
for zone in 1 2 3 4 5; do
  ppm=$scratch/first/docs/zone1965_field_zone$zone.ppm
  convert "$ppm" -background white -gravity north -splice 0x44 -font "$font" -pointsize 15 \
    -annotate +0+4 "Zone $zone: refinement field (refined minus input). Colour: size, 0 to 0.5 m." \
    -annotate +0+23 "Arrows every 25 km, 1 m = 60 px. White circle: 100 km from the origin; pale: outside the working area." \
    -define png:exclude-chunks=date,time "$root/docs/zone1965_field_zone$zone.png"
done
