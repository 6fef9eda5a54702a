// The 1992 topographic sheet scheme on worked examples: decoding into exact
// bounds, what people type, encoding by latitude and longitude and by 1992
// plane point, the edge rule on lines, the family of a sheet, and the corners
// and outline in the 1992 plane.
//
// Every expected designation and bound below is a hand calculation from the
// scheme's division (4° × 6° bands and columns from the equator and 180° W,
// then 2 × 2, 12 × 12 numbered by rows from the north-west, and 2 × 2 thrice
// more); the steps are written beside the rows where they are not obvious.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "geodesy/zazozo.h"
#include "platform/message_box.h"
#include "sheets/sheet1992.h"

namespace uklad65 {
namespace {

// An angle in eighths of an arc-second, the unit of the exact bounds.
constexpr std::int64_t Arc(std::int64_t degrees, std::int64_t minutes = 0, double seconds = 0) {
  return (degrees * 3600 + minutes * 60) * 8 + static_cast<std::int64_t>(seconds * 8);
}

Sheet1992 Decoded(const std::string& designation) {
  const Sheet1992Decoding decoding = DecodeSheet1992(designation);
  EXPECT_TRUE(decoding.ok) << designation << ": " << decoding.reason;
  return decoding.sheet;
}

std::vector<std::string> Names(const std::vector<Sheet1992>& sheets) {
  std::vector<std::string> names;
  for (const Sheet1992& sheet : sheets) names.push_back(sheet.designation);
  return names;
}

// Records what the libraries show while it lives.
class RecordedMessages {
 public:
  RecordedMessages()
      : previous_(platform::SetMessageSink([this](const std::string& t) { texts_.push_back(t); })) {
  }
  ~RecordedMessages() { platform::SetMessageSink(previous_); }
  const std::vector<std::string>& texts() const { return texts_; }

