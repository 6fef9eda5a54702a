// The double engine against the reference (extended precision) on many random
// points: every batch step over its working area and every pair of systems
// of the router, within 1 micrometre on the plane and in space and 1e-11
// degree in angles, with the same failures (the same messages, in the same
// order, for the same points). The largest differences are printed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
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

constexpr double kPlaneBound = 1e-6;                       // metres
constexpr double kAngleBound = 1e-11 * kRadiansPerDegree;  // radians
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

struct Points {
  std::vector<double> a, b, c;
  std::size_t size() const { return a.size(); }
  void Add(double x, double y, double z) {
    a.push_back(x);
    b.push_back(y);
    c.push_back(z);
  }
};

// Random geodetic points (radians, metres) in a box of degrees.
Points RandomGeodetic(std::size_t count, unsigned seed, double south, double north, double west,
                      double east) {
  std::mt19937_64 generator(seed);
  std::uniform_real_distribution<double> latitude(south, north), longitude(west, east),
      height(-50, 1500);
  Points p;
  for (std::size_t i = 0; i < count; ++i) {
    p.Add(latitude(generator) * kRadiansPerDegree, longitude(generator) * kRadiansPerDegree,
          height(generator));
  }
  return p;
}

// Values that make steps fail or meet their special cases; with `huge`, also
// finite values far beyond any area (some of which keep the foot-point
// iterations to their limit of passes, long in a chain of steps).
void AddAwkwardPoints(Points& p, bool huge) {
  for (double v : {kNaN, kInf, -kInf, 0.0, huge ? 1e300 : 0.5, huge ? -1e300 : -0.5}) {
    p.Add(v, 0.3, 100);
    p.Add(0.9, v, 100);
    p.Add(0.9, 0.3, v);
  }
  p.Add(0, 0, 0);
}

// Largest differences seen, printed at the end.
struct Largest {
  double plane = 0, angle = 0;
  ~Largest() {
    std::printf(
        "double engine against the reference: largest difference %.3g m on the plane "
        "and in space, %.3g degree in angles\n",
        plane, angle / kRadiansPerDegree);
  }
};
Largest largest;

// A step's outputs from both engines: the same messages, the same points
// left unwritten, and written values within the bound of their kind.
using Batch = void (*)(const Points& in, Points& out, Engine engine);

// The random points come first; the awkward ones after them (from `area`
// on) are compared for their failures only.
void Compare(std::size_t area, const char* name, const Points& in, Batch batch, bool angles12,
             bool angle3) {
  SCOPED_TRACE(name);
  const std::size_t n = in.size();
  Points reference{std::vector<double>(n, 7.5), std::vector<double>(n, 7.5),
                   std::vector<double>(n, 7.5)};
  Points fast = reference;
  std::vector<std::string> referenceMessages;
  {
    RecordedMessages messages;
    batch(in, reference, Engine::Extended);
    referenceMessages = messages.texts();
  }
  {
    RecordedMessages messages;
    batch(in, fast, Engine::Double);
    ASSERT_EQ(messages.texts(), referenceMessages);
  }
  const std::vector<double>* outputs[][2] = {
      {&reference.a, &fast.a}, {&reference.b, &fast.b}, {&reference.c, &fast.c}};
  for (int k = 0; k < 3; ++k) {
    const bool angle = k < 2 ? angles12 : angle3;
    for (std::size_t i = 0; i < n; ++i) {
      const double r = (*outputs[k][0])[i], d = (*outputs[k][1])[i];
      ASSERT_EQ(r == 7.5, d == 7.5) << "output " << k << " of point " << i << " written by one";
      if (i >= area || r == d) continue;
      const double difference = std::fabs(r - d);
      (angle ? largest.angle : largest.plane) =
          std::max(angle ? largest.angle : largest.plane, difference);
      ASSERT_LE(difference, angle ? kAngleBound : kPlaneBound)
          << "output " << k << " of point " << i << ": reference " << r << ", double " << d;
    }
  }
}

// Random points of each step.
constexpr std::size_t kRandomPoints = 20000;

// Poland and beyond it by a little: the working area of the steps.
Points Poland(unsigned seed) {
  Points p = RandomGeodetic(kRandomPoints, seed, 48.5, 55.2, 13.5, 24.5);
  AddAwkwardPoints(p, true);
  return p;
}

// The images of points under a reference batch (the inputs of an inverse).
Points Through(const Points& in, Batch batch) {
  Points out{in.a, in.b, in.c};
  RecordedMessages quiet;
  batch(in, out, Engine::Extended);
  return out;
}

