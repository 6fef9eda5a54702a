// The published plane systems of the 1942 datum over Poland: Gauss–Krüger
// projections of the Krasovsky ellipsoid with scale 1 on the central meridian,
// in 6° zones (false easting zone number × 1 000 000 + 500 000, the zone
// number counted from 180° W, so 15° E is zone 3) and in 3° strips (false
// easting central meridian / 3 × 1 000 000 + 500 000).
//
// KrasovskyToGaussKruger and GaussKrugerToKrasovsky take the central meridian
// alone and write the easting with the 6° zones' rule for it; a strip's easting
// differs from theirs by the constant EastingOffset.
#pragma once

#include <cstdint>
#include <string_view>

namespace zazozo {

struct Strip1942 {
  std::string_view name;   // as the front ends accept it
  std::int32_t epsg;       // the published definition
  double centralMeridian;  // degrees
  double falseEasting;     // metres
  std::int32_t width;      // 6 or 3 degrees
};

inline constexpr Strip1942 kStrips1942[] = {
    {"1942-6:15", 3333, 15, 3500000, 6}, {"1942-6:21", 3334, 21, 4500000, 6},
    {"1942-3:15", 3329, 15, 5500000, 3}, {"1942-3:18", 3330, 18, 6500000, 3},
    {"1942-3:21", 3331, 21, 7500000, 3}, {"1942-3:24", 3332, 24, 8500000, 3},
};

// The false easting that the library's Gauss–Krüger functions use for a
// central meridian: (L0 + 3) / 6 × 1 000 000 + 500 000 m.
constexpr double LibraryFalseEasting1942(double centralMeridian) {
  return (centralMeridian + 3) * 1000000.0 / 6 + 500000;
}

// What to add to the library's easting to get the strip's.
constexpr double EastingOffset(const Strip1942& strip) {
  return strip.falseEasting - LibraryFalseEasting1942(strip.centralMeridian);
}

// The strip of a name or EPSG code, nullptr when none.
constexpr const Strip1942* FindStrip1942(std::string_view name, std::int32_t epsg = 0) {
  for (const Strip1942& strip : kStrips1942) {
    if (strip.name == name || (epsg != 0 && strip.epsg == epsg)) return &strip;
  }
  return nullptr;
}

}  // namespace zazozo
