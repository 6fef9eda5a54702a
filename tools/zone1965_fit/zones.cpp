/*
 * Builds each 1965 zone from the published rows and samples its working area. MakeZone parses the
 * published arc-seconds and metres in extended precision and chooses the projection and the
 * working-area box. SampleWorkingArea walks that box on a grid, keeps the points InWorkingArea
 * accepts, and inverts the projection for each kept point from a linear first guess.
 */
#include "tools/zone1965_fit/zones.h"

#include <cmath>
#include <cstdlib>

#include "tools/zone1965_fit/elementary.h"
#include "tools/zone1965_fit/published_values.h"

namespace zone1965_fit {

namespace {
// Scale at the origin of zones 1 to 4.
constexpr long double kStereographicScale = 0.9998L;
// Zone 5: scale on the central meridian, false northing and false easting (metres).
constexpr long double kZone5Scale = 0.999983L;
constexpr long double kZone5FalseNorthing = -4700000;
constexpr long double kZone5FalseEasting = 237000;
// Radius of the working area of zones 1 to 4, metres.
constexpr long double kWorkingRadius = 200000;
// Working area of zone 5, metres.
constexpr PlanePoint kZone5Lower = {700000, 77000};
constexpr PlanePoint kZone5Upper = {1100000, 397000};

long double Parse(const char* text) {
  // With no end pointer, text that fails to parse yields 0 and nothing here reports it.
  return std::strtold(text, nullptr);
}
}  // namespace

long double SecondsPerRadian() {
  // Pi radians are 180 × 3600 = 648000 arc-seconds. Pi is written with more digits than long
  // double holds, so it rounds once, to the nearest value.
  return 648000 / 3.14159265358979323846264338327950288L;
}

Zone MakeZone(int number) {
  const ZoneRow& row = kZoneRows[number - 1];
  const GeodeticPoint centre = {Parse(row.latitude0) / SecondsPerRadian(),
                                Parse(row.longitude0) / SecondsPerRadian()};
  const PlanePoint origin = {Parse(row.X0), Parse(row.Y0)};
  // Zone 5 is a transverse Mercator on the centre's longitude with a rectangular working area. The
  // other zones are double stereographic about the centre, with the origin as false coordinates.
  if (number == 5) {
    return {
        number,
        TransverseMercator(centre.Longitude, kZone5Scale, kZone5FalseNorthing, kZone5FalseEasting),
        origin,
        centre,
        kZone5Lower,
        kZone5Upper};
  }
  return {number,
          DoubleStereographic(centre.Latitude, centre.Longitude, kStereographicScale, origin.X,
                              origin.Y),
          origin,
          centre,
          {origin.X - kWorkingRadius, origin.Y - kWorkingRadius},
          {origin.X + kWorkingRadius, origin.Y + kWorkingRadius}};
}

long double Zone::DistanceFromOrigin(PlanePoint p) const {
  return elementary::Hypot(p.X - origin.X, p.Y - origin.Y);
}

bool Zone::InWorkingArea(PlanePoint p) const {
  // A millimetre of slack keeps the grid points on the edge inside.
  constexpr long double kSlack = 1e-3L;
  if (number == 5) {
    return p.X >= lower.X - kSlack && p.X <= upper.X + kSlack && p.Y >= lower.Y - kSlack &&
           p.Y <= upper.Y + kSlack;
  }
  return DistanceFromOrigin(p) <= kWorkingRadius + kSlack;
}

std::vector<Sample> SampleWorkingArea(const Zone& zone, long double spacing) {
  std::vector<Sample> samples;
  // A northing offset divided by the meridian radius gives a latitude offset, and an easting
  // offset divided by N cos(phi0) gives a longitude offset. This is the first guess handed to
  // Unproject.
  const long double metres_per_radian = MeridianRadius(zone.centre.Latitude);
  const long double east_metres_per_radian =
      PrimeVerticalRadius(zone.centre.Latitude) * elementary::Cos(zone.centre.Latitude);
  const PlanePoint centre_plane = Project(zone.projection, zone.centre);
  // Example: a 400 km box at 1000 m spacing gives 400 steps and 401 points per row. lround absorbs
  // a ratio slightly off a whole number.
  const int rows = static_cast<int>(std::lround((zone.upper.X - zone.lower.X) / spacing));
  const int columns = static_cast<int>(std::lround((zone.upper.Y - zone.lower.Y) / spacing));
  for (int r = 0; r <= rows; ++r) {
    for (int c = 0; c <= columns; ++c) {
      // X is the northing (rows) and Y the easting (columns), starting from the south-west corner.
      const PlanePoint p = {zone.lower.X + r * spacing, zone.lower.Y + c * spacing};
      if (!zone.InWorkingArea(p)) continue;
      const GeodeticPoint guess = {
          zone.centre.Latitude + (p.X - centre_plane.X) / metres_per_radian,
          zone.centre.Longitude + (p.Y - centre_plane.Y) / east_metres_per_radian};
      samples.push_back({p, Unproject(zone.projection, p, guess)});
    }
  }
  return samples;
}

}  // namespace zone1965_fit