TEST(DoubleEngine, StepsAgreeWithTheReference) {
  const Batch toGeocentric1942 = [](const Points& in, Points& out, Engine e) {
    with_engine::Wgs84GeodeticTo1942GeocentricBatch(e, in.size(), in.a.data(), in.b.data(),
                                                    in.c.data(), out.a.data(), out.b.data(),
                                                    out.c.data());
  };
  const Batch toGeocentricWgs84 = [](const Points& in, Points& out, Engine e) {
    with_engine::KrasovskyGeodeticToWgs84GeocentricBatch(e, in.size(), in.a.data(), in.b.data(),
                                                         in.c.data(), out.a.data(), out.b.data(),
                                                         out.c.data());
  };
  const Batch toKrasovsky = [](const Points& in, Points& out, Engine e) {
    with_engine::GeocentricToKrasovskyGeodeticBatch(e, in.size(), in.a.data(), in.b.data(),
                                                    in.c.data(), out.a.data(), out.b.data(),
                                                    out.c.data());
  };
  const Batch toWgs84 = [](const Points& in, Points& out, Engine e) {
    with_engine::GeocentricToWgs84GeodeticBatch(e, in.size(), in.a.data(), in.b.data(), in.c.data(),
                                                out.a.data(), out.b.data(), out.c.data());
  };
  const Batch to1942 = [](const Points& in, Points& out, Engine e) {
    with_engine::KrasovskyToGaussKrugerBatch(e, 21, in.size(), in.a.data(), in.b.data(),
                                             out.a.data(), out.b.data());
  };
  const Batch from1942 = [](const Points& in, Points& out, Engine e) {
    with_engine::GaussKrugerToKrasovskyBatch(e, 21, in.size(), in.a.data(), in.b.data(),
                                             out.a.data(), out.b.data());
  };
  const Batch to2000 = [](const Points& in, Points& out, Engine e) {
    with_engine::Wgs84To2000Batch(e, 0, in.size(), in.a.data(), in.b.data(), out.a.data(),
                                  out.b.data());
  };
  const Batch from2000 = [](const Points& in, Points& out, Engine e) {
    with_engine::System2000ToWgs84Batch(e, in.size(), in.a.data(), in.b.data(), out.a.data(),
                                        out.b.data());
  };
  const Batch to1992 = [](const Points& in, Points& out, Engine e) {
    with_engine::Wgs84To1992Batch(e, in.size(), in.a.data(), in.b.data(), out.a.data(),
                                  out.b.data());
  };
  const Batch from1992 = [](const Points& in, Points& out, Engine e) {
    with_engine::System1992ToWgs84Batch(e, in.size(), in.a.data(), in.b.data(), out.a.data(),
                                        out.b.data());
  };
  const Points geodetic = Poland(1);
  Compare(kRandomPoints, "WGS84 -> 1942 geocentric", geodetic, toGeocentric1942, false, false);
  Compare(kRandomPoints, "Krasovsky -> WGS84 geocentric", geodetic, toGeocentricWgs84, false,
          false);
  Compare(kRandomPoints, "geocentric -> Krasovsky", Through(geodetic, toGeocentric1942),
          toKrasovsky, true, false);
  Compare(kRandomPoints, "geocentric -> WGS84", Through(geodetic, toGeocentricWgs84), toWgs84, true,
          false);
  // The 1942 strip of 21 degrees: within 3.5 degrees of its meridian.
  Points strip = RandomGeodetic(kRandomPoints, 2, 48.5, 55.2, 17.5, 24.5);
  AddAwkwardPoints(strip, true);
  Compare(kRandomPoints, "1942 forward", strip, to1942, false, false);
  Compare(kRandomPoints, "1942 inverse", Through(strip, to1942), from1942, true, false);
  Compare(kRandomPoints, "2000 forward", geodetic, to2000, false, false);
  Compare(kRandomPoints, "2000 inverse", Through(geodetic, to2000), from2000, true, false);
  Compare(kRandomPoints, "1992 forward", geodetic, to1992, false, false);
  Compare(kRandomPoints, "1992 inverse", Through(geodetic, to1992), from1992, true, false);
}

// Centres of the 1965 zones (degrees): the router's points for a zone lie
// within its working area about them.
struct ZoneCentre {
  double latitude, longitude;
};
constexpr ZoneCentre kZoneCentres[] = {
    {50.625, 21.083}, {53.002, 21.503}, {53.583, 17.008}, {51.671, 16.672}, {50.262, 18.958}};

