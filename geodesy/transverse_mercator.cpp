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
// The multiple-angle sines and cosines and the hyperbolic functions of 2i*xi and
// 2i*eta are formed by recurrence from those of the single angle (one library
// call each instead of one per term); in extended precision this moves the
// results by no more than their rounding to double.
#include <cmath>

#include "geodesy/ellipsoids.h"
#include "geodesy/numeric.h"
#include "geodesy/zazozo.h"
#include "platform/message_box.h"

namespace zazozo {

namespace {

// Number of terms of each series (fourth order in the third flattening).
constexpr int kSeriesTerms = 4;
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

// sin(2i*theta) and cos(2i*theta), i = 1..4, by the angle-addition recurrence.
struct MultipleAngles {
  long double sin[kSeriesTerms];
  long double cos[kSeriesTerms];
};

MultipleAngles MultipleAnglesOf(long double twoTheta) {
  MultipleAngles m{};
  const long double s1 = std::sin(twoTheta), c1 = std::cos(twoTheta);
  m.sin[0] = s1;
  m.cos[0] = c1;
  for (int i = 1; i < kSeriesTerms; ++i) {
    m.sin[i] = m.sin[i - 1] * c1 + m.cos[i - 1] * s1;
    m.cos[i] = m.cos[i - 1] * c1 - m.sin[i - 1] * s1;
  }
  return m;
}

// cosh(2i*eta) and sinh(2i*eta), i = 1..4, each as E + (+-0.25)/E with
// E = e^(2i*eta)/2 (the form of Cosh and Sinh), the exponentials by powers.
struct MultipleHyperbolics {
  long double cosh[kSeriesTerms];
  long double sinh[kSeriesTerms];
};

MultipleHyperbolics MultipleHyperbolicsOf(long double twoEta) {
  MultipleHyperbolics m{};
  const long double e1 = std::exp(twoEta);
  long double ei = 1;
  for (int i = 0; i < kSeriesTerms; ++i) {
    ei *= e1;
    const long double E = ei / 2;
    m.cosh[i] = E + 0.25L / E;
    m.sinh[i] = E + -0.25L / E;
  }
  return m;
}

// Gauss-Krueger coordinates on the GRS80 ellipsoid (scale 1, no false
// coordinates) of latitude B and longitude difference l from the central meridian.
void KrugerForward(double B, double l, double& xTM, double& yTM) {
  const KrugerSeries& s = Series();
  const long double e = kGrs80Eccentricity;
  const long double eSinB = e * std::sin(static_cast<long double>(B));
  const long double P = RealPower((1 - eSinB) / (1 + eSinB), e / 2);
  const long double chi =
      2 * std::atan(Tangent(static_cast<double>(B / 2.0L + kQuarterPi)) * P) - kHalfPi;
  const long double cosl = std::cos(static_cast<long double>(l));
  const long double sinl = std::sin(static_cast<long double>(l));
  const long double xi = QuadrantArcTan(Tangent(static_cast<double>(chi)), cosl);
  const long double cosChiSinl = std::cos(chi) * sinl;
  const long double eta = std::log((1 + cosChiSinl) / (1 - cosChiSinl)) / 2;

  const double Axi = static_cast<double>(s.A * xi);
  const double Aeta = static_cast<double>(s.A * eta);
  const MultipleAngles angles = MultipleAnglesOf(2 * Axi / s.A);
  const MultipleHyperbolics hyperbolics = MultipleHyperbolicsOf(2 * Aeta / s.A);
  long double sumX = 0, sumY = 0;
  for (int i = 0; i < kSeriesTerms; ++i) {
    sumX = sumX + s.alpha[i] * angles.sin[i] * hyperbolics.cosh[i];
    sumY = sumY + s.alpha[i] * angles.cos[i] * hyperbolics.sinh[i];
  }
  xTM = static_cast<double>(Axi + s.A * sumX);
  yTM = static_cast<double>(Aeta + s.A * sumY);
}

// e^eta as RealPower(e, eta) gives it (its special cases kept), ln e formed once.
long double ExpByRealPower(long double eta) {
  static const long double logEuler = std::log(kEuler);
  if (eta == 0 || eta == std::trunc(eta)) return RealPower(kEuler, eta);
  return std::exp(eta * logEuler);
}

// Latitude B and longitude difference l (radians) of the plane point (xi0, eta0),
// metres, freed of the false coordinates and divided by the central scale.
void KrugerInverse(double xi0, double eta0, double& B, double& l) {
  const KrugerSeries& s = Series();
  const MultipleAngles angles = MultipleAnglesOf(2 * xi0 / s.A);
  const MultipleHyperbolics hyperbolics = MultipleHyperbolicsOf(2 * eta0 / s.A);
  long double sumXi = 0, sumEta = 0;
  for (int i = 0; i < kSeriesTerms; ++i) {
    sumXi = sumXi + s.beta[i] * angles.sin[i] * hyperbolics.cosh[i];
    sumEta = sumEta + s.beta[i] * angles.cos[i] * hyperbolics.sinh[i];
  }
  const long double xi = (xi0 + s.A * sumXi) / s.A;
  const long double eta = (eta0 + s.A * sumEta) / s.A;

  const long double g = 2 * std::atan(ExpByRealPower(eta)) - kHalfPi;
  const long double chi = ArcSine(std::cos(g) * std::sin(xi));
  l = static_cast<double>(QuadrantArcTan(Tangent(static_cast<double>(g)), std::cos(xi)));

  const MultipleAngles chiAngles = MultipleAnglesOf(2 * chi);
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
