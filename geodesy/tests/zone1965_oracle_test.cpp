// The 1965 zone polynomials without refinement against PROJ's rigorous
// projections of the zones on the Krasovsky ellipsoid: double stereographic
// (sterea) with scale 0.9998 at the zone's centre in zones 1 to 4, transverse
// Mercator with scale 0.999983 on 18 57'30" E in zone 5. The tolerances are
// the accuracies that zazozo.h and the README state (forward 0.1 mm within
// 100 km of the origin and 1 mm over the working area, inverse 1 mm and
// 7.5 mm), measured in full by the generator in docs/zone1965_accuracy.md.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "geodesy/tests/proj_oracle.h"
#include "geodesy/tests/zone1965_samples.h"
#include "geodesy/zazozo.h"

namespace zazozo {
namespace {

using testing::kZones;
using testing::Plane;
using testing::PointsOfWorkingArea;
using testing::ProjOperation;
using testing::Zone1965Projection;
using testing::ZoneOrigin;

// Radius about the origin of the inner tolerance, metres.
constexpr double kInnerRadius = 100000;
// Random points per zone.
constexpr int kPoints = 1000;

struct Tolerances {
  double inner;         // within kInnerRadius of the origin, metres
  double working_area;  // over the rest of the working area, metres
};
constexpr Tolerances kForwardTolerances = {0.1e-3, 1e-3};
constexpr Tolerances kInverseTolerances = {1e-3, 7.5e-3};

// Checks error(zone, projection, point), metres on the ground, at random plane
// points of every zone's working area against the tolerance at the point.
template <typename Error>
void ExpectWithinTolerances(unsigned seed, Tolerances tolerances, Error error) {
  for (const ZoneOrigin& z : kZones) {
    const std::string definition =
        Zone1965Projection(z.zone, z.latitude_seconds, z.longitude_seconds, z.X0, z.Y0);
    SCOPED_TRACE(definition);
    const ProjOperation projection(definition);
    for (const Plane& p : PointsOfWorkingArea(z, seed + z.zone, kPoints)) {
      const double tolerance = std::hypot(p.X - z.X0, p.Y - z.Y0) <= kInnerRadius
                                   ? tolerances.inner
                                   : tolerances.working_area;
      ASSERT_LE(error(z.zone, projection, p), tolerance) << "at X " << p.X << " Y " << p.Y;
    }
  }
}

TEST(Zone1965Oracle, ForwardAgreesWithTheRigorousProjection) {
  ExpectWithinTolerances(1965, kForwardTolerances,
                         [](std::int32_t zone, const ProjOperation& projection, const Plane& p) {
                           double latitude = 0, longitude = 0;
                           projection.Unproject(p.X, p.Y, latitude, longitude);
                           double X = 0, Y = 0;
                           Zone1965FromKrasovsky(zone, X, Y, latitude, longitude, false);
                           return std::hypot(X - p.X, Y - p.Y);
                         });
}

TEST(Zone1965Oracle, InverseAgreesWithTheRigorousProjection) {
  ExpectWithinTolerances(2065, kInverseTolerances,
                         [](std::int32_t zone, const ProjOperation& projection, const Plane& p) {
                           double latitude = 0, longitude = 0;
                           KrasovskyFromZone1965(zone, latitude, longitude, p.X, p.Y, false);
                           // The error on the ground: where the rigorous projection puts our point.
                           double X = 0, Y = 0;
                           projection.Project(latitude, longitude, X, Y);
                           return std::hypot(X - p.X, Y - p.Y);
                         });
}

}  // namespace
}  // namespace zazozo
