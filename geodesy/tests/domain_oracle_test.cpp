// Points beyond what a system holds are refused by the library itself, with a
// Polish message through the message sink, whichever front end asks: geodetic
// input beyond +-90/+-180 degrees, 2000 points outside zones 5 to 8 or beyond
// their zone's million, 1965 points where the refinement tables do not hold.
// Longitudes of the 1992 inverse agree with PROJ's in (-180, 180].
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "geodesy/messages.h"
#include "geodesy/tests/proj_oracle.h"
#include "geodesy/tests/recorded_messages.h"
#include "geodesy/zazozo.h"
#include "geodesy/zazozo_batch.h"

namespace zazozo {
namespace {

using testing::RecordedMessages;

struct Case {
  const char* what;
  std::int32_t source, target, sourceZone, targetZone;
  double meridian2000;
  double in1, in2;
  const char* message;  // nullptr: converted
};

// Index N-1 holds the refinement-area message for 1965 zone N, so 0 is zone 1 and 4 is zone 5.
// These are strings at namespace scope because kCases keeps pointers from c_str(), so they must
// stay defined above kCases to be initialised first.
const std::string kZone1Area = kRefinementAreaMessages[0];
const std::string kZone5Area = kRefinementAreaMessages[4];

// in1 and in2 are latitude and longitude in degrees for geodetic sources, and northing and easting
// in metres for the planar systems. The edges are tested from both sides: 90 and -180 pass, while
// 90.01, 180.5 and NaN are refused. A non-zero meridian2000 fixes the 2000 zone, e.g. 21 gives
// zone 7, where 30 E is refused for its easting.
const Case kCases[] = {
    {"latitude 412", csWgs84Geodetic, cs1992, 0, 0, 0, 412, 19, kGeodeticRangeMessage},
    {"latitude 91", csWgs84Geodetic, cs1992, 0, 0, 0, 91, 21, kGeodeticRangeMessage},
    {"latitude -1e308", csWgs84Geodetic, cs1992, 0, 0, 0, -1e308, 19, kGeodeticRangeMessage},
    {"longitude 180.5", csWgs84Geodetic, cs2000, 0, 0, 0, 52, 180.5, kGeodeticRangeMessage},
    {"Krasovsky latitude -90.01", csKrasovskyGeodetic, cs1942, 0, 0, 0, -90.01, 21,
     kGeodeticRangeMessage},
    {"NaN latitude", csWgs84Geodetic, cs1992, 0, 0, 0, std::nan(""), 19, kGeodeticRangeMessage},
    {"latitude 90 passes", csWgs84Geodetic, csWgs84Geocentric, 0, 0, 0, 90, 0, nullptr},
    {"longitude -180 passes", csWgs84Geodetic, csWgs84Geocentric, 0, 0, 0, 0, -180, nullptr},
    {"2000 zone 33", csWgs84Geodetic, cs2000, 0, 0, 0, 52, 100, kZone2000Message},
    {"2000 zone 4", csWgs84Geodetic, cs2000, 0, 0, 0, 52, 12, kZone2000Message},
    {"2000 inverse zone 4", cs2000, csWgs84Geodetic, 0, 0, 0, 5762899.772, 4500000,
     kZone2000Message},
    {"2000 inverse negative easting", cs2000, csWgs84Geodetic, 0, 0, 0, 5762899.772, -500000,
     kZone2000Message},
    {"2000:7 at 30 E", csWgs84Geodetic, cs2000, 0, 0, 21, 52, 30, kZone2000EastingMessage},
    {"2000:7 at 21 E", csWgs84Geodetic, cs2000, 0, 0, 21, 52, 21, nullptr},
    {"2000 zone 8 at 25.4 E", csWgs84Geodetic, cs2000, 0, 0, 0, 50, 25.4, nullptr},
    {"1965:1 sheet 100 corner", cs1965, csWgs84Geodetic, 1, 0, 0, 5640000, 4352000,
     kZone1Area.c_str()},
    {"1965:1 250 km east", cs1965, csWgs84Geodetic, 1, 0, 0, 5467000, 4887000, kZone1Area.c_str()},
    {"1965:1 199 km north", cs1965, csWgs84Geodetic, 1, 0, 0, 5666000, 4637000, nullptr},
    {"1965:1 from WGS84 far west", csWgs84Geodetic, cs1965, 0, 1, 0, 52.1, 16.9,
     kZone1Area.c_str()},
    {"1965:1 from WGS84 at origin", csWgs84Geodetic, cs1965, 0, 1, 0, 50.62, 21.08, nullptr},
    {"1965:5 south of its area", cs1965, csWgs84Geodetic, 5, 0, 0, 600000, 200000,
     kZone5Area.c_str()},
    {"1965:5 inside", cs1965, csWgs84Geodetic, 5, 0, 0, 900000, 200000, nullptr},
    {"1965:3 far out (constant shift)", cs1965, csWgs84Geodetic, 3, 0, 0, 5650000, 3501000,
     nullptr},
};

// Each case runs once as a single call and once as a batch of one point. Each run gets its own
// RecordedMessages scope, so the two runs' messages never mix.
TEST(Domain, RefusedWithTheMessageAsSingleCallAndBatch) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    double out1 = 0, out2 = 0, out3 = 0;
    std::vector<std::string> single;
    {
      RecordedMessages messages;
      TransformCoordinates(c.source, c.target, c.sourceZone, c.in1, c.in2, 0, 21, c.meridian2000,
                           c.targetZone, true, out1, out2, out3);
      single = messages.texts();
    }
    std::vector<std::string> batch;
    double b1 = 0, b2 = 0, b3 = 0, h = 0;
    // Starts at -1 so that an unwritten count fails both branches. The batch leaves 0 for a
    // converted point and 1 for a refused one.
    std::int32_t count = -1;
    {
      RecordedMessages messages;
      TransformCoordinatesBatch(c.source, c.target, c.sourceZone, 1, &c.in1, &c.in2, &h, 21,
                                c.meridian2000, c.targetZone, true, &b1, &b2, &b3, &count);
      batch = messages.texts();
    }
    // Success means no message, count 0 and finite outputs. Refusal means exactly one message, the
    // same text from both paths.
    if (c.message == nullptr) {
      EXPECT_TRUE(single.empty()) << (single.empty() ? "" : single[0]);
      EXPECT_EQ(count, 0);
      EXPECT_TRUE(std::isfinite(out1) && std::isfinite(out2));
    } else {
      ASSERT_EQ(single.size(), 1u);
      EXPECT_EQ(single[0], c.message);
      ASSERT_EQ(batch.size(), 1u);
      EXPECT_EQ(batch[0], c.message);
      EXPECT_EQ(count, 1);
    }
    // On success the two paths must agree bit for bit, not just within a tolerance.
    if (c.message == nullptr) {
      EXPECT_EQ(out1, b1);
      EXPECT_EQ(out2, b2);
    }
  }
}

