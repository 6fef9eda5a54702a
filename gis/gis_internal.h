// Helpers the sources of the layer share (not part of the public interface).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <ogr_geometry.h>

#include "gis/sheet_gis.h"

namespace gis::internal {

// Registers GDAL's drivers once and keeps its own messages off standard error
// (we report its last message in ours).
void EnsureGdal();
// ": " and GDAL's last error message, or nothing.
std::string LastGdalError();

// The rectangle aMin..aMax by bMin..bMax (a northing or latitude) in GIS order.
std::unique_ptr<OGRPolygon> RectanglePolygon(double aMin, double bMin, double aMax, double bMax);
// A closed ring of points as a polygon in GIS order.
std::unique_ptr<OGRPolygon> RingPolygon(const std::vector<Point>& ring);

}  // namespace gis::internal
