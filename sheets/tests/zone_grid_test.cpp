// Our own rule: a designation decodes only where it names a sheet of its zone's
// grid, the sheets the encoding names for the zone's points.
// - 2000 system: rows 0 to 999, and at every level the sheets whose west edge
//   lies in the zone (below (zone + 1) · 1 000 000 m): columns 0 to 83 of
//   1:10 000, whose last one runs 4 km past the zone's end. Columns 84 to 99,
//   and the sub-sheets of column 83 that lie wholly past the zone's end, are
//   refused (formerly "6.177.99" decoded to a sheet in zone 7's eastings).
// - 1965 system: one digit each for the row and the column can name no sheet
//   outside the zone's 10 × 10 grid; the texts that would are refused.
// Tables of refused and of border sheets, then properties over random points
// and random designations, and every 1:10 000 sheet of the 2000 zones.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "sheets/tests/sheet_test_support.h"
#include "sheets/uklad65.h"

namespace {

using sheet_test::Bounds;
using sheet_test::Decode;

constexpr double kNone = sheet_test::kUntouched;
constexpr Bounds kNothing{kNone, kNone, kNone, kNone};

// Zone 6, row 177, column 83 (X 5 805 000 to 5 810 000, Y 6 996 000 to
// 7 004 000, across the zone's end at 7 000 000), and two of its 1:2000 cells
// that the zone's end cuts in half.
constexpr Bounds k6_177_83{5805000, 6996000, 5810000, 7004000};
constexpr Bounds k6_177_83_03{5809000, 6999200, 5810000, 7000800};
constexpr Bounds k6_177_83_23{5805000, 6999200, 5806000, 7000800};

// Refused, without the conversion error, and what each leaves in the outputs:
// nothing where the column is past the zone's end (refused as soon as it is
// read, before a later field could raise); the sheet of the level above where a
// sub-sheet of column 83 lies past it.
const sheet_test::LeftBehindCase kRefused2000[] = {
    // 1:10 000: the sheet, the first column past the zone's end, the
    // last column three digits write, in every zone.
    {"6.177.99", nullptr, kNothing},
    {"6.177.99.", nullptr, kNothing},
    {"6.177.84", nullptr, kNothing},
    {"5.000.84", nullptr, kNothing},
    {"7.500.90", nullptr, kNothing},
    {"8.999.99", nullptr, kNothing},
    // The lower levels of a column past the zone's end.
    {"6.177.99.3", nullptr, kNothing},
    {"6.177.99.23", nullptr, kNothing},
    {"6.177.99.23.3", nullptr, kNothing},
    {"6.177.99.23.3.2", nullptr, kNothing},
    {"8.999.99.25.4.4", nullptr, kNothing},
    {"6.177.84.01.1.1", nullptr, kNothing},
    // Refused before the tail is read, so no conversion error for it.
    {"6.177.99..", nullptr, kNothing},
    {"6.177.99.1.2", nullptr, kNothing},
    {"6.177.99.23.", nullptr, kNothing},
    // Column 83, 1:5000: the eastern quadrants begin at the zone's end.
    {"6.177.83.2", nullptr, k6_177_83},
    {"6.177.83.4", nullptr, k6_177_83},
    // Column 83, 1:2000: the two eastern columns of cells, and below them.
    {"6.177.83.04", nullptr, k6_177_83},
    {"6.177.83.05", nullptr, k6_177_83},
    {"6.177.83.20", nullptr, k6_177_83},
    {"6.177.83.25", nullptr, k6_177_83},
    {"6.177.83.04.1", nullptr, k6_177_83},
    {"6.177.83.05.3.2", nullptr, k6_177_83},
    // Column 83, 1:1000 and 1:500: the eastern half of a cut cell.
    {"6.177.83.03.2", nullptr, k6_177_83_03},
    {"6.177.83.03.4", nullptr, k6_177_83_03},
    {"6.177.83.03.2.1", nullptr, k6_177_83_03},
    {"6.177.83.23.4.3", nullptr, k6_177_83_23},
    {"8.999.83.23.2", nullptr, Bounds{9915000, 8999200, 9916000, 9000800}},
};

TEST(ZoneGrid2000, RefusesSheetsPastTheZonesEnd) {
  for (const auto& c : kRefused2000) sheet_test::ExpectLeftBehind(7, c);
}

// The texts that would name 1965 sheets outside the zone's grid (a row or a
// column that is negative or has two digits; the encoding once wrote such
// texts), one for every level: refused, through every code of the scheme.
const char* const kRefused1965[] = {
    // 1:100 000
    "1-14",
    "3103",
    "3310",
    "31010",
    "3-10",
    // 1:50 000, 1:25 000, 1:10 000
    "1-14.3",
    "3103.4",
    "3103.44",
    "3-10.44",
    "3103.441",
    "3310.441.",
    // 1:5 000, 1:2 000, 1:1 000
    "3103.441.2",
    "3310.441.4",
    "3103.441.25",
    "31010.111.01",
    "3103.441.254",
    "3310.441.254",
    // 1:500
    "1-14.342.041.1",
    "3103.441.254.2",
    "3310.441.254.2",
    "5910.444.254.4",
};

TEST(ZoneGrid1965, RefusesTextsNamingSheetsOutsideTheZonesGrid) {
  for (const uklad65::SheetSystem code : {1, 2, 3, 4, 5}) {
    for (const char* designation : kRefused1965) {
      const sheet_test::Decoded decoded = Decode(code, designation);
      EXPECT_FALSE(decoded.bounds.has_value()) << code << " " << designation;
      EXPECT_FALSE(decoded.error.has_value())
          << code << " " << designation << ": " << *decoded.error;
    }
  }
}

// The scale of a sheet from its height, both schemes.
std::int32_t ScaleOfHeight(double dX) {
  const struct {
    double dX;
    std::int32_t scale;
  } kLevels[] = {{40000, 100000}, {20000, 50000}, {10000, 25000}, {5000, 10000},
                 {2500, 5000},    {1000, 2000},   {500, 1000},    {250, 500}};
  for (const auto& level : kLevels) {
    if (level.dX == dX) return level.scale;
  }
  return 0;
}

// The encoding names the sheet for its own north-west corner, which the sheet
// holds (Xmin < X ≤ Xmax, Ymin ≤ Y < Ymax), at its scale.
void ExpectEncodingNames(uklad65::SheetSystem system, const Bounds& sheet) {
  const std::int32_t scale = ScaleOfHeight(sheet.Xmax - sheet.Xmin);
  ASSERT_NE(scale, 0) << sheet;
  const std::string again = uklad65::DesignationFromPoint(system, scale, sheet.Xmax, sheet.Ymin);
  SCOPED_TRACE(testing::Message() << "its north-west corner encodes to '" << again << "'");
  const sheet_test::Decoded decoded = Decode(system, again);
  ASSERT_TRUE(decoded.bounds.has_value());
  EXPECT_EQ(*decoded.bounds, sheet);
}

struct BorderCase {
  uklad65::SheetSystem system;
  const char* designation;
  Bounds expected;
};

// Sheets on the grids' borders: decoded as before, and named by the encoding.
const BorderCase kBorderSheets[] = {
    // 2000: the corners of a zone's grid, rows 0 and 999, columns 0 and 83.
    {7, "5.000.00", {4920000, 5332000, 4925000, 5340000}},
    {7, "5.999.00", {9915000, 5332000, 9920000, 5340000}},
    {7, "5.000.83", {4920000, 5996000, 4925000, 6004000}},
    {7, "6.999.83", {9915000, 6996000, 9920000, 7004000}},
    {7, "6.999.24", {9915000, 6524000, 9920000, 6532000}},  // row 999 is on the grid
    {7, "5.000.00.21.3.3", {4920000, 5332000, 4920250, 5332400}},
    {7, "8.999.83.23.3.2", {9915250, 8999600, 9915500, 9000000}},
    // 2000: the sheets of column 83 that reach into the zone, at every level.
    {7, "6.177.83", k6_177_83},
    {7, "6.177.83.", k6_177_83},
    {7, "6.177.83.1", {5807500, 6996000, 5810000, 7000000}},
    {7, "6.177.83.3", {5805000, 6996000, 5807500, 7000000}},
    {7, "6.177.83.01", {5809000, 6996000, 5810000, 6997600}},
    {7, "6.177.83.03", k6_177_83_03},
    {7, "6.177.83.23", k6_177_83_23},
    {7, "6.177.83.03.1", {5809500, 6999200, 5810000, 7000000}},
    {7, "6.177.83.23.3", {5805000, 6999200, 5805500, 7000000}},
    {7, "6.177.83.23.3.2", {5805250, 6999600, 5805500, 7000000}},
    // 1965: the corner sheets of the zones' 10 × 10 grids.
    {3, "300", {6120000, 3264000, 6160000, 3328000}},
    {3, "309", {6120000, 3840000, 6160000, 3904000}},
    {3, "390", {5760000, 3264000, 5800000, 3328000}},
    {3, "399", {5760000, 3840000, 5800000, 3904000}},
    {1, "199", {5280000, 4928000, 5320000, 4992000}},
    {2, "290", {5600000, 4352000, 5640000, 4416000}},
    {4, "409", {5760000, 4096000, 5800000, 4160000}},
    {5, "500", {960000, 128000, 1000000, 192000}},
    {5, "599", {600000, 704000, 640000, 768000}},
    // 1965: the corner sheets of the finer levels.
    {3, "300.1", {6140000, 3264000, 6160000, 3296000}},
    {3, "309.22", {6150000, 3888000, 6160000, 3904000}},
    {3, "390.333", {5760000, 3264000, 5765000, 3272000}},
    {5, "599.444.4", {600000, 764000, 602500, 768000}},
    {3, "300.111.011.1", {6159750, 3264000, 6160000, 3264400}},
    {5, "599.444.254.4", {600000, 767600, 600250, 768000}},
};

TEST(ZoneGrid, SheetsOnTheGridsBordersStillDecode) {
  for (const BorderCase& c : kBorderSheets) {
    SCOPED_TRACE(testing::Message() << "system " << c.system << " '" << c.designation << "'");
    const sheet_test::Decoded decoded = Decode(c.system, c.designation);
    ASSERT_TRUE(decoded.bounds.has_value()) << (decoded.error ? *decoded.error : "false");
    EXPECT_EQ(*decoded.bounds, c.expected);
    ExpectEncodingNames(c.system, c.expected);
  }
}

TEST(ZoneGrid2000, EveryRowAndColumnOfEveryZone) {
  // Every 1:10 000 sheet that three row digits and two column digits write:
  // it decodes exactly when its column is 83 or less, and then to its bounds.
  char text[16];
  for (std::int32_t zone = 5; zone <= 8; ++zone) {
    for (std::int32_t row = 0; row <= 999; ++row) {
      for (std::int32_t column = 0; column <= 99; ++column) {
        std::snprintf(text, sizeof text, "%d.%03d.%02d", zone, row, column);
        const sheet_test::Decoded decoded = Decode(7, text);
        ASSERT_FALSE(decoded.error.has_value()) << text;
        ASSERT_EQ(decoded.bounds.has_value(), column <= 83) << text;
        if (!decoded.bounds) continue;
        const double north = 4920000 + 5000.0 * (row + 1);
        const double west = 1000000.0 * zone + 332000 + 8000.0 * column;
        ASSERT_EQ(*decoded.bounds, (Bounds{north - 5000, west, north, west + 8000})) << text;
      }
    }
  }
}

TEST(ZoneGrid1965, EverySheetOfEveryZoneAtTheTopLevel) {
  // The 10 × 10 sheets of 1:100 000 of each zone decode and are named by the
  // encoding for their north-west corners.
  for (uklad65::SheetSystem zone = 1; zone <= 5; ++zone) {
    for (int row = 0; row <= 9; ++row) {
      for (int column = 0; column <= 9; ++column) {
        const std::string text =
            std::to_string(zone) + std::to_string(row) + std::to_string(column);
        SCOPED_TRACE(text);
        const sheet_test::Decoded decoded = Decode(zone, text);
        ASSERT_TRUE(decoded.bounds.has_value());
        EXPECT_EQ(
            uklad65::DesignationFromPoint(zone, 100000, decoded.bounds->Xmax, decoded.bounds->Ymin),
            text);
      }
    }
  }
}

// A zone's grid as a closed rectangle: every sheet of the grid has its centre
// in it (a sheet of column 83 cut by the 2000 zone's end has its centre on it).
struct GridExtent {
  uklad65::SheetSystem system;  // the 1965 zone, or 7
  std::int32_t zone;
  double south;
  double north;
  double west;
  double east;
  bool Holds(double X, double Y) const {
    return south <= X && X <= north && west <= Y && Y <= east;
  }
};

GridExtent ExtentOf1965(std::int32_t zone) {
  constexpr double kOrigin[][2] = {{5680000, 4352000},
                                   {6000000, 4352000},
                                   {6160000, 3264000},
                                   {5800000, 3520000},
                                   {1000000, 128000}};
  const double X0 = kOrigin[zone - 1][0];
  const double Y0 = kOrigin[zone - 1][1];
  return {zone, zone, X0 - 400000, X0, Y0, Y0 + 640000};
}

GridExtent ExtentOf2000(std::int32_t zone) {
  return {7, zone, 4920000, 9920000, 1000000.0 * zone + 332000, 1000000.0 * (zone + 1)};
}

std::vector<GridExtent> AllGrids() {
  std::vector<GridExtent> grids;
  for (std::int32_t zone = 1; zone <= 5; ++zone) grids.push_back(ExtentOf1965(zone));
  for (std::int32_t zone = 5; zone <= 8; ++zone) grids.push_back(ExtentOf2000(zone));
  return grids;
}

constexpr std::int32_t kStandardScales[] = {100000, 50000, 25000, 10000, 5000, 2000, 1000, 500};

TEST(ZoneGrid, RandomPointsOfEachGridGetSheetsWhoseCentreIsInTheGrid) {
  std::mt19937_64 random(0x9121d);
  for (const GridExtent& grid : AllGrids()) {
    // The 2000 grid's points: its east edge is the zone's end, which the zone
    // does not hold.
    std::uniform_real_distribution<double> X(grid.south, grid.north);
    std::uniform_real_distribution<double> Y(grid.west, grid.east);
    for (int i = 0; i < 2000; ++i) {
      const double x = X(random);
      const double y = Y(random);
      if (!(x > grid.south && y < grid.east)) continue;  // the grid's open edges
      for (const std::int32_t scale : kStandardScales) {
        const std::string text = uklad65::DesignationFromPoint(grid.system, scale, x, y);
        SCOPED_TRACE(testing::Message() << "zone " << grid.zone << " scale " << scale << " X " << x
                                        << " Y " << y << " -> '" << text << "'");
        ASSERT_FALSE(text.empty());
        const sheet_test::Decoded decoded = Decode(grid.system, text);
        ASSERT_TRUE(decoded.bounds.has_value());
        const Bounds& b = *decoded.bounds;
        EXPECT_TRUE(b.Holds(x, y)) << b;
        EXPECT_TRUE(grid.Holds((b.Xmin + b.Xmax) / 2, (b.Ymin + b.Ymax) / 2)) << b;
      }
    }
  }
}

// A designation of valid form built at random, with the bounds it names
// worked out here from the grid's geometry, independently of the decoding.
struct Generated {
  std::string text;
  Bounds sheet;
  bool canonical;  // as the encoding writes it
};

// Narrows `sheet` to sub-sheet (r, c) of size dX × dY, counted from its
// north-west corner.
void Narrow(Bounds& sheet, int r, int c, double dX, double dY) {
  sheet.Xmax -= r * dX;
  sheet.Ymin += c * dY;
  sheet.Xmin = sheet.Xmax - dX;
  sheet.Ymax = sheet.Ymin + dY;
}

class Generator {
 public:
  explicit Generator(std::uint64_t seed) : random_(seed) {}

