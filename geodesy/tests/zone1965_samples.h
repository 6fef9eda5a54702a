// The five 1965 zones as the tests see them, and seeded random points of each
// zone's working area: the disc of 200 km about the origin in zones 1 to 4,
// the rectangle of eastings 77..397 km and northings 700..1100 km in zone 5.
#pragma once

#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <vector>

namespace zazozo::testing {

// A zone's centre (arc-seconds) and origin (metres).
struct ZoneOrigin {
  std::int32_t zone;
  double latitude_seconds, longitude_seconds;
  double X0, Y0;
};

// Source: the published zone table (centres and origins of the five zones).
inline constexpr ZoneOrigin kZones[] = {
    {1, 182250, 75900, 5467000, 4637000}, {2, 190807, 77410, 5806000, 4603000},
    {3, 192900, 61230, 5999000, 3501000}, {4, 186015, 60020, 5627000, 3703000},
    {5, 180943, 68250, 870000, 237000},
};

// Radius of the working area about the origin in zones 1 to 4, metres.
inline constexpr double kWorkingAreaRadius = 200000;

struct Plane {
  double X, Y;
};

// Seeded points of a zone within the given distance of its origin, uniform
// over the disc.
inline std::vector<Plane> PointsNearOrigin(const ZoneOrigin& z, double radius, unsigned seed,
                                           int count) {
  std::mt19937_64 generator(seed);
  std::uniform_real_distribution<double> unit(0, 1);
  std::vector<Plane> points;
  for (int i = 0; i < count; ++i) {
    const double r = radius * std::sqrt(unit(generator));
    const double angle = 2 * std::numbers::pi * unit(generator);
    points.push_back({z.X0 + r * std::cos(angle), z.Y0 + r * std::sin(angle)});
  }
  return points;
}

// Seeded points of a zone's working area.
inline std::vector<Plane> PointsOfWorkingArea(const ZoneOrigin& z, unsigned seed, int count) {
  if (z.zone != 5) return PointsNearOrigin(z, kWorkingAreaRadius, seed, count);
  std::mt19937_64 generator(seed);
  std::uniform_real_distribution<double> north(700000, 1100000), east(77000, 397000);
  std::vector<Plane> points;
  for (int i = 0; i < count; ++i) points.push_back({north(generator), east(generator)});
  return points;
}

}  // namespace zazozo::testing
