// The 1992 scheme's 1:250 000, 1:2500 and 1:1250 sheets as every front end
// gets them from the operations layer: the scheme's scales, decoding, the sheet
// of a point (by latitude and longitude and in the 1992 plane), the family, the
// scales the index walks through, outlines, and the designation a GUGiK tile's
// file name carries.
//
// The bounds are hand calculations from the division (see the worked
// examples of sheets/tests/scheme_1992_test.cpp, which derive the same sheets).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "geodesy/zazozo.h"
#include "operations/designation.h"
#include "operations/scheme_grid.h"
#include "operations/sheets.h"
#include "operations/systems.h"

namespace {

using ops::Point;
using ops::Scheme;
using ops::Sheet;

// Degrees from degrees, minutes and seconds.
constexpr double Dms(double d, double m = 0, double s = 0) {
  return d + m / 60 + s / 3600;
}

Sheet Decoded(const std::string& designation) {
  const ops::DecodeResult decoded = ops::DecodeSheet(Scheme::k1992, designation);
  EXPECT_TRUE(decoded.ok) << designation << ": " << decoded.reason;
  return decoded.sheet;
}

std::string SheetOf(std::int32_t scale, Point p, const char* source) {
  ops::DesignationRequest request;
  request.scheme = Scheme::k1992;
  request.scale = scale;
  request.source = ops::ParseSystem(source);
  const ops::Designation d = ops::PointDesignation(request).Of(p);
  return d.designation.empty() ? "refused: " + d.reason : d.designation;
}

std::vector<std::string> Names(const std::vector<Sheet>& sheets) {
  std::vector<std::string> names;
  for (const Sheet& s : sheets) names.push_back(s.designation);
  return names;
}

TEST(Sheet1992Levels, TheSchemesScalesCoarsestFirst) {
  EXPECT_EQ(ops::SchemeScales(Scheme::k1992),
            (std::vector<std::int32_t>{1000000, 500000, 250000, 100000, 50000, 25000, 10000, 5000,
                                       2500, 1250}));
  // Every scale but the top one has a parent scale, and the chain of parents
  // is the path the index walks.
  using Path = std::vector<std::int32_t>;
  EXPECT_EQ(ops::grid::PathTo(Scheme::k1992, 250000), (Path{1000000, 500000, 250000}));
  EXPECT_EQ(ops::grid::PathTo(Scheme::k1992, 2500),
            (Path{1000000, 100000, 50000, 25000, 10000, 5000, 2500}));
  EXPECT_EQ(ops::grid::PathTo(Scheme::k1992, 1250),
            (Path{1000000, 100000, 50000, 25000, 10000, 5000, 2500, 1250}));
  EXPECT_EQ(ops::grid::ChildScales(Scheme::k1992, 500000), (Path{250000}));
  EXPECT_EQ(ops::grid::ChildScales(Scheme::k1992, 5000), (Path{2500}));
  EXPECT_TRUE(ops::grid::ChildScales(Scheme::k1992, 1250).empty());
  // 1:1000 and 1:2000 are no 1992 scales: a point's sheet of them is refused.
  for (const std::int32_t scale : {1000, 2000, 200000}) {
    ops::DesignationRequest request;
    request.scheme = Scheme::k1992;
    request.scale = scale;
    EXPECT_THROW(ops::PointDesignation{request}, ops::Error) << scale;
  }
}

struct LevelCase {
  const char* designation;
  std::int32_t scale;
  double south, west, north, east;
};

const LevelCase kLevelCases[] = {
    {"M-34-A-a", 250000, 51, 18, 52, 19.5},
    {"M-34-A-d", 250000, 50, 19.5, 51, 21},
    {"N-34-D-d", 250000, 52, 22.5, 53, 24},
    {"M-34-87-C-b-1-1-1", 2500, Dms(49, 29, 22.5), Dms(19, 7, 30), 49.5, Dms(19, 8, 26.25)},
    {"M-34-87-C-b-1-1-4", 2500, Dms(49, 28, 45), Dms(19, 8, 26.25), Dms(49, 29, 22.5),
     Dms(19, 9, 22.5)},
    {"N-34-130-D-d-2-3-2", 2500, Dms(52, 23, 7.5), Dms(22, 57, 11.25), Dms(52, 23, 45),
     Dms(22, 58, 7.5)},
    {"M-34-87-C-b-1-1-2-1", 1250, Dms(49, 29, 41.25), Dms(19, 8, 26.25), 49.5, Dms(19, 8, 54.375)},
    {"M-33-45-D-c-1-3-1-2", 1250, Dms(50, 43, 26.25), Dms(16, 15, 28.125), Dms(50, 43, 45),
     Dms(16, 15, 56.25)},
};

TEST(Sheet1992Levels, DecodedAndNamedBackFromTheirCentres) {
  for (const LevelCase& c : kLevelCases) {
    SCOPED_TRACE(c.designation);
    const Sheet sheet = Decoded(c.designation);
    EXPECT_EQ(sheet.designation, c.designation);
    EXPECT_EQ(sheet.scale, c.scale);
    EXPECT_NEAR(sheet.xmin, c.south, 1e-12);
    EXPECT_NEAR(sheet.ymin, c.west, 1e-12);
    EXPECT_NEAR(sheet.xmax, c.north, 1e-12);
    EXPECT_NEAR(sheet.ymax, c.east, 1e-12);
    const Point centre{(sheet.xmin + sheet.xmax) / 2, (sheet.ymin + sheet.ymax) / 2};
    EXPECT_EQ(SheetOf(c.scale, centre, "wgs84"), c.designation);
    // The centre in the 1992 plane names the same sheet.
    const double rho = 45 / std::atan(1.0);
    Point plane{};
    zazozo::Wgs84To1992(centre.a / rho, centre.b / rho, plane.a, plane.b);
    EXPECT_EQ(SheetOf(c.scale, plane, "1992"), c.designation);
    // A record of the sheet: no zone, the scale, bounds in degrees.
    const std::vector<ops::FieldValue> record = ops::SheetRecord(sheet);
    EXPECT_EQ(record[2].kind, ops::FieldValue::Kind::kNull);
    EXPECT_EQ(record[3].integer, c.scale);
  }
}

TEST(Sheet1992Levels, RefusedWithTheirReasons) {
  const std::pair<const char*, const char*> refused[] = {
      {"N-34-130-D-d-2-3-5", "Cyfra „5” spoza zakresu 1–4 (arkusz 1:2 500)"},
      {"N-34-130-D-d-2-3-2-0", "Cyfra „0” spoza zakresu 1–4 (arkusz 1:1 250)"},
      {"M-33-45-D-c-1-3-1-2-4",
       "Zbędny tekst „-4” po godle „M-33-45-D-c-1-3-1-2” (1:1 250 to najdokładniejsza skala "
       "układu)"},
      {"M-34-A-f", "Litera „f” spoza zakresu a–d (arkusz 1:250 000)"},
      {"M-34-A-a-b",
       "Zbędny tekst „-b” po godle „M-34-A-a” (arkusz 1:250 000 nie dzieli się dalej)"},
  };
  for (const auto& [text, reason] : refused) {
    const ops::DecodeResult decoded = ops::DecodeSheet(Scheme::k1992, text);
    EXPECT_FALSE(decoded.ok) << text;
    EXPECT_EQ(decoded.reason, reason);
  }
}

// The bounds of the sheets tile the outer sheet: each within it, the areas in
// degrees² adding up to its area, no sheet twice.
void ExpectTiling(const Sheet& outer, const std::vector<Sheet>& tiles) {
  double area = 0;
  std::vector<std::string> names;
  for (const Sheet& t : tiles) {
    EXPECT_GE(t.xmin, outer.xmin) << t.designation;
    EXPECT_LE(t.xmax, outer.xmax) << t.designation;
    EXPECT_GE(t.ymin, outer.ymin) << t.designation;
    EXPECT_LE(t.ymax, outer.ymax) << t.designation;
    area += (t.xmax - t.xmin) * (t.ymax - t.ymin);
    names.push_back(t.designation);
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
  const double outerArea = (outer.xmax - outer.xmin) * (outer.ymax - outer.ymin);
  EXPECT_NEAR(area, outerArea, 1e-12 * outerArea);
}

TEST(Sheet1992Levels, FamiliesOfTheNewLevels) {
  using Strings = std::vector<std::string>;
  // A 1:5000 sheet's children are its four 1:2500 quarters, exactly tiling it.
  const Sheet five = Decoded("N-34-130-D-d-2-3");
  const ops::Family fiveFamily = ops::FamilyOf(five);
  EXPECT_EQ(Names(fiveFamily.children), (Strings{"N-34-130-D-d-2-3-1", "N-34-130-D-d-2-3-2",
                                                 "N-34-130-D-d-2-3-3", "N-34-130-D-d-2-3-4"}));
  ExpectTiling(five, fiveFamily.children);
  const Sheet& first = fiveFamily.children[0];
  EXPECT_EQ(first.xmax, five.xmax);
  EXPECT_EQ(first.ymin, five.ymin);
  EXPECT_EQ(fiveFamily.children[3].xmin, five.xmin);
  EXPECT_EQ(fiveFamily.children[3].ymax, five.ymax);

  // A 1:2500 sheet: its parent, its four 1:1250 quarters, eight neighbours.
  const ops::Family quarter = ops::FamilyOf(Decoded("N-34-130-D-d-2-3-2"));
  ASSERT_TRUE(quarter.parent.has_value());
  EXPECT_EQ(quarter.parent->designation, "N-34-130-D-d-2-3");
  EXPECT_EQ(Names(quarter.children), (Strings{"N-34-130-D-d-2-3-2-1", "N-34-130-D-d-2-3-2-2",
                                              "N-34-130-D-d-2-3-2-3", "N-34-130-D-d-2-3-2-4"}));
  ExpectTiling(Decoded("N-34-130-D-d-2-3-2"), quarter.children);
  // Hand calculation: quarter 2 is the north-east corner of 1:5000 sheet 3,
  // so its neighbours to the north lie in sheet 1 (and 2 to the north-east),
  // those to the east in sheet 4.
  EXPECT_EQ(Names(quarter.neighbours),
            (Strings{"N-34-130-D-d-2-1-4", "N-34-130-D-d-2-2-3", "N-34-130-D-d-2-4-1",
                     "N-34-130-D-d-2-4-3", "N-34-130-D-d-2-3-4", "N-34-130-D-d-2-3-3",
                     "N-34-130-D-d-2-3-1", "N-34-130-D-d-2-1-3"}));
  EXPECT_EQ(quarter.directions, (Strings{"N", "NE", "E", "SE", "S", "SW", "W", "NW"}));

  // A 1:1250 sheet has no children; its neighbours cross the 1:5000 edges.
  const ops::Family lidar = ops::FamilyOf(Decoded("M-33-45-D-c-1-3-1-2"));
  ASSERT_TRUE(lidar.parent.has_value());
  EXPECT_EQ(lidar.parent->designation, "M-33-45-D-c-1-3-1");
  EXPECT_TRUE(lidar.children.empty());
  EXPECT_EQ(Names(lidar.neighbours),
            (Strings{"M-33-45-D-c-1-1-3-4", "M-33-45-D-c-1-1-4-3", "M-33-45-D-c-1-3-2-1",
                     "M-33-45-D-c-1-3-2-3", "M-33-45-D-c-1-3-1-4", "M-33-45-D-c-1-3-1-3",
                     "M-33-45-D-c-1-3-1-1", "M-33-45-D-c-1-1-3-3"}));

  // A 1:500 000 sheet divides into its four 1:250 000 sheets.
  const ops::Family half = ops::FamilyOf(Decoded("M-34-A"));
  EXPECT_EQ(Names(half.children), (Strings{"M-34-A-a", "M-34-A-b", "M-34-A-c", "M-34-A-d"}));
  ExpectTiling(Decoded("M-34-A"), half.children);
  const ops::Family twoFifty = ops::FamilyOf(Decoded("M-34-A-d"));
  ASSERT_TRUE(twoFifty.parent.has_value());
  EXPECT_EQ(twoFifty.parent->designation, "M-34-A");
  EXPECT_TRUE(twoFifty.children.empty());
  EXPECT_EQ(Names(twoFifty.neighbours), (Strings{"M-34-A-b", "M-34-B-a", "M-34-B-c", "M-34-D-a",
                                                 "M-34-C-b", "M-34-C-a", "M-34-A-c", "M-34-A-a"}));
}

TEST(Sheet1992Levels, TheIndexWalksDownToTheNewLevels) {
  // The sheets within a sheet at each new scale, by rows from the north-west.
  using Strings = std::vector<std::string>;
  const Sheet five = Decoded("M-34-87-C-b-1-1");
  const std::vector<Sheet> quarters = ops::grid::Within(five, 2500);
  EXPECT_EQ(Names(quarters), (Strings{"M-34-87-C-b-1-1-1", "M-34-87-C-b-1-1-2", "M-34-87-C-b-1-1-3",
                                      "M-34-87-C-b-1-1-4"}));
  const std::vector<Sheet> lidar = ops::grid::Within(five, 1250);
  ASSERT_EQ(lidar.size(), 16u);
  ExpectTiling(five, lidar);
  EXPECT_EQ(lidar[0].designation, "M-34-87-C-b-1-1-1-1");
  EXPECT_EQ(lidar[3].designation, "M-34-87-C-b-1-1-2-2");
  EXPECT_EQ(lidar[15].designation, "M-34-87-C-b-1-1-4-4");
  const std::vector<Sheet> twoFifty = ops::grid::Within(Decoded("N-34"), 250000);
  ASSERT_EQ(twoFifty.size(), 16u);
  ExpectTiling(Decoded("N-34"), twoFifty);
  EXPECT_EQ(twoFifty[0].designation, "N-34-A-a");
  EXPECT_EQ(twoFifty[2].designation, "N-34-B-a");
  // Walking the path: every level's sheets within the one above tile it.
  const std::vector<std::int32_t> path = ops::grid::PathTo(Scheme::k1992, 1250);
  Sheet current = Decoded("M-34");
  for (std::size_t k = 1; k < path.size(); ++k) {
    const std::vector<Sheet> within = ops::grid::Within(current, path[k]);
    ASSERT_FALSE(within.empty()) << path[k];
    current = within[within.size() / 2];
    EXPECT_EQ(current.scale, path[k]);
  }
  EXPECT_EQ(current.scale, 1250);
}

TEST(Sheet1992Levels, OutlinesInTheSheetsOwnSystemAndIn1992) {
  for (const LevelCase& c : kLevelCases) {
    SCOPED_TRACE(c.designation);
    const Sheet sheet = Decoded(c.designation);
    const std::vector<Point> own = ops::Outline(sheet, ops::OwnSystem(sheet));
    ASSERT_EQ(own.size(), 5u);
    EXPECT_EQ(own[0].a, sheet.xmin);
    EXPECT_EQ(own[0].b, sheet.ymin);
    EXPECT_EQ(own[2].a, sheet.xmax);
    EXPECT_EQ(own[2].b, sheet.ymax);
    // In the 1992 plane the ring is closed and its corners are the projected ones.
    const std::vector<Point> plane = ops::Outline(sheet, ops::MeasureSystem(sheet));
    ASSERT_GE(plane.size(), 5u);
    EXPECT_EQ(plane.front().a, plane.back().a);
    EXPECT_EQ(plane.front().b, plane.back().b);
    const double rho = 45 / std::atan(1.0);
    double X = 0, Y = 0;
    zazozo::Wgs84To1992(sheet.xmin / rho, sheet.ymin / rho, X, Y);
    EXPECT_NEAR(plane.front().a, X, 1e-3);
    EXPECT_NEAR(plane.front().b, Y, 1e-3);
  }
}

// Over random points of Poland: the sheet of a point at each scale holds it and
// is a child of the sheet of the coarser scale.
TEST(Sheet1992Levels, ThePointsSheetAtEachScaleHoldsItAndLiesInTheCoarserOne) {
  std::mt19937_64 g(2500);
  std::uniform_real_distribution<double> latitude(49.0, 54.8), longitude(14.2, 24.1);
  const std::vector<std::int32_t> scales = ops::SchemeScales(Scheme::k1992);
  for (int n = 0; n < 300; ++n) {
    const Point p{latitude(g), longitude(g)};
    for (const std::int32_t scale : scales) {
      const std::string name = SheetOf(scale, p, "wgs84");
      const Sheet sheet = Decoded(name);
      ASSERT_EQ(sheet.scale, scale) << name;
      ASSERT_TRUE(sheet.xmin < p.a && p.a <= sheet.xmax && sheet.ymin <= p.b && p.b < sheet.ymax)
          << name << " does not hold " << p.a << ", " << p.b;
      const std::int32_t parentScale = ops::grid::ParentScale(Scheme::k1992, scale);
      if (parentScale == 0) continue;
      const ops::Family family = ops::FamilyOf(sheet);
      ASSERT_TRUE(family.parent.has_value()) << name;
      ASSERT_EQ(family.parent->designation, SheetOf(parentScale, p, "wgs84")) << name;
      // And the parent counts it among its children (a 1:1 000 000 sheet's
      // children are its 1:100 000 sheets, the 1:500 000 ones are a branch of
      // their own).
      if (scale == 500000) continue;
      const std::vector<std::string> siblings = Names(ops::FamilyOf(*family.parent).children);
      ASSERT_NE(std::find(siblings.begin(), siblings.end(), name), siblings.end()) << name;
    }
  }
}

struct FileNameCase {
  const char* path;
  const char* designation;  // nullptr: refused
  const char* reason;       // part of the reason when refused
};

const FileNameCase kFileNames[] = {
    {"75026_1096632_M-33-45-D-c-1-3-1-2.laz", "M-33-45-D-c-1-3-1-2", nullptr},
    {"73233_1005452_N-34-130-D-d-2-3-2.asc", "N-34-130-D-d-2-3-2", nullptr},
    {"N-34-130-D-d-2-3-2.asc", "N-34-130-D-d-2-3-2", nullptr},
    {"/dane/lidar/2019/75026_1096632_M-33-45-D-c-1-3-1-2.laz", "M-33-45-D-c-1-3-1-2", nullptr},
    {"C:\\kafle\\N-34-130-D-d-2-3.tif", "N-34-130-D-d-2-3", nullptr},
    {"n-34-130-d-D-2-3-2_RGB.tif", "N-34-130-D-d-2-3-2", nullptr},
    {"M-34-A-a.tif.aux.xml", "M-34-A-a", nullptr},
    {"N-34-130-D-d-2-3-2 (1).asc", "N-34-130-D-d-2-3-2", nullptr},
    // The same sheet twice is one sheet.
    {"N-34-130-D-d-2-3-2/N-34-130-D-d-2-3-2.asc", "N-34-130-D-d-2-3-2", nullptr},
    {"75026_1096632.laz", nullptr, "nie ma godła arkusza układu 1992"},
    {"", nullptr, "nie ma godła arkusza układu 1992"},
    {"/dane/M-34-87/chmura.laz", nullptr, "nie ma godła arkusza układu 1992"},
    {"75026_1096632_M-33-45-D-c-1-3-1-9.laz", nullptr,
     "nie ma godła arkusza układu 1992 (Cyfra „9” spoza zakresu 1–4 (arkusz 1:1 250))"},
    {"N-34-130-D-d-2-3-2_N-34-130-D-d-2-3-1.asc", nullptr,
     "ma dwa godła układu 1992: N-34-130-D-d-2-3-2 i N-34-130-D-d-2-3-1"},
};

TEST(Sheet1992Levels, TheDesignationAFileNameCarries) {
  for (const FileNameCase& c : kFileNames) {
    SCOPED_TRACE(c.path);
    const ops::DecodeResult found = ops::DesignationInFileName(c.path);
    if (c.designation) {
      ASSERT_TRUE(found.ok) << found.reason;
      EXPECT_EQ(found.sheet.designation, c.designation);
      EXPECT_EQ(found.sheet.scheme, Scheme::k1992);
      EXPECT_EQ(found.sheet.xmin, Decoded(c.designation).xmin);
    } else {
      EXPECT_FALSE(found.ok);
      EXPECT_NE(found.reason.find(c.reason), std::string::npos) << found.reason;
    }
  }
}

}  // namespace