  int Uniform(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

  // A quadrant digit, narrowing the sheet.
  std::string Quadrant(Bounds& sheet, double dX, double dY) {
    const int r = Uniform(0, 1);
    const int c = Uniform(0, 1);
    Narrow(sheet, r, c, dX, dY);
    return std::to_string(2 * r + c + 1);
  }

  // A 1:2000 cell number, narrowing the sheet.
  std::string Cell(Bounds& sheet) {
    const int r = Uniform(0, 4);
    const int c = Uniform(0, 4);
    Narrow(sheet, r, c, 1000, 1600);
    char text[16];
    std::snprintf(text, sizeof text, "%02d", 5 * r + c + 1);
    return text;
  }

  // 2000: any zone and row; columns from the whole two-digit range, half of
  // them near the zone's end; any level.
  Generated Designation2000() {
    const int zone = Uniform(5, 8);
    const int row = Uniform(0, 999);
    const int column = Uniform(0, 1) == 0 ? Uniform(0, 99) : Uniform(80, 99);
    Generated g{"", {}, true};
    g.sheet.Xmax = 4920000 + 5000.0 * (row + 1);
    g.sheet.Ymin = 1000000.0 * zone + 332000 + 8000.0 * column;
    Narrow(g.sheet, 0, 0, 5000, 8000);
    char text[16];
    std::snprintf(text, sizeof text, "%d.%03d.%02d", zone, row, column);
    g.text = text;
    switch (Uniform(0, 5)) {
      case 0:  // 1:10 000, sometimes in the forms the encoding does not write
        if (column < 10 && Uniform(0, 1) == 0) {
          g.text = std::to_string(zone) + "." + g.text.substr(2, 3) + "." + std::to_string(column);
          g.canonical = false;
        } else if (Uniform(0, 3) == 0) {
          g.text += '.';
          g.canonical = false;
        }
        break;
      case 1:
        g.text += '.' + Quadrant(g.sheet, 2500, 4000);
        break;
      case 2:
        g.text += '.' + Cell(g.sheet);
        break;
      case 3:
        g.text += '.' + Cell(g.sheet);
        g.text += '.' + Quadrant(g.sheet, 500, 800);
        break;
      default:
        g.text += '.' + Cell(g.sheet);
        g.text += '.' + Quadrant(g.sheet, 500, 800);
        g.text += '.' + Quadrant(g.sheet, 250, 400);
        break;
    }
    return g;
  }

  // 1965: any zone, row and column, any level.
  Generated Designation1965(const GridExtent& grid) {
    const int row = Uniform(0, 9);
    const int column = Uniform(0, 9);
    Generated g{std::to_string(grid.zone) + std::to_string(row) + std::to_string(column), {}, true};
    g.sheet.Xmax = grid.north - 40000.0 * row;
    g.sheet.Ymin = grid.west + 64000.0 * column;
    Narrow(g.sheet, 0, 0, 40000, 64000);
    const int level = Uniform(0, 7);  // 1:100 000 to 1:500
    if (level == 0) return g;
    g.text += '.' + Quadrant(g.sheet, 20000, 32000);
    if (level == 1) return g;
    g.text += Quadrant(g.sheet, 10000, 16000);
    if (level == 2) return g;
    g.text += Quadrant(g.sheet, 5000, 8000);
    if (level == 3) {
      if (Uniform(0, 3) == 0) {
        g.text += '.';
        g.canonical = false;
      }
      return g;
    }
    if (level == 4) {
      g.text += '.' + Quadrant(g.sheet, 2500, 4000);
      return g;
    }
    g.text += '.' + Cell(g.sheet);
    if (level == 5) return g;
    g.text += Quadrant(g.sheet, 500, 800);
    if (level == 6) return g;
    g.text += '.' + Quadrant(g.sheet, 250, 400);
    return g;
  }

 private:
  std::mt19937_64 random_;
};

// Decodes exactly when the named sheet's centre lies in the zone's grid, to
// the sheet's bounds; the encoding names a sheet that decodes for its
// north-west corner, and one that is refused it does not name.
void ExpectDecodesIffOnTheGrid(const GridExtent& grid, const Generated& g) {
  SCOPED_TRACE(testing::Message() << "'" << g.text << "' names " << g.sheet);
  const bool on_grid =
      grid.Holds((g.sheet.Xmin + g.sheet.Xmax) / 2, (g.sheet.Ymin + g.sheet.Ymax) / 2);
  const sheet_test::Decoded decoded = Decode(grid.system, g.text);
  ASSERT_FALSE(decoded.error.has_value()) << *decoded.error;
  ASSERT_EQ(decoded.bounds.has_value(), on_grid);
  const std::int32_t scale = ScaleOfHeight(g.sheet.Xmax - g.sheet.Xmin);
  const std::string again =
      uklad65::DesignationFromPoint(grid.system, scale, g.sheet.Xmax, g.sheet.Ymin);
  if (on_grid) {
    EXPECT_EQ(*decoded.bounds, g.sheet);
    if (g.canonical) {
      EXPECT_EQ(again, g.text);
    }
    ExpectEncodingNames(grid.system, g.sheet);
  } else {
    EXPECT_NE(again, g.text);
    if (!again.empty()) {
      EXPECT_NE(again[0], g.text[0]) << again;  // another zone, if any
    }
  }
}

TEST(ZoneGrid2000, RandomDesignationsDecodeExactlyWhenTheirCentreIsInTheGrid) {
  Generator generator(20002000);
  int refused = 0;
  int decoded = 0;
  for (int i = 0; i < 40000; ++i) {
    const Generated g = generator.Designation2000();
    const GridExtent grid = ExtentOf2000(g.text[0] - '0');
    ExpectDecodesIffOnTheGrid(grid, g);
    if (testing::Test::HasFatalFailure()) return;
    ++(Decode(7, g.text).bounds ? decoded : refused);
  }
  // Both outcomes occur often: the property was not tested vacuously.
  EXPECT_GT(refused, 4000);
  EXPECT_GT(decoded, 4000);
}

TEST(ZoneGrid1965, RandomDesignationsAllNameSheetsOfTheGrid) {
  Generator generator(19651965);
  for (int i = 0; i < 40000; ++i) {
    const GridExtent grid = ExtentOf1965(generator.Uniform(1, 5));
    ExpectDecodesIffOnTheGrid(grid, generator.Designation1965(grid));
    if (testing::Test::HasFatalFailure()) return;
  }
}

}  // namespace
