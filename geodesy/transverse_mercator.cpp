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
// A point without a finite result (on the equator a quarter turn from the
// central meridian, where the projection has no value, or an input that is not
// finite) is refused in either direction like a point outside the 1992 band:
// the outside-area message, and no output written.
// Within Poland the series agree with the exact projection to well under
// 0.1 mm, and forward then inverse closes to 0.002 mm.
//
// Speed: the run-time library's extended-precision elementary functions (x87)
// cost 30-80 ns each and were nearly all of the time, so calls are saved where
// an identity gives the same value to extended precision, which moves no result
// by more than its rounding to double:
//   - sine, cosine, arctangent, area tangent and exponential are the library's
//     own (numeric.h), a table node and a short series each;
//   - the terms of the series, below 1e-3 of the coordinates they correct, are
//     formed in double precision, multiple angles and hyperbolic functions by
//     recurrence from those of the single angle;
//   - tangents and cosines of angles just formed by an arctangent come from the
//     arctangent's argument (chi = 2 arctan w - pi/2 has tan chi = (w^2 - 1)/2w,
//     cos chi = 2w/(1 + w^2)), and an arctangent that waits for a rounding to
//     double is taken before it and moved by it to first order;
//   - the power ((1 - e sin B)/(1 + e sin B))^(e/2) of the conformal latitude
//     by short series, its argument being small; the inverse takes the functions
//     of xi0/A and eta0/A once and moves them by the small sums of its series;
//   - where the algorithm rounds an angle to double before a function of it
//     (Tangent of a double, 2i*(A*xi)/A), the function of the rounded angle is
//     the function of the exact one moved by the rounding d to first order
//     (d < 1e-15, so the second-order term is below extended precision).
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

#include "geodesy/domain.h"
#include "geodesy/ellipsoids.h"
#include "geodesy/kernels.h"
#include "geodesy/messages.h"
#include "geodesy/numeric.h"
#include "geodesy/plane_systems.h"
#include "geodesy/zazozo.h"
#include "platform/message_box.h"

