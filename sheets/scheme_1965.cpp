// The sheet scheme of the 1965 system, zones 1 to 5: decoding a designation
// such as "343.441.254.2" into the plane coordinates (metres) that bound its
// sheet, and encoding a point and a scale denominator into the designation of
// the sheet that holds it. Exact: every bound is a whole number of metres.
//
// Each zone has a grid of 10 × 10 sheets of 1:100 000 (40 km × 64 km) hung from
// its north-west corner; a 1:100 000 sheet divides into quadrants three times
// (1:50 000, 1:25 000, 1:10 000); a 1:10 000 sheet divides either into
// quadrants (1:5 000) or into 5 × 5 cells (1:2 000, numbered 01 to 25), and a
// 1:2 000 cell into quadrants twice more (1:1 000, 1:500).
#include <string>

#include "sheets/sheet_grid.h"
#include "sheets/uklad65.h"

namespace uklad65 {
namespace {

// The north-west corner (X0, Y0) of each zone's sheet grid, zones 1 to 5.
struct GridOrigin {
  double X0;
  double Y0;
};
constexpr GridOrigin kZoneGridOrigin[] = {
    {5680000, 4352000}, {6000000, 4352000}, {6160000, 3264000},
    {5800000, 3520000}, {1000000, 128000},
};
static_assert(std::size(kZoneGridOrigin) == 5);

// The 1:100 000 sheet, the cell of the zone grid.
constexpr double kRowHeight = 40000;
constexpr double kColumnWidth = 64000;
// Rows and columns are written as one digit each.
constexpr std::int32_t kGridSide = 10;

bool IsZone(std::int32_t zone) {
  return zone >= 1 && zone <= 5;
}

}  // namespace

bool SheetBoundsFromDesignation1965(const std::string& designation, double& Xmin, double& Ymin,
                                    double& Xmax, double& Ymax) {
  if (!grid::IsDesignationText(designation)) return false;
  std::string remaining = designation;
  const std::int32_t zone = grid::ReadNumber(remaining, 1);
  if (!IsZone(zone)) return false;

  // The 1:100 000 sheet: row and column digits, 0 to 9 alike. One digit each
  // names no row or column outside the zone's 10 × 10 grid, and the encoding
  // covers the whole grid, so every sheet that decodes is one it names.
  const GridOrigin& origin = kZoneGridOrigin[zone - 1];
  Xmax = origin.X0;
  Ymin = origin.Y0;
  Xmax -= kRowHeight * grid::ReadNumber(remaining, 1);
  Ymin += kColumnWidth * grid::ReadNumber(remaining, 1);
  Xmin = Xmax - kRowHeight;
  Ymax = Ymin + kColumnWidth;
  if (remaining.empty()) return true;
  if (!grid::ConsumeDot(remaining)) return false;

  // 1:50 000, 1:25 000 and 1:10 000 quadrants, written without separators.
  for (const std::int32_t scale : {0, 25000, 10000}) {
    if (!grid::QuadrantStepToScale(remaining, scale, Xmin, Ymin, Xmax, Ymax)) return false;
    if (remaining.empty()) return true;
  }
  if (!grid::ConsumeDot(remaining)) return false;
  if (remaining.empty()) return true;  // a 1:10 000 designation may end in its "."

  if (remaining.size() == 1) {  // one character: a 1:5 000 quadrant
    return grid::QuadrantStepToScale(remaining, 5000, Xmin, Ymin, Xmax, Ymax);
  }

  const std::int32_t cell = grid::ReadNumber(remaining, 2);
  if (!grid::CellStep(cell, Xmin, Ymin, Xmax, Ymax)) return false;
  if (remaining.empty()) return true;

  // The 1:1 000 quadrant follows the cell number directly.
  if (!grid::QuadrantStepToScale(remaining, 1000, Xmin, Ymin, Xmax, Ymax)) return false;
  if (remaining.empty()) return true;
  if (!grid::ConsumeDot(remaining)) return false;

  if (!grid::QuadrantStepToScale(remaining, 500, Xmin, Ymin, Xmax, Ymax)) return false;
  return remaining.empty();
}

bool GridHoldsPoint1965(std::int32_t zone, double X, double Y) {
  return !DesignationFromPoint1965(zone, 100000, X, Y).empty();
}

std::string DesignationFromPoint1965(std::int32_t zone, std::int32_t scale, double X, double Y) {
  if (!IsZone(zone)) return {};
  const GridOrigin& origin = kZoneGridOrigin[zone - 1];
  const std::int32_t row = FloorInt((origin.X0 - X) / kRowHeight);
  const std::int32_t column = FloorInt((Y - origin.Y0) / kColumnWidth);
  // Our own rule: a point outside the 10 × 10 grid (a row or column that is
  // negative or has two digits) has no designation, so the encoding writes none
  // rather than a text that names no sheet.
  if (row < 0 || row >= kGridSide || column < 0 || column >= kGridSide) return {};

  std::string text = std::to_string(zone) + std::to_string(row) + std::to_string(column);
  grid::SheetCorner corner{origin.X0 - kRowHeight * row, origin.Y0 + kColumnWidth * column};
  // Each level is written only while the scale is finer than the level above;
  // a scale between two standard ones gets the sheet of the finer.
  if (scale >= 100000) return text;
  text += '.' + grid::QuadrantText(
                    grid::RefineToScale(corner, X, Y, 0, grid::kQuadrantsPerSide));  // 1:50 000
  if (scale >= 50000) return text;
  text += grid::QuadrantText(grid::RefineToScale(corner, X, Y, 25000, grid::kQuadrantsPerSide));
  if (scale >= 25000) return text;
  text += grid::QuadrantText(grid::RefineToScale(corner, X, Y, 10000, grid::kQuadrantsPerSide));
  if (scale >= 10000) return text;
  if (scale == 5000)
    return text + '.' +
           grid::QuadrantText(grid::RefineToScale(corner, X, Y, 5000, grid::kQuadrantsPerSide));
  text += '.' + grid::CellText(grid::RefineToScale(corner, X, Y, 2000, grid::kCellsPerSide));
  if (scale >= 2000) return text;
  text += grid::QuadrantText(grid::RefineToScale(corner, X, Y, 1000, grid::kQuadrantsPerSide));
  if (scale >= 1000) return text;
  return text + '.' +
         grid::QuadrantText(grid::RefineToScale(corner, X, Y, 500, grid::kQuadrantsPerSide));
}

}  // namespace uklad65
