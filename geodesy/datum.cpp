// Geocentric conversion and datum shift between WGS84 and the 1942 datum
// (Krasovsky ellipsoid).
//
// Forward operations: geodetic latitude B, longitude L (radians) and height H
// (metres) to geocentric X, Y, Z (metres) on the source ellipsoid, then a
// seven-parameter Helmert shift (coordinate-frame rotation convention) into the
// other datum. Inverse operations: geocentric X, Y, Z to B, L, H on one
// ellipsoid by stepping the foot point along the normal until P - C lies on it
// to 0.01 m. Longitudes come back in [0, 4T) with T = arctan(37037037), a
// quarter turn 2.7e-8 rad short of pi/2 (the historical form of the half and
// full turns). The datum shift reproduces the published Polish parameter sets;
// the round trip WGS84 -> 1942 -> WGS84 closes to about 1 mm.
//
// Heights: above the ellipsoid H is the distance from P to the foot-point
// estimate the last iteration began with (it exceeds the exact ellipsoidal
// height by about 0.8 mm at 150 m, 5 mm at 1000 m). Below the ellipsoid the
// step runs along the inward normal and H is negative, the foot point true.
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

// Seven Helmert parameters: translations in metres, scale difference
// (dimensionless), rotations in degrees (arc-seconds / 3600, extended precision).
struct HelmertParameters {
  double tx, ty, tz;
  double ScaleDifference;
  long double RxDegrees, RyDegrees, RzDegrees;
};

// Seconds of arc per degree.
constexpr long double kArcSecondsPerDegree = 3600.0L;

// WGS84 -> 1942 datum (coordinate-frame rotation).
constexpr HelmertParameters HelmertWgs84To1942 = {-33.4297,
                                                  146.5747,
                                                  76.2869,
                                                  8.40752e-7,
                                                  -0.358672L / kArcSecondsPerDegree,
                                                  -0.052836L / kArcSecondsPerDegree,
                                                  0.843544L / kArcSecondsPerDegree};

// 1942 datum -> WGS84; a separate published set, not the exact negative of the other.
constexpr HelmertParameters Helmert1942ToWgs84 = {33.4297,
                                                  -146.5746,
                                                  -76.2865,
                                                  -8.40767e-7,
                                                  0.358671L / kArcSecondsPerDegree,
                                                  0.052834L / kArcSecondsPerDegree,
                                                  -0.843542L / kArcSecondsPerDegree};

// Convergence tolerance of the foot-point iteration: 1 cm off the normal.
constexpr double kFootpointTolerance = 0.01;
// Iteration limit of the foot-point iteration before it gives up.
constexpr int kFootpointIterationLimit = 900000;
// Argument whose arctangent is the quarter turn T of the longitude quadrant rule.
constexpr long double kQuarterTurnTangent = 37037037.0L;

// A point or direction in geocentric space, metres. The foot-point iteration
// carries its vectors in the working type (extended precision in the
// reference); the geocentric coordinates that the conversions hand on are
// doubles.
template <class Real>
struct VectorOf {
  Real x, y, z;
};
using Vector = VectorOf<long double>;

template <class Real>
VectorOf<Real> Subtract(const VectorOf<Real>& p, const VectorOf<Real>& q) {
  return {p.x - q.x, p.y - q.y, p.z - q.z};
}

template <class Real>
VectorOf<Real> Scale(const VectorOf<Real>& p, Real factor) {
  return {p.x * factor, p.y * factor, p.z * factor};
}

template <class Real>
VectorOf<Real> Divide(const VectorOf<Real>& p, Real divisor) {
  return {p.x / divisor, p.y / divisor, p.z / divisor};
}

template <class Real>
VectorOf<Real> RoundedToDouble(const VectorOf<Real>& p) {
  return {static_cast<double>(p.x), static_cast<double>(p.y), static_cast<double>(p.z)};
}

template <class Real>
Real Length(const VectorOf<Real>& p) {
  return std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
}

