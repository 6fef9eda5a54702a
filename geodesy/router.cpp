// The transformation router: one point from any of the eight coordinate systems
// to any other, by a chain of the library's single steps through two hubs,
// WGS84 geodetic coordinates (W) and Krasovsky geodetic coordinates (K), and
// the two angle formats of the interface: decimal degrees (input only) and
// packed D.MMSS, +-(D + M/100 + S/10000), on input and output.
//
// The router adds no error of its own beyond the packed output, which carries
// whole milliseconds of arc: the truncated angle plus one millisecond, so up
// to about 3 cm on the ground. It tests no result of the steps it runs.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>

#include "geodesy/domain.h"
#include "geodesy/kernels.h"
#include "geodesy/numeric.h"
#include "geodesy/zazozo.h"
#include "geodesy/zazozo_batch.h"
#include "platform/message_box.h"

namespace zazozo {
namespace {

// Degrees per radian of the interface's angle formats: the short value, not
// 180/pi, as the established packed values were formed with it.
constexpr long double kInterfaceDegreesPerRadian = 57.29577951308L;
// Slightly more than 100, so that a packed part such as .30 never reads as 29.999...
constexpr long double kPackedPartScale = 100.000001L;
constexpr long double kMillisecondsPerDegree = 3600000.0L;
// Height in metres given to a 1965 or 2000 point that comes without one (a
// typical height of the land); only the datum shift uses it, no output reports it.
constexpr double kSubstituteHeight = 150.0;
// Central meridian (degrees) of the 1942 strip to which the local system is tied.
constexpr double kLocalSystemMeridian = 21.0;
constexpr std::int32_t kSystemCount = 8;

// The single steps. The first four take and give three values; the others
// take and give two and leave the third to the height.
enum class Step : std::uint8_t {
  Wgs84GeodeticTo1942Geocentric,
  GeocentricToKrasovskyGeodetic,
  KrasovskyGeodeticToWgs84Geocentric,
  GeocentricToWgs84Geodetic,
  ToGaussKruger,
  FromGaussKruger,
  ToGaussKruger21,
  FromGaussKruger21,
  ToLocal,
  FromLocal,
  ToZone1965,
  FromZone1965,
  To1992,
  From1992,
  To2000,
  From2000,
  // WGS84 geodetic to WGS84 geocentric on the one datum: the batch with
  // BatchOptions::exactWgs84Geocentric only, never the router's table.
  Wgs84GeodeticToWgs84Geocentric,
};

bool TakesThreeValues(Step step) {
  return step <= Step::GeocentricToWgs84Geodetic || step == Step::Wgs84GeodeticToWgs84Geocentric;
}

// The longest chain, e.g. local -> 1992: l g21 c d N.
constexpr std::size_t kLongestChain = 5;

struct Chain {
  std::array<Step, kLongestChain> steps{};
  std::size_t length = 0;

