// The five zones of the 1965 system: Krasovsky geodetic coordinates to zone
// coordinates and back by polynomials of degree 5 with tabulated coefficients
// (forward in the arc-second differences from the zone's centre, inverse in
// the metre differences from its origin), and the optional refinement, a
// polynomial of degree 16 (12 in zone 5) of the plane coordinates.
//
// Accuracy against the rigorous projections (double stereographic through
// the Gauss conformal sphere in zones 1 to 4, transverse Mercator in zone 5,
// scales 0.9998 and 0.999983): forward better than 0.1 mm within 100 km of
// the origin and 1 mm over the working area; inverse better than 1 mm within
// 100 km and 7.5 mm over the working area (docs/zone1965_accuracy.md). The
// working area is the disc of 200 km about the origin in zones 1 to 4, and
// eastings 77 to 397 km, northings 700 to 1100 km in zone 5. Inside it the
// refinement moves points by at most half a metre; outside it the polynomial
// of degree 16 soon departs from that, and nothing rejects such points.
//
// The refinement sets hold the published coefficients and, for the rest, a
// fit (tools/zone1965_fit): refined coordinates may differ by up to a few
// decimetres from those of software that holds the complete official sets.
#include <cstddef>
#include <cstdint>

#include "geodesy/messages.h"
#include "geodesy/numeric.h"
#include "geodesy/zazozo.h"
#include "geodesy/zone1965_tables.h"
#include "platform/message_box.h"

namespace zazozo {

namespace {
// Arc-seconds per degree.
constexpr long double kSecondsPerDegree = 3600;
// Highest power in the zone polynomials.
constexpr int kPolynomialDegree = 5;

bool IsZone(std::int32_t Zone) {
  return Zone >= 1 && Zone <= zone1965::kZoneCount;
}

// The polynomial sums shared by both directions: start1 + sum of
// (d1^(i-j) c_k) d2^j over k, and start2 likewise with c_(21+k), each
// extended product rounded into the double sum in turn.
void EvaluateZonePolynomial(const double* c, long double d1, long double d2, double& sum1,
                            double& sum2) {
  int k = 0;
  for (int i = 0; i <= kPolynomialDegree; ++i) {
    for (int j = 0; j <= i; ++j, ++k) {
      sum1 += RealPower(d1, i - j) * c[k] * RealPower(d2, j);
      sum2 += RealPower(d1, i - j) * c[zone1965::kTermsPerOutput + k] * RealPower(d2, j);
    }
  }
}
}  // namespace

void Zone1965FromKrasovsky(std::int32_t Zone, double& X, double& Y, double Latitude,
                           double Longitude, bool Refine) {
  // Radians to degrees to arc-seconds, in extended precision throughout.
  const long double latitude_seconds =
      static_cast<long double>(Latitude) * DegreesPerRadian() * kSecondsPerDegree;
  const long double longitude_seconds =
      static_cast<long double>(Longitude) * DegreesPerRadian() * kSecondsPerDegree;
  if (!IsZone(Zone)) {
    platform::ShowMessage(kForwardZoneMessage.data());
    return;
  }
  const zone1965::ZoneFrame& frame = zone1965::kZoneFrames[Zone - 1];
  const double* c = &zone1965::kForwardCoefficients[(Zone - 1) * zone1965::kCoefficientsPerZone];
  double x = frame.Latitude0;
  double y = frame.Longitude0;
  EvaluateZonePolynomial(c, latitude_seconds - frame.Latitude0,
                         longitude_seconds - frame.Longitude0, x, y);
  X = x;
  Y = y;
  if (Refine) Zone1965Refinement(X, Y, Zone, X, Y, 1);
}

void KrasovskyFromZone1965(std::int32_t Zone, double& Latitude, double& Longitude, double X,
                           double Y, bool Refine) {
  // The zone is checked first, so that a wrong zone runs no refinement.
  if (!IsZone(Zone)) {
    platform::ShowMessage(kZoneMessage);
    return;
  }
  if (Refine) Zone1965Refinement(X, Y, Zone, X, Y, 2);
  const zone1965::ZoneFrame& frame = zone1965::kZoneFrames[Zone - 1];
  const double* c = &zone1965::kInverseCoefficients[(Zone - 1) * zone1965::kCoefficientsPerZone];
  double latitude_seconds = frame.X0;
  double longitude_seconds = frame.Y0;
  EvaluateZonePolynomial(c, static_cast<long double>(X) - frame.X0,
                         static_cast<long double>(Y) - frame.Y0, latitude_seconds,
                         longitude_seconds);
  Latitude = latitude_seconds / kSecondsPerDegree / DegreesPerRadian();
  Longitude = longitude_seconds / kSecondsPerDegree / DegreesPerRadian();
}

void Zone1965Refinement(double& X, double& Y, std::int32_t Zone, double XIn, double YIn,
                        std::int32_t Direction) {
  // Only the two operations above call this, with a checked zone and
  // direction 1 or 2; any other pair has no set and leaves X and Y alone.
  if (!IsZone(Zone) || (Direction != 1 && Direction != 2)) return;
  const zone1965::RefinementSet& set = zone1965::kRefinementSets[Direction - 1][Zone - 1];
  const long double u = (XIn - set.U0) * set.S;
  const long double v = (YIn - set.V0) * set.S;
  double x = static_cast<double>(set.P0);
  double y = static_cast<double>(set.Q0);
  std::size_t k = 0;
  long double pu = 1;
  for (std::int32_t i = 0; i <= set.N; ++i) {
    long double pv = 1;
    for (std::int32_t j = 0; j <= set.N - i; ++j, ++k) {
      x += pu * pv * set.A[k];
      y += pu * pv * set.B[k];
      pv = pv * v;
    }
    pu = pu * u;
  }
  X = x;
  Y = y;
}

}  // namespace zazozo
