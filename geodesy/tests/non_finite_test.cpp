// Values that are not finite, and finite values where a projection has none:
// every operation ends at once with its failure message and writes nothing,
// instead of running its iteration to the limit or handing on a NaN as if it
// were a result.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "geodesy/messages.h"
#include "geodesy/tests/recorded_messages.h"
#include "geodesy/zazozo.h"

namespace zazozo {
namespace {

using testing::kRadiansPerDegree;
using testing::RecordedMessages;

constexpr char kConversionMessage[] = "Przeliczenie niemożliwe (punkt spoza strefy?)";
constexpr char kAreaMessage[] = "wspolrzedne z poza obszaru odwzorowania";
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
// What the outputs hold before each call; a failing call leaves it there.
constexpr double kUnwritten = -12345.5;

using ThreeValueStep = void (*)(double, double, double, double&, double&, double&);

struct IterationCase {
  const char* name;
  ThreeValueStep step;
  double X, Y, Z;
};

// Each of these ran all 900 000 passes of the foot-point loop (5-6 s a call)
// before the loop stopped at the first value that is not finite.
TEST(NonFinite, FootPointLoopsStopAtOnceWithTheFailureMessage) {
  const IterationCase cases[] = {
      {"Krasovsky, all NaN", GeocentricToKrasovskyGeodetic, kNaN, kNaN, kNaN},
      {"Krasovsky, Z infinite", GeocentricToKrasovskyGeodetic, 3.6e6, 1.4e6, -kInf},
      {"WGS84, X infinite", GeocentricToWgs84Geodetic, kInf, 0, 0},
      {"WGS84, Y NaN", GeocentricToWgs84Geodetic, 3.6e6, kNaN, 5e6},
  };
  for (const IterationCase& c : cases) {
    SCOPED_TRACE(c.name);
    RecordedMessages messages;
    double B = kUnwritten, L = kUnwritten, H = kUnwritten;
    c.step(c.X, c.Y, c.Z, B, L, H);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{kConversionMessage});
    EXPECT_EQ(B, kUnwritten);
    EXPECT_EQ(L, kUnwritten);
    EXPECT_EQ(H, kUnwritten);
  }
}

// A northing that is not finite stopped the loop only at its limit; an easting
// or central meridian that is not finite gave NaN as if it were a result.
TEST(NonFinite, GaussKrugerInverseFailsAtOnceWithTheFailureMessage) {
  struct Case {
    double L0, x, y;
  };
  const Case cases[] = {{21, kNaN, 4500000}, {21, kInf, 4500000}, {21, -kInf, 4500000},
                        {21, 5.8e6, kNaN},   {21, 5.8e6, -kInf},  {kNaN, 5.8e6, 4.5e6},
                        {kInf, 5.8e6, 4.5e6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.L0 << " " << c.x << " " << c.y);
    RecordedMessages messages;
    double B = kUnwritten, L = kUnwritten;
    GaussKrugerToKrasovsky(c.L0, c.x, c.y, B, L);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{kConversionMessage});
    EXPECT_EQ(B, kUnwritten);
    EXPECT_EQ(L, kUnwritten);
  }
}

// The forward Gauss-Krueger series of a point far beyond any strip (a 1965
// point far outside its zone comes back as such a latitude and longitude)
// leave the range of double: refused like the inverse's failures.
TEST(NonFinite, GaussKrugerForwardRefusesWhatHasNoFiniteResult) {
  struct Case {
    double L0, B, L;
  };
  const Case cases[] = {{21, kNaN, 0.37}, {21, 0.9, kInf}, {kNaN, 0.9, 0.37}, {21, 0.9, 1e60}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.L0 << " " << c.B << " " << c.L);
    RecordedMessages messages;
    double x = kUnwritten, y = kUnwritten;
    KrasovskyToGaussKruger(c.L0, c.B, c.L, x, y);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{kConversionMessage});
    EXPECT_EQ(x, kUnwritten);
    EXPECT_EQ(y, kUnwritten);
  }
  // Through the router: a 1965 point 10^7 m out (zone 2, whose refinement is a
  // shift everywhere; zones 1 and 5 refuse it sooner), to the 1942 system and to the
  // local one (whose plane step then works on zeros).
  for (const std::int32_t target : {cs1942, csLocal}) {
    SCOPED_TRACE(target);
    RecordedMessages messages;
    double out1 = kUnwritten, out2 = kUnwritten, out3 = kUnwritten;
    TransformCoordinates(cs1965, target, 2, 1e7, -1e7, 0, 21, 0, 1, true, out1, out2, out3);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{kConversionMessage});
    EXPECT_TRUE(std::isfinite(out1) && std::isfinite(out2) && std::isfinite(out3));
  }
}