  constexpr Chain() = default;
  constexpr Chain(std::initializer_list<Step> list) {
    for (Step step : list) steps[length++] = step;
  }
};

// Short names of the steps for the routing table; capitals go into a plane
// system (or, for a and c, into geocentric coordinates), lower case come out.
namespace steps {
constexpr Step a = Step::Wgs84GeodeticTo1942Geocentric;
constexpr Step b = Step::GeocentricToKrasovskyGeodetic;
constexpr Step c = Step::KrasovskyGeodeticToWgs84Geocentric;
constexpr Step d = Step::GeocentricToWgs84Geodetic;
constexpr Step G = Step::ToGaussKruger;
constexpr Step g = Step::FromGaussKruger;
constexpr Step G21 = Step::ToGaussKruger21;
constexpr Step g21 = Step::FromGaussKruger21;
constexpr Step L = Step::ToLocal;
constexpr Step l = Step::FromLocal;
constexpr Step Z = Step::ToZone1965;
constexpr Step z = Step::FromZone1965;
constexpr Step N = Step::To1992;
constexpr Step n = Step::From1992;
constexpr Step T = Step::To2000;
constexpr Step t = Step::From2000;
}  // namespace steps

// The chain of every pair, rows the source and columns the target, both in the
// order of CoordSystem: 0 WGS84 geodetic, 1 WGS84 geocentric, 2 Krasovsky
// geodetic, 3 1942, 4 1965, 5 1992, 6 2000, 7 local. {} converts nothing.
// W to K is a b, K to W is c d; WGS84 geocentric is always reached from K by c.
// 3 -> 7 and 7 -> 3 go straight between the 21-degree strip and the local plane.
const Chain& ChainOf(std::int32_t source, std::int32_t target) {
  using namespace steps;
  // clang-format off
  static constexpr std::array<std::array<Chain, kSystemCount>, kSystemCount> kRoutes{{
    //  -> 0             -> 1              -> 2          -> 3             -> 4             -> 5                -> 6                -> 7
    {{ {},              {a, b, c},        {a, b},       {a, b, G},       {a, b, Z},       {N},               {T},               {a, b, G21, L}    }},  // 0
    {{ {d},             {},               {d, a, b},    {d, a, b, G},    {d, a, b, Z},    {d, N},            {d, T},            {d, a, b, G21, L} }},  // 1
    {{ {c, d},          {c},              {},           {G},             {Z},             {c, d, N},         {c, d, T},         {G21, L}          }},  // 2
    {{ {g, c, d},       {g, c},           {g},          {},              {g, Z},          {g, c, d, N},      {g, c, d, T},      {L}               }},  // 3
    {{ {z, c, d},       {z, c},           {z},          {z, G},          {z, Z},          {z, c, d, N},      {z, c, d, T},      {z, G21, L}       }},  // 4
    {{ {n},             {n, a, b, c},     {n, a, b},    {n, a, b, G},    {n, a, b, Z},    {},                {n, T},            {n, a, b, G21, L} }},  // 5
    {{ {t},             {t, a, b, c},     {t, a, b},    {t, a, b, G},    {t, a, b, Z},    {t, N},            {t, T},            {t, a, b, G21, L} }},  // 6
    {{ {l, g21, c, d},  {l, g21, c},      {l, g21},     {l},             {l, g21, Z},     {l, g21, c, d, N}, {l, g21, c, d, T}, {}                }},  // 7
  }};
  // clang-format on
  return kRoutes[source][target];
}

// What the steps of one call read besides the values flowing through the chain.
struct StepParameters {
  std::int32_t sourceZone;
  std::int32_t targetZone;
  double centralMeridian1942;
  double centralMeridian2000;
  bool refine1965;
  bool trueTurns = false;  // BatchOptions::trueLongitudeTurns
};

struct Values {
  double first = 0.0;
  double second = 0.0;
  double third = 0.0;
};

// Runs one step from `in` into `out`. A step that fails leaves `out` as it was.
void RunStep(Step step, const StepParameters& p, const Values& in, Values& out) {
  switch (step) {
    case Step::Wgs84GeodeticTo1942Geocentric:
      Wgs84GeodeticTo1942Geocentric(in.first, in.second, in.third, out.first, out.second,
                                    out.third);
      break;
    case Step::GeocentricToKrasovskyGeodetic:
      GeocentricToKrasovskyGeodetic(in.first, in.second, in.third, out.first, out.second,
                                    out.third);
      break;
    case Step::KrasovskyGeodeticToWgs84Geocentric:
      KrasovskyGeodeticToWgs84Geocentric(in.first, in.second, in.third, out.first, out.second,
                                         out.third);
      break;
    case Step::GeocentricToWgs84Geodetic:
      GeocentricToWgs84Geodetic(in.first, in.second, in.third, out.first, out.second, out.third);
      break;
    case Step::ToGaussKruger:
      KrasovskyToGaussKruger(p.centralMeridian1942, in.first, in.second, out.first, out.second);
      break;
    case Step::FromGaussKruger:
      GaussKrugerToKrasovsky(p.centralMeridian1942, in.first, in.second, out.first, out.second);
      break;
    case Step::ToGaussKruger21:
      KrasovskyToGaussKruger(kLocalSystemMeridian, in.first, in.second, out.first, out.second);
      break;
    case Step::FromGaussKruger21:
      GaussKrugerToKrasovsky(kLocalSystemMeridian, in.first, in.second, out.first, out.second);
      break;
    case Step::ToLocal:
      GaussKrugerToLocal(in.first, in.second, out.first, out.second);
      break;
    case Step::FromLocal:
      LocalToGaussKruger(in.first, in.second, out.first, out.second);
      break;
    case Step::ToZone1965:
      Zone1965FromKrasovsky(p.targetZone, out.first, out.second, in.first, in.second, p.refine1965);
      break;
    case Step::FromZone1965:
      KrasovskyFromZone1965(p.sourceZone, out.first, out.second, in.first, in.second, p.refine1965);
      break;
    case Step::To1992:
      Wgs84To1992(in.first, in.second, out.first, out.second);
      break;
    case Step::From1992:
      System1992ToWgs84(in.first, in.second, out.first, out.second);
      break;
    case Step::To2000:
      Wgs84To2000(in.first, in.second, p.centralMeridian2000, out.first, out.second);
      break;
    case Step::From2000:
      System2000ToWgs84(in.first, in.second, out.first, out.second);
      break;
    case Step::Wgs84GeodeticToWgs84Geocentric:
      internal::Wgs84GeodeticToWgs84Geocentric(1, &in.first, &in.second, &in.third, &out.first,
                                               &out.second, &out.third);
      break;
  }
}

// Points of a batch converted together: the block's values stay in the
// processor's caches from one step to the next.
constexpr std::size_t kBlock = 256;

// Values of a block of points, one array per coordinate.
struct BlockValues {
  double first[kBlock];
  double second[kBlock];
  double third[kBlock];
};

// Runs one step over the first n points of `in` into `out`, as RunStep does
// point by point; failures[i] receives the message of point i's failure (and
// its outputs stay as they were) or nullptr.
template <class Real>
void RunStepBatch(Step step, const StepParameters& p, std::size_t n, const BlockValues& in,
                  BlockValues& out, internal::Failure* failures) {
  std::fill(failures, failures + n, nullptr);
  switch (step) {
    case Step::Wgs84GeodeticTo1942Geocentric:
      internal::Wgs84GeodeticTo1942Geocentric<Real>(n, in.first, in.second, in.third, out.first,
                                                    out.second, out.third);
      break;
    case Step::GeocentricToKrasovskyGeodetic:
      internal::GeocentricToKrasovskyGeodetic<Real>(n, in.first, in.second, in.third, out.first,
                                                    out.second, out.third, failures, p.trueTurns);
      break;
    case Step::KrasovskyGeodeticToWgs84Geocentric:
      internal::KrasovskyGeodeticToWgs84Geocentric<Real>(n, in.first, in.second, in.third,
                                                         out.first, out.second, out.third);
      break;
    case Step::GeocentricToWgs84Geodetic:
      internal::GeocentricToWgs84Geodetic<Real>(n, in.first, in.second, in.third, out.first,
                                                out.second, out.third, failures, p.trueTurns);
      break;
    case Step::ToGaussKruger:
      internal::KrasovskyToGaussKruger<Real>(p.centralMeridian1942, n, in.first, in.second,
                                             out.first, out.second, failures);
      break;
    case Step::FromGaussKruger:
      internal::GaussKrugerToKrasovsky<Real>(p.centralMeridian1942, n, in.first, in.second,
                                             out.first, out.second, failures);
      break;
    case Step::ToGaussKruger21:
      internal::KrasovskyToGaussKruger<Real>(kLocalSystemMeridian, n, in.first, in.second,
                                             out.first, out.second, failures);
      break;
    case Step::FromGaussKruger21:
      internal::GaussKrugerToKrasovsky<Real>(kLocalSystemMeridian, n, in.first, in.second,
                                             out.first, out.second, failures);
      break;
    case Step::ToLocal:
      internal::GaussKrugerToLocal<Real>(n, in.first, in.second, out.first, out.second);
      break;
    case Step::FromLocal:
      internal::LocalToGaussKruger<Real>(n, in.first, in.second, out.first, out.second);
      break;
    case Step::ToZone1965:
      internal::Zone1965FromKrasovsky<Real>(p.targetZone, n, in.first, in.second, out.first,
                                            out.second, p.refine1965, failures);
      break;
    case Step::FromZone1965:
      internal::KrasovskyFromZone1965<Real>(p.sourceZone, n, in.first, in.second, out.first,
                                            out.second, p.refine1965, failures);
      break;
    case Step::To1992:
      internal::Wgs84To1992<Real>(n, in.first, in.second, out.first, out.second, failures);
      break;
    case Step::From1992:
      internal::System1992ToWgs84<Real>(n, in.first, in.second, out.first, out.second, failures);
      break;
    case Step::To2000:
      internal::Wgs84To2000<Real>(p.centralMeridian2000, n, in.first, in.second, out.first,
                                  out.second, failures);
      break;
    case Step::From2000:
      internal::System2000ToWgs84<Real>(n, in.first, in.second, out.first, out.second, failures);
      break;
    case Step::Wgs84GeodeticToWgs84Geocentric:
      internal::Wgs84GeodeticToWgs84Geocentric<Real>(n, in.first, in.second, in.third, out.first,
                                                     out.second, out.third);
      break;
  }
}

bool IsSystem(std::int32_t code) {
  return code >= 0 && code < kSystemCount;
}

bool HasGeodeticAngles(std::int32_t code) {
  return code == csWgs84Geodetic || code == csKrasovskyGeodetic;
}

}  // namespace

namespace internal {

template <class Real>
double PackedDmsToRadians(bool AnglesInDegrees, double value) {
  if constexpr (kIsReference<Real>) {
    return zazozo::PackedDmsToRadians(AnglesInDegrees, value);
  } else {
    if (AnglesInDegrees) return value / static_cast<Real>(kInterfaceDegreesPerRadian);
    return zazozo::PackedDmsToRadians(false, value);
  }
}

template double PackedDmsToRadians<long double>(bool, double);
template double PackedDmsToRadians<double>(bool, double);

}  // namespace internal

double PackedDmsToRadians(bool AnglesInDegrees, double value) {
  if (AnglesInDegrees) return value / kInterfaceDegreesPerRadian;
  const long double sign = value < 0 ? -1.0L : 1.0L;
  const long double packed = std::fabs(value);
  const long double degrees = std::trunc(packed);
  const double minutesPacked = (packed - degrees) * kPackedPartScale;
  const long double minutes = std::trunc(static_cast<long double>(minutesPacked));
  const double seconds = (minutesPacked - minutes) * kPackedPartScale;
  const double angle = minutes / 60 + degrees + seconds / 3600.0L;
  return sign * angle / kInterfaceDegreesPerRadian;
}

double RadiansToPackedDms(double angle) {
  const long double sign = angle < 0 ? -1.0L : 1.0L;
  const long double magnitude = std::fabs(angle);
  // The smallest whole number of milliseconds of arc strictly above the angle.
  // Kept in floating point: a huge angle must not overflow an integer.
  const long double milliseconds =
      std::trunc(magnitude * kInterfaceDegreesPerRadian * kMillisecondsPerDegree) + 1;
  const double degrees = milliseconds / kMillisecondsPerDegree;
  const long double wholeDegrees = std::trunc(static_cast<long double>(degrees));
  const double minutes = (degrees - wholeDegrees) * 60;
  const long double wholeMinutes = std::trunc(static_cast<long double>(minutes));
  const double seconds = (minutes - wholeMinutes) * 60;
  const double degreesAndMinutes = wholeMinutes / 100 + wholeDegrees;
  const double packed = degreesAndMinutes + seconds / 10000.0L;
  return sign * packed;
}

void TransformCoordinates(std::int32_t Source, std::int32_t Target, std::int32_t SourceZone,
                          double In1, double In2, double In3, double CentralMeridian1942,
                          double CentralMeridian2000, std::int32_t TargetZone, bool AnglesInDegrees,
                          double& Out1, double& Out2, double& Out3) {
  if (HasGeodeticAngles(Source)) {
    In1 = PackedDmsToRadians(AnglesInDegrees, In1);
    In2 = PackedDmsToRadians(AnglesInDegrees, In2);
  }
  Out1 = In1;
  Out2 = In2;
  Out3 = In3;

  const bool substituteHeight = (Source == cs1965 || Source == cs2000) && In3 == 0.0;
  const double height = substituteHeight ? kSubstituteHeight : In3;
  // Geodetic input beyond the Earth's range converts to nothing: the outputs
  // keep their copies of the input, as after a failed step.
  const internal::Failure outOfRange =
      HasGeodeticAngles(Source) ? domain::GeodeticRangeFailure(In1, In2) : nullptr;
  if (outOfRange) platform::ShowMessage(outOfRange);

  if (IsSystem(Source) && IsSystem(Target) && !outOfRange) {
    const Chain& chain = ChainOf(Source, Target);
    // Zone to zone uses the plain polynomials; every other path refines.
    const StepParameters parameters{SourceZone, TargetZone, CentralMeridian1942,
                                    CentralMeridian2000, !(Source == cs1965 && Target == cs1965)};
    // Intermediate values start at 0, so a step that fails passes on zeros
    // rather than whatever a previous point left. The last step writes the
    // outputs themselves, which keep their copies of the input if it fails.
    Values current{In1, In2, height};
    double third = Out3;
    for (std::size_t i = 0; i < chain.length; ++i) {
      const Step step = chain.steps[i];
      Values next = i + 1 == chain.length ? Values{Out1, Out2, Out3} : Values{};
      RunStep(step, parameters, current, next);
      if (TakesThreeValues(step)) {
        third = next.third;
      } else {
        next.third = height;
      }
      current = next;
    }
    Out1 = current.first;
    Out2 = current.second;
    Out3 = third;
  }

  // The invented height is not the caller's: report none, except where the
  // third output is the geocentric Z coordinate.
  if (substituteHeight && Target != csWgs84Geocentric) Out3 = 0.0;

  if (HasGeodeticAngles(Target)) {
    Out1 = RadiansToPackedDms(Out1);
    Out2 = RadiansToPackedDms(Out2);
  }
}

namespace {

// The chain of a pair under the batch's options.
Chain BatchChain(const BatchOptions& options, std::int32_t source, std::int32_t target) {
  if (!IsSystem(source) || !IsSystem(target)) return Chain{};
  if (options.exactWgs84Geocentric && source == csWgs84Geodetic && target == csWgs84Geocentric) {
    return Chain{Step::Wgs84GeodeticToWgs84Geocentric};
  }
  return ChainOf(source, target);
}

bool Refine1965(const BatchOptions& options, std::int32_t source, std::int32_t target) {
  switch (options.refine1965) {
    case BatchOptions::Refine1965::Always:
      return true;
    case BatchOptions::Refine1965::Never:
      return false;
    case BatchOptions::Refine1965::AsRouter:
      break;
  }
  return !(source == cs1965 && target == cs1965);
}

template <class Real>
void TransformBatch(const BatchOptions& options, std::int32_t Source, std::int32_t Target,
                    std::int32_t SourceZone, std::size_t Count, const double* In1,
                    const double* In2, const double* In3, double CentralMeridian1942,
                    double CentralMeridian2000, std::int32_t TargetZone, bool AnglesInDegrees,
                    double* Out1, double* Out2, double* Out3, std::int32_t* MessageCounts) {
  // Block by block, step by step over the block: the same values as
  // TransformCoordinates point by point (see there for the rules), with the
  // messages of each point kept and shown in point order after the block.
  const Chain chain = BatchChain(options, Source, Target);
  const StepParameters parameters{SourceZone,
                                  TargetZone,
                                  CentralMeridian1942,
                                  CentralMeridian2000,
                                  Refine1965(options, Source, Target),
                                  options.trueLongitudeTurns};
  const bool substitutes = Source == cs1965 || Source == cs2000;
  const bool geodeticSource = HasGeodeticAngles(Source);
  const bool geodeticTarget = HasGeodeticAngles(Target);
  const bool radians = options.geodeticRadians;

  // Copies of the input (the outputs' values before the chain), the values
  // flowing through the chain and those of the next step, the height.
  // One allocation, left uninitialized: a call of a few points (a database
  // row, a feature) pays neither for zeroing nor for three blocks.
  const auto blocks = std::make_unique_for_overwrite<BlockValues[]>(3);
  BlockValues* const copies = &blocks[0];
  BlockValues* current = &blocks[1];
  BlockValues* next = &blocks[2];
  double height[kBlock], third[kBlock];
  bool substituted[kBlock];
  internal::Failure failures[kBlock];
  internal::Failure outOfRange[kBlock];
  internal::Failure messages[kBlock][kLongestChain];
  std::int32_t messageCount[kBlock];

  for (std::size_t start = 0; start < Count; start += kBlock) {
    const std::size_t n = std::min(kBlock, Count - start);
    for (std::size_t i = 0; i < n; ++i) {
      double in1 = In1[start + i], in2 = In2[start + i];
      const double in3 = In3[start + i];
      if (geodeticSource && !radians) {
        in1 = internal::PackedDmsToRadians<Real>(AnglesInDegrees, in1);
        in2 = internal::PackedDmsToRadians<Real>(AnglesInDegrees, in2);
      }
      copies->first[i] = in1;
      copies->second[i] = in2;
      copies->third[i] = in3;
      substituted[i] = substitutes && in3 == 0.0;
      height[i] = substituted[i] ? kSubstituteHeight : in3;
      // A point out of range runs through the chain as the point 0, 0 (its
      // results are dropped below), so that no step works on its values.
      outOfRange[i] = geodeticSource ? domain::GeodeticRangeFailure(in1, in2) : nullptr;
      if (outOfRange[i]) in1 = in2 = 0.0;
      current->first[i] = in1;
      current->second[i] = in2;
      current->third[i] = height[i];
      third[i] = in3;
      messageCount[i] = 0;
    }
    for (std::size_t s = 0; s < chain.length; ++s) {
      const Step step = chain.steps[s];
      if (s + 1 == chain.length) {
        std::copy_n(copies->first, n, next->first);
        std::copy_n(copies->second, n, next->second);
        std::copy_n(copies->third, n, next->third);
      } else {
        std::fill_n(next->first, n, 0.0);
        std::fill_n(next->second, n, 0.0);
        std::fill_n(next->third, n, 0.0);
      }
      RunStepBatch<Real>(step, parameters, n, *current, *next, failures);
      for (std::size_t i = 0; i < n; ++i) {
        if (failures[i]) messages[i][messageCount[i]++] = failures[i];
      }
      if (TakesThreeValues(step)) {
        std::copy_n(next->third, n, third);
      } else {
        std::copy_n(height, n, next->third);
      }
      std::swap(current, next);
    }
    for (std::size_t i = 0; i < n; ++i) {
      if (outOfRange[i]) {
        current->first[i] = copies->first[i];
        current->second[i] = copies->second[i];
        third[i] = copies->third[i];
        messages[i][0] = outOfRange[i];
        messageCount[i] = 1;
      }
      double out1 = current->first[i], out2 = current->second[i], out3 = third[i];
      if (substituted[i] && Target != csWgs84Geocentric) out3 = 0.0;
      if (geodeticTarget && !radians) {
        out1 = RadiansToPackedDms(out1);
        out2 = RadiansToPackedDms(out2);
      }
      Out1[start + i] = out1;
      Out2[start + i] = out2;
      Out3[start + i] = out3;
      for (std::int32_t m = 0; m < messageCount[i]; ++m) platform::ShowMessage(messages[i][m]);
      if (MessageCounts) MessageCounts[start + i] = messageCount[i];
    }
  }
}

}  // namespace

void TransformCoordinatesBatch(std::int32_t Source, std::int32_t Target, std::int32_t SourceZone,
                               std::size_t Count, const double* In1, const double* In2,
                               const double* In3, double CentralMeridian1942,
                               double CentralMeridian2000, std::int32_t TargetZone,
                               bool AnglesInDegrees, double* Out1, double* Out2, double* Out3,
                               std::int32_t* MessageCounts, Engine engine) {
  BatchOptions options;
  options.engine = engine;
  TransformCoordinatesBatch(options, Source, Target, SourceZone, Count, In1, In2, In3,
                            CentralMeridian1942, CentralMeridian2000, TargetZone, AnglesInDegrees,
                            Out1, Out2, Out3, MessageCounts);
}

void TransformCoordinatesBatch(const BatchOptions& options, std::int32_t Source,
                               std::int32_t Target, std::int32_t SourceZone, std::size_t Count,
                               const double* In1, const double* In2, const double* In3,
                               double CentralMeridian1942, double CentralMeridian2000,
                               std::int32_t TargetZone, bool AnglesInDegrees, double* Out1,
                               double* Out2, double* Out3, std::int32_t* MessageCounts) {
  const auto transform =
      options.engine == Engine::Double ? TransformBatch<double> : TransformBatch<long double>;
  transform(options, Source, Target, SourceZone, Count, In1, In2, In3, CentralMeridian1942,
            CentralMeridian2000, TargetZone, AnglesInDegrees, Out1, Out2, Out3, MessageCounts);
}

}  // namespace zazozo
