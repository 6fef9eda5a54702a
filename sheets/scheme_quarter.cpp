// The hemisphere/quarter scheme (code 8) of a plane system with its origin at
// (0, 0): the plane is split at X = 0 into "N" (X ≥ 0) and "S" and at Y = 0
// into "O" (Y ≥ 0) and "W". Bands of 1500 m (X) and 2000 m (Y) count outward
// from the axes from 1; a scale groups h bands of each axis into a block,
// divided into 5 × 5 sheets numbered 1 to 25 from the block's north-west
// corner. A designation reads e.g. "9 N1-2O1-2". There is no decoding.
#include <cmath>
#include <limits>
#include <string>

#include "sheets/uklad65.h"

namespace uklad65 {
namespace {

// The band sizes, metres.
constexpr double kBandHeight = 1500;
constexpr double kBandWidth = 2000;
// A block holds 5 × 5 sheets.
constexpr std::int32_t kSheetsPerSide = 5;

// Bands per block side at a scale: 2, 4 or 10 at 1:1000, 1:2000 and 1:5000,
// otherwise 1 (every other scale is taken as 1:500).
std::int32_t BandsPerBlock(std::int32_t Scale) {
  switch (Scale) {
    case 1000:
      return 2;
    case 2000:
      return 4;
    case 5000:
      return 10;
    default:
      return 1;
  }
}

// trunc(|v| / band) + 1, or -1 where that does not fit in 32 bits (or v is NaN).
std::int32_t BandNumber(double v, double band) {
  const double bands = std::trunc(std::fabs(v) / band);
  if (!(bands < std::numeric_limits<std::int32_t>::max())) return -1;
  return static_cast<std::int32_t>(bands) + 1;
}

}  // namespace

void SheetSizeQuarter(std::int32_t Scale, double& dX, double& dY) {
  const std::int32_t bands = BandsPerBlock(Scale);
  dX = kBandHeight * bands / kSheetsPerSide;
  dY = kBandWidth * bands / kSheetsPerSide;
}

std::string BandRangeText(std::int32_t n, std::int32_t Scale) {
  const std::int64_t bands = BandsPerBlock(Scale);
  if (bands == 1) return std::to_string(n);
  // The remainder of a band number n ≥ 1 lies in 1..bands; 64 bits keep the
  // last band of the block in range for every n.
  std::int64_t place = n % bands;
  if (place == 0) place = bands;
  const std::int64_t first = n - place + 1;
  return std::to_string(first) + "-" + std::to_string(first + bands - 1);
}

std::string DesignationFromPointQuarter(std::int32_t Scale, double X, double Y) {
  const std::int32_t band_x = BandNumber(X, kBandHeight);
  const std::int32_t band_y = BandNumber(Y, kBandWidth);
  // Our own rule: a band number beyond 32 bits (a point some 3·10^12 m out, or
  // not a number) cannot be written, so the encoding writes nothing.
  if (band_x < 0 || band_y < 0) return {};
  const std::string bands = (X >= 0 ? "N" : "S") + BandRangeText(band_x, Scale) +
                            (Y >= 0 ? "O" : "W") + BandRangeText(band_y, Scale);

  // The block's edges nearer the axes, and the sheet counted from them.
  const std::int32_t per_block = BandsPerBlock(Scale);
  const double block_x = kBandHeight * per_block;
  const double block_y = kBandWidth * per_block;
  const double X0 = std::trunc(X / block_x) * block_x;
  const double Y0 = std::trunc(Y / block_y) * block_y;
  double dX = 0;
  double dY = 0;
  SheetSizeQuarter(Scale, dX, dY);
  auto u = static_cast<std::int32_t>(std::trunc((X - X0) / dX));
  auto w = static_cast<std::int32_t>(std::trunc((Y - Y0) / dY));
  // Rows count from the block's northern edge and columns from its western
  // edge in every part of the plane.
  if (X >= 0) u = kSheetsPerSide - 1 - std::abs(u);
  if (Y < 0) w = kSheetsPerSide - 1 - std::abs(w);
  return std::to_string(kSheetsPerSide * std::abs(u) + std::abs(w) + 1) + " " + bands;
}

}  // namespace uklad65
