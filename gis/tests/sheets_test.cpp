// Sheets of the 1965 and 2000 schemes as the layer sees them: decoding into a
// canonical sheet, outlines in the sheet's own system, and families.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gis/sheet_gis.h"
#include "platform/message_box.h"

namespace gis {
namespace {

std::vector<std::string> Names(const std::vector<Sheet>& sheets) {
  std::vector<std::string> names;
  for (const Sheet& s : sheets) names.push_back(s.designation);
  return names;
}

// Bounds from the sheet service's worked examples (the window's defaults).
TEST(DecodeSheet, WorkedExamplesWithScaleZoneAndCanonicalName) {
  struct Case {
    Scheme scheme;
    const char* text;
    const char* canonical;
    int zone, scale;
    double xmin, ymin, xmax, ymax;
  };
  const Case cases[] = {
      {Scheme::k1965, "343.441.254.2", "343.441.254.2", 3, 500, 5965250, 3511600, 5965500, 3512000},
      {Scheme::k1965, " 343.441. ", "343.441", 3, 10000, 5965000, 3504000, 5970000, 3512000},
      {Scheme::k1965, "343", "343", 3, 100000, 5960000, 3456000, 6000000, 3520000},
      {Scheme::k1965, "343.441.2", "343.441.2", 3, 5000, 5967500, 3508000, 5970000, 3512000},
      {Scheme::k2000, "7.209.22.23.3.2", "7.209.22.23.3.2", 7, 500, 5965250, 7511600, 5965500,
       7512000},
      {Scheme::k2000, "7.209.22.", "7.209.22", 7, 10000, 5965000, 7508000, 5970000, 7516000},
      {Scheme::k2000, "7.209.8", "7.209.08", 7, 10000, 5965000, 7396000, 5970000, 7404000},
  };
  for (const Case& c : cases) {
    const DecodeResult r = DecodeSheet(c.scheme, c.text);
    ASSERT_TRUE(r.ok) << c.text << ": " << r.reason;
    EXPECT_EQ(r.sheet.designation, c.canonical);
    EXPECT_EQ(r.sheet.zone, c.zone) << c.text;
    EXPECT_EQ(r.sheet.scale, c.scale) << c.text;
    EXPECT_EQ(r.sheet.xmin, c.xmin) << c.text;
    EXPECT_EQ(r.sheet.ymin, c.ymin) << c.text;
    EXPECT_EQ(r.sheet.xmax, c.xmax) << c.text;
    EXPECT_EQ(r.sheet.ymax, c.ymax) << c.text;
  }
}

TEST(DecodeSheet, FailuresAreReasonsNotExceptions) {
  const std::pair<Scheme, const char*> bad[] = {
      {Scheme::k1965, ""},
      {Scheme::k1965, "343.5"},
      {Scheme::k1965, "3.4"},
      {Scheme::k1965, "343.441.254."},
      {Scheme::k2000, "7.209.22.1.2"},
      {Scheme::k2000, "4.209.22"},
      {Scheme::k1965, "7.209.22"},
      {Scheme::k2000, "343.441"},
      {Scheme::k2000, "x"},
  };
  for (const auto& [scheme, text] : bad) {
    const DecodeResult r = DecodeSheet(scheme, text);
    EXPECT_FALSE(r.ok) << text;
    EXPECT_FALSE(r.reason.empty()) << text;
  }
  // A designation of the other scheme says so.
  EXPECT_NE(DecodeSheet(Scheme::k1965, "7.209.22").reason.find("2000"), std::string::npos);
  EXPECT_THROW(SheetOrThrow(Scheme::k2000, "343.441"), Error);
}

TEST(Outline, OwnSystemIsTheRectangleCornerForCorner) {
  for (const auto& [scheme, text] :
       {std::pair{Scheme::k1965, "343.441.254.2"}, std::pair{Scheme::k2000, "7.209.22"}}) {
    const Sheet s = SheetOrThrow(scheme, text);
    const std::vector<Point> ring = Outline(s, OwnSystem(s));
    ASSERT_EQ(ring.size(), 5u) << text;
    const Point expected[5] = {
        {s.xmin, s.ymin}, {s.xmin, s.ymax}, {s.xmax, s.ymax}, {s.xmax, s.ymin}, {s.xmin, s.ymin}};
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(ring[i].a, expected[i].a) << text << " vertex " << i;
      EXPECT_EQ(ring[i].b, expected[i].b) << text << " vertex " << i;
    }
  }
}

TEST(Outline, SharedEdgeHasTheSameVerticesFromBothSheets) {
  // Neighbours east and west of a line must not leave slivers between them.
  const Sheet west = SheetOrThrow(Scheme::k2000, "7.209.22");
  const Sheet east = SheetOrThrow(Scheme::k2000, "7.209.23");
  const CoordRef target = *ParseCoordRef("1992");
  const std::vector<Point> a =
      DensifyEdge(OwnSystem(west), target, {west.xmin, west.ymax}, {west.xmax, west.ymax});
  std::vector<Point> b =
      DensifyEdge(OwnSystem(east), target, {east.xmax, east.ymin}, {east.xmin, east.ymin});
  ASSERT_EQ(a.size(), b.size());
  // b runs north to south without its last vertex: compare a[i] with b reversed.
  for (std::size_t i = 1; i < a.size(); ++i) {
    EXPECT_EQ(a[i].a, b[a.size() - i].a);
    EXPECT_EQ(a[i].b, b[a.size() - i].b);
  }
}

// Regression: a geodetic point the router could not take into the 1992 plane
// came back as its own copy in radians and passed for a result.
TEST(TransformPoint, FailureOfTheRouterIsAFailure) {
  std::vector<std::string> messages;
  const auto previous =
      platform::SetMessageSink([&](const std::string& text) { messages.push_back(text); });
  Point out{};
  EXPECT_FALSE(TransformPoint(*ParseCoordRef("wgs84"), *ParseCoordRef("1992"), {52, 26}, out));
  EXPECT_TRUE(TransformPoint(*ParseCoordRef("wgs84"), *ParseCoordRef("1992"), {52, 24}, out));
  // A 1992 sheet east of 25 E (25.5-26 E) has no outline in the 1992 plane.
  EXPECT_THROW(Outline(SheetOrThrow(Scheme::k1992, "N-35-4"), *ParseCoordRef("1992")), Error);
  platform::SetMessageSink(previous);
  // The reason is the transformation's status, never a message on the sink.
  EXPECT_TRUE(messages.empty());
}

TEST(Family, ParentChildrenNeighboursByHand) {
  // 7.209.22: rows count northward, columns eastward (worked from the grid).
  Family f = FamilyOf(SheetOrThrow(Scheme::k2000, "7.209.22"));
  EXPECT_FALSE(f.parent.has_value());
  EXPECT_EQ(Names(f.neighbours),
            (std::vector<std::string>{"7.210.22", "7.210.23", "7.209.23", "7.208.23", "7.208.22",
                                      "7.208.21", "7.209.21", "7.210.21"}));
  ASSERT_EQ(f.children.size(), 4u + 25u);  // the 1:5000 quadrants and the 1:2000 cells
  EXPECT_EQ(f.children[0].designation, "7.209.22.1");
  EXPECT_EQ(f.children[3].designation, "7.209.22.4");
  EXPECT_EQ(f.children[4].designation, "7.209.22.01");
  EXPECT_EQ(f.children[28].designation, "7.209.22.25");

  f = FamilyOf(SheetOrThrow(Scheme::k1965, "343.441.254"));
  ASSERT_TRUE(f.parent.has_value());
  EXPECT_EQ(f.parent->designation, "343.441.25");
  EXPECT_EQ(Names(f.children), (std::vector<std::string>{"343.441.254.1", "343.441.254.2",
                                                         "343.441.254.3", "343.441.254.4"}));
  // 343.441.254 is the south-east 1:1000 quarter of cell 25, the south-east
  // cell of 343.441; east and south of it lie 343.442, 343.444 and 343.443.
  EXPECT_EQ(Names(f.neighbours),
            (std::vector<std::string>{"343.441.252", "343.442.211", "343.442.213", "343.444.011",
                                      "343.443.052", "343.443.051", "343.441.253", "343.441.251"}));
}

TEST(Family, The1992SchemeBringsItsOwn) {
  const Family f = FamilyOf(SheetOrThrow(Scheme::k1992, "m-34-087"));
  ASSERT_TRUE(f.parent.has_value());
  EXPECT_EQ(f.parent->designation, "M-34");
  EXPECT_EQ(Names(f.children),
            (std::vector<std::string>{"M-34-87-A", "M-34-87-B", "M-34-87-C", "M-34-87-D"}));
  // 87 is row 7, column 2 of the 12 x 12 numbering: all eight around it inside M-34.
  EXPECT_EQ(Names(f.neighbours),
            (std::vector<std::string>{"M-34-75", "M-34-76", "M-34-88", "M-34-100", "M-34-99",
                                      "M-34-98", "M-34-86", "M-34-74"}));
}

TEST(Family, GridCornerHasOnlyTheNeighboursInsideTheGrid) {
  // Row 0, column 0 of zone 3: nothing north or west of it.
  const Family f = FamilyOf(SheetOrThrow(Scheme::k1965, "300"));
  EXPECT_EQ(Names(f.neighbours), (std::vector<std::string>{"301", "311", "310"}));
  EXPECT_FALSE(f.parent.has_value());
  EXPECT_EQ(Names(f.children), (std::vector<std::string>{"300.1", "300.2", "300.3", "300.4"}));
}

TEST(Family, ChildrenTileTheirParent) {
  for (const auto& [scheme, text] :
       {std::pair{Scheme::k1965, "343.441"}, std::pair{Scheme::k1965, "343.4"},
        std::pair{Scheme::k2000, "7.209.22.23"}, std::pair{Scheme::k2000, "6.150.40"}}) {
    const Sheet parent = SheetOrThrow(scheme, text);
    const Family f = FamilyOf(parent);
    double area = 0;
    for (const Sheet& child : f.children) {
      EXPECT_GE(child.xmin, parent.xmin) << child.designation;
      EXPECT_LE(child.xmax, parent.xmax) << child.designation;
      EXPECT_GE(child.ymin, parent.ymin) << child.designation;
      EXPECT_LE(child.ymax, parent.ymax) << child.designation;
      ASSERT_TRUE(FamilyOf(child).parent.has_value()) << child.designation;
      EXPECT_EQ(FamilyOf(child).parent->designation, parent.designation);
      area += (child.xmax - child.xmin) * (child.ymax - child.ymin);
    }
    const double parentArea = (parent.xmax - parent.xmin) * (parent.ymax - parent.ymin);
    // The 1:10 000 sheet has two divisions, each of which tiles it.
    const double divisions = parent.scale == 10000 ? 2 : 1;
    EXPECT_EQ(area, divisions * parentArea) << text;
  }
}

// The 1942 systems by name and EPSG code, and the 3° strips' false eastings:
// the central meridian's point lies on the strip's false easting.
TEST(Systems1942, NamesCodesAndFalseEastings) {
  struct Case {
    const char* name;
    int epsg;
    double falseEasting;
  };
  const Case cases[] = {{"1942-6:15", 3333, 3500000}, {"1942:21", 3334, 4500000},
                        {"1942-3:15", 3329, 5500000}, {"1942-3:18", 3330, 6500000},
                        {"1942-3:21", 3331, 7500000}, {"EPSG:3332", 3332, 8500000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto ref = ParseCoordRef(c.name);
    ASSERT_TRUE(ref.has_value());
    EXPECT_EQ(EpsgCode(*ref), c.epsg);
    EXPECT_EQ(ParseCoordRef(CoordRefName(*ref)), ref);
    EXPECT_EQ(ParseCoordRef(std::to_string(c.epsg)), ref);
    Point out{};
    ASSERT_TRUE(TransformPoint(*ParseCoordRef("krasovsky"), *ref, {52, ref->meridian}, out));
    EXPECT_NEAR(out.b, c.falseEasting, 1e-6);
  }
  EXPECT_FALSE(ParseCoordRef("1942:18").has_value());
  EXPECT_FALSE(ParseCoordRef("1942:24").has_value());
  // Between two strips through the ellipsoid, and back.
  const Point start{5800000, 6600000};
  Point there{}, back{};
  ASSERT_TRUE(
      TransformPoint(*ParseCoordRef("1942-3:18"), *ParseCoordRef("1942-6:21"), start, there));
  ASSERT_TRUE(
      TransformPoint(*ParseCoordRef("1942-6:21"), *ParseCoordRef("1942-3:18"), there, back));
  EXPECT_NEAR(back.a, start.a, 0.001);
  EXPECT_NEAR(back.b, start.b, 0.001);
}

}  // namespace
}  // namespace gis
