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
// of degree 16 soon departs from that. No working-area limit rejects a point;
// only a result that is no point at all is refused with "Przeliczenie
// niemożliwe (punkt spoza strefy?)": zone coordinates or a longitude that are
// not finite, a latitude beyond +-90 degrees (the inverse with the refinement
// from some 460 km out in zone 1 and 750 km in zone 5, otherwise from 4 200
// to 4 600 km).
//
// The refinement sets hold the published coefficients and, for the rest, a
// fit (tools/zone1965_fit): refined coordinates may differ by up to a few
// decimetres from those of software that holds the complete official sets.
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "geodesy/domain.h"
#include "geodesy/kernels.h"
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
// The largest latitude in radians: the double nearest pi/2, which lies below it.
constexpr double kMaxLatitude = static_cast<double>(kHalfPi);

bool IsZone(std::int32_t Zone) {
  return Zone >= 1 && Zone <= zone1965::kZoneCount;
}

// The published tables hold each constant term in the units of the other
// side of the polynomial: forward c0 = X0 - phi0 and c21 = Y0 - lambda0 (metres
// less arc-seconds), inverse the negatives (arc-seconds less metres); zone 5's
// forward c0 falls 13.2308 m short of its origin. The output at the expansion
// point is therefore the expansion point's own number plus that term, formed
// in extended precision and rounded to double: X0 and Y0 at the centre
// (869986.7692 in zone 5), phi0 and lambda0 at the origin (180943.4282 in
// zone 5).
double ValueAtExpansionPoint(double expansion_point, double published_constant_term) {
  return static_cast<double>(static_cast<long double>(expansion_point) + published_constant_term);
}

// The polynomial terms of both outputs after the constant one: sum1 += (d1^(i-j)
// c_k) d2^j for k = 1..20, sum2 likewise with c_(21+k), each extended product
// rounded into the double sum in turn.
template <class Real>
void AddZonePolynomialTerms(const double* c, Real d1, Real d2, double& sum1, double& sum2) {
  int k = 1;
  for (int i = 1; i <= kPolynomialDegree; ++i) {
    for (int j = 0; j <= i; ++j, ++k) {
      sum1 += WholePowerOf(d1, i - j) * c[k] * WholePowerOf(d2, j);
      sum2 += WholePowerOf(d1, i - j) * c[zone1965::kTermsPerOutput + k] * WholePowerOf(d2, j);
    }
  }
}

// A refinement set in double precision, for the double engine: the
// coefficients of zone1965::kRefinementSets rounded to double.
struct DoubleRefinementSet {
  std::int32_t N;
  double S, U0, V0, P0, Q0;
  std::vector<double> A, B;
};

std::array<std::array<DoubleRefinementSet, zone1965::kZoneCount>, 2> MakeDoubleRefinementSets() {
  std::array<std::array<DoubleRefinementSet, zone1965::kZoneCount>, 2> sets{};
  for (std::size_t d = 0; d < 2; ++d) {
    for (std::size_t z = 0; z < zone1965::kZoneCount; ++z) {
      const zone1965::RefinementSet& set = zone1965::kRefinementSets[d][z];
      DoubleRefinementSet& out = sets[d][z];
      out.N = set.N;
      out.S = static_cast<double>(set.S);
      out.U0 = static_cast<double>(set.U0);
      out.V0 = static_cast<double>(set.V0);
      out.P0 = static_cast<double>(set.P0);
      out.Q0 = static_cast<double>(set.Q0);
      out.A.assign(set.A.begin(), set.A.end());
      out.B.assign(set.B.begin(), set.B.end());
    }
  }
  return sets;
}

