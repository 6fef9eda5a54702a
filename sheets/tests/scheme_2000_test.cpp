// The 2000-system sheet scheme: decoding and encoding by worked values, the
// texts that fail or raise the conversion error, and our own rules for field
// widths, grid lines and points outside the grid.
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

// Worked values: the example sheet at every level, and the grid's own corners.
const DecodeCase kDecodeCases[] = {
    {"7.209.22", {5965000, 7508000, 5970000, 7516000}},         // 1:10 000
    {"7.209.22.", {5965000, 7508000, 5970000, 7516000}},        // a trailing "." is accepted
    {"7.209.22.3", {5965000, 7508000, 5967500, 7512000}},       // 1:5000
    {"7.209.22.23", {5965000, 7511200, 5966000, 7512800}},      // 1:2000
    {"7.209.22.23.3", {5965000, 7511200, 5965500, 7512000}},    // 1:1000
    {"7.209.22.23.3.2", {5965250, 7511600, 5965500, 7512000}},  // 1:500
    {"7.209.5", {5965000, 7372000, 5970000, 7380000}},          // one-digit column at the end
    {"7.209.05", {5965000, 7372000, 5970000, 7380000}},
    {"5.000.00", {4920000, 5332000, 4925000, 5340000}},  // the grid's first sheet
    // The grid's north-east corner: row 999 and column 83, the zone's last,
    // whose 1:500 sheets end at the zone's end. Formerly any column decoded,
    // 8.999.99.25.4.4 too; see zone_grid_test.cpp.
    {"8.999.83.23.3.2", {9915250, 8999600, 9915500, 9000000}},
};

TEST(SheetBoundsFromDesignation2000, DecodesEveryLevel) {
  for (const DecodeCase& c : kDecodeCases) {
    const sheet_test::Decoded decoded = Decode(7, c.designation);
    ASSERT_TRUE(decoded.bounds.has_value()) << c.designation;
    EXPECT_EQ(*decoded.bounds, c.expected) << c.designation;
  }
}

const char* const kRejected[] = {
    "",
    "7.209",  // no column
    "7.209.",
    "4.209.22",  // zone outside 5 to 8
    "9.209.22",
    "7.209.22.5",  // 1:5000 quadrant outside 1 to 4
    "7.209.22.0",
    "7.209.22.26",  // 1:2000 number outside 01 to 25
    "7.209.22.00",
    "7.209.5.23",         // the column field "5." is not all digits
    "7.99.22",            // the row field "99." is not all digits
    "7.0209.22",          // no "." after three row characters
    "7.209.223",          // no "." after the column
    "7.209.22.23.3.2.1",  // characters after the 1:500 quadrant
    "7.209.22.23.3.2.",
    "7.209.22.234",     // no "." after the 1:2000 number
    "7.209.22.23.34",   // no "." after the 1:1000 quadrant
    "7.209.22.23.5",    // 1:1000 quadrant outside 1 to 4
    "7.209.22.23.3.9",  // 1:500 quadrant outside 1 to 4
    "7.209.22.23x",     // a character neither digit nor "."
    " 7.209.22",
    "7",
    "7.",
    "7..",
    "77.209.22",
};

TEST(SheetBoundsFromDesignation2000, RejectsBadDesignations) {
  for (const char* designation : kRejected) {
    const sheet_test::Decoded decoded = Decode(7, designation);
    EXPECT_FALSE(decoded.bounds.has_value()) << designation;
    EXPECT_FALSE(decoded.error.has_value()) << designation << ": " << *decoded.error;
  }
}

struct ErrorCase {
  const char* designation;
  const char* read;
};

// The unguarded conversions: zone digit, 1:2000 number, quadrant characters.
const ErrorCase kErrorCases[] = {
    {".7.209.22", "."},      // a "." for the zone digit
    {"7.209.22..", "."},     // two "." after the column: a "." for the 1:5000 quadrant
    {"7.209.22.1.2", "1."},  // the 1:2000 field holds a "."
    {"7.209.22.23.", ""},    // the 1:1000 quadrant is missing
    {"7.209.22.23.3.", ""},  // the 1:500 quadrant is missing
    {"7.209.22.23..", "."},
};

