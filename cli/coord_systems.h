// The coordinate systems of the command line: names such as "1965:3" or
// "2000:7" and the EPSG codes that users know for the same systems, turned into
// the CoordSystem code and parameter that TransformCoordinates takes.
#pragma once

#include <cstdint>
#include <string>

namespace cli {

// A mean height of the land in metres: the ellipsoidal height that the datum
// shift of a plane point without a height assumes.
inline constexpr double kMeanHeightOfLand = 150.0;

struct CoordSystemChoice {
  std::int32_t code = 0;  // zazozo::CoordSystem
  std::int32_t zone = 0;  // 1965 zone 1..5
  double meridian = 0;    // 1942 and 2000: central meridian in degrees, 0 automatic
  std::string name;       // as the user wrote it
  // 1942: what the strip's easting adds to the library's (zazozo::EastingOffset).
  double easting_offset = 0;

  bool Geodetic() const { return code == 0 || code == 2; }
  bool Geocentric() const { return code == 1; }
};

// Reads a system name or EPSG code; throws cli::UsageError for an unknown one
// (and for 1942:18 and 1942:24, naming the strips that replace them).
CoordSystemChoice ParseCoordSystem(const std::string& text);

// The names the help lists.
extern const char* const kCoordSystemHelp;

}  // namespace cli
