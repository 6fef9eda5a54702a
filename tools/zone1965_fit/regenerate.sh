#!/usr/bin/env bash
# Regenerates the 1965 zones' tables byte for byte: builds the generator
# standalone, fits, and writes geodesy/zone1965_polynomials.cpp,
# geodesy/zone1965_refinement_tables.cpp, docs/zone1965_accuracy.md and the
# pictures docs/zone1965_field_zone1..5.png. Needs cmake, ninja, g++ and
# ImageMagick's convert; takes about a minute.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$root/build-zone1965-fit
cmake -S "$root/tools/zone1965_fit" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j2 >/dev/null
"$build/zone1965_fit" "$root/geodesy" "$root/docs"
for zone in 1 2 3 4 5; do
  ppm=$root/docs/zone1965_field_zone$zone.ppm
  convert "$ppm" -background white -gravity north -splice 0x44 -pointsize 15 \
    -annotate +0+4 "Zone $zone: refinement field (refined minus input). Colour: size, 0 to 0.5 m." \
    -annotate +0+23 "Arrows every 25 km, 1 m = 60 px. White circle: 100 km from the origin; pale: outside the working area." \
    -define png:exclude-chunks=date,time "${ppm%.ppm}.png"
  rm "$ppm"
done
