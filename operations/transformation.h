// Points from one system into another, over arrays, as every front end
// transforms them: the one place that decides the engine, the 1965
// refinement, the heights, what a conversion of a system into itself gives,
// the 1942 strips' false eastings and why a point has no result.
//
// Heights. A height given with a plane point (1942, 1965, 1992, 2000, local)
// is a height above the ground's reference surface that this layer does not
// model: between plane systems it passes through unchanged; into or out of a
// geodetic or geocentric system it is taken as a height above the WGS84
// ellipsoid (its value is the WGS84 ellipsoidal height, the Krasovsky
// ellipsoidal height after the datum shift). So every path between two systems
// gives the same height: 1965:2 -> wgs84 gives what 1965:2 -> 1992 -> wgs84
// gives. Inside the transformation a plane point's height serves as the
// approximate ellipsoidal height of the datum shift, and a point without one
// takes kMeanHeightOfLand there. A geodetic or geocentric point's height is
// its ellipsoidal height on its own datum, converted exactly between them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "geodesy/zazozo_batch.h"
#include "operations/systems.h"

namespace ops {

// A mean height of the land in metres: the ellipsoidal height that the datum
// shift of a plane point without a height assumes.
inline constexpr double kMeanHeightOfLand = 150.0;

// What became of a point: kOk a result, else the one reason there is none.
enum class Status : std::int8_t {
  kOk = 0,
  kConversionFailure = 1,  // an iteration that does not converge, no point
  kOutsideArea = 2,        // outside the area of a projection
  kBadZone = 3,            // a 1965 zone that is not 1..5
  kNotFinite = 4,          // the result is not a finite number (or the input)
  kWrongZone2000 = 5,      // a 2000 point whose Y names another zone than the system
  kOtherMessage = 6,       // a message of the library not listed here
  kGeodeticRange = 7,      // latitude or longitude out of range
  kZone2000 = 8,           // a 2000 point outside zones 5..8
  kRefinementArea = 9,     // beyond the area of the 1965 refinement tables
  kZone2000Easting = 10,   // a 2000 easting beyond its zone's strip (it would name another)
};

// The Polish text of a status ("" for kOk).
const char* StatusText(Status status);
// Every status with its text, kOk first.
std::vector<std::pair<Status, std::string>> StatusTexts();
// The status of a message the geodetic library shows.
Status StatusOfMessage(std::string_view text);

// How geodetic angles cross the interface: decimal degrees or packed D.MMSS.
enum class AngleFormat : std::uint8_t { kDegrees, kPackedDms };

// The engine by name: "extended" (the reference) or "double"; nullopt for
// another name. The names, in the order the help lists them.
std::optional<zazozo::Engine> FindEngine(std::string_view name);
const std::vector<std::string>& EngineNames();
std::string EngineName(zazozo::Engine engine);

struct TransformSettings {
  AngleFormat angles = AngleFormat::kDegrees;
  // The refinement of every 1965 step; nullopt as the geodetic library
  // chooses (refined on every path but one zone to another).
  std::optional<bool> refine1965;
  zazozo::Engine engine = zazozo::Engine::Extended;
};

class PointTransformation {
 public:
  // Raises ops::Error for a target that cannot be one (the 2000 system
  // without its zone is one only as a target: the zone from the longitude).
  PointTransformation(const System& source, const System& target,
                      const TransformSettings& settings = {});

  // Transforms Count points. In3 holds the given heights (or geocentric Z),
  // NaN where a point has none. An Out array may be its In array (in place).
  // Status[i] tells what became of point i; a point without a result has NaN
  // in every output. A third output of NaN is a height that is not known.
  void Run(std::size_t Count, const double* In1, const double* In2, const double* In3, double* Out1,
           double* Out2, double* Out3, Status* status) const;

  const System& source() const { return source_; }
  const System& target() const { return target_; }
  const TransformSettings& settings() const { return settings_; }
  // The refinement in force on this pair's 1965 steps.
  bool refine1965() const { return refine_; }
  // One point without a height; false with the reason where it has no result.
  bool RunPoint(Point in, Point& out, std::string& reason) const;

  // The reason of a status on this pair: StatusText, naming the 1965 zone
  // and its area where the refinement's area is the reason.
  std::string Reason(Status status) const;

 private:
  System source_;
  System target_;
  TransformSettings settings_;
  bool refine_ = true;
};

}  // namespace ops
