// Properties of the 1992 sheet scheme over many random inputs (fixed seeds):
// the sheet of a point holds it under the edge rule, exactly, at every scale;
// random valid designations decode, and their centres encode back, in degrees
// and in the 1992 plane; children and the sheets within a sheet tile it; the
// family relations agree with each other.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "geodesy/zazozo.h"
#include "sheets/sheet1992.h"

namespace uklad65 {
namespace {

// Exact: a double times 28800 fits the 64-bit significand of long double.
long double InUnits(double degrees) {
  return static_cast<long double>(degrees) * 28800;
}

// The edge rule: south < latitude ≤ north, west ≤ longitude < east.
::testing::AssertionResult Holds(const Sheet1992& sheet, double latitude, double longitude) {
  const long double phi = InUnits(latitude), lambda = InUnits(longitude);
  if (sheet.south8 < phi && phi <= sheet.north8 && sheet.west8 <= lambda && lambda < sheet.east8) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << sheet.designation << " does not hold " << latitude << ", " << longitude;
}

Sheet1992 Decoded(const std::string& designation) {
  const Sheet1992Decoding decoding = DecodeSheet1992(designation);
  EXPECT_TRUE(decoding.ok) << designation << ": " << decoding.reason;
  return decoding.sheet;
}

std::int64_t Area(const Sheet1992& s) {
  return (s.north8 - s.south8) * (s.east8 - s.west8);
}

// The sheets tile `outer`: each lies in it, no two are the same sheet (sheets
// of one scale are cells of one grid, so they overlap only when they are the
// same), and their areas add up to the outer sheet's.
void ExpectTiling(const Sheet1992& outer, const std::vector<Sheet1992>& tiles) {
  std::int64_t area = 0;
  std::set<std::pair<std::int64_t, std::int64_t>> corners;
  for (const Sheet1992& t : tiles) {
    ASSERT_TRUE(t.south8 >= outer.south8 && t.north8 <= outer.north8 && t.west8 >= outer.west8 &&
                t.east8 <= outer.east8)
        << t.designation << " outside " << outer.designation;
    ASSERT_EQ(t.scale, tiles.front().scale);
    ASSERT_TRUE(corners.insert({t.south8, t.west8}).second) << t.designation << " twice";
    area += Area(t);
  }
  EXPECT_EQ(area, Area(outer)) << outer.designation;
}

// By rows from the north-west: north edges falling, west edges rising in a row.
void ExpectRowsFromTheNorthWest(const std::vector<Sheet1992>& sheets) {
  EXPECT_TRUE(std::is_sorted(sheets.begin(), sheets.end(), [](const auto& a, const auto& b) {
    return a.north8 != b.north8 ? a.north8 > b.north8 : a.west8 < b.west8;
  }));
}

// A random designation of the scheme written from its grammar, in canonical
// form, at the level of `scale`.
std::string RandomDesignation(std::mt19937_64& g, std::int32_t scale, bool over_poland) {
  auto pick = [&g](int from, int to) { return std::uniform_int_distribution<int>(from, to)(g); };
  std::string text;
  if (over_poland) {
    text = std::string(1, "MN"[pick(0, 1)]) + "-" + std::to_string(pick(33, 35));
  } else {
    text = std::string(1, static_cast<char>('A' + pick(0, 21))) + "-" + std::to_string(pick(1, 60));
  }
  if (scale == 1000000) return text;
  if (scale == 500000) return text + "-" + "ABCD"[pick(0, 3)];
  if (scale == 250000) return text + "-" + "ABCD"[pick(0, 3)] + "-" + "abcd"[pick(0, 3)];
  text += "-" + std::to_string(pick(1, 144));
  const std::int32_t levels[] = {50000, 25000, 10000, 5000, 2500, 1250};
  const char* alphabets[] = {"ABCD", "abcd", "1234", "1234", "1234", "1234"};
  for (int k = 0; k < 6 && levels[k] >= scale; ++k)
    text += std::string("-") + alphabets[k][pick(0, 3)];
  return text;
}

TEST(Scheme1992Property, TheSheetOfAPointHoldsItAtEveryScale) {
  std::mt19937_64 g(52);
  std::uniform_real_distribution<double> world_latitude(0, 88), world_longitude(-180, 180);
  std::uniform_real_distribution<double> poland_latitude(48.5, 55.5), poland_longitude(13.5, 24.5);
  for (int n = 0; n < 1500; ++n) {
    const bool poland = n % 2 == 0;
    const double latitude = poland ? poland_latitude(g) : world_latitude(g);
    const double longitude = poland ? poland_longitude(g) : world_longitude(g);
    if (latitude == 0) continue;
    std::optional<Sheet1992> coarser;
    for (std::int32_t scale : kScales1992) {
      const std::optional<Sheet1992> sheet = SheetFromGeodetic1992(scale, latitude, longitude);
      ASSERT_TRUE(sheet.has_value()) << latitude << ", " << longitude;
      ASSERT_TRUE(Holds(*sheet, latitude, longitude));
      ASSERT_EQ(DesignationFromGeodetic1992(scale, latitude, longitude), sheet->designation);
      ASSERT_EQ(Decoded(sheet->designation), *sheet);
      // Its parent is the sheet of the parent's scale at the same point.
      const std::optional<Sheet1992> parent = Parent1992(*sheet);
      if (scale != 1000000) {
        ASSERT_TRUE(parent.has_value());
        ASSERT_EQ(*parent, SheetFromGeodetic1992(parent->scale, latitude, longitude));
      }
      // Its designation extends that of the coarser sheets of its branch.
      if (coarser) {
        ASSERT_EQ(sheet->designation.rfind(coarser->designation + "-", 0), 0u)
            << sheet->designation << " under " << coarser->designation;
      }
      if (scale != 500000 && scale != 250000) coarser = sheet;
      // A 1:250 000 sheet lies in the 1:500 000 sheet of the point.
      if (scale == 250000) {
        ASSERT_EQ(sheet->designation.rfind(parent->designation + "-", 0), 0u);
      }
    }
  }
}

TEST(Scheme1992Property, PointsOnAndBesideGridLines) {
  // Latitudes and longitudes on a random line of a random level's grid, as
  // near as a double comes, and one and two doubles to either side.
  std::mt19937_64 g(1965);
  // Sheet sizes of every level in eighths of an arc-second.
  const std::int64_t heights[] = {115200, 57600, 28800, 9600, 4800, 2400, 1200, 600, 300, 150};
  const std::int64_t widths[] = {172800, 86400, 43200, 14400, 7200, 3600, 1800, 900, 450, 225};
  std::uniform_int_distribution<std::size_t> level(0, std::size(heights) - 1);
  std::uniform_real_distribution<double> unit(0, 1);
  for (int n = 0; n < 600; ++n) {
    const std::size_t l = level(g);
    const auto row = static_cast<std::int64_t>(unit(g) * static_cast<double>(2534400 / heights[l]));
    const auto column =
        static_cast<std::int64_t>(unit(g) * static_cast<double>(10368000 / widths[l]));
    double latitude = static_cast<double>(row * heights[l]) / 28800;
    double longitude = static_cast<double>(column * widths[l] - 5184000) / 28800;
    for (int step = 0; step < 2; ++step) {
      latitude = std::nextafter(latitude, -1.0);
      longitude = std::nextafter(longitude, -200.0);
    }
    for (int a = 0; a < 5; ++a, latitude = std::nextafter(latitude, 100.0)) {
      double lon = longitude;
      for (int b = 0; b < 5; ++b, lon = std::nextafter(lon, 200.0)) {
        const bool named = latitude > 0 && latitude <= 88 && lon >= -180 && lon <= 180;
        for (std::int32_t scale : kScales1992) {
          const std::optional<Sheet1992> sheet = SheetFromGeodetic1992(scale, latitude, lon);
          ASSERT_EQ(sheet.has_value(), named) << latitude << ", " << lon;
          if (!sheet) continue;
          ASSERT_TRUE(Holds(*sheet, latitude, lon == 180 ? -180.0 : lon));
        }
      }
    }
  }
}

TEST(Scheme1992Property, RandomDesignationsDecodeAndTheirCentresEncodeBack) {
  std::mt19937_64 g(34);
  for (int n = 0; n < 3000; ++n) {
    const std::int32_t scale = kScales1992[static_cast<std::size_t>(n) % kScales1992.size()];
    const bool poland = n % 3 != 0;
    const std::string designation = RandomDesignation(g, scale, poland);
    const Sheet1992 sheet = Decoded(designation);
    ASSERT_EQ(sheet.designation, designation);
    ASSERT_EQ(sheet.scale, scale);
    const double latitude = (sheet.south + sheet.north) / 2;
    const double longitude = (sheet.west + sheet.east) / 2;
    ASSERT_EQ(DesignationFromGeodetic1992(scale, latitude, longitude), designation);
    // In the 1992 plane too, for sheets in its area: the centre is at least
    // 1.1 km from every edge, the projection's round trip within a micrometre.
    if (InArea1992(sheet)) {
      const double rho = 45 / std::atan(1.0);
      double X = 0, Y = 0;
      zazozo::Wgs84To1992(latitude / rho, longitude / rho, X, Y);
      ASSERT_EQ(DesignationFromPoint1992(scale, X, Y), designation);
    }
  }
}

TEST(Scheme1992Property, ChildrenAndSheetsWithinTileTheirSheet) {
  std::mt19937_64 g(144);
  for (int n = 0; n < 140; ++n) {
    const std::int32_t scale = kScales1992[static_cast<std::size_t>(n) % kScales1992.size()];
    const Sheet1992 sheet = Decoded(RandomDesignation(g, scale, n % 2 == 0));
    const std::vector<Sheet1992> children = Children1992(sheet);
    if (scale == 250000 || scale == 1250) {
      EXPECT_TRUE(children.empty()) << sheet.designation;
    } else {
      ASSERT_EQ(children.size(), scale == 1000000 ? 144u : 4u);
      ExpectTiling(sheet, children);
      ExpectRowsFromTheNorthWest(children);
      for (const Sheet1992& child : children) {
        ASSERT_EQ(Parent1992(child), sheet);
        ASSERT_EQ(child.designation.rfind(sheet.designation + "-", 0), 0u);
      }
    }
    // Every finer scale, down to a few hundred sheets within.
    for (std::int32_t finer : kScales1992) {
      if (finer > scale || (scale == 1000000 && finer < 50000) ||
          (scale == 500000 && finer < 25000) || (scale == 250000 && finer < 10000) ||
          (scale == 100000 && finer < 2500) || (scale == 50000 && finer < 1250)) {
        continue;
      }
      const std::vector<Sheet1992> within = SheetsWithin1992(sheet, finer);
      ExpectTiling(sheet, within);
      ExpectRowsFromTheNorthWest(within);
      for (const Sheet1992& s : within) ASSERT_EQ(s.scale, finer);
    }
  }
}

TEST(Scheme1992Property, NeighboursTouchAndSeeEachOtherBack) {
  std::mt19937_64 g(8);
  for (int n = 0; n < 2000; ++n) {
    const std::int32_t scale = kScales1992[static_cast<std::size_t>(n) % kScales1992.size()];
    const Sheet1992 sheet = Decoded(RandomDesignation(g, scale, n % 2 == 0));
    std::size_t found = 0;
    for (int d = 0; d < 8; ++d) {
      const auto direction = static_cast<Direction1992>(d);
      const std::optional<Sheet1992> neighbour = Neighbour1992(sheet, direction);
      if (!neighbour) {
        // Only beyond the equator or 88° N.
        ASSERT_TRUE(sheet.south8 == 0 || sheet.north8 == 88 * 28800) << sheet.designation << d;
        continue;
      }
      ++found;
      ASSERT_EQ(neighbour->scale, sheet.scale);
      ASSERT_EQ(Neighbour1992(*neighbour, static_cast<Direction1992>((d + 4) % 8)), sheet);
      // They touch: rows adjacent or equal, columns adjacent or equal round the globe.
      const std::int64_t height = sheet.north8 - sheet.south8;
      const std::int64_t width = sheet.east8 - sheet.west8;
      const std::int64_t row_step = (neighbour->south8 - sheet.south8) / height;
      const std::int64_t column_step =
          ((neighbour->west8 - sheet.west8) / width + 10368000 / width + 1) % (10368000 / width) -
          1;
      const int rows[] = {1, 1, 0, -1, -1, -1, 0, 1};
      const int columns[] = {0, 1, 1, 1, 0, -1, -1, -1};
      ASSERT_EQ(row_step, rows[d]) << sheet.designation << " " << neighbour->designation;
      ASSERT_EQ(column_step, columns[d]) << sheet.designation << " " << neighbour->designation;
    }
    const std::vector<Sheet1992> all = Neighbours1992(sheet);
    ASSERT_EQ(all.size(), found);
  }
}

}  // namespace
}  // namespace uklad65
