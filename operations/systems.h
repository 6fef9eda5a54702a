// The coordinate systems every front end names: the systems of the geodetic
// library by name and EPSG code, what each holds, and one point taken from one
// into another as every front end takes it.
//
// Points are held as the geodetic library holds them: a plane point is
// (X northing, Y easting) in metres, a geodetic point (latitude, longitude) in
// decimal degrees. Errors of input (an unknown system, designation, scale) are
// raised as ops::Error with a Polish text.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace ops {

class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// ---------------------------------------------------------------- systems

// A point of the geodetic library: (X, Y) in metres or (latitude, longitude) in degrees.
struct Point {
  double a;  // X northing, or latitude
  double b;  // Y easting, or longitude
};

// A system of the geodetic library: plane, geodetic or geocentric (the sheet
// and outline questions take plane and geodetic ones only).
// System::zone of a 1942 3° strip (EPSG:3329-3332); 0 is the 6° zone on the
// same meridian (15 and 21 degrees, EPSG:3333, 3334).
inline constexpr std::int32_t kStrip1942Width3 = 3;

struct System {
  std::int32_t system = 0;  // zazozo::CoordSystem
  std::int32_t zone = 0;    // the 1965 zone 1..5 (cs1965); cs1942: kStrip1942Width3 or 0
  // Central meridian in degrees: cs1942 and cs2000 (15, 18, 21, 24); 0 for
  // the 2000 system whose zone a point's own coordinates choose.
  double meridian = 0;
  bool operator==(const System&) const = default;
};

bool IsGeodetic(const System& ref);
bool IsGeocentric(const System& ref);
bool IsPlane(const System& ref);
// What a 1942 3° strip's easting adds to the library's strip on the same
// meridian; 0 for every other system.
double EastingOffset1942(const System& ref);

// The names, in any case: wgs84, wgs84-xyz, krasovsky, 1942-6:15|21 (also
// 1942:15|21), 1942-3:15|18|21|24, 1965:1..5, 1992, 2000 (the zone from the
// point), 2000:5..8 (or 2000:15|18|21|24), local, and the EPSG codes 4326,
// 4978, 4179, 2180, 2176-2179, 3120, 2172-2175, 3329-3334 (also written
// EPSG:NNNN). Nothing for another name.
std::optional<System> FindSystem(std::string_view name);
// FindSystem, raising ops::Error with a Polish text for an unknown name (and
// for 1942:18 and 1942:24, naming the strips that replace them).
System ParseSystem(std::string_view name);
// The names and codes as a help text lists them.
extern const char* const kSystemHelp;
// The canonical name ("1965:3", "2000:6", "1942-3:21"...).
std::string SystemName(const System& ref);
// The EPSG code of the system, or 0 where EPSG has none that matches it.
int EpsgCode(const System& ref);

// How points move between systems.
struct TransformOptions {
  // The 1965 zones with the refinement stage, as the transformation router
  // always takes them; false gives the rigorous projections alone.
  bool refine1965 = true;
};

// One point without a height from one system into another, as
// ops::PointTransformation takes it (degrees in and out, unrounded). False
// where there is no result.
bool TransformPoint(const System& from, const System& to, Point in, Point& out,
                    const TransformOptions& options = {});
// The same, with the reason where there is no result.
bool TransformPoint(const System& from, const System& to, Point in, Point& out,
                    const TransformOptions& options, std::string& reason);

// Largest distance, in metres, between a densified edge and the true image.
inline constexpr double kOutlineTolerance = 0.01;

// The image of the straight edge from p0 to p1 of system `from` in system
// `to`, p0 first, without p1: the vertices of a polyline that lies within
// kOutlineTolerance of the true image. The same two end points give the same
// vertices in either direction, so neighbouring polygons share their edges.
std::vector<Point> DensifyEdge(const System& from, const System& to, Point p0, Point p1,
                               const TransformOptions& options = {});

}  // namespace ops
