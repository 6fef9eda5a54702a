// The batch with options follows the routes of TransformCoordinates: with the
// refinement that TransformCoordinates uses it gives the same bits and the
// same messages, and a refinement chosen otherwise reaches the 1965 steps.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "geodesy/zazozo.h"
#include "geodesy/zazozo_batch.h"
#include "platform/message_box.h"

namespace {

constexpr std::int32_t kSystems = 8;

struct Points {
  std::vector<double> in1, in2, in3;
};

// Points over Poland, given in `system` (geodetic ones as packed D.MMSS):
// random WGS84 points taken there by the library.
Points PointsIn(std::int32_t system, std::int32_t zone, std::size_t count) {
  std::mt19937_64 random(42 + system);
  std::uniform_real_distribution<double> lat(49.5, 54.5), lon(14.5, 23.5), height(-50, 500);
  Points points;
  for (std::size_t i = 0; i < count; ++i) {
    double a = 0, b = 0, c = 0;
    const double h = i % 4 == 0 ? 0.0 : height(random);  // zero heights take the 150 m path
    zazozo::TransformCoordinates(zazozo::csWgs84Geodetic, system, 0, lat(random), lon(random), h,
                                 18, 21, zone, true, a, b, c);
    points.in1.push_back(a);
    points.in2.push_back(b);
    points.in3.push_back(system == zazozo::csWgs84Geocentric ? c : h);
  }
  return points;
}

bool SameBits(double a, double b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

zazozo::BatchOptions Refined(bool refine) {
  zazozo::BatchOptions options;
  options.refine1965 =
      refine ? zazozo::BatchOptions::Refine1965::Always : zazozo::BatchOptions::Refine1965::Never;
  return options;
}

TEST(BatchOptionsTest, ChosenRefinementFollowsTheRoutesBitForBit) {
  constexpr std::size_t kCount = 40;
  for (std::int32_t source = 0; source < kSystems; ++source) {
    const std::int32_t source_zone = 3;
    const Points points = PointsIn(source, source_zone, kCount);
    const bool degrees = false;  // geodetic inputs are packed
    for (std::int32_t target = 0; target < kSystems; ++target) {
      SCOPED_TRACE(std::to_string(source) + " -> " + std::to_string(target));
      const std::int32_t target_zone = 4;
      const bool library_refine = !(source == zazozo::cs1965 && target == zazozo::cs1965);
      std::vector<double> a1(kCount), a2(kCount), a3(kCount), b1(kCount), b2(kCount), b3(kCount);
      std::vector<std::int32_t> ca(kCount), cb(kCount);
      platform::MessageCapture capture;
      const std::vector<std::string>& messages = capture.messages();
      for (std::size_t i = 0; i < kCount; ++i) {
        const std::size_t before = messages.size();
        zazozo::TransformCoordinates(source, target, source_zone, points.in1[i], points.in2[i],
                                     points.in3[i], 18, 0, target_zone, degrees, a1[i], a2[i],
                                     a3[i]);
        ca[i] = static_cast<std::int32_t>(messages.size() - before);
      }
      zazozo::TransformCoordinatesBatch(Refined(library_refine), source, target, source_zone,
                                        kCount, points.in1.data(), points.in2.data(),
                                        points.in3.data(), 18, 0, target_zone, degrees, b1.data(),
                                        b2.data(), b3.data(), cb.data());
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
TEST(BatchOptionsTest, RefinementChoiceReachesThe1965Steps) {
  const double lat = 51.0,
               lon = 22.0;  // zone 1: 5509108.177, 4701335.660 without, ...073, ...831 with
  double x[2], y[2], h[2];
  std::int32_t counts[2];
  for (const bool refine : {false, true}) {
    for (const zazozo::Engine engine : {zazozo::Engine::Extended, zazozo::Engine::Double}) {
      zazozo::BatchOptions options = Refined(refine);
      options.engine = engine;
      zazozo::TransformCoordinatesBatch(options, zazozo::csKrasovskyGeodetic, zazozo::cs1965, 0, 1,
                                        &lat, &lon, &h[0], 0, 0, 1, true, &x[refine], &y[refine],
                                        &h[refine], &counts[refine]);
      EXPECT_EQ(counts[refine], 0);
    }
  }
  EXPECT_NEAR(x[0], 5509108.177, 0.002);
  EXPECT_NEAR(y[0], 4701335.660, 0.002);
  EXPECT_NEAR(x[1], 5509108.073, 0.002);
  EXPECT_NEAR(y[1], 4701335.831, 0.002);
}

// Radians in and out: the packed interface's values without its rounding to
// whole milliseconds of arc, in both engines.
TEST(BatchOptionsTest, RadiansAreThePackedAnglesUnrounded) {
  const double B = 0.91, L = 0.36, H = 120;
  for (const zazozo::Engine engine : {zazozo::Engine::Extended, zazozo::Engine::Double}) {
    for (const std::int32_t target : {zazozo::csWgs84Geodetic, zazozo::csKrasovskyGeodetic}) {
      zazozo::BatchOptions options;
      options.engine = engine;
      options.geodeticRadians = true;
      double b = 0, l = 0, h = 0, x = 0, y = 0, z = 0, pb = 0, pl = 0, ph = 0;
      std::int32_t count = -1;
      zazozo::TransformCoordinatesBatch(options, zazozo::csWgs84Geodetic, zazozo::cs1992, 0, 1, &B,
                                        &L, &H, 0, 0, 0, false, &x, &y, &z, &count);
      ASSERT_EQ(count, 0);
      zazozo::TransformCoordinatesBatch(options, zazozo::cs1992, target, 0, 1, &x, &y, &H, 0, 0, 0,
                                        false, &b, &l, &h, &count);
      ASSERT_EQ(count, 0);
      zazozo::BatchOptions packed;
      packed.engine = engine;
      zazozo::TransformCoordinatesBatch(packed, zazozo::cs1992, target, 0, 1, &x, &y, &H, 0, 0, 0,
                                        false, &pb, &pl, &ph, &count);
      EXPECT_EQ(zazozo::RadiansToPackedDms(b), pb);
      EXPECT_EQ(zazozo::RadiansToPackedDms(l), pl);
      if (target == zazozo::csWgs84Geodetic) {
        // The 1992 projection there and back: within its round trip's 0.3 mm.
        EXPECT_NEAR(b, B, 1e-13);
        EXPECT_NEAR(l, L, 1e-13);
      }
    }
  }
}

// WGS84 geodetic to geocentric on the one datum: the closed formula, to well
// below a micrometre at every height; the router's way through the 1942 datum
// and back drifts by millimetres with the height.
TEST(BatchOptionsTest, ExactWgs84GeocentricIsTheClosedFormula) {
  // The library's WGS84 flattening (4e-13 below 1/298.257223563: 3 µm in Z).
  const long double a = 6378137.0L, f = 0.003352810664331551L, e2 = 2 * f - f * f;
  for (const double height : {0.0, 150.0, 1000.0, 2500.0, -100.0}) {
    const double B = 0.9, L = 0.33;
    const long double b = B, l = L;
    const long double N = a / std::sqrt(1 - e2 * std::sin(b) * std::sin(b));
    const long double expected[3] = {(N + height) * std::cos(b) * std::cos(l),
                                     (N + height) * std::cos(b) * std::sin(l),
                                     ((1 - e2) * N + height) * std::sin(b)};
    for (const zazozo::Engine engine : {zazozo::Engine::Extended, zazozo::Engine::Double}) {
      zazozo::BatchOptions options;
      options.engine = engine;
      options.geodeticRadians = true;
      options.exactWgs84Geocentric = true;
      double XYZ[3] = {0, 0, 0};
      std::int32_t count = -1;
      zazozo::TransformCoordinatesBatch(options, zazozo::csWgs84Geodetic, zazozo::csWgs84Geocentric,
                                        0, 1, &B, &L, &height, 0, 0, 0, false, &XYZ[0], &XYZ[1],
                                        &XYZ[2], &count);
      ASSERT_EQ(count, 0);
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(XYZ[k], expected[k], 1e-7) << height;
      // Through the 1942 datum and back, as the router goes, it is millimetres off.
      double packed[2] = {zazozo::RadiansToPackedDms(B), zazozo::RadiansToPackedDms(L)};
      double router[3] = {0, 0, 0};
      zazozo::TransformCoordinates(zazozo::csWgs84Geodetic, zazozo::csWgs84Geocentric, 0, packed[0],
                                   packed[1], height, 0, 0, 0, false, router[0], router[1],
                                   router[2]);
      EXPECT_GT(std::hypot(router[0] - XYZ[0], router[1] - XYZ[1], router[2] - XYZ[2]), 1e-4);
    }
  }
}

}  // namespace
