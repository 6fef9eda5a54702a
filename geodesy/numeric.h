// Internal numeric constants and helpers of the geodetic library, shared by the
// projections and the datum shift. The public helpers (Cosh, Sinh, RealPower,
// Tangent, QuadrantArcTan, ArcSine, ...) are declared in zazozo.h.
#pragma once

#include <cmath>
#include <numbers>
#include <type_traits>

#include "geodesy/zazozo.h"

namespace zazozo {

// pi, pi/2 and pi/4 to extended precision.
inline constexpr long double kPi = std::numbers::pi_v<long double>;
inline constexpr long double kHalfPi = kPi / 2;
inline constexpr long double kQuarterPi = kPi / 4;

// Degrees per radian of the single-step operations: 45 / arctan(1), formed at
// run time (once) in extended precision and held as a double (57.29577951308232).
inline double DegreesPerRadian() {
  static const double rho = static_cast<double>(45.0L / std::atan(1.0L));
  return rho;
}

// E + Factor / E with E = e^X / 2: Cosh for Factor 0.25, Sinh for Factor -0.25.
long double HyperbolicFromExp(long double X, double Factor);

// The elementary functions below give the values of the standard functions in
// extended precision to within a unit or two of its last place, at a fraction
// of the cost of the run-time library's (whose sine and cosine reduce every
// argument beyond pi/4 by a slow general method, and whose arctangent,
// logarithm and exponential are x87 instructions of 30-65 ns): each reduces
// its argument to within 1/128 of a node of a table formed once from the
// library's own values, and sums a short series there. Arguments outside the
// tables go to the library.

// Building blocks of the elementary functions below.
namespace elementary {

// pi/2 in two parts for the argument reduction of SinCos: the leading 33 bits
// (so that k * kHalfPiHigh / 64 is exact for |k| < 2^31) and the rest.
inline constexpr long double kHalfPiHigh = 1.570796326734125614166259765625L;
inline constexpr long double kHalfPiLow = 6.077100506506192601475144209858469968755e-11L;
// Largest argument that SinCos reduces itself; k * (high + low) then stays within
// 1e-23 of k * pi/2.
inline constexpr long double kLargestReducedArgument = 1e7L;

// Nodes of the sine and cosine table per quarter turn: the node j lies at
// j * pi/128, so the remainder of a reduced argument is at most pi/256.
inline constexpr int kSinCosNodes = 64;
// pi/128 in the two parts of pi/2 (divisions by a power of 2, exact).
inline constexpr long double kNodeStepHigh = kHalfPiHigh / kSinCosNodes;
inline constexpr long double kNodeStepLow = kHalfPiLow / kSinCosNodes;
// 128/pi, the number of node steps in a radian.
inline constexpr long double kNodesPerRadian = 2 * kSinCosNodes / kPi;
// Nodes of the arctangent, area tangent and exponential tables per unit of
// argument (nodes at k/64, remainders at most 1/128).
inline constexpr int kNodesPerUnit = 64;
// The area tangent table reaches 1/2: beyond it the remainder of the reduction
// (x - c)/(1 - x c) would outgrow its series.
inline constexpr int kArcTanhNodes = kNodesPerUnit / 2;
// The exponential table reaches -1..1.
inline constexpr int kExpNodes = kNodesPerUnit;
// Added and subtracted, rounds a double of magnitude below 2^51 to the nearest
// integer (1.5 * 2^52: the sum lies where the spacing of doubles is 1). Done in
// double, not extended, arithmetic: the same in every floating-point unit and
// emulator, and the node only needs to be the nearest to within rounding.
inline constexpr double kRoundingShift = 6755399441055744.0;

// An integer nearest to x (|x| < 2^51; a tie or a rounding to double may give
// the other neighbour).
inline double NearestInteger(long double x) {
  return (static_cast<double>(x) + kRoundingShift) - kRoundingShift;
}

// -1 for negative x, else 1: a factor that the odd functions apply without a
// branch.
inline long double SignFactor(long double x) {
  return static_cast<long double>(std::signbit(static_cast<double>(x)) ? -1.0 : 1.0);
}

// Values of the library's functions at the nodes, formed once.
struct NodeTables {
  long double sin[kSinCosNodes], cos[kSinCosNodes];  // at j * pi/128
  long double atan[kNodesPerUnit + 1];               // at k/64, k = 0..64
  long double atanh[kArcTanhNodes + 1];              // at k/64, k = 0..32
  long double exp[2 * kExpNodes + 1];                // at k/64, k = -64..64
};

NodeTables MakeNodeTables();

inline const NodeTables& Nodes() {
  static const NodeTables tables = MakeNodeTables();
  return tables;
}

// The short series below are summed in pairs of terms (Estrin's scheme)
// rather than by Horner's rule: the same terms, half the chain of dependent
// operations, which is what the x87 unit waits on.

// arctan r - r for |r| <= 1/128 (the next term, r^11/11, is below 1e-23).
inline long double ArcTanSeriesRest(long double r, long double r2) {
  const long double r4 = r2 * r2;
  return -r * r2 * ((1.0L / 3 - r2 * (1.0L / 5)) + r4 * ((1.0L / 7) - r2 * (1.0L / 9)));
}
}  // namespace elementary

// Sine and cosine of x (radians); |x| up to 1e7 is reduced here.
inline void SinCos(long double x, long double& sine, long double& cosine) {
  using namespace elementary;
  if (!(std::fabs(x) <= kLargestReducedArgument)) {
    sine = std::sin(x);
    cosine = std::cos(x);
    return;
  }
  // |x| = k * pi/128 + r, |r| <= pi/256; k = 64 * quarter turns + node. The
  // sign of x is applied by a factor, not a branch (it is seldom predictable).
  const long double ax = std::fabs(x);
  const long double sign = SignFactor(x);
  const double k = NearestInteger(ax * kNodesPerRadian);
  const long long steps = static_cast<long long>(k);
  const long double r = (ax - k * kNodeStepHigh) - k * kNodeStepLow;
  const NodeTables& t = Nodes();
  const int node = static_cast<int>(steps & (kSinCosNodes - 1));
  const long double S = t.sin[node], C = t.cos[node];
  // sin r and 1 - cos r; the next terms (r^9/9!, r^10/10!) are below 1e-22.
  const long double r2 = r * r;
  const long double r4 = r2 * r2;
  const long double sinR = r - r * r2 * ((1.0L / 6 - r2 * (1.0L / 120)) + r4 * (1.0L / 5040));
  const long double versR =
      r2 * (1.0L / 2) - r4 * ((1.0L / 24 - r2 * (1.0L / 720)) + r4 * (1.0L / 40320));
  // Angle sum, the small corrections added to the node's values last.
  const long double s = sign * (S + (C * sinR - S * versR));
  const long double c = C - (S * sinR + C * versR);
  switch ((steps >> 6) & 3) {
    case 0:
      sine = s, cosine = c;
      break;
    case 1:
      sine = sign * c, cosine = -sign * s;
      break;
    case 2:
      sine = -s, cosine = -c;
      break;
    default:
      sine = -sign * c, cosine = sign * s;
      break;
  }
}

// arctan(y / x) for x > 0, without rounding the quotient first.
inline long double ArcTanOfRatio(long double y, long double x) {
  using namespace elementary;
  // arctan(num/den) with num/den in [0, 1]; for |y| > x the complement of arctan(x/|y|).
  const long double ay = std::fabs(y);
  const bool complement = ay > x;
  const long double num = complement ? x : ay, den = complement ? ay : x;
  const double ratio = static_cast<double>(num) / static_cast<double>(den);
  if (!(ratio >= 0 && ratio <= 1)) return std::atan(y / x);  // NaN, infinities, x <= 0
  // The node c = k/64 nearest the ratio, and the remainder
  // arctan(num/den) - arctan c = arctan((num - c den)/(den + c num)), |r| <= 1/128.
  const int k = static_cast<int>(ratio * kNodesPerUnit + 0.5);
  const long double c = static_cast<long double>(k) / kNodesPerUnit;
  const long double r = (num - c * den) / (den + c * num);
  const long double angle = Nodes().atan[k] + (r + ArcTanSeriesRest(r, r * r));
  const long double result = complement ? kHalfPi - angle : angle;
  return SignFactor(y) * result;
}

// artanh x = ln((1 + x) / (1 - x)) / 2.
inline long double ArcTanh(long double x) {
  using namespace elementary;
  const long double ax = std::fabs(x);
  if (!(ax <= 0.5L)) return std::log((1 + x) / (1 - x)) / 2;
  // Node c = k/64 nearest |x| and artanh|x| - artanh c = artanh((|x| - c)/(1 - |x| c)).
  const double k = NearestInteger(ax * kNodesPerUnit);
  const long double c = k / kNodesPerUnit;
  const long double r = (ax - c) / (1 - ax * c);  // |r| <= 1/96; ax - c is exact
  const long double r2 = r * r;
  // artanh r - r; the next term, r^11/11, is below 1e-22.
  const long double r4 = r2 * r2;
  const long double rest =
      r * r2 * ((1.0L / 3 + r2 * (1.0L / 5)) + r4 * ((1.0L / 7) + r2 * (1.0L / 9)));
  const long double result = Nodes().atanh[static_cast<int>(k)] + (r + rest);
  return SignFactor(x) * result;
}

// e^x.
inline long double Exp(long double x) {
  using namespace elementary;
  if (!(std::fabs(x) <= 1)) return std::exp(x);
  // x = k/64 + r, |r| <= 1/128 (exact), e^x = e^(k/64) (1 + (e^r - 1)).
  const double k = NearestInteger(x * kNodesPerUnit);
  const long double r = x - static_cast<long double>(k) / kNodesPerUnit;
  // e^r - 1; the next term, r^8/8!, is below 4e-22.
  const long double r2 = r * r;
  const long double expm1 =
      r + r2 * ((1.0L / 2 + r * (1.0L / 6)) +
                r2 * ((1.0L / 24 + r * (1.0L / 120)) + r2 * (1.0L / 720 + r * (1.0L / 5040))));
  const long double node = Nodes().exp[static_cast<int>(k) + kExpNodes];
  return node + node * expm1;
}

// The same functions in double precision, for the double engine (the kernels
// written once on the floating-point type Real pick them by the type of their
// arguments; templates, so that other arguments still go to the extended
// forms): the run-time library's double functions, correctly rounded or
// within an ulp, on the processor's SSE or AVX units.
template <class T>
requires std::is_same_v<T, double>
void SinCos(T x, T& sine, T& cosine) {
  sine = std::sin(x);
  cosine = std::cos(x);
}
// arctan(y / x) for x > 0.
template <class T>
requires std::is_same_v<T, double> T ArcTanOfRatio(T y, T x) {
  return std::atan(y / x);  // the quotient's rounding is below an ulp of the angle
}
template <class T>
requires std::is_same_v<T, double> T ArcTanh(T x) {
  return std::atanh(x);
}
template <class T>
requires std::is_same_v<T, double> T Exp(T x) {
  return std::exp(x);
}

// True when Real is the reference type, long double.
template <class Real>
inline constexpr bool kIsReference = std::is_same_v<Real, long double>;

// Helpers of zazozo.h in the working type: long double calls them, double
// takes the run-time library's functions by the same rules.
template <class Real>
double TangentOf(double X) {
  if constexpr (kIsReference<Real>) {
    return Tangent(X);
  } else {
    return std::tan(X);
  }
}

template <class Real>
Real QuadrantArcTanOf(Real Y, Real X) {
  if constexpr (kIsReference<Real>) {
    return QuadrantArcTan(Y, X);
  } else {
    if (X > 0) return std::atan(Y / X);
    if (X == 0) return UnitSign(Y) * static_cast<double>(kHalfPi);
    return std::atan(Y / X) + static_cast<double>(kPi);
  }
}

// Base^Exponent for a whole Exponent of 0 to 5 or more, as RealPower gives it.
template <class Real>
Real WholePowerOf(Real Base, int Exponent) {
  if constexpr (kIsReference<Real>) {
    return RealPower(Base, Exponent);
  } else {
    Real R = 1;
    for (int i = 0; i < Exponent; ++i) R *= Base;
    return R;
  }
}

// Number of multiple angles 2*theta, 4*theta, ... that the series of the projections use.
inline constexpr int kMultipleAngleTerms = 4;

// sin(2i*theta) and cos(2i*theta), i = 1..kMultipleAngleTerms (or, for the
// hyperbolic functions of the projections, sinh and cosh of 2i*eta), in
// extended or double precision.
template <class Real>
struct Multiples {
  Real sin[kMultipleAngleTerms];
  Real cos[kMultipleAngleTerms];
};

// From sin(2*theta) and cos(2*theta), by the angle-addition recurrence (exact
// to the working precision for the four terms).
template <class Real>
Multiples<Real> MultipleAnglesFrom(Real sin2, Real cos2) {
  Multiples<Real> m{};
  m.sin[0] = sin2;
  m.cos[0] = cos2;
  for (int i = 1; i < kMultipleAngleTerms; ++i) {
    m.sin[i] = m.sin[i - 1] * cos2 + m.cos[i - 1] * sin2;
    m.cos[i] = m.cos[i - 1] * cos2 - m.sin[i - 1] * sin2;
  }
  return m;
}

// From sin(theta) and cos(theta), by the double-angle formulas, then the recurrence.
template <class Real>
Multiples<Real> MultipleAnglesOfDouble(Real sine, Real cosine) {
  return MultipleAnglesFrom(2 * sine * cosine, cosine * cosine - sine * sine);
}

}  // namespace zazozo
