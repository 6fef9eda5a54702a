// The transformation router: packed D.MMSS angles, the chain of every pair of
// coordinate systems against the single steps composed by hand, the height
// rules, failures inside a chain, and round trips through long chains.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "geodesy/tests/recorded_messages.h"
#include "geodesy/zazozo.h"

namespace zazozo {
namespace {

using testing::kRadiansPerDegree;
using testing::RecordedMessages;

// One millisecond of arc in the seconds part of a packed D.MMSS value.
constexpr double kPackedMillisecond = 1e-7;
constexpr std::int64_t kMillisecondsPerDegree = 3600000;
constexpr std::int64_t kMillisecondsPerMinute = 60000;
constexpr char kAreaMessage[] = "wspolrzedne z poza obszaru odwzorowania";
constexpr char kConversionMessage[] = "Przeliczenie niemożliwe (punkt spoza strefy?)";

// ---------------------------------------------------------------------------
// Packed D.MMSS values written and read with integers, independent of the
// router.

double PackedFromMilliseconds(std::int64_t milliseconds) {
  const std::int64_t degrees = milliseconds / kMillisecondsPerDegree;
  const std::int64_t minutes = milliseconds % kMillisecondsPerDegree / kMillisecondsPerMinute;
  const double seconds = static_cast<double>(milliseconds % kMillisecondsPerMinute) / 1000;
  return static_cast<double>(degrees) + static_cast<double>(minutes) / 100 + seconds / 10000;
}

// A packed value that carries whole milliseconds (as the router's output does),
// read back as milliseconds of arc.
std::int64_t MillisecondsOfPacked(double packed) {
  const std::int64_t digits = std::llround(std::fabs(packed) * 1e7);  // DDDMMSSsss
  const std::int64_t degrees = digits / 10000000;
  const std::int64_t minutes = digits / 100000 % 100;
  return degrees * kMillisecondsPerDegree + minutes * kMillisecondsPerMinute + digits % 100000;
}

double DegreesFromDms(double degrees, double minutes, double seconds) {
  return degrees + minutes / 60 + seconds / 3600;
}

struct PackedReadCase {
  const char* source;
  double packed;
  double expectedDegrees;
};

TEST(PackedDmsToRadians, ReadsDegreesMinutesAndSeconds) {
  // Each packed part is read with the factor 100.000001, not 100, so it comes
  // out a little high (up to 0.06 ms of arc) and never a hair below a whole
  // number; the expected seconds are worked by hand with that factor.
  // Tolerance: the interface's short degree factor, 4e-14 relative.
  constexpr double kShortFactorDegrees = 5e-12;
  // Source: worked by hand with the reading factor 100.000001.
  const PackedReadCase cases[] = {
      {"52 13 45.678 reads 45.6780139", 52.1345678, DegreesFromDms(52, 13, 45.6780139136)},
      {"a negative angle keeps its sign", -52.1345678, -DegreesFromDms(52, 13, 45.6780139136)},
      {"0 30 reads 30 minutes and 0.00003 s", 0.30, DegreesFromDms(0, 30, 0.0000300003)},
      {"52 59 59.999 reads 59.9990602", 52.5959999, DegreesFromDms(52, 59, 59.9990602)},
      {"whole degrees are exact", 18.0, 18.0},
      {"zero", 0.0, 0.0},
  };
  for (const PackedReadCase& c : cases) {
    SCOPED_TRACE(c.source);
    const double degrees = PackedDmsToRadians(false, c.packed) / kRadiansPerDegree;
    EXPECT_NEAR(degrees, c.expectedDegrees, kShortFactorDegrees);
  }
}

TEST(PackedDmsToRadians, DecimalDegreesUseTheShortDegreeFactor) {
  // 57.29577951308 differs from 180/pi by 4e-14 relative.
  for (double degrees : {52.5, -21.25, 0.0, 179.999}) {
    const double radians = degrees * kRadiansPerDegree;
    EXPECT_NEAR(PackedDmsToRadians(true, degrees), radians, 5e-14 * std::fabs(radians)) << degrees;
  }
}

TEST(RadiansToPackedDms, WorkedValues) {
  EXPECT_NEAR(RadiansToPackedDms(0.0), 0.0000001, 1e-15);  // 0 00 00.001
  // Taken through both conversions in extended precision, 18 00 00 stays 18.0.
  EXPECT_EQ(RadiansToPackedDms(PackedDmsToRadians(false, 18.0)), 18.0);
  EXPECT_EQ(RadiansToPackedDms(PackedDmsToRadians(false, 52.5959999)), 53.0);
  EXPECT_NEAR(RadiansToPackedDms(PackedDmsToRadians(true, 52.5)), 52.3000001, 1e-12);
}

TEST(RadiansToPackedDms, GivesTheNextWholeMillisecondAboveTheAngle) {
  // The interface's degree factor differs from 180/pi by 4e-14 relative, at
  // most 1.3e-5 ms of arc below 90 degrees.
  constexpr long double kFactorSlackMs = 1e-4L;
  constexpr long double kPi = std::numbers::pi_v<long double>;
  std::mt19937_64 random(20261215);
  std::uniform_real_distribution<double> angles(-kPi / 2, kPi / 2);
  for (int i = 0; i < 20000; ++i) {
    const double angle = angles(random);
    const double packed = RadiansToPackedDms(angle);
    SCOPED_TRACE(angle);
    ASSERT_NEAR(packed * 1e7, std::nearbyint(packed * 1e7), 1e-4) << "not whole milliseconds";
    ASSERT_EQ(std::signbit(packed), std::signbit(angle));
    const long double trueMs = std::fabs(angle) * 180 / kPi * kMillisecondsPerDegree;
    const auto packedMs = static_cast<long double>(MillisecondsOfPacked(packed));
    ASSERT_LE(packedMs - 1, trueMs + kFactorSlackMs);
    ASSERT_LT(trueMs, packedMs + kFactorSlackMs);
  }
}

TEST(PackedDms, RoundTripAddsAtMostOneMillisecond) {
  std::mt19937_64 random(52);
  std::uniform_int_distribution<std::int64_t> milliseconds(0, 90 * kMillisecondsPerDegree - 2);
  for (int i = 0; i < 20000; ++i) {
    const std::int64_t written = milliseconds(random);
    for (double sign : {1.0, -1.0}) {
      const double packed = sign * PackedFromMilliseconds(written);
      const double back = RadiansToPackedDms(PackedDmsToRadians(false, packed));
      SCOPED_TRACE(packed);
      ASSERT_EQ(std::signbit(back), std::signbit(packed));
      const std::int64_t read = MillisecondsOfPacked(back);
      ASSERT_TRUE(read == written || read == written + 1) << read - written;
    }
  }
}

// ---------------------------------------------------------------------------
// TransformCoordinates called with named arguments.

struct Call {
  std::int32_t source = 0;
  std::int32_t target = 0;
  double first = 0.0;
  double second = 0.0;
  double third = 0.0;
  std::int32_t sourceZone = 0;
  std::int32_t targetZone = 0;
  double meridian1942 = 0.0;
  double meridian2000 = 0.0;
  bool anglesInDegrees = false;
};

struct Output {
  double first;
  double second;
  double third;
};

Output Transform(const Call& c) {
  constexpr double kUnwritten = std::numeric_limits<double>::quiet_NaN();
  Output out{kUnwritten, kUnwritten, kUnwritten};
  TransformCoordinates(c.source, c.target, c.sourceZone, c.first, c.second, c.third, c.meridian1942,
                       c.meridian2000, c.targetZone, c.anglesInDegrees, out.first, out.second,
                       out.third);
  return out;
}

// ---------------------------------------------------------------------------
// Worked values of the single steps, reached through whole chains.

struct WorkedCase {
  const char* source;
  Call call;
  Output expected;
  double tolerance;  // first and second value; in metres or packed D.MMSS
  double thirdTolerance;
};

// Plane and geocentric values are listed to 0.1 mm.
constexpr double kListedMetres = 1e-4;
// A point listed to 0.1 mm lies within 0.003 ms of arc of its angle, so its
// packed output is the angle's own value or one millisecond above it.
constexpr double kPackedOneMillisecond = 1.0001 * kPackedMillisecond;
// The 1965 values with refinement are listed to 1 mm and the tables reproduce
// them to 1 mm.
constexpr double kRefined1965 = 1.5e-3;

// Fractional angles go in as decimal degrees: read as packed values they gain
// up to 0.06 ms of arc from the factor 100.000001, which shows at 0.1 mm.
TEST(TransformCoordinates, WorkedValuesThroughChains) {
  // Source: the published worked values of the single steps.
  const WorkedCase cases[] = {
      {"0->1 a b c: datum pair of 52N 21E 150 m, back in WGS84",
       {.source = csWgs84Geodetic,
        .target = csWgs84Geocentric,
        .first = 52.0,
        .second = 21.0,
        .third = 150.0},
       {3673688.2860, 1410196.8091, 5002921.5476},
       kListedMetres,
       kListedMetres},
      {"0->2 a b: Krasovsky 52.0002693115 21.0018075936 118.9240 m, as packed values",
       {.source = csWgs84Geodetic,
        .target = csKrasovskyGeodetic,
        .first = 52.0,
        .second = 21.0,
        .third = 150.0},
       {52.000097, 21.0006508, 118.9240},
       1e-12,
       kListedMetres},
      {"2->0 c d in decimal degrees: WGS84 52.0000000034 21.0000000021 150.0011 m",
       {.source = csKrasovskyGeodetic,
        .target = csWgs84Geodetic,
        .first = 52.0002693115,
        .second = 21.0018075936,
        .third = 118.9240,
        .anglesInDegrees = true},
       {52.0000001, 21.0000001, 150.0011},
       1e-12,
       1e-3},  // the input heights and angles are rounded to 0.1 mm
      {"2->3 G on the 21 strip, height kept",
       {.source = csKrasovskyGeodetic,
        .target = cs1942,
        .first = 52.0,
        .second = 21.0,
        .third = 100.0,
        .meridian1942 = 21},
       {5763444.7641, 4500000.0000, 100.0},
       kListedMetres,
       0.0},
      {"2->3 G at 22.5 degrees on the 21 strip",
       {.source = csKrasovskyGeodetic,
        .target = cs1942,
        .first = 52.0,
        .second = 22.5,
        .meridian1942 = 21,
        .anglesInDegrees = true},
       {5764507.4841, 4603015.9009, 0.0},
       kListedMetres,
       0.0},
      {"2->3 G on the 15 strip",
       {.source = csKrasovskyGeodetic,
        .target = cs1942,
        .first = 50.0,
        .second = 15.0,
        .meridian1942 = 15},
       {5540944.4676, 3500000.0000, 0.0},
       kListedMetres,
       0.0},
      {"3->2 g of 52N 21E: 51.9999999997 gives packed 52.0",
       {.source = cs1942,
        .target = csKrasovskyGeodetic,
        .first = 5763444.7641,
        .second = 4500000.0,
        .meridian1942 = 21},
       {52.0, 21.0, 0.0},
       kPackedOneMillisecond,
       0.0},
      {"2->7 G21 L of 52N 21E",
       {.source = csKrasovskyGeodetic, .target = csLocal, .first = 52.0, .second = 21.0},
       {-26578.9774, -911.6481, 0.0},
       2 * kListedMetres,  // the 1942 point between the steps is listed to 0.1
                           // mm too
       0.0},
      {"7->3 l straight to the 21 strip, the 1942 meridian ignored",
       {.source = csLocal,
        .target = cs1942,
        .first = -26578.9774,
        .second = -911.6481,
        .meridian1942 = 15},
       {5763444.7641, 4500000.0000, 0.0},
       kListedMetres,
       0.0},
      {"3->7 L straight from the 21 strip, the 1942 meridian ignored",
       {.source = cs1942,
        .target = csLocal,
        .first = 5890000,
        .second = 4600000,
        .meridian1942 = 15},
       {99961.8294, 99110.4026, 0.0},
       kListedMetres,
       0.0},
      {"0->5 N at 52N 21E",
       {.source = csWgs84Geodetic, .target = cs1992, .first = 52.0, .second = 21.0},
       {461197.2429, 637253.1611, 0.0},
       kListedMetres,
       0.0},
      {"0->5 N at 54.8 24.2 degrees",
       {.source = csWgs84Geodetic,
        .target = cs1992,
        .first = 54.8,
        .second = 24.2,
        .anglesInDegrees = true},
       {783113.9940, 834034.4403, 0.0},
       kListedMetres,
       0.0},
      {"5->0 n of 52N 21E, height passed through",
       {.source = cs1992,
        .target = csWgs84Geodetic,
        .first = 461197.2429,
        .second = 637253.1611,
        .third = 7.5},
       {52.0, 21.0, 7.5},
       kPackedOneMillisecond,
       0.0},
      {"0->6 T with the automatic zone 7",
       {.source = csWgs84Geodetic, .target = cs2000, .first = 52.0, .second = 21.0},
       {5762899.7724, 7500000.0000, 0.0},
       kListedMetres,
       0.0},
      {"0->6 T with the meridian 18 given",
       {.source = csWgs84Geodetic,
        .target = cs2000,
        .first = 52.0,
        .second = 21.0,
        .meridian2000 = 18},
       {5767151.1880, 6705995.4606, 0.0},
       kListedMetres,
       0.0},
      {"0->6 T at 22.6 degrees, automatic zone 8",
       {.source = csWgs84Geodetic,
        .target = cs2000,
        .first = 52.0,
        .second = 22.6,
        .anglesInDegrees = true},
       {5763825.4241, 8403860.4871, 0.0},
       kListedMetres,
       0.0},
      {"6->0 t reads zone 7 from the easting",
       {.source = cs2000, .target = csWgs84Geodetic, .first = 5762899.7724, .second = 7500000.0},
       {52.0, 21.0, 0.0},
       kPackedOneMillisecond,
       0.0},
      // The three 1965 values with refinement that the tables are fitted to
      // hold.
      {"2->4 Z refined, centre of zone 1",
       {.source = csKrasovskyGeodetic,
        .target = cs1965,
        .first = DegreesFromDms(50, 37, 30),
        .second = DegreesFromDms(21, 5, 0),
        .targetZone = 1,
        .anglesInDegrees = true},
       {5466999.955, 4637000.322, 0.0},
       kRefined1965,
       0.0},
      {"2->4 Z refined, 51N 22E in zone 1",
       {.source = csKrasovskyGeodetic,
        .target = cs1965,
        .first = 51.0,
        .second = 22.0,
        .targetZone = 1},
       {5509108.073, 4701335.831, 0.0},
       kRefined1965,
       0.0},
      {"2->4 Z refined, centre of zone 5",
       {.source = csKrasovskyGeodetic,
        .target = cs1965,
        .first = DegreesFromDms(50, 15, 43),
        .second = DegreesFromDms(18, 57, 30),
        .targetZone = 5,
        .anglesInDegrees = true},
       {869987.219, 236999.947, 0.0},
       kRefined1965,
       0.0},
      {"4->2 z refined, back to the centre of zone 1",
       {.source = cs1965,
        .target = csKrasovskyGeodetic,
        .first = 5466999.955,
        .second = 4637000.322,
        .sourceZone = 1},
       {50.3730, 21.0500, 0.0},
       kPackedOneMillisecond + 0.05 * kPackedMillisecond,  // and the listed millimetre
       0.0},
  };
  for (const WorkedCase& c : cases) {
    SCOPED_TRACE(c.source);
    RecordedMessages messages;
    const Output out = Transform(c.call);
    EXPECT_NEAR(out.first, c.expected.first, c.tolerance);
    EXPECT_NEAR(out.second, c.expected.second, c.tolerance);
    EXPECT_NEAR(out.third, c.expected.third, c.thirdTolerance);
    EXPECT_TRUE(messages.texts().empty());
  }
}

struct AngleCase {
  const char* source;
  Call call;
  double expectedFirst;
};

TEST(TransformCoordinates, PackedAnglesAtTheInterface) {
  // Source: the published worked angle examples of the interface.
  const AngleCase cases[] = {
      {"0->0 of zero is 0 00 00.001",
       {.source = csWgs84Geodetic, .target = csWgs84Geodetic},
       0.0000001},
      {"2->2: the added millisecond carries into the degrees",
       {.source = csKrasovskyGeodetic, .target = csKrasovskyGeodetic, .first = 52.5959999},
       53.0},
      {"0->0 in decimal degrees gives packed",
       {.source = csWgs84Geodetic,
        .target = csWgs84Geodetic,
        .first = 52.5,
        .anglesInDegrees = true},
       52.3000001},
      {"an unknown source still packs a geodetic target",
       {.source = 9, .target = csWgs84Geodetic},
       0.0000001},
  };
  for (const AngleCase& c : cases) {
    SCOPED_TRACE(c.source);
    const Output out = Transform(c.call);
    EXPECT_NEAR(out.first, c.expectedFirst, 1e-12);
    EXPECT_EQ(out.third, c.call.third);
  }
}

TEST(TransformCoordinates, PairsWithoutConversionAndUnknownCodesReturnTheInput) {
  const Call point{.first = 5763444.7641,
                   .second = 4500000.25,
                   .third = 0.0,
                   .sourceZone = 2,
                   .targetZone = 3,
                   .meridian1942 = 21,
                   .meridian2000 = 18};
  // 8, 100 and -1 name no system.
  const std::vector<std::pair<std::int32_t, std::int32_t>> pairs = {
      {cs1992, cs1992},
      {cs1942, cs1942},
      {csWgs84Geocentric, csWgs84Geocentric},
      {csLocal, csLocal},
      {8, csWgs84Geocentric},
      {8, cs1942},
      {8, cs1965},
      {8, cs1992},
      {8, cs2000},
      {8, csLocal},
      {-1, csWgs84Geocentric},
      {-1, cs1942},
      {-1, cs1965},
      {-1, cs1992},
      {-1, cs2000},
      {-1, csLocal},
      {cs1942, 8},
      {cs1965, -1},
      {cs2000, 100},
  };
  for (const auto& [source, target] : pairs) {
    SCOPED_TRACE(std::to_string(source) + "->" + std::to_string(target));
    RecordedMessages messages;
    for (double third : {0.0, 42.5}) {
      Call call = point;
      call.source = source;
      call.target = target;
      call.third = third;
      const Output out = Transform(call);
      EXPECT_EQ(out.first, call.first);
      EXPECT_EQ(out.second, call.second);
      EXPECT_EQ(out.third, call.third);
    }
    EXPECT_TRUE(messages.texts().empty());
  }
}

TEST(TransformCoordinates, GeodeticSourceToUnknownTargetLeavesRadians) {
  // Nothing converts the angles back when no target system takes them.
  const Output out =
      Transform({.source = csWgs84Geodetic, .target = 8, .first = 52.3, .second = 21.0});
  EXPECT_EQ(out.first, PackedDmsToRadians(false, 52.3));
  EXPECT_EQ(out.second, PackedDmsToRadians(false, 21.0));
}

// ---------------------------------------------------------------------------
// Every pair against the single steps composed by hand, through the two hubs.

// The parameters every call of the pair test shares. The zones and the two
// meridians differ from each other and from what a source point implies, so a
// step reading the wrong one shows.
constexpr std::int32_t kSourceZone = 1;
constexpr std::int32_t kTargetZone = 2;
constexpr double kMeridian1942 = 18.0;
constexpr double kMeridian2000 = 24.0;
constexpr double kLocalStrip = 21.0;
constexpr double kSubstituteHeight = 150.0;

// A point near 51.5 N 20.5 E in each system (the 1942 point on the 18 strip,
// the 2000 point in zone 7), and 51 N 22 E in zone 1 of the 1965 system.
struct SourcePoint {
  std::int32_t system;
  double first;
  double second;
};
const SourcePoint kSourcePoints[] = {
    {csWgs84Geodetic, 51.3012345, 20.3023456},
    {csWgs84Geocentric, 3721450.1234, 1392290.5678},  // third value: the Z below
    {csKrasovskyGeodetic, 51.3011111, 20.3033333},
    {cs1942, 5708123.4567, 4173456.789},
    {cs1965, 5509108.177, 4701335.66},
    {cs1992, 407123.4567, 606543.21},
    {cs2000, 5706543.21, 7465432.1},
    {csLocal, -82345.678, -35432.1},
};
constexpr double kGeocentricZ = 4968750.25;

bool TakesGeodeticAngles(std::int32_t system) {
  return system == csWgs84Geodetic || system == csKrasovskyGeodetic;
}

// A point on one of the two hubs, with the third value of the last step that
// gave one, if any.
struct HubPoint {
  double latitude;
  double longitude;
  double height;
  std::optional<double> lastThird;
};

bool OnWgs84Hub(std::int32_t system) {
  return system == csWgs84Geodetic || system == csWgs84Geocentric || system == cs1992 ||
         system == cs2000;
}

HubPoint IntoHub(std::int32_t source, double first, double second, double third, bool refine) {
  HubPoint p{0, 0, third, std::nullopt};
  switch (source) {
    case csWgs84Geodetic:
    case csKrasovskyGeodetic:
      p.latitude = first;
      p.longitude = second;
      break;
    case csWgs84Geocentric:
      GeocentricToWgs84Geodetic(first, second, third, p.latitude, p.longitude, p.height);
      p.lastThird = p.height;
      break;
    case cs1942:
      GaussKrugerToKrasovsky(kMeridian1942, first, second, p.latitude, p.longitude);
      break;
    case cs1965:
      KrasovskyFromZone1965(kSourceZone, p.latitude, p.longitude, first, second, refine);
      break;
    case cs1992:
      System1992ToWgs84(first, second, p.latitude, p.longitude);
      break;
    case cs2000:
      System2000ToWgs84(first, second, p.latitude, p.longitude);
      break;
    case csLocal: {
      double x = 0, y = 0;
      LocalToGaussKruger(first, second, x, y);
      GaussKrugerToKrasovsky(kLocalStrip, x, y, p.latitude, p.longitude);
      break;
    }
  }
  return p;
}

HubPoint ToOtherHub(const HubPoint& p, bool fromWgs84) {
  double x = 0, y = 0, z = 0;
  HubPoint q{};
  if (fromWgs84) {
    Wgs84GeodeticTo1942Geocentric(p.latitude, p.longitude, p.height, x, y, z);
    GeocentricToKrasovskyGeodetic(x, y, z, q.latitude, q.longitude, q.height);
  } else {
    KrasovskyGeodeticToWgs84Geocentric(p.latitude, p.longitude, p.height, x, y, z);
    GeocentricToWgs84Geodetic(x, y, z, q.latitude, q.longitude, q.height);
  }
  q.lastThird = q.height;
  return q;
}

Output OutOfHub(std::int32_t target, const HubPoint& p, double callersThird, bool refine) {
  Output out{0, 0, p.lastThird.value_or(callersThird)};
  switch (target) {
    case csWgs84Geodetic:
    case csKrasovskyGeodetic:
      out.first = p.latitude;
      out.second = p.longitude;
      break;
    case csWgs84Geocentric:
      KrasovskyGeodeticToWgs84Geocentric(p.latitude, p.longitude, p.height, out.first, out.second,
                                         out.third);
      break;
    case cs1942:
      KrasovskyToGaussKruger(kMeridian1942, p.latitude, p.longitude, out.first, out.second);
      break;
    case cs1965:
      Zone1965FromKrasovsky(kTargetZone, out.first, out.second, p.latitude, p.longitude, refine);
      break;
    case cs1992:
      Wgs84To1992(p.latitude, p.longitude, out.first, out.second);
      break;
    case cs2000:
      Wgs84To2000(p.latitude, p.longitude, kMeridian2000, out.first, out.second);
      break;
    case csLocal: {
      double x = 0, y = 0;
      KrasovskyToGaussKruger(kLocalStrip, p.latitude, p.longitude, x, y);
      GaussKrugerToLocal(x, y, out.first, out.second);
      break;
    }
  }
  return out;
}

// What a pair should give: into the source's hub, across to the other hub where
// the target needs it (WGS84 geocentric is reached from the Krasovsky hub), out
// to the target. Same-system pairs other than zone to zone and 2000 to 2000
// convert nothing; the 1942 and local planes convert straight into each other.
Output ExpectedTransform(std::int32_t source, std::int32_t target, double first, double second,
                         double third) {
  if (TakesGeodeticAngles(source)) {
    first = PackedDmsToRadians(false, first);
    second = PackedDmsToRadians(false, second);
  }
  const bool substituted = (source == cs1965 || source == cs2000) && third == 0.0;
  const double height = substituted ? kSubstituteHeight : third;
  const bool refine = !(source == cs1965 && target == cs1965);

  Output out{first, second, third};
  if (source == cs1942 && target == csLocal) {
    GaussKrugerToLocal(first, second, out.first, out.second);
  } else if (source == csLocal && target == cs1942) {
    LocalToGaussKruger(first, second, out.first, out.second);
  } else if (source != target || source == cs1965 || source == cs2000) {
    HubPoint p = IntoHub(source, first, second, height, refine);
    const bool targetOnWgs84 = OnWgs84Hub(target) && target != csWgs84Geocentric;
    if (OnWgs84Hub(source) != targetOnWgs84) p = ToOtherHub(p, OnWgs84Hub(source));
    out = OutOfHub(target, p, third, refine);
  }
  if (substituted && target != csWgs84Geocentric) out.third = 0.0;
  if (TakesGeodeticAngles(target)) {
    out.first = RadiansToPackedDms(out.first);
    out.second = RadiansToPackedDms(out.second);
  }
  return out;
}

TEST(TransformCoordinates, EveryPairRunsItsChainOfSingleSteps) {
  // The router and the composition run the same operations on the same
  // values in the same order, so they agree to the bit.
  RecordedMessages messages;
  for (const SourcePoint& point : kSourcePoints) {
    const std::vector<double> thirds = point.system == csWgs84Geocentric
                                           ? std::vector<double>{kGeocentricZ}
                                           : std::vector<double>{0.0, 123.25};
    for (std::int32_t target = csWgs84Geodetic; target <= csLocal; ++target) {
      for (double third : thirds) {
        SCOPED_TRACE(std::to_string(point.system) + "->" + std::to_string(target) +
                     " third value " + std::to_string(third));
        const Output expected =
            ExpectedTransform(point.system, target, point.first, point.second, third);
        const Output out = Transform({.source = point.system,
                                      .target = target,
                                      .first = point.first,
                                      .second = point.second,
                                      .third = third,
                                      .sourceZone = kSourceZone,
                                      .targetZone = kTargetZone,
                                      .meridian1942 = kMeridian1942,
                                      .meridian2000 = kMeridian2000});
        EXPECT_EQ(out.first, expected.first);
        EXPECT_EQ(out.second, expected.second);
        EXPECT_EQ(out.third, expected.third);
      }
    }
  }
  EXPECT_TRUE(messages.texts().empty());
}

TEST(TransformCoordinates, AnglesInDegreesMattersOnlyForGeodeticSources) {
  for (const SourcePoint& point : kSourcePoints) {
    for (std::int32_t target = csWgs84Geodetic; target <= csLocal; ++target) {
      SCOPED_TRACE(std::to_string(point.system) + "->" + std::to_string(target));
      Call call{.source = point.system,
                .target = target,
                .first = point.first,
                .second = point.second,
                .third = 80.0,
                .sourceZone = kSourceZone,
                .targetZone = kTargetZone,
                .meridian1942 = kMeridian1942,
                .meridian2000 = kMeridian2000};
      const Output packed = Transform(call);
      call.anglesInDegrees = true;
      const Output degrees = Transform(call);
      if (TakesGeodeticAngles(point.system)) {
        EXPECT_NE(packed.first, degrees.first);
      } else {
        EXPECT_EQ(packed.first, degrees.first);
        EXPECT_EQ(packed.second, degrees.second);
        EXPECT_EQ(packed.third, degrees.third);
      }
    }
  }
}

// ---------------------------------------------------------------------------
// The third value: the height used on the datum shift and the one reported.

struct ThirdValueCase {
  const char* source;
  Call call;
  double lowest;  // the reported third value lies in [lowest, highest]
  double highest;
  bool eitherSign = false;  // a height below the ellipsoid may come as a depth
};

// Near 51-52 N 20-21 E the Krasovsky ellipsoid lies about 31 m above the
// WGS84 one; the geocentric Z coordinate there is about 4.9 to 5.0 million
// metres.
TEST(TransformCoordinates, ThirdValueRules) {
  // Source: the routing table's height rules; the heights of the datum shift measured.
  const ThirdValueCase cases[] = {
      {"4->0 with no height: 150 m used, none reported",
       {.source = cs1965,
        .target = csWgs84Geodetic,
        .first = 5509108.177,
        .second = 4701335.66,
        .sourceZone = 1},
       0.0,
       0.0},
      {"6->2 with no height: 150 m used, none reported",
       {.source = cs2000, .target = csKrasovskyGeodetic, .first = 5762899.7724, .second = 7500000},
       0.0,
       0.0},
      {"4->1 with no height: the third output is Z",
       {.source = cs1965,
        .target = csWgs84Geocentric,
        .first = 5509108.177,
        .second = 4701335.66,
        .sourceZone = 1},
       4.9e6,
       5.0e6},
      {"6->1 with no height: the third output is Z",
       {.source = cs2000, .target = csWgs84Geocentric, .first = 5762899.7724, .second = 7500000},
       5.0e6,
       5.1e6},
      {"5->0: no step gives a third value, the caller's passes",
       {.source = cs1992,
        .target = csWgs84Geodetic,
        .first = 461197.2429,
        .second = 637253.1611,
        .third = 7.5},
       7.5,
       7.5},
      {"5->2 with height 0: used as 0, the Krasovsky height about 31 m below",
       {.source = cs1992,
        .target = csKrasovskyGeodetic,
        .first = 461197.2429,
        .second = 637253.1611},
       26.0,
       36.0,
       true},
      {"3->0 with height 0: used as 0, the WGS84 height about 31 m",
       {.source = cs1942,
        .target = csWgs84Geodetic,
        .first = 5763444.7641,
        .second = 4500000,
        .meridian1942 = 21},
       26.0,
       36.0},
      {"2->3: the height passes",
       {.source = csKrasovskyGeodetic,
        .target = cs1942,
        .first = 52.0,
        .second = 21.0,
        .third = 100,
        .meridian1942 = 21},
       100.0,
       100.0},
      {"2->1: the third output is Z, not the height",
       {.source = csKrasovskyGeodetic,
        .target = csWgs84Geocentric,
        .first = 52.0,
        .second = 21.0,
        .third = 100},
       5.0e6,
       5.1e6},
  };
  for (const ThirdValueCase& c : cases) {
    SCOPED_TRACE(c.source);
    const Output out = Transform(c.call);
    const double third = c.eitherSign ? std::fabs(out.third) : out.third;
    EXPECT_GE(third, c.lowest);
    EXPECT_LE(third, c.highest);
  }
}

TEST(TransformCoordinates, MissingHeightOfA1965Or2000PointIs150Metres) {
  const Call calls[] = {
      {.source = cs1965,
       .target = csWgs84Geodetic,
       .first = 5509108.177,
       .second = 4701335.66,
       .sourceZone = 1},
      {.source = cs2000, .target = csKrasovskyGeodetic, .first = 5762899.7724, .second = 7500000},
      {.source = cs2000, .target = csWgs84Geocentric, .first = 5762899.7724, .second = 7500000},
  };
  for (const Call& withoutHeight : calls) {
    SCOPED_TRACE(std::to_string(withoutHeight.source) + "->" +
                 std::to_string(withoutHeight.target));
    Call withHeight = withoutHeight;
    withHeight.third = kSubstituteHeight;
    const Output substituted = Transform(withoutHeight);
    const Output given = Transform(withHeight);
    EXPECT_EQ(substituted.first, given.first);
    EXPECT_EQ(substituted.second, given.second);
  }
}

// ---------------------------------------------------------------------------
// Steps that fail inside a chain: the router shows their message and goes on.

TEST(TransformCoordinates, PointOutsideThe1992AreaKeepsTheInputCopies) {
  RecordedMessages messages;
  const Output out = Transform(
      {.source = csWgs84Geodetic, .target = cs1992, .first = 52.0, .second = 12.0, .third = 3});
  EXPECT_EQ(messages.texts(), std::vector<std::string>{kAreaMessage});
  EXPECT_EQ(out.first, PackedDmsToRadians(false, 52.0));
  EXPECT_EQ(out.second, PackedDmsToRadians(false, 12.0));
  EXPECT_EQ(out.third, 3.0);
}

TEST(TransformCoordinates, FailedIntermediateStepPassesOnZeros) {
  // 10 000 km above the ground the Krasovsky foot point does not converge;
  // the 1942 projection then works on latitude 0, longitude 0 and height 0.
  RecordedMessages messages;
  const Output out = Transform({.source = csWgs84Geodetic,
                                .target = cs1942,
                                .first = 52.0,
                                .second = 21.0,
                                .third = 1e7,
                                .meridian1942 = 21});
  EXPECT_EQ(messages.texts(), std::vector<std::string>{kConversionMessage});
  double x = 0, y = 0;
  KrasovskyToGaussKruger(21, 0.0, 0.0, x, y);
  EXPECT_EQ(out.first, x);
  EXPECT_EQ(out.second, y);
  EXPECT_EQ(out.third, 0.0);
}

TEST(TransformCoordinates, ZoneOutsideOneToFiveReachesThe1965Steps) {
  const std::string zoneMessage = "Bledny numer strefy. Nalezy podac liczbe z przedzialu (1-5)";
  {
    RecordedMessages messages;
    Transform({.source = csKrasovskyGeodetic,
               .target = cs1965,
               .first = 52.0,
               .second = 21.0,
               .targetZone = 0});
    EXPECT_EQ(messages.texts(), std::vector<std::string>{zoneMessage + "\\n"});
  }
  {
    RecordedMessages messages;
    Transform({.source = cs1965,
               .target = cs1942,
               .first = 5509108.177,
               .second = 4701335.66,
               .sourceZone = 6,
               .meridian1942 = 21});
    ASSERT_FALSE(messages.texts().empty());
    EXPECT_EQ(messages.texts().front(), zoneMessage);
  }
}

// ---------------------------------------------------------------------------
// Round trips through long chains.

double Distance(double x1, double y1, double x2, double y2) {
  return std::hypot(x1 - x2, y1 - y2);
}

// Random WGS84 points within `radius` metres (roughly) of a centre, as 1992
// coordinates.
std::vector<Output> Random1992Points(double latitude, double longitude, double radius,
                                     unsigned seed, int count) {
  constexpr double kMetresPerDegree = 111200;
  std::mt19937_64 random(seed);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  std::vector<Output> points;
  while (static_cast<int>(points.size()) < count) {
    const double north = unit(random) * radius, east = unit(random) * radius;
    if (std::hypot(north, east) > radius) continue;
    const double b = latitude + north / kMetresPerDegree;
    const double l = longitude + east / (kMetresPerDegree * std::cos(b * kRadiansPerDegree));
    Output p{0, 0, 150.0};
    Wgs84To1992(b * kRadiansPerDegree, l * kRadiansPerDegree, p.first, p.second);
    points.push_back(p);
  }
  return points;
}

TEST(TransformCoordinatesRoundTrip, ThroughEveryPlaneSystem) {
  // 1992 -> 2000 -> 1965 zone 3 -> 1942 on the 21 strip -> local -> 1992, the
  // height carried along, over the part of zone 3 that lies within 100 km of
  // its origin and within 3.7 degrees of 21 E. Each pair of steps returns its
  // point there to about a millimetre: the 1965 polynomials and refinement, the
  // datum pair, and the 1942 Gauss-Krueger series (which loses 1 cm at 5
  // degrees from its meridian, hence the area).
  constexpr double kTolerance = 5e-3;
  RecordedMessages messages;
  for (const Output& start : Random1992Points(53.45, 17.9, 35e3, 3, 300)) {
    const Output in2000 = Transform({.source = cs1992,
                                     .target = cs2000,
                                     .first = start.first,
                                     .second = start.second,
                                     .third = start.third});
    const Output in1965 = Transform({.source = cs2000,
                                     .target = cs1965,
                                     .first = in2000.first,
                                     .second = in2000.second,
                                     .third = in2000.third,
                                     .targetZone = 3});
    const Output in1942 = Transform({.source = cs1965,
                                     .target = cs1942,
                                     .first = in1965.first,
                                     .second = in1965.second,
                                     .third = in1965.third,
                                     .sourceZone = 3,
                                     .meridian1942 = 21});
    const Output local = Transform({.source = cs1942,
                                    .target = csLocal,
                                    .first = in1942.first,
                                    .second = in1942.second,
                                    .third = in1942.third});
    const Output back = Transform({.source = csLocal,
                                   .target = cs1992,
                                   .first = local.first,
                                   .second = local.second,
                                   .third = local.third});
    ASSERT_LE(Distance(back.first, back.second, start.first, start.second), kTolerance)
        << start.first << " " << start.second;
  }
  EXPECT_TRUE(messages.texts().empty());
}

TEST(TransformCoordinatesRoundTrip, StoppingAtGeodeticCoordinatesLosesUpToAMillisecond) {
  // The packed output lies up to one millisecond of arc above the angle:
  // 3.1 cm in latitude and up to 2.1 cm in longitude (hypot 3.7 cm), plus a few
  // millimetres of the datum pair.
  constexpr double kTolerance = 0.045;
  RecordedMessages messages;
  for (const Output& start : Random1992Points(52.0, 19.5, 250e3, 92, 300)) {
    const Output wgs84 = Transform({.source = cs1992,
                                    .target = csWgs84Geodetic,
                                    .first = start.first,
                                    .second = start.second,
                                    .third = start.third});
    const Output back = Transform({.source = csWgs84Geodetic,
                                   .target = cs1992,
                                   .first = wgs84.first,
                                   .second = wgs84.second,
                                   .third = wgs84.third});
    ASSERT_LE(Distance(back.first, back.second, start.first, start.second), kTolerance);

    const Output in2000 = Transform({.source = cs1992,
                                     .target = cs2000,
                                     .first = start.first,
                                     .second = start.second,
                                     .third = start.third});
    const Output krasovsky = Transform({.source = cs2000,
                                        .target = csKrasovskyGeodetic,
                                        .first = in2000.first,
                                        .second = in2000.second,
                                        .third = in2000.third});
    const Output back2000 = Transform({.source = csKrasovskyGeodetic,
                                       .target = cs2000,
                                       .first = krasovsky.first,
                                       .second = krasovsky.second,
                                       .third = krasovsky.third});
    ASSERT_LE(Distance(back2000.first, back2000.second, in2000.first, in2000.second), kTolerance);
  }
  EXPECT_TRUE(messages.texts().empty());
}

}  // namespace
}  // namespace zazozo