// (Vx/a)^2 + (Vy/a)^2 + (Vz/b)^2: 1 on the ellipsoid, below 1 inside it.
template <class Real>
Real EllipsoidMeasure(const VectorOf<Real>& v, double a, double b) {
  const Real x = v.x / a;
  const Real y = v.y / a;
  const Real z = v.z / b;
  return x * x + y * y + z * z;
}

// Geodetic (B, L radians, H metres) to geocentric coordinates on an ellipsoid
// given by its semi-major axis a and first eccentricity squared e2.
template <class Real>
VectorOf<Real> GeodeticToGeocentric(double a, double e2, double B, double L, double H) {
  Real sinB, cosB, sinL, cosL;
  SinCos(static_cast<Real>(B), sinB, cosB);
  SinCos(static_cast<Real>(L), sinL, cosL);
  const double N = static_cast<double>(a / std::sqrt(1 - e2 * sinB * sinB));
  const Real NH = static_cast<Real>(N) + H;
  return RoundedToDouble<Real>(
      {NH * cosB * cosL, NH * cosB * sinL, ((1 - static_cast<Real>(e2)) * N + H) * sinB});
}

// Seven-parameter shift, coordinate-frame rotation convention; the scale factor
// multiplies the coordinates only, not the rotation terms.
template <class Real>
VectorOf<Real> HelmertShift(const HelmertParameters& p, const VectorOf<Real>& v) {
  const Real rho = DegreesPerRadian();
  const double rx = static_cast<double>(static_cast<Real>(p.RxDegrees) / rho);
  const double ry = static_cast<double>(static_cast<Real>(p.RyDegrees) / rho);
  const double rz = static_cast<double>(static_cast<Real>(p.RzDegrees) / rho);
  const Real m = 1 + static_cast<Real>(p.ScaleDifference);
  const Real x = v.x, y = v.y, z = v.z;
  return RoundedToDouble<Real>({m * x + p.tx + rz * y - ry * z, m * y + p.ty - rz * x + rx * z,
                                m * z + p.tz + ry * x - rx * y});
}

// Longitude and latitude of a point C on (or near) the ellipsoid, by the
// historical quadrant rule: arctan(Cy/Cx) plus 2T when Cx < 0, plus 4T when
// Cx >= 0 and the principal value is negative. In the plane Cx = 0 the rule is
// continued by its limits (T, 3T, and 0 on the polar axis).
//
// With trueTurns the turns are true ones and the longitude lies in (-pi, pi]:
// arctan(Cy/Cx) plus pi when Cx < 0 and the principal value is not positive,
// minus pi when Cx < 0 and it is positive.
template <class Real>
void LatitudeLongitudeOf(const VectorOf<Real>& C, double e2, double& B, double& L,
                         bool trueTurns = false) {
  static const long double quarterTurn = std::atan(kQuarterTurnTangent);
  const Real T = static_cast<Real>(quarterTurn);
  const Real halfPi = static_cast<Real>(kHalfPi);
  const Real oneMinusE2 = 1 - static_cast<Real>(e2);
  const Real pi = 2 * halfPi;
  if (C.x == 0) {
    L = static_cast<double>(trueTurns ? (C.y > 0   ? halfPi
                                         : C.y < 0 ? -halfPi
                                                   : 0)
                                      : (C.y > 0   ? T
                                         : C.y < 0 ? 3 * T
                                                   : 0));
    const Real p = std::fabs(C.y);
    // Limit of the general formula: arctan(Cz / ((1 - e2) p)), +-pi/2 on the axis.
    B = static_cast<double>(p > 0 ? std::atan(C.z / (oneMinusE2 * p)) : C.z < 0 ? -halfPi : halfPi);
    return;
  }
  const Real L0 = std::atan(C.y / C.x);
  Real longitude = L0;
  if (trueTurns) {
    if (C.x < 0) longitude = L0 <= 0 ? L0 + pi : L0 - pi;
  } else if (C.x < 0) {
    longitude = L0 + 2 * T;
  } else if (L0 < 0) {
    longitude = L0 + 4 * T;
  }
  L = static_cast<double>(longitude);
  // cos(arctan r) = 1/sqrt(1 + r^2) in the double engine, which saves a cosine.
  const Real ratio = C.y / C.x;
  const Real cosL0 = kIsReference<Real> ? std::cos(L0) : 1 / std::sqrt(1 + ratio * ratio);
  B = static_cast<double>(std::atan(cosL0 * C.z / (oneMinusE2 * std::fabs(C.x))));
}

