// Agreement with PROJ, an independent implementation, at a few hundred points
// of Poland and its neighbourhood: the 1992 and 2000 projections (both ways),
// the 1942 Gauss-Krueger strips and the series far from their meridian, the
// geocentric conversions on both ellipsoids and the two datum shifts. PROJ's
// transverse Mercator is exact to nanometres, so the differences are ours. The
// tolerances are the accuracies that zazozo.h and the README state.
#include <gtest/gtest.h>
#include <proj.h>

#include <cmath>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "geodesy/tests/proj_oracle.h"
#include "geodesy/tests/recorded_messages.h"
#include "geodesy/zazozo.h"

namespace zazozo {
namespace {

using testing::GaussKruger1942;
using testing::kMetresPerRadian;
using testing::kRadiansPerDegree;
using testing::ProjOperation;
using testing::RecordedMessages;
using testing::TransverseMercator;

// The 1992 and 2000 projections: forward within 0.0002 mm of PROJ, inverse
// within 0.0015 mm on the ground (measured over a 0.05-degree grid of Poland:
// 0.00011 mm and 0.00124 mm).
constexpr double kForwardTolerance = 0.0002e-3;
constexpr double kInverseTolerance = 0.0015e-3;
// The 1942 Gauss-Krueger series within 3 degrees of the central meridian.
constexpr double kGaussKrugerTolerance = 0.021e-3;
// The geocentric inverses: latitude and longitude within 0.01 mm on the
// ground; the height is the loop's own measure, which exceeds the exact one by
// up to 0.9 mm at heights to 150 m (measured: 0.83 mm).
constexpr double kGeodeticTolerance = 0.01e-3;
constexpr double kHeightTolerance = 0.9e-3;
// The geodetic-to-geocentric operations with the datum shift (measured: 0.022 mm).
constexpr double kDatumShiftTolerance = 0.03e-3;
// Number of oracle points per comparison.
constexpr int kPoints = 300;

struct GeodeticPoint {
  double B, L, H;  // radians, radians, metres
};

// Seeded points over Poland and its neighbourhood (48.5..55.5 N, 13.5..24.5 E),
// heights from 100 m below the ellipsoid to 150 m above it.
std::vector<GeodeticPoint> PointsOverPoland(unsigned seed) {
  std::mt19937_64 generator(seed);
  std::uniform_real_distribution<double> latitude(48.5, 55.5), longitude(13.5, 24.5),
      height(-100, 150);
  std::vector<GeodeticPoint> points;
  for (int i = 0; i < kPoints; ++i) {
    const double B = latitude(generator) * kRadiansPerDegree;
    const double L = longitude(generator) * kRadiansPerDegree;
    points.push_back({B, L, height(generator)});
  }
  return points;
}

double GroundDistance(double B1, double L1, double B2, double L2) {
  return std::hypot(B1 - B2, (L1 - L2) * std::cos(B1)) * kMetresPerRadian;
}

// Distance in the plane between where PROJ puts a geodetic point and a plane
// point: the error on the ground of an inverse projection's result.
double InverseError(const ProjOperation& proj, double B, double L, double x, double y) {
  double X, Y;
  proj.Project(B, L, X, Y);
  return std::hypot(X - x, Y - y);
}

TEST(ProjOracle, System1992BothWays) {
  const ProjOperation proj(TransverseMercator("GRS80", 19, 0.9993, 500000, -5300000));
  RecordedMessages messages;  // points beyond 6 degrees from 19 E would report
  for (const GeodeticPoint& p : PointsOverPoland(1)) {
    double expected_x, expected_y;
    proj.Project(p.B, p.L, expected_x, expected_y);
    double x, y;
    Wgs84To1992(p.B, p.L, x, y);
    EXPECT_NEAR(x, expected_x, kForwardTolerance) << p.B << " " << p.L;
    EXPECT_NEAR(y, expected_y, kForwardTolerance) << p.B << " " << p.L;

    double B, L;
    System1992ToWgs84(expected_x, expected_y, B, L);
    EXPECT_LT(InverseError(proj, B, L, expected_x, expected_y), kInverseTolerance)
        << p.B << " " << p.L;
  }
  EXPECT_TRUE(messages.texts().empty());
}

TEST(ProjOracle, System2000FourZonesBothWays) {
  for (const int zone : {5, 6, 7, 8}) {
    const double L0 = 3.0 * zone;
    const ProjOperation proj(TransverseMercator("GRS80", L0, 0.999923, zone * 1e6 + 500000, 0));
    std::mt19937_64 generator(zone);
    // A zone and a little beyond its edges (the automatic choice would switch there).
    std::uniform_real_distribution<double> latitude(48.5, 55.5), longitude(L0 - 2, L0 + 2);
    for (int i = 0; i < kPoints / 4; ++i) {
      const double B = latitude(generator) * kRadiansPerDegree;
      const double L = longitude(generator) * kRadiansPerDegree;
      double expected_x, expected_y;
      proj.Project(B, L, expected_x, expected_y);
      double x, y;
      Wgs84To2000(B, L, L0, x, y);
      EXPECT_NEAR(x, expected_x, kForwardTolerance) << zone << " " << B << " " << L;
      EXPECT_NEAR(y, expected_y, kForwardTolerance) << zone << " " << B << " " << L;

      if (std::fabs(L / kRadiansPerDegree - L0) < 1.5) {  // inside the zone: automatic choice
        Wgs84To2000(B, L, 0, x, y);
        EXPECT_NEAR(y, expected_y, kForwardTolerance) << zone << " " << B << " " << L;
      }
      double inverse_B, inverse_L;
      System2000ToWgs84(expected_x, expected_y, inverse_B, inverse_L);
      EXPECT_LT(InverseError(proj, inverse_B, inverse_L, expected_x, expected_y), kInverseTolerance)
          << zone << " " << B << " " << L;
    }
  }
}

TEST(ProjOracle, GaussKruger1942Strips) {
  // 6-degree strips 15 and 21 (3 degrees each side) and the 3-degree strips
  // 18 and 24 (1.5 degrees each side).
  struct Strip {
    double L0, half_width;
  };
  for (const Strip strip : {Strip{15, 3}, Strip{21, 3}, Strip{18, 1.5}, Strip{24, 1.5}}) {
    const ProjOperation proj(GaussKruger1942(strip.L0));
    std::mt19937_64 generator(static_cast<unsigned>(strip.L0));
    std::uniform_real_distribution<double> latitude(48.5, 55.5),
        longitude(strip.L0 - strip.half_width, strip.L0 + strip.half_width);
    for (int i = 0; i < kPoints / 4; ++i) {
      const double B = latitude(generator) * kRadiansPerDegree;
      const double L = longitude(generator) * kRadiansPerDegree;
      double expected_x, expected_y;
      proj.Project(B, L, expected_x, expected_y);
      double x, y;
      KrasovskyToGaussKruger(strip.L0, B, L, x, y);
      EXPECT_NEAR(x, expected_x, kGaussKrugerTolerance) << strip.L0 << " " << B << " " << L;
      EXPECT_NEAR(y, expected_y, kGaussKrugerTolerance) << strip.L0 << " " << B << " " << L;
    }
  }
}

// The 1942 series by distance from the central meridian, as the README's
// table states it: the largest error over latitudes 49 to 55 N, east and west.
struct FarFromMeridianCase {
  double degrees;     // distance from the central meridian
  double forward;     // against PROJ, metres
  double round_trip;  // forward then inverse, on the ground, metres
};

void PrintTo(const FarFromMeridianCase& c, std::ostream* os) {
  *os << c.degrees << " degrees from the central meridian";
}

// Source: measured against PROJ 9.1.1 (+proj=tmerc +ellps=krass +lon_0=21 +k=1
// +x_0=4500000) on latitudes 49..55 N every 0.05 degree, rounded up; the README
// shows the same table.
constexpr FarFromMeridianCase kFarFromMeridian[] = {
    {2, 0.004e-3, 0.03e-3}, {3, 0.021e-3, 0.38e-3}, {3.2, 0.032e-3, 0.6e-3}, {4, 0.15e-3, 2.9e-3},
    {5, 0.70e-3, 14e-3},    {6, 2.5e-3, 49e-3},     {7, 7.3e-3, 145e-3},     {8, 19e-3, 371e-3},
    {9, 42e-3, 852e-3},     {10, 88e-3, 1.8},
};

class GaussKrugerFarFromMeridian : public ::testing::TestWithParam<FarFromMeridianCase> {};

TEST_P(GaussKrugerFarFromMeridian, StaysWithinTheStatedBounds) {
  const FarFromMeridianCase& c = GetParam();
  constexpr double kL0 = 21;
  const ProjOperation proj(GaussKruger1942(kL0));
  double forward = 0, round_trip = 0;
  for (double latitude = 49; latitude <= 55.0001; latitude += 0.25) {
    for (const double side : {-1.0, 1.0}) {
      const double B = latitude * kRadiansPerDegree;
      const double L = (kL0 + side * c.degrees) * kRadiansPerDegree;
      double expected_x, expected_y;
      proj.Project(B, L, expected_x, expected_y);
      double x, y;
      KrasovskyToGaussKruger(kL0, B, L, x, y);
      forward = std::fmax(forward, std::hypot(x - expected_x, y - expected_y));
      double back_B, back_L;
      GaussKrugerToKrasovsky(kL0, x, y, back_B, back_L);
      round_trip =
          std::fmax(round_trip, InverseError(proj, back_B, back_L, expected_x, expected_y));
    }
  }
  EXPECT_LE(forward, c.forward);
  EXPECT_LE(round_trip, c.round_trip);
}

INSTANTIATE_TEST_SUITE_P(Bounds, GaussKrugerFarFromMeridian, ::testing::ValuesIn(kFarFromMeridian));

// The inverse conversions against PROJ's exact geocentric inverse, on both
// ellipsoids, above and below the surface.
TEST(ProjOracle, GeocentricToGeodeticOnBothEllipsoids) {
  const ProjOperation wgs84("+proj=cart +ellps=WGS84");
  const ProjOperation krasovsky("+proj=cart +ellps=krass");
  for (const GeodeticPoint& p : PointsOverPoland(2)) {
    const PJ_COORD w = wgs84.Forward(p.L, p.B, p.H);
    double B, L, H;
    GeocentricToWgs84Geodetic(w.xyz.x, w.xyz.y, w.xyz.z, B, L, H);
    EXPECT_LT(GroundDistance(B, L, p.B, p.L), kGeodeticTolerance) << p.B << " " << p.L;
    EXPECT_NEAR(H, p.H, kHeightTolerance) << p.B << " " << p.L << " " << p.H;

    const PJ_COORD k = krasovsky.Forward(p.L, p.B, p.H);
    GeocentricToKrasovskyGeodetic(k.xyz.x, k.xyz.y, k.xyz.z, B, L, H);
    EXPECT_LT(GroundDistance(B, L, p.B, p.L), kGeodeticTolerance) << p.B << " " << p.L;
    EXPECT_NEAR(H, p.H, kHeightTolerance) << p.B << " " << p.L << " " << p.H;
  }
}

// The forward operations: geodetic to geocentric, then the seven-parameter
// shift in the coordinate-frame convention (PROJ applies the scale to the
// rotation terms too: 2e-5 m here, most of the difference).
TEST(ProjOracle, GeodeticToGeocentricWithDatumShift) {
  const ProjOperation wgs84_to_1942(
      "+proj=pipeline +step +proj=cart +ellps=WGS84 +step +proj=helmert +x=-33.4297 "
      "+y=146.5747 +z=76.2869 +s=0.840752 +rx=-0.358672 +ry=-0.052836 +rz=0.843544 "
      "+convention=coordinate_frame");
  const ProjOperation krasovsky_to_wgs84(
      "+proj=pipeline +step +proj=cart +ellps=krass +step +proj=helmert +x=33.4297 "
      "+y=-146.5746 +z=-76.2865 +s=-0.840767 +rx=0.358671 +ry=0.052834 +rz=-0.843542 "
      "+convention=coordinate_frame");
  for (const GeodeticPoint& p : PointsOverPoland(3)) {
    const PJ_COORD a = wgs84_to_1942.Forward(p.L, p.B, p.H);
    double X, Y, Z;
    Wgs84GeodeticTo1942Geocentric(p.B, p.L, p.H, X, Y, Z);
    EXPECT_LT(std::hypot(X - a.xyz.x, Y - a.xyz.y, Z - a.xyz.z), kDatumShiftTolerance)
        << p.B << " " << p.L;

    const PJ_COORD b = krasovsky_to_wgs84.Forward(p.L, p.B, p.H);
    KrasovskyGeodeticToWgs84Geocentric(p.B, p.L, p.H, X, Y, Z);
    EXPECT_LT(std::hypot(X - b.xyz.x, Y - b.xyz.y, Z - b.xyz.z), kDatumShiftTolerance)
        << p.B << " " << p.L;
  }
}

}  // namespace
}  // namespace zazozo
