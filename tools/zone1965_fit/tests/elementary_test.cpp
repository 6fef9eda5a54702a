// The generator's own elementary functions against the run-time library's,
// over the arguments the generator passes and beyond: agreement within a few
// units in the last place of extended precision (the run-time library is the
// reference here, not the other way round: its last bit may vary by machine).
#include "tools/zone1965_fit/elementary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <ostream>
#include <random>
#include <string>

namespace zone1965_fit::elementary {
namespace {

struct Case {
  const char* name;
  std::function<long double(long double)> ours;
  std::function<long double(long double)> reference;
  long double low, high;  // the arguments drawn uniformly from [low, high]
};

// Units in the last place of extended precision of the reference value.
long double UlpError(long double ours, long double reference) {
  const long double ulp =
      std::nextafter(std::fabs(reference), std::numeric_limits<long double>::infinity()) -
      std::fabs(reference);
  return std::fabs(ours - reference) / ulp;
}

// Parameters print as their names, so the test names stay the same from build to build.
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

class ElementaryTest : public ::testing::TestWithParam<Case> {};

TEST_P(ElementaryTest, AgreesWithTheRunTimeLibraryWithinEightUlp) {
  const Case& c = GetParam();
  std::mt19937_64 random(20261216);
  std::uniform_real_distribution<long double> argument(c.low, c.high);
  long double worst = 0;
  for (int n = 0; n < 20000; ++n) {
    const long double x = argument(random);
    worst = std::fmax(worst, UlpError(c.ours(x), c.reference(x)));
  }
  EXPECT_LE(worst, 8) << c.name;
}

// The ranges keep away from the zeros of the sine and the cosine away from the
// origin, where the run-time library's values, formed by the x87 unit with its
// 66-bit pi, lose relative accuracy (some 30 units at 3.1); they are no
// reference there.
INSTANTIATE_TEST_SUITE_P(
    Functions, ElementaryTest,
    ::testing::Values(
        Case{"Sin", Sin, [](long double x) { return std::sin(x); }, 0.01L, 2.5L},
        Case{"Cos", Cos, [](long double x) { return std::cos(x); }, -1.2L, 1.2L},
        Case{"Tan", Tan, [](long double x) { return std::tan(x); }, 0.01L, 1.2L},
        Case{"Atan", Atan, [](long double x) { return std::atan(x); }, -20.0L, 20.0L},
        Case{"Asin", Asin, [](long double x) { return std::asin(x); }, -0.999L, 0.999L},
        Case{"Exp", Exp, [](long double x) { return std::exp(x); }, -30.0L, 30.0L},
        Case{"Log", Log, [](long double x) { return std::log(x); }, 1.01L, 1e6L},
        Case{"Sinh", Sinh, [](long double x) { return std::sinh(x); }, -3.0L, 3.0L},
        Case{"Cosh", Cosh, [](long double x) { return std::cosh(x); }, -3.0L, 3.0L},
        Case{"Asinh", Asinh, [](long double x) { return std::asinh(x); }, 0.01L, 3.0L},
        Case{"Atanh", Atanh, [](long double x) { return std::atanh(x); }, 0.001L, 0.9L}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(ElementaryTest, QuadrantsOfAtan2) {
  EXPECT_NEAR(Atan2(1, 1), kPi / 4, 1e-18L);
  EXPECT_NEAR(Atan2(1, -1), 3 * kPi / 4, 1e-18L);
  EXPECT_NEAR(Atan2(-1, -1), -3 * kPi / 4, 1e-18L);
  EXPECT_NEAR(Atan2(1, 0), kPi / 2, 1e-18L);
  EXPECT_EQ(Atan2(0, 0), 0);
}

TEST(ElementaryTest, PowOfPositiveBases) {
  EXPECT_NEAR(Pow(4, 0.5L), 2, 1e-18L);
  EXPECT_NEAR(Pow(3.2L, 1.0006L), std::pow(3.2L, 1.0006L), 4e-19L);
}

}  // namespace
}  // namespace zone1965_fit::elementary
