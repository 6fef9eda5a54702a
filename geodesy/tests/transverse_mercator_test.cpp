// The 1992 and 2000 projections: published values, the automatic and the given
// 2000 zone, the 1992 area check, round trips.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "geodesy/messages.h"
#include "geodesy/tests/recorded_messages.h"
#include "geodesy/zazozo.h"

namespace zazozo {
namespace {

using testing::kMetreDigit;
using testing::kMetresPerRadian;
using testing::kRadiansPerDegree;
using testing::RecordedMessages;

// A value no conversion writes.
constexpr double kUnwritten = -12345.678;

// Published closure of forward then inverse in the area of the two systems.
constexpr double kRoundTripTolerance = 0.002e-3;

struct ProjectionCase {
  const char* source;
  double latitude, longitude;  // degrees
  double L0;                   // degrees; 0 chooses the 2000 zone from the longitude
  double x, y;                 // metres
};

TEST(System2000, PublishedForwardValues) {
  // Source: the published worked values of the 2000 system.
  const ProjectionCase cases[] = {
      {"worked: zone 7, on the central meridian", 52, 21, 0, 5762899.7724, 7500000.0000},
      {"worked: zone 6", 52, 19, 0, 5763372.0289, 6568671.8876},
      {"worked: zone 8", 52, 22.6, 0, 5763825.4241, 8403860.4871},
      {"worked: zone 5", 50, 15, 0, 5540420.3963, 5500000.0000},
      {"worked: given central meridian 18 overrides the automatic zone", 52, 21, 18, 5767151.1880,
       6705995.4606},
      {"worked: west of the zone boundary 16.5", 52, 16.4, 0, 5763825.4241, 5596139.5129},
      {"worked: east of the zone boundary 16.5", 52, 16.6, 0, 5763825.4241, 6403860.4871},
      // Property: a central meridian that is not a multiple of 3 keeps its value
      // while the false easting comes from the truncated quotient (20 -> zone 6):
      // 52 N 21 E is then 1 degree east of the meridian, as 52 N 19 E is of 18.
      {"property: central meridian 20 with the false easting of zone 6", 52, 21, 20, 5763372.0289,
       6568671.8876},
  };
  for (const ProjectionCase& c : cases) {
    SCOPED_TRACE(c.source);
    double x, y;
    Wgs84To2000(c.latitude * kRadiansPerDegree, c.longitude * kRadiansPerDegree, c.L0, x, y);
    EXPECT_NEAR(x, c.x, kMetreDigit);
    EXPECT_NEAR(y, c.y, kMetreDigit);
  }
}

TEST(System2000, HalfwayLongitudesGoToTheEasternZone) {
  for (const double longitude : {16.5, 19.5, 22.5}) {
    double x, y;
    Wgs84To2000(52 * kRadiansPerDegree, longitude * kRadiansPerDegree, 0, x, y);
    const int zone = static_cast<int>(y / 1e6);
    EXPECT_EQ(zone, static_cast<int>(longitude / 3) + 1) << longitude;
    EXPECT_LT(y - (zone * 1e6 + 500000), 0) << longitude;  // west of the eastern meridian
  }
}

TEST(System2000, InverseReadsTheZoneFromTheEasting) {
  double B, L;
  // Worked: 52 N, 21 E to within 0.1 mm.
  System2000ToWgs84(5762899.7724, 7500000.0000, B, L);
  EXPECT_NEAR((B / kRadiansPerDegree - 52) * kRadiansPerDegree * kMetresPerRadian, 0, 0.1e-3);
  EXPECT_NEAR((L / kRadiansPerDegree - 21) * kRadiansPerDegree * kMetresPerRadian, 0, 0.1e-3);
  // An easting below 5 000 000 or from 9 000 000 names no zone of the system
  // (5 to 8): refused, nothing written.
  for (const double easting : {500000.0, 4500000.0, 9500000.0, -500000.0}) {
    RecordedMessages messages;
    B = L = -7;
    System2000ToWgs84(5762899.7724, easting, B, L);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{kZone2000Message}) << easting;
    EXPECT_EQ(L, -7);
  }
}

TEST(System1992, PublishedForwardValues) {
  // Source: the published worked values of the 1992 system.
  const ProjectionCase cases[] = {
      {"worked: 2 degrees east of 19", 52, 21, 0, 461197.2429, 637253.1611},
      {"worked: on the central meridian", 52, 19, 0, 459309.2094, 500000.0000},
      {"worked: north-east corner of Poland", 54.8, 24.2, 0, 783113.9940, 834034.4403},
  };
  for (const ProjectionCase& c : cases) {
    SCOPED_TRACE(c.source);
    double x, y;
    Wgs84To1992(c.latitude * kRadiansPerDegree, c.longitude * kRadiansPerDegree, x, y);
    EXPECT_NEAR(x, c.x, kMetreDigit);
    EXPECT_NEAR(y, c.y, kMetreDigit);
  }
}

TEST(System1992, AreaCheckRefusesPointsMoreThanSixDegreesFrom19) {
  struct Case {
    const char* source;
    double longitude;
    bool accepted;
  };
  // Source: the published area rule of the 1992 system and its worked values.
  const Case cases[] = {
      {"worked: 7 degrees west", 12, false},
      {"worked: 6.5 degrees east", 25.5, false},
      {"worked: 5.5 degrees east", 24.5, true},
      {"property: just inside the western edge", 13.001, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    RecordedMessages messages;
    double x = -1, y = -2;
    Wgs84To1992(52 * kRadiansPerDegree, c.longitude * kRadiansPerDegree, x, y);
    if (c.accepted) {
      EXPECT_TRUE(messages.texts().empty());
      EXPECT_GT(x, 0);
    } else {
      ASSERT_EQ(messages.texts().size(), 1u);
      EXPECT_EQ(messages.texts()[0], "wspolrzedne z poza obszaru odwzorowania");
      EXPECT_EQ(x, -1);  // nothing written
      EXPECT_EQ(y, -2);
    }
  }
}

TEST(System1992, InverseOfAPublishedPoint) {
  double B, L;
  System1992ToWgs84(461197.2429, 637253.1611, B, L);  // worked: 52 N, 21 E within 0.1 mm
  EXPECT_NEAR((B - 52 * kRadiansPerDegree) * kMetresPerRadian, 0, 0.1e-3);
  EXPECT_NEAR((L - 21 * kRadiansPerDegree) * kMetresPerRadian * std::cos(B), 0, 0.1e-3);
}

// Forward then inverse over random points of Poland and its surroundings
// (48..56 N, 13.5..24.5 E): published closure 0.002 mm.
TEST(Projections, RoundTripOverRandomPoints) {
  std::mt19937_64 generator(1992);
  std::uniform_real_distribution<double> latitude(48, 56), longitude(13.5, 24.5);
  for (int i = 0; i < 300; ++i) {
    const double B0 = latitude(generator) * kRadiansPerDegree;
    const double L0 = longitude(generator) * kRadiansPerDegree;
    double x, y, B, L;
    Wgs84To1992(B0, L0, x, y);
    System1992ToWgs84(x, y, B, L);
    EXPECT_LT(std::hypot(B - B0, (L - L0) * std::cos(B0)) * kMetresPerRadian, kRoundTripTolerance)
        << "1992 " << B0 << " " << L0;
    Wgs84To2000(B0, L0, 0, x, y);
    System2000ToWgs84(x, y, B, L);
    EXPECT_LT(std::hypot(B - B0, (L - L0) * std::cos(B0)) * kMetresPerRadian, kRoundTripTolerance)
        << "2000 " << B0 << " " << L0;
  }
}

// The projections' steps written out one by one with one library call per
// function, as the algorithm states them. The library saves calls by
// identities and recurrences; this guards that it still computes the same
// thing, to a couple of units in the last place.
struct StepByStep {
  long double A, alpha[4], beta[4], delta[4];
  static constexpr long double e = 0.0818191910428L;

  StepByStep() {
    const long double a = 6378137, b = 6356752.31414;
    const long double n = static_cast<double>((a - b) / (a + b));
    const long double n2 = n * n, n3 = n2 * n, n4 = n3 * n;
    A = a / (1 + n) * (1 + n2 / 4 + n4 / 64 + n4 * n2 / 256 + 25 * n4 * n4 / 16384);
    const long double al[4] = {n / 2 - 2 * n2 / 3 + 5 * n3 / 16 + 41 * n4 / 180,
                               13 * n2 / 48 - 3 * n3 / 5 + 557 * n4 / 1440,
                               61 * n3 / 240 - 103 * n4 / 140, 49561 * n4 / 161280};
    const long double be[4] = {-n / 2 + 2 * n2 / 3 - 37 * n3 / 96 + n4 / 360,
                               -n2 / 48 - n3 / 15 + 437 * n4 / 1440, -17 * n3 / 480 + 37 * n4 / 840,
                               -4397 * n4 / 161280};
    const long double de[4] = {2 * n - 2 * n2 / 3 - 2 * n3 + 116 * n4 / 45,
                               7 * n2 / 3 - 8 * n3 / 5 - 227 * n4 / 45,
                               56 * n3 / 15 - 136 * n4 / 35, 4279 * n4 / 630};
    for (int i = 0; i < 4; ++i) alpha[i] = al[i], beta[i] = be[i], delta[i] = de[i];
  }

  void Forward(double B, double l, double& xTM, double& yTM) const {
    const long double pi = std::numbers::pi_v<long double>;
    const long double eSinB = e * std::sin(static_cast<long double>(B));
    const long double P = RealPower((1 - eSinB) / (1 + eSinB), e / 2);
    const long double chi =
        2 * std::atan(Tangent(static_cast<double>(B / 2.0L + pi / 4)) * P) - pi / 2;
    const long double xi =
        QuadrantArcTan(Tangent(static_cast<double>(chi)), std::cos(static_cast<long double>(l)));
    const long double cs = std::cos(chi) * std::sin(static_cast<long double>(l));
    const long double eta = std::log((1 + cs) / (1 - cs)) / 2;
    const double Axi = static_cast<double>(A * xi), Aeta = static_cast<double>(A * eta);
    long double sumX = 0, sumY = 0;
    for (int i = 1; i <= 4; ++i) {
      sumX += alpha[i - 1] * std::sin(2 * i * Axi / A) * Cosh(2 * i * Aeta / A);
      sumY += alpha[i - 1] * std::cos(2 * i * Axi / A) * Sinh(2 * i * Aeta / A);
    }
    xTM = static_cast<double>(Axi + A * sumX);
    yTM = static_cast<double>(Aeta + A * sumY);
  }

  void Inverse(double xi0, double eta0, double& B, double& l) const {
    const long double pi = std::numbers::pi_v<long double>;
    long double sumXi = 0, sumEta = 0;
    for (int i = 1; i <= 4; ++i) {
      sumXi += beta[i - 1] * std::sin(2 * i * xi0 / A) * Cosh(2 * i * eta0 / A);
      sumEta += beta[i - 1] * std::cos(2 * i * xi0 / A) * Sinh(2 * i * eta0 / A);
    }
    const long double xi = (xi0 + A * sumXi) / A, eta = (eta0 + A * sumEta) / A;
    const long double g = 2 * std::atan(RealPower(2.7182818284590452354L, eta)) - pi / 2;
    const long double chi = ArcSine(std::cos(g) * std::sin(xi));
    l = static_cast<double>(QuadrantArcTan(Tangent(static_cast<double>(g)), std::cos(xi)));
    long double sum = 0;
    for (int i = 1; i <= 4; ++i) sum += delta[i - 1] * std::sin(2 * i * chi);
    B = static_cast<double>(chi + sum);
  }
};

TEST(Projections, AgreeWithTheStepByStepAlgorithmToRounding) {
  const StepByStep steps;
  std::mt19937_64 generator(2000);
  std::uniform_real_distribution<double> latitude(-80, 80), longitude(13.5, 24.5);
  constexpr double kRho = 57.29577951308232;  // degrees per radian as the library forms it
  for (int i = 0; i < 2000; ++i) {
    const double B0 = latitude(generator) * kRadiansPerDegree;
    const double L0 = longitude(generator) * kRadiansPerDegree;
    double x, y, xTM, yTM;
    Wgs84To1992(B0, L0, x, y);
    steps.Forward(B0, static_cast<double>(L0 - 19 / static_cast<long double>(kRho)), xTM, yTM);
    // Two units in the last place of the projection's x_TM, y_TM (up to 9e6 m),
    // carried through the scale 0.9993.
    EXPECT_NEAR(x, static_cast<double>(0.9993L * xTM - 5300000), 4e-9) << B0 << " " << L0;
    EXPECT_NEAR(y, static_cast<double>(0.9993L * yTM + 500000), 4e-9) << B0 << " " << L0;

    double B, L, Bs, ls;
    System1992ToWgs84(x, y, B, L);
    steps.Inverse(static_cast<double>((x + 5300000.0L) / 0.9993L),
                  static_cast<double>((y - 500000.0L) / 0.9993L), Bs, ls);
    EXPECT_NEAR(B, Bs, 4.5e-16) << B0 << " " << L0;  // two units in the last place of B
    EXPECT_NEAR(L, static_cast<double>(ls + 19 / static_cast<long double>(kRho)), 4.5e-16)
        << B0 << " " << L0;
  }
}

// The same up to 30 degrees from the central meridian and at all but polar
// latitudes, where the library's shortcuts hand over to their general forms:
// the series terms in extended precision (eta > 0.5), the inverse's functions
// of xi0/A and eta0/A moved by sums of its series above 1e-3.
// (Farther out the step-by-step form itself loses digits to the growth of the
// hyperbolic functions, and the two part by more than rounding both before and
// after the shortcuts.)
// One unit in the last place of v.
double Ulp(double v) {
  return std::nextafter(std::fabs(v), HUGE_VAL) - std::fabs(v);
}

TEST(Projections, AgreeWithTheStepByStepAlgorithmOffTheUsualArea) {
  const StepByStep steps;
  std::mt19937_64 generator(2001);
  std::uniform_real_distribution<double> latitude(-84, 84), longitude(-9, 51);
  constexpr long double kRho = 57.29577951308232L;  // degrees per radian as the library forms it
  constexpr double kL0 = 21;                        // zone 7: false easting 7 500 000
  for (int i = 0; i < 2000; ++i) {
    const double B0 = latitude(generator) * kRadiansPerDegree;
    const double L0 = longitude(generator) * kRadiansPerDegree;
    const double l = static_cast<double>((static_cast<double>(L0 * kRho) - kL0) / kRho);
    double x = kUnwritten, y = kUnwritten, xTM, yTM;
    std::vector<std::string> texts;
    {
      RecordedMessages messages;
      Wgs84To2000(B0, L0, kL0, x, y);
      texts = messages.texts();
    }
    steps.Forward(B0, l, xTM, yTM);
    // An easting that leaves zone 7's million is refused and nothing written.
    if (std::floor(static_cast<double>(0.999923L * yTM + 7500000) / 1e6) != 7) {
      EXPECT_EQ(texts, std::vector<std::string>{kZone2000EastingMessage}) << B0 << " " << L0;
      EXPECT_EQ(x, kUnwritten);
      continue;
    }
    // Two units in the last place of the larger of x_TM and y_TM (up to 2e7 m
    // here), carried through the scale.
    const double tolerance = 4 * Ulp(std::max(std::fabs(xTM), std::fabs(yTM)) + 7500000.0);
    EXPECT_NEAR(x, static_cast<double>(0.999923L * xTM), tolerance) << B0 << " " << L0;
    EXPECT_NEAR(y, static_cast<double>(0.999923L * yTM + 7500000), tolerance) << B0 << " " << L0;

    double B, L, Bs, ls;
    System2000ToWgs84(x, y, B, L);
    const double zone = std::trunc(y / 1000000.0L);
    steps.Inverse(static_cast<double>(x / 0.999923L),
                  static_cast<double>((y - (zone * 1000000 + 500000)) / 0.999923L), Bs, ls);
    EXPECT_NEAR(B, Bs, 2 * Ulp(Bs)) << B0 << " " << L0;
    // L = l + 3 zone degrees: two units in the last place of the larger, the
    // longitude of a plane point being 1/cos B times as sensitive as its latitude.
    EXPECT_NEAR(L, static_cast<double>(ls + 3 * zone / kRho),
                2 * Ulp(std::max(std::fabs(L), 0.37)) / std::cos(B0))
        << B0 << " " << L0;
  }
}

}  // namespace
}  // namespace zazozo
