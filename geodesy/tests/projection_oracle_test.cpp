// Agreement with PROJ, an independent implementation, at a few hundred points
// of Poland and its neighbourhood: the 1992 and 2000 projections (both ways),
// the 1942 Gauss-Krueger strips, the geocentric conversions on both ellipsoids
// and the two datum shifts. PROJ's transverse Mercator is exact to nanometres,
// so anything beyond 0.1 mm in the plane is a fault of ours, not noise.
#include <gtest/gtest.h>
#include <proj.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "geodesy/tests/recorded_messages.h"
#include "geodesy/zazozo.h"

namespace zazozo {
namespace {

using testing::kMetresPerRadian;
using testing::kRadiansPerDegree;
using testing::RecordedMessages;

// Plane agreement for the projections (issue's bound; the series are good to nanometres).
constexpr double kPlaneTolerance = 0.1e-3;
// Geocentric agreement: sub-millimetre.
constexpr double kGeocentricTolerance = 1e-3;
// Number of oracle points per comparison.
constexpr int kPoints = 300;

// One PROJ operation given by its definition string; radians in, metres out.
class ProjOperation {
 public:
  explicit ProjOperation(const std::string& definition)
      : pj_(proj_create(PJ_DEFAULT_CTX, definition.c_str()), &proj_destroy) {
    EXPECT_NE(pj_.get(), nullptr) << definition;
  }
  PJ_COORD Forward(double a, double b, double c = 0) const {
    return proj_trans(pj_.get(), PJ_FWD, proj_coord(a, b, c, 0));
  }
  PJ_COORD Inverse(double a, double b, double c = 0) const {
    return proj_trans(pj_.get(), PJ_INV, proj_coord(a, b, c, 0));
  }

