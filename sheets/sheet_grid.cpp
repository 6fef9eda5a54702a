// The grid arithmetic that every sheet scheme shares: the floor rounding that
// finds a point's cell, the 1965 sheet sizes by scale, the quadrant step of the
// decodings, and the helpers of sheet_grid.h.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "sheets/sheet_grid.h"
#include "sheets/uklad65.h"

namespace uklad65 {

// Exact for every double whose floor fits in 32 bits. Beyond that the count
// saturates at the nearest 32-bit limit, and NaN gives the lower limit: both
// lie far outside every grid, so the encodings reject such points.
std::int32_t FloorInt(double x) {
  constexpr double kLowest = std::numeric_limits<std::int32_t>::min();
  constexpr double kHighest = std::numeric_limits<std::int32_t>::max();
  const double floor = std::floor(x);
  if (!(floor >= kLowest)) return std::numeric_limits<std::int32_t>::min();
  if (floor > kHighest) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(floor);
}

void SheetSize1965(std::int32_t scale, double& dX, double& dY) {
  struct Size {
    std::int32_t scale;
    double dX;
    double dY;
  };
  static constexpr Size kSizes[] = {
      {500, 250, 400},    {1000, 500, 800},    {2000, 1000, 1600},
      {5000, 2500, 4000}, {10000, 5000, 8000}, {25000, 10000, 16000},
  };
  // Every other scale, 0 and 50000 among them, gets the 1:50 000 sheet.
  constexpr Size kFallback = {0, 20000, 32000};
  const Size* found = std::find_if(std::begin(kSizes), std::end(kSizes),
                                   [scale](const Size& size) { return size.scale == scale; });
  const Size& size = found == std::end(kSizes) ? kFallback : *found;
  dX = size.dX;
  dY = size.dY;
}

bool QuadrantStep1965(std::string& remaining, double dX, double dY, double& Xmin, double& Ymin,
                      double& Xmax, double& Ymax) {
  const std::int32_t quadrant = grid::ReadNumber(remaining, 1);
  if (quadrant < 1 || quadrant > 4) return false;
  if (quadrant >= 3) Xmax -= dX;      // the southern half
  if (quadrant % 2 == 0) Ymin += dY;  // the eastern half
  Xmin = Xmax - dX;
  Ymax = Ymin + dY;
  return true;
}

namespace grid {

bool IsDesignationText(const std::string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(),
                                      [](char c) { return (c >= '0' && c <= '9') || c == '.'; });
}

std::int32_t ReadNumber(std::string& remaining, std::size_t count) {
  const std::int32_t value = platform::StrToInt(remaining.substr(0, count));
  remaining.erase(0, count);
  return value;
}

bool ConsumeDot(std::string& remaining) {
  if (remaining.empty() || remaining.front() != '.') return false;
  remaining.erase(0, 1);
  return true;
}

SubSheet Refine(SheetCorner& corner, double X, double Y, double dX, double dY,
                std::int32_t divisions) {
  const SubSheet sub{std::clamp(FloorInt((corner.north - X) / dX), 0, divisions - 1),
                     std::clamp(FloorInt((Y - corner.west) / dY), 0, divisions - 1)};
  corner.north -= sub.row * dX;
  corner.west += sub.column * dY;
  return sub;
}

SubSheet RefineToScale(SheetCorner& corner, double X, double Y, std::int32_t scale,
                       std::int32_t divisions) {
  double dX = 0;
  double dY = 0;
  SheetSize1965(scale, dX, dY);
  return Refine(corner, X, Y, dX, dY, divisions);
}

bool QuadrantStepToScale(std::string& remaining, std::int32_t scale, double& Xmin, double& Ymin,
                         double& Xmax, double& Ymax) {
  double dX = 0;
  double dY = 0;
  SheetSize1965(scale, dX, dY);
  return QuadrantStep1965(remaining, dX, dY, Xmin, Ymin, Xmax, Ymax);
}

bool CellStep(std::int32_t cell, double& Xmin, double& Ymin, double& Xmax, double& Ymax) {
  if (cell < 1 || cell > kCellsPerSide * kCellsPerSide) return false;
  double dX = 0;
  double dY = 0;
  SheetSize1965(2000, dX, dY);
  Xmax -= dX * ((cell - 1) / kCellsPerSide);
  Ymin += dY * ((cell - 1) % kCellsPerSide);
  Xmin = Xmax - dX;
  Ymax = Ymin + dY;
  return true;
}

std::string QuadrantText(SubSheet quadrant) {
  return std::to_string(2 * quadrant.row + quadrant.column + 1);
}

std::string CellText(SubSheet cell) {
  std::string text;
  AppendPadded(text, 5 * cell.row + cell.column + 1, 2);
  return text;
}

void AppendPadded(std::string& text, std::int64_t value, int width) {
  char digits[24];
  const char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  const auto length = static_cast<int>(end - digits);
  if (length < width) text.append(static_cast<std::size_t>(width - length), '0');
  text.append(digits, static_cast<std::size_t>(length));
}

}  // namespace grid
}  // namespace uklad65
