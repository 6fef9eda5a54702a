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
