// Elementary functions of the geodetic library: hyperbolic cosine and sine,
// integer and real powers, tangent, a sign that is never 0, an arctangent with
// range [-pi/2, 3pi/2) and an arcsine built on it. Arguments and results are in
// extended precision (80-bit), except Tangent and UnitSign (double). Values are
// those of the standard functions to within rounding; the rules of UnitSign,
// QuadrantArcTan and the special cases of RealPower are this library's own.
// No domain checks: callers pass only arguments inside the domains.
#include <cmath>
#include <cstdint>

#include "geodesy/numeric.h"
#include "geodesy/zazozo.h"

namespace zazozo {

namespace {
// Largest exponent magnitude that RealPower hands to IntegerPower (INT32_MAX).
constexpr long double kLargestIntegerExponent = 2147483647.0L;
// Factor that turns HyperbolicFromExp into the hyperbolic cosine.
constexpr double kCoshFactor = 0.25;
// Factor that turns HyperbolicFromExp into the hyperbolic sine.
constexpr double kSinhFactor = -0.25;

// pi/2 in two parts for the argument reduction of SinCos: the leading 33 bits
// (so that k * kHalfPiHigh / 64 is exact for |k| < 2^31) and the rest.
constexpr long double kHalfPiHigh = 1.570796326734125614166259765625L;
constexpr long double kHalfPiLow = 6.077100506506192601475144209858469968755e-11L;
// Largest argument that SinCos reduces itself; k * (high + low) then stays within
// 1e-23 of k * pi/2.
constexpr long double kLargestReducedArgument = 1e7L;

// Nodes of the sine and cosine table per quarter turn: the node j lies at
// j * pi/128, so the remainder of a reduced argument is at most pi/256.
constexpr int kSinCosNodes = 64;
// pi/128 in the two parts of pi/2 (divisions by a power of 2, exact).
constexpr long double kNodeStepHigh = kHalfPiHigh / kSinCosNodes;
constexpr long double kNodeStepLow = kHalfPiLow / kSinCosNodes;
// 128/pi, the number of node steps in a radian.
constexpr long double kNodesPerRadian = 40.7436654315252059568342434233636766L;
// Nodes of the arctangent, area tangent and exponential tables per unit of
// argument (nodes at k/64, remainders at most 1/128).
constexpr int kNodesPerUnit = 64;
// The area tangent table reaches 1/2: beyond it the remainder of the reduction
// (x - c)/(1 - x c) would outgrow its series.
constexpr int kArcTanhNodes = kNodesPerUnit / 2;
// The exponential table reaches -1..1.
constexpr int kExpNodes = kNodesPerUnit;
// Added and subtracted, rounds a double of magnitude below 2^51 to the nearest
// integer (1.5 * 2^52: the sum lies where the spacing of doubles is 1). Done in
// double, not extended, arithmetic: the same in every floating-point unit and
// emulator, and the node only needs to be the nearest to within rounding.
constexpr double kRoundingShift = 6755399441055744.0;

// An integer nearest to x (|x| < 2^51; a tie or a rounding to double may give
// the other neighbour).
double NearestInteger(long double x) {
  return (static_cast<double>(x) + kRoundingShift) - kRoundingShift;
}

// Values of the library's functions at the nodes, formed once.
struct NodeTables {
  long double sin[kSinCosNodes], cos[kSinCosNodes];  // at j * pi/128
  long double atan[kNodesPerUnit + 1];               // at k/64, k = 0..64
  long double atanh[kArcTanhNodes + 1];              // at k/64, k = 0..32
  long double exp[2 * kExpNodes + 1];                // at k/64, k = -64..64
};

NodeTables MakeNodeTables() {
  NodeTables t{};
  for (int j = 0; j < kSinCosNodes; ++j) {
    // The node is j * (high + low) / 64: the exact high part, then the low part
    // to first order (its square is below 4e-21).
    const long double high = j * kNodeStepHigh, low = j * kNodeStepLow;
    const long double s = std::sin(high), c = std::cos(high);
    t.sin[j] = s + c * low;
    t.cos[j] = c - s * low;
  }
  for (int k = 0; k <= kNodesPerUnit; ++k) {
    t.atan[k] = std::atan(static_cast<long double>(k) / kNodesPerUnit);
  }
  for (int k = 0; k <= kArcTanhNodes; ++k) {
    t.atanh[k] = std::atanh(static_cast<long double>(k) / kNodesPerUnit);
  }
  for (int k = -kExpNodes; k <= kExpNodes; ++k) {
    t.exp[k + kExpNodes] = std::exp(static_cast<long double>(k) / kNodesPerUnit);
  }
  return t;
}

const NodeTables& Nodes() {
  static const NodeTables tables = MakeNodeTables();
  return tables;
}

// arctan r - r for |r| <= 1/128 (the next term, r^11/11, is below 1e-23).
long double ArcTanSeriesRest(long double r, long double r2) {
  return -r * r2 * (1.0L / 3 - r2 * (1.0L / 5 - r2 * (1.0L / 7 - r2 * (1.0L / 9))));
}
}  // namespace

void SinCos(long double x, long double& sine, long double& cosine) {
  if (!(std::fabs(x) <= kLargestReducedArgument)) {
    sine = std::sin(x);
    cosine = std::cos(x);
    return;
  }
  // x = k * pi/128 + r, |r| <= pi/256; k = 64 * quarter turns + node.
  const double k = NearestInteger(x * kNodesPerRadian);
  const long long steps = static_cast<long long>(k);
  const long double r = (x - k * kNodeStepHigh) - k * kNodeStepLow;
  const NodeTables& t = Nodes();
  const int node = static_cast<int>(steps & (kSinCosNodes - 1));
  const long double S = t.sin[node], C = t.cos[node];
  // sin r and 1 - cos r; the next terms (r^9/9!, r^10/10!) are below 1e-22.
  const long double r2 = r * r;
  const long double sinR = r - r * r2 * (1.0L / 6 - r2 * (1.0L / 120 - r2 * (1.0L / 5040)));
  const long double versR =
      r2 * (1.0L / 2 - r2 * (1.0L / 24 - r2 * (1.0L / 720 - r2 * (1.0L / 40320))));
  // Angle sum, the small corrections added to the node's values last.
  const long double s = S + (C * sinR - S * versR);
  const long double c = C - (S * sinR + C * versR);
  switch ((steps >> 6) & 3) {
    case 0:
      sine = s, cosine = c;
      break;
    case 1:
      sine = c, cosine = -s;
      break;
    case 2:
      sine = -s, cosine = -c;
      break;
    default:
      sine = -c, cosine = s;
      break;
  }
}

long double ArcTanOfRatio(long double y, long double x) {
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
  return y < 0 ? -result : result;
}

long double ArcTanh(long double x) {
  const long double ax = std::fabs(x);
  if (!(ax <= 0.5L)) return std::log((1 + x) / (1 - x)) / 2;
  // Node c = k/64 nearest |x| and artanh|x| - artanh c = artanh((|x| - c)/(1 - |x| c)).
  const double k = NearestInteger(ax * kNodesPerUnit);
  const long double c = k / kNodesPerUnit;
  const long double r = (ax - c) / (1 - ax * c);  // |r| <= 1/96; ax - c is exact
  const long double r2 = r * r;
  // artanh r - r; the next term, r^11/11, is below 1e-22.
  const long double rest =
      r * r2 * (1.0L / 3 + r2 * (1.0L / 5 + r2 * (1.0L / 7 + r2 * (1.0L / 9))));
  const long double result = Nodes().atanh[static_cast<int>(k)] + (r + rest);
  return x < 0 ? -result : result;
}

long double Exp(long double x) {
  if (!(std::fabs(x) <= 1)) return std::exp(x);
  // x = k/64 + r, |r| <= 1/128 (exact), e^x = e^(k/64) (1 + (e^r - 1)).
  const double k = NearestInteger(x * kNodesPerUnit);
  const long double r = x - static_cast<long double>(k) / kNodesPerUnit;
  // e^r - 1; the next term, r^8/8!, is below 4e-22.
  const long double expm1 =
      r * (1 + r * (1.0L / 2 +
                    r * (1.0L / 6 + r * (1.0L / 24 + r * (1.0L / 120 +
                                                          r * (1.0L / 720 + r * (1.0L / 5040)))))));
  const long double node = Nodes().exp[static_cast<int>(k) + kExpNodes];
  return node + node * expm1;
}

long double HyperbolicFromExp(long double X, double Factor) {
  const long double E = std::exp(X) / 2;
  return E + Factor / E;
}

long double Cosh(long double X) {
  return HyperbolicFromExp(X, kCoshFactor);
}

long double Sinh(long double X) {
  return HyperbolicFromExp(X, kSinhFactor);
}

long double IntegerPower(long double Base, std::int32_t Exponent) {
  // 64 bits so that the magnitude of INT32_MIN does not overflow.
  std::int64_t n = Exponent < 0 ? -static_cast<std::int64_t>(Exponent) : Exponent;
  long double R = 1;
  while (n > 0) {
    while (n % 2 == 0) {
      n /= 2;
      Base = Base * Base;
    }
    n -= 1;
    R = R * Base;
  }
  return Exponent < 0 ? 1 / R : R;
}

long double RealPower(long double Base, long double Exponent) {
  if (Exponent == 0) return 1;
  if (Base == 0 && Exponent > 0) return 0;
  if (Exponent == std::trunc(Exponent) && std::fabs(Exponent) <= kLargestIntegerExponent) {
    return IntegerPower(Base, static_cast<std::int32_t>(Exponent));
  }
  return std::exp(Exponent * std::log(Base));
}

double Tangent(double X) {
  long double sine, cosine;
  SinCos(X, sine, cosine);
  return static_cast<double>(sine / cosine);
}

double UnitSign(double X) {
  return X >= 0 ? 1.0 : -1.0;
}

long double QuadrantArcTan(long double Y, long double X) {
  if (X > 0) return std::atan(Y / X);
  if (X == 0) return UnitSign(static_cast<double>(Y)) * kHalfPi;
  return std::atan(Y / X) + kPi;
}

MultipleAngles MultipleAnglesOf(long double twoTheta) {
  long double sine, cosine;
  SinCos(twoTheta, sine, cosine);
  return MultipleAnglesFrom(sine, cosine);
}

long double ArcSine(long double X) {
  return QuadrantArcTan(X, std::sqrt(1 - X * X));
}

}  // namespace zazozo
