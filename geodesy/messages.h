// Fixed texts that the operations of the geodetic library show through
// platform::ShowMessage, each defined here once.
#pragma once

#include <array>
#include <cstddef>

namespace zazozo {

// Shown when an iteration does not converge (geocentric-to-geodetic conversion,
// inverse Gauss-Krueger projection) or meets a value that is not finite, and
// when a 1942 or 1965 step's result would be no point (not finite, a latitude
// beyond a pole, a 1942 northing past the pole); the operation then writes no
// result.
inline constexpr char kConversionFailureMessage[] = "Przeliczenie niemożliwe (punkt spoza strefy?)";

// Shown when a point lies outside the area of a transverse Mercator projection
// (the 1992 system's band, or where the 1992 or 2000 projection has no finite
// value); the operation then writes no result.
inline constexpr char kOutsideAreaMessage[] = "wspolrzedne z poza obszaru odwzorowania";

// Shown when a 1965 zone number is not 1 to 5 by the inverse operation; the
// forward operation shows it followed by the two characters backslash and n.
inline constexpr char kZoneMessage[] =
    "Bledny numer strefy. Nalezy podac liczbe z przedzialu (1-5)";

// Shown when geodetic coordinates given to the router lie beyond the Earth's
// range (a latitude beyond +-90 degrees, a longitude beyond +-180 degrees, or
// a value that is not finite); the point is then not converted.
inline constexpr char kGeodeticRangeMessage[] =
    "Współrzędne geograficzne poza zakresem (szerokość od -90° do 90°, długość od -180° do 180°)";

// Shown when a point of the 2000 system would lie in a zone other than 5 to 8
// (the forward projection's zone, or the inverse's millions digit of Y).
inline constexpr char kZone2000Message[] = "Punkt poza strefami 5-8 układu 2000";

// Shown when the 2000 forward projection's easting leaves its zone's million
// (it would read back as another zone).
inline constexpr char kZone2000EastingMessage[] =
    "Współrzędna Y wychodzi poza pas strefy układu 2000 (wskazywałaby inną strefę)";

// Shown, one text per 1965 zone, when a refined 1965 conversion meets a point
// outside the area where the zone's refinement tables hold (zones 1 and 5).
inline constexpr const char* kRefinementAreaMessages[] = {
    "Punkt poza obszarem strefy 1 układu 1965, na którym tablice poprawek zapewniają dokładność "
    "(215 km od początku strefy)",
    "Punkt poza obszarem strefy 2 układu 1965, na którym tablice poprawek zapewniają dokładność",
    "Punkt poza obszarem strefy 3 układu 1965, na którym tablice poprawek zapewniają dokładność",
    "Punkt poza obszarem strefy 4 układu 1965, na którym tablice poprawek zapewniają dokładność",
    "Punkt poza obszarem strefy 5 układu 1965, na którym tablice poprawek zapewniają dokładność "
    "(X od 700 do 1100 km, Y od 77 do 397 km)",
};

// The texts a and b joined at compile time (one terminating zero).
template <std::size_t N, std::size_t M>
constexpr std::array<char, N + M - 1> Joined(const char (&a)[N], const char (&b)[M]) {
  std::array<char, N + M - 1> joined{};
  for (std::size_t i = 0; i + 1 < N; ++i) joined[i] = a[i];
  for (std::size_t i = 0; i < M; ++i) joined[N - 1 + i] = b[i];
  return joined;
}

// The zone message as the forward operation shows it.
inline constexpr std::array kForwardZoneMessage = Joined(kZoneMessage, "\\n");

}  // namespace zazozo