// The refinement (Zone1965Refinement) in the working type, for a checked
// zone and direction 1 or 2.
template <class Real>
void Refinement(double& X, double& Y, std::int32_t Zone, double XIn, double YIn,
                std::int32_t Direction) {
  const auto& set = [&]() -> const auto& {
    if constexpr (kIsReference<Real>) {
      return zone1965::kRefinementSets[Direction - 1][Zone - 1];
    } else {
      static const auto sets = MakeDoubleRefinementSets();
      return sets[Direction - 1][Zone - 1];
    }
  }
  ();
  const Real u = (XIn - set.U0) * set.S;
  const Real v = (YIn - set.V0) * set.S;
  double x = static_cast<double>(set.P0);
  double y = static_cast<double>(set.Q0);
  std::size_t k = 0;
  Real pu = 1;
  for (std::int32_t i = 0; i <= set.N; ++i) {
    Real pv = 1;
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

// The two 1965 steps of one point in the working type.
template <class Real>
internal::Failure FromKrasovsky(std::int32_t Zone, double& X, double& Y, double Latitude,
                                double Longitude, bool Refine);
template <class Real>
internal::Failure ToKrasovsky(std::int32_t Zone, double& Latitude, double& Longitude, double X,
                              double Y, bool Refine);
}  // namespace

namespace internal {

Failure Zone1965FromKrasovsky(std::int32_t Zone, double& X, double& Y, double Latitude,
                              double Longitude, bool Refine) {
  return FromKrasovsky<long double>(Zone, X, Y, Latitude, Longitude, Refine);
}

Failure KrasovskyFromZone1965(std::int32_t Zone, double& Latitude, double& Longitude, double X,
                              double Y, bool Refine) {
  return ToKrasovsky<long double>(Zone, Latitude, Longitude, X, Y, Refine);
}

}  // namespace internal

namespace {

template <class Real>
internal::Failure FromKrasovsky(std::int32_t Zone, double& X, double& Y, double Latitude,
                                double Longitude, bool Refine) {
  // Radians to degrees to arc-seconds, in the working type throughout.
  const Real secondsPerDegree = static_cast<Real>(kSecondsPerDegree);
  const Real latitude_seconds = static_cast<Real>(Latitude) * DegreesPerRadian() * secondsPerDegree;
  const Real longitude_seconds =
      static_cast<Real>(Longitude) * DegreesPerRadian() * secondsPerDegree;
  if (!IsZone(Zone)) return kForwardZoneMessage.data();
  const zone1965::ZoneFrame& frame = zone1965::kZoneFrames[Zone - 1];
  const double* c = &zone1965::kForwardCoefficients[(Zone - 1) * zone1965::kCoefficientsPerZone];
  // Metres: the zone's X and Y at its centre, then the terms of the
  // arc-second differences from the centre.
  double x = ValueAtExpansionPoint(frame.Latitude0, c[0]);
  double y = ValueAtExpansionPoint(frame.Longitude0, c[zone1965::kTermsPerOutput]);
  AddZonePolynomialTerms(c, latitude_seconds - frame.Latitude0,
                         longitude_seconds - frame.Longitude0, x, y);
  if (Refine) {
    if (const internal::Failure outside = domain::RefinementAreaFailure(Zone, x, y)) return outside;
    Refinement<Real>(x, y, Zone, x, y, 1);
  }
  // Angles so far out that the polynomials leave the range of double, or
  // that are not finite, have no zone coordinates.
  if (!(std::isfinite(x) && std::isfinite(y))) return kConversionFailureMessage;
  X = x;
  Y = y;
  return nullptr;
}

template <class Real>
internal::Failure ToKrasovsky(std::int32_t Zone, double& Latitude, double& Longitude, double X,
                              double Y, bool Refine) {
  // The zone is checked first, so that a wrong zone runs no refinement.
  if (!IsZone(Zone)) return kZoneMessage;
  if (Refine) {
    if (const internal::Failure outside = domain::RefinementAreaFailure(Zone, X, Y)) return outside;
    Refinement<Real>(X, Y, Zone, X, Y, 2);
  }
  const zone1965::ZoneFrame& frame = zone1965::kZoneFrames[Zone - 1];
  const double* c = &zone1965::kInverseCoefficients[(Zone - 1) * zone1965::kCoefficientsPerZone];
  // Arc-seconds: the latitude and longitude of the zone's origin, then the
  // terms of the metre differences from the origin.
  double latitude_seconds = ValueAtExpansionPoint(frame.X0, c[0]);
  double longitude_seconds = ValueAtExpansionPoint(frame.Y0, c[zone1965::kTermsPerOutput]);
  AddZonePolynomialTerms(c, static_cast<Real>(X) - frame.X0, static_cast<Real>(Y) - frame.Y0,
                         latitude_seconds, longitude_seconds);
  const Real secondsPerDegree = static_cast<Real>(kSecondsPerDegree);
  const Real rho = static_cast<Real>(DegreesPerRadian());
  const double latitude = latitude_seconds / secondsPerDegree / rho;
  const double longitude = longitude_seconds / secondsPerDegree / rho;
  // Far outside the zone the polynomials (with the refinement sooner) give
  // angles that are no latitude: refused, as is a result that is not finite.
  if (!(std::fabs(latitude) <= kMaxLatitude && std::isfinite(longitude))) {
    return kConversionFailureMessage;
  }
  Latitude = latitude;
  Longitude = longitude;
  return nullptr;
}

}  // namespace

namespace internal {

template <class Real>
void Zone1965FromKrasovsky(std::int32_t Zone, std::size_t Count, const double* Latitude,
                           const double* Longitude, double* X, double* Y, bool Refine,
                           Failure* failures) {
  for (std::size_t i = 0; i < Count; ++i) {
    failures[i] = FromKrasovsky<Real>(Zone, X[i], Y[i], Latitude[i], Longitude[i], Refine);
  }
}

template <class Real>
void KrasovskyFromZone1965(std::int32_t Zone, std::size_t Count, const double* X, const double* Y,
                           double* Latitude, double* Longitude, bool Refine, Failure* failures) {
  for (std::size_t i = 0; i < Count; ++i) {
    failures[i] = ToKrasovsky<Real>(Zone, Latitude[i], Longitude[i], X[i], Y[i], Refine);
  }
}

// The two engines.
template void Zone1965FromKrasovsky<long double>(std::int32_t, std::size_t, const double*,
                                                 const double*, double*, double*, bool, Failure*);
template void Zone1965FromKrasovsky<double>(std::int32_t, std::size_t, const double*, const double*,
                                            double*, double*, bool, Failure*);
template void KrasovskyFromZone1965<long double>(std::int32_t, std::size_t, const double*,
                                                 const double*, double*, double*, bool, Failure*);
template void KrasovskyFromZone1965<double>(std::int32_t, std::size_t, const double*, const double*,
                                            double*, double*, bool, Failure*);

}  // namespace internal

void Zone1965FromKrasovsky(std::int32_t Zone, double& X, double& Y, double Latitude,
                           double Longitude, bool Refine) {
  if (const internal::Failure failure =
          internal::Zone1965FromKrasovsky(Zone, X, Y, Latitude, Longitude, Refine)) {
    platform::ShowMessage(failure);
  }
}

void KrasovskyFromZone1965(std::int32_t Zone, double& Latitude, double& Longitude, double X,
                           double Y, bool Refine) {
  if (const internal::Failure failure =
          internal::KrasovskyFromZone1965(Zone, Latitude, Longitude, X, Y, Refine)) {
    platform::ShowMessage(failure);
  }
}

void Zone1965Refinement(double& X, double& Y, std::int32_t Zone, double XIn, double YIn,
                        std::int32_t Direction) {
  // Only the two operations above call this, with a checked zone and
  // direction 1 or 2; any other pair has no set and leaves X and Y alone.
  if (!IsZone(Zone) || (Direction != 1 && Direction != 2)) return;
  Refinement<long double>(X, Y, Zone, XIn, YIn, Direction);
}

}  // namespace zazozo
