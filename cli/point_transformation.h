// Points from one system of the command line into another with the program's
// conventions, over arrays: the 1942 strips' false eastings, heights (normal
// heights between plane systems, the datum step's approximate ellipsoidal
// height inside), geodetic results unrounded in degrees (or packed D.MMSS on
// request), the 1965 refinement as chosen and the engine. `arkusz transform`
// and the Python module both transform through it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "cli/coord_systems.h"
#include "geodesy/zazozo_batch.h"

namespace cli {

class PointTransformation {
 public:
  // Packed: geodetic values in and out as packed D.MMSS (else decimal degrees).
  // Refine: the 1965 refinement (nothing: the library's own choice).
  PointTransformation(const CoordSystemChoice& source, const CoordSystemChoice& target, bool packed,
                      std::optional<bool> refine, zazozo::Engine engine = zazozo::Engine::Extended);

  // Transforms Count points. In3 holds the given third values, NaN where a
  // point has none. An Out array may be its In array (in place). A point
  // that fails gets NaN in every output and its messages are appended
  // to ThreadMessages() in point order, MessageCounts[i] of them (0 for a
  // result); a result that is no finite number has kNotFiniteResult and no
  // message. A third output of NaN is a height that is not known.
  void Run(std::size_t Count, const double* In1, const double* In2, const double* In3, double* Out1,
           double* Out2, double* Out3, std::int32_t* MessageCounts) const;

  const CoordSystemChoice& source() const { return source_; }
  const CoordSystemChoice& target() const { return target_; }

 private:
  bool PlaneSource() const { return !source_.Geodetic() && !source_.Geocentric(); }
  bool PlaneTarget() const { return !target_.Geodetic() && !target_.Geocentric(); }
  double Meridian1942() const;
  double DatumHeight(double given) const;
  double ResultHeight(double given, double computed) const;
  void StripToStrip(std::size_t count, const double* x, const double* y, double* out_x,
                    double* out_y, std::int32_t* message_counts) const;

  CoordSystemChoice source_;
  CoordSystemChoice target_;
  bool packed_ = false;
  bool refine_ = true;
  bool custom_refine_ = false;
  zazozo::Engine engine_ = zazozo::Engine::Extended;
};

// The message count of a point whose result is not a finite number, and its text.
inline constexpr std::int32_t kNotFiniteResult = -1;
inline constexpr char kNotFiniteResultMessage[] = "wynik przeliczenia nie jest liczbą skończoną";

}  // namespace cli
