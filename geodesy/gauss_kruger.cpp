// Gauss-Krueger projection of the Krasovsky ellipsoid (1942 system).
//
// Latitude B and longitude L in radians, central meridian L0 in degrees, plane
// coordinates in metres: x the northing (meridian arc from the equator plus the
// projection terms, no false northing), y the easting with the false easting
// (L0 + 3) * 1 000 000 / 6 + 500 000 (zone number * 10^6 + 500 000 for 6-degree
// zones). Scale 1 on the central meridian. Series to l^6 in longitude (forward)
// and u^5 in easting (inverse); forward then inverse closes to 0.02 mm on the
// central meridian and 0.6 mm at 3.2 degrees from it, within Poland. The two
// directions hold the Krasovsky constants in their own historical forms.
// Either direction shows "Przeliczenie niemożliwe (punkt spoza strefy?)" and
// writes nothing where its result would not be finite (an input that is not
// finite, a point far beyond any strip) or its iteration does not settle; the
// inverse also where the northing lies beyond the pole or the latitude it
// would give is not within +-90 degrees.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

#include "geodesy/ellipsoids.h"
#include "geodesy/kernels.h"
#include "geodesy/messages.h"
#include "geodesy/numeric.h"
#include "geodesy/zazozo.h"
#include "platform/message_box.h"

