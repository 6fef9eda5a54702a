// Zone detection of the 1965 system: the distortion value of a point in a
// zone, a quadratic in the point's distance (kilometres) from the zone's centre
// (zones 1 to 4) or from the line Y = 237 km (zone 5). A zone accepts the point
// while |value| ≤ 300: a disc of about 285.4 to 285.9 km radius for zones 1 to
// 4, a band of about 160.03 km on either side of Y = 237 km for zone 5.
// Carried in extended precision; the value returned is rounded to double.
#include <cmath>

#include "sheets/uklad65.h"

namespace uklad65 {
namespace {

// Zones 1 to 4: centre in kilometres, factor k and offset o of
// value = ((x − cX)² + (y − cY)²) · k + o.
struct ZoneDistortion {
  double cX;
  double cY;
  double k;
  double o;
};
constexpr ZoneDistortion kZoneDistortionTable1965[] = {
    {5467, 4637, 0.00613184972, -199.566},
    {5806, 4603, 0.00613513728, -201.35},
    {5999, 3501, 0.00613433918, -200.698},
    {5627, 3703, 0.00613699001, -201.512},
};
static_assert(std::size(kZoneDistortionTable1965) == 4);

// Zone 5: value = (y − 237)² · 0.012271 − 14.24, X playing no part.
constexpr long double kZone5AxisY = 237;  // kilometres
constexpr long double kZone5Factor = 0.012271L;
constexpr long double kZone5Offset = 14.24L;

// A zone accepts a point while the magnitude of its value stays within this.
constexpr long double kAcceptanceLimit = 300;

}  // namespace

double ZoneDistortion1965(std::int32_t zone, double X, double Y) {
  const long double x = static_cast<long double>(X) / 1000;
  const long double y = static_cast<long double>(Y) / 1000;
  long double value = 0;
  if (zone >= 1 && zone <= 4) {
    const ZoneDistortion& row = kZoneDistortionTable1965[zone - 1];
    const long double north = x - row.cX;
    const long double east = y - row.cY;
    value = (north * north + east * east) * row.k + row.o;
  } else if (zone == 5) {
    const long double east = y - kZone5AxisY;
    value = east * east * kZone5Factor - kZone5Offset;
  }
  // Outside the acceptance region (and for a NaN point) the result is 0,
  // the same 0 as for a zone number that names no zone.
  if (!(std::fabs(value) <= kAcceptanceLimit)) return 0;
  return static_cast<double>(value);
}

std::int32_t ZoneOfPoint1965(double X, double Y) {
  std::int32_t first_accepting = 0;
  for (std::int32_t zone = 1; zone <= 5; ++zone) {
    if (ZoneDistortion1965(zone, X, Y) == 0) continue;
    if (GridHoldsPoint1965(zone, X, Y)) return zone;
    if (first_accepting == 0) first_accepting = zone;
  }
  return first_accepting;
}

}  // namespace uklad65
