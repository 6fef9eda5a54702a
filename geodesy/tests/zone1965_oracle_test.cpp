// The 1965 zone polynomials without refinement against PROJ's rigorous
// projections of the zones on the Krasovsky ellipsoid: double stereographic
// (sterea) with scale 0.9998 at the zone's centre in zones 1 to 4, transverse
// Mercator with scale 0.999983 on 18 57'30" E in zone 5. The polynomials are
// fitted to hold within 1 mm up to 100 km from the origin and within 1 cm over
// the working area; those are the tolerances here.
#include <gtest/gtest.h>
#include <proj.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <random>
#include <string>

#include "geodesy/zazozo.h"

namespace zazozo {
namespace {

// Tolerances: within 100 km of the origin, and over the rest of the working area.
constexpr double kInnerRadius = 100000;
constexpr double kInnerTolerance = 1e-3;
constexpr double kWorkingAreaTolerance = 1e-2;
// Random points per zone.
constexpr int kPoints = 1000;

struct ZoneDefinition {
  std::int32_t zone;
  double X0, Y0;     // origin, metres
  std::string proj;  // PROJ's definition of the rigorous projection
};

std::string Stereographic(double latitude_seconds, double longitude_seconds, double X0, double Y0) {
  char text[200];
  std::snprintf(text, sizeof text,
                "+proj=sterea +lat_0=%.15g +lon_0=%.15g +k=0.9998 +x_0=%.0f +y_0=%.0f "
                "+ellps=krass",
                latitude_seconds / 3600, longitude_seconds / 3600, Y0, X0);
  return text;
}

const ZoneDefinition kZones[] = {
    {1, 5467000, 4637000, Stereographic(182250, 75900, 5467000, 4637000)},
    {2, 5806000, 4603000, Stereographic(190807, 77410, 5806000, 4603000)},
    {3, 5999000, 3501000, Stereographic(192900, 61230, 5999000, 3501000)},
    {4, 5627000, 3703000, Stereographic(186015, 60020, 5627000, 3703000)},
    {5, 870000, 237000,
     "+proj=tmerc +lat_0=0 +lon_0=18.9583333333333 +k=0.999983 +x_0=237000 +y_0=-4700000 "
     "+ellps=krass"},
};

class Projection {
 public:
  explicit Projection(const std::string& definition)
      : pj_(proj_create(PJ_DEFAULT_CTX, definition.c_str()), &proj_destroy) {
    EXPECT_NE(pj_.get(), nullptr) << definition;
  }
  // Geodetic (radians) to plane (X northing, Y easting).
  void Forward(double latitude, double longitude, double& X, double& Y) const {
    const PJ_COORD c = proj_trans(pj_.get(), PJ_FWD, proj_coord(longitude, latitude, 0, 0));
    X = c.xy.y;
    Y = c.xy.x;
  }
  void Inverse(double X, double Y, double& latitude, double& longitude) const {
    const PJ_COORD c = proj_trans(pj_.get(), PJ_INV, proj_coord(Y, X, 0, 0));
    latitude = c.lp.phi;
    longitude = c.lp.lam;
  }

 private:
  std::unique_ptr<PJ, decltype(&proj_destroy)> pj_;
};

// A random plane point of the zone's working area: 200 km about the origin in
// zones 1 to 4, eastings 77..397 km and northings 700..1100 km in zone 5.
void RandomWorkingAreaPoint(const ZoneDefinition& z, std::mt19937_64& generator, double& X,
                            double& Y) {
  std::uniform_real_distribution<double> unit(0, 1);
  if (z.zone == 5) {
    X = 700000 + 400000 * unit(generator);
    Y = 77000 + 320000 * unit(generator);
    return;
  }
  const double r = 200000 * std::sqrt(unit(generator));
  const double angle = 2 * 3.14159265358979323846 * unit(generator);
  X = z.X0 + r * std::cos(angle);
  Y = z.Y0 + r * std::sin(angle);
}

double ToleranceAt(const ZoneDefinition& z, double X, double Y) {
  return std::hypot(X - z.X0, Y - z.Y0) <= kInnerRadius ? kInnerTolerance : kWorkingAreaTolerance;
}

// Checks error(zone, projection, X, Y), metres on the ground, at random plane
// points of every zone's working area against the tolerance at the point.
template <typename Error>
void ExpectWithinTolerances(unsigned seed, Error error) {
  for (const ZoneDefinition& z : kZones) {
    SCOPED_TRACE(z.proj);
    const Projection projection(z.proj);
    std::mt19937_64 generator(seed + z.zone);
    for (int i = 0; i < kPoints; ++i) {
      double X = 0, Y = 0;
      RandomWorkingAreaPoint(z, generator, X, Y);
      ASSERT_LE(error(z.zone, projection, X, Y), ToleranceAt(z, X, Y))
          << "at X " << X << " Y " << Y;
    }
  }
}

TEST(Zone1965Oracle, ForwardAgreesWithTheRigorousProjection) {
  ExpectWithinTolerances(1965,
                         [](std::int32_t zone, const Projection& projection, double X, double Y) {
                           double latitude = 0, longitude = 0;
                           projection.Inverse(X, Y, latitude, longitude);
                           double ours_X = 0, ours_Y = 0;
                           Zone1965FromKrasovsky(zone, ours_X, ours_Y, latitude, longitude, false);
                           return std::hypot(ours_X - X, ours_Y - Y);
                         });
}

TEST(Zone1965Oracle, InverseAgreesWithTheRigorousProjection) {
  ExpectWithinTolerances(2065,
                         [](std::int32_t zone, const Projection& projection, double X, double Y) {
                           double latitude = 0, longitude = 0;
                           KrasovskyFromZone1965(zone, latitude, longitude, X, Y, false);
                           // The error on the ground: where the rigorous projection puts our point.
                           double back_X = 0, back_Y = 0;
                           projection.Forward(latitude, longitude, back_X, back_Y);
                           return std::hypot(back_X - X, back_Y - Y);
                         });
}

}  // namespace
}  // namespace zazozo
