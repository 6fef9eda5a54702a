// The five 1965 zones as the generator sees them: the rigorous projection of
// each, its origin, and its working area (a disc of 200 km about the origin
// for zones 1 to 4; eastings 77 to 397 km and northings 700 to 1100 km for
// zone 5), sampled on a square grid.
#pragma once

#include <vector>

#include "tools/zone1965_fit/projections.h"

namespace zone1965_fit {

struct Zone {
  int number;                 // 1..5
  ZoneProjection projection;  // the rigorous projection
  PlanePoint origin;          // (X0, Y0), metres
  GeodeticPoint centre;       // (phi0, lambda0), radians
  PlanePoint lower, upper;    // bounding box of the working area, metres
  bool InWorkingArea(PlanePoint p) const;
  long double DistanceFromOrigin(PlanePoint p) const;
};

Zone MakeZone(int number);

// A sample point: the plane point and the geodetic point the projection maps
// to it.
struct Sample {
  PlanePoint plane;
  GeodeticPoint geodetic;
};

// The grid points of the zone's working area at the given spacing (metres),
// row by row from the south-west corner, with their geodetic points.
std::vector<Sample> SampleWorkingArea(const Zone& zone, long double spacing);

// Arc-seconds per radian, in extended precision.
long double SecondsPerRadian();

}  // namespace zone1965_fit
