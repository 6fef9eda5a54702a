// 1942 Gauss-Krueger projection (Krasovsky) and the local affine system:
// published values, round trips, the inverse's failure path.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "geodesy/tests/recorded_messages.h"
#include "geodesy/zazozo.h"

namespace zazozo {
namespace {

using testing::kMetreDigit;
using testing::kMetresPerRadian;
using testing::kRadiansPerDegree;
using testing::RecordedMessages;

struct ForwardCase {
  const char* source;
  double L0;                   // degrees
  double latitude, longitude;  // degrees
  double x, y;                 // metres
};

TEST(GaussKruger, PublishedForwardValues) {
  // Source: the published worked values of the 1942 projection.
  const ForwardCase cases[] = {
      {"worked: on the central meridian y is the false easting", 21, 52, 21, 5763444.7641,
       4500000.0000},
      {"worked: 1.5 degrees east of the central meridian", 21, 52, 22.5, 5764507.4841,
       4603015.9009},
      {"worked: strip 15, false easting 3 500 000", 15, 50, 15, 5540944.4676, 3500000.0000},
  };
  for (const ForwardCase& c : cases) {
    SCOPED_TRACE(c.source);
    double x, y;
    KrasovskyToGaussKruger(c.L0, c.latitude * kRadiansPerDegree, c.longitude * kRadiansPerDegree, x,
                           y);
    EXPECT_NEAR(x, c.x, kMetreDigit);
    EXPECT_NEAR(y, c.y, kMetreDigit);
  }
}

TEST(GaussKruger, PublishedInverseValues) {
  double B, L;
  // Worked: 52 degrees up to the rounding of the northing to 0.1 mm.
  GaussKrugerToKrasovsky(21, 5763444.7641, 4500000.0000, B, L);
  EXPECT_NEAR(B / kRadiansPerDegree, 51.9999999997, 0.5e-10);
  EXPECT_NEAR(L / kRadiansPerDegree, 21, 0.5e-10);
  // Worked: the equator, and a small negative latitude south of it.
  GaussKrugerToKrasovsky(21, 0, 4500000, B, L);
  EXPECT_NEAR(B, 0, 1e-15);
  GaussKrugerToKrasovsky(21, -1000, 4500000, B, L);
  EXPECT_NEAR(B / kRadiansPerDegree, -0.00904, 0.5e-5);
}

// Forward then inverse, random points of latitude 48..55 degrees at up to
// 3.2 degrees from each central meridian of Poland: 0.6 mm there (the worst
// published case is 0.6 mm at 54.8 N, 3.2 degrees out), 0.02 mm on the meridian.
TEST(GaussKruger, RoundTripOverRandomPoints) {
  std::mt19937_64 generator(42);
  std::uniform_real_distribution<double> latitude(48, 55), offset(-3.2, 3.2);
  for (const double L0 : {15.0, 18.0, 21.0, 24.0}) {
    for (int i = 0; i < 100; ++i) {
      const double lat = latitude(generator);
      const double dl = i == 0 ? 0 : offset(generator);
      const double B0 = lat * kRadiansPerDegree, Lon0 = (L0 + dl) * kRadiansPerDegree;
      double x, y, B, L;
      KrasovskyToGaussKruger(L0, B0, Lon0, x, y);
      GaussKrugerToKrasovsky(L0, x, y, B, L);
      const double error =
          std::hypot((B - B0) * kMetresPerRadian, (L - Lon0) * kMetresPerRadian * std::cos(B0));
      EXPECT_LT(error, dl == 0 ? 0.02e-3 : 0.6e-3) << lat << " " << L0 + dl;
    }
  }
}

TEST(GaussKruger, InverseThatCannotConvergeReportsAndWritesNothing) {
  // A northing that is not a number never meets the tolerance: the guard ends it.
  RecordedMessages messages;
  double B = 1, L = 2;
  GaussKrugerToKrasovsky(21, std::numeric_limits<double>::quiet_NaN(), 4500000, B, L);
  ASSERT_EQ(messages.texts().size(), 1u);
  EXPECT_EQ(messages.texts()[0], "Przeliczenie niemożliwe (punkt spoza strefy?)");
  EXPECT_EQ(B, 1);
  EXPECT_EQ(L, 2);
}

struct LocalCase {
  const char* source;
  double x, y;    // 1942, strip 21
  double xl, yl;  // local
};

TEST(LocalSystem, PublishedValuesBothWays) {
  // Source: the published worked values of the local system.
  const LocalCase cases[] = {
      {"worked: the reference point maps to its local coordinates exactly", 5790971.6899,
       4500989.5507, 948.17, 82.3731},
      {"worked: 52 N on the central meridian", 5763444.7641, 4500000.0000, -26578.9774, -911.6481},
      {"worked: 100 km north-east of the reference", 5890000, 4600000, 99961.8294, 99110.4026},
  };
  for (const LocalCase& c : cases) {
    SCOPED_TRACE(c.source);
    double xl, yl, x, y;
    GaussKrugerToLocal(c.x, c.y, xl, yl);
    EXPECT_NEAR(xl, c.xl, kMetreDigit);
    EXPECT_NEAR(yl, c.yl, kMetreDigit);
    LocalToGaussKruger(xl, yl, x, y);
    EXPECT_NEAR(x, c.x, 0.1e-3);  // the inverse's own constants: 0.1 mm at 100 km
    EXPECT_NEAR(y, c.y, 0.1e-3);
  }
  double xl, yl;
  GaussKrugerToLocal(5790971.6899, 4500989.5507, xl, yl);
  EXPECT_EQ(xl, 948.17);  // worked: exactly
  EXPECT_EQ(yl, 82.3731);
}

TEST(LocalSystem, RoundTripWithin100Kilometres) {
  std::mt19937_64 generator(7);
  std::uniform_real_distribution<double> offset(-70e3, 70e3);
  for (int i = 0; i < 300; ++i) {
    const double x0 = 5790971.6899 + offset(generator), y0 = 4500989.5507 + offset(generator);
    double xl, yl, x, y;
    GaussKrugerToLocal(x0, y0, xl, yl);
    LocalToGaussKruger(xl, yl, x, y);
    EXPECT_LT(std::hypot(x - x0, y - y0), 0.1e-3) << x0 << " " << y0;
  }
}

}  // namespace
}  // namespace zazozo
