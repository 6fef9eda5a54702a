#!/usr/bin/env bash
# Draws docs/sheet_index.png with GDAL's own tools from layers that arkusz
# writes: the 2000-system 1:10 000 sheets (zone 7) about 7.209.22, the 1:1000
# sheets of a corner of it, and the 1965-system 1:10 000 sheets that overlap
# 7.209.22, all in the plane of 2000 zone 7.
#
#   bash tools/gis_picture/make_picture.sh build-dev/cli/arkusz
set -euo pipefail
arkusz=${1:?the arkusz program}
cd "$(dirname "$0")/../.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$arkusz" grid --scheme 2000 --scale 10000 --bbox 5960000,7500000,5975000,7524000 \
  -o "$work/s10000.gpkg"
"$arkusz" grid --scheme 2000 --scale 1000 --bbox 5965000,7508000,5967000,7512800 \
  -o "$work/s1000.gpkg"
"$arkusz" overlap --to-scheme 1965 --to-scale 10000 7.209.22 --to 2000:7 -o "$work/s1965.gpkg"

# Frames as lines, so that the raster shows edges rather than filled areas.
for layer in s10000 s1000 s1965; do
  ogr2ogr -f GPKG "$work/$layer-lines.gpkg" "$work/$layer.gpkg" -nlt MULTILINESTRING \
    -nln lines
done

# 14 m per pixel over the 3 x 3 sheets and a margin (eastings first).
extent=(7498000 5958000 7526000 5977000)
gdal_rasterize -q -of GTiff -ot Byte -init 255 -te "${extent[@]}" -tr 14 14 \
  -burn 150 -burn 150 -burn 150 -l lines "$work/s1000-lines.gpkg" "$work/index.tif"
gdal_rasterize -q -b 1 -b 2 -b 3 -burn 230 -burn 120 -burn 0 -l lines \
  "$work/s1965-lines.gpkg" "$work/index.tif"
gdal_rasterize -q -b 1 -b 2 -b 3 -burn 0 -burn 60 -burn 160 -l lines \
  "$work/s10000-lines.gpkg" "$work/index.tif"
gdal_translate -q -of PNG "$work/index.tif" docs/sheet_index.png
rm -f docs/sheet_index.png.aux.xml
echo "docs/sheet_index.png"