TEST(SheetBoundsFromDesignation2000, RaisesTheConversionErrorInTheUnguardedFields) {
  for (const ErrorCase& c : kErrorCases) {
    const sheet_test::Decoded decoded = Decode(7, c.designation);
    ASSERT_TRUE(decoded.error.has_value()) << c.designation;
    EXPECT_EQ(*decoded.error, IntegerErrorText(c.read)) << c.designation;
  }
}

TEST(SheetBoundsFromDesignation2000, FailureAfterTheUpperLevelKeepsItsBounds) {
  Bounds b{};
  EXPECT_FALSE(
      uklad65::SheetBoundsFromDesignation2000("7.209.22.26", b.Xmin, b.Ymin, b.Xmax, b.Ymax));
  EXPECT_EQ(b, (Bounds{5965000, 7508000, 5970000, 7516000}));
}

// What a decoding that returns false or raises the conversion error leaves in
// the outputs: nothing before the row and the column are both read; after
// that the sheet of the last level read completely. Bounds of the levels from
// the worked example 7.209.22.23.3.2.
constexpr double kNone = sheet_test::kUntouched;
constexpr Bounds kNothing{kNone, kNone, kNone, kNone};
constexpr Bounds k7_209_22{5965000, 7508000, 5970000, 7516000};
constexpr Bounds k7_209_22_23{5965000, 7511200, 5966000, 7512800};
constexpr Bounds k7_209_22_23_3{5965000, 7511200, 5965500, 7512000};
constexpr Bounds k7_209_22_23_3_2{5965250, 7511600, 5965500, 7512000};

// Source: the decoding steps followed by hand on the worked example 7.209.22.23.3.2.
const sheet_test::LeftBehindCase kLeftBehind[] = {
    {".7.209.22", ".", kNothing},
    {"4.209.22", nullptr, kNothing},
    {"7.209", nullptr, kNothing},
    {"7.99.22", nullptr, kNothing},
    {"7.209.5.23", nullptr, kNothing},
    {"7.209.223", nullptr, k7_209_22},
    {"7.209.22..", ".", k7_209_22},
    {"7.209.22.5", nullptr, k7_209_22},
    {"7.209.22.1.2", "1.", k7_209_22},
    {"7.209.22.26", nullptr, k7_209_22},
    {"7.209.22.234", nullptr, k7_209_22_23},
    {"7.209.22.23.", "", k7_209_22_23},
    {"7.209.22.23.5", nullptr, k7_209_22_23},
    {"7.209.22.23.34", nullptr, k7_209_22_23_3},
    {"7.209.22.23.3.", "", k7_209_22_23_3},
    {"7.209.22.23.3.9", nullptr, k7_209_22_23_3},
    {"7.209.22.23.3.2.1", nullptr, k7_209_22_23_3_2},
};

TEST(SheetBoundsFromDesignation2000, FailureLeavesWhatWasWrittenBeforeIt) {
  for (const sheet_test::LeftBehindCase& c : kLeftBehind) sheet_test::ExpectLeftBehind(7, c);
}

struct EncodeCase {
  std::int32_t scale;
  double X;
  double Y;
  const char* designation;
};

constexpr double kExampleX = 5965251;
constexpr double kExampleY = 7511601;

