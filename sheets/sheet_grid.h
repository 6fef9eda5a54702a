// Grid arithmetic shared by the sheet schemes of this folder (not part of the
// public interface): reading the numeric fields of a designation, and refining
// a point's sheet by one level of a grid. Coordinates are metres, X the
// northing and Y the easting.
#pragma once

#include <cstdint>
#include <string>

namespace uklad65::grid {

// The 1:2000 level divides a 1:10 000 sheet into 5 × 5 cells.
inline constexpr std::int32_t kCellsPerSide = 5;
// Every other level divides its parent 2 × 2 into quadrants.
inline constexpr std::int32_t kQuadrantsPerSide = 2;

// True when the text is not empty and holds only the digits 0-9 and ".", the
// only characters a decodable designation has.
bool IsDesignationText(const std::string& text);

// Converts the first `count` characters of `remaining` (fewer where the text
// is shorter) with the integer conversion and removes them. A "." among them or
// an empty field raises platform::ConvertError naming exactly what was read.
std::int32_t ReadNumber(std::string& remaining, std::size_t count);

// Removes a leading "." and says whether there was one.
bool ConsumeDot(std::string& remaining);

// The north-west corner of the sheet being refined, in metres.
struct SheetCorner {
  double north;
  double west;
};

// Which sub-sheet of the sheet holds a point: row counted southward from the
// north edge, column eastward from the west edge, both from 0.
struct SubSheet {
  std::int32_t row;
  std::int32_t column;
};

// Divides the sheet whose north-west corner is `corner` into `divisions` ×
// `divisions` sub-sheets of dX × dY and returns the one that holds (X, Y) under
// Xmin < X ≤ Xmax, Ymin ≤ Y < Ymax; moves `corner` to that sub-sheet. The point
// must lie in the sheet; a rounding of the differences never carries it past
// the sheet's last row or column.
SubSheet Refine(SheetCorner& corner, double X, double Y, double dX, double dY,
                std::int32_t divisions);

// Refine with the sheet size of `scale` from SheetSize1965.
SubSheet RefineToScale(SheetCorner& corner, double X, double Y, std::int32_t scale,
                       std::int32_t divisions);

// QuadrantStep1965 with the sheet size of `scale` from SheetSize1965.
bool QuadrantStepToScale(std::string& remaining, std::int32_t scale, double& Xmin, double& Ymin,
                         double& Xmax, double& Ymax);

// Narrows the running sheet to 1:2000 cell `cell` (1 to 25, counted by rows from
// the north-west) of its 5 × 5 division; false, with nothing changed, for any
// other number.
bool CellStep(std::int32_t cell, double& Xmin, double& Ymin, double& Xmax, double& Ymax);

// The quadrant digit 2·row + column + 1: 1 north-west, 2 north-east,
// 3 south-west, 4 south-east.
std::string QuadrantText(SubSheet quadrant);

// The 5 × 5 cell number 5·row + column + 1 with at least two digits ("%2.2d").
std::string CellText(SubSheet cell);

// Appends value (>= 0) in decimal, zero-padded to at least `width` digits.
void AppendPadded(std::string& text, std::int64_t value, int width);

}  // namespace uklad65::grid
