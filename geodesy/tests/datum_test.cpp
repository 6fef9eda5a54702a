// Geocentric conversion and datum shift: the published WGS84 -> 1942 -> WGS84
// chain, the longitude quadrant rule, the failure path, and the points the
// historical loop handled badly (below the ellipsoid, in the plane x = 0, the
// centre).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <random>

#include "geodesy/tests/recorded_messages.h"
#include "geodesy/zazozo.h"

namespace zazozo {
namespace {

using testing::kMetreDigit;
using testing::kRadiansPerDegree;
using testing::RecordedMessages;

constexpr char kFailure[] = "Przeliczenie niemożliwe (punkt spoza strefy?)";

// Krasovsky ellipsoid as the geocentric-to-geodetic iteration holds it.
constexpr double kKrasovskyA = 6378245;
constexpr double kKrasovskyF = 1 / 298.3;

struct Geocentric {
  double X, Y, Z;
};

// Exact geocentric coordinates of a geodetic point (textbook closed form).
Geocentric FromGeodetic(double a, double f, double B, double L, double H) {
  const double e2 = 2 * f - f * f;
  const double N = a / std::sqrt(1 - e2 * std::sin(B) * std::sin(B));
  return {(N + H) * std::cos(B) * std::cos(L), (N + H) * std::cos(B) * std::sin(L),
          (N * (1 - e2) + H) * std::sin(B)};
}

// The worked chain, angles in degrees. Printed to 0.1 mm and 1e-10 degree
// (1e-5 m): the results must round to the printed digits.
TEST(DatumShift, WorkedChainWgs84To1942AndBack) {
  constexpr double kDegreeDigit = 0.5e-10;  // half the last printed digit, degrees
  double X, Y, Z, B, L, H;
  Wgs84GeodeticTo1942Geocentric(52 * kRadiansPerDegree, 21 * kRadiansPerDegree, 150, X, Y, Z);
  EXPECT_NEAR(X, 3673664.9938, kMetreDigit);
  EXPECT_NEAR(Y, 1410320.8458, kMetreDigit);
  EXPECT_NEAR(Z, 5003003.5514, kMetreDigit);

  GeocentricToKrasovskyGeodetic(X, Y, Z, B, L, H);
  EXPECT_NEAR(B / kRadiansPerDegree, 52.0002693115, kDegreeDigit);
  EXPECT_NEAR(L / kRadiansPerDegree, 21.0018075936, kDegreeDigit);
  EXPECT_NEAR(H, 118.9240, kMetreDigit);  // the exact height is 118.9233: the loop's own measure

  KrasovskyGeodeticToWgs84Geocentric(B, L, H, X, Y, Z);
  EXPECT_NEAR(X, 3673688.2860, kMetreDigit);
  EXPECT_NEAR(Y, 1410196.8091, kMetreDigit);
  EXPECT_NEAR(Z, 5002921.5476, kMetreDigit);

  GeocentricToWgs84Geodetic(X, Y, Z, B, L, H);
  EXPECT_NEAR(B / kRadiansPerDegree, 52.0000000034, kDegreeDigit);
  EXPECT_NEAR(L / kRadiansPerDegree, 21.0000000021, kDegreeDigit);
  EXPECT_NEAR(H, 150.0011, kMetreDigit);
}

TEST(DatumShift, PointOnTheKrasovskyEllipsoidComesBackUnchanged) {
  // Built with the forward conversion's e2 = 0.006693421623 (not 2f - f^2 of 1/298.3).
  constexpr double a = kKrasovskyA, e2 = 0.006693421623;
  const double B0 = 52 * kRadiansPerDegree, L0 = 21 * kRadiansPerDegree;
  const double N = a / std::sqrt(1 - e2 * std::sin(B0) * std::sin(B0));
  double B, L, H;
  GeocentricToKrasovskyGeodetic(N * std::cos(B0) * std::cos(L0), N * std::cos(B0) * std::sin(L0),
                                N * (1 - e2) * std::sin(B0), B, L, H);
  EXPECT_NEAR(H, 0, 1e-6);                        // worked: below 0.001 mm
  EXPECT_NEAR(B / kRadiansPerDegree, 52, 1e-11);  // worked
  EXPECT_NEAR(L / kRadiansPerDegree, 21, 1e-11);  // worked
}

// The foot-point iteration written out step by step, everything in extended
// precision but e2 and b (doubles, as the ellipsoid constants are held), for
// points above the ellipsoid with X > 0 and Y >= 0.
struct StepByStep {
  double B, L, H;
  int iterations;
};

StepByStep FootPointStepByStep(double a, double f, double X, double Y, double Z) {
  using Ld = long double;
  const Ld fl = f;
  const double e2 = static_cast<double>(2 * fl - fl * fl);
  const double b = static_cast<double>((1 - fl) * a);
  const double k = static_cast<double>(static_cast<Ld>(a) / b);
  const auto S = [&](Ld x, Ld y, Ld z) {
    return (x / a) * (x / a) + (y / a) * (y / a) + (z / b) * (z / b);
  };
  Ld Qx = X, Qy = Y, Qz = Z, G = S(X, Y, Z), d = a, h = 0;
  Ld Cx, Cy, Cz;
  int count = 0;
  while (true) {
    Cx = Qx / std::sqrt(G), Cy = Qy / std::sqrt(G), Cz = Qz / std::sqrt(G);
    if (d <= 0.01) break;
    ++count;
    const Ld Dx = X - Cx, Dy = Y - Cy, Dz = Z - Cz;
    h = std::sqrt(Dx * Dx + Dy * Dy + Dz * Dz);
    const Ld gx = Cx / a, gy = Cy / a, gz = k * Cz / b;
    const Ld scale = h / std::sqrt(gx * gx + gy * gy + gz * gz);
    const Ld vx = scale * gx, vy = scale * gy, vz = scale * gz;
    G = S(Cx, Cy, Cz);
    Qx = X - vx, Qy = Y - vy, Qz = Z - vz;
    d = std::sqrt((Dx - vx) * (Dx - vx) + (Dy - vy) * (Dy - vy) + (Dz - vz) * (Dz - vz));
  }
  const Ld L0 = std::atan(Cy / Cx);
  return {static_cast<double>(
              std::atan(std::cos(L0) * Cz / ((1 - static_cast<Ld>(e2)) * std::fabs(Cx)))),
          static_cast<double>(L0), static_cast<double>(h), count};
}

// Regression: the iteration carried its vectors as doubles, divided by the
// square root of G as a multiplication by its reciprocal and formed k Cz / b as
// k (Cz / b); its results differed from the steps in the last bits at most
// points. Source: the steps of the loop; the results must match bit for bit.
TEST(DatumShift, FootPointIterationFollowsItsStepsExactly) {
  struct Ellipsoid {
    const char* name;
    double a, f;
    void (*convert)(double, double, double, double&, double&, double&);
  };
  // Source: the ellipsoid constants as the inverse operations hold them.
  const Ellipsoid ellipsoids[] = {
      {"Krasovsky", kKrasovskyA, kKrasovskyF, GeocentricToKrasovskyGeodetic},
      {"WGS84", 6378137, 0.003352810664331551, GeocentricToWgs84Geodetic},
  };
  std::mt19937_64 random(20261215);
  std::uniform_real_distribution<double> latitude(45, 58), longitude(10, 30), height(0, 12000);
  for (const Ellipsoid& e : ellipsoids) {
    SCOPED_TRACE(e.name);
    for (int i = 0; i < 2000; ++i) {
      const Geocentric p = FromGeodetic(e.a, e.f, latitude(random) * kRadiansPerDegree,
                                        longitude(random) * kRadiansPerDegree, height(random));
      const StepByStep expected = FootPointStepByStep(e.a, e.f, p.X, p.Y, p.Z);
      double B, L, H;
      e.convert(p.X, p.Y, p.Z, B, L, H);
      ASSERT_EQ(B, expected.B) << p.X << " " << p.Y << " " << p.Z;
      ASSERT_EQ(L, expected.L) << p.X << " " << p.Y << " " << p.Z;
      ASSERT_EQ(H, expected.H) << p.X << " " << p.Y << " " << p.Z;
    }
  }
}

// The step-by-step reference above gives the worked iteration counts near
// 52 N (1 on the ellipsoid, 2 from about 10 m to 1 km, 3 at 5 and 10 km, 20 at
// 3000 km, 60 at 5000 km), so the exact comparison rests on a faithful loop.
TEST(DatumShift, StepByStepReferenceGivesTheWorkedIterationCounts) {
  struct Case {
    double height;
    int iterations;
  };
  // Source: the published iteration counts near 52 N.
  const Case cases[] = {{0, 1},    {10, 2},    {150, 2},     {1000, 2},
                        {5000, 3}, {10000, 3}, {3000e3, 20}, {5000e3, 60}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.height);
    const Geocentric p = FromGeodetic(kKrasovskyA, kKrasovskyF, 52 * kRadiansPerDegree,
                                      21 * kRadiansPerDegree, c.height);
    EXPECT_EQ(FootPointStepByStep(kKrasovskyA, kKrasovskyF, p.X, p.Y, p.Z).iterations,
              c.iterations);
  }
}

struct QuadrantCase {
  const char* source;
  double longitude;  // degrees, as put in
  double expected;   // degrees, as the quadrant rule gives it back
};

TEST(DatumShift, LongitudeQuadrantRuleUsesTheHistoricalTurns) {
  // The added turns are 2T and 4T with T = arctan(37037037), not pi and 2pi.
  const double T = static_cast<double>(std::atan(37037037.0L));
  const double halfTurnShort = (std::numbers::pi - 2 * T) / kRadiansPerDegree;  // 3.1e-6 degree
  const double fullTurnShort = 2 * halfTurnShort;                               // 6.2e-6 degree
  // Source: the quadrant rule worked by hand with the turns 2T and 4T.
  const QuadrantCase cases[] = {
      {"worked: x < 0, y > 0", 100, 100 - halfTurnShort},
      {"worked: x < 0, y < 0", -100, 260 - halfTurnShort},
      {"worked: x > 0, y < 0", -10, 350 - fullTurnShort},
      {"worked: x > 0, y >= 0 unchanged", 21, 21},
      {"property: y = 0", 0, 0},
  };
  for (const QuadrantCase& c : cases) {
    SCOPED_TRACE(c.source);
    for (const double latitude : {52.0, -40.0}) {
      const Geocentric p = FromGeodetic(kKrasovskyA, kKrasovskyF, latitude * kRadiansPerDegree,
                                        c.longitude * kRadiansPerDegree, 100);
      double B, L, H;
      GeocentricToKrasovskyGeodetic(p.X, p.Y, p.Z, B, L, H);
      EXPECT_NEAR(L / kRadiansPerDegree, c.expected, 1e-9);  // 0.1 mm in longitude
      EXPECT_NEAR(B / kRadiansPerDegree, latitude, 1e-9);    // latitude keeps the sign of Z
    }
  }
}

TEST(DatumShift, FarAboveTheEllipsoidReportsAndWritesNothing) {
  const Geocentric p = FromGeodetic(kKrasovskyA, kKrasovskyF, 52 * kRadiansPerDegree,
                                    21 * kRadiansPerDegree, 10000e3);
  RecordedMessages messages;
  double B = 1, L = 2, H = 3;
  GeocentricToKrasovskyGeodetic(p.X, p.Y, p.Z, B, L, H);
  ASSERT_EQ(messages.texts().size(), 1u);
  EXPECT_EQ(messages.texts()[0], kFailure);
  EXPECT_EQ(B, 1);
  EXPECT_EQ(L, 2);
  EXPECT_EQ(H, 3);
}

struct HeightCase {
  const char* source;
  double height;     // metres, exact ellipsoidal height of the point
  double tolerance;  // metres, on the height
};

// Regression: points below the ellipsoid came back with a positive depth and a
// latitude displaced by ~0.2 m at 31 m depth. Now the height is signed and the
// foot point true; |H| exceeds the exact depth by what the loop's height
// measure gives above the surface (0.8 mm at 150 m, 5.3 mm at 1 km).
TEST(DatumShift, HeightsAreSignedAndFootPointsTrueOnBothSides) {
  // Source: the exact foot point (property); tolerances as measured by the loop.
  const HeightCase cases[] = {
      {"property: WGS84 height 0 carried into the 1942 datum", -31, 0.2e-3},
      {"property: 1 mm below", -0.001, 1e-6},
      {"property: 150 m below, mirror of the worked 0.8 mm above", -150, 0.9e-3},
      {"property: 1 km below", -1000, 5.5e-3},
      {"property: 100 km below (converges further in)", -100e3, 1e-3},
      {"property: 150 m above, the loop's own measure", 150, 0.9e-3},
  };
  for (const HeightCase& c : cases) {
    SCOPED_TRACE(c.source);
    const double B0 = 52 * kRadiansPerDegree, L0 = 21 * kRadiansPerDegree;
    const Geocentric p = FromGeodetic(kKrasovskyA, kKrasovskyF, B0, L0, c.height);
    RecordedMessages messages;
    double B, L, H;
    GeocentricToKrasovskyGeodetic(p.X, p.Y, p.Z, B, L, H);
    EXPECT_TRUE(messages.texts().empty());
    EXPECT_NEAR(H, c.height, c.tolerance);
    EXPECT_NEAR((B - B0) * kKrasovskyA, 0, 1e-4);  // metres along the meridian
    EXPECT_NEAR((L - L0) * kKrasovskyA, 0, 1e-4);
  }
}

// The plane x = 0 and the centre: defined, finite results by continuing the
// quadrant rule (no division by zero).
TEST(DatumShift, PolarAxisPlaneAndCentreGiveFiniteResults) {
  const double T = static_cast<double>(std::atan(37037037.0L));
  struct Case {
    const char* source;
    double X, Y, Z;
    double B, L, H;  // expected, radians and metres
    double heightTolerance;
  };
  const double b = kKrasovskyA * (1 - kKrasovskyF);
  const Geocentric east = FromGeodetic(kKrasovskyA, kKrasovskyF, 0.9, std::numbers::pi / 2, 100);
  // Source: the quadrant rule applied by hand in the plane x = 0.
  const Case cases[] = {
      {"property: y > 0 in the plane x = 0 gives T", 0, east.Y, east.Z, 0.9, T, 100, 1e-3},
      {"property: y < 0 in the plane x = 0 gives 3T", 0, -east.Y, east.Z, 0.9, 3 * T, 100, 1e-3},
      {"property: north pole from above", 0, 0, b + 500, std::numbers::pi / 2, 0, 500, 1e-9},
      {"property: south pole axis from inside", 0, 0, -(b - 500), -std::numbers::pi / 2, 0, -500,
       1e-9},
      {"property: centre: nearest foot point is the north pole", 0, 0, 0, std::numbers::pi / 2, 0,
       -b, 1e-9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    double B = std::numeric_limits<double>::quiet_NaN(), L = B, H = B;
    GeocentricToKrasovskyGeodetic(c.X, c.Y, c.Z, B, L, H);
    EXPECT_NEAR(B, c.B, 1e-10);
    EXPECT_NEAR(L, c.L, 1e-10);
    EXPECT_NEAR(H, c.H, c.heightTolerance);
  }
}

}  // namespace
}  // namespace zazozo
