// Double stereographic: the Gauss conformal sphere (latitude chi, longitude
// C * dlambda) projected stereographically from its point opposite the
// origin. Transverse Mercator: Krueger's series in the third flattening n,
// as in C. F. F. Karney, "Transverse Mercator with an accuracy of a few
// nanometers", J. Geodesy 85 (2011), eqs. (7)-(9), (35).
#include "tools/zone1965_fit/projections.h"

#include <cmath>

#include "geodesy/ellipsoids.h"
#include "tools/zone1965_fit/elementary.h"

namespace zone1965_fit {

namespace {
// Krasovsky semi-major axis.
constexpr long double kSemiMajorAxis = zazozo::kKrasovskySemiMajorAxis;
// Krasovsky flattening 1/298.3, formed in extended precision.
constexpr long double kFlattening = 1.0L / 298.3L;
// First eccentricity squared.
constexpr long double kEccentricitySquared = kFlattening * (2 - kFlattening);
// pi/4 in extended precision.
constexpr long double kQuarterPi = 0.78539816339744830961566084581987572L;

// Recomputed from the squared eccentricity on each call, because ConformalLatitude and
// TransverseMercator::Forward need e itself.
long double Eccentricity() {
  return elementary::Sqrt(kEccentricitySquared);
}
}  // namespace

// M = a(1 - e^2) / w^(3/2) with w = 1 - e^2 sin^2(latitude), where w * Sqrt(w) forms the power
// 3/2. At the equator w = 1, so M = a(1 - e^2).
long double MeridianRadius(long double latitude) {
  const long double w =
      1 - kEccentricitySquared * elementary::Sin(latitude) * elementary::Sin(latitude);
  return kSemiMajorAxis * (1 - kEccentricitySquared) / (w * elementary::Sqrt(w));
}

// N = a / sqrt(w), with the same w as MeridianRadius. N = a at the equator, and at either pole N
// equals M, both a / sqrt(1 - e^2).
long double PrimeVerticalRadius(long double latitude) {
  return kSemiMajorAxis / elementary::Sqrt(1 - kEccentricitySquared * elementary::Sin(latitude) *
                                                   elementary::Sin(latitude));
}

DoubleStereographic::DoubleStereographic(long double latitude0, long double longitude0,
                                         long double scale_at_origin, long double false_northing,
                                         long double false_easting)
    : longitude0_(longitude0), false_northing_(false_northing), false_easting_(false_easting) {
  const long double e2 = kEccentricitySquared;
  const long double sin0 = elementary::Sin(latitude0);
  const long double cos0_squared = elementary::Cos(latitude0) * elementary::Cos(latitude0);
  // R in units of a is sqrt(1 - e^2) / (1 - e^2 sin^2 latitude0), the geometric mean of M and N at
  // the origin over a. Only its product with k0 and a is kept.
  const long double sphere_radius = elementary::Sqrt(1 - e2) / (1 - e2 * sin0 * sin0);
  sphere_exponent_ = elementary::Sqrt(1 + e2 * cos0_squared * cos0_squared / (1 - e2));
  const long double chi0 = elementary::Asin(sin0 / sphere_exponent_);
  ratio_exponent_ = sphere_exponent_ * Eccentricity() / 2;
  const long double es = Eccentricity() * sin0;
  // K makes ConformalLatitude(latitude0) come out as chi0: the arctangent's argument there becomes
  // tan(chi0/2 + pi/4), so 2 atan(...) - pi/2 = chi0.
  sphere_factor_ = elementary::Tan(chi0 / 2 + kQuarterPi) /
                   (elementary::Pow(elementary::Tan(latitude0 / 2 + kQuarterPi), sphere_exponent_) *
                    elementary::Pow((1 - es) / (1 + es), ratio_exponent_));
  diameter_ = 2 * sphere_radius * scale_at_origin * kSemiMajorAxis;
  sin_chi0_ = elementary::Sin(chi0);
  cos_chi0_ = elementary::Cos(chi0);
}

long double DoubleStereographic::ConformalLatitude(long double latitude) const {
  const long double es = Eccentricity() * elementary::Sin(latitude);
  return 2 * elementary::Atan(
                 sphere_factor_ *
                 elementary::Pow(elementary::Tan(latitude / 2 + kQuarterPi), sphere_exponent_) *
                 elementary::Pow((1 - es) / (1 + es), ratio_exponent_)) -
         2 * kQuarterPi;
}

// The projection is taken from the sphere's point opposite the origin, where the denominator
// reaches zero. At the origin chi = chi0 and omega = 0, so the denominator is 2, k = R k0 a and
// both brackets vanish: the origin maps to (false_northing_, false_easting_) with scale k0.
PlanePoint DoubleStereographic::Forward(GeodeticPoint point) const {
  const long double chi = ConformalLatitude(point.Latitude);
  const long double omega = sphere_exponent_ * (point.Longitude - longitude0_);
  const long double k = diameter_ / (1 + sin_chi0_ * elementary::Sin(chi) +
                                     cos_chi0_ * elementary::Cos(chi) * elementary::Cos(omega));
  return {false_northing_ + k * (cos_chi0_ * elementary::Sin(chi) -
                                 sin_chi0_ * elementary::Cos(chi) * elementary::Cos(omega)),
          false_easting_ + k * elementary::Cos(chi) * elementary::Sin(omega)};
}

TransverseMercator::TransverseMercator(long double central_meridian, long double scale,
                                       long double false_northing, long double false_easting)
    : central_meridian_(central_meridian),
      scale_(scale),
      false_northing_(false_northing),
      false_easting_(false_easting) {
  // Third flattening n = f / (2 - f). A and the six alphas are series in n cut after n^6.
  const long double n = kFlattening / (2 - kFlattening);
  const long double n2 = n * n, n3 = n2 * n, n4 = n3 * n, n5 = n4 * n, n6 = n5 * n;
  rectifying_radius_ = kSemiMajorAxis / (1 + n) * (1 + n2 / 4 + n4 / 64 + n6 / 256);
  alpha_[0] = n / 2 - 2 * n2 / 3 + 5 * n3 / 16 + 41 * n4 / 180 - 127 * n5 / 288 + 7891 * n6 / 37800;
  alpha_[1] = 13 * n2 / 48 - 3 * n3 / 5 + 557 * n4 / 1440 + 281 * n5 / 630 - 1983433 * n6 / 1935360;
  alpha_[2] = 61 * n3 / 240 - 103 * n4 / 140 + 15061 * n5 / 26880 + 167603 * n6 / 181440;
  alpha_[3] = 49561 * n4 / 161280 - 179 * n5 / 168 + 6601661 * n6 / 7257600;
  alpha_[4] = 34729 * n5 / 80640 - 3418889 * n6 / 1995840;
  alpha_[5] = 212378941 * n6 / 319334400;
}

// sigma is sinh(e atanh(e sin latitude)), since tau / sqrt(1 + tau^2) = sin latitude, and tau' is
// the tangent of the conformal latitude. (xi', eta') is the spherical transverse Mercator, to
// which Krueger's six harmonics are added. With dlambda = 0, eta' = 0 and Y = false_easting_.
PlanePoint TransverseMercator::Forward(GeodeticPoint point) const {
  const long double e = Eccentricity();
  const long double tau = elementary::Tan(point.Latitude);
  const long double sigma =
      elementary::Sinh(e * elementary::Atanh(e * tau / elementary::Sqrt(1 + tau * tau)));
  const long double tau_prime =
      tau * elementary::Sqrt(1 + sigma * sigma) - sigma * elementary::Sqrt(1 + tau * tau);
  const long double dlambda = point.Longitude - central_meridian_;
  const long double xi_prime = elementary::Atan2(tau_prime, elementary::Cos(dlambda));
  const long double eta_prime =
      elementary::Asinh(elementary::Sin(dlambda) /
                        elementary::Sqrt(tau_prime * tau_prime +
                                         elementary::Cos(dlambda) * elementary::Cos(dlambda)));
  long double xi = xi_prime, eta = eta_prime;
  for (int j = 1; j <= 6; ++j) {
    xi += alpha_[j - 1] * elementary::Sin(2 * j * xi_prime) * elementary::Cosh(2 * j * eta_prime);
    eta += alpha_[j - 1] * elementary::Cos(2 * j * xi_prime) * elementary::Sinh(2 * j * eta_prime);
  }
  return {false_northing_ + scale_ * rectifying_radius_ * xi,
          false_easting_ + scale_ * rectifying_radius_ * eta};
}

// Dispatches to whichever projection the variant holds; both alternatives have a const Forward.
PlanePoint Project(const ZoneProjection& projection, GeodeticPoint point) {
  return std::visit([&](const auto& p) { return p.Forward(point); }, projection);
}

// Each of the fixed kIterations rounds projects g and two points one kStep north and east, giving
// a forward-difference Jacobian, so one call costs 24 projections. There is no convergence test.
GeodeticPoint Unproject(const ZoneProjection& projection, PlanePoint target,
                        GeodeticPoint first_guess) {
  // Step of the finite-difference Jacobian, radians (about 6 mm on the ground).
  constexpr long double kStep = 1e-9L;
  // Iterations; each gains about eight digits once close.
  constexpr int kIterations = 8;
  GeodeticPoint g = first_guess;
  for (int iteration = 0; iteration < kIterations; ++iteration) {
    const PlanePoint p = Project(projection, g);
    const PlanePoint pb = Project(projection, {g.Latitude + kStep, g.Longitude});
    const PlanePoint pl = Project(projection, {g.Latitude, g.Longitude + kStep});
    const long double j11 = (pb.X - p.X) / kStep, j12 = (pl.X - p.X) / kStep;
    const long double j21 = (pb.Y - p.Y) / kStep, j22 = (pl.Y - p.Y) / kStep;
    const long double rx = target.X - p.X, ry = target.Y - p.Y;
    const long double det = j11 * j22 - j12 * j21;
    // Cramer's rule for J * step = residual. It needs det != 0, that is, Jacobian columns that are
    // not parallel near the guess.
    g.Latitude += (j22 * rx - j12 * ry) / det;
    g.Longitude += (j11 * ry - j21 * rx) / det;
  }
  return g;
}

}  // namespace zone1965_fit
