// The domains of the library's conversions: small tests, shared by the single
// calls, the batches and the router, of the points a conversion refuses
// before (or instead of) writing a result. Each returns the message of the
// refusal (a text of messages.h) or nullptr.
#pragma once

#include <cmath>
#include <cstdint>

#include "geodesy/messages.h"

namespace zazozo::domain {

// Degrees per radian of the router's angle formats (see router.cpp).
inline constexpr long double kInterfaceDegreesPerRadian = 57.29577951308L;

// Geodetic input of the router, radians as the router formed them from the
// interface's degrees: within +-90 degrees of latitude and +-180 degrees of
// longitude (the limits formed as the router forms 90 and 180 degrees, so that
// exactly 90 and 180 pass).
inline const char* GeodeticRangeFailure(double B, double L) {
  const double most_latitude = static_cast<double>(90.0 / kInterfaceDegreesPerRadian);
  const double most_longitude = static_cast<double>(180.0 / kInterfaceDegreesPerRadian);
  if (std::fabs(B) <= most_latitude && std::fabs(L) <= most_longitude) return nullptr;
  return kGeodeticRangeMessage;
}

// The 2000 system's zones.
inline constexpr long double kFirstZone2000 = 5;
inline constexpr long double kLastZone2000 = 8;
inline constexpr long double kZoneEastingStep2000 = 1000000;

inline bool IsZone2000(long double zone) {
  return zone >= kFirstZone2000 && zone <= kLastZone2000;
}

// A forward 2000 result in the zone of the given false easting: the zone is
// one of 5 to 8 and the easting stays within its million.
// Values that are not finite are left to the projection's own test.
inline const char* Forward2000Failure(long double false_easting, double y) {
  if (!std::isfinite(false_easting) || !std::isfinite(y)) return nullptr;
  const long double zone = std::floor(false_easting / kZoneEastingStep2000);
  if (!IsZone2000(zone)) return kZone2000Message;
  if (std::floor(y / kZoneEastingStep2000) != zone) return kZone2000EastingMessage;
  return nullptr;
}

// A 2000 point's zone as the inverse reads it (the millions digit of Y).
inline const char* Inverse2000Failure(long double zone) {
  return IsZone2000(zone) || !std::isfinite(zone) ? nullptr : kZone2000Message;
}

// A longitude (radians) brought into (-pi, pi].
inline double NormalisedLongitude(double L) {
  constexpr long double kPi = 3.141592653589793238462643383279502884L;
  if (!(std::fabs(L) > kPi)) return L;
  const long double turns = std::ceil((L - kPi) / (2 * kPi));
  return static_cast<double>(L - turns * 2 * kPi);
}

// The area where a 1965 zone's refinement tables hold: a refinement of at
// most half a metre, undone by the reverse
// set within 1.5 cm. Zone 1: 215 km about the origin (the fit covers 200 km;
// beyond 215 km the refinement grows to metres within 20 km); zone 5: northings
// 700 to 1100 km and eastings 77 to 397 km. The sets of zones 2 to 4 are a
// constant shift and hold everywhere. X, Y are the zone's plane coordinates
// (unrefined or refined alike: they differ by less than a metre).
inline constexpr double kZone1OriginX = 5467000;
inline constexpr double kZone1OriginY = 4637000;
inline constexpr double kZone1Radius = 215000;
inline constexpr double kZone5Lower[2] = {700000, 77000};
inline constexpr double kZone5Upper[2] = {1100000, 397000};

// Values that are not finite are left to the conversions' own tests.
inline const char* RefinementAreaFailure(std::int32_t zone, double X, double Y) {
  if (!(std::isfinite(X) && std::isfinite(Y))) return nullptr;
  bool inside = true;
  if (zone == 1) {
    inside = std::hypot(X - kZone1OriginX, Y - kZone1OriginY) <= kZone1Radius;
  } else if (zone == 5) {
    inside =
        X >= kZone5Lower[0] && X <= kZone5Upper[0] && Y >= kZone5Lower[1] && Y <= kZone5Upper[1];
  }
  return inside ? nullptr : kRefinementAreaMessages[zone - 1];
}

}  // namespace zazozo::domain