 private:
  std::unique_ptr<PJ, decltype(&proj_destroy)> pj_;
};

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

std::string TransverseMercator(const char* ellipsoid, double L0, double k, double FE, double FN) {
  return "+proj=tmerc +ellps=" + std::string(ellipsoid) + " +lat_0=0 +lon_0=" + std::to_string(L0) +
         " +k=" + std::to_string(k) + " +x_0=" + std::to_string(FE) +
         " +y_0=" + std::to_string(FN) + " +units=m";
}

double GroundDistance(double B1, double L1, double B2, double L2) {
  return std::hypot(B1 - B2, (L1 - L2) * std::cos(B1)) * kMetresPerRadian;
}

TEST(ProjOracle, System1992BothWays) {
  const ProjOperation proj(TransverseMercator("GRS80", 19, 0.9993, 500000, -5300000));
  RecordedMessages messages;  // points beyond 6 degrees from 19 E would report
  for (const GeodeticPoint& p : PointsOverPoland(1)) {
    const PJ_COORD expected = proj.Forward(p.L, p.B);
    double x, y;
    Wgs84To1992(p.B, p.L, x, y);
    EXPECT_NEAR(x, expected.enu.n, kPlaneTolerance) << p.B << " " << p.L;
    EXPECT_NEAR(y, expected.enu.e, kPlaneTolerance) << p.B << " " << p.L;

    const PJ_COORD back = proj.Inverse(expected.enu.e, expected.enu.n);
    double B, L;
    System1992ToWgs84(expected.enu.n, expected.enu.e, B, L);
    EXPECT_LT(GroundDistance(B, L, back.lp.phi, back.lp.lam), kPlaneTolerance) << p.B << " " << p.L;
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
      const PJ_COORD expected = proj.Forward(L, B);
      double x, y;
      Wgs84To2000(B, L, L0, x, y);
      EXPECT_NEAR(x, expected.enu.n, kPlaneTolerance) << zone << " " << B << " " << L;
      EXPECT_NEAR(y, expected.enu.e, kPlaneTolerance) << zone << " " << B << " " << L;

      if (std::fabs(L / kRadiansPerDegree - L0) < 1.5) {  // inside the zone: automatic choice
        Wgs84To2000(B, L, 0, x, y);
        EXPECT_NEAR(y, expected.enu.e, kPlaneTolerance) << zone << " " << B << " " << L;
      }
      const PJ_COORD back = proj.Inverse(expected.enu.e, expected.enu.n);
      double Bi, Li;
      System2000ToWgs84(expected.enu.n, expected.enu.e, Bi, Li);
      EXPECT_LT(GroundDistance(Bi, Li, back.lp.phi, back.lp.lam), kPlaneTolerance)
          << zone << " " << B << " " << L;
    }
  }
}

TEST(ProjOracle, GaussKruger1942Strips) {
  // 6-degree strips 15 and 21 (3 degrees each side) and the 3-degree strips
  // 18 and 24 (1.5 degrees each side), false easting (L0 + 3) * 10^6 / 6 + 500 000.
  struct Strip {
    double L0, halfWidth;
  };
  for (const Strip strip : {Strip{15, 3}, Strip{21, 3}, Strip{18, 1.5}, Strip{24, 1.5}}) {
    const double FE = (strip.L0 + 3) * 1e6 / 6 + 500000;
    const ProjOperation proj(TransverseMercator("krass", strip.L0, 1, FE, 0));
    std::mt19937_64 generator(static_cast<unsigned>(strip.L0));
    std::uniform_real_distribution<double> latitude(48.5, 55.5),
        longitude(strip.L0 - strip.halfWidth, strip.L0 + strip.halfWidth);
    for (int i = 0; i < kPoints / 4; ++i) {
      const double B = latitude(generator) * kRadiansPerDegree;
      const double L = longitude(generator) * kRadiansPerDegree;
      const PJ_COORD expected = proj.Forward(L, B);
      double x, y;
      KrasovskyToGaussKruger(strip.L0, B, L, x, y);
      EXPECT_NEAR(x, expected.enu.n, kPlaneTolerance) << strip.L0 << " " << B << " " << L;
      EXPECT_NEAR(y, expected.enu.e, kPlaneTolerance) << strip.L0 << " " << B << " " << L;
    }
  }
}

// The inverse conversions against PROJ's exact geocentric inverse, on both
// ellipsoids, above and below the surface. The height is the loop's own
// measure, which exceeds the exact one by up to 0.8 mm at 150 m.
TEST(ProjOracle, GeocentricToGeodeticOnBothEllipsoids) {
  const ProjOperation wgs84("+proj=cart +ellps=WGS84");
  const ProjOperation krasovsky("+proj=cart +ellps=krass");
  for (const GeodeticPoint& p : PointsOverPoland(2)) {
    const PJ_COORD w = wgs84.Forward(p.L, p.B, p.H);
    double B, L, H;
    GeocentricToWgs84Geodetic(w.xyz.x, w.xyz.y, w.xyz.z, B, L, H);
    EXPECT_LT(GroundDistance(B, L, p.B, p.L), kGeocentricTolerance / 10) << p.B << " " << p.L;
    EXPECT_NEAR(H, p.H, kGeocentricTolerance) << p.B << " " << p.L << " " << p.H;

    const PJ_COORD k = krasovsky.Forward(p.L, p.B, p.H);
    GeocentricToKrasovskyGeodetic(k.xyz.x, k.xyz.y, k.xyz.z, B, L, H);
    EXPECT_LT(GroundDistance(B, L, p.B, p.L), kGeocentricTolerance / 10) << p.B << " " << p.L;
    EXPECT_NEAR(H, p.H, kGeocentricTolerance) << p.B << " " << p.L << " " << p.H;
  }
}

// The forward operations: geodetic to geocentric, then the seven-parameter
// shift in the coordinate-frame convention (PROJ applies the scale to the
// rotation terms too: 2e-5 m here, well inside the tolerance).
TEST(ProjOracle, GeodeticToGeocentricWithDatumShift) {
  const ProjOperation wgs84To1942(
      "+proj=pipeline +step +proj=cart +ellps=WGS84 +step +proj=helmert +x=-33.4297 "
      "+y=146.5747 +z=76.2869 +s=0.840752 +rx=-0.358672 +ry=-0.052836 +rz=0.843544 "
      "+convention=coordinate_frame");
  const ProjOperation krasovskyToWgs84(
      "+proj=pipeline +step +proj=cart +ellps=krass +step +proj=helmert +x=33.4297 "
      "+y=-146.5746 +z=-76.2865 +s=-0.840767 +rx=0.358671 +ry=0.052834 +rz=-0.843542 "
      "+convention=coordinate_frame");
  for (const GeodeticPoint& p : PointsOverPoland(3)) {
    const PJ_COORD a = wgs84To1942.Forward(p.L, p.B, p.H);
    double X, Y, Z;
    Wgs84GeodeticTo1942Geocentric(p.B, p.L, p.H, X, Y, Z);
    EXPECT_LT(std::hypot(X - a.xyz.x, Y - a.xyz.y, Z - a.xyz.z), kGeocentricTolerance)
        << p.B << " " << p.L;

    const PJ_COORD b = krasovskyToWgs84.Forward(p.L, p.B, p.H);
    KrasovskyGeodeticToWgs84Geocentric(p.B, p.L, p.H, X, Y, Z);
    EXPECT_LT(std::hypot(X - b.xyz.x, Y - b.xyz.y, Z - b.xyz.z), kGeocentricTolerance)
        << p.B << " " << p.L;
  }
}

}  // namespace
}  // namespace zazozo