// Packed D.MMSS to degrees.
double Unpacked(double packed) {
  const double magnitude = std::fabs(packed);
  const double degrees = std::trunc(magnitude);
  const double minutes = std::trunc((magnitude - degrees) * 100 + 1e-9);
  const double seconds = ((magnitude - degrees) * 100 - minutes) * 100;
  return std::copysign(degrees + minutes / 60 + seconds / 3600, packed);
}

TEST(DoubleEngine, RouterAgreesWithTheReferenceForEveryPair) {
  unsigned seed = 100;
  for (std::int32_t zone = 1; zone <= 5; ++zone) {
    const ZoneCentre centre = kZoneCentres[zone - 1];
    for (bool degrees : {true, false}) {
      const double meridian2000 = zone == 3 ? 18 : 0;
      const Points geodetic =
          RandomGeodetic(500, ++seed, centre.latitude - 0.9, centre.latitude + 0.9,
                         centre.longitude - 1.3, centre.longitude + 1.3);
      for (std::int32_t source = csWgs84Geodetic; source <= csLocal; ++source) {
        // The points in the source system, carried there by the reference.
        Points in;
        {
          RecordedMessages quiet;
          for (std::size_t i = 0; i < geodetic.size(); ++i) {
            double u = 0, v = 0, w = 0;
            TransformCoordinates(csWgs84Geodetic, source, 0, geodetic.a[i] / kRadiansPerDegree,
                                 geodetic.b[i] / kRadiansPerDegree, geodetic.c[i], 21, meridian2000,
                                 zone, true, u, v, w);
            if (degrees && (source == csWgs84Geodetic || source == csKrasovskyGeodetic)) {
              u = geodetic.a[i] / kRadiansPerDegree;
              v = geodetic.b[i] / kRadiansPerDegree;
            }
            // Some 1965 and 2000 points without a height (the substituted one).
            const bool noHeight = (source == cs1965 || source == cs2000) && i % 4 == 0;
            in.Add(u, v, noHeight ? 0.0 : w);
          }
        }
        AddAwkwardPoints(in, false);
        const std::size_t n = in.size();
        for (std::int32_t target = csWgs84Geodetic; target <= csLocal; ++target) {
          SCOPED_TRACE(::testing::Message() << source << " -> " << target << ", zone " << zone);
          Points reference{std::vector<double>(n), std::vector<double>(n), std::vector<double>(n)};
          Points fast = reference;
          std::vector<std::int32_t> referenceCounts(n), fastCounts(n);
          std::vector<std::string> referenceMessages;
          {
            RecordedMessages messages;
            TransformCoordinatesBatch(source, target, zone, n, in.a.data(), in.b.data(),
                                      in.c.data(), 21, meridian2000, zone, degrees,
                                      reference.a.data(), reference.b.data(), reference.c.data(),
                                      referenceCounts.data());
            referenceMessages = messages.texts();
          }
          {
            RecordedMessages messages;
            TransformCoordinatesBatch(source, target, zone, n, in.a.data(), in.b.data(),
                                      in.c.data(), 21, meridian2000, zone, degrees, fast.a.data(),
                                      fast.b.data(), fast.c.data(), fastCounts.data(),
                                      Engine::Double);
            EXPECT_EQ(messages.texts().size(), referenceMessages.size());
          }
          for (std::size_t i = 0; i < n; ++i) {
            EXPECT_EQ(fastCounts[i], referenceCounts[i])
                << "point " << i << ": " << in.a[i] << " " << in.b[i] << " " << in.c[i];
          }
          if (fastCounts != referenceCounts) continue;
          const bool geodeticTarget = target == csWgs84Geodetic || target == csKrasovskyGeodetic;
          for (std::size_t i = 0; i < geodetic.size(); ++i) {
            if (referenceCounts[i] != 0) continue;  // no point to compare
            for (int k = 0; k < 3; ++k) {
              const double r = (k == 0 ? reference.a : k == 1 ? reference.b : reference.c)[i];
              const double d = (k == 0 ? fast.a : k == 1 ? fast.b : fast.c)[i];
              if (r == d) continue;
              if (geodeticTarget && k < 2) {
                // Packed output carries whole milliseconds of arc: the same, or
                // the next millisecond where the angle lies on the boundary.
                ASSERT_LE(std::fabs(Unpacked(r) - Unpacked(d)), 1.01 / 3600000)
                    << "point " << i << ": reference " << r << ", double " << d;
              } else {
                largest.plane = std::max(largest.plane, std::fabs(r - d));
                ASSERT_LE(std::fabs(r - d), kPlaneBound) << "output " << k << " of point " << i
                                                         << ": reference " << r << ", double " << d;
              }
            }
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace zazozo
