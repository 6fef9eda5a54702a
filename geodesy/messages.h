// Fixed texts that the operations of the geodetic library show through
// platform::ShowMessage, each defined here once.
#pragma once

namespace zazozo {

// Shown when an iteration does not converge (geocentric-to-geodetic conversion,
// inverse Gauss-Krueger projection) or meets a value that is not finite; the
// operation then writes no result.
inline constexpr char kConversionFailureMessage[] = "Przeliczenie niemożliwe (punkt spoza strefy?)";

// Shown when a point lies outside the area of a transverse Mercator projection
// (the 1992 system's band, or where the 1992 or 2000 projection has no finite
// value); the operation then writes no result.
inline constexpr char kOutsideAreaMessage[] = "wspolrzedne z poza obszaru odwzorowania";

// Shown when a 1965 zone number is not 1 to 5; the forward operation shows it
// followed by kForwardZoneMessageTail, the two characters backslash and n.
inline constexpr char kZoneMessage[] =
    "Bledny numer strefy. Nalezy podac liczbe z przedzialu (1-5)";
inline constexpr char kForwardZoneMessageTail[] = "\\n";

}  // namespace zazozo
