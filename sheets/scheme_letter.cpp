// The letter scheme (code 9): a grid of 1:2000 sheets of 1000 m × 1600 m with
// edges on whole multiples from (0, 0), each numbered 50·a + b by its row a and
// column b counted outward from the point X = −53000, Y = 329600; the 1:1000
// quadrant is a letter "A" to "D" and the 1:500 quadrant within it a suffix
// "-1" to "-4", e.g. "1070D-3". There is no decoding.
#include <cmath>
#include <string>

#include "sheets/sheet_grid.h"
#include "sheets/uklad65.h"

namespace uklad65 {
namespace {

// The sheets are counted from the lines X = −53 · 1000 and Y = 206 · 1600.
constexpr std::int64_t kNumberingRowLine = 53;
constexpr std::int64_t kNumberingColumnLine = 206;
// Sheets per numbered row.
constexpr std::int64_t kRowStride = 50;

// The 1:1000 letter and the 1:500 suffix of a quadrant, by [row][column].
constexpr const char* kQuadrantLetter[2][2] = {{"D", "C"}, {"B", "A"}};
constexpr const char* kQuadrantSuffix[2][2] = {{"-4", "-3"}, {"-2", "-1"}};

// How many sheets separate the sheet at grid index `index` from the numbering
// line `line`, counted outward from it from 0 on either side.
std::int64_t CountFromLine(std::int64_t index, std::int64_t line) {
  return index < line ? line - 1 - index : index - line;
}

}  // namespace

std::string DesignationFromPointLetter(std::int32_t Scale, double X, double Y) {
  double dX = 0;
  double dY = 0;
  SheetSize1965(2000, dX, dY);
  // The sheet's row counted southward and column eastward from (0, 0).
  const std::int32_t row = FloorInt((0 - X) / dX);
  const std::int32_t column = FloorInt(Y / dY);
  grid::SheetCorner corner{0 - row * dX, 0 + column * dY};
  // A point whose row or column does not fit in 32 bits (some 2·10^12 m out,
  // or not a number) lies in no sheet that could be named.
  if (!(X <= corner.north && X > corner.north - dX && Y >= corner.west && Y < corner.west + dY)) {
    return {};
  }

  // Our own rule: the number is that of the sheet that holds the point, also
  // for a point on the sheet's northern or western edge, as the letter and the
  // suffix are.
  const std::int64_t a = CountFromLine(row, kNumberingRowLine);
  const std::int64_t b = CountFromLine(column, kNumberingColumnLine);
  std::string text = std::to_string(kRowStride * a + b);
  if (Scale >= 2000) return text;

  SheetSize1965(1000, dX, dY);
  const grid::SubSheet quadrant = grid::Refine(corner, X, Y, dX, dY, grid::kQuadrantsPerSide);
  text += kQuadrantLetter[quadrant.row][quadrant.column];
  if (Scale >= 1000) return text;

  SheetSize1965(500, dX, dY);
  const grid::SubSheet half = grid::Refine(corner, X, Y, dX, dY, grid::kQuadrantsPerSide);
  return text + kQuadrantSuffix[half.row][half.column];
}

}  // namespace uklad65
