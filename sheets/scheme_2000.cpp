// The sheet scheme of the 2000 system: decoding a designation such as
// "7.209.22.23.3.2" into the plane coordinates (metres) that bound its sheet,
// and encoding a point and a scale denominator into the designation of the
// sheet that holds it. Exact: every bound is a whole number of metres.
//
// Each zone (5 to 8, the millions digit of Y) has a grid of 1:10 000 sheets of
// 5 km × 8 km: rows count northward from X = 4 920 000, columns eastward from
// Y = zone · 1 000 000 + 332 000. A 1:10 000 sheet divides either into
// quadrants (1:5000) or into 5 × 5 cells (1:2000, numbered 01 to 25), and a
// 1:2000 cell into quadrants twice more (1:1000, 1:500).
//
// The zone's grid is rows 0 to 999 (what three digits write, up to
// X = 9 920 000) and, at every level, the sheets whose west edge lies in the
// zone (Y below (zone + 1) · 1 000 000): columns 0 to 83 of 1:10 000, the last
// of them reaching 4 km past the zone's end. These are exactly the sheets the
// encoding names for the points of the zone; the decoding refuses every other
// sheet, such as column 84 to 99 or the eastern 1:5000 quadrants of column 83.
#include <cmath>
#include <string>

#include "sheets/sheet_grid.h"
#include "sheets/uklad65.h"

