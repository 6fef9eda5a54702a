// The 1965 sheet scheme: decoding and encoding by worked values, the texts
// that fail or raise the conversion error, and the grid helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "sheets/tests/sheet_test_support.h"
#include "sheets/uklad65.h"

namespace {

using sheet_test::Bounds;
using sheet_test::Decode;
using sheet_test::IntegerErrorText;

struct DecodeCase {
  const char* designation;
  Bounds expected;
};

// Worked values: the window's default designation, cut after every level.
const DecodeCase kDecodeCases[] = {
    {"343", {5960000, 3456000, 6000000, 3520000}},            // 1:100 000
    {"343.4", {5960000, 3488000, 5980000, 3520000}},          // 1:50 000
    {"343.44", {5960000, 3504000, 5970000, 3520000}},         // 1:25 000
    {"343.441", {5965000, 3504000, 5970000, 3512000}},        // 1:10 000
    {"343.441.", {5965000, 3504000, 5970000, 3512000}},       // 1:10 000, trailing "."
    {"343.441.2", {5967500, 3508000, 5970000, 3512000}},      // 1:5 000
    {"343.441.25", {5965000, 3510400, 5966000, 3512000}},     // 1:2 000
    {"343.441.254", {5965000, 3511200, 5965500, 3512000}},    // 1:1 000
    {"343.441.254.2", {5965250, 3511600, 5965500, 3512000}},  // 1:500
    // Worked values from the grid origins: row 0 / column 0 of each zone.
    {"100", {5640000, 4352000, 5680000, 4416000}},
    {"200", {5960000, 4352000, 6000000, 4416000}},
    {"400", {5760000, 3520000, 5800000, 3584000}},
    {"599", {600000, 704000, 640000, 768000}},
    // The 1:2 000 cells at the corners of a 1:10 000 sheet.
    {"343.441.01", {5969000, 3504000, 5970000, 3505600}},
    {"343.441.05", {5969000, 3510400, 5970000, 3512000}},
    {"343.441.21", {5965000, 3504000, 5966000, 3505600}},
};

TEST(SheetBoundsFromDesignation1965, DecodesEveryLevel) {
  for (const DecodeCase& c : kDecodeCases) {
    const sheet_test::Decoded decoded = Decode(3, c.designation);
    ASSERT_TRUE(decoded.bounds.has_value()) << c.designation;
    EXPECT_EQ(*decoded.bounds, c.expected) << c.designation;
  }
}

TEST(SheetBoundsFromDesignation1965, ZoneComesFromTheDesignationNotTheCode) {
  // Code 3 with a designation of zone 1 decodes in zone 1 (grid origin 5680000, 4352000).
  EXPECT_EQ(Decode(3, "143").bounds, (Bounds{5480000, 4544000, 5520000, 4608000}));
  EXPECT_EQ(Decode(1, "343").bounds, Decode(3, "343").bounds);
}

// Texts that are not designations: false, no error.
const char* const kRejected[] = {
    "",
    " 343",  // a character neither digit nor "."
    "343 ",
    "343a",
    "643",  // zone digit outside 1 to 5
    "043",
    "3434",   // "." required after the 1:100 000 sheet
    "343.5",  // quadrant digit outside 1 to 4
    "343.0",
    "343.441254",  // "." required after the 1:10 000 quadrant
    "343.441.5",   // 1:5 000 quadrant outside 1 to 4
    "343.441.00",  // 1:2 000 number outside 01 to 25
    "343.441.26",
    "343.441.99",
    "343.441.254.5",   // 1:500 quadrant outside 1 to 4
    "343.441.2543",    // "." required after the 1:1 000 quadrant
    "343.441.254.21",  // characters after the 1:500 digit
    "343.441.254.2.",
};

TEST(SheetBoundsFromDesignation1965, RejectsBadDesignations) {
  for (const char* designation : kRejected) {
    const sheet_test::Decoded decoded = Decode(3, designation);
    EXPECT_FALSE(decoded.bounds.has_value()) << designation;
    EXPECT_FALSE(decoded.error.has_value()) << designation << ": " << *decoded.error;
  }
}

struct ErrorCase {
  const char* designation;
  const char* read;  // what the conversion error names
};

// Where a digit is required and the text ends or holds a ".".
const ErrorCase kErrorCases[] = {
    {"3", ""},              // the row digit is missing
    {"34", ""},             // the column digit is missing
    {".43", "."},           // a "." for the zone digit
    {"3.4", "."},           // a "." for the row digit
    {"343.", ""},           // the 1:50 000 digit is missing
    {"343.4.", "."},        // a "." for the 1:25 000 digit
    {"343.441..", "."},     // a "." for the 1:5 000 digit
    {"343.441.2.", "2."},   // the two-character 1:2 000 field holds a "."
    {"343.441.25.4", "."},  // a "." for the 1:1 000 digit
    {"343.441.254.", ""},   // the 1:500 digit is missing
};

TEST(SheetBoundsFromDesignation1965, RaisesTheConversionErrorWhereADigitIsMissing) {
  for (const ErrorCase& c : kErrorCases) {
    const sheet_test::Decoded decoded = Decode(3, c.designation);
    ASSERT_TRUE(decoded.error.has_value()) << c.designation;
    EXPECT_EQ(*decoded.error, IntegerErrorText(c.read)) << c.designation;
  }
}

TEST(SheetBoundsFromDesignation1965, FailureBeforeTheZoneLeavesTheOutputsUntouched) {
  for (const char* designation : {"", "643", "3x"}) {
    Bounds b{1, 2, 3, 4};
    EXPECT_FALSE(
        uklad65::SheetBoundsFromDesignation1965(designation, b.Xmin, b.Ymin, b.Xmax, b.Ymax));
    EXPECT_EQ(b, (Bounds{1, 2, 3, 4})) << designation;
  }
}

TEST(SheetBoundsFromDesignation1965, FailureAfterALevelKeepsThatLevel) {
  // Outputs narrow level by level and are not restored: "343.441.26" stops at 1:10 000.
  Bounds b{};
  EXPECT_FALSE(
      uklad65::SheetBoundsFromDesignation1965("343.441.26", b.Xmin, b.Ymin, b.Xmax, b.Ymax));
  EXPECT_EQ(b, (Bounds{5965000, 3504000, 5970000, 3512000}));
}

// What a decoding that returns false or raises the conversion error leaves in
// the outputs: nothing until the zone is known; then Xmax and Ymin from the
// zone's grid origin, moved by the row and the column digit as each is read;
// after that the sheet of the last level read completely. Bounds of the
// levels from the worked example 343.441.254.2.
constexpr double kNone = sheet_test::kUntouched;
constexpr Bounds k343{5960000, 3456000, 6000000, 3520000};
constexpr Bounds k343_4{5960000, 3488000, 5980000, 3520000};
constexpr Bounds k343_441{5965000, 3504000, 5970000, 3512000};
constexpr Bounds k343_441_25{5965000, 3510400, 5966000, 3512000};
constexpr Bounds k343_441_254{5965000, 3511200, 5965500, 3512000};
constexpr Bounds k343_441_254_2{5965250, 3511600, 5965500, 3512000};

// Source: the decoding steps followed by hand on the worked example 343.441.254.2.
const sheet_test::LeftBehindCase kLeftBehind[] = {
    {"", nullptr, {kNone, kNone, kNone, kNone}},
    {"643", nullptr, {kNone, kNone, kNone, kNone}},
    {".43", ".", {kNone, kNone, kNone, kNone}},
    // Zone 3's origin (6160000, 3264000), then row 4 moves Xmax 160000 south.
    {"3", "", {kNone, 3264000, 6160000, kNone}},
    {"3.4", ".", {kNone, 3264000, 6160000, kNone}},
    {"34", "", {kNone, 3264000, 6000000, kNone}},
    {"34.", ".", {kNone, 3264000, 6000000, kNone}},
    {"3434", nullptr, k343},
    {"343.", "", k343},
    {"343.5", nullptr, k343},
    {"343.4.", ".", k343_4},
    {"343.45", nullptr, k343_4},
    {"343.441254", nullptr, k343_441},
    {"343.441..", ".", k343_441},
    {"343.441.5", nullptr, k343_441},
    {"343.441.2.", "2.", k343_441},
    {"343.441.00", nullptr, k343_441},
    {"343.441.25.4", ".", k343_441_25},
    {"343.441.255", nullptr, k343_441_25},
    {"343.441.2543", nullptr, k343_441_254},
    {"343.441.254.", "", k343_441_254},
    {"343.441.254.5", nullptr, k343_441_254},
    {"343.441.254.21", nullptr, k343_441_254_2},
    {"343.441.254.2.", nullptr, k343_441_254_2},
};

TEST(SheetBoundsFromDesignation1965, FailureLeavesWhatWasWrittenBeforeIt) {
  for (const sheet_test::LeftBehindCase& c : kLeftBehind) sheet_test::ExpectLeftBehind(3, c);
}

struct EncodeCase {
  std::int32_t zone;
  std::int32_t scale;
  double X;
  double Y;
  const char* designation;
};

constexpr double kDefaultX = 5965251;  // the window's default point, zone 3
constexpr double kDefaultY = 3511601;

// Worked values: the default point by scale, and points on the grid's edges.
const EncodeCase kEncodeCases[] = {
    {3, 150000, kDefaultX, kDefaultY, "343"},
    {3, 100000, kDefaultX, kDefaultY, "343"},
    {3, 99999, kDefaultX, kDefaultY, "343.4"},
    {3, 75000, kDefaultX, kDefaultY, "343.4"},
    {3, 50000, kDefaultX, kDefaultY, "343.4"},
    {3, 30000, kDefaultX, kDefaultY, "343.44"},
    {3, 25000, kDefaultX, kDefaultY, "343.44"},
    {3, 20000, kDefaultX, kDefaultY, "343.441"},
    {3, 10000, kDefaultX, kDefaultY, "343.441"},
    {3, 5000, kDefaultX, kDefaultY, "343.441.4"},
    {3, 7000, kDefaultX, kDefaultY, "343.441.25"},
    {3, 4999, kDefaultX, kDefaultY, "343.441.25"},
    {3, 3000, kDefaultX, kDefaultY, "343.441.25"},
    {3, 2000, kDefaultX, kDefaultY, "343.441.25"},
    {3, 1500, kDefaultX, kDefaultY, "343.441.254"},
    {3, 1000, kDefaultX, kDefaultY, "343.441.254"},
    {3, 700, kDefaultX, kDefaultY, "343.441.254.2"},
    {3, 500, kDefaultX, kDefaultY, "343.441.254.2"},
    {3, 0, kDefaultX, kDefaultY, "343.441.254.2"},
    {3, -5, kDefaultX, kDefaultY, "343.441.254.2"},
    {3, std::numeric_limits<std::int32_t>::min(), kDefaultX, kDefaultY, "343.441.254.2"},
    {3, std::numeric_limits<std::int32_t>::max(), kDefaultX, kDefaultY, "343"},
    // The grid's north edge is in row 0, its west edge in column 0.
    {3, 500, 6160000, kDefaultY, "303.221.052.2"},
    {3, 500, kDefaultX, 3264000, "340.331.213.1"},
    // A point on a horizontal line belongs to the sheet south of it; on a
    // vertical line to the sheet east of it.
    {3, 100000, 6000000, 3456000, "343"},
    {3, 500, 5965250, 3511600, "343.441.254.4"},
    // Zones 1, 2, 4 and 5, from their grid origins (the north-west corner is in
    // the first sheet of every level).
    {1, 500, 5680000, 4352000, "100.111.011.1"},
    {2, 500, 6000000, 4352000, "200.111.011.1"},
    {4, 500, 5800000, 3520000, "400.111.011.1"},
    {5, 500, 1000000, 128000, "500.111.011.1"},
    // The grid's south-east corner: the last sheet of every level.
    {5, 500, 600000.01, 767999.99, "599.444.254.4"},
};

TEST(DesignationFromPoint1965, EncodesWorkedValues) {
  for (const EncodeCase& c : kEncodeCases) {
    EXPECT_EQ(uklad65::DesignationFromPoint(c.zone, c.scale, c.X, c.Y), c.designation)
        << "zone " << c.zone << " scale " << c.scale << " X " << c.X << " Y " << c.Y;
  }
}

// Our own rule (changes a former result): a point outside the 10 × 10 grid gets
// the empty text, not a designation with a negative or two-digit row or column
// that names no sheet. The zone-1 point used to give "1-14.342.041.1".
const EncodeCase kOutsideGrid[] = {
    {1, 500, 5690000, 4637000, ""},      // north of the grid: row −1
    {3, 500, 6160000.5, kDefaultY, ""},  // just north of the grid's north edge
    {3, 500, 5760000, kDefaultY, ""},    // the grid's south edge: row 10
    {3, 500, kDefaultX, 3263999.5, ""},  // just west of the grid: column −1
    {3, 500, kDefaultX, 3904000, ""},    // the grid's east edge: column 10
    {3, 500, 0, 0, ""},
    {3, 500, std::nan(""), kDefaultY, ""},
    {3, 500, kDefaultX, std::numeric_limits<double>::infinity(), ""},
    {3, 500, -1e300, kDefaultY, ""},  // beyond the 32-bit cell count
};

TEST(DesignationFromPoint1965, WritesNothingOutsideTheGrid) {
  for (const EncodeCase& c : kOutsideGrid) {
    EXPECT_EQ(uklad65::DesignationFromPoint1965(c.zone, c.scale, c.X, c.Y), "")
        << "zone " << c.zone << " X " << c.X << " Y " << c.Y;
  }
}

TEST(DesignationFromPoint1965, ZoneOutsideOneToFiveGivesTheEmptyText) {
  for (const std::int32_t zone : {0, 6, 7, -1, 100}) {
    EXPECT_EQ(uklad65::DesignationFromPoint1965(zone, 500, kDefaultX, kDefaultY), "") << zone;
  }
}

TEST(FloorInt, IsTheMathematicalFloor) {
  const struct {
    double x;
    std::int32_t floor;
  } cases[] = {
      {-2.0, -2},
      {-1.0, -1},
      {-0.5, -1},
      {-0.3, -1},
      {0.0, 0},
      {-0.0, 0},
      {0.5, 0},
      {1.0, 1},
      {2.7, 2},
      {2147483647.0, 2147483647},
      {-2147483648.0, std::numeric_limits<std::int32_t>::min()},
      {std::nextafter(-5.0, 0.0), -5},
      {std::nextafter(5.0, 0.0), 4},
  };
  for (const auto& c : cases) EXPECT_EQ(uklad65::FloorInt(c.x), c.floor) << c.x;
}

TEST(FloorInt, SaturatesBeyondThirtyTwoBits) {
  // Our choice where the count does not fit: the nearest limit, NaN the lower.
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  EXPECT_EQ(uklad65::FloorInt(1e20), kMax);
  EXPECT_EQ(uklad65::FloorInt(2147483648.0), kMax);
  EXPECT_EQ(uklad65::FloorInt(-2147483648.5), kMin);
  EXPECT_EQ(uklad65::FloorInt(-std::numeric_limits<double>::infinity()), kMin);
  EXPECT_EQ(uklad65::FloorInt(std::nan("")), kMin);
}

TEST(SheetSize1965, GivesTheSizeOfEachLevel) {
  const struct {
    std::int32_t scale;
    double dX;
    double dY;
  } cases[] = {
      {500, 250, 400},
      {1000, 500, 800},
      {2000, 1000, 1600},
      {5000, 2500, 4000},
      {10000, 5000, 8000},
      {25000, 10000, 16000},
      // Every other scale falls back to the 1:50 000 size.
      {50000, 20000, 32000},
      {100000, 20000, 32000},
      {0, 20000, 32000},
      {3000, 20000, 32000},
      {-500, 20000, 32000},
  };
  for (const auto& c : cases) {
    double dX = 0;
    double dY = 0;
    uklad65::SheetSize1965(c.scale, dX, dY);
    EXPECT_EQ(dX, c.dX) << c.scale;
    EXPECT_EQ(dY, c.dY) << c.scale;
  }
}

TEST(QuadrantStep1965, NarrowsToEachQuadrantAndConsumesItsDigit) {
  // The 1:100 000 sheet 343 divided into its 1:50 000 quadrants.
  const Bounds parent{5960000, 3456000, 6000000, 3520000};
  const struct {
    const char* text;
    Bounds expected;
  } cases[] = {
      {"1", {5980000, 3456000, 6000000, 3488000}},
      {"2", {5980000, 3488000, 6000000, 3520000}},
      {"3", {5960000, 3456000, 5980000, 3488000}},
      {"4x", {5960000, 3488000, 5980000, 3520000}},
  };
  for (const auto& c : cases) {
    Bounds b = parent;
    std::string remaining = c.text;
    EXPECT_TRUE(uklad65::QuadrantStep1965(remaining, 20000, 32000, b.Xmin, b.Ymin, b.Xmax, b.Ymax));
    EXPECT_EQ(b, c.expected) << c.text;
    EXPECT_EQ(remaining, std::string(c.text).substr(1));
  }
}

TEST(QuadrantStep1965, RefusesADigitOutsideOneToFourWithoutChangingTheSheet) {
  for (const char* text : {"0", "5", "9"}) {
    Bounds b{1, 2, 3, 4};
    std::string remaining = text;
    EXPECT_FALSE(
        uklad65::QuadrantStep1965(remaining, 20000, 32000, b.Xmin, b.Ymin, b.Xmax, b.Ymax));
    EXPECT_EQ(b, (Bounds{1, 2, 3, 4})) << text;
  }
}

TEST(QuadrantStep1965, RaisesTheConversionErrorForADotOrTheEnd) {
  for (const char* text : {"", ".", ".1"}) {
    Bounds b{};
    std::string remaining = text;
    try {
      uklad65::QuadrantStep1965(remaining, 20000, 32000, b.Xmin, b.Ymin, b.Xmax, b.Ymax);
      ADD_FAILURE() << "no error for '" << text << "'";
    } catch (const platform::ConvertError& error) {
      EXPECT_EQ(std::string(error.what()), IntegerErrorText(std::string(text).substr(0, 1)));
    }
  }
}

}  // namespace
