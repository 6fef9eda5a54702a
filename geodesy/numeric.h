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
// run time in extended precision and held as a double (57.29577951308232).
inline double DegreesPerRadian() {
  return static_cast<double>(45.0L / std::atan(1.0L));
}

// E + Factor / E with E = e^X / 2: Cosh for Factor 0.25, Sinh for Factor -0.25.
long double HyperbolicFromExp(long double X, double Factor);

}  // namespace zazozo