// Easting must carry its zone number as its millions digit wherever a conversion is not refused.
// Points cover the whole globe, and each point is tried with the meridian chosen by the library
// (0) and with each fixed one.
TEST(Domain, TwoThousandEastingsStayInTheirZoneOverRandomPoints) {
  std::mt19937_64 random(20001);
  std::uniform_real_distribution<double> latitude(-80, 84), longitude(-180, 180);
  for (int i = 0; i < 20000; ++i) {
    const double B = latitude(random) * testing::kRadiansPerDegree;
    const double L = longitude(random) * testing::kRadiansPerDegree;
    for (const double L0 : {0.0, 15.0, 18.0, 21.0, 24.0}) {
      double x = std::nan(""), y = std::nan("");
      RecordedMessages messages;
      Wgs84To2000(B, L, L0, x, y);
      if (!messages.texts().empty()) continue;
      // A fixed meridian gives zone L0/3, e.g. 21 -> 7. Otherwise the zone is the longitude over
      // 3, rounded, e.g. 25.4 -> 8.47 -> 8. So y = 8,400,000 gives floor(8.4) = 8.
      const double zone = L0 != 0 ? L0 / 3 : std::round(L / testing::kRadiansPerDegree / 3);
      ASSERT_GE(zone, 5);
      ASSERT_LE(zone, 8);
      ASSERT_EQ(std::floor(y / 1e6), zone) << B << " " << L << " " << L0;
    }
  }
}

// The PROJ operation is the 1992 system: GRS80, meridian 19 E, scale 0.9993, false easting 500000
// and false northing -5300000. The sampling runs far outside Poland so that longitudes beyond a
// quarter turn from 19 E occur.
TEST(Domain, Inverse1992LongitudesAgreeWithProjInTheHalfOpenRange) {
  const testing::ProjOperation proj(
      testing::TransverseMercator("GRS80", 19, 0.9993, 500000, -5300000));
  std::mt19937_64 random(1992);
  std::uniform_real_distribution<double> northing(-5e6, 2e7), easting(-4e6, 5e6);
  int far = 0;
  for (int i = 0; i < 20000; ++i) {
    const double x = northing(random), y = easting(random);
    double B = std::nan(""), L = std::nan("");
    RecordedMessages messages;
    System1992ToWgs84(x, y, B, L);
    if (!messages.texts().empty()) continue;
    // PROJ takes easting first, so the arguments are (y, x).
    const PJ_COORD expected = proj.Inverse(y, x);
    // Points PROJ cannot invert give no reference and are skipped.
    if (!std::isfinite(expected.lp.lam)) continue;
    // The half-open range means -pi itself must never come back; pi is allowed.
    ASSERT_GT(L, -std::numbers::pi);
    ASSERT_LE(L, std::numbers::pi);
    // Near the poles longitude means little: compare where it does. Far from
    // the central meridian the series and PROJ's exact projection part by
    // more than on Poland; what matters here is the same turn of the circle.
    if (std::fabs(expected.lp.phi) > 1.4) continue;
    // A tolerance of 0.01 rad is far coarser than on Poland. It only catches a longitude landing
    // on the wrong turn, which would differ by about 2 pi.
    ASSERT_LT(std::fabs(L - expected.lp.lam), 0.01) << x << " " << y;
    far += std::fabs(expected.lp.lam) > std::numbers::pi / 2;
  }
  EXPECT_GT(far, 100);  // the cases of the fault: beyond a quarter turn from 19 E
}

}  // namespace
}  // namespace zazozo
