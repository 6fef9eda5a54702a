// Ellipsoid constants of the geodetic library. Each operation holds its
// ellipsoid in its own historical form; the forms differ in their last digits
// and are kept apart on purpose, so that every operation reproduces its own
// published results. Lengths in metres; the other values are dimensionless.
#pragma once

namespace zazozo {

// --- WGS84 (geocentric conversions of the WGS84 datum) ---
// WGS84 semi-major axis a.
inline constexpr double kWgs84SemiMajorAxis = 6378137.0;
// WGS84 flattening f, the double nearest 1/298.2572236.
inline constexpr double kWgs84Flattening = 0.003352810664331551;

// --- Krasovsky (1942 datum) ---
// Krasovsky semi-major axis a, shared by every Krasovsky form below.
inline constexpr double kKrasovskySemiMajorAxis = 6378245.0;
// Krasovsky flattening f = 1/298.3, used by the geocentric-to-geodetic iteration.
inline constexpr double kKrasovskyFlattening = 0.003352329869259135;
// Krasovsky first eccentricity squared e2 as held by the geodetic-to-geocentric
// conversion and by the forward Gauss-Krueger projection.
inline constexpr double kKrasovskyEccentricitySquared = 0.006693421623;
// Krasovsky semi-minor axis b as held by the forward Gauss-Krueger projection
// (its second eccentricity squared is formed from it at run time).
inline constexpr double kKrasovskySemiMinorAxisGaussKruger = 6356863.0;
// Krasovsky first eccentricity squared as held by the inverse Gauss-Krueger projection.
inline constexpr double kKrasovskyFootpointEccentricitySquared = 0.00669342162;
// Krasovsky second eccentricity squared as held by the inverse Gauss-Krueger projection.
inline constexpr double kKrasovskyFootpointSecondEccentricitySquared = 0.00673852541;

// --- GRS80 (the 1992 and 2000 projections) ---
// GRS80 semi-major axis a.
inline constexpr double kGrs80SemiMajorAxis = 6378137.0;
// GRS80 semi-minor axis b.
inline constexpr double kGrs80SemiMinorAxis = 6356752.31414;
// GRS80 first eccentricity e (not squared).
inline constexpr double kGrs80Eccentricity = 0.0818191910428;

}  // namespace zazozo
