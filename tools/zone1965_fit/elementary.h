// Elementary functions of the generator in extended precision, built from
// +, -, *, / and the square root alone. Those four operations and the square
// root are correctly rounded on every IEEE machine, so the reference
// projections, and with them the fitted tables, come out bit for bit the same
// whatever the processor: the run-time library's own transcendental functions
// may be computed by the x87 unit's microcode or by a variant that the library
// selects for the processor, and differ in the last bit from one machine to
// another. Each function is good to a few units in the last place over the
// arguments the generator passes (angles within a few turns, moderate
// exponents), far more than the fit needs.
#pragma once

namespace zone1965_fit::elementary {

inline constexpr long double kPi = 3.14159265358979323846264338327950288L;

long double Sqrt(long double x);
long double Hypot(long double x, long double y);
long double Sin(long double x);
long double Cos(long double x);
long double Tan(long double x);
long double Atan(long double x);
// The usual two-argument arctangent, in [-pi, pi].
long double Atan2(long double y, long double x);
long double Asin(long double x);
long double Exp(long double x);
long double Log(long double x);
// x^y for x > 0.
long double Pow(long double x, long double y);
long double Sinh(long double x);
long double Cosh(long double x);
long double Asinh(long double x);
long double Atanh(long double x);

}  // namespace zone1965_fit::elementary
