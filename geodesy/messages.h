// Fixed texts that several operations of the geodetic library show through
// platform::ShowMessage.
#pragma once

namespace zazozo {

// Shown when an iteration does not converge (geocentric-to-geodetic conversion,
// inverse Gauss-Krueger projection); the operation then writes no result.
inline constexpr char kConversionFailureMessage[] = "Przeliczenie niemożliwe (punkt spoza strefy?)";

}  // namespace zazozo
