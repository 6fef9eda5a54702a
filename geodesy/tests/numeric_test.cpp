// Numeric helpers: the library's own rules (UnitSign never 0, the range of
// QuadrantArcTan, the special cases of RealPower) and agreement with the
// standard functions elsewhere.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>

#include "geodesy/numeric.h"
#include "geodesy/zazozo.h"

namespace zazozo {
namespace {

constexpr long double kPi = std::numbers::pi_v<long double>;
// One unit in the last place of extended precision is 1.1e-19 relative; a few
// library calls in a row stay well inside 1e-17.
constexpr long double kExtendedRounding = 1e-17L;

struct PowerCase {
  const char* source;
  long double base;
  long double exponent;
  long double expected;
  long double tolerance;
};

TEST(RealPower, SpecialCasesAndIntegerExponents) {
  // Source: the published special cases and worked values of the powers.
  const PowerCase cases[] = {
      {"worked: exponent 0 gives 1 even for base 0", 0, 0, 1, 0},
      {"worked: base 0, positive exponent", 0, 3, 0, 0},
      {"worked: negative base, integral exponent", -2, 3, -8, 0},
      {"worked: negative base, exponent 0", -2, 0, 1, 0},
      {"worked: negative integral exponent", 2, -2, 0.25L, 0},
      {"worked: fractional exponent by the exponential path", 4, 0.5L, 2, 4 * kExtendedRounding},
      {"property: base 0, fractional positive exponent", 0, 0.5L, 0, 0},
      {"property: negative base, even exponent", -3, 4, 81, 0},
      {"property: integral exponent above INT32_MAX takes the exponential path", 1, 4294967296.0L,
       1, 0},
  };
  for (const PowerCase& c : cases) {
    SCOPED_TRACE(c.source);
    EXPECT_NEAR(static_cast<double>(RealPower(c.base, c.exponent)), static_cast<double>(c.expected),
                static_cast<double>(c.tolerance));
  }
}

TEST(IntegerPower, RepeatedSquaring) {
  EXPECT_EQ(IntegerPower(3, 5), 243);                      // worked value
  EXPECT_EQ(IntegerPower(2, -3), 0.125L);                  // worked value
  EXPECT_EQ(IntegerPower(0.7L, 0), 1);                     // worked value: exponent 0
  EXPECT_EQ(IntegerPower(0, 0), 1);                        // exponent 0 whatever the base
  EXPECT_EQ(IntegerPower(-1, 2147483647), -1);             // largest exponent the caller passes
  EXPECT_EQ(IntegerPower(2, 62), 4611686018427387904.0L);  // exact in extended precision
}

TEST(RealPower, AgreesWithStandardPowOverRandomArguments) {
  std::mt19937_64 generator(4);
  std::uniform_real_distribution<double> base(1e-3, 10), exponent(-20, 20);
  for (int i = 0; i < 500; ++i) {
    const long double b = base(generator), x = exponent(generator);
    const long double expected = std::pow(b, x);
    // exp(x ln b) loses |x ln b| ulps of ln b: at most ~50 ulp here.
    EXPECT_NEAR(static_cast<double>(RealPower(b, x) / expected), 1.0, 1e-16) << b << "^" << x;
  }
}

TEST(UnitSign, NeverZero) {
  EXPECT_EQ(UnitSign(0.0), 1.0);       // worked value
  EXPECT_EQ(UnitSign(-0.0), 1.0);      // worked value: negative zero counts as zero
  EXPECT_EQ(UnitSign(-1e-300), -1.0);  // worked value
  EXPECT_EQ(UnitSign(5), 1.0);
}

struct ArcTanCase {
  const char* source;
  long double y;
  long double x;
  long double expected;
};

TEST(QuadrantArcTan, RangeFromMinusHalfPiToThreeHalvesPi) {
  // Source: the published quadrant rules, worked by hand.
  const ArcTanCase cases[] = {
      {"worked: first quadrant", 1, 1, kPi / 4},
      {"worked: second quadrant", 1, -1, 3 * kPi / 4},
      {"worked: third quadrant is 5pi/4, not -3pi/4", -1, -1, 5 * kPi / 4},
      {"worked: negative x axis", 0, -1, kPi},
      {"worked: origin gives +pi/2", 0, 0, kPi / 2},
      {"worked: negative y axis", -1, 0, -kPi / 2},
      {"property: fourth quadrant stays negative", -1, 1, -kPi / 4},
      {"property: positive y axis", 2, 0, kPi / 2},
  };
  for (const ArcTanCase& c : cases) {
    SCOPED_TRACE(c.source);
    EXPECT_NEAR(static_cast<double>(QuadrantArcTan(c.y, c.x)), static_cast<double>(c.expected),
                static_cast<double>(4 * kExtendedRounding));
  }
}

TEST(ArcSine, EndsAndInterior) {
  const long double tolerance = 4 * kExtendedRounding;
  EXPECT_NEAR(static_cast<double>(ArcSine(1)), static_cast<double>(kPi / 2), tolerance);
  EXPECT_NEAR(static_cast<double>(ArcSine(-1)), static_cast<double>(-kPi / 2), tolerance);
  EXPECT_NEAR(static_cast<double>(ArcSine(0.5L)), static_cast<double>(kPi / 6), tolerance);
  std::mt19937_64 generator(5);
  std::uniform_real_distribution<double> argument(-0.999, 0.999);
  for (int i = 0; i < 200; ++i) {
    const long double x = argument(generator);
    EXPECT_NEAR(static_cast<double>(ArcSine(x)), static_cast<double>(std::asin(x)), 1e-16) << x;
  }
}

TEST(Hyperbolic, AgreeWithStandardFunctions) {
  EXPECT_EQ(Cosh(0), 1);  // worked value
  EXPECT_EQ(Sinh(0), 0);  // worked value: the difference of two equal terms
  std::mt19937_64 generator(6);
  std::uniform_real_distribution<double> argument(-3, 3);
  for (int i = 0; i < 200; ++i) {
    const long double x = argument(generator);
    EXPECT_NEAR(static_cast<double>(Cosh(x) / std::cosh(x)), 1.0, 1e-17) << x;
    // Sinh is a difference of two exponential terms: absolute, not relative, accuracy.
    EXPECT_NEAR(static_cast<double>(Sinh(x)), static_cast<double>(std::sinh(x)), 1e-17) << x;
  }
}

TEST(Tangent, RoundedToDouble) {
  EXPECT_NEAR(Tangent(std::numbers::pi / 4), 1.0, 2.3e-16);  // worked value, double rounding
  EXPECT_EQ(Tangent(0.0), 0.0);
  EXPECT_NEAR(Tangent(0.5), std::tan(0.5), 1.2e-16);  // one rounding to double: within an ulp
}

// SinCos reduces arguments itself up to 1e7 and leaves larger ones to the
// library: both ways it must agree with the library's sine and cosine.
TEST(SinCos, AgreesWithTheLibraryOnEveryRange) {
  std::mt19937_64 generator(8);
  struct Range {
    const char* source;
    long double low, high;
  };
  // Source: the argument ranges the projections pass (no expected values).
  const Range ranges[] = {
      {"property: no reduction needed", -0.78L, 0.78L},
      {"property: latitudes and doubled angles", -4, 4},
      {"property: several turns", -200, 200},
      {"property: the first foot-point latitude 520000 and its multiples", 5e5L, 5e6L},
      {"property: beyond 1e7, left to the library", 1e8L, 1e9L},
  };
  for (const Range& range : ranges) {
    SCOPED_TRACE(range.source);
    std::uniform_real_distribution<long double> argument(range.low, range.high);
    for (int i = 0; i < 300; ++i) {
      const long double x = argument(generator);
      long double s, c;
      SinCos(x, s, c);
      // A few units of extended rounding (5.4e-20 each near 1).
      EXPECT_NEAR(static_cast<double>(s - std::sin(x)), 0, 3e-19) << static_cast<double>(x);
      EXPECT_NEAR(static_cast<double>(c - std::cos(x)), 0, 3e-19) << static_cast<double>(x);
    }
  }
}

// The library's own arctangent, area tangent and exponential (table node plus
// short series) against the run-time library's, inside their tables and beyond
// them (where they hand over to the library), relative to the value.
TEST(OwnElementaryFunctions, AgreeWithTheLibrary) {
  struct Case {
    const char* source;
    long double (*own)(long double, long double);
    long double (*library)(long double, long double);
    long double low, high, second;
  };
  // Source: the run-time library's functions as the reference.
  const Case cases[] = {
      {"property: arctan(y/x) below the diagonal",
       [](long double y, long double x) { return ArcTanOfRatio(y, x); },
       [](long double y, long double x) { return std::atan2(y, x); }, -1, 1, 1},
      {"property: arctan(y/x) above the diagonal (complement)",
       [](long double y, long double x) { return ArcTanOfRatio(y, x); },
       [](long double y, long double x) { return std::atan2(y, x); }, -50, 50, 0.7L},
      {"property: artanh in its table", [](long double x, long double) { return ArcTanh(x); },
       [](long double x, long double) { return std::atanh(x); }, -0.5L, 0.5L, 0},
      {"property: artanh beyond its table", [](long double x, long double) { return ArcTanh(x); },
       [](long double x, long double) { return std::atanh(x); }, 0.5L, 0.99L, 0},
      {"property: exponential in its table", [](long double x, long double) { return Exp(x); },
       [](long double x, long double) { return std::exp(x); }, -1, 1, 0},
      {"property: exponential beyond its table", [](long double x, long double) { return Exp(x); },
       [](long double x, long double) { return std::exp(x); }, -30, 30, 0},
  };
  std::mt19937_64 generator(9);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    std::uniform_real_distribution<long double> argument(c.low, c.high);
    for (int i = 0; i < 2000; ++i) {
      const long double x = argument(generator);
      const long double own = c.own(x, c.second), library = c.library(x, c.second);
      // A few units of extended rounding (1.1e-19 relative each); the log form
      // of artanh beyond its table loses a few more near 1.
      EXPECT_LE(static_cast<double>(std::fabs(own - library)),
                static_cast<double>(6e-19L * std::fabs(library)))
          << static_cast<double>(x);
    }
  }
  EXPECT_EQ(Exp(0), 1);  // the table node itself
  EXPECT_EQ(ArcTanh(0), 0);
  EXPECT_EQ(ArcTanOfRatio(0, 2), 0);
}

}  // namespace
}  // namespace zazozo
