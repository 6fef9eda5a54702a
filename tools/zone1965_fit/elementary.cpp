// Argument reduction by Cody and Waite (the reducing constant split into a
// double, whose multiples up to 2^11 are exact in extended precision, and the
// rest), then Taylor series summed from the smallest term in Horner form.
#include "tools/zone1965_fit/elementary.h"

#include <cmath>

namespace zone1965_fit::elementary {

namespace {
// pi/2 = kHalfPiHigh + kHalfPiLow; kHalfPiHigh is the double nearest pi/2.
constexpr long double kHalfPiHigh = 1.5707963267948965579989817342720925807952880859375L;
constexpr long double kHalfPiLow = 6.123233995736765886130329661375005291048747e-17L;
// ln 2 = kLn2High + kLn2Low; kLn2High is the double nearest ln 2.
constexpr long double kLn2High = 0.69314718055994528622676398299518041312694549560546875L;
constexpr long double kLn2Low = 2.3190468138462996154948554638754786504120680009e-17L;
// The square root of one half.
constexpr long double kSqrtHalf = 0.707106781186547524400844362104849039284835937688L;

// Nearest integer, halves away from zero; exact for the magnitudes used here.
long double Nearest(long double x) {
  return x >= 0 ? std::floor(x + 0.5L) : -std::floor(-x + 0.5L);
}

// sin r and cos r for |r| <= pi/4: terms up to r^27 / 27! (below 1e-28).
long double SinSeries(long double r) {
  const long double r2 = r * r;
  long double sum = 1;
  for (int n = 13; n >= 1; --n) sum = 1 - r2 / ((2 * n) * (2 * n + 1)) * sum;
  return r * sum;
}

long double CosSeries(long double r) {
  const long double r2 = r * r;
  long double sum = 1;
  for (int n = 13; n >= 1; --n) sum = 1 - r2 / ((2 * n - 1) * (2 * n)) * sum;
  return sum;
}

// r reduced to [-pi/4, pi/4] and the quadrant x = r + quadrant * pi/2.
long double Reduce(long double x, long long& quadrant) {
  const long double k = Nearest(x / (2 * kHalfPiHigh));
  quadrant = static_cast<long long>(k);
  return (x - k * kHalfPiHigh) - k * kHalfPiLow;
}

// atan x for |x| <= tan(pi/16) (about 0.199): terms up to x^41 / 41.
long double AtanSeries(long double x) {
  const long double x2 = x * x;
  long double sum = 0;
  for (int k = 20; k >= 0; --k) sum = 1.0L / (2 * k + 1) - x2 * sum;
  return x * sum;
}

// The odd series x (1 + x^2/3 + x^4/5 + ...) of atanh, for |x| <= 0.5: terms
// up to x^81 / 81.
long double AtanhSeries(long double x) {
  const long double x2 = x * x;
  long double sum = 0;
  for (int k = 40; k >= 0; --k) sum = 1.0L / (2 * k + 1) + x2 * sum;
  return x * sum;
}
}  // namespace

long double Sqrt(long double x) {
  return std::sqrt(x);  // correctly rounded (IEEE)
}

long double Hypot(long double x, long double y) {
  return Sqrt(x * x + y * y);
}

long double Sin(long double x) {
  long long quadrant;
  const long double r = Reduce(x, quadrant);
  switch (quadrant & 3) {
    case 0:
      return SinSeries(r);
    case 1:
      return CosSeries(r);
    case 2:
      return -SinSeries(r);
    default:
      return -CosSeries(r);
  }
}

long double Cos(long double x) {
  long long quadrant;
  const long double r = Reduce(x, quadrant);
  switch (quadrant & 3) {
    case 0:
      return CosSeries(r);
    case 1:
      return -SinSeries(r);
    case 2:
      return -CosSeries(r);
    default:
      return SinSeries(r);
  }
}

long double Tan(long double x) {
  return Sin(x) / Cos(x);
}

long double Atan(long double x) {
  if (x < 0) return -Atan(-x);
  if (x > 1) return kHalfPiHigh - (Atan(1 / x) - kHalfPiLow);
  // Two halvings of the angle: atan x = 2 atan(x / (1 + sqrt(1 + x^2))).
  long double t = x;
  for (int halving = 0; halving < 2; ++halving) t = t / (1 + Sqrt(1 + t * t));
  return 4 * AtanSeries(t);
}

long double Atan2(long double y, long double x) {
  if (x > 0) return Atan(y / x);
  if (x < 0)
    return y >= 0 ? Atan(y / x) + 2 * kHalfPiHigh + 2 * kHalfPiLow
                  : Atan(y / x) - 2 * kHalfPiHigh - 2 * kHalfPiLow;
  if (y == 0) return 0;
  return y > 0 ? kHalfPiHigh + kHalfPiLow : -kHalfPiHigh - kHalfPiLow;
}

long double Asin(long double x) {
  if (x >= 1) return kHalfPiHigh + kHalfPiLow;
  if (x <= -1) return -kHalfPiHigh - kHalfPiLow;
  return Atan(x / Sqrt((1 - x) * (1 + x)));
}

long double Exp(long double x) {
  const long double k = Nearest(x / kLn2High);
  const long double r = (x - k * kLn2High) - k * kLn2Low;  // |r| <= 0.35
  long double sum = 1;
  for (int n = 24; n >= 1; --n) sum = 1 + r / n * sum;
  return std::ldexp(sum, static_cast<int>(k));  // exact scaling by 2^k
}

long double Log(long double x) {
  int exponent;
  long double m = std::frexp(x, &exponent);  // exact: x = m 2^exponent, m in [0.5, 1)
  if (m < kSqrtHalf) {
    m *= 2;
    --exponent;
  }
  // log m = 2 atanh((m - 1) / (m + 1)), the argument within 0.172.
  const long double log_m = 2 * AtanhSeries((m - 1) / (m + 1));
  return exponent * kLn2High + (exponent * kLn2Low + log_m);
}

long double Pow(long double x, long double y) {
  return Exp(y * Log(x));
}

long double Sinh(long double x) {
  if (std::fabs(x) < 0.5L) {
    // x (1 + x^2/(2 3) (1 + x^2/(4 5) (...))), terms up to x^31 / 31!.
    const long double x2 = x * x;
    long double sum = 1;
    for (int n = 15; n >= 1; --n) sum = 1 + x2 / ((2 * n) * (2 * n + 1)) * sum;
    return x * sum;
  }
  const long double e = Exp(x);
  return (e - 1 / e) / 2;
}

long double Cosh(long double x) {
  const long double e = Exp(x);
  return (e + 1 / e) / 2;
}

long double Asinh(long double x) {
  if (x < 0) return -Asinh(-x);
  if (x < 0.5L) {
    // log(1 + y) with y = x + x^2 / (1 + sqrt(1 + x^2)), formed without
    // losing the small y to the 1: 2 atanh(y / (2 + y)).
    const long double y = x + x * x / (1 + Sqrt(1 + x * x));
    return 2 * AtanhSeries(y / (2 + y));
  }
  return Log(x + Sqrt(x * x + 1));
}

long double Atanh(long double x) {
  if (std::fabs(x) <= 0.5L) return AtanhSeries(x);
  return Log((1 + x) / (1 - x)) / 2;
}

}  // namespace zone1965_fit::elementary
