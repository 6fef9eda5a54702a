// Property of every encoding: any point, however far, infinite or not a
// number, and any scale gives a text without fault (the sanitizer build
// watches the casts and the arithmetic); a 1965 or 2000 text that is not empty
// decodes to a sheet holding the point. Fixed seed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "sheets/tests/sheet_test_support.h"
#include "sheets/uklad65.h"

namespace {

constexpr int kPoints = 20000;

// A double from every corner of the type: ordinary coordinates, huge and tiny
// magnitudes, the limits of the 32-bit counts, infinities and NaN, and raw
// bit patterns.
double AnyDouble(std::mt19937_64& random) {
  static const double kSpecial[] = {
      0.0,
      -0.0,
      1e-300,
      -1e-20,
      2147483647.0 * 1000,
      -2147483648.0 * 1600,
      9.2e18,
      -9.3e18,
      1e300,
      -std::numeric_limits<double>::max(),
      std::numeric_limits<double>::infinity(),
      -std::numeric_limits<double>::infinity(),
      std::numeric_limits<double>::quiet_NaN(),
      std::numeric_limits<double>::denorm_min(),
  };
  switch (std::uniform_int_distribution<int>(0, 3)(random)) {
    case 0:
      return kSpecial[std::uniform_int_distribution<std::size_t>(0,
                                                                 std::size(kSpecial) - 1)(random)];
    case 1: {
      const std::uint64_t bits = random();
      double value = 0;
      std::memcpy(&value, &bits, sizeof value);
      return value;
    }
    case 2:
      return std::uniform_real_distribution<double>(-1e13, 1e13)(random);
    default:
      return std::uniform_real_distribution<double>(-1e7, 1e7)(random);
  }
}

std::int32_t AnyScale(std::mt19937_64& random) {
  static const std::int32_t kScales[] = {500,
                                         1000,
                                         2000,
                                         5000,
                                         10000,
                                         100000,
                                         0,
                                         -1,
                                         std::numeric_limits<std::int32_t>::min(),
                                         std::numeric_limits<std::int32_t>::max()};
  return kScales[std::uniform_int_distribution<std::size_t>(0, std::size(kScales) - 1)(random)];
}

TEST(EncodingRobustness, AnyPointGivesATextAndWrittenOnesDecodeBack) {
  std::mt19937_64 random(65);
  for (int i = 0; i < kPoints; ++i) {
    const double X = AnyDouble(random);
    const double Y = AnyDouble(random);
    const std::int32_t scale = AnyScale(random);
    for (const uklad65::SheetSystem system : {1, 2, 3, 4, 5, 7, 8, 9}) {
      const std::string designation = uklad65::DesignationFromPoint(system, scale, X, Y);
      if (designation.empty() || system > 7) continue;
      SCOPED_TRACE(testing::Message() << "system " << system << " scale " << scale << " X " << X
                                      << " Y " << Y << " -> " << designation);
      const sheet_test::Decoded decoded = sheet_test::Decode(system, designation);
      ASSERT_TRUE(decoded.bounds.has_value());
      EXPECT_TRUE(decoded.bounds->Holds(X, Y)) << *decoded.bounds;
    }
  }
}

TEST(EncodingRobustness, SchemesEightAndNineWriteAWholeDesignationForOrdinaryPoints) {
  // Every finite point within 10^7 m gets a text of the scheme's grammar.
  std::mt19937_64 random(89);
  std::uniform_real_distribution<double> coordinate(-1e7, 1e7);
  for (int i = 0; i < kPoints; ++i) {
    const double X = coordinate(random);
    const double Y = coordinate(random);
    const std::string quarter = uklad65::DesignationFromPoint(8, 1000, X, Y);
    EXPECT_NE(quarter.find(' '), std::string::npos) << X << " " << Y << " " << quarter;
    const std::string letter = uklad65::DesignationFromPoint(9, 500, X, Y);
    ASSERT_GE(letter.size(), 4u) << X << " " << Y;
    EXPECT_NE(std::string("ABCD").find(letter[letter.size() - 3]), std::string::npos) << letter;
    EXPECT_EQ(letter[letter.size() - 2], '-') << letter;
  }
}

}  // namespace
