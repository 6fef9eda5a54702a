// The 1992 and 2000 systems: transverse Mercator projections of the GRS80
// ellipsoid by the Krueger series to the fourth power of the third flattening.
//
// Latitude B and longitude L in radians, central meridian L0 of the 2000 system
// in degrees, plane coordinates in metres (x northing, y easting).
//   1992: scale 0.9993 on the central meridian 19 E, false easting 500 000 m,
//         false northing -5 300 000 m; the forward direction refuses points more
//         than 6 degrees of longitude from 19 E.
//   2000: scale 0.999923, zones 3 degrees apart (central meridian = 3 * zone),
//         false easting zone * 1 000 000 + 500 000 m, no false northing.
// Within Poland the series agree with the exact projection to well under
// 0.1 mm, and forward then inverse closes to 0.002 mm.
//
// Speed: the extended-precision elementary functions (x87) cost 20-80 ns each
// and are nearly all of the time, so calls are saved where an identity gives
// the same value to extended precision, which moves no result by more than its
// rounding to double:
//   - the multiple-angle sines and cosines and the hyperbolic functions of
//     2i*xi and 2i*eta by recurrence from those of the single angle;
//   - tangents, cosines and double angles of angles that were just formed by an
//     arctangent, from the arctangent's argument (chi = 2 arctan w - pi/2 has
//     tan chi = (w^2 - 1)/2w, cos chi = 2w/(1 + w^2); xi = angle of (cos l,
//     tan chi); ...);
//   - the power ((1 - e sin B)/(1 + e sin B))^(e/2) of the conformal latitude
//     and e^eta of the inverse by short series, their arguments being small;
//   - sines and cosines reduced to [-pi/4, pi/4] by SinCos;
//   - where the algorithm rounds an angle to double before a function of it
//     (Tangent of a double, 2i*(A*xi)/A), the function of the rounded angle is
//     the function of the exact one moved by the rounding d to first order
//     (d < 1e-15, so the second-order term is below extended precision).
#include <array>
#include <cmath>

#include "geodesy/ellipsoids.h"
#include "geodesy/numeric.h"
#include "geodesy/zazozo.h"
#include "platform/message_box.h"

