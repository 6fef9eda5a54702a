// Zone detection's distortion value: worked values at the zones' centres and
// on the edges of the acceptance regions.
#include <gtest/gtest.h>

#include <cmath>

#include "sheets/uklad65.h"

namespace {

struct DistortionCase {
  std::int32_t zone;
  double X;
  double Y;
  double value;  // 0: the zone does not accept the point
};

// Tolerance for the worked values given to two decimals.
constexpr double kRoundedTo2Decimals = 0.005;

const DistortionCase kWorkedValues[] = {
    // The window's default point: only zone 3 accepts it.
    {1, 5965251, 3511601, 0},
    {2, 5965251, 3511601, 0},
    {3, 5965251, 3511601, -193.02},
    {4, 5965251, 3511601, 0},
    {5, 5965251, 3511601, 0},
    // Zones 1 and 2 overlap.
    {1, 5640000, 4620000, -14.27},
    {2, 5640000, 4620000, -30.52},
    // Zone 5 depends on Y alone; its band edges.
    {5, 850000, 237000, -14.24},
    {5, 5965251, 237000, -14.24},
    {5, 0, 397000, 299.8976},
    {5, 0, 397100, 0},
    {5, 0, 77000, 299.8976},
    {5, 0, 76900, 0},
    // No zone accepts the origin.
    {1, 0, 0, 0},
    {4, 0, 0, 0},
    {5, 0, 0, 0},
};

TEST(ZoneDistortion1965, GivesTheWorkedValues) {
  for (const DistortionCase& c : kWorkedValues) {
    const double value = uklad65::ZoneDistortion1965(c.zone, c.X, c.Y);
    if (c.value == 0) {
      EXPECT_EQ(value, 0) << "zone " << c.zone << " X " << c.X << " Y " << c.Y;
    } else {
      EXPECT_NEAR(value, c.value, kRoundedTo2Decimals)
          << "zone " << c.zone << " X " << c.X << " Y " << c.Y;
    }
  }
}

TEST(ZoneDistortion1965, EachCentreGivesItsZonesOffset) {
  // Worked values: at the centre the value is the offset o exactly.
  const DistortionCase centres[] = {
      {1, 5467000, 4637000, -199.566},
      {2, 5806000, 4603000, -201.35},
      {3, 5999000, 3501000, -200.698},
      {4, 5627000, 3703000, -201.512},
  };
  for (const DistortionCase& c : centres) {
    EXPECT_EQ(uklad65::ZoneDistortion1965(c.zone, c.X, c.Y), c.value) << c.zone;
  }
}

TEST(ZoneDistortion1965, AcceptsWithinTheRadiusAndNotBeyond) {
  // Property of the formula: the region of zones 1-4 is a disc of radius
  // √((300 − o) / k) km; 10 m inside is accepted and 10 m outside is not.
  const struct {
    std::int32_t zone;
    double cX, cY, k, o;
  } rows[] = {
      {1, 5467, 4637, 0.00613184972, -199.566},
      {2, 5806, 4603, 0.00613513728, -201.35},
      {3, 5999, 3501, 0.00613433918, -200.698},
      {4, 5627, 3703, 0.00613699001, -201.512},
  };
  for (const auto& r : rows) {
    const double radius_m = std::sqrt((300 - r.o) / r.k) * 1000;
    for (const double angle : {0.0, 1.0, 2.5, 4.0}) {
      const double inside = radius_m - 10;
      const double outside = radius_m + 10;
      EXPECT_NE(uklad65::ZoneDistortion1965(r.zone, r.cX * 1000 + inside * std::cos(angle),
                                            r.cY * 1000 + inside * std::sin(angle)),
                0)
          << r.zone;
      EXPECT_EQ(uklad65::ZoneDistortion1965(r.zone, r.cX * 1000 + outside * std::cos(angle),
                                            r.cY * 1000 + outside * std::sin(angle)),
                0)
          << r.zone;
    }
  }
}

TEST(ZoneDistortion1965, ZoneNumbersOutsideOneToFiveGiveZero) {
  for (const std::int32_t zone : {0, 6, -1, 7}) {
    for (const double Y : {0.0, 237000.0, 3501000.0}) {
      EXPECT_EQ(uklad65::ZoneDistortion1965(zone, 5999000, Y), 0) << zone;
    }
  }
}

TEST(ZoneDistortion1965, APointThatIsNotANumberIsInNoZone) {
  for (const std::int32_t zone : {1, 2, 3, 4, 5}) {
    EXPECT_EQ(uklad65::ZoneDistortion1965(zone, std::nan(""), std::nan("")), 0) << zone;
  }
}

// The zone of a point: the first accepting zone whose sheet grid holds it.
TEST(ZoneOfPoint1965, FirstAcceptingZoneWhoseGridHoldsThePoint) {
  struct Case {
    double X, Y;
    std::int32_t zone;
  };
  const Case cases[] = {
      {5720409.362, 4571235.870, 2},  // Warsaw in zone 2: zone 1 accepts it, its grid ends lower
      {5680000.001, 4637000, 2},      // just north of zone 1's grid
      {5680000, 4637000, 1},          // on its north edge: the sheet south of it
      {5650000, 4600000, 1},          // both grids hold it: the lower zone
      {5965251, 3511601, 3},          // the worked sheet 343.441.254.2
      {1000000, 300000, 5},          {0, 0, 0},  // no zone accepts it
      {std::nan(""), 4600000, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(uklad65::ZoneOfPoint1965(c.X, c.Y), c.zone) << c.X << " " << c.Y;
  }
  // Wherever a zone is chosen and its grid holds the point, a sheet is named.
  for (double X = 5300000; X < 6200000; X += 7919) {
    for (double Y = 3300000; Y < 4900000; Y += 13337) {
      const std::int32_t zone = uklad65::ZoneOfPoint1965(X, Y);
      if (zone == 0) continue;
      EXPECT_NE(uklad65::ZoneDistortion1965(zone, X, Y), 0);
      bool anyGrid = false;
      for (std::int32_t z = 1; z <= 5; ++z) {
        anyGrid |=
            uklad65::ZoneDistortion1965(z, X, Y) != 0 && uklad65::GridHoldsPoint1965(z, X, Y);
      }
      EXPECT_EQ(uklad65::GridHoldsPoint1965(zone, X, Y), anyGrid) << X << " " << Y;
      if (anyGrid) {
        EXPECT_FALSE(uklad65::DesignationFromPoint1965(zone, 500, X, Y).empty());
      }
    }
  }
}

}  // namespace