const EncodeCase kEncodeCases[] = {
    // Worked values: the example point by scale.
    {100000, kExampleX, kExampleY, "7.209.22"},
    {10000, kExampleX, kExampleY, "7.209.22"},
    {6000, kExampleX, kExampleY, "7.209.22"},
    {5001, kExampleX, kExampleY, "7.209.22"},
    {5000, kExampleX, kExampleY, "7.209.22.3"},
    {4999, kExampleX, kExampleY, "7.209.22.23"},
    {4000, kExampleX, kExampleY, "7.209.22.23"},
    {2000, kExampleX, kExampleY, "7.209.22.23"},
    {1999, kExampleX, kExampleY, "7.209.22.23.3"},
    {1000, kExampleX, kExampleY, "7.209.22.23.3"},
    {999, kExampleX, kExampleY, "7.209.22.23.3.2"},
    {500, kExampleX, kExampleY, "7.209.22.23.3.2"},
    {100, kExampleX, kExampleY, "7.209.22.23.3.2"},
    {0, kExampleX, kExampleY, "7.209.22.23.3.2"},
    {-500, kExampleX, kExampleY, "7.209.22.23.3.2"},
    // The zone from the millions of Y.
    {10000, kExampleX, 5511601, "5.209.22"},
    {10000, kExampleX, 6511601, "6.209.22"},
    {10000, kExampleX, 8511601, "8.209.22"},
    {10000, kExampleX, 8999999, "8.209.83"},
    // A point on a sheet's west edge is in its western sub-sheets; on its east
    // edge in the next column.
    {500, kExampleX, 7508000, "7.209.22.21.3.1"},
    {10000, kExampleX, 7516000, "7.209.23"},
    // Our own rule (changes a former result): the row in three digits and the
    // column in two, so that the text decodes back. Formerly 7.209.8.23.4.1.
    {500, kExampleX, 7400000, "7.209.08.23.4.1"},
    {500, 4925000, 7400000, "7.000.08.03.2.1"},
    // Our own rule (changes a former result): a point on a horizontal grid line
    // belongs to the sheet south of it at every level. Formerly 7.209.22.5.
    {5000, 5965000, kExampleY, "7.208.22.1"},
    {2000, 5965000, kExampleY, "7.208.22.03"},
    {10000, 5970000, kExampleY, "7.209.22"},    // the north edge of the example sheet
    {2000, 5966000, kExampleY, "7.209.22.23"},  // the line between 18 and 23
    {1000, 5965500, kExampleY, "7.209.22.23.3"},
    {500, 5965250, kExampleY, "7.209.22.23.3.4"},
};

TEST(DesignationFromPoint2000, EncodesWorkedValues) {
  for (const EncodeCase& c : kEncodeCases) {
    EXPECT_EQ(uklad65::DesignationFromPoint2000(c.scale, c.X, c.Y), c.designation)
        << "scale " << c.scale << " X " << c.X << " Y " << c.Y;
  }
}

TEST(DesignationFromPoint2000, WritesNothingOutsideTheZonesOrTheGrid) {
  const struct {
    double X;
    double Y;
  } outside[] = {
      {kExampleX, 4999999.99},  // west of zone 5
      {kExampleX, 9000000},     // east of zone 8
      {kExampleX, 3511601},     // the window's default point
      {kExampleX, std::nan("")},
      // Our own rule: rows outside 0..999 and columns outside 0..99 have no
      // designation (formerly a negative or short row, or a column that named
      // the sheet of another).
      {4920000, kExampleY},    // the grid's south edge: row −1
      {4917500, kExampleY},    // south of the grid, once counted as row 0
      {9920000.5, kExampleY},  // north of row 999
      {-1e300, kExampleY},
      {std::nan(""), kExampleY},
      {kExampleX, 7331999.5},  // west of column 0, once counted as column 0
      {kExampleX, 7000000},
  };
  for (const auto& p : outside) {
    EXPECT_EQ(uklad65::DesignationFromPoint2000(500, p.X, p.Y), "") << p.X << " " << p.Y;
    EXPECT_EQ(uklad65::DesignationFromPoint2000(10000, p.X, p.Y), "") << p.X << " " << p.Y;
  }
  // The grid's extreme sheets are still written.
  EXPECT_EQ(uklad65::DesignationFromPoint2000(10000, 9920000, 7332000), "7.999.00");
  EXPECT_EQ(uklad65::DesignationFromPoint2000(10000, 4920000.5, 7332000), "7.000.00");
}

}  // namespace
