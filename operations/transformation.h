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
// That rule holds where no height system is named (TransformSettings::
// sourceHeight and targetHeight both nullopt); HeightAssumption() gives the
// Polish note a face prints where it reads a height as one it was not named.
//
// Named height systems (operations/heights.h). Where one side names one, the
// other carries the same (a geocentric side has none: its Z comes from the
// ellipsoidal height). Equal height systems pass the height through
// unchanged, and so does "none" (which the datum shift does not use either:
// it takes kMeanHeightOfLand); "none" against another named system, or against
// a geocentric side, is refused. Otherwise the height goes through the
// ellipsoidal height on GRS80 (ETRF2000-PL) at the point's WGS84 latitude and
// longitude: a normal height adds the quasi-geoid's anomaly, an ellipsoidal
// height on Krasovsky's ellipsoid takes the library's datum shift, and back
// on the target's side. The horizontal result is the one the same height
// gives without height systems (but into the geocentric system, whose X, Y
// and Z take the converted height). A point outside a grid, or on a cell
// without values, fails with kHeightGridArea or kHeightGridNoData; a point
// without a height keeps an unknown height and needs no grid.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "geodesy/zazozo_batch.h"
#include "operations/heights.h"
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
  kHeightGridArea = 11,    // a height conversion outside the quasi-geoid grid
  kHeightGridNoData = 12,  // a height conversion on a cell of the grid without values
  // A result: the rigorous 1965 projection without refinement, for a point
  // beyond the refinement's area, where TransformSettings::beyondRefinement
  // asks for it (otherwise such a point fails with kRefinementArea).
  kUnrefinedBeyond = 13,
};

// True where the point has a result: kOk, and kUnrefinedBeyond (asked for).
inline bool HasResult(Status status) {
  return status == Status::kOk || status == Status::kUnrefinedBeyond;
}

// What becomes of a point beyond the 1965 refinement's area (zone 1 beyond
// 215 km of its origin, zone 5 outside its tables' box) on a refined step:
// refused (kRefinementArea), or converted by the rigorous projection without
// refinement (kUnrefinedBeyond).
enum class BeyondRefinement : std::uint8_t { kRefuse, kProjection };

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
// The same, raising Error with the known names for another name.
zazozo::Engine ParseEngine(std::string_view name);
std::string EngineName(zazozo::Engine engine);

struct TransformSettings {
  AngleFormat angles = AngleFormat::kDegrees;
  // The refinement of every 1965 step; nullopt as the geodetic library
  // chooses (refined on every path but one zone to another).
  std::optional<bool> refine1965;
  zazozo::Engine engine = zazozo::Engine::Extended;
  // The height systems of the source's and the target's heights; nullopt
  // where none is named (see above).
  std::optional<HeightSystem> sourceHeight;
  std::optional<HeightSystem> targetHeight;
  // A refined 1965 step beyond the refinement's area: refused by default.
  BeyondRefinement beyondRefinement = BeyondRefinement::kRefuse;
};

class PointTransformation {
 public:
  // Raises ops::Error for a target that cannot be one (the 2000 system
  // without its zone is one only as a target: the zone from the longitude).
  // Raises ops::Error for height systems the pair cannot take (one on the
  // geocentric system, "none" against another) and for a quasi-geoid grid that
  // cannot be read.
  PointTransformation(const System& source, const System& target,
                      const TransformSettings& settings = {});
  // The same with the systems' height systems, where they name one, in place
  // of the settings' sourceHeight and targetHeight.
  PointTransformation(const CompoundSystem& source, const CompoundSystem& target,
                      TransformSettings settings = {});

  // Transforms Count points. In3 holds the given heights (or geocentric Z),
  // NaN where a point has none. An Out array may be its In array (in place).
  // Status[i] tells what became of point i; a point without a result
  // (!HasResult) has NaN in every output. A third output of NaN is a height
  // that is not known.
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

  // The height systems in force once carried over and with the model chosen
  // (evrf2007's model 2011 or 2021), nullopt on a geocentric side or where
  // none is named.
  const std::optional<HeightSystem>& sourceHeight() const { return sourceHeight_; }
  const std::optional<HeightSystem>& targetHeight() const { return targetHeight_; }
  // Where no height system is named and the rule reads a height as the WGS84
  // ellipsoidal height (a plane point's into or out of krasovsky and
  // wgs84-xyz), the Polish note saying so; where one side names a height
  // system and the other carries it, the note saying that; "" elsewhere.
  std::string HeightAssumption() const;

 private:
  struct HeightSide {
    bool geocentric = false;
    bool krasovskyDatum = false;  // an ellipsoidal height on Krasovsky's ellipsoid
    const QuasiGeoidGrid* grid = nullptr;
    QuasiGeoidModel model{};
  };
  void SetHeights();
  void RunOnce(std::size_t Count, const double* In1, const double* In2, const double* In3,
               double* Out1, double* Out2, double* Out3, Status* status) const;
  void ConvertHeights(std::size_t count, const std::vector<double>& first,
                      const std::vector<double>& second, const std::vector<double>& third,
                      const std::vector<double>& given, std::vector<double>& out1,
                      std::vector<double>& out2, std::vector<double>& out3,
                      std::vector<Status>& state) const;

  System source_;
  System target_;
  TransformSettings settings_;
  bool refine_ = true;
  std::optional<HeightSystem> sourceHeight_;
  std::optional<HeightSystem> targetHeight_;
  bool namedHeights_ = false;    // a height system named on either side
  std::string carried_;          // the note of a height system carried to the other side
  bool convertHeights_ = false;  // ... and the height goes through the ellipsoidal one
  HeightSide sourceSide_, targetSide_;
};

}  // namespace ops