// Finite inputs that turn non-finite inside a chain, and a meridian that is not
// a number: the first step that meets the value fails with its message, and
// the call returns at once instead of after seconds.
TEST(NonFinite, RouterChainsEndWithTheFailureMessage) {
  struct Case {
    const char* name;
    std::int32_t source, target;
    double in1, in2, in3, meridian1942;
  };
  const Case cases[] = {
      {"1965 zone 2 with a northing of 1e15 to 1992", cs1965, cs1992, 1e15, 4603000, 0, 21},
      {"1942 with a NaN meridian to WGS84 geodetic", cs1942, csWgs84Geodetic, 5.8e6, 4.5e6, 0,
       kNaN},
      {"WGS84 geocentric NaN to Krasovsky geodetic", csWgs84Geocentric, csKrasovskyGeodetic, kNaN,
       0, 0, 21},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordedMessages messages;
    double out1 = kUnwritten, out2 = kUnwritten, out3 = kUnwritten;
    TransformCoordinates(c.source, c.target, 2, c.in1, c.in2, c.in3, c.meridian1942, 0, 1, true,
                         out1, out2, out3);
    ASSERT_FALSE(messages.texts().empty());
    EXPECT_EQ(messages.texts().front(), kConversionMessage);
  }
}

// On the equator a quarter turn from the central meridian the transverse
// Mercator projection has no value (the formulas give NaN): the 2000 forward
// refuses the point with the projection's outside-area message, as the 1992
// forward does beyond its band, and writes nothing.
TEST(NonFinite, TransverseMercatorSingularityIsOutsideTheArea) {
  {
    RecordedMessages messages;
    double x = kUnwritten, y = kUnwritten;
    Wgs84To2000(0, 111 * kRadiansPerDegree, 21, x, y);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{kAreaMessage});
    EXPECT_EQ(x, kUnwritten);
    EXPECT_EQ(y, kUnwritten);
  }
  {
    // Through the router the outputs keep the copies of the input (in radians).
    RecordedMessages messages;
    double out1 = kUnwritten, out2 = kUnwritten, out3 = kUnwritten;
    TransformCoordinates(csWgs84Geodetic, cs2000, 0, 0.0, 111.0, 5.0, 0, 21, 0, true, out1, out2,
                         out3);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{kAreaMessage});
    EXPECT_EQ(out1, 0.0);
    EXPECT_EQ(out2, PackedDmsToRadians(true, 111.0));
    EXPECT_EQ(out3, 5.0);
  }
}

// Inputs that are not finite, or so large that the result is not, in each
// direction of both transverse Mercator systems.
TEST(NonFinite, TransverseMercatorRefusesWhatHasNoFiniteResult) {
  using PlaneStep = void (*)(double, double, double&, double&);
  struct Case {
    const char* name;
    PlaneStep step;
    double in1, in2;
  };
  const auto forward2000 = [](double B, double L, double& x, double& y) {
    Wgs84To2000(B, L, 21, x, y);
  };
  const Case cases[] = {
      {"1992 forward, NaN latitude", Wgs84To1992, kNaN, 0.33},
      {"1992 forward, NaN longitude", Wgs84To1992, 0.9, kNaN},
      {"2000 forward, infinite latitude", forward2000, kInf, 0.37},
      {"2000 forward, NaN longitude", forward2000, 0.9, kNaN},
      {"1992 inverse, NaN northing", System1992ToWgs84, kNaN, 500000},
      {"1992 inverse, easting of 1e300", System1992ToWgs84, 400000, 1e300},
      {"2000 inverse, infinite northing", System2000ToWgs84, kInf, 7500000},
      {"2000 inverse, NaN easting", System2000ToWgs84, 5.8e6, kNaN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordedMessages messages;
    double out1 = kUnwritten, out2 = kUnwritten;
    c.step(c.in1, c.in2, out1, out2);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{kAreaMessage});
    EXPECT_EQ(out1, kUnwritten);
    EXPECT_EQ(out2, kUnwritten);
  }
}

// Over the whole globe and the central meridians of the 2000 zones, the
// forward projection gives a finite point or the outside-area message and no
// output, never a NaN written as a result.
TEST(NonFinite, Forward2000GivesAFinitePointOrTheMessage) {
  std::mt19937_64 generator(11);
  std::uniform_real_distribution<double> latitude(-90, 90), longitude(-180, 180);
  const double meridians[] = {0, 15, 18, 21, 24};
  for (int i = 0; i < 20000; ++i) {
    // Every tenth point on the equator, every fifth of those exactly 90 degrees off.
    const double L0 = meridians[i % 5];
    const double B = i % 10 == 0 ? 0 : latitude(generator) * kRadiansPerDegree;
    const double L =
        i % 50 == 0 ? (L0 + 90) * kRadiansPerDegree : longitude(generator) * kRadiansPerDegree;
    RecordedMessages messages;
    double x = kUnwritten, y = kUnwritten;
    Wgs84To2000(B, L, L0, x, y);
    if (messages.texts().empty()) {
      ASSERT_TRUE(std::isfinite(x) && std::isfinite(y)) << B << " " << L << " " << L0;
    } else {
      // The singular point, or a zone other than 5 to 8, or an easting that
      // leaves its zone's million.
      ASSERT_EQ(messages.texts().size(), 1u);
      const std::string& text = messages.texts()[0];
      ASSERT_TRUE(text == kAreaMessage || text == kZone2000Message ||
                  text == kZone2000EastingMessage)
          << text;
      ASSERT_EQ(x, kUnwritten);
      ASSERT_EQ(y, kUnwritten);
    }
  }
}

}  // namespace
}  // namespace zazozo
