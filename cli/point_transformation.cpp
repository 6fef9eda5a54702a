#include "cli/point_transformation.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "cli/batch.h"
#include "cli/transform_block.h"
#include "geodesy/zazozo.h"

namespace cli {
namespace {

double DegreesFromRadians(double radians) {
  constexpr long double kDegreesPerRadian = 57.295779513082320876798154814105L;
  return static_cast<double>(radians * kDegreesPerRadian);
}

}  // namespace

PointTransformation::PointTransformation(const CoordSystemChoice& source,
                                         const CoordSystemChoice& target, bool packed,
                                         std::optional<bool> refine, zazozo::Engine engine)
    : source_(source), target_(target), packed_(packed), engine_(engine) {
  const bool library_refine = !(source_.code == zazozo::cs1965 && target_.code == zazozo::cs1965);
  refine_ = refine.value_or(library_refine);
  custom_refine_ = refine.has_value() && *refine != library_refine &&
                   (source_.code == zazozo::cs1965 || target_.code == zazozo::cs1965);
}

// The 1942 strip of whichever side is in the 1942 system.
double PointTransformation::Meridian1942() const {
  return source_.code == zazozo::cs1942 ? source_.meridian : target_.meridian;
}

// The third input of the library. A plane point's height is a normal height;
// the datum shift takes it as the approximate ellipsoidal height, and the
// mean height of the land where none is given. A geodetic or geocentric
// point's third value is its own (0 where none is given).
double PointTransformation::DatumHeight(double given) const {
  const bool height_given = !std::isnan(given);
  if (!PlaneSource()) return height_given ? given : 0.0;
  if (!height_given) return kMeanHeightOfLand;
  // The library reads a height of exactly 0 from a 1965 or 2000 point as no
  // height and puts its mean in; the least positive double is 0 to every
  // step of the chain (it vanishes beside the ellipsoid's radii) but not to
  // that test.
  if (given == 0.0 && (source_.code == zazozo::cs1965 || source_.code == zazozo::cs2000)) {
    return std::numeric_limits<double>::denorm_min();
  }
  return given;
}

// The third output: between plane systems the height as given; into or out
// of a geodetic or geocentric system what the chain computed, except a
// height derived from no height at all (NaN: not known).
double PointTransformation::ResultHeight(double given, double computed) const {
  if (PlaneTarget() && PlaneSource()) return given;
  if (target_.Geodetic() && PlaneSource() && std::isnan(given)) return std::nan("");
  if (computed == std::numeric_limits<double>::denorm_min()) return 0.0;
  return computed;
}

// Between two 1942 strips: through the Krasovsky ellipsoid where their
// meridians differ, by the difference of their false eastings where not.
void PointTransformation::StripToStrip(std::size_t count, const double* x, const double* y,
                                       double* out_x, double* out_y,
                                       std::int32_t* message_counts) const {
  std::vector<std::string>& messages = ThreadMessages();
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t before = messages.size();
    if (source_.meridian == target_.meridian) {
      out_x[i] = x[i];
      out_y[i] = y[i];
    } else {
      double B = std::nan(""), L = std::nan("");
      zazozo::GaussKrugerToKrasovsky(source_.meridian, x[i], y[i], B, L);
      if (messages.size() == before) {
        zazozo::KrasovskyToGaussKruger(target_.meridian, B, L, out_x[i], out_y[i]);
      }
    }
    message_counts[i] = static_cast<std::int32_t>(messages.size() - before);
  }
}

void PointTransformation::Run(std::size_t Count, const double* In1, const double* In2,
                              const double* In3, double* Out1, double* Out2, double* Out3,
                              std::int32_t* MessageCounts) const {
  // The given heights are kept apart: the outputs may be the input arrays.
  thread_local std::vector<double> in2, in3, given;
  in2.resize(Count);
  in3.resize(Count);
  given.assign(In3, In3 + Count);
  for (std::size_t i = 0; i < Count; ++i) {
    in2[i] = In2[i] - source_.easting_offset;
    in3[i] = DatumHeight(given[i]);
  }
  std::fill_n(MessageCounts, Count, 0);
  const bool unpacked = target_.Geodetic() && !packed_;
  if (source_.code == zazozo::cs1942 && target_.code == zazozo::cs1942) {
    StripToStrip(Count, In1, in2.data(), Out1, Out2, MessageCounts);
  } else if (custom_refine_ || unpacked) {
    TransformBlockRefined(source_.code, target_.code, source_.zone, Count, In1, in2.data(),
                          in3.data(), Meridian1942(), target_.meridian, target_.zone, !packed_,
                          refine_, Out1, Out2, Out3, MessageCounts, !unpacked);
  } else {
    zazozo::TransformCoordinatesBatch(source_.code, target_.code, source_.zone, Count, In1,
                                      in2.data(), in3.data(), Meridian1942(), target_.meridian,
                                      target_.zone, !packed_, Out1, Out2, Out3, MessageCounts,
                                      engine_);
  }
  // Unwritten results must never pass for results: a point that failed gets NaN.
  for (std::size_t i = 0; i < Count; ++i) {
    if (MessageCounts[i] > 0) {
      Out1[i] = Out2[i] = Out3[i] = std::nan("");
      continue;
    }
    double results[3] = {Out1[i], Out2[i] + target_.easting_offset,
                         ResultHeight(given[i], Out3[i])};
    if (unpacked) {
      results[0] = DegreesFromRadians(results[0]);
      results[1] = DegreesFromRadians(results[1]);
    }
    if (!std::isfinite(results[0]) || !std::isfinite(results[1]) || std::isinf(results[2])) {
      MessageCounts[i] = kNotFiniteResult;
      Out1[i] = Out2[i] = Out3[i] = std::nan("");
      continue;
    }
    Out1[i] = results[0];
    Out2[i] = results[1];
    Out3[i] = results[2];
  }
}

}  // namespace cli
