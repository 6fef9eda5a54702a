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

// Sine and cosine of x (radians) in extended precision, the values of the
// standard functions to within their rounding. Arguments up to 1e7 are reduced
// to [-pi/4, pi/4] here (the run-time library reduces every argument beyond
// pi/4 by its slow general method); larger ones go to the library.
void SinCos(long double x, long double& sine, long double& cosine);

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
