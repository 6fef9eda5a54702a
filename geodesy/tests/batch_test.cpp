// The batch entry points against the single calls: for every point the same
// bits in every output, the same outputs left unwritten where a point fails,
// and the same messages in the same order, over random points of every step
// and of every pair of systems of the router, failing points mixed in, in
// separate arrays and in place.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "geodesy/tests/recorded_messages.h"
#include "geodesy/zazozo.h"
#include "geodesy/zazozo_batch.h"

namespace zazozo {
namespace {

using testing::kRadiansPerDegree;
using testing::RecordedMessages;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Bit patterns, so that NaNs and signed zeros compare exactly.
std::uint64_t Bits(double value) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

void ExpectSameBits(const std::vector<double>& batch, const std::vector<double>& single,
                    const char* what) {
  ASSERT_EQ(batch.size(), single.size());
  for (std::size_t i = 0; i < batch.size(); ++i) {
    ASSERT_EQ(Bits(batch[i]), Bits(single[i]))
        << what << " of point " << i << ": batch " << batch[i] << ", single " << single[i];
  }
}

// Outputs start as a distinct value per point, so that an output left
// unwritten shows which point's it is.
std::vector<double> Unwritten(std::size_t count, double base) {
  std::vector<double> v(count);
  for (std::size_t i = 0; i < count; ++i) v[i] = base + static_cast<double>(i);
  return v;
}

// Three coordinates of a set of points.
struct Points {
  std::vector<double> a, b, c;
  std::size_t size() const { return a.size(); }
  void Add(double x, double y, double z) {
    a.push_back(x);
    b.push_back(y);
    c.push_back(z);
  }
};

// Random WGS84 geodetic points (radians, metres) over a band wider than
// Poland, so that some fall outside the 1992 area and far from the meridians.
Points RandomGeodetic(std::size_t count, unsigned seed) {
  std::mt19937_64 generator(seed);
  std::uniform_real_distribution<double> latitude(45, 58), longitude(10, 30), height(-100, 2000);
  Points p;
  for (std::size_t i = 0; i < count; ++i) {
    p.Add(latitude(generator) * kRadiansPerDegree, longitude(generator) * kRadiansPerDegree,
          height(generator));
  }
  return p;
}

// Points that make the steps fail or meet their special cases, appended to the
// random ones: not numbers, infinities, zeros, the transverse Mercator
// singularity, and (where `huge`) finite values far beyond any area, which in
// the geocentric steps take the foot-point loop to its limit (30-50 ms a call).
void AddAwkwardPoints(Points& p, bool huge) {
  p.Add(kNaN, 0.3, 100);
  p.Add(0.9, kNaN, 100);
  p.Add(0.9, 0.3, kNaN);
  p.Add(kInf, -kInf, 0);
  p.Add(0, 0, 0);
  p.Add(0, 111 * kRadiansPerDegree, 0);
  p.Add(0, (21 + 90) * kRadiansPerDegree, 0);
  if (huge) {
    p.Add(1e15, 4637000, 0);
    p.Add(-1e300, 1e300, 1e300);
  }
}

// Finite plane points whose result is no point: 1942 northings past the pole
// (refused before the iteration) and an easting that drives the latitude past
// it; as 1965 points, far enough out in zone 1 that the refined or plain
// inverse gives no latitude. Cheap for every step that meets them as plane
// points (not for the geocentric ones, whose loop would run to its limit).
void AddPointsPastThePole(Points& p) {
  p.Add(1e8, 4500000, 0);
  p.Add(-5.49e303, 4500000, 0);
  p.Add(9.9e6, 5500000, 0);
  p.Add(5645350, 5067575, 0);
  p.Add(10067000, 4637000, 0);
}

using PlaneSingle = std::function<void(double, double, double&, double&)>;
using PlaneBatch = std::function<void(std::size_t, const double*, const double*, double*, double*)>;
using SpaceSingle = std::function<void(double, double, double, double&, double&, double&)>;
using SpaceBatch = std::function<void(std::size_t, const double*, const double*, const double*,
                                      double*, double*, double*)>;

// Runs the batch over all points (in separate arrays, then in place) and the
// single call point by point, and compares outputs and messages.
void ExpectPlaneBatchEqualsSingle(const Points& in, const PlaneSingle& single,
                                  const PlaneBatch& batch) {
  const std::size_t n = in.size();
  std::vector<double> u1 = Unwritten(n, 1000), v1 = Unwritten(n, 5000);
  std::vector<std::string> singleMessages;
  {
    RecordedMessages messages;
    for (std::size_t i = 0; i < n; ++i) single(in.a[i], in.b[i], u1[i], v1[i]);
    singleMessages = messages.texts();
  }
  std::vector<double> u2 = Unwritten(n, 1000), v2 = Unwritten(n, 5000);
  {
    RecordedMessages messages;
    batch(n, in.a.data(), in.b.data(), u2.data(), v2.data());
    EXPECT_EQ(messages.texts(), singleMessages);
  }
  ExpectSameBits(u2, u1, "first output");
  ExpectSameBits(v2, v1, "second output");

  // In place: each output array is its input array. A failed point keeps its input.
  std::vector<double> u3 = in.a, v3 = in.b, u4 = in.a, v4 = in.b;
  {
    RecordedMessages quiet;
    for (std::size_t i = 0; i < n; ++i) single(in.a[i], in.b[i], u3[i], v3[i]);
  }
  {
    RecordedMessages messages;
    batch(n, u4.data(), v4.data(), u4.data(), v4.data());
    EXPECT_EQ(messages.texts(), singleMessages);
  }
  ExpectSameBits(u4, u3, "first output in place");
  ExpectSameBits(v4, v3, "second output in place");
}

void ExpectSpaceBatchEqualsSingle(const Points& in, const SpaceSingle& single,
                                  const SpaceBatch& batch) {
  const std::size_t n = in.size();
  std::vector<double> u1 = Unwritten(n, 1000), v1 = Unwritten(n, 5000), w1 = Unwritten(n, 9000);
  std::vector<std::string> singleMessages;
  {
    RecordedMessages messages;
    for (std::size_t i = 0; i < n; ++i) single(in.a[i], in.b[i], in.c[i], u1[i], v1[i], w1[i]);
    singleMessages = messages.texts();
  }
  std::vector<double> u2 = Unwritten(n, 1000), v2 = Unwritten(n, 5000), w2 = Unwritten(n, 9000);
  {
    RecordedMessages messages;
    batch(n, in.a.data(), in.b.data(), in.c.data(), u2.data(), v2.data(), w2.data());
    EXPECT_EQ(messages.texts(), singleMessages);
  }
  ExpectSameBits(u2, u1, "first output");
  ExpectSameBits(v2, v1, "second output");
  ExpectSameBits(w2, w1, "third output");

  std::vector<double> u3 = in.a, v3 = in.b, w3 = in.c, u4 = in.a, v4 = in.b, w4 = in.c;
  {
    RecordedMessages quiet;
    for (std::size_t i = 0; i < n; ++i) single(in.a[i], in.b[i], in.c[i], u3[i], v3[i], w3[i]);
  }
  {
    RecordedMessages messages;
    batch(n, u4.data(), v4.data(), w4.data(), u4.data(), v4.data(), w4.data());
    EXPECT_EQ(messages.texts(), singleMessages);
  }
  ExpectSameBits(u4, u3, "first output in place");
  ExpectSameBits(v4, v3, "second output in place");
  ExpectSameBits(w4, w3, "third output in place");
}

// Images of a point set under a plane step (failed points keep their input).
Points Mapped(const Points& in, const PlaneSingle& step) {
  Points out = in;
  RecordedMessages quiet;
  for (std::size_t i = 0; i < in.size(); ++i) step(in.a[i], in.b[i], out.a[i], out.b[i]);
  return out;
}

Points Mapped(const Points& in, const SpaceSingle& step) {
  Points out = in;
  RecordedMessages quiet;
  for (std::size_t i = 0; i < in.size(); ++i) {
    step(in.a[i], in.b[i], in.c[i], out.a[i], out.b[i], out.c[i]);
  }
  return out;
}

// Random points (more than one block of the batch, and a count that no
// interleaving width divides) with the awkward ones spread among them.
Points TestPoints(unsigned seed, bool huge) {
  Points p = RandomGeodetic(600, seed);
  AddAwkwardPoints(p, huge);
  Points more = RandomGeodetic(301, seed + 1);
  for (std::size_t i = 0; i < more.size(); ++i) p.Add(more.a[i], more.b[i], more.c[i]);
  return p;
}

TEST(Batch, ProjectionsEqualTheSingleCalls) {
  const Points geodetic = TestPoints(1, true);
  for (const double L0 : {0.0, 15.0, 21.0, 24.0}) {
    SCOPED_TRACE(::testing::Message() << "2000, L0 " << L0);
    const PlaneSingle forward = [L0](double B, double L, double& x, double& y) {
      Wgs84To2000(B, L, L0, x, y);
    };
    ExpectPlaneBatchEqualsSingle(geodetic, forward,
                                 [L0](std::size_t n, const double* B, const double* L, double* x,
                                      double* y) { Wgs84To2000Batch(L0, n, B, L, x, y); });
    Points plane = Mapped(geodetic, forward);
    AddAwkwardPoints(plane, true);
    ExpectPlaneBatchEqualsSingle(plane, System2000ToWgs84, System2000ToWgs84Batch);
  }
  {
    SCOPED_TRACE("1992");
    ExpectPlaneBatchEqualsSingle(geodetic, Wgs84To1992, Wgs84To1992Batch);
    Points plane = Mapped(geodetic, Wgs84To1992);
    AddAwkwardPoints(plane, true);
    ExpectPlaneBatchEqualsSingle(plane, System1992ToWgs84, System1992ToWgs84Batch);
  }
  for (const double L0 : {15.0, 21.0, 23.0}) {
    SCOPED_TRACE(::testing::Message() << "1942, L0 " << L0);
    const PlaneSingle forward = [L0](double B, double L, double& x, double& y) {
      KrasovskyToGaussKruger(L0, B, L, x, y);
    };
    ExpectPlaneBatchEqualsSingle(
        geodetic, forward,
        [L0](std::size_t n, const double* B, const double* L, double* x, double* y) {
          KrasovskyToGaussKrugerBatch(L0, n, B, L, x, y);
        });
    Points plane = Mapped(geodetic, forward);
    AddAwkwardPoints(plane, true);
    AddPointsPastThePole(plane);
    ExpectPlaneBatchEqualsSingle(
        plane,
        [L0](double x, double y, double& B, double& L) { GaussKrugerToKrasovsky(L0, x, y, B, L); },
        [L0](std::size_t n, const double* x, const double* y, double* B, double* L) {
          GaussKrugerToKrasovskyBatch(L0, n, x, y, B, L);
        });
  }
}

TEST(Batch, DatumStepsEqualTheSingleCalls) {
  const Points geodetic = TestPoints(2, false);
  ExpectSpaceBatchEqualsSingle(geodetic, Wgs84GeodeticTo1942Geocentric,
                               Wgs84GeodeticTo1942GeocentricBatch);
  ExpectSpaceBatchEqualsSingle(geodetic, KrasovskyGeodeticToWgs84Geocentric,
                               KrasovskyGeodeticToWgs84GeocentricBatch);
  Points geocentric = Mapped(geodetic, Wgs84GeodeticTo1942Geocentric);
  // The points that are not finite fail in the foot-point loop by the same test
  // as a point that does not converge (10 000 km up, 900 000 passes: too slow
  // to run here eight times).
  AddAwkwardPoints(geocentric, false);
  ExpectSpaceBatchEqualsSingle(geocentric, GeocentricToKrasovskyGeodetic,
                               GeocentricToKrasovskyGeodeticBatch);
  ExpectSpaceBatchEqualsSingle(geocentric, GeocentricToWgs84Geodetic,
                               GeocentricToWgs84GeodeticBatch);
}

// One point that runs the foot-point loop to its limit while the others of its
// group of eight have long settled: they keep their results, it fails alone.
TEST(Batch, NonConvergingPointAmongOthers) {
  Points geocentric = Mapped(RandomGeodetic(20, 3), Wgs84GeodeticTo1942Geocentric);
  geocentric.a[5] = 1e7;  // 10 000 km up
  geocentric.b[5] = 2e6;
  geocentric.c[5] = 1.3e7;
  const std::size_t n = geocentric.size();
  std::vector<double> B1 = Unwritten(n, 1000), L1 = Unwritten(n, 5000), H1 = Unwritten(n, 9000);
  std::vector<std::string> singleMessages;
  {
    RecordedMessages messages;
    for (std::size_t i = 0; i < n; ++i) {
      GeocentricToKrasovskyGeodetic(geocentric.a[i], geocentric.b[i], geocentric.c[i], B1[i], L1[i],
                                    H1[i]);
    }
    singleMessages = messages.texts();
  }
  ASSERT_EQ(singleMessages.size(), 1u);
  std::vector<double> B2 = Unwritten(n, 1000), L2 = Unwritten(n, 5000), H2 = Unwritten(n, 9000);
  {
    RecordedMessages messages;
    GeocentricToKrasovskyGeodeticBatch(n, geocentric.a.data(), geocentric.b.data(),
                                       geocentric.c.data(), B2.data(), L2.data(), H2.data());
    EXPECT_EQ(messages.texts(), singleMessages);
  }
  ExpectSameBits(B2, B1, "B");
  ExpectSameBits(L2, L1, "L");
  ExpectSameBits(H2, H1, "H");
  EXPECT_EQ(B2[5], 1005.0);  // unwritten
}

TEST(Batch, EmptyBatchReadsAndWritesNothing) {
  RecordedMessages messages;
  Wgs84To2000Batch(21, 0, nullptr, nullptr, nullptr, nullptr);
  GeocentricToWgs84GeodeticBatch(0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  TransformCoordinatesBatch(cs1992, cs2000, 0, 0, nullptr, nullptr, nullptr, 0, 0, 0, true, nullptr,
                            nullptr, nullptr, nullptr);
  EXPECT_TRUE(messages.texts().empty());
}

// One router configuration: the zones, meridians and angle format of a batch.
struct RouterSettings {
  std::int32_t sourceZone, targetZone;
  double meridian1942, meridian2000;
  bool degrees;
};

// Input points of a source system: random WGS84 points carried there by the
// router itself (angles as the settings read them), then the awkward ones, and
// for the 1965 and 2000 sources some with height 0 (the substituted height).
Points RouterInputs(std::int32_t source, const RouterSettings& s, unsigned seed) {
  const Points geodetic = RandomGeodetic(150, seed);
  Points in;
  RecordedMessages quiet;
  for (std::size_t i = 0; i < geodetic.size(); ++i) {
    double u = 0, v = 0, w = 0;
    TransformCoordinates(csWgs84Geodetic, source, 0, geodetic.a[i] / kRadiansPerDegree,
                         geodetic.b[i] / kRadiansPerDegree, geodetic.c[i], s.meridian1942,
                         s.meridian2000, s.sourceZone, true, u, v, w);
    if (s.degrees && (source == csWgs84Geodetic || source == csKrasovskyGeodetic)) {
      u = geodetic.a[i] / kRadiansPerDegree;
      v = geodetic.b[i] / kRadiansPerDegree;
    }
    in.Add(u, v, i % 3 == 0 ? 0.0 : w);
  }
  AddAwkwardPoints(in, false);
  if (source == csKrasovskyGeodetic || source == cs1942 || source == cs1965 || source == csLocal) {
    AddPointsPastThePole(in);
  }
  return in;
}

TEST(Batch, RouterEqualsTheSingleCallsForEveryPair) {
  const RouterSettings settings[] = {
      {1, 3, 21, 21, true},  // valid zones, fixed 2000 meridian, degrees
      {4, 5, 15, 0, false},  // 2000 zone by longitude, packed angles
      {0, 6, 18, 24, true},  // zones outside 1 to 5: the 1965 steps refuse every point
  };
  unsigned seed = 10;
  for (const RouterSettings& s : settings) {
    for (std::int32_t source = csWgs84Geodetic; source <= csLocal; ++source) {
      const Points in = RouterInputs(source, s, ++seed);
      const std::size_t n = in.size();
      for (std::int32_t target = csWgs84Geodetic; target <= csLocal + 1; ++target) {
        SCOPED_TRACE(::testing::Message() << source << " -> " << target << ", zones "
                                          << s.sourceZone << "/" << s.targetZone);
        std::vector<double> o1 = Unwritten(n, 1000), o2 = Unwritten(n, 5000),
                            o3 = Unwritten(n, 9000);
        std::vector<std::string> singleMessages;
        std::vector<std::int32_t> singleCounts(n);
        {
          RecordedMessages messages;
          for (std::size_t i = 0; i < n; ++i) {
            const std::size_t before = messages.texts().size();
            TransformCoordinates(source, target, s.sourceZone, in.a[i], in.b[i], in.c[i],
                                 s.meridian1942, s.meridian2000, s.targetZone, s.degrees, o1[i],
                                 o2[i], o3[i]);
            singleCounts[i] = static_cast<std::int32_t>(messages.texts().size() - before);
          }
          singleMessages = messages.texts();
        }
        std::vector<double> b1 = Unwritten(n, 1000), b2 = Unwritten(n, 5000),
                            b3 = Unwritten(n, 9000);
        std::vector<std::int32_t> counts(n, -1);
        {
          RecordedMessages messages;
          TransformCoordinatesBatch(source, target, s.sourceZone, n, in.a.data(), in.b.data(),
                                    in.c.data(), s.meridian1942, s.meridian2000, s.targetZone,
                                    s.degrees, b1.data(), b2.data(), b3.data(), counts.data());
          ASSERT_EQ(messages.texts(), singleMessages);
        }
        EXPECT_EQ(counts, singleCounts);
        ExpectSameBits(b1, o1, "Out1");
        ExpectSameBits(b2, o2, "Out2");
        ExpectSameBits(b3, o3, "Out3");

        // In place, without message counts.
        std::vector<double> p1 = in.a, p2 = in.b, p3 = in.c;
        {
          RecordedMessages messages;
          TransformCoordinatesBatch(source, target, s.sourceZone, n, p1.data(), p2.data(),
                                    p3.data(), s.meridian1942, s.meridian2000, s.targetZone,
                                    s.degrees, p1.data(), p2.data(), p3.data(), nullptr);
          ASSERT_EQ(messages.texts(), singleMessages);
        }
        ExpectSameBits(p1, o1, "Out1 in place");
        ExpectSameBits(p2, o2, "Out2 in place");
        ExpectSameBits(p3, o3, "Out3 in place");
      }
    }
  }
}

}  // namespace
}  // namespace zazozo
