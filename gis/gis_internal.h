// Helpers the sources of the layer share (not part of the public interface).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <ogr_geometry.h>
#include <ogr_spatialref.h>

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

// The CRS a layer in `system` declares, in GIS axis order: the EPSG definition
// where the system has a code; otherwise the projected definition itself (a
// 1942 strip: Gauss-Krueger on the Krasovsky datum with its false easting),
// or for the local plane, which no projection describes, a local metric CRS.
// Never a geographic CRS for a plane system.
void SpatialReferenceOf(const CoordRef& system, OGRSpatialReference& srs);

}  // namespace gis::internal