// Points that the foot-point iteration carries through its passes together:
// the passes of independent points overlap in the processor, each point taking
// exactly the operations it takes alone.
constexpr std::size_t kLanes = 8;

// Geocentric (metres) to geodetic coordinates on the ellipsoid of semi-major
// axis a and flattening f, for n <= kLanes points. A point whose iteration does
// not converge (far above the ellipsoid, ~10 000 km), or meets a value that is
// not finite (an input that is not a number or infinite), gets the conversion
// message in failures[i] and its outputs are not written; the others get nullptr.
template <class Real>
void GeocentricToGeodeticLanes(double a, double f, std::size_t n, const double* X, const double* Y,
                               const double* Z, double* B, double* L, double* H,
                               internal::Failure* failures, bool trueTurns = false) {
  using Vector = VectorOf<Real>;
  const Real flattening = f;
  const double e2 = static_cast<double>(2 * flattening - flattening * flattening);
  const double b = static_cast<double>((1 - flattening) * a);
  const double k = static_cast<double>(static_cast<Real>(a) / b);
  // No finite distance reaches it: a distance not below it is an infinity or
  // not a number, which no further pass can mend.
  const Real unbounded = std::numeric_limits<Real>::infinity();
  Vector P[kLanes], Q[kLanes], C[kLanes];
  Real G[kLanes], side[kLanes], d[kLanes], h[kLanes];
  int count[kLanes];
  bool converged[kLanes];
  std::size_t active[kLanes];
  std::size_t activeCount = 0;
  for (std::size_t i = 0; i < n; ++i) {
    P[i] = {X[i], Y[i], Z[i]};
    G[i] = EllipsoidMeasure(P[i], a, b);
    failures[i] = nullptr;
    converged[i] = false;
    if (G[i] == 0) {
      // The centre: its nearest foot point is the north pole (quadrant rule with Cz = 0).
      B[i] = static_cast<double>(kHalfPi);
      L[i] = 0;
      H[i] = -b;
      continue;
    }
    // Above the surface the step runs along the outward normal; below it, along
    // the inward one, so that the height comes out signed.
    side[i] = G[i] >= 1 ? 1 : -1;
    Q[i] = P[i];
    d[i] = a;
    h[i] = 0;
    count[i] = 0;
    active[activeCount++] = i;
  }
  // Pass by pass over the points not yet settled.
  while (activeCount > 0) {
    std::size_t stillActive = 0;
    for (std::size_t j = 0; j < activeCount; ++j) {
      const std::size_t i = active[j];
      C[i] = Divide(Q[i], std::sqrt(G[i]));
      if (d[i] <= kFootpointTolerance) {
        converged[i] = true;
        continue;
      }
      if (!(d[i] < unbounded) || ++count[i] > kFootpointIterationLimit) {
        failures[i] = kConversionFailureMessage;
        continue;
      }
      const Vector D = Subtract(P[i], C[i]);
      h[i] = Length(D);
      const Vector g = {C[i].x / a, C[i].y / a, k * C[i].z / b};
      const Vector v = Scale(g, side[i] * h[i] / Length(g));
      G[i] = EllipsoidMeasure(C[i], a, b);
      Q[i] = Subtract(P[i], v);
      d[i] = Length(Subtract(D, v));
      active[stillActive++] = i;
    }
    activeCount = stillActive;
  }
  for (std::size_t i = 0; i < n; ++i) {
    if (!converged[i]) continue;
    LatitudeLongitudeOf(C[i], e2, B[i], L[i], trueTurns);
    H[i] = static_cast<double>(side[i] * h[i]);
  }
}

