// The degree-5 zone polynomials: least-squares fit of every coefficient that
// is not published, against the rigorous projection at the grid points of the
// working area (ten times the weight within 100 km of the origin, where the
// polynomials must hold to a millimetre rather than a centimetre), and their
// evaluation in the order of the library (extended-precision products added
// one by one to double sums).
#pragma once

#include <array>
#include <vector>

#include "tools/zone1965_fit/zones.h"

namespace zone1965_fit {

// A zone's 42 coefficients of one direction, as held in the table.
struct PolynomialTable {
  std::array<double, 42> value{};
  std::array<const char*, 42> published{};  // the published text, or nullptr where fitted
};

struct ZonePolynomials {
  PolynomialTable forward;  // X, Y from arc-second differences
  PolynomialTable inverse;  // latitude, longitude seconds from metre differences
};

ZonePolynomials FitZonePolynomials(const Zone& zone, const std::vector<Sample>& samples);

// The forward polynomial at a geodetic point (radians): X, Y in metres.
PlanePoint EvaluateForward(const Zone& zone, const PolynomialTable& table, GeodeticPoint point);
// The inverse polynomial at a plane point: latitude and longitude in radians.
GeodeticPoint EvaluateInverse(const Zone& zone, const PolynomialTable& table, PlanePoint point);

}  // namespace zone1965_fit