namespace uklad65 {
namespace {

// The south-west corner of every zone's 1:10 000 grid: X, and Y less the zone's
// millions.
constexpr double kGridSouth = 4920000;
constexpr double kGridWestInZone = 332000;
constexpr double kZoneWidth = 1000000;  // the zone base is zone · kZoneWidth
constexpr std::int32_t kFirstZone = 5;
constexpr std::int32_t kLastZone = 8;
// The 1:10 000 sheet.
constexpr double kRowHeight = 5000;
constexpr double kColumnWidth = 8000;
// The designation writes the row in three digits and the column in two.
constexpr std::int32_t kRows = 1000;
constexpr std::int32_t kColumns = 100;

// The eastings of a zone: zone · 1 000 000 ≤ Y < (zone + 1) · 1 000 000.
bool ZoneHolds(std::int32_t zone, double Y) {
  return Y >= kZoneWidth * zone && Y < kZoneWidth * (zone + 1);
}

// A sheet of the zone's grid has its west edge in the zone: the encoding puts
// a point of the zone into a sheet whose west edge lies at or west of it, and
// never west of the grid's first column.
bool OnZoneGrid(std::int32_t zone, double Ymin) {
  return ZoneHolds(zone, Ymin);
}

// Narrows the running sheet by one level with `step` (which reads its field
// from the designation) and keeps the narrower sheet only where it is still on
// the zone's grid. On false the four bounds are unchanged.
template <typename Step>
bool StepOnZoneGrid(std::int32_t zone, double& Xmin, double& Ymin, double& Xmax, double& Ymax,
                    Step step) {
  double xmin = Xmin, ymin = Ymin, xmax = Xmax, ymax = Ymax;
  if (!step(xmin, ymin, xmax, ymax) || !OnZoneGrid(zone, ymin)) return false;
  Xmin = xmin;
  Ymin = ymin;
  Xmax = xmax;
  Ymax = ymax;
  return true;
}

// The field count of the upper levels, as the scheme has always formed it:
// whole kilometres cut toward zero, less the grid origin in kilometres, over
// the sheet size in kilometres, cut toward zero. `metres` lies within the grid,
// so every count fits.
std::int64_t TruncatedField(double metres, std::int64_t kilometres_origin,
                            double kilometres_per_sheet) {
  const std::int64_t kilometres = static_cast<std::int64_t>(std::trunc(metres / 1000));
  return static_cast<std::int64_t>(
      std::trunc(static_cast<double>(kilometres - kilometres_origin) / kilometres_per_sheet));
}

// A cell count put right where it names a sheet that does not hold the point
// (the point lies on the sheet's first edge, which belongs to the neighbour).
std::int64_t HoldingRow(double X, std::int64_t row) {
  if (X <= kGridSouth + kRowHeight * static_cast<double>(row)) return row - 1;
  if (X > kGridSouth + kRowHeight * static_cast<double>(row + 1)) return row + 1;
  return row;
}

std::int64_t HoldingColumn(double y_in_zone, std::int64_t column) {
  if (y_in_zone < kGridWestInZone + kColumnWidth * static_cast<double>(column)) return column - 1;
  if (y_in_zone >= kGridWestInZone + kColumnWidth * static_cast<double>(column + 1)) {
    return column + 1;
  }
  return column;
}

}  // namespace

std::string DesignationFromPoint2000(std::int32_t Scale, double X, double Y) {
  std::int32_t zone = kFirstZone;
  while (zone <= kLastZone && !ZoneHolds(zone, Y)) ++zone;
  if (zone > kLastZone) return {};  // no zone holds Y
  const double zone_base = kZoneWidth * zone;
  const double y_in_zone = Y - zone_base;

  // Our own rule: a point outside the zone's grid (rows 0..999, from the grid's
  // first column to the zone's end) has no designation, so the encoding writes
  // none rather than a text that names no sheet. Tested before any count is
  // formed, so every count below is small.
  if (!(X > kGridSouth && X <= kGridSouth + kRowHeight * kRows)) return {};
  if (!(y_in_zone >= kGridWestInZone)) return {};  // columns end within the zone, below 100

  // Our own rule: a point on a horizontal grid line belongs to the sheet south
  // of it, at this level as at every lower one (Xmin < X ≤ Xmax,
  // Ymin ≤ Y < Ymax), as in the 1965 scheme; the truncated count alone would
  // put it into the sheet north of the line. So no quadrant 5 or 6 and no
  // 1:2000 number 26 to 30 is ever written.
  const std::int64_t row = HoldingRow(
      X, TruncatedField(X, static_cast<std::int64_t>(kGridSouth / 1000), kRowHeight / 1000));
  const std::int64_t column = HoldingColumn(
      y_in_zone, TruncatedField(y_in_zone, static_cast<std::int64_t>(kGridWestInZone / 1000),
                                kColumnWidth / 1000));
  if (row < 0 || row >= kRows || column < 0 || column >= kColumns) return {};

  // Our own rule: the row is written with three digits and the column with
  // two, zero-padded, the widths the decoding reads, so that every designation
  // written here decodes back (7.209.08.23.4.1, not 7.209.8.23.4.1).
  std::string text;
  text.reserve(24);
  grid::AppendPadded(text, zone, 1);
  text += '.';
  grid::AppendPadded(text, row, 3);
  text += '.';
  grid::AppendPadded(text, column, 2);
  if (Scale > 5000) return text;

  grid::SheetCorner corner{
      kGridSouth + kRowHeight * static_cast<double>(row + 1),
      zone_base + kGridWestInZone + kColumnWidth * static_cast<double>(column)};
  if (Scale == 5000)
    return text + '.' +
           grid::QuadrantText(grid::RefineToScale(corner, X, Y, 5000, grid::kQuadrantsPerSide));
  // Every other scale of 5000 or less skips the 1:5000 level.
  text += '.' + grid::CellText(grid::RefineToScale(corner, X, Y, 2000, grid::kCellsPerSide));
  if (Scale >= 2000) return text;
  text +=
      '.' + grid::QuadrantText(grid::RefineToScale(corner, X, Y, 1000, grid::kQuadrantsPerSide));
  if (Scale >= 1000) return text;
  return text + '.' +
         grid::QuadrantText(grid::RefineToScale(corner, X, Y, 500, grid::kQuadrantsPerSide));
}

bool SheetBoundsFromDesignation2000(const std::string& designation, double& Xmin, double& Ymin,
                                    double& Xmax, double& Ymax) {
  if (!grid::IsDesignationText(designation)) return false;
  std::string remaining = designation;
  const std::int32_t zone = grid::ReadNumber(remaining, 1);  // a leading "." raises
  if (zone < kFirstZone || zone > kLastZone) return false;
  if (!grid::ConsumeDot(remaining) || remaining.empty()) return false;

  // Row (three characters) and column (two, or one at the end of the text):
  // a field that is not all digits makes the designation bad, not an error.
  std::int32_t row = 0;
  std::int32_t column = 0;
  try {
    row = grid::ReadNumber(remaining, 3);
    if (!grid::ConsumeDot(remaining) || remaining.empty()) return false;
    column = grid::ReadNumber(remaining, 2);
  } catch (const platform::ConvertError&) {
    return false;
  }

  // A column past the zone's end (84 to 99) names no sheet of the zone's grid:
  // refused here, before any output is written or any later field is read.
  const double west = kZoneWidth * zone + kGridWestInZone + kColumnWidth * column;
  if (!OnZoneGrid(zone, west)) return false;
  Xmax = kGridSouth + kRowHeight * (row + 1);
  Ymin = west;
  Xmin = Xmax - kRowHeight;
  Ymax = Ymin + kColumnWidth;
  if (remaining.empty()) return true;
  if (!grid::ConsumeDot(remaining)) return false;
  if (remaining.empty()) return true;  // a single "." may end a 1:10 000 designation

  // Below the 1:10 000 level only column 83 can leave the zone: its sheets east
  // of the zone's end are refused as they are read, and leave the bounds of the
  // level above.
  const auto quadrant = [&remaining](std::int32_t scale) {
    return [&remaining, scale](double& xmin, double& ymin, double& xmax, double& ymax) {
      return grid::QuadrantStepToScale(remaining, scale, xmin, ymin, xmax, ymax);
    };
  };
  if (remaining.size() == 1) {  // one character: a 1:5000 quadrant
    return StepOnZoneGrid(zone, Xmin, Ymin, Xmax, Ymax, quadrant(5000));
  }

  const std::int32_t cell = grid::ReadNumber(remaining, 2);  // a "." in it raises
  if (!StepOnZoneGrid(zone, Xmin, Ymin, Xmax, Ymax,
                      [cell](double& xmin, double& ymin, double& xmax, double& ymax) {
                        return grid::CellStep(cell, xmin, ymin, xmax, ymax);
                      })) {
    return false;
  }
  if (remaining.empty()) return true;

  // The 1:1000 and 1:500 quadrants, each after a "."; an empty quadrant field
  // raises the conversion error inside the step.
  for (const std::int32_t scale : {1000, 500}) {
    if (!grid::ConsumeDot(remaining)) return false;
    if (!StepOnZoneGrid(zone, Xmin, Ymin, Xmax, Ymax, quadrant(scale))) return false;
    if (remaining.empty()) return true;
  }
  return false;  // nothing may follow the 1:500 quadrant
}

}  // namespace uklad65
