// The hemisphere/quarter scheme (8) and the letter scheme (9): worked values,
// edge cases and their helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "sheets/uklad65.h"

namespace {

struct EncodeCase {
  std::int32_t scale;
  double X;
  double Y;
  const char* designation;
};

const EncodeCase kQuarterCases[] = {
    // Worked values at the four scales.
    {500, 2100, 2500, "12 N2O2"},
    {1000, 2100, 2500, "9 N1-2O1-2"},
    {2000, 2100, 2500, "17 N1-4O1-4"},
    {5000, 2100, 2500, "21 N1-10O1-10"},
    {500, 4700, -2500, "24 N4W2"},
    {1000, 4700, -2500, "12 N3-4W1-2"},
    {2000, 4700, -2500, "9 N1-4W1-4"},
    {5000, 4700, -2500, "20 N1-10W1-10"},
    {500, -31163, 296648, "17 S21O149"},
    {1000, -31163, 296648, "6 S21-22O149-150"},
    {2000, -31163, 296648, "1 S21-24O149-152"},
    {5000, -31163, 296648, "5 S21-30O141-150"},
    // The axes: X = 0 and Y = 0 are "N" and "O", band 1.
    {500, 0, 0, "21 N1O1"},
    {500, -0.5, 0, "1 S1O1"},  // "S", band 1, row 0
    {500, -300, 0, "6 S1O1"},  // row 1
    {500, 300, 0, "16 N1O1"},  // row 3
    // Every other scale is taken as 1:500.
    {10000, 2100, 2500, "12 N2O2"},
    {250, 2100, 2500, "12 N2O2"},
    {0, 2100, 2500, "12 N2O2"},
    {-1000, 2100, 2500, "12 N2O2"},
};

TEST(DesignationFromPointQuarter, EncodesWorkedValues) {
  for (const EncodeCase& c : kQuarterCases) {
    EXPECT_EQ(uklad65::DesignationFromPoint(8, c.scale, c.X, c.Y), c.designation)
        << "scale " << c.scale << " X " << c.X << " Y " << c.Y;
  }
}

TEST(DesignationFromPointQuarter, WritesNothingWhereABandNumberDoesNotFit) {
  // Our own rule: a band number beyond 32 bits cannot be written.
  EXPECT_EQ(uklad65::DesignationFromPointQuarter(500, 1e13, 0), "");
  EXPECT_EQ(uklad65::DesignationFromPointQuarter(500, 0, -1e300), "");
  EXPECT_EQ(uklad65::DesignationFromPointQuarter(500, std::nan(""), 0), "");
  EXPECT_EQ(uklad65::DesignationFromPointQuarter(500, 0, std::numeric_limits<double>::infinity()),
            "");
}

TEST(SheetSizeQuarter, GivesTheSheetOfEachScale) {
  const struct {
    std::int32_t scale;
    double dX;
    double dY;
  } cases[] = {
      {500, 300, 400}, {1000, 600, 800},  {2000, 1200, 1600}, {5000, 3000, 4000},
      {0, 300, 400},   {10000, 300, 400}, {-1000, 300, 400},  {250, 300, 400},
  };
  for (const auto& c : cases) {
    double dX = 0;
    double dY = 0;
    uklad65::SheetSizeQuarter(c.scale, dX, dY);
    EXPECT_EQ(dX, c.dX) << c.scale;
    EXPECT_EQ(dY, c.dY) << c.scale;
  }
}

TEST(BandRangeText, NamesTheBlockOfTheBand) {
  const struct {
    std::int32_t n;
    std::int32_t scale;
    const char* text;
  } cases[] = {
      {2, 500, "2"},
      {7, 0, "7"},
      {1, 1000, "1-2"},
      {2, 1000, "1-2"},
      {3, 1000, "3-4"},
      {4, 2000, "1-4"},
      {5, 2000, "5-8"},
      {10, 5000, "1-10"},
      {11, 5000, "11-20"},
      {21, 5000, "21-30"},
      {149, 5000, "141-150"},
      // The last block of the 32-bit range does not overflow.
      {2147483647, 1000, "2147483647-2147483648"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(uklad65::BandRangeText(c.n, c.scale), c.text) << c.n << " " << c.scale;
  }
}

const EncodeCase kLetterCases[] = {
    // Worked values.
    {500, -31163, 296648, "1070D-3"},
    {1000, -31163, 296648, "1070D"},
    {1500, -31163, 296648, "1070D"},
    {2000, -31163, 296648, "1070"},
    {2500, -31163, 296648, "1070"},
    {0, -31163, 296648, "1070D-3"},
    {-7, -31163, 296648, "1070D-3"},
    {500, -31999, 297599, "1070A-1"},
    // Our own rule (changes a former result): a point on the sheet's northern
    // or western edge is numbered by the sheet that holds it, as its letter and
    // suffix are. Formerly 1121D-4.
    {500, -31000, 296000, "1070D-4"},
    {500, -31000, 296648, "1070D-3"},  // north edge only (formerly 1120)
    {500, -31163, 296000, "1070D-4"},  // west edge only (formerly 1071)
    // South of X = −53000 and east of Y = 329600 the edges agree already.
    {500, -54000, 331200, "51D-4"},
    {500, -54500, 331000, "50A-3"},
    // The sheet that touches the numbering point from the north-west.
    {500, -52999.5, 329599.5, "0A-1"},
    {500, -53000, 328000, "0D-4"},
};

TEST(DesignationFromPointLetter, EncodesWorkedValues) {
  for (const EncodeCase& c : kLetterCases) {
    EXPECT_EQ(uklad65::DesignationFromPoint(9, c.scale, c.X, c.Y), c.designation)
        << "scale " << c.scale << " X " << c.X << " Y " << c.Y;
  }
}

TEST(DesignationFromPointLetter, LettersAndSuffixesFollowTheQuadrants) {
  // Property: within one 1:2000 sheet (N = −31000, W = 296000) the centre of
  // each 1:500 quarter gets the letter of its 1:1000 quadrant and its suffix.
  const char* const letters[2][2] = {{"D", "C"}, {"B", "A"}};
  const char* const suffixes[2][2] = {{"-4", "-3"}, {"-2", "-1"}};
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 4; ++column) {
      const double X = -31000 - 125 - 250 * row;
      const double Y = 296000 + 200 + 400 * column;
      const std::string expected =
          std::string("1070") + letters[row / 2][column / 2] + suffixes[row % 2][column % 2];
      EXPECT_EQ(uklad65::DesignationFromPointLetter(500, X, Y), expected) << X << " " << Y;
    }
  }
}

TEST(DesignationFromPointLetter, APointJustAboveZeroStaysInItsSheet) {
  // Regression: 1000 − 1e−20 rounds to 1000, which would count the point two
  // 1:1000 rows down, past the sheet that holds it (row 0 < X ≤ 1000).
  EXPECT_EQ(uklad65::DesignationFromPointLetter(500, 1e-20, 0), "2855B-2");
  EXPECT_EQ(uklad65::DesignationFromPointLetter(500, 1e-20, -1e-20), "2856A-1");
}

TEST(DesignationFromPointLetter, WritesNothingWhereNoSheetCanBeNamed) {
  // Our own rule: a point whose sheet row or column does not fit in 32 bits.
  EXPECT_EQ(uklad65::DesignationFromPointLetter(500, 1e300, 0), "");
  EXPECT_EQ(uklad65::DesignationFromPointLetter(500, 0, -1e300), "");
  EXPECT_EQ(uklad65::DesignationFromPointLetter(500, std::nan(""), 0), "");
}

}  // namespace
