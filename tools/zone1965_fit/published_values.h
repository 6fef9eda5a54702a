// The published facts of the 1965 zones that the generator keeps exactly and
// fits around: the zone table, the coefficient rows and refinement
// coefficients that are known, the refinement scalars of all ten sets, and
// the refined coordinates at three points. Values are kept as the text in
// which they are published, so that the tables repeat them digit for digit.
#pragma once

#include <array>
#include <vector>

namespace zone1965_fit {

inline constexpr int kZoneCount = 5;
// Terms per output of a zone polynomial: pairs (i, j), 0 <= j <= i <= 5.
inline constexpr int kTermsPerOutput = 21;

struct ZoneRow {
  const char* latitude0;   // arc-seconds
  const char* longitude0;  // arc-seconds
  const char* X0;          // metres
  const char* Y0;          // metres
  const char* forward_c0;
  const char* forward_c21;
  const char* inverse_c0;
  const char* inverse_c21;
};

inline constexpr std::array<ZoneRow, kZoneCount> kZoneRows = {{
    {"182250", "75900", "5467000", "4637000", "5284750", "4561100", "-5284750", "-4561100"},
    {"190807", "77410", "5806000", "4603000", "5615193", "4525590", "-5615193", "-4525590"},
    {"192900", "61230", "5999000", "3501000", "5806100", "3439770", "-5806100", "-3439770"},
    {"186015", "60020", "5627000", "3703000", "5440985", "3642980", "-5440985", "-3642980"},
    {"180943", "68250", "870000", "237000", "689043.7692", "168750", "-689056.5718", "-168750"},
}};

// One known coefficient: its index in a zone's 42 (0..20 the first output,
// 21..41 the second) and its published text.
struct KnownCoefficient {
  int index;
  const char* value;
};

// Forward coefficients known per zone, besides c0 and c21 of the zone table.
inline const std::array<std::vector<KnownCoefficient>, kZoneCount> kKnownForward = {{
    {{1, "30.89464812"},
     {2, "-7.688180009e-10"},
     {3, "7.404265074e-07"},
     {4, "5.572722228e-13"},
     {5, "3.682546668e-05"},
     {22, "-6.20730614e-10"},
     {23, "19.65250981"},
     {24, "8.543672715e-13"},
     {25, "-0.0001157826526"},
     {26, "1.599582394e-13"}},
    {{1, "30.90720499"}, {23, "18.64497205"}},
    {{1, "30.91023591"}, {23, "18.39353193"}},
    {{1, "30.90020288"}, {23, "19.21330773"}},
    {{1, "30.89836486"}, {23, "19.80706327"}},
}};

// Inverse coefficients known per zone, besides c0 and c21 of the zone table.
inline const std::array<std::vector<KnownCoefficient>, kZoneCount> kKnownInverse = {{
    {{1, "0.03236806567"},
     {2, "-1.688173301e-12"},
     {3, "-2.510810247e-11"},
     {4, "-4.833485227e-16"},
     {5, "-3.086234878e-09"},
     {22, "-7.286016273e-11"},
     {23, "0.05088408575"},
     {24, "1.973201477e-16"},
     {25, "9.703409584e-09"},
     {26, "3.090304999e-15"}},
    {},
    {},
    {},
    {},
}};

// Scalars of a refinement set: degree N, scale S, input centre (U0, V0) and
// output centre (P0, Q0).
struct RefinementScalars {
  int degree;
  const char* scale;
  const char* U0;
  const char* V0;
  const char* P0;
  const char* Q0;
};

// Index [direction - 1][zone - 1].
inline constexpr std::array<std::array<RefinementScalars, kZoneCount>, 2> kRefinementScalars = {{
    {{
        {16, "3.16701285208058e-6", "5517488.50603", "4598889.1111", "5517488.53158",
         "4598889.14168"},
        {16, "3.66728860991941e-6", "5796241.28401", "4559496.86327", "5796241.21486",
         "4559496.99075"},
        {16, "3.76506426727652e-6", "5970419.49328", "3548547.30784", "5970419.3611",
         "3548547.29359"},
        {16, "3.38504778871894e-6", "5619707.60717", "3751470.35185", "5619707.74836",
         "3751470.26874"},
        {12, "4.68604484483043e-6", "908669.91787", "244104.09992", "908670.18005", "244104.06678"},
    }},
    {{
        {16, "3.16700906695084e-6", "5517488.53158", "4598889.14168", "5517488.50603",
         "4598889.1111"},
        {16, "3.66728281183833e-6", "5796241.21486", "4559496.99075", "5796241.28401",
         "4559496.86327"},
        {16, "3.76507921820784e-6", "5970419.3611", "3548547.29359", "5970419.49328",
         "3548547.30784"},
        {16, "3.38505646756076e-6", "5619707.74836", "3751470.26874", "5619707.60717",
         "3751470.35185"},
        {12, "4.6860488749539e-6", "908670.18005", "244104.06678", "908669.91787", "244104.09992"},
    }},
}};

// One known refinement coefficient A[i][j] and B[i][j].
struct KnownRefinementTerm {
  int i;
  int j;
  const char* A;
  const char* B;
};

// Index [direction - 1][zone - 1].
inline const std::array<std::array<std::vector<KnownRefinementTerm>, kZoneCount>, 2>
    kKnownRefinement = {{
        {{
            {{0, 0, "0.0193539931273024", "0.358936079010725"},
             {1, 0, "315754.537279187", "0.168909843307879"},
             {0, 1, "-1.38993070640004", "315754.558771577"},
             {2, 0, "-4.59116269931439", "-0.554597346058923"},
             {1, 1, "0.350568082511636", "-0.190392783225318"},
             {0, 2, "-0.217974074707465", "-5.02315602484321"},
             {16, 0, "-10649.6363336597", "-26370.3995541193"},
             {0, 16, "-3861.83699443616", "-4266.07358481396"}},
            {},
            {},
            {},
            {},
        }},
        {{
            {{0, 0, "-0.0193726745221114", "-0.359050173874956"},
             {1, 0, "315755.75275317", "-0.168964497118843"},
             {0, 1, "1.3903661936672", "315755.725269754"}},
            {},
            {},
            {},
            {},
        }},
    }};

// A point whose refined coordinates are published: the zone, the geodetic
// point in arc-seconds, and the refined X and Y in metres.
struct RefinedPoint {
  int zone;
  long double latitude_seconds;
  long double longitude_seconds;
  long double refined_X;
  long double refined_Y;
};

inline constexpr std::array<RefinedPoint, 3> kRefinedPoints = {{
    {1, 182250, 75900, 5466999.955L, 4637000.322L},  // the centre of zone 1
    {1, 183600, 79200, 5509108.073L, 4701335.831L},  // 51 N, 22 E
    {5, 180943, 68250, 869987.219L, 236999.947L},    // the centre of zone 5
}};

}  // namespace zone1965_fit
