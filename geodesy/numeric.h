// Internal numeric constants and helpers of the geodetic library, shared by the
// projections and the datum shift. The public helpers (Cosh, Sinh, RealPower,
// Tangent, QuadrantArcTan, ArcSine, ...) are declared in zazozo.h.
#pragma once

#include <cmath>

namespace zazozo {

// pi to extended precision.
inline constexpr long double kPi = 3.14159265358979323846264338327950288L;
// pi/2 to extended precision.
inline constexpr long double kHalfPi = 1.57079632679489661923132169163975144L;
// pi/4 to extended precision.
inline constexpr long double kQuarterPi = 0.78539816339744830961566084581987572L;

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

// Sine and cosine of x (radians); |x| up to 1e7 is reduced here.
void SinCos(long double x, long double& sine, long double& cosine);

// arctan(y / x) for x > 0, without rounding the quotient first.
long double ArcTanOfRatio(long double y, long double x);

// artanh x = ln((1 + x) / (1 - x)) / 2.
long double ArcTanh(long double x);

// e^x.
long double Exp(long double x);

// Number of multiple angles 2*theta, 4*theta, ... that the series of the projections use.
inline constexpr int kMultipleAngleTerms = 4;

// sin(2i*theta) and cos(2i*theta), i = 1..kMultipleAngleTerms.
struct MultipleAngles {
  long double sin[kMultipleAngleTerms];
  long double cos[kMultipleAngleTerms];
};

// From sin(2*theta) and cos(2*theta), by the angle-addition recurrence (exact
// to extended precision for the four terms).
inline MultipleAngles MultipleAnglesFrom(long double sin2, long double cos2) {
  MultipleAngles m{};
  m.sin[0] = sin2;
  m.cos[0] = cos2;
  for (int i = 1; i < kMultipleAngleTerms; ++i) {
    m.sin[i] = m.sin[i - 1] * cos2 + m.cos[i - 1] * sin2;
    m.cos[i] = m.cos[i - 1] * cos2 - m.sin[i - 1] * sin2;
  }
  return m;
}

// From sin(theta) and cos(theta), by the double-angle formulas, then the recurrence.
inline MultipleAngles MultipleAnglesOfDouble(long double sine, long double cosine) {
  return MultipleAnglesFrom(2 * sine * cosine, cosine * cosine - sine * sine);
}

// From 2*theta itself: one SinCos, then the recurrence.
MultipleAngles MultipleAnglesOf(long double twoTheta);

}  // namespace zazozo