namespace zazozo {

namespace {

// Number of terms of each series (fourth order in the third flattening).
constexpr int kSeriesTerms = kMultipleAngleTerms;
// The systems' defining parameters (plane_systems.h).
constexpr double kScale2000 = plane_systems::kScale2000;
constexpr double kScale1992 = plane_systems::kScale1992;
constexpr double kCentralMeridian1992 = plane_systems::kCentralMeridian1992;
constexpr double kFalseEasting1992 = plane_systems::kFalseEasting1992;
constexpr double kFalseNorthing1992 = plane_systems::kFalseNorthing1992;
constexpr double kFalseNorthing2000 = plane_systems::kFalseNorthing2000;
// Largest longitude difference from 19 E accepted by the 1992 system, degrees.
constexpr double kAreaHalfWidth1992 = 6;
// Width of a 2000-system zone, degrees of longitude.
constexpr double kZoneWidth2000 = 3;
constexpr double kZoneEastingStep = plane_systems::kZoneEastingStep2000;
constexpr double kZoneEastingOffset = plane_systems::kZoneEastingOffset2000;
// Fraction of a zone width from which a longitude belongs to the eastern zone.
constexpr long double kZoneRoundingThreshold = 0.5L;
// Euler's number to extended precision (base of the exponential in the inverse).
constexpr long double kEuler = 2.7182818284590452354L;

// Rectifying radius and series coefficients, formed once from the third flattening.
struct KrugerSeries {
  long double A;                    // rectifying radius, metres
  long double inverseA;             // 1/A
  long double alpha[kSeriesTerms];  // forward series
  long double beta[kSeriesTerms];   // inverse series, signed so that the inverse is a sum
  long double delta[kSeriesTerms];  // conformal to geodetic latitude
  // The same rounded to double, for the terms formed in double precision.
  double alphaDouble[kSeriesTerms], betaDouble[kSeriesTerms], deltaDouble[kSeriesTerms];
};

KrugerSeries MakeKrugerSeries() {
  const long double a = kGrs80SemiMajorAxis, b = kGrs80SemiMinorAxis;
  const long double n = static_cast<double>((a - b) / (a + b));
  const long double n2 = n * n, n3 = n2 * n, n4 = n3 * n, n6 = n4 * n2, n8 = n4 * n4;
  KrugerSeries s{};
  s.A = a / (1 + n) * (1 + n2 / 4 + n4 / 64 + n6 / 256 + 25 * n8 / 16384);
  s.inverseA = 1 / s.A;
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
  for (int i = 0; i < kSeriesTerms; ++i) {
    s.alphaDouble[i] = static_cast<double>(s.alpha[i]);
    s.betaDouble[i] = static_cast<double>(s.beta[i]);
    s.deltaDouble[i] = static_cast<double>(s.delta[i]);
  }
  return s;
}

const KrugerSeries& Series() {
  static const KrugerSeries series = MakeKrugerSeries();
  return series;
}

// Where |eta| <= kDoubleSeriesLimit the terms of the series are below 3e-3 of
// the coordinate they correct, so they are formed and summed in double
// precision: their rounding, 1e-16 of a term, stays below 1e-18 of the
// coordinate, beneath its rounding to double. Only the leading quantities (xi,
// eta, chi and what they come from) need extended precision there. Farther
// from the central meridian the hyperbolic functions grow and the terms are
// formed in extended precision.
constexpr long double kDoubleSeriesLimit = 0.5L;

// Of 2*theta + d, i.e. of 2i*theta + i*d, for a shift d below 1e-15 (first order).
template <class Real>
Multiples<Real> MultipleAnglesShifted(const Multiples<Real>& m, Real d) {
  Multiples<Real> shifted{};
  for (int i = 0; i < kSeriesTerms; ++i) {
    const Real id = (i + 1) * d;
    shifted.sin[i] = m.sin[i] + id * m.cos[i];
    shifted.cos[i] = m.cos[i] - id * m.sin[i];
  }
  return shifted;
}

// cosh(2i*eta) and sinh(2i*eta) from e^(2*eta), each as E + (+-0.25)/E with
// E = e^(2i*eta)/2 (the form of Cosh and Sinh), the exponentials and their
// inverses by powers (0.25/E = 0.5 e^(-2i*eta)); returned in cos and sin.
template <class Real>
Multiples<Real> MultipleHyperbolicsFromExp(Real e1) {
  Multiples<Real> m{};
  const Real inverse1 = 1 / e1;
  Real ei = 1, inverse = 1;
  for (int i = 0; i < kSeriesTerms; ++i) {
    ei *= e1;
    inverse *= inverse1;
    const Real E = ei / 2;
    m.cos[i] = E + Real(0.5) * inverse;
    m.sin[i] = E + Real(-0.5) * inverse;
  }
  return m;
}

// Sums of a Krueger series, sum c_i sin(2i theta) cosh(2i eta) and
// sum c_i cos(2i theta) sinh(2i eta), each added in the order i = 1..4.
template <class Real, class Sum>
void SeriesSums(const Real (&c)[kSeriesTerms], const Multiples<Real>& angles,
                const Multiples<Real>& hyperbolics, Sum& sumSin, Sum& sumCos) {
  Real s = 0, t = 0;
  for (int i = 0; i < kSeriesTerms; ++i) {
    s = s + c[i] * angles.sin[i] * hyperbolics.cos[i];
    t = t + c[i] * angles.cos[i] * hyperbolics.sin[i];
  }
  sumSin = s;
  sumCos = t;
}

// The sums from sin and cos of 2 theta, its shift d and e^(2 eta), in double
// precision (coefficients cDouble) where |eta| allows, and always in the
// double engine.
template <class Real>
void SeriesSums(const long double (&c)[kSeriesTerms], const double (&cDouble)[kSeriesTerms],
                Real sin2, Real cos2, Real d, Real expTwoEta, Real eta, Real& sumSin,
                Real& sumCos) {
  if (!kIsReference<Real> || std::fabs(eta) <= kDoubleSeriesLimit) {
    SeriesSums(cDouble,
               MultipleAnglesShifted(
                   MultipleAnglesFrom(static_cast<double>(sin2), static_cast<double>(cos2)),
                   static_cast<double>(d)),
               MultipleHyperbolicsFromExp(static_cast<double>(expTwoEta)), sumSin, sumCos);
  } else if constexpr (kIsReference<Real>) {
    SeriesSums(c, MultipleAnglesShifted(MultipleAnglesFrom(sin2, cos2), d),
               MultipleHyperbolicsFromExp(expTwoEta), sumSin, sumCos);
  }
}

// ((1 - u)/(1 + u))^(e/2) = e^y, y = -e artanh u, for u = e sin B (|u| < 0.082).
// artanh u = u + u^3 (1/3 + u^2/5 + ...): the tail is below 2e-4 of u and
// summed in double, to u^17/17 (the rest is below 2e-20). e^y = 1 + y + y^2
// (1/2 + y/6 + ...), |y| < 0.0067: the part from y^2 on is below 2.3e-5 and
// summed in double, to y^7/7! (the rest is below 1e-22).
constexpr int kAtanhTailTerms = 7;  // u^3/3 .. u^17/17
constexpr int kExpTailTerms = 6;    // y^2/2! .. y^7/7!
// 1/(2k + 1) for k = 1..kAtanhTailTerms, and 1/k! for k = 2..kExpTailTerms + 1.
constexpr std::array<double, kAtanhTailTerms + 1> kOddReciprocals = [] {
  std::array<double, kAtanhTailTerms + 1> r{};
  for (int k = 1; k <= kAtanhTailTerms; ++k) r[k] = 1.0 / (2 * k + 1);
  return r;
}();
constexpr std::array<double, kExpTailTerms + 2> kInverseFactorials = [] {
  std::array<double, kExpTailTerms + 2> r{};
  double factorial = 1;
  for (int k = 2; k <= kExpTailTerms + 1; ++k) r[k] = 1 / (factorial *= k);
  return r;
}();

template <class Real>
Real ConformalFactor(Real e, Real u) {
  const double ud = static_cast<double>(u), v = ud * ud;
  double tail = 0;
  for (int k = kAtanhTailTerms; k >= 1; --k) tail = kOddReciprocals[k] + v * tail;
  const Real y = -e * (u + static_cast<Real>(ud * v * tail));
  const double yd = static_cast<double>(y);
  double expTail = 0;
  for (int k = kExpTailTerms + 1; k >= 2; --k) expTail = kInverseFactorials[k] + yd * expTail;
  return 1 + (y + static_cast<Real>(yd * yd * expTail));
}

// Tangents beyond which the first-order shifts below are not used (angles within
// 1e-4 rad of a quarter turn, |B| above 89.99 degrees).
constexpr long double kShiftedTangentLimit = 1e4L;

// Tangent(angle rounded to double), given the tangent t of the angle itself:
// tan(angle + d) = t + d (1 + t^2) to extended precision for the rounding d.
template <class Real>
double TangentOfRounded(Real angle, Real t) {
  if (!(std::fabs(t) <= static_cast<Real>(kShiftedTangentLimit)))
    return TangentOf<Real>(static_cast<double>(angle));
  const Real d = static_cast<Real>(static_cast<double>(angle)) - angle;
  return static_cast<double>(t + d * (1 + t * t));
}

// QuadrantArcTan(y, x), by the library's own arctangent where x > 0.
template <class Real>
Real AngleOf(Real y, Real x) {
  return x > 0 ? ArcTanOfRatio(y, x) : QuadrantArcTanOf(y, x);
}

// QuadrantArcTan(y, x) where y is Tangent of an angle, and t the tangent of
// the angle before its rounding: arctan(t/x) needs only t, so it runs alongside
// the arctangent of the angle that the rounding waits for, and is then moved
// by y - t to first order (the second, below (y - t)^2/x^2 < 1e-30, is beyond
// extended precision).
template <class Real>
struct AngleOfRounded {
  bool shifted;    // the angle of (x, t) moved to that of (x, y)
  Real base;       // angle of (x, t) if shifted, else of (x, y)
  Real inverseR2;  // 1/(x^2 + t^2) if shifted, else 1/(x^2 + y^2)
  Real r2;
};

template <class Real>
AngleOfRounded<Real> BeginAngleOfRounded(Real t, Real x) {
  AngleOfRounded<Real> a{};
  a.shifted = x > 0 && std::fabs(t) <= static_cast<Real>(kShiftedTangentLimit);
  if (a.shifted) {
    a.base = ArcTanOfRatio(t, x);
    a.r2 = t * t + x * x;
    a.inverseR2 = 1 / a.r2;
  }
  return a;
}

template <class Real>
Real FinishAngleOfRounded(AngleOfRounded<Real>& a, Real t, double y, Real x) {
  if (a.shifted) {
    return a.base +
           static_cast<Real>(static_cast<double>(y - t) * static_cast<double>(x) * a.inverseR2);
  }
  a.base = AngleOf<Real>(y, x);
  a.r2 = y * static_cast<Real>(y) + x * x;
  a.inverseR2 = 1 / a.r2;
  return a.base;
}

// Points that the projections carry through each of their phases together.
// The phases are the steps of one point's chain of dependent operations; run
// phase by phase over several independent points, the processor overlaps their
// chains. Each point takes exactly the operations it takes alone.
constexpr std::size_t kLanes = 8;

// Gauss-Krueger coordinates on the GRS80 ellipsoid (scale 1, no false
// coordinates) of latitude B and longitude difference l from the central
// meridian, for n <= kLanes points.
template <class Real>
void KrugerForward(std::size_t n, const double* B, const double* l, double* xTM, double* yTM) {
  const KrugerSeries& s = Series();
  const Real A = static_cast<Real>(s.A), inverseA = static_cast<Real>(s.inverseA);
  const Real e = kGrs80Eccentricity;
  Real sinl[kLanes], cosl[kLanes], w[kLanes], tanChiExact[kLanes], cosChi[kLanes];
  Real xi[kLanes], eta[kLanes], expTwoEta[kLanes];
  double tanChi[kLanes];
  AngleOfRounded<Real> xiAngle[kLanes];
  for (std::size_t k = 0; k < n; ++k) {
    Real sinB, cosB;
    SinCos(static_cast<Real>(B[k]), sinB, cosB);
    SinCos(static_cast<Real>(l[k]), sinl[k], cosl[k]);
    // RealPower((1 - e sin B)/(1 + e sin B), e/2), which takes its exponential path.
    const Real P = ConformalFactor<Real>(e, e * sinB);
    // tan(B/2 + pi/4) = (1 + sin B) / cos B.
    w[k] = TangentOfRounded<Real>(static_cast<Real>(B[k]) / 2 + static_cast<Real>(kQuarterPi),
                                  (1 + sinB) / cosB) *
           P;
    // chi = 2 arctan w - pi/2 has tan chi = (w^2 - 1)/2w and cos chi = 2w/(1 + w^2).
    tanChiExact[k] = (w[k] * w[k] - 1) / (2 * w[k]);
    cosChi[k] = 2 * w[k] / (1 + w[k] * w[k]);
  }
  // xi = QuadrantArcTan(Tangent(chi), cos l).
  for (std::size_t k = 0; k < n; ++k) xiAngle[k] = BeginAngleOfRounded(tanChiExact[k], cosl[k]);
  for (std::size_t k = 0; k < n; ++k) {
    if constexpr (kIsReference<Real>) {
      const Real chi = 2 * ArcTanOfRatio(w[k], Real(1)) - static_cast<Real>(kHalfPi);
      tanChi[k] = TangentOfRounded(chi, tanChiExact[k]);
    } else {
      tanChi[k] = tanChiExact[k];  // the angle is not rounded to another type
    }
  }
  for (std::size_t k = 0; k < n; ++k) {
    xi[k] = FinishAngleOfRounded(xiAngle[k], tanChiExact[k], tanChi[k], cosl[k]);
    // ln((1 + c)/(1 - c))/2 = artanh c, and e^(2 eta) = (1 + c)/(1 - c).
    const Real cosChiSinl = cosChi[k] * sinl[k];
    eta[k] = ArcTanh(cosChiSinl);
    expTwoEta[k] = (1 + cosChiSinl) / (1 - cosChiSinl);
  }
  for (std::size_t k = 0; k < n; ++k) {
    const double Axi = static_cast<double>(A * xi[k]);
    const double Aeta = static_cast<double>(A * eta[k]);
    // The multiple angles of xiAngle.base, the angle of (cos l, y), moved to
    // 2 Axi/A; the hyperbolic functions of 2 eta moved to 2 Aeta/A.
    const AngleOfRounded<Real>& a = xiAngle[k];
    const Real y = a.shifted ? tanChiExact[k] : static_cast<Real>(tanChi[k]);
    Real sumX, sumY;
    if (a.r2 > 0) {
      SeriesSums<Real>(s.alpha, s.alphaDouble, 2 * y * cosl[k] * a.inverseR2,
                       (cosl[k] * cosl[k] - y * y) * a.inverseR2, 2 * Axi * inverseA - 2 * a.base,
                       expTwoEta[k] * (1 + (2 * Aeta * inverseA - 2 * eta[k])), eta[k], sumX, sumY);
    } else {
      Real sin2, cos2;
      SinCos(2 * Axi / A, sin2, cos2);
      SeriesSums<Real>(s.alpha, s.alphaDouble, sin2, cos2, 0,
                       expTwoEta[k] * (1 + (2 * Aeta * inverseA - 2 * eta[k])), eta[k], sumX, sumY);
    }
    xTM[k] = static_cast<double>(Axi + A * sumX);
    yTM[k] = static_cast<double>(Aeta + A * sumY);
  }
}

// The same for one point.
void KrugerForward(double B, double l, double& xTM, double& yTM) {
  KrugerForward<long double>(1, &B, &l, &xTM, &yTM);
}

// True when |eta| <= 1 and eta is not a whole number (-1, 0 or 1), where
// RealPower takes its exponential path; false for NaN. (Tested without
// std::trunc, whose x87 form switches the rounding mode twice.)
template <class Real>
bool IsFractionWithinOne(Real eta) {
  return std::fabs(eta) < 1 && eta != 0;
}

// RealPower(e, eta), the exponential by the library's own where RealPower would
// take its exponential path (e^(eta ln e) with ln e = 1 to extended precision).
template <class Real>
Real ExpOfEta(Real eta) {
  if constexpr (kIsReference<Real>) {
    if (!IsFractionWithinOne(eta)) return RealPower(kEuler, eta);
  }
  return Exp(eta);
}

// Largest sum of the inverse series by which the functions of xi0/A and eta0/A
// are moved to those of xi and eta by short series (the rests, m^7/7! and
// m^6/6!, are below 1e-21).
constexpr long double kSmallMove = 1e-3L;

// Latitude B and longitude difference l (radians) of the plane point (xi0, eta0),
// metres, freed of the false coordinates and divided by the central scale.
template <class Real>
void KrugerInverse(std::size_t n, const double* xi0, const double* eta0, double* B, double* l) {
  const KrugerSeries& s = Series();
  const Real inverseA = static_cast<Real>(s.inverseA);
  Real sinXi[kLanes], cosXi[kLanes], E[kLanes], tanGExact[kLanes], cosG[kLanes];
  Real sinChi[kLanes], cosChi[kLanes], chi[kLanes], g[kLanes];
  AngleOfRounded<Real> lAngle[kLanes];
  for (std::size_t k = 0; k < n; ++k) {
    // The series at 2 xi0/A and 2 eta0/A from the functions of xi0/A and eta0/A,
    // which then move to xi and eta by the sums of the series.
    const Real xiStart = xi0[k] * inverseA, etaStart = eta0[k] * inverseA;
    Real sinStart, cosStart;
    SinCos(xiStart, sinStart, cosStart);
    const Real expStart = Exp(etaStart);
    Real sumXi, sumEta;
    SeriesSums<Real>(s.beta, s.betaDouble, 2 * sinStart * cosStart,
                     cosStart * cosStart - sinStart * sinStart, 0, expStart * expStart, etaStart,
                     sumXi, sumEta);
    // xi = xi1/A and eta = eta1/A.
    const Real xi = xiStart + sumXi;
    const Real eta = etaStart + sumEta;

    if (std::fabs(sumXi) <= static_cast<Real>(kSmallMove)) {
      const double m = static_cast<double>(sumXi), m2 = m * m;
      const double sinM = m - m * m2 * (1.0 / 6 - m2 * (1.0 / 120));
      const double versM = m2 * (1.0 / 2 - m2 * (1.0 / 24));
      sinXi[k] = sinStart + (cosStart * sinM - sinStart * versM);
      cosXi[k] = cosStart - (sinStart * sinM + cosStart * versM);
    } else {
      SinCos(xi, sinXi[k], cosXi[k]);
    }
    if (std::fabs(sumEta) <= static_cast<Real>(kSmallMove) && IsFractionWithinOne(eta)) {
      const double m = static_cast<double>(sumEta);
      const double expm1 =
          m * (1 + m * (1.0 / 2 + m * (1.0 / 6 + m * (1.0 / 24 + m * (1.0 / 120)))));
      E[k] = expStart + expStart * expm1;
    } else {
      E[k] = ExpOfEta(eta);
    }
    // g = 2 arctan E - pi/2 has tan g = (E^2 - 1)/2E and cos g = 2E/(1 + E^2).
    tanGExact[k] = (E[k] * E[k] - 1) / (2 * E[k]);
    cosG[k] = 2 * E[k] / (1 + E[k] * E[k]);
  }
  // l = QuadrantArcTan(Tangent(g), cos xi).
  for (std::size_t k = 0; k < n; ++k) lAngle[k] = BeginAngleOfRounded(tanGExact[k], cosXi[k]);
  for (std::size_t k = 0; k < n; ++k) {
    // chi = ArcSine(sin chi), the angle of (sqrt(1 - sin^2 chi), sin chi).
    sinChi[k] = cosG[k] * sinXi[k];
    cosChi[k] = std::sqrt(1 - sinChi[k] * sinChi[k]);
  }
  for (std::size_t k = 0; k < n; ++k) chi[k] = AngleOf(sinChi[k], cosChi[k]);
  if constexpr (kIsReference<Real>) {
    for (std::size_t k = 0; k < n; ++k) {
      g[k] = 2 * ArcTanOfRatio(E[k], Real(1)) - static_cast<Real>(kHalfPi);
    }
  }
  for (std::size_t k = 0; k < n; ++k) {
    const double sc = static_cast<double>(sinChi[k]), cc = static_cast<double>(cosChi[k]);
    const Multiples<double> chiAngles = MultipleAnglesFrom(2 * sc * cc, cc * cc - sc * sc);
    double sumChi = 0;
    for (int i = 0; i < kSeriesTerms; ++i) {
      sumChi = sumChi + s.deltaDouble[i] * chiAngles.sin[i];
    }
    const double tanG = kIsReference<Real> ? TangentOfRounded(g[k], tanGExact[k])
                                           : static_cast<double>(tanGExact[k]);
    l[k] = static_cast<double>(FinishAngleOfRounded(lAngle[k], tanGExact[k], tanG, cosXi[k]));
    B[k] = static_cast<double>(chi[k] + sumChi);
  }
}

// The same for one point.
void KrugerInverse(double xi0, double eta0, double& B, double& l) {
  KrugerInverse<long double>(1, &xi0, &eta0, &B, &l);
}

template <class Real>
Real ZoneFalseEasting(Real zone) {
  return zone * kZoneEastingStep + kZoneEastingOffset;
}

// The message for a result that is not finite in both coordinates (the point
// where the projection has no value, on the equator a quarter turn from the
// central meridian, a result beyond the range of double, or an input that is
// not a number), or nullptr after writing the result.
internal::Failure WriteIfFinite(double first, double second, double& out1, double& out2) {
  if (!(std::isfinite(first) && std::isfinite(second))) return kOutsideAreaMessage;
  out1 = first;
  out2 = second;
  return nullptr;
}

// What the 2000 forward projection hands to KrugerForward, and the false easting.
template <class Real>
struct Forward2000Input {
  double l;  // longitude difference from the central meridian, radians
  Real falseEasting;
};

template <class Real>
Forward2000Input<Real> Prepare2000(double L, double L0) {
  const Real rho = DegreesPerRadian();
  const double longitude = static_cast<double>(L * rho);
  Real centralMeridian = L0;
  Real falseEasting = 0;
  if (L0 != 0) {
    falseEasting = ZoneFalseEasting(std::trunc(L0 / static_cast<Real>(kZoneWidth2000)));
  } else {
    const Real q = longitude / static_cast<Real>(kZoneWidth2000);
    const Real whole = std::trunc(q);
    const Real zone = q - whole >= static_cast<Real>(kZoneRoundingThreshold) ? whole + 1 : whole;
    centralMeridian = kZoneWidth2000 * zone;
    falseEasting = ZoneFalseEasting(zone);
  }
  return {static_cast<double>((longitude - centralMeridian) / rho), falseEasting};
}

template <class Real>
internal::Failure Finish2000(double xTM, double yTM, Real falseEasting, double& x, double& y) {
  const double easting = static_cast<double>(kScale2000 * static_cast<Real>(yTM) + falseEasting);
  if (std::isfinite(easting)) {
    if (const internal::Failure outside =
            domain::Forward2000Failure(static_cast<long double>(falseEasting), easting)) {
      return outside;
    }
  }
  return WriteIfFinite(
      static_cast<double>(kScale2000 * static_cast<Real>(xTM) + kFalseNorthing2000), easting, x,
      y);
}

// The longitude difference l from 19 E of the 1992 system; false outside its band.
template <class Real>
bool Prepare1992(double L, double& l) {
  const Real rho = DegreesPerRadian();
  l = static_cast<double>(L - kCentralMeridian1992 / rho);
  return !(l > kAreaHalfWidth1992 / rho || l < -kAreaHalfWidth1992 / rho);
}

template <class Real>
internal::Failure Finish1992(double xTM, double yTM, double& x, double& y) {
  return WriteIfFinite(
      static_cast<double>(kScale1992 * static_cast<Real>(xTM) + kFalseNorthing1992),
      static_cast<double>(kScale1992 * static_cast<Real>(yTM) + kFalseEasting1992), x, y);
}

// What the 2000 inverse projection hands to KrugerInverse, and the zone.
template <class Real>
struct Inverse2000Input {
  double xi0, eta0;
  Real zone;
};

template <class Real>
Inverse2000Input<Real> PrepareInverse2000(double x, double y) {
  const Real zone = std::trunc(y / static_cast<Real>(kZoneEastingStep));
  const Real falseEasting = ZoneFalseEasting(zone);
  return {static_cast<double>(x / static_cast<Real>(kScale2000)),
          static_cast<double>((y - falseEasting) / kScale2000), zone};
}

template <class Real>
internal::Failure FinishInverse2000(double b, double l, Real zone, double& B, double& L) {
  if (const internal::Failure outside = domain::Inverse2000Failure(static_cast<long double>(zone))) {
    return outside;
  }
  return WriteIfFinite(
      b, static_cast<double>(l + kZoneWidth2000 * zone / static_cast<Real>(DegreesPerRadian())), B,
      L);
}

template <class Real>
double Xi0Of1992(double x) {
  return static_cast<double>((x - kFalseNorthing1992) / static_cast<Real>(kScale1992));
}

template <class Real>
double Eta0Of1992(double y) {
  return static_cast<double>((y - kFalseEasting1992) / static_cast<Real>(kScale1992));
}

template <class Real>
internal::Failure FinishInverse1992(double b, double l, double& B, double& L) {
  return WriteIfFinite(
      b,
      domain::NormalisedLongitude(static_cast<double>(
          l + kCentralMeridian1992 / static_cast<Real>(DegreesPerRadian()))),
      B, L);
}

}  // namespace

namespace internal {

Failure Wgs84To2000(double B, double L, double L0, double& x, double& y) {
  const Forward2000Input<long double> in = Prepare2000<long double>(L, L0);
  double xTM = 0, yTM = 0;
  KrugerForward(B, in.l, xTM, yTM);
  return Finish2000(xTM, yTM, in.falseEasting, x, y);
}

Failure System2000ToWgs84(double x, double y, double& B, double& L) {
  const Inverse2000Input<long double> in = PrepareInverse2000<long double>(x, y);
  double b = 0, l = 0;
  KrugerInverse(in.xi0, in.eta0, b, l);
  return FinishInverse2000(b, l, in.zone, B, L);
}

Failure Wgs84To1992(double B, double L, double& x, double& y) {
  double l = 0;
  if (!Prepare1992<long double>(L, l)) return kOutsideAreaMessage;
  double xTM = 0, yTM = 0;
  KrugerForward(B, l, xTM, yTM);
  return Finish1992<long double>(xTM, yTM, x, y);
}

Failure System1992ToWgs84(double x, double y, double& B, double& L) {
  double b = 0, l = 0;
  KrugerInverse(Xi0Of1992<long double>(x), Eta0Of1992<long double>(y), b, l);
  return FinishInverse1992<long double>(b, l, B, L);
}

template <class Real>
void Wgs84To2000(double L0, std::size_t Count, const double* B, const double* L, double* x,
                 double* y, Failure* failures) {
  for (std::size_t start = 0; start < Count; start += kLanes) {
    const std::size_t n = std::min(kLanes, Count - start);
    double b[kLanes], l[kLanes], xTM[kLanes], yTM[kLanes];
    Real falseEasting[kLanes];
    for (std::size_t k = 0; k < n; ++k) {
      const Forward2000Input<Real> in = Prepare2000<Real>(L[start + k], L0);
      b[k] = B[start + k];
      l[k] = in.l;
      falseEasting[k] = in.falseEasting;
    }
    KrugerForward<Real>(n, b, l, xTM, yTM);
    for (std::size_t k = 0; k < n; ++k) {
      failures[start + k] = Finish2000(xTM[k], yTM[k], falseEasting[k], x[start + k], y[start + k]);
    }
  }
}

template <class Real>
void System2000ToWgs84(std::size_t Count, const double* x, const double* y, double* B, double* L,
                       Failure* failures) {
  for (std::size_t start = 0; start < Count; start += kLanes) {
    const std::size_t n = std::min(kLanes, Count - start);
    double xi0[kLanes], eta0[kLanes], b[kLanes], l[kLanes];
    Real zone[kLanes];
    for (std::size_t k = 0; k < n; ++k) {
      const Inverse2000Input<Real> in = PrepareInverse2000<Real>(x[start + k], y[start + k]);
      xi0[k] = in.xi0;
      eta0[k] = in.eta0;
      zone[k] = in.zone;
    }
    KrugerInverse<Real>(n, xi0, eta0, b, l);
    for (std::size_t k = 0; k < n; ++k) {
      failures[start + k] = FinishInverse2000(b[k], l[k], zone[k], B[start + k], L[start + k]);
    }
  }
}

template <class Real>
void Wgs84To1992(std::size_t Count, const double* B, const double* L, double* x, double* y,
                 Failure* failures) {
  // The points inside the band go through the projection together, in order;
  // the others fail.
  for (std::size_t start = 0; start < Count;) {
    double b[kLanes], l[kLanes], xTM[kLanes], yTM[kLanes];
    std::size_t index[kLanes];
    std::size_t n = 0;
    for (; start < Count && n < kLanes; ++start) {
      double li = 0;
      if (Prepare1992<Real>(L[start], li)) {
        b[n] = B[start];
        l[n] = li;
        index[n++] = start;
      } else {
        failures[start] = kOutsideAreaMessage;
      }
    }
    KrugerForward<Real>(n, b, l, xTM, yTM);
    for (std::size_t k = 0; k < n; ++k) {
      failures[index[k]] = Finish1992<Real>(xTM[k], yTM[k], x[index[k]], y[index[k]]);
    }
  }
}

template <class Real>
void System1992ToWgs84(std::size_t Count, const double* x, const double* y, double* B, double* L,
                       Failure* failures) {
  for (std::size_t start = 0; start < Count; start += kLanes) {
    const std::size_t n = std::min(kLanes, Count - start);
    double xi0[kLanes], eta0[kLanes], b[kLanes], l[kLanes];
    for (std::size_t k = 0; k < n; ++k) {
      xi0[k] = Xi0Of1992<Real>(x[start + k]);
      eta0[k] = Eta0Of1992<Real>(y[start + k]);
    }
    KrugerInverse<Real>(n, xi0, eta0, b, l);
    for (std::size_t k = 0; k < n; ++k) {
      failures[start + k] = FinishInverse1992<Real>(b[k], l[k], B[start + k], L[start + k]);
    }
  }
}

// The two engines.
#define ZAZOZO_INSTANTIATE(Real)                                                               \
  template void Wgs84To2000<Real>(double, std::size_t, const double*, const double*, double*,  \
                                  double*, Failure*);                                          \
  template void System2000ToWgs84<Real>(std::size_t, const double*, const double*, double*,    \
                                        double*, Failure*);                                    \
  template void Wgs84To1992<Real>(std::size_t, const double*, const double*, double*, double*, \
                                  Failure*);                                                   \
  template void System1992ToWgs84<Real>(std::size_t, const double*, const double*, double*,    \
                                        double*, Failure*);
ZAZOZO_INSTANTIATE(long double)
ZAZOZO_INSTANTIATE(double)
#undef ZAZOZO_INSTANTIATE

}  // namespace internal

namespace {
void Show(internal::Failure failure) {
  if (failure) platform::ShowMessage(failure);
}
}  // namespace

void Wgs84To2000(double B, double L, double L0, double& x, double& y) {
  Show(internal::Wgs84To2000(B, L, L0, x, y));
}

void System2000ToWgs84(double x, double y, double& B, double& L) {
  Show(internal::System2000ToWgs84(x, y, B, L));
}

void Wgs84To1992(double B, double L, double& x, double& y) {
  Show(internal::Wgs84To1992(B, L, x, y));
}

void System1992ToWgs84(double x, double y, double& B, double& L) {
  Show(internal::System1992ToWgs84(x, y, B, L));
}

}  // namespace zazozo