namespace zazozo {

namespace {

// Number of terms of each series (fourth order in the third flattening).
constexpr int kSeriesTerms = kMultipleAngleTerms;
// Scale on the central meridian, 2000 system.
constexpr double kScale2000 = 0.999923;
// Scale on the central meridian, 1992 system.
constexpr double kScale1992 = 0.9993;
// Central meridian of the 1992 system, degrees.
constexpr double kCentralMeridian1992 = 19;
// False easting of the 1992 system, metres.
constexpr double kFalseEasting1992 = 500000;
// False northing of the 1992 system, metres.
constexpr double kFalseNorthing1992 = -5300000;
// False northing of the 2000 system, metres.
constexpr double kFalseNorthing2000 = 0;
// Largest longitude difference from 19 E accepted by the 1992 system, degrees.
constexpr double kAreaHalfWidth1992 = 6;
// Width of a 2000-system zone, degrees of longitude.
constexpr double kZoneWidth2000 = 3;
// Easting step from one 2000-system zone to the next, metres.
constexpr double kZoneEastingStep = 1000000;
// Easting of a central meridian within its zone, metres.
constexpr double kZoneEastingOffset = 500000;
// Fraction of a zone width from which a longitude belongs to the eastern zone.
constexpr long double kZoneRoundingThreshold = 0.5L;
// Euler's number to extended precision (base of the exponential in the inverse).
constexpr long double kEuler = 2.7182818284590452354L;
// Shown when a point lies outside the area of the 1992 system.
constexpr char kOutsideArea1992Message[] = "wspolrzedne z poza obszaru odwzorowania";

// Rectifying radius and series coefficients, formed once from the third flattening.
struct KrugerSeries {
  long double A;                    // rectifying radius, metres
  long double alpha[kSeriesTerms];  // forward series
  long double beta[kSeriesTerms];   // inverse series, signed so that the inverse is a sum
  long double delta[kSeriesTerms];  // conformal to geodetic latitude
};

KrugerSeries MakeKrugerSeries() {
  const long double a = kGrs80SemiMajorAxis, b = kGrs80SemiMinorAxis;
  const long double n = static_cast<double>((a - b) / (a + b));
  const long double n2 = n * n, n3 = n2 * n, n4 = n3 * n, n6 = n4 * n2, n8 = n4 * n4;
  KrugerSeries s{};
  s.A = a / (1 + n) * (1 + n2 / 4 + n4 / 64 + n6 / 256 + 25 * n8 / 16384);
  s.alpha[0] = n / 2 - 2 * n2 / 3 + 5 * n3 / 16 + 41 * n4 / 180;
  s.alpha[1] = 13 * n2 / 48 - 3 * n3 / 5 + 557 * n4 / 1440;
  s.alpha[2] = 61 * n3 / 240 - 103 * n4 / 140;
  s.alpha[3] = 49561 * n4 / 161280;
  s.beta[0] = -n / 2 + 2 * n2 / 3 - 37 * n3 / 96 + n4 / 360;
  s.beta[1] = -n2 / 48 - n3 / 15 + 437 * n4 / 1440;
  s.beta[2] = -17 * n3 / 480 + 37 * n4 / 840;
  s.beta[3] = -4397 * n4 / 161280;
  s.delta[0] = 2 * n - 2 * n2 / 3 - 2 * n3 + 116 * n4 / 45;
  s.delta[1] = 7 * n2 / 3 - 8 * n3 / 5 - 227 * n4 / 45;
  s.delta[2] = 56 * n3 / 15 - 136 * n4 / 35;
  s.delta[3] = 4279 * n4 / 630;
  return s;
}

const KrugerSeries& Series() {
  static const KrugerSeries series = MakeKrugerSeries();
  return series;
}

// Multiple angles of 2*theta + d, from sin and cos of 2*theta and a shift d
// below 1e-15 (first order is exact to extended precision).
MultipleAngles MultipleAnglesShifted(long double sin2, long double cos2, long double d) {
  return MultipleAnglesFrom(sin2 + cos2 * d, cos2 - sin2 * d);
}

// cosh(2i*eta) and sinh(2i*eta), i = 1..4, each as E + (+-0.25)/E with
// E = e^(2i*eta)/2 (the form of Cosh and Sinh), the exponentials and their
// inverses by powers (0.25/E = 0.5 e^(-2i*eta)).
struct MultipleHyperbolics {
  long double cosh[kSeriesTerms];
  long double sinh[kSeriesTerms];
};

// From e^(2*eta) itself.
MultipleHyperbolics MultipleHyperbolicsFromExp(long double e1) {
  MultipleHyperbolics m{};
  const long double inverse1 = 1 / e1;
  long double ei = 1, inverse = 1;
  for (int i = 0; i < kSeriesTerms; ++i) {
    ei *= e1;
    inverse *= inverse1;
    const long double E = ei / 2;
    m.cosh[i] = E + 0.5L * inverse;
    m.sinh[i] = E + -0.5L * inverse;
  }
  return m;
}

// 1/k for k = 0..kSeriesTableSize-1 (entry 0 unused), to extended precision.
constexpr int kSeriesTableSize = 24;
constexpr auto kReciprocals = [] {
  std::array<long double, kSeriesTableSize> r{};
  for (int k = 1; k < kSeriesTableSize; ++k) r[k] = 1.0L / k;
  return r;
}();

// e^y for |y| <= kSmallExponentLimit by its Taylor series, to extended precision.
constexpr long double kSmallExponentLimit = 0.01L;
// Terms of that series after the 1: 0.01^10 / 10! is below 1e-26.
constexpr int kSmallExponentTerms = 10;

long double SmallExp(long double y) {
  long double sum = 1;
  for (int k = kSmallExponentTerms; k >= 1; --k) sum = 1 + y * kReciprocals[k] * sum;
  return sum;
}

// ((1 - u)/(1 + u))^(e/2) = exp(-e atanh u) for u = e sin B, |u| < e = 0.082:
// atanh u = u (1 + u^2/3 + u^4/5 + ...); u^2 < 0.0067, so 11 terms reach 1e-24.
constexpr int kAtanhTerms = 11;
static_assert(2 * kAtanhTerms - 1 < kSeriesTableSize, "reciprocal table too short");

long double ConformalFactor(long double e, long double u) {
  const long double u2 = u * u;
  long double sum = 0;
  for (int k = kAtanhTerms - 1; k >= 0; --k) sum = kReciprocals[2 * k + 1] + u2 * sum;
  return SmallExp(-e * (u * sum));
}

// Tangents beyond which the first-order shift below is not used (angles within
// 1e-4 rad of a quarter turn, |B| above 89.99 degrees).
constexpr long double kShiftedTangentLimit = 1e4L;

// Tangent(angle rounded to double), given the tangent t of the angle itself:
// tan(angle + d) = t + d (1 + t^2) to extended precision for the rounding d.
double TangentOfRounded(long double angle, long double t) {
  if (!(std::fabs(t) <= kShiftedTangentLimit)) return Tangent(static_cast<double>(angle));
  const long double d = static_cast<long double>(static_cast<double>(angle)) - angle;
  return static_cast<double>(t + d * (1 + t * t));
}

// Gauss-Krueger coordinates on the GRS80 ellipsoid (scale 1, no false
// coordinates) of latitude B and longitude difference l from the central meridian.
void KrugerForward(double B, double l, double& xTM, double& yTM) {
  const KrugerSeries& s = Series();
  const long double e = kGrs80Eccentricity;
  long double sinB, cosB;
  SinCos(B, sinB, cosB);
  // RealPower((1 - e sin B)/(1 + e sin B), e/2), which takes its exponential path.
  const long double P = ConformalFactor(e, e * sinB);
  // tan(B/2 + pi/4) = (1 + sin B) / cos B.
  const long double w = TangentOfRounded(B / 2.0L + kQuarterPi, (1 + sinB) / cosB) * P;
  const long double chi = 2 * std::atan(w) - kHalfPi;
  const double tanChi = TangentOfRounded(chi, (w * w - 1) / (2 * w));
  const long double cosChi = 2 * w / (1 + w * w);
  long double sinl, cosl;
  SinCos(l, sinl, cosl);
  const long double xi = QuadrantArcTan(tanChi, cosl);
  const long double cosChiSinl = cosChi * sinl;
  const long double ratio = (1 + cosChiSinl) / (1 - cosChiSinl);
  const long double eta = std::log(ratio) / 2;

  const double Axi = static_cast<double>(s.A * xi);
  const double Aeta = static_cast<double>(s.A * eta);
  const long double twoXi = 2 * Axi / s.A;
  const long double twoEta = 2 * Aeta / s.A;
  // xi is the angle of the vector (cos l, tan chi).
  const long double r2 = tanChi * static_cast<long double>(tanChi) + cosl * cosl;
  const MultipleAngles angles =
      r2 > 0 ? MultipleAnglesShifted(2 * tanChi * cosl / r2, (cosl * cosl - tanChi * tanChi) / r2,
                                     twoXi - 2 * xi)
             : MultipleAnglesOf(twoXi);
  // e^(2 eta) is the ratio whose logarithm gave eta.
  const MultipleHyperbolics hyperbolics =
      MultipleHyperbolicsFromExp(ratio * (1 + (twoEta - 2 * eta)));
  long double sumX = 0, sumY = 0;
  for (int i = 0; i < kSeriesTerms; ++i) {
    sumX = sumX + s.alpha[i] * angles.sin[i] * hyperbolics.cosh[i];
    sumY = sumY + s.alpha[i] * angles.cos[i] * hyperbolics.sinh[i];
  }
  xTM = static_cast<double>(Axi + s.A * sumX);
  yTM = static_cast<double>(Aeta + s.A * sumY);
}

// e^eta as RealPower(e, eta) gives it, from e^(2 eta0) already formed:
// e^eta = sqrt(e^(2 eta0)) e^(eta - eta0), the second factor close to 1.
long double ExpOfEta(long double eta, long double twoEta0, long double expTwoEta0) {
  const long double y = eta - twoEta0 / 2;
  if (eta == std::trunc(eta) || !(std::fabs(y) <= kSmallExponentLimit)) {
    return RealPower(kEuler, eta);
  }
  return std::sqrt(expTwoEta0) * SmallExp(y);
}

// Latitude B and longitude difference l (radians) of the plane point (xi0, eta0),
// metres, freed of the false coordinates and divided by the central scale.
void KrugerInverse(double xi0, double eta0, double& B, double& l) {
  const KrugerSeries& s = Series();
  const MultipleAngles angles = MultipleAnglesOf(2 * xi0 / s.A);
  const long double twoEta0 = 2 * eta0 / s.A;
  const long double expTwoEta0 = std::exp(twoEta0);
  const MultipleHyperbolics hyperbolics = MultipleHyperbolicsFromExp(expTwoEta0);
  long double sumXi = 0, sumEta = 0;
  for (int i = 0; i < kSeriesTerms; ++i) {
    sumXi = sumXi + s.beta[i] * angles.sin[i] * hyperbolics.cosh[i];
    sumEta = sumEta + s.beta[i] * angles.cos[i] * hyperbolics.sinh[i];
  }
  const long double xi = (xi0 + s.A * sumXi) / s.A;
  const long double eta = (eta0 + s.A * sumEta) / s.A;

  const long double E = ExpOfEta(eta, twoEta0, expTwoEta0);
  const long double g = 2 * std::atan(E) - kHalfPi;
  // With g = 2 arctan E - pi/2: cos g = 2E / (1 + E^2), tan g = (E^2 - 1) / 2E.
  const long double cosG = 2 * E / (1 + E * E);
  long double sinXi, cosXi;
  SinCos(xi, sinXi, cosXi);
  const long double sinChi = cosG * sinXi;
  const long double chi = ArcSine(sinChi);
  l = static_cast<double>(QuadrantArcTan(TangentOfRounded(g, (E * E - 1) / (2 * E)), cosXi));

  // chi is the angle of the vector (sqrt(1 - sin^2 chi), sin chi).
  const long double cosChi = std::sqrt(1 - sinChi * sinChi);
  const long double r2 = sinChi * sinChi + cosChi * cosChi;
  const MultipleAngles chiAngles =
      r2 > 0
          ? MultipleAnglesFrom(2 * sinChi * cosChi / r2, (cosChi * cosChi - sinChi * sinChi) / r2)
          : MultipleAnglesOf(2 * chi);
  long double sumChi = 0;
  for (int i = 0; i < kSeriesTerms; ++i) sumChi = sumChi + s.delta[i] * chiAngles.sin[i];
  B = static_cast<double>(chi + sumChi);
}

long double ZoneFalseEasting(long double zone) {
  return zone * kZoneEastingStep + kZoneEastingOffset;
}

}  // namespace

void Wgs84To2000(double B, double L, double L0, double& x, double& y) {
  const long double rho = DegreesPerRadian();
  const double longitude = static_cast<double>(L * rho);
  long double centralMeridian = L0;
  long double falseEasting = 0;
  if (L0 != 0) {
    falseEasting = ZoneFalseEasting(std::trunc(L0 / static_cast<long double>(kZoneWidth2000)));
  } else {
    const long double q = longitude / static_cast<long double>(kZoneWidth2000);
    const long double whole = std::trunc(q);
    const long double zone = q - whole >= kZoneRoundingThreshold ? whole + 1 : whole;
    centralMeridian = kZoneWidth2000 * zone;
    falseEasting = ZoneFalseEasting(zone);
  }
  double xTM = 0, yTM = 0;
  KrugerForward(B, static_cast<double>((longitude - centralMeridian) / rho), xTM, yTM);
  x = static_cast<double>(kScale2000 * static_cast<long double>(xTM) + kFalseNorthing2000);
  y = static_cast<double>(kScale2000 * static_cast<long double>(yTM) + falseEasting);
}

void System2000ToWgs84(double x, double y, double& B, double& L) {
  const long double zone = std::trunc(y / static_cast<long double>(kZoneEastingStep));
  const long double falseEasting = ZoneFalseEasting(zone);
  double l = 0;
  KrugerInverse(static_cast<double>(x / static_cast<long double>(kScale2000)),
                static_cast<double>((y - falseEasting) / kScale2000), B, l);
  L = static_cast<double>(l + kZoneWidth2000 * zone / DegreesPerRadian());
}

void Wgs84To1992(double B, double L, double& x, double& y) {
  const long double rho = DegreesPerRadian();
  const double l = static_cast<double>(L - kCentralMeridian1992 / rho);
  if (l > kAreaHalfWidth1992 / rho || l < -kAreaHalfWidth1992 / rho) {
    platform::ShowMessage(kOutsideArea1992Message);
    return;
  }
  double xTM = 0, yTM = 0;
  KrugerForward(B, l, xTM, yTM);
  x = static_cast<double>(kScale1992 * static_cast<long double>(xTM) + kFalseNorthing1992);
  y = static_cast<double>(kScale1992 * static_cast<long double>(yTM) + kFalseEasting1992);
}

void System1992ToWgs84(double x, double y, double& B, double& L) {
  double l = 0;
  KrugerInverse(
      static_cast<double>((x - kFalseNorthing1992) / static_cast<long double>(kScale1992)),
      static_cast<double>((y - kFalseEasting1992) / static_cast<long double>(kScale1992)), B, l);
  L = static_cast<double>(l + kCentralMeridian1992 / static_cast<long double>(DegreesPerRadian()));
}

}  // namespace zazozo