namespace zazozo {

namespace {

// Meridian-arc coefficients of the inverse projection (Krasovsky, metres per radian):
// X = c0 B - c2 sin 2B + c4 sin 4B - c6 sin 6B + c8 sin 8B.
constexpr double kFootpointArcB = 6367558.49686;
constexpr double kFootpointArcSin2B = 16036.48027;
constexpr double kFootpointArcSin4B = 16.82806;
constexpr double kFootpointArcSin6B = 0.02197;
constexpr double kFootpointArcSin8B = 0.00003;
// The meridian arc from the equator to the pole by these coefficients (the sine
// terms vanish there): 10 002 137.50 m. A northing beyond it has its foot point
// past the pole, where no strip reaches (every point within a quarter turn of
// the central meridian lies nearer the equator in the plane), so the inverse
// refuses it before the iteration; a huge northing would otherwise cost every
// pass an argument reduction of a huge angle.
constexpr double kPoleArc = static_cast<double>(kFootpointArcB * kHalfPi);
// The largest latitude in radians: the double nearest pi/2, which lies below it.
constexpr double kMaxLatitude = static_cast<double>(kHalfPi);

// First value of the foot-point latitude, the historical one. As an angle it
// means nothing (520 000 rad, some 82 760 turns); its Newton steps land near
// the foot point within three passes and settle in four or five more. Kept,
// because the terms after the loop are taken at the last value but one, so the
// results depend (in the last digits) on the path the iteration takes.
constexpr double kFootpointStart = 520000;
// Convergence tolerance of the foot-point latitude: 0.001 arc-second in
// radians as the historical constant holds it (0.001" is 4.8481368110954e-9).
constexpr double kFootpointTolerance = 4.848136816903219e-9;
// Iteration limit of the foot-point latitude before it gives up.
constexpr int kFootpointIterationLimit = 900000;
// No finite step reaches it: a step not below it is an infinity or not a
// number, which no further pass can mend.
constexpr double kUnbounded = std::numeric_limits<double>::infinity();

// False easting of a strip with central meridian L0 (degrees).
template <class Real = long double>
Real FalseEasting(double L0) {
  return (L0 + 3) * static_cast<Real>(1000000.0L) / 6 + 500000;
}

// The Krasovsky constants as the inverse projection holds them: semi-major
// axis, first and second eccentricities squared (the meridian arc uses the
// fixed coefficients above).
constexpr double kFootpointA = kKrasovskySemiMajorAxis;
constexpr double kFootpointE2 = kKrasovskyFootpointEccentricitySquared;
constexpr double kFootpointEp2 = kKrasovskyFootpointSecondEccentricitySquared;

// Meridian arc and radii at the foot-point latitude of the inverse projection.
struct Footpoint {
  double X;     // meridian arc from the equator, metres
  double N;     // radius of curvature in the prime vertical, metres
  double eta2;  // e'^2 cos^2 B
  double V2;    // 1 + eta^2
  double M;     // radius of curvature in the meridian, metres
  double t;     // tan B
};

// a sqrt(1 + e'^2), the numerator of the meridian radius.
template <class Real = long double>
Real MeridianRadiusNumerator() {
  return kFootpointA * std::sqrt(1 + static_cast<Real>(kFootpointEp2));
}

// The terms a pass of the iteration needs at latitude b (radians) with sine
// and cosine sinB, cosB: the meridian arc X, eta2, V2 and the meridian radius M.
template <class Real>
void ArcAndMeridianRadius(Real b, Real sinB, Real cosB, Real radiusNumerator, Footpoint& f) {
  const Multiples<Real> angles = MultipleAnglesOfDouble(sinB, cosB);
  f.X = static_cast<double>(
      kFootpointArcB * b - kFootpointArcSin2B * angles.sin[0] + kFootpointArcSin4B * angles.sin[1] -
      kFootpointArcSin6B * angles.sin[2] + kFootpointArcSin8B * angles.sin[3]);
  f.eta2 = static_cast<double>(kFootpointEp2 * cosB * cosB);
  f.V2 = static_cast<double>(1 + static_cast<Real>(f.eta2));
  f.M = static_cast<double>(radiusNumerator / (f.V2 * std::sqrt(static_cast<Real>(f.V2))));
}

// The rest of the terms, needed only at the last value but one: N and tan B.
template <class Real>
void PrimeVerticalAndTangent(Real sinB, Real cosB, Footpoint& f) {
  f.N = static_cast<double>(kFootpointA / std::sqrt(1 - kFootpointE2 * sinB * sinB));
  f.t = static_cast<double>(sinB / cosB);  // Tangent(B), from the same sine and cosine
}

// The terms of the first pass, at the first value, which is the same for
// every point: formed once, by the same steps as every pass.
struct StartTerms {
  long double sinB, cosB;
  Footpoint f;
};

StartTerms MakeStartTerms() {
  StartTerms start{};
  const long double b = kFootpointStart;
  SinCos(b, start.sinB, start.cosB);
  ArcAndMeridianRadius(b, start.sinB, start.cosB, MeridianRadiusNumerator(), start.f);
  return start;
}

// The reference's start terms (the double engine takes them rounded).
const StartTerms& Start() {
  static const StartTerms start = MakeStartTerms();
  return start;
}

// Points that the inverse projection carries through its passes together: the
// passes of independent points overlap in the processor, each point taking
// exactly the operations it takes alone.
constexpr std::size_t kLanes = 8;

// The inverse projection of n <= kLanes points; failures[k] receives point k's
// message (its outputs then unwritten) or nullptr.
template <class Real>
void InverseLanes(double L0, std::size_t n, const double* x, const double* y, double* B, double* L,
                  internal::Failure* failures) {
  const Real radiusNumerator = MeridianRadiusNumerator<Real>();
  const StartTerms& start = Start();
  const Real startSinB = static_cast<Real>(start.sinB), startCosB = static_cast<Real>(start.cosB);
  double B1[kLanes];
  Footpoint f[kLanes];
  Real sinB[kLanes], cosB[kLanes];
  int count[kLanes];
  std::size_t active[kLanes];
  std::size_t activeCount = 0;
  for (std::size_t k = 0; k < n; ++k) {
    B1[k] = kFootpointStart;
    count[k] = 0;
    failures[k] = nullptr;
    // Beyond the pole, or not a number: refused at once.
    if (!(std::fabs(x[k]) <= kPoleArc)) {
      failures[k] = kConversionFailureMessage;
      continue;
    }
    active[activeCount++] = k;
  }
  // Newton's steps on the meridian arc, pass by pass over the points not yet
  // settled; a point leaves when its step is within the tolerance (the terms
  // stay those of the value before the step) or when it fails.
  while (activeCount > 0) {
    std::size_t stillActive = 0;
    for (std::size_t a = 0; a < activeCount; ++a) {
      const std::size_t k = active[a];
      if (B1[k] == kFootpointStart) {
        sinB[k] = startSinB;
        cosB[k] = startCosB;
        f[k] = start.f;
      } else {
        const Real b = B1[k];
        SinCos(b, sinB[k], cosB[k]);
        ArcAndMeridianRadius(b, sinB[k], cosB[k], radiusNumerator, f[k]);
      }
      const double dB = static_cast<double>((static_cast<Real>(x[k]) - f[k].X) / f[k].M);
      B1[k] = static_cast<double>(static_cast<Real>(B1[k]) + dB);
      if (std::fabs(dB) <= kFootpointTolerance) continue;
      if (!(std::fabs(dB) < kUnbounded) || ++count[k] > kFootpointIterationLimit) {
        failures[k] = kConversionFailureMessage;
        continue;
      }
      active[stillActive++] = k;
    }
    activeCount = stillActive;
  }
  const Real meridian = L0 / static_cast<Real>(DegreesPerRadian());
  for (std::size_t k = 0; k < n; ++k) {
    if (failures[k]) continue;
    PrimeVerticalAndTangent(sinB[k], cosB[k], f[k]);
    const Real yPrime = y[k] - FalseEasting<Real>(L0);
    const Real u = yPrime / f[k].N;
    const Real q = yPrime / f[k].M;
    const Real t = f[k].t, t2 = t * t, t4 = t2 * t2;
    const Real eta2 = f[k].eta2, eta4 = eta2 * eta2;
    const Real u3 = u * u * u, u5 = u3 * u * u;
    Real sinB1, cosB1;
    SinCos(static_cast<Real>(B1[k]), sinB1, cosB1);

    const double latitude = static_cast<double>(
        B1[k] - t * q * u / 2 + t * q * u3 * (5 + 3 * t2 + eta2 - 9 * t2 * eta2 - 4 * eta4) / 24 -
        t * q * u5 * (61 + 90 * t2 + 45 * t4) / 720);
    const double longitude = static_cast<double>(
        meridian + u / cosB1 - u3 * (1 + 2 * t2 + eta2) / (6 * cosB1) +
        u5 * (5 + 28 * t2 + 24 * t4 + 6 * eta2 + 8 * t2 * eta2) / (120 * cosB1));
    // A latitude beyond a pole (a far easting drives the series past it) or a
    // result that is not finite (an easting or central meridian that is not)
    // is no point either.
    if (!(std::fabs(latitude) <= kMaxLatitude && std::isfinite(longitude))) {
      failures[k] = kConversionFailureMessage;
      continue;
    }
    B[k] = latitude;
    L[k] = longitude;
  }
}

// The series coefficients A0..A8 of the forward projection's meridian arc
// and e'^2, formed once in extended precision.
struct ForwardConstants {
  long double A0, A2, A4, A6, A8, ep2;
};

ForwardConstants MakeForwardConstants() {
  const long double a = kKrasovskySemiMajorAxis;
  const long double e2 = kKrasovskyEccentricitySquared;
  const long double b = kKrasovskySemiMinorAxisGaussKruger;
  const long double e4 = e2 * e2, e6 = e4 * e2, e8 = e6 * e2;
  ForwardConstants c{};
  c.ep2 = static_cast<double>((a * a - b * b) / (b * b));
  c.A0 = 1 + 3.0L / 4 * e2 + 45.0L / 64 * e4 + 175.0L / 256 * e6 + 11025.0L / 16384 * e8;
  c.A2 = 3.0L / 4 * e2 + 15.0L / 16 * e4 + 525.0L / 512 * e6 + 2205.0L / 2048 * e8;
  c.A4 = 15.0L / 64 * e4 + 105.0L / 256 * e6 + 2205.0L / 4096 * e8;
  c.A6 = 35.0L / 512 * e6 + 315.0L / 2048 * e8;
  c.A8 = 315.0L / 16384 * e8;
  return c;
}

template <class Real>
internal::Failure ForwardPoint(double L0, double B, double L, double& x, double& y) {
  static const ForwardConstants constants = MakeForwardConstants();
  const Real a = kKrasovskySemiMajorAxis;
  const Real e2 = kKrasovskyEccentricitySquared;
  const Real l = L - L0 / static_cast<Real>(DegreesPerRadian());
  const Real ep2 = static_cast<Real>(constants.ep2);
  const Real A0 = static_cast<Real>(constants.A0), A2 = static_cast<Real>(constants.A2),
             A4 = static_cast<Real>(constants.A4), A6 = static_cast<Real>(constants.A6),
             A8 = static_cast<Real>(constants.A8);

  const Real lat = B;
  Real sinB, cosB;
  SinCos(lat, sinB, cosB);
  const Multiples<Real> angles = MultipleAnglesOfDouble(sinB, cosB);
  const Real arc = (1 - e2) * a *
                   (A0 * lat - A2 / 2 * angles.sin[0] + A4 / 4 * angles.sin[1] -
                    A6 / 6 * angles.sin[2] + A8 / 8 * angles.sin[3]);

  const Real N = a / std::sqrt(1 - e2 * sinB * sinB);
  const Real eta2 = ep2 * cosB * cosB;
  const Real t = sinB / cosB;
  const Real t2 = t * t, t4 = t2 * t2, eta4 = eta2 * eta2;
  const Real l2 = l * l, l4 = l2 * l2, l6 = l4 * l2;
  const Real cos2 = cosB * cosB, cos3 = cos2 * cosB, cos4 = cos2 * cos2, cos5 = cos4 * cosB;

  const double northing = static_cast<double>(
      arc + N * sinB *
                (l2 * cosB / 2 + l4 * cos3 * (5 - t2 + 9 * eta2 + 4 * eta4) / 24 +
                 l6 * cos5 * (61 - 58 * t2 + t4 + 270 * eta2 - 330 * t2 * eta2) / 720));
  const Real w = l * N * cosB;
  const double easting =
      static_cast<double>(FalseEasting<Real>(L0) + w + w * l2 * cos2 * (1 - t2 + eta2) / 6 +
                          w * l4 * cos4 * (5 - 18 * t2 + t4 + 14 * eta2 - 58 * t2 * eta2) / 120);
  // A point so far out that the series leave the range of double, or an input
  // that is not finite, has no plane coordinates.
  if (!(std::isfinite(northing) && std::isfinite(easting))) return kConversionFailureMessage;
  x = northing;
  y = easting;
  return nullptr;
}

}  // namespace

namespace internal {

Failure KrasovskyToGaussKruger(double L0, double B, double L, double& x, double& y) {
  return ForwardPoint<long double>(L0, B, L, x, y);
}

Failure GaussKrugerToKrasovsky(double L0, double x, double y, double& B, double& L) {
  Failure failure = nullptr;
  InverseLanes<long double>(L0, 1, &x, &y, &B, &L, &failure);
  return failure;
}

template <class Real>
void KrasovskyToGaussKruger(double L0, std::size_t Count, const double* B, const double* L,
                            double* x, double* y, Failure* failures) {
  for (std::size_t i = 0; i < Count; ++i) {
    failures[i] = ForwardPoint<Real>(L0, B[i], L[i], x[i], y[i]);
  }
}

template <class Real>
void GaussKrugerToKrasovsky(double L0, std::size_t Count, const double* x, const double* y,
                            double* B, double* L, Failure* failures) {
  for (std::size_t start = 0; start < Count; start += kLanes) {
    // The inputs of the lanes are copied first, so that outputs may be the inputs.
    const std::size_t n = std::min(kLanes, Count - start);
    double xs[kLanes], ys[kLanes];
    std::copy_n(x + start, n, xs);
    std::copy_n(y + start, n, ys);
    InverseLanes<Real>(L0, n, xs, ys, B + start, L + start, failures + start);
  }
}

// The two engines.
template void KrasovskyToGaussKruger<long double>(double, std::size_t, const double*, const double*,
                                                  double*, double*, Failure*);
template void KrasovskyToGaussKruger<double>(double, std::size_t, const double*, const double*,
                                             double*, double*, Failure*);
template void GaussKrugerToKrasovsky<long double>(double, std::size_t, const double*, const double*,
                                                  double*, double*, Failure*);
template void GaussKrugerToKrasovsky<double>(double, std::size_t, const double*, const double*,
                                             double*, double*, Failure*);

}  // namespace internal

void KrasovskyToGaussKruger(double L0, double B, double L, double& x, double& y) {
  if (const internal::Failure failure = internal::KrasovskyToGaussKruger(L0, B, L, x, y)) {
    platform::ShowMessage(failure);
  }
}

void GaussKrugerToKrasovsky(double L0, double x, double y, double& B, double& L) {
  if (const internal::Failure failure = internal::GaussKrugerToKrasovsky(L0, x, y, B, L)) {
    platform::ShowMessage(failure);
  }
}

}  // namespace zazozo
