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

}  // namespace

namespace elementary {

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

}  // namespace elementary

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

long double ArcSine(long double X) {
  return QuadrantArcTan(X, std::sqrt(1 - X * X));
}

}  // namespace zazozo