 private:
  std::vector<std::string> texts_;
  platform::MessageSink previous_;
};

// --- Decoding -----------------------------------------------------------------

struct DecodingCase {
  const char* designation;
  std::int32_t scale;
  std::int64_t south8, north8, west8, east8;
};

// Hand calculation. M-34: band M (the 13th letter) is 48°–52° N, column 34 is
// 18°–24° E. Number 87 = 12 · 7 + 2 + 1: row 7 from the north (52° − 7 · 20′ =
// 49°40′ is its north edge), column 2 from the west (18° + 2 · 30′ = 19°).
// Then C (south-west), b (north-east), 1 (north-west), 1 (north-west).
const DecodingCase kDecodingCases[] = {
    {"M-34", 1000000, Arc(48), Arc(52), Arc(18), Arc(24)},
    {"M-34-A", 500000, Arc(50), Arc(52), Arc(18), Arc(21)},
    {"M-34-B", 500000, Arc(50), Arc(52), Arc(21), Arc(24)},
    {"M-34-C", 500000, Arc(48), Arc(50), Arc(18), Arc(21)},
    {"M-34-D", 500000, Arc(48), Arc(50), Arc(21), Arc(24)},
    {"M-34-87", 100000, Arc(49, 20), Arc(49, 40), Arc(19), Arc(19, 30)},
    {"M-34-87-C", 50000, Arc(49, 20), Arc(49, 30), Arc(19), Arc(19, 15)},
    {"M-34-87-C-b", 25000, Arc(49, 25), Arc(49, 30), Arc(19, 7, 30), Arc(19, 15)},
    {"M-34-87-C-b-1", 10000, Arc(49, 27, 30), Arc(49, 30), Arc(19, 7, 30), Arc(19, 11, 15)},
    {"M-34-87-C-b-1-1", 5000, Arc(49, 28, 45), Arc(49, 30), Arc(19, 7, 30), Arc(19, 9, 22.5)},
    {"M-34-87-C-b-1-4", 5000, Arc(49, 27, 30), Arc(49, 28, 45), Arc(19, 9, 22.5), Arc(19, 11, 15)},
    // The four corner sheets of the 12 × 12 numbering.
    {"M-34-1", 100000, Arc(51, 40), Arc(52), Arc(18), Arc(18, 30)},
    {"M-34-12", 100000, Arc(51, 40), Arc(52), Arc(23, 30), Arc(24)},
    {"M-34-133", 100000, Arc(48), Arc(48, 20), Arc(18), Arc(18, 30)},
    {"M-34-144", 100000, Arc(48), Arc(48, 20), Arc(23, 30), Arc(24)},
    // Warsaw's sheet: 139 = 12 · 11 + 6 + 1, 52°00′–52°20′ N, 21°00′–21°30′ E.
    {"N-34-139", 100000, Arc(52), Arc(52, 20), Arc(21), Arc(21, 30)},
    // The corners of the scheme: the equator at 180° W, 88° N at 180° E.
    {"A-1", 1000000, Arc(0), Arc(4), -Arc(180), -Arc(174)},
    {"V-60", 1000000, Arc(84), Arc(88), Arc(174), Arc(180)},
    {"A-1-133-C-c-3-3", 5000, Arc(0), Arc(0, 1, 15), -Arc(180), -Arc(179, 58, 7.5)},
    // The 1:250 000 quarters of M-34-A (50°–52° N, 18°–21° E): 1° × 1°30′.
    {"M-34-A-a", 250000, Arc(51), Arc(52), Arc(18), Arc(19, 30)},
    {"M-34-A-b", 250000, Arc(51), Arc(52), Arc(19, 30), Arc(21)},
    {"M-34-A-c", 250000, Arc(50), Arc(51), Arc(18), Arc(19, 30)},
    {"N-34-D-d", 250000, Arc(52), Arc(53), Arc(22, 30), Arc(24)},
    // The quarters of M-34-87-C-b-1-1 (49°28′45″–49°30′, 19°07′30″–19°09′22.5″):
    // 37.5″ × 56.25″, numbered 1 2 / 3 4; and the quarters of quarter 2.
    {"M-34-87-C-b-1-1-1", 2500, Arc(49, 29, 22.5), Arc(49, 30), Arc(19, 7, 30), Arc(19, 8, 26.25)},
    {"M-34-87-C-b-1-1-2", 2500, Arc(49, 29, 22.5), Arc(49, 30), Arc(19, 8, 26.25),
     Arc(19, 9, 22.5)},
    {"M-34-87-C-b-1-1-3", 2500, Arc(49, 28, 45), Arc(49, 29, 22.5), Arc(19, 7, 30),
     Arc(19, 8, 26.25)},
    {"M-34-87-C-b-1-1-4", 2500, Arc(49, 28, 45), Arc(49, 29, 22.5), Arc(19, 8, 26.25),
     Arc(19, 9, 22.5)},
    {"M-34-87-C-b-1-1-2-1", 1250, Arc(49, 29, 41.25), Arc(49, 30), Arc(19, 8, 26.25),
     Arc(19, 8, 54.375)},
    {"M-34-87-C-b-1-1-2-4", 1250, Arc(49, 29, 22.5), Arc(49, 29, 41.25), Arc(19, 8, 54.375),
     Arc(19, 9, 22.5)},
    // GUGiK's file names. N-34-130: 130 = 12 · 10 + 9 + 1, 52°20′–52°40′ N (row 10
    // from 56°), 22°30′–23°00′ E; D: 52°20′–52°30′, 22°45′–23°00′; d: 52°20′–52°25′,
    // 22°52′30″–23°00′; 2: 52°22′30″–52°25′, 22°56′15″–23°00′; 3: 52°22′30″–52°23′45″,
    // 22°56′15″–22°58′07.5″; 2: 52°23′07.5″–52°23′45″, 22°57′11.25″–22°58′07.5″.
    {"N-34-130-D-d-2-3-2", 2500, Arc(52, 23, 7.5), Arc(52, 23, 45), Arc(22, 57, 11.25),
     Arc(22, 58, 7.5)},
    // M-33-45: 45 = 12 · 3 + 8 + 1, 50°40′–51°00′ N, 16°00′–16°30′ E; D: 50°40′–50°50′,
    // 16°15′–16°30′; c: 50°40′–50°45′, 16°15′–16°22′30″; 1: 50°42′30″–50°45′,
    // 16°15′–16°18′45″; 3: 50°42′30″–50°43′45″, 16°15′–16°16′52.5″; 1: 50°43′07.5″–
    // 50°43′45″, 16°15′–16°15′56.25″; 2: 50°43′26.25″–50°43′45″, 16°15′28.125″–16°15′56.25″.
    {"M-33-45-D-c-1-3-1-2", 1250, Arc(50, 43, 26.25), Arc(50, 43, 45), Arc(16, 15, 28.125),
     Arc(16, 15, 56.25)},
};

TEST(Scheme1992Decoding, WorkedExamplesGiveExactBounds) {
  for (const DecodingCase& c : kDecodingCases) {
    SCOPED_TRACE(c.designation);
    const Sheet1992 sheet = Decoded(c.designation);
    EXPECT_EQ(sheet.designation, c.designation);
    EXPECT_EQ(sheet.scale, c.scale);
    EXPECT_EQ(sheet.south8, c.south8);
    EXPECT_EQ(sheet.north8, c.north8);
    EXPECT_EQ(sheet.west8, c.west8);
    EXPECT_EQ(sheet.east8, c.east8);
    // The degree values are the integer counts divided once.
    EXPECT_EQ(sheet.south, static_cast<double>(c.south8) / 28800);
    EXPECT_EQ(sheet.north, static_cast<double>(c.north8) / 28800);
    EXPECT_EQ(sheet.west, static_cast<double>(c.west8) / 28800);
    EXPECT_EQ(sheet.east, static_cast<double>(c.east8) / 28800);
  }
}

TEST(Scheme1992Decoding, DegreeBoundsOfTheFinestSheet) {
  // 49°28′45″ = 49.47916…°, 19°09′22.5″ = 19.15625° (a binary fraction: exact).
  const Sheet1992 sheet = Decoded("M-34-87-C-b-1-1");
  EXPECT_DOUBLE_EQ(sheet.south, 49 + 28.0 / 60 + 45.0 / 3600);
  EXPECT_EQ(sheet.north, 49.5);
  EXPECT_EQ(sheet.west, 19.125);
  EXPECT_EQ(sheet.east, 19.15625);
}

struct TypedCase {
  const char* typed;
  const char* canonical;
};

// What people type, and the canonical form: band, 1:500 000 and 1:50 000
// letters upper case, 1:25 000 letter lower case, no leading zeros.
const TypedCase kTypedCases[] = {
    {"m-34-87-c-B-1-1", "M-34-87-C-b-1-1"},
    {"M-34-087", "M-34-87"},
    {"M-34-0087-C", "M-34-87-C"},
    {"M-34-001", "M-34-1"},
    {"M-034", "M-34"},
    {"n-5", "N-5"},
    {"N-05-a", "N-5-A"},
    {"  M-34-87-C  ", "M-34-87-C"},
    {"\tM-34-87-C-b-1\r\n", "M-34-87-C-b-1"},
    {"m-34-d", "M-34-D"},
    {"v-60-144-d-D-4-4", "V-60-144-D-d-4-4"},
    {"m-34-a-A", "M-34-A-a"},
    {"N-034-0130-d-D-2-3-2", "N-34-130-D-d-2-3-2"},
    {" m-33-45-d-C-1-3-1-2\n", "M-33-45-D-c-1-3-1-2"},
};

TEST(Scheme1992Decoding, AcceptsWhatPeopleTypeAndGivesTheCanonicalForm) {
  for (const TypedCase& c : kTypedCases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(Decoded(c.typed), Decoded(c.canonical));
    EXPECT_EQ(Decoded(c.typed).designation, c.canonical);
  }
}

TEST(Scheme1992Decoding, FailureIsAResultWithAReason) {
  const Sheet1992Decoding decoding = DecodeSheet1992("M-34-145");
  EXPECT_FALSE(decoding.ok);
  EXPECT_EQ(decoding.reason, "Numer arkusza 1:100 000 „145” spoza zakresu 1–144");
  EXPECT_TRUE(decoding.sheet.designation.empty());
}

// --- Encoding -----------------------------------------------------------------

struct EncodingCase {
  const char* what;
  double latitude, longitude;
  const char* by_scale[7];  // kScalesDownTo5000
};

// The scales of the worked examples below: the 1:1 000 000 sheet's branches
// down to 1:5000 (the other levels have their own table).
constexpr std::int32_t kScalesDownTo5000[7] = {1000000, 500000, 100000, 50000, 25000, 10000, 5000};

// Hand calculation, for Warsaw's Palace of Culture (52.2318° N, 21.0060° E):
// band N (52°–56°), column 34; 500 000: south half, east half: D; 100 000: row
// (56° − 52.2318°) / 20′ = 11.3, column (21.006° − 18°) / 30′ = 6.01, so
// 12 · 11 + 6 + 1 = 139; the point is 13.908′ north of 52° and 0.36′ east of
// 21°: north half of 52°00′–52°20′ (A), south half of 52°10′–52°20′ (c), north
// half of 52°10′–52°15′ (1), north half of 52°12′30″–52°15′ (1), always in
// the western half.
const EncodingCase kWarsaw = {"Palace of Culture",
                              52.2318,
                              21.0060,
                              {"N-34", "N-34-D", "N-34-139", "N-34-139-A", "N-34-139-A-c",
                               "N-34-139-A-c-1", "N-34-139-A-c-1-1"}};

// Hand calculation, the edge rule: a point on 52° N belongs to the sheets
// south of it, so it lies on the north edge of M-34 and of its north-west
// sub-sheets; on 20° E it belongs to the sheet east of it (column 4 of M-34:
// 20°00′–20°30′, number 5).
const EncodingCase kOnParallelAndMeridian = {
    "52 N, 20 E",
    52.0,
    20.0,
    {"M-34", "M-34-A", "M-34-5", "M-34-5-A", "M-34-5-A-a", "M-34-5-A-a-1", "M-34-5-A-a-1-1"}};

// Hand calculation: the next double north of 52° is in N-34, in its southern
// row (56° − 52° = 12 rows of 20′: row 11, 11 · 12 + 4 + 1 = 137) and the
// southern halves below.
const EncodingCase kJustNorthOf52 = {"just north of 52 N, 20 E",
                                     std::nextafter(52.0, 90.0),
                                     20.0,
                                     {"N-34", "N-34-C", "N-34-137", "N-34-137-C", "N-34-137-C-c",
                                      "N-34-137-C-c-3", "N-34-137-C-c-3-3"}};

// Hand calculation: a point on 18° E at 50.1° N (50°06′) goes east, into M-34,
// row 5 (50°00′–50°20′), column 0: number 61; then south-west (C), 50°05′–50°10′
// north-west (a), south of 50°07′30″ (3), south of 50°06′15″ (3).
const EncodingCase kOn18East = {
    "50.1 N, on 18 E",
    50.1,
    18.0,
    {"M-34", "M-34-A", "M-34-61", "M-34-61-C", "M-34-61-C-a", "M-34-61-C-a-3", "M-34-61-C-a-3-3"}};

// Hand calculation: the next double west of 18° is in M-33 (12°–18°), its last
// column (11: 5 · 12 + 11 + 1 = 72) and the eastern halves below.
const EncodingCase kJustWestOf18 = {
    "50.1 N, just west of 18 E",
    50.1,
    std::nextafter(18.0, 0.0),
    {"M-33", "M-33-B", "M-33-72", "M-33-72-D", "M-33-72-D-b", "M-33-72-D-b-4", "M-33-72-D-b-4-4"}};

// Hand calculation: the corner 52° N, 18° E goes south and east: the
// north-west sheet of M-34 at every level.
const EncodingCase kCorner = {
    "52 N, 18 E",
    52.0,
    18.0,
    {"M-34", "M-34-A", "M-34-1", "M-34-1-A", "M-34-1-A-a", "M-34-1-A-a-1", "M-34-1-A-a-1-1"}};

TEST(Scheme1992Encoding, WorkedExamplesAtEveryScale) {
  for (const EncodingCase& c :
       {kWarsaw, kOnParallelAndMeridian, kJustNorthOf52, kOn18East, kJustWestOf18, kCorner}) {
    for (std::size_t level = 0; level < std::size(kScalesDownTo5000); ++level) {
      SCOPED_TRACE(testing::Message() << c.what << " at 1:" << kScalesDownTo5000[level]);
      EXPECT_EQ(DesignationFromGeodetic1992(kScalesDownTo5000[level], c.latitude, c.longitude),
                c.by_scale[level]);
      const std::optional<Sheet1992> sheet =
          SheetFromGeodetic1992(kScalesDownTo5000[level], c.latitude, c.longitude);
      ASSERT_TRUE(sheet.has_value());
      EXPECT_EQ(sheet->designation, c.by_scale[level]);
      EXPECT_EQ(*sheet, Decoded(c.by_scale[level]));
    }
  }
}

TEST(Scheme1992Encoding, PlanePointOfWarsaw) {
  // PROJ 9.1.1: echo "21.0060 52.2318" | cs2cs -f %.4f +proj=longlat
  // +ellps=GRS80 +to +proj=tmerc +lat_0=0 +lon_0=19 +k=0.9993 +x_0=500000
  // +y_0=-5300000 +ellps=GRS80 gives Y = 636952.4807, X = 486978.9441; the
  // point is far (over 100 m) from every sheet edge of the worked example.
  for (std::size_t level = 0; level < std::size(kScalesDownTo5000); ++level) {
    SCOPED_TRACE(kScalesDownTo5000[level]);
    EXPECT_EQ(DesignationFromPoint1992(kScalesDownTo5000[level], 486978.9441, 636952.4807),
              kWarsaw.by_scale[level]);
  }
}

struct EmptyCase {
  const char* what;
  std::int32_t scale;
  double latitude, longitude;
};

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

const EmptyCase kNoSheet[] = {
    {"on the equator (the sheet south of it is not in the scheme)", 100000, 0.0, 21.0},
    {"southern hemisphere", 100000, -10.0, 21.0},
    {"north of 88 N", 1000000, std::nextafter(88.0, 90.0), 21.0},
    {"the pole", 1000000, 90.0, 21.0},
    {"longitude below -180", 1000000, 52.0, std::nextafter(-180.0, -200.0)},
    {"longitude above 180", 1000000, 52.0, std::nextafter(180.0, 200.0)},
    {"latitude NaN", 1000000, kNaN, 21.0},
    {"longitude NaN", 1000000, 52.0, kNaN},
    {"latitude infinite", 1000000, kInfinity, 21.0},
    {"longitude infinite", 1000000, 52.0, -kInfinity},
    {"1:200 000 is not in the scheme", 200000, 52.2318, 21.006},
    {"1:1 000 is not in the scheme", 1000, 52.2318, 21.006},
    {"1:2 000 is not in the scheme", 2000, 52.2318, 21.006},
    {"between scales", 30000, 52.2318, 21.006},
    {"scale 0", 0, 52.2318, 21.006},
    {"negative scale", -5000, 52.2318, 21.006},
};

TEST(Scheme1992Encoding, PointsNoSheetNamesGetTheEmptyText) {
  for (const EmptyCase& c : kNoSheet) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(DesignationFromGeodetic1992(c.scale, c.latitude, c.longitude), "");
    EXPECT_FALSE(SheetFromGeodetic1992(c.scale, c.latitude, c.longitude).has_value());
  }
}

TEST(Scheme1992Encoding, EdgesOfTheScheme) {
  // Hand calculation: 88° N is the north edge of band V and belongs to it; the
  // smallest latitude above the equator is in band A; 180° E is the meridian
  // where column 1 begins, like 180° W.
  EXPECT_EQ(DesignationFromGeodetic1992(1000000, 88.0, 21.0), "V-34");
  EXPECT_EQ(DesignationFromGeodetic1992(5000, 88.0, -180.0), "V-1-1-A-a-1-1");
  EXPECT_EQ(DesignationFromGeodetic1992(1000000, std::numeric_limits<double>::denorm_min(), 21.0),
            "A-34");
  EXPECT_EQ(DesignationFromGeodetic1992(1000000, 10.0, 180.0), "C-1");
  EXPECT_EQ(DesignationFromGeodetic1992(1000000, 10.0, -180.0), "C-1");
  EXPECT_EQ(DesignationFromGeodetic1992(1000000, 10.0, std::nextafter(180.0, 0.0)), "C-60");
  EXPECT_EQ(DesignationFromGeodetic1992(1000000, 10.0, -0.0), "C-31");
  EXPECT_EQ(DesignationFromGeodetic1992(1000000, 10.0, -std::numeric_limits<double>::denorm_min()),
            "C-30");
}

TEST(Scheme1992Encoding, PlanePointsOutsideTheAreaGetTheEmptyText) {
  // Y = 0 at X = 500 000 is about 7.3° west of 19° E; the others are no points.
  const double kOutside[][2] = {{500000, 0},      {500000, 1000000}, {kNaN, 500000},
                                {500000, kNaN},   {1e300, 500000},   {500000, -1e300},
                                {kInfinity, 5e5}, {-2e7, 500000},    {5e5, 5e6}};
  for (const auto& p : kOutside) {
    SCOPED_TRACE(testing::Message() << p[0] << ", " << p[1]);
    RecordedMessages messages;
    EXPECT_EQ(DesignationFromPoint1992(100000, p[0], p[1]), "");
    EXPECT_TRUE(messages.texts().empty());
  }
  EXPECT_EQ(DesignationFromPoint1992(200000, 486978.9441, 636952.4807), "");
}

// The edge rule holds exactly for degree values on a line: multiples of 1/16°
// (3′45″, a line of every level's grid in latitude) and 1/32° (1′52.5″, a line of
// every level in longitude) are exact doubles.
TEST(Scheme1992Encoding, PointsOnLinesGoSouthAndEast) {
  for (std::int64_t sixteenths = 48 * 16; sixteenths <= 56 * 16; ++sixteenths) {
    const double latitude = static_cast<double>(sixteenths) / 16;
    for (std::int64_t thirty_seconds = 12 * 32; thirty_seconds <= 26 * 32; thirty_seconds += 7) {
      const double longitude = static_cast<double>(thirty_seconds) / 32;
      for (std::int32_t scale : kScales1992) {
        const std::optional<Sheet1992> sheet = SheetFromGeodetic1992(scale, latitude, longitude);
        ASSERT_TRUE(sheet.has_value());
        ASSERT_LT(sheet->south8, sixteenths * 1800) << sheet->designation;
        ASSERT_GE(sheet->north8, sixteenths * 1800) << sheet->designation;
        ASSERT_LE(sheet->west8, thirty_seconds * 900) << sheet->designation;
        ASSERT_GT(sheet->east8, thirty_seconds * 900) << sheet->designation;
        // From 1:5 000 down every such point lies on the north edge and the west edge.
        if (scale <= 5000) {
          ASSERT_EQ(sheet->north8, sixteenths * 1800);
          ASSERT_EQ(sheet->west8, thirty_seconds * 900);
        }
      }
    }
  }
}

// --- Family -------------------------------------------------------------------

TEST(Scheme1992Family, ParentsUpToTheMillionSheet) {
  // The parent's designation is the child's without its last field.
  const char* chain[] = {
      "M-34-87-C-b-1-1-2-4", "M-34-87-C-b-1-1-2", "M-34-87-C-b-1-1", "M-34-87-C-b-1",
      "M-34-87-C-b",         "M-34-87-C",         "M-34-87",         "M-34"};
  for (std::size_t k = 0; k + 1 < std::size(chain); ++k) {
    const std::optional<Sheet1992> parent = Parent1992(Decoded(chain[k]));
    ASSERT_TRUE(parent.has_value()) << chain[k];
    EXPECT_EQ(*parent, Decoded(chain[k + 1]));
  }
  EXPECT_FALSE(Parent1992(Decoded("M-34")).has_value());
  EXPECT_EQ(Parent1992(Decoded("M-34-C")), Decoded("M-34"));
  EXPECT_EQ(Parent1992(Decoded("M-34-C-d")), Decoded("M-34-C"));
}

TEST(Scheme1992Family, ChildrenInNumberingOrder) {
  const std::vector<std::string> million = Names(Children1992(Decoded("M-34")));
  ASSERT_EQ(million.size(), 144u);
  for (std::size_t k = 0; k < million.size(); ++k) {
    EXPECT_EQ(million[k], "M-34-" + std::to_string(k + 1));
  }
  using Strings = std::vector<std::string>;
  EXPECT_EQ(Names(Children1992(Decoded("M-34-87"))),
            (Strings{"M-34-87-A", "M-34-87-B", "M-34-87-C", "M-34-87-D"}));
  EXPECT_EQ(Names(Children1992(Decoded("M-34-87-C"))),
            (Strings{"M-34-87-C-a", "M-34-87-C-b", "M-34-87-C-c", "M-34-87-C-d"}));
  EXPECT_EQ(Names(Children1992(Decoded("M-34-87-C-b"))),
            (Strings{"M-34-87-C-b-1", "M-34-87-C-b-2", "M-34-87-C-b-3", "M-34-87-C-b-4"}));
  EXPECT_EQ(Names(Children1992(Decoded("M-34-87-C-b-1"))),
            (Strings{"M-34-87-C-b-1-1", "M-34-87-C-b-1-2", "M-34-87-C-b-1-3", "M-34-87-C-b-1-4"}));
  EXPECT_EQ(Names(Children1992(Decoded("M-34-87-C-b-1-1"))),
            (Strings{"M-34-87-C-b-1-1-1", "M-34-87-C-b-1-1-2", "M-34-87-C-b-1-1-3",
                     "M-34-87-C-b-1-1-4"}));
  EXPECT_EQ(Names(Children1992(Decoded("M-34-87-C-b-1-1-3"))),
            (Strings{"M-34-87-C-b-1-1-3-1", "M-34-87-C-b-1-1-3-2", "M-34-87-C-b-1-1-3-3",
                     "M-34-87-C-b-1-1-3-4"}));
  EXPECT_TRUE(Children1992(Decoded("M-34-87-C-b-1-1-3-1")).empty());
  EXPECT_EQ(Names(Children1992(Decoded("M-34-A"))),
            (Strings{"M-34-A-a", "M-34-A-b", "M-34-A-c", "M-34-A-d"}));
  EXPECT_TRUE(Children1992(Decoded("M-34-A-a")).empty());
  // Quarter 2 is north-east: same north edge as its parent, east half.
  const Sheet1992 second = Children1992(Decoded("M-34-87-C-b"))[1];
  EXPECT_EQ(second.north8, Arc(49, 30));
  EXPECT_EQ(second.west8, Arc(19, 11, 15));
}

TEST(Scheme1992Family, SheetsWithinBySheetRowsFromTheNorthWest) {
  using Strings = std::vector<std::string>;
  EXPECT_EQ(Names(SheetsWithin1992(Decoded("M-34"), 500000)),
            (Strings{"M-34-A", "M-34-B", "M-34-C", "M-34-D"}));
  // M-34-A is 6 × 6 1:100 000 sheets: rows 0-5, columns 0-5 of the numbering.
  const std::vector<std::string> hundred = Names(SheetsWithin1992(Decoded("M-34-A"), 100000));
  ASSERT_EQ(hundred.size(), 36u);
  EXPECT_EQ(hundred[0], "M-34-1");
  EXPECT_EQ(hundred[5], "M-34-6");
  EXPECT_EQ(hundred[6], "M-34-13");
  EXPECT_EQ(hundred[35], "M-34-66");
  EXPECT_EQ(Names(SheetsWithin1992(Decoded("M-34-87"), 25000)),
            (Strings{"M-34-87-A-a", "M-34-87-A-b", "M-34-87-B-a", "M-34-87-B-b",  //
                     "M-34-87-A-c", "M-34-87-A-d", "M-34-87-B-c", "M-34-87-B-d",  //
                     "M-34-87-C-a", "M-34-87-C-b", "M-34-87-D-a", "M-34-87-D-b",  //
                     "M-34-87-C-c", "M-34-87-C-d", "M-34-87-D-c", "M-34-87-D-d"}));
  EXPECT_EQ(SheetsWithin1992(Decoded("M-34"), 5000).size(), 192u * 192u);
  EXPECT_EQ(Names(SheetsWithin1992(Decoded("M-34-87"), 100000)), (Strings{"M-34-87"}));
  EXPECT_TRUE(SheetsWithin1992(Decoded("M-34-87"), 500000).empty());
  EXPECT_TRUE(SheetsWithin1992(Decoded("M-34-87"), 2000).empty());
  // A 1:250 000 sheet holds 3 × 3 1:100 000 sheets; no 1:100 000 sheet holds one.
  EXPECT_EQ(Names(SheetsWithin1992(Decoded("M-34-A-d"), 100000)),
            (Strings{"M-34-40", "M-34-41", "M-34-42", "M-34-52", "M-34-53", "M-34-54", "M-34-64",
                     "M-34-65", "M-34-66"}));
  EXPECT_TRUE(SheetsWithin1992(Decoded("M-34-87"), 250000).empty());
  EXPECT_EQ(Names(SheetsWithin1992(Decoded("M-34-87-C-b-1-1"), 1250)).size(), 16u);
  EXPECT_EQ(Names(SheetsWithin1992(Decoded("M-34-87-C-b-1-1"), 1250))[2], "M-34-87-C-b-1-1-2-1");
}

struct NeighbourCase {
  const char* sheet;
  std::vector<std::string> neighbours;  // north, then clockwise
};

// Hand calculation: the numbering runs 12 to a row, so north is −12 and
// south +12; across a 1:1 000 000 edge the row or column wraps to the far side
// of the next band or column.
const NeighbourCase kNeighbourCases[] = {
    {"M-34-87",
     {"M-34-75", "M-34-76", "M-34-88", "M-34-100", "M-34-99", "M-34-98", "M-34-86", "M-34-74"}},
    {"M-34-1",
     {"N-34-133", "N-34-134", "M-34-2", "M-34-14", "M-34-13", "M-33-24", "M-33-12", "N-33-144"}},
    {"M-34-A", {"N-34-C", "N-34-D", "M-34-B", "M-34-D", "M-34-C", "M-33-D", "M-33-B", "N-33-D"}},
    {"M-34-1-A-a-1-1",
     {"N-34-133-C-c-3-3", "N-34-133-C-c-3-4", "M-34-1-A-a-1-2", "M-34-1-A-a-1-4", "M-34-1-A-a-1-3",
      "M-33-12-B-b-2-4", "M-33-12-B-b-2-2", "N-33-144-D-d-4-4"}},
    {"M-34-87-C-b",
     {"M-34-87-A-d", "M-34-87-B-c", "M-34-87-D-a", "M-34-87-D-c", "M-34-87-C-d", "M-34-87-C-c",
      "M-34-87-C-a", "M-34-87-A-c"}},
    // Columns wrap round 180°.
    {"C-60", {"D-60", "D-1", "C-1", "B-1", "B-60", "B-59", "C-59", "D-59"}},
    {"C-1", {"D-1", "D-2", "C-2", "B-2", "B-1", "B-60", "C-60", "D-60"}},
    // Nothing south of the equator or north of 88° N.
    {"A-34", {"B-34", "B-35", "A-35", "A-33", "B-33"}},
    {"V-34", {"V-35", "U-35", "U-34", "U-33", "V-33"}},
    {"V-34-1-A-a-1-2",
     {"V-34-1-A-a-2-1", "V-34-1-A-a-2-3", "V-34-1-A-a-1-4", "V-34-1-A-a-1-3", "V-34-1-A-a-1-1"}},
};

TEST(Scheme1992Family, EightNeighboursAcrossMillionSheetEdges) {
  for (const NeighbourCase& c : kNeighbourCases) {
    SCOPED_TRACE(c.sheet);
    EXPECT_EQ(Names(Neighbours1992(Decoded(c.sheet))), c.neighbours);
  }
  EXPECT_EQ(Neighbour1992(Decoded("M-34-87"), Direction1992::SouthWest), Decoded("M-34-98"));
  EXPECT_FALSE(Neighbour1992(Decoded("A-34-144"), Direction1992::South).has_value());
  EXPECT_FALSE(Neighbour1992(Decoded("V-34-1"), Direction1992::NorthEast).has_value());
}

TEST(Scheme1992Family, ASheetThatIsNoSheetOfTheSchemeHasNoFamily) {
  Sheet1992 forged = Decoded("M-34-87");
  forged.west8 += 1;  // no longer on the grid
  Sheet1992 unknown_scale = Decoded("M-34-87");
  unknown_scale.scale = 200000;
  Sheet1992 beyond = Decoded("V-34");
  beyond.south8 += 4 * 28800;
  beyond.north8 += 4 * 28800;
  for (const Sheet1992& sheet : {forged, unknown_scale, beyond, Sheet1992{}}) {
    EXPECT_FALSE(Parent1992(sheet).has_value());
    EXPECT_TRUE(Children1992(sheet).empty());
    EXPECT_TRUE(SheetsWithin1992(sheet, 5000).empty());
    EXPECT_TRUE(Neighbours1992(sheet).empty());
    EXPECT_FALSE(Corners1992(sheet).has_value());
    EXPECT_TRUE(Outline1992(sheet, 100).empty());
    EXPECT_FALSE(InArea1992(sheet));
  }
}

// --- The 1992 plane -----------------------------------------------------------

TEST(Scheme1992Plane, CornersInOrderSouthWestCounterClockwise) {
  // M-34: 48°–52° N, 18°–24° E, the corners as the projection gives them.
  const Sheet1992 sheet = Decoded("M-34");
  const std::optional<std::array<PlanePoint1992, 4>> corners = Corners1992(sheet);
  ASSERT_TRUE(corners.has_value());
  const double rho = 45 / std::atan(1.0);
  const double geodetic[4][2] = {{48, 18}, {48, 24}, {52, 24}, {52, 18}};
  for (int k = 0; k < 4; ++k) {
    PlanePoint1992 expected{0, 0};
    zazozo::Wgs84To1992(geodetic[k][0] / rho, geodetic[k][1] / rho, expected.X, expected.Y);
    EXPECT_NEAR((*corners)[k].X, expected.X, 1e-6) << k;
    EXPECT_NEAR((*corners)[k].Y, expected.Y, 1e-6) << k;
  }
  // South below north, west left of east, in the plane too.
  EXPECT_LT((*corners)[0].X, (*corners)[3].X);
  EXPECT_LT((*corners)[0].Y, (*corners)[1].Y);
  // (52°, 21°) in the 1992 system is (461197.2429, 637253.1611), as the
  // projection's own tests hold it (PROJ agrees): the south-west corner of
  // Warsaw's 1:100 000 sheet.
  const std::optional<std::array<PlanePoint1992, 4>> warsaw = Corners1992(Decoded("N-34-139"));
  ASSERT_TRUE(warsaw.has_value());
  EXPECT_NEAR((*warsaw)[0].X, 461197.2429, 1e-4);
  EXPECT_NEAR((*warsaw)[0].Y, 637253.1611, 1e-4);
}

TEST(Scheme1992Plane, OnlySheetsWhollyInTheAreaHaveCorners) {
  RecordedMessages messages;
  // The projection refuses 13° E and 25° E themselves, so the sheets that touch
  // them are outside: M-33-3 is 13°00′–13°30′, M-35-2 is 24°30′–25°00′; the
  // 1:5 000 sheets one step inside are in.
  for (const char* inside : {"M-34", "M-33-4", "M-35-1", "N-33-3-A-a-1-2", "M-35-2-B-b-2-1"}) {
    SCOPED_TRACE(inside);
    EXPECT_TRUE(InArea1992(Decoded(inside)));
    EXPECT_TRUE(Corners1992(Decoded(inside)).has_value());
    EXPECT_FALSE(Outline1992(Decoded(inside), 500).empty());
  }
  for (const char* outside : {"M-33", "N-35", "M-33-3", "M-35-2", "N-33-3-A-a-1-1",
                              "M-35-2-B-b-2-2", "M-33-A", "M-35-B", "A-1"}) {
    SCOPED_TRACE(outside);
    EXPECT_FALSE(InArea1992(Decoded(outside)));
    EXPECT_FALSE(Corners1992(Decoded(outside)).has_value());
    EXPECT_TRUE(Outline1992(Decoded(outside), 500).empty());
  }
  EXPECT_TRUE(messages.texts().empty());
}

TEST(Scheme1992Plane, OutlineIsAClosedDensifiedRingThroughTheCorners) {
  const Sheet1992 sheet = Decoded("N-34-139");
  const std::array<PlanePoint1992, 4> corners = *Corners1992(sheet);
  constexpr double kStep = 100;
  const std::vector<PlanePoint1992> ring = Outline1992(sheet, kStep);
  ASSERT_GT(ring.size(), 1000u);  // edges of 37 km and 34 km at 100 m
  EXPECT_EQ(ring.front(), corners[0]);
  EXPECT_EQ(ring.back(), corners[0]);
  int corners_seen = 0;
  for (std::size_t k = 0; k + 1 < ring.size(); ++k) {
    EXPECT_LE(std::hypot(ring[k + 1].X - ring[k].X, ring[k + 1].Y - ring[k].Y), kStep * 1.001);
    for (int c = 1; c < 4; ++c) corners_seen += ring[k] == corners[c];
  }
  EXPECT_EQ(corners_seen, 3);
  // A step that is not a positive number gives the corners alone.
  for (double step : {0.0, -1.0, kNaN, kInfinity}) {
    const std::vector<PlanePoint1992> bare = Outline1992(sheet, step);
    ASSERT_EQ(bare.size(), 5u) << step;
    for (int c = 0; c < 4; ++c) EXPECT_EQ(bare[c], corners[c]);
    EXPECT_EQ(bare[4], corners[0]);
  }
}

}  // namespace
}  // namespace uklad65
