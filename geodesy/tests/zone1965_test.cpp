// The 1965 zones: published worked values, the zone message, the published
// coefficients held as published, and round trips over random points.
//
// With refinement, our tables give the three published refined points (the
// centres of zones 1 and 5 and 51 N 22 E in zone 1: the fit holds them), the
// published round-trip and undo bounds and the size of the field within 50 km.
// They do not give the official tables' behaviour outside the working area
// (hundreds of metres 150 km from the origin of zone 5): our field is fitted to
// stay small over the whole working area, so that statement is not tested.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "geodesy/tests/recorded_messages.h"
#include "geodesy/tests/zone1965_samples.h"
#include "geodesy/zazozo.h"
#include "geodesy/zone1965_tables.h"

namespace zazozo {
namespace {

using testing::kMetresPerRadian;
using testing::kRadiansPerDegree;
using testing::kZones;
using testing::Plane;
using testing::PointsNearOrigin;
using testing::PointsOfWorkingArea;
using testing::RecordedMessages;
using testing::ZoneOrigin;

// Radians per arc-second.
constexpr double kRadiansPerSecond = kRadiansPerDegree / 3600;
// The zone message; the forward operation appends a backslash and an n.
const std::string kZoneMessage = "Bledny numer strefy. Nalezy podac liczbe z przedzialu (1-5)";

struct ForwardCase {
  const char* name;  // and where the expected value comes from
  std::int32_t zone;
  double latitude_seconds, longitude_seconds;
  bool refine;
  double X, Y;
  double tolerance;  // metres, with its reason in the row's name
};

// Source: the published worked values of the 1965 zones (centres exact,
// other points to the millimetre).
const ForwardCase kForwardCases[] = {
    // At the centre the value is the centre's arc-seconds plus the published
    // constant term: exact up to the rounding of the angle through radians
    // (nanometres).
    {"Zone1CentreIsOriginExactly", 1, 182250, 75900, false, 5467000, 4637000, 1e-6},
    {"Zone5CentreExactlyFromItsConstant", 5, 180943, 68250, false, 869986.7692, 237000, 1e-6},
    // Published to the millimetre.
    {"Zone1At51N22EPublished", 1, 183600, 79200, false, 5509108.177, 4701335.660, 0.5e-3},
    {"Zone1CentreRefinedPublished", 1, 182250, 75900, true, 5466999.955, 4637000.322, 0.5e-3},
    {"Zone1At51N22ERefinedPublished", 1, 183600, 79200, true, 5509108.073, 4701335.831, 0.5e-3},
    {"Zone5CentreRefinedPublished", 5, 180943, 68250, true, 869987.219, 236999.947, 0.5e-3},
};

// Parameters print as their names, so the test names stay the same from build to build.
void PrintTo(const ForwardCase& c, std::ostream* os) {
  *os << c.name;
}

class Zone1965Forward : public ::testing::TestWithParam<ForwardCase> {};

TEST_P(Zone1965Forward, GivesThePublishedPoint) {
  const ForwardCase& c = GetParam();
  RecordedMessages messages;
  double X = 0, Y = 0;
  Zone1965FromKrasovsky(c.zone, X, Y, c.latitude_seconds * kRadiansPerSecond,
                        c.longitude_seconds * kRadiansPerSecond, c.refine);
  EXPECT_NEAR(X, c.X, c.tolerance);
  EXPECT_NEAR(Y, c.Y, c.tolerance);
  EXPECT_TRUE(messages.texts().empty());
}

INSTANTIATE_TEST_SUITE_P(WorkedValues, Zone1965Forward, ::testing::ValuesIn(kForwardCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Without refinement the origin goes back to the centre; in zone 5 to
// 180943.4282" (the inverse constant -689056.5718), longitude 68250".
TEST(Zone1965Inverse, OriginGoesBackToThePublishedCentre) {
  for (const ZoneOrigin& z : kZones) {
    SCOPED_TRACE(z.zone);
    const double expected_latitude = z.zone == 5 ? 180943.4282 : z.latitude_seconds;
    double latitude = 0, longitude = 0;
    KrasovskyFromZone1965(z.zone, latitude, longitude, z.X0, z.Y0, false);
    // The arc-second sums are exact; only the conversion to radians rounds.
    EXPECT_NEAR(latitude / kRadiansPerSecond, expected_latitude, 1e-8);
    EXPECT_NEAR(longitude / kRadiansPerSecond, z.longitude_seconds, 1e-8);
  }
}

// A zone outside 1..5 shows the message (the forward one with a literal
// backslash and n), leaves both outputs as they were and runs no refinement.
TEST(Zone1965Errors, ZoneOutsideOneToFiveShowsTheMessageAndWritesNothing) {
  const double sentinel = -12345.678;
  for (const std::int32_t zone : {0, 6, -1, std::numeric_limits<std::int32_t>::min(),
                                  std::numeric_limits<std::int32_t>::max()}) {
    for (const bool refine : {false, true}) {
      SCOPED_TRACE(::testing::Message() << "zone " << zone << " refine " << refine);
      RecordedMessages messages;
      double X = sentinel, Y = sentinel;
      Zone1965FromKrasovsky(zone, X, Y, 51 * kRadiansPerDegree, 22 * kRadiansPerDegree, refine);
      EXPECT_EQ(X, sentinel);
      EXPECT_EQ(Y, sentinel);
      double latitude = sentinel, longitude = sentinel;
      KrasovskyFromZone1965(zone, latitude, longitude, 5467000, 4637000, refine);
      EXPECT_EQ(latitude, sentinel);
      EXPECT_EQ(longitude, sentinel);
      ASSERT_EQ(messages.texts().size(), 2u);
      EXPECT_EQ(messages.texts()[0], kZoneMessage + "\\n");
      EXPECT_EQ(messages.texts()[1], kZoneMessage);
    }
  }
}

// Our own rule for the public refinement: a zone or direction without a set
// leaves the outputs alone (no table is read out of bounds).
TEST(Zone1965Errors, RefinementWithoutASetLeavesTheOutputs) {
  const double sentinel = 7.5;
  for (const auto& [zone, direction] :
       {std::pair{0, 1}, std::pair{6, 2}, std::pair{1, 0}, std::pair{1, 3}, std::pair{5, -1}}) {
    double X = sentinel, Y = sentinel;
    Zone1965Refinement(X, Y, zone, 5467000, 4637000, direction);
    EXPECT_EQ(X, sentinel);
    EXPECT_EQ(Y, sentinel);
  }
}

// The published coefficients are held exactly as published (guards the
// generator against altering them).
TEST(Zone1965Tables, HoldThePublishedCoefficients) {
  using zone1965::kCoefficientsPerZone;
  const auto& forward = zone1965::kForwardCoefficients;
  const auto& inverse = zone1965::kInverseCoefficients;
  struct Published {
    const char* what;
    double held, published;
  };
  const Published doubles[] = {
      {"zone 1 forward c1", forward[1], 30.89464812},
      {"zone 1 forward c25", forward[25], -0.0001157826526},
      {"zone 1 inverse c5", inverse[5], -3.086234878e-09},
      {"zone 1 inverse c26", inverse[26], 3.090304999e-15},
      {"zone 5 forward c0", forward[4 * kCoefficientsPerZone], 689043.7692},
      {"zone 5 inverse c0", inverse[4 * kCoefficientsPerZone], -689056.5718},
      {"zone 2 forward c1", forward[kCoefficientsPerZone + 1], 30.90720499},
      {"zone 4 forward c23", forward[3 * kCoefficientsPerZone + 23], 19.21330773},
  };
  for (const Published& p : doubles) EXPECT_EQ(p.held, p.published) << p.what;

  const zone1965::RefinementSet& set11 = zone1965::kRefinementSets[0][0];
  const zone1965::RefinementSet& set12 = zone1965::kRefinementSets[1][0];
  // Triangle order (i, j), i = 0..16, j = 0..16-i: (0, 16) is entry 16, (1, 0) entry 17, (16, 0)
  // the last.
  struct PublishedExtended {
    const char* what;
    long double held, published;
  };
  const PublishedExtended extended[] = {
      {"zone 1 direction 1 A(0,0)", set11.A[0], 0.0193539931273024L},
      {"zone 1 direction 1 A(1,0)", set11.A[17], 315754.537279187L},
      {"zone 1 direction 1 B(0,16)", set11.B[16], -4266.07358481396L},
      {"zone 1 direction 1 B(16,0)", set11.B.back(), -26370.3995541193L},
      {"zone 1 direction 2 B(0,1)", set12.B[1], 315755.725269754L},
      {"zone 5 direction 2 S", zone1965::kRefinementSets[1][4].S, 4.6860488749539e-6L},
  };
  for (const PublishedExtended& p : extended) EXPECT_EQ(p.held, p.published) << p.what;
  EXPECT_EQ(set11.A.size(), 153u);
  EXPECT_EQ(zone1965::kRefinementSets[0][4].A.size(), 91u);
}

// Plane point -> geodetic -> plane point.
Plane RoundTrip(std::int32_t zone, Plane p, bool refine) {
  double latitude = 0, longitude = 0;
  KrasovskyFromZone1965(zone, latitude, longitude, p.X, p.Y, refine);
  Plane q{0, 0};
  Zone1965FromKrasovsky(zone, q.X, q.Y, latitude, longitude, refine);
  return q;
}

// Number of random points per zone and property.
constexpr int kPoints = 400;

struct RoundTripCase {
  const char* name;
  bool refine;
  double radius;     // metres about the origin; 0 for the whole working area
  double tolerance;  // metres
};

// Source: the published bounds of the refined round trip, and the accuracies
// that zazozo.h states for the unrefined polynomials.
const RoundTripCase kRoundTrips[] = {
    // Published bounds for the refined round trip.
    {"RefinedWithin50km", true, 50000, 1e-3},
    {"RefinedWithin100km", true, 100000, 5e-3},
    // Our stated accuracies against the projection, the inverse's and the
    // forward's added: 1 mm + 0.1 mm within 100 km, 7.5 mm + 1 mm over the
    // working area.
    {"UnrefinedWithin100km", false, 100000, 1.1e-3},
    {"UnrefinedOverWorkingArea", false, 0, 8.5e-3},
};

void PrintTo(const RoundTripCase& c, std::ostream* os) {
  *os << c.name;
}

class Zone1965RoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(Zone1965RoundTrip, ReturnsThePlanePoint) {
  const RoundTripCase& c = GetParam();
  for (const ZoneOrigin& z : kZones) {
    const std::vector<Plane> points = c.radius > 0 ? PointsNearOrigin(z, c.radius, 11, kPoints)
                                                   : PointsOfWorkingArea(z, 11, kPoints);
    double worst = 0;
    for (const Plane& p : points) {
      const Plane q = RoundTrip(z.zone, p, c.refine);
      worst = std::fmax(worst, std::hypot(q.X - p.X, q.Y - p.Y));
    }
    EXPECT_LE(worst, c.tolerance) << "zone " << z.zone;
  }
}

INSTANTIATE_TEST_SUITE_P(Properties, Zone1965RoundTrip, ::testing::ValuesIn(kRoundTrips),
                         [](const auto& info) { return std::string(info.param.name); });

// Direction 2 undoes direction 1 within 1 mm within 100 km of the origin, and
// direction 1 moves points by 0.05 to 0.55 m within 50 km (published sizes).
TEST(Zone1965Refinement, Direction2UndoesDirection1AndTheFieldIsDecimetres) {
  for (const ZoneOrigin& z : kZones) {
    SCOPED_TRACE(z.zone);
    for (const Plane& p : PointsNearOrigin(z, 100000, 23, kPoints)) {
      double X = p.X, Y = p.Y;
      Zone1965Refinement(X, Y, z.zone, X, Y, 1);
      const double shift = std::hypot(X - p.X, Y - p.Y);
      if (std::hypot(p.X - z.X0, p.Y - z.Y0) <= 50000) {
        EXPECT_GE(shift, 0.05);
        EXPECT_LE(shift, 0.55);
      }
      Zone1965Refinement(X, Y, z.zone, X, Y, 2);
      EXPECT_LE(std::hypot(X - p.X, Y - p.Y), 1e-3) << p.X << " " << p.Y;
    }
  }
}

// Geodetic -> plane -> geodetic without refinement over the working area, in
// ground metres: the stated 1 mm forward and 7.5 mm inverse added, with half a
// millimetre for the rough metres per radian.
TEST(Zone1965RoundTripGeodetic, ReturnsTheGeodeticPoint) {
  for (const ZoneOrigin& z : kZones) {
    double worst = 0;
    for (const Plane& p : PointsOfWorkingArea(z, 31, kPoints)) {
      double latitude = 0, longitude = 0;
      KrasovskyFromZone1965(z.zone, latitude, longitude, p.X, p.Y, false);
      double X = 0, Y = 0, latitude2 = 0, longitude2 = 0;
      Zone1965FromKrasovsky(z.zone, X, Y, latitude, longitude, false);
      KrasovskyFromZone1965(z.zone, latitude2, longitude2, X, Y, false);
      worst = std::fmax(
          worst, std::hypot(latitude2 - latitude, (longitude2 - longitude) * std::cos(latitude)) *
                     kMetresPerRadian);
    }
    EXPECT_LE(worst, 9e-3) << "zone " << z.zone;
  }
}

}  // namespace
}  // namespace zazozo