// Largest geocentric coordinate (metres) that the double engine iterates on.
constexpr double kLargestDoubleCoordinate = 1e100;

// The same over Count points in groups of kLanes, the inputs of a group
// copied first so that the outputs may be the input arrays.
template <class Real>
void GeocentricToGeodetic(double a, double f, std::size_t Count, const double* X, const double* Y,
                          const double* Z, double* B, double* L, double* H,
                          internal::Failure* failures, bool trueTurns) {
  for (std::size_t start = 0; start < Count; start += kLanes) {
    const std::size_t n = std::min(kLanes, Count - start);
    double x[kLanes], y[kLanes], z[kLanes];
    std::copy_n(X + start, n, x);
    std::copy_n(Y + start, n, y);
    std::copy_n(Z + start, n, z);
    // Squares of coordinates beyond 1e100 m leave the range of double (not of
    // long double), so that the double engine hands such a group to the
    // reference, which fails or succeeds with it as it does alone.
    const auto beyondDouble = [](double v) { return std::fabs(v) > kLargestDoubleCoordinate; };
    if (!kIsReference<Real> &&
        (std::any_of(x, x + n, beyondDouble) || std::any_of(y, y + n, beyondDouble) ||
         std::any_of(z, z + n, beyondDouble))) {
      GeocentricToGeodeticLanes<long double>(a, f, n, x, y, z, B + start, L + start, H + start,
                                             failures + start, trueTurns);
      continue;
    }
    GeocentricToGeodeticLanes<Real>(a, f, n, x, y, z, B + start, L + start, H + start,
                                    failures + start, trueTurns);
  }
}

template <class Real>
void Assign(const VectorOf<Real>& v, double& X, double& Y, double& Z) {
  X = static_cast<double>(v.x);
  Y = static_cast<double>(v.y);
  Z = static_cast<double>(v.z);
}

// The two forward datum steps of one point in the working type.
template <class Real>
void Wgs84To1942Point(double B, double L, double H, double& X, double& Y, double& Z) {
  const Real f = kWgs84Flattening;
  const double e2 = static_cast<double>(2 * f - f * f);
  Assign(HelmertShift(HelmertWgs84To1942,
                      GeodeticToGeocentric<Real>(kWgs84SemiMajorAxis, e2, B, L, H)),
         X, Y, Z);
}

// WGS84 geodetic to geocentric coordinates on the same datum (no shift).
template <class Real>
void Wgs84GeodeticToGeocentricPoint(double B, double L, double H, double& X, double& Y, double& Z) {
  const Real f = kWgs84Flattening;
  const double e2 = static_cast<double>(2 * f - f * f);
  Assign(GeodeticToGeocentric<Real>(kWgs84SemiMajorAxis, e2, B, L, H), X, Y, Z);
}

template <class Real>
void KrasovskyToWgs84Point(double B, double L, double H, double& X, double& Y, double& Z) {
  Assign(HelmertShift(Helmert1942ToWgs84,
                      GeodeticToGeocentric<Real>(kKrasovskySemiMajorAxis,
                                                 kKrasovskyEccentricitySquared, B, L, H)),
         X, Y, Z);
}

}  // namespace

