// Property of the 1965 zones and the 2000 system: every designation the
// encoding writes decodes back to a sheet of the scale's level that holds the
// point under Xmin < X ≤ Xmax, Ymin ≤ Y < Ymax, and every point of the grid
// gets one. Random points (fixed seeds), many on grid lines and corners or one
// step of a double beside them, at the standard scales, between them, and at
// 0, negative and extreme ones.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <random>
#include <string>

#include "sheets/tests/sheet_test_support.h"
#include "sheets/uklad65.h"

namespace {

using sheet_test::Bounds;

constexpr std::int32_t kScales[] = {
    500,
    1000,
    2000,
    5000,
    10000,
    25000,
    50000,
    100000,  // standard
    0,
    -1,
    -500,
    std::numeric_limits<std::int32_t>::min(),  // 0, negative
    1,
    499,
    501,
    750,
    999,
    1001,
    1500,
    1999,
    2001,
    3000,
    4999,  // between
    5001,
    7000,
    9999,
    10001,
    24999,
    30000,
    49999,
    75000,
    99999,
    150000,  // and odd
    std::numeric_limits<std::int32_t>::max(),
};

// Points tried per grid.
constexpr int kPointsPerGrid = 2500;

// One grid to try: the system's code, its extent (north-west corner, size),
// the finest line spacing of its sheets, and the sheet size at each scale.
struct GridCase {
  const char* name;
  uklad65::SheetSystem system;
  double north;
  double west;
  double height;
  double width;
  bool system_2000;
};

void PrintTo(const GridCase& grid, std::ostream* out) {
  *out << grid.name;
}

// The grids: each 1965 zone's 10 × 10 sheets of 1:100 000 from its north-west
// corner, and each 2000 zone's 1000 rows × 84 columns of 1:10 000 (to the zone's
// end) from X = 4 920 000 and Y = zone · 10^6 + 332 000.
const GridCase kGrids[] = {
    {"Zone1965_1", 1, 5680000, 4352000, 400000, 640000, false},
    {"Zone1965_2", 2, 6000000, 4352000, 400000, 640000, false},
    {"Zone1965_3", 3, 6160000, 3264000, 400000, 640000, false},
    {"Zone1965_4", 4, 5800000, 3520000, 400000, 640000, false},
    {"Zone1965_5", 5, 1000000, 128000, 400000, 640000, false},
    {"System2000_5", 7, 9920000, 5332000, 5000000, 668000, true},
    {"System2000_6", 7, 9920000, 6332000, 5000000, 668000, true},
    {"System2000_7", 7, 9920000, 7332000, 5000000, 668000, true},
    {"System2000_8", 7, 9920000, 8332000, 5000000, 668000, true},
};

// The finest sheet: every sheet edge of every level lies on these lines.
constexpr double kFinestHeight = 250;
constexpr double kFinestWidth = 400;

struct Size {
  double dX;
  double dY;
};

// The level a scale gets: a scale between two standard ones takes the finer,
// 1:5000 only for exactly 5000, 0 and negative scales the finest.
Size ExpectedSheetSize(bool system_2000, std::int32_t scale) {
  if (!system_2000) {
    if (scale >= 100000) return {40000, 64000};
    if (scale >= 50000) return {20000, 32000};
    if (scale >= 25000) return {10000, 16000};
  }
  if (scale >= 10000 || (system_2000 && scale > 5000)) return {5000, 8000};
  if (scale == 5000) return {2500, 4000};
  if (scale >= 2000) return {1000, 1600};
  if (scale >= 1000) return {500, 800};
  return {250, 400};
}

// A coordinate along one axis: anywhere in the grid and a margin beyond it,
// or on one of the finest grid lines, or one double beside such a line.
double Coordinate(std::mt19937_64& random, double low, double high, double spacing) {
  const double margin = (high - low) / 20;
  std::uniform_real_distribution<double> anywhere(low - margin, high + margin);
  const double value = anywhere(random);
  switch (std::uniform_int_distribution<int>(0, 3)(random)) {
    case 0:
      return value;
    case 1:
      return low + spacing * std::round((value - low) / spacing);
    case 2:
      return std::nextafter(low + spacing * std::round((value - low) / spacing), -1e300);
    default:
      return std::nextafter(low + spacing * std::round((value - low) / spacing), 1e300);
  }
}

class RoundTrip : public testing::TestWithParam<GridCase> {};

TEST_P(RoundTrip, EveryWrittenDesignationDecodesToASheetHoldingThePoint) {
  const GridCase& grid = GetParam();
  std::mt19937_64 random(0x5eed0000u + static_cast<unsigned>(grid.west));
  int written = 0;
  for (int i = 0; i < kPointsPerGrid; ++i) {
    const double X = Coordinate(random, grid.north - grid.height, grid.north, kFinestHeight);
    const double Y = Coordinate(random, grid.west, grid.west + grid.width, kFinestWidth);
    const bool in_grid = grid.north - grid.height < X && X <= grid.north && grid.west <= Y &&
                         Y < grid.west + grid.width;
    for (const std::int32_t scale : kScales) {
      const std::string designation = uklad65::DesignationFromPoint(grid.system, scale, X, Y);
      SCOPED_TRACE(testing::Message() << "scale " << scale << " X " << X << " Y " << Y << " -> '"
                                      << designation << "'");
      // Every point of the grid has a designation; no point outside it has one.
      ASSERT_EQ(!designation.empty(), in_grid);
      if (designation.empty()) continue;
      ++written;
      const sheet_test::Decoded decoded = sheet_test::Decode(grid.system, designation);
      ASSERT_FALSE(decoded.error.has_value()) << *decoded.error;
      ASSERT_TRUE(decoded.bounds.has_value());
      const Bounds& b = *decoded.bounds;
      EXPECT_TRUE(b.Holds(X, Y)) << b;
      const Size size = ExpectedSheetSize(grid.system_2000, scale);
      EXPECT_EQ(b.Xmax - b.Xmin, size.dX) << b;
      EXPECT_EQ(b.Ymax - b.Ymin, size.dY) << b;
    }
  }
  // Most points fall inside the grid: the property was not tested vacuously.
  EXPECT_GT(written, kPointsPerGrid * static_cast<int>(std::size(kScales)) / 2);
}

INSTANTIATE_TEST_SUITE_P(Grids, RoundTrip, testing::ValuesIn(kGrids),
                         [](const testing::TestParamInfo<GridCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
