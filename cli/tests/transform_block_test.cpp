// The block transformation with a chosen 1965 refinement follows the routes of
// TransformCoordinates, so with the refinement that TransformCoordinates uses
// it gives the same bits and the same messages.
#include "cli/transform_block.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli/batch.h"
#include "geodesy/zazozo.h"
#include "platform/message_box.h"

namespace {

// Source and target system numbers 0 to 7 are each paired with every one of them, 64 pairs in all,
// including each system with itself.
constexpr std::int32_t kSystems = 8;

// Three parallel arrays with one entry per point: the first two coordinates, then a height or, for
// the geocentric system, Z.
struct Points {
  std::vector<double> in1, in2, in3;
};

// Points over Poland, given in `system` (geodetic ones as packed D.MMSS):
// random WGS84 points taken there by the library.
Points PointsIn(std::int32_t system, std::int32_t zone, std::size_t count) {
  // The seed depends on the system, so each source system gets its own points, and the same points
  // on every run.
  std::mt19937_64 random(42 + system);
  std::uniform_real_distribution<double> lat(49.5, 54.5), lon(14.5, 23.5), height(-50, 500);
  Points points;
  for (std::size_t i = 0; i < count; ++i) {
    double a = 0, b = 0, c = 0;
    // Every fourth point, starting at index 0, gets an explicit zero height.
    const double h = i % 4 == 0 ? 0.0 : height(random);  // zero heights take the 150 m path
    // Each WGS84 point in decimal degrees is converted into `system` and `zone`. That makes the
    // inputs real coordinates of that system, packed D.MMSS where it is geodetic.
    zazozo::TransformCoordinates(zazozo::csWgs84Geodetic, system, 0, lat(random), lon(random), h,
                                 18, 21, zone, true, a, b, c);
    points.in1.push_back(a);
    points.in2.push_back(b);
    // Only a geocentric system takes the converted third value, its Z. Otherwise the WGS84 height
    // is passed on as it was drawn.
    points.in3.push_back(system == zazozo::csWgs84Geocentric ? c : h);
  }
  return points;
}

// Bit patterns are compared rather than using ==, so 0.0 and -0.0 count as different and equal NaN
// bit patterns count as the same.
bool SameBits(double a, double b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// Messages go into the thread's message list, so each transformation's messages can be counted.
// TearDown puts back whatever sink was there before.
class Quiet : public testing::Test {
 protected:
  void SetUp() override {
    previous_ = platform::SetMessageSink(
        [](const std::string& text) { cli::ThreadMessages().push_back(text); });
  }
  void TearDown() override { platform::SetMessageSink(previous_); }
  platform::MessageSink previous_;
};

using TransformBlockTest = Quiet;

TEST_F(TransformBlockTest, RoutesMatchTransformCoordinatesBitForBit) {
  constexpr std::size_t kCount = 40;
  for (std::int32_t source = 0; source < kSystems; ++source) {
    const std::int32_t source_zone = 3;
    const Points points = PointsIn(source, source_zone, kCount);
    const bool degrees = false;  // geodetic inputs are packed
    for (std::int32_t target = 0; target < kSystems; ++target) {
      SCOPED_TRACE(std::to_string(source) + " -> " + std::to_string(target));
      const std::int32_t target_zone = 4;
      // Refinement stays on except for 1965 to 1965, the default that the --refine help ascribes
      // to the library.
      const bool library_refine = !(source == zazozo::cs1965 && target == zazozo::cs1965);
      std::vector<double> a1(kCount), a2(kCount), a3(kCount), b1(kCount), b2(kCount), b3(kCount);
      std::vector<std::int32_t> ca(kCount), cb(kCount);
      std::vector<std::string>& messages = cli::ThreadMessages();
      for (std::size_t i = 0; i < kCount; ++i) {
        // The messages one point produces are the growth of the list across its call.
        const std::size_t before = messages.size();
        zazozo::TransformCoordinates(source, target, source_zone, points.in1[i], points.in2[i],
                                     points.in3[i], 18, 0, target_zone, degrees, a1[i], a2[i],
                                     a3[i]);
        ca[i] = static_cast<std::int32_t>(messages.size() - before);
      }
      // All 40 points go through in one call, which writes each point's message count into cb for
      // comparison with ca.
      cli::TransformBlockRefined(source, target, source_zone, kCount, points.in1.data(),
                                 points.in2.data(), points.in3.data(), 18, 0, target_zone, degrees,
                                 library_refine, b1.data(), b2.data(), b3.data(), cb.data());
      for (std::size_t i = 0; i < kCount; ++i) {
        EXPECT_TRUE(SameBits(a1[i], b1[i]) && SameBits(a2[i], b2[i]) && SameBits(a3[i], b3[i]))
            << i << ": " << a1[i] << " " << a2[i] << " " << a3[i] << " vs " << b1[i] << " " << b2[i]
            << " " << b3[i];
        EXPECT_EQ(ca[i], cb[i]);
      }
    }
  }
}

// The refinement moves 1965 points by decimetres: the choice must reach the steps.
TEST_F(TransformBlockTest, RefinementChoiceReachesThe1965Steps) {
  const double lat = 51.0,
               lon = 22.0;  // zone 1: 5509108.177, 4701335.660 without, ...073, ...831 with
  double x[2], y[2], h[2];
  std::int32_t counts[2];
  for (const bool refine : {false, true}) {
    // One point per call, into 1965 zone 1, with the angles in decimal degrees. Index 0 holds the
    // result without refinement and index 1 the result with it.
    cli::TransformBlockRefined(zazozo::csKrasovskyGeodetic, zazozo::cs1965, 0, 1, &lat, &lon, &h[0],
                               0, 0, 1, true, refine, &x[refine], &y[refine], &h[refine],
                               &counts[refine]);
  }
  // With refinement, x moves by about 0.104 m and y by about 0.171 m. That is well beyond the 2 mm
  // tolerance, so a refinement choice that never reaches the steps fails here.
  EXPECT_NEAR(x[0], 5509108.177, 0.002);
  EXPECT_NEAR(y[0], 4701335.660, 0.002);
  EXPECT_NEAR(x[1], 5509108.073, 0.002);
  EXPECT_NEAR(y[1], 4701335.831, 0.002);
}

}  // namespace
