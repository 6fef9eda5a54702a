// The defining parameters of the transverse Mercator systems on GRS80: the
// 1992 system and the zones of the 2000 system.
#pragma once

namespace zazozo::plane_systems {

// Scale on the central meridian, 1992 system.
inline constexpr double kScale1992 = 0.9993;
// Central meridian of the 1992 system, degrees.
inline constexpr double kCentralMeridian1992 = 19;
// False easting of the 1992 system, metres.
inline constexpr double kFalseEasting1992 = 500000;
// False northing of the 1992 system, metres.
inline constexpr double kFalseNorthing1992 = -5300000;
// Scale on the central meridian, 2000 system.
inline constexpr double kScale2000 = 0.999923;
// False northing of the 2000 system, metres.
inline constexpr double kFalseNorthing2000 = 0;
// Easting step from one 2000-system zone to the next, metres.
inline constexpr double kZoneEastingStep2000 = 1000000;
// Easting of a central meridian within its zone, metres.
inline constexpr double kZoneEastingOffset2000 = 500000;

}  // namespace zazozo::plane_systems