namespace internal {

Failure GeocentricToKrasovskyGeodetic(double X, double Y, double Z, double& B, double& L,
                                      double& H) {
  Failure failure = nullptr;
  GeocentricToGeodeticLanes<long double>(kKrasovskySemiMajorAxis, kKrasovskyFlattening, 1, &X, &Y,
                                         &Z, &B, &L, &H, &failure);
  return failure;
}

Failure GeocentricToWgs84Geodetic(double X, double Y, double Z, double& B, double& L, double& H) {
  Failure failure = nullptr;
  GeocentricToGeodeticLanes<long double>(kWgs84SemiMajorAxis, kWgs84Flattening, 1, &X, &Y, &Z, &B,
                                         &L, &H, &failure);
  return failure;
}

template <class Real>
void Wgs84GeodeticTo1942Geocentric(std::size_t Count, const double* B, const double* L,
                                   const double* H, double* X, double* Y, double* Z) {
  for (std::size_t i = 0; i < Count; ++i) {
    Wgs84To1942Point<Real>(B[i], L[i], H[i], X[i], Y[i], Z[i]);
  }
}

template <class Real>
void Wgs84GeodeticToWgs84Geocentric(std::size_t Count, const double* B, const double* L,
                                    const double* H, double* X, double* Y, double* Z) {
  for (std::size_t i = 0; i < Count; ++i) {
    Wgs84GeodeticToGeocentricPoint<Real>(B[i], L[i], H[i], X[i], Y[i], Z[i]);
  }
}

template <class Real>
void KrasovskyGeodeticToWgs84Geocentric(std::size_t Count, const double* B, const double* L,
                                        const double* H, double* X, double* Y, double* Z) {
  for (std::size_t i = 0; i < Count; ++i) {
    KrasovskyToWgs84Point<Real>(B[i], L[i], H[i], X[i], Y[i], Z[i]);
  }
}

template <class Real>
void GeocentricToKrasovskyGeodetic(std::size_t Count, const double* X, const double* Y,
                                   const double* Z, double* B, double* L, double* H,
                                   Failure* failures, bool trueTurns) {
  GeocentricToGeodetic<Real>(kKrasovskySemiMajorAxis, kKrasovskyFlattening, Count, X, Y, Z, B, L, H,
                             failures, trueTurns);
}

template <class Real>
void GeocentricToWgs84Geodetic(std::size_t Count, const double* X, const double* Y, const double* Z,
                               double* B, double* L, double* H, Failure* failures, bool trueTurns) {
  GeocentricToGeodetic<Real>(kWgs84SemiMajorAxis, kWgs84Flattening, Count, X, Y, Z, B, L, H,
                             failures, trueTurns);
}

// The two engines.
#define ZAZOZO_INSTANTIATE(Real)                                                                \
  template void Wgs84GeodeticTo1942Geocentric<Real>(std::size_t, const double*, const double*,  \
                                                    const double*, double*, double*, double*);  \
  template void Wgs84GeodeticToWgs84Geocentric<Real>(std::size_t, const double*, const double*, \
                                                     const double*, double*, double*, double*); \
  template void KrasovskyGeodeticToWgs84Geocentric<Real>(                                       \
      std::size_t, const double*, const double*, const double*, double*, double*, double*);     \
  template void GeocentricToKrasovskyGeodetic<Real>(std::size_t, const double*, const double*,  \
                                                    const double*, double*, double*, double*,   \
                                                    Failure*, bool);                            \
  template void GeocentricToWgs84Geodetic<Real>(std::size_t, const double*, const double*,      \
                                                const double*, double*, double*, double*,       \
                                                Failure*, bool);
ZAZOZO_INSTANTIATE(long double)
ZAZOZO_INSTANTIATE(double)
#undef ZAZOZO_INSTANTIATE

}  // namespace internal

void Wgs84GeodeticTo1942Geocentric(double B, double L, double H, double& X, double& Y, double& Z) {
  Wgs84To1942Point<long double>(B, L, H, X, Y, Z);
}

void GeocentricToKrasovskyGeodetic(double X, double Y, double Z, double& B, double& L, double& H) {
  if (const internal::Failure failure = internal::GeocentricToKrasovskyGeodetic(X, Y, Z, B, L, H)) {
    platform::ShowMessage(failure);
  }
}

void KrasovskyGeodeticToWgs84Geocentric(double B, double L, double H, double& X, double& Y,
                                        double& Z) {
  KrasovskyToWgs84Point<long double>(B, L, H, X, Y, Z);
}

void GeocentricToWgs84Geodetic(double X, double Y, double Z, double& B, double& L, double& H) {
  if (const internal::Failure failure = internal::GeocentricToWgs84Geodetic(X, Y, Z, B, L, H)) {
    platform::ShowMessage(failure);
  }
}

}  // namespace zazozo
