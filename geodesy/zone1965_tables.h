// Internal tables of the 1965 zones, each kept as data in a generated source
// file of its own (tools/zone1965_fit/regenerate.sh writes them):
// zone1965_polynomials.cpp holds the zone frames and the coefficients of the
// degree-5 polynomials of both directions, zone1965_refinement_tables.cpp the
// ten refinement sets. Anyone who holds the complete official tables may put
// them in these files and rebuild.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace zazozo::zone1965 {

// Zones 1 to 5.
inline constexpr int kZoneCount = 5;
// Terms of one output of a zone polynomial: the pairs (i, j), 0 <= j <= i <= 5.
inline constexpr int kTermsPerOutput = 21;
// Coefficients of one zone and direction: the first output's 21, then the second's.
inline constexpr int kCoefficientsPerZone = 2 * kTermsPerOutput;

// A zone's centre and origin.
struct ZoneFrame {
  double Latitude0;   // phi0, arc-seconds
  double Longitude0;  // lambda0, arc-seconds
  double X0;          // metres, northing
  double Y0;          // metres, easting
};

extern const std::array<ZoneFrame, kZoneCount> kZoneFrames;
// Zone z's 42 coefficients start at (z - 1) * kCoefficientsPerZone.
extern const std::array<double, kZoneCount * kCoefficientsPerZone> kForwardCoefficients;
extern const std::array<double, kZoneCount * kCoefficientsPerZone> kInverseCoefficients;

// Entries of a coefficient triangle of degree N: the (i, j) with i + j <= N.
constexpr int TriangleSize(int N) {
  return (N + 1) * (N + 2) / 2;
}

// One refinement set: output = (P0, Q0) + sum of A[i][j] u^i v^j (B for the
// second output), u = (XIn - U0) S, v = (YIn - V0) S.
struct RefinementSet {
  std::int32_t N;                  // degree
  long double S;                   // scale, per metre
  long double U0, V0;              // input centre, metres
  long double P0, Q0;              // output centre, metres
  std::span<const long double> A;  // (i, j) in the order i = 0..N, j = 0..N-i
  std::span<const long double> B;  // likewise
};

// Indexed [Direction - 1][Zone - 1].
extern const std::array<std::array<RefinementSet, kZoneCount>, 2> kRefinementSets;

}  // namespace zazozo::zone1965
