// The 1992 topographic sheet scheme: the sheets of the international map of the
// world division on the GRS80 ellipsoid, as the 1992 system's topographic maps,
// the national sheet index and GUGiK's tiles name them, from 1:1 000 000
// ("M-34") down to 1:1250 ("M-34-87-C-b-1-1-2-3").
//
// Scale         Sheet              Division of its parent                     Written
// 1:1 000 000   4° × 6°            band A–V (4° from the equator),            M-34
//                                  column 1–60 (6° from 180° W)
// 1:500 000     2° × 3°            2 × 2 of 1:1 000 000, A B / C D            M-34-A
// 1:250 000     1° × 1°30′         2 × 2 of 1:500 000, a b / c d              M-34-A-a
// 1:100 000     20′ × 30′          12 × 12 of 1:1 000 000, 1–144 by rows      M-34-87
// 1:50 000      10′ × 15′          2 × 2 of 1:100 000, A B / C D              M-34-87-C
// 1:25 000      5′ × 7′30″         2 × 2, a b / c d                           M-34-87-C-b
// 1:10 000      2′30″ × 3′45″      2 × 2, 1 2 / 3 4                           M-34-87-C-b-1
// 1:5 000       1′15″ × 1′52.5″    2 × 2, 1 2 / 3 4                           M-34-87-C-b-1-1
// 1:2 500       37.5″ × 56.25″     2 × 2, 1 2 / 3 4                           M-34-87-C-b-1-1-2
// 1:1 250       18.75″ × 28.125″   2 × 2, 1 2 / 3 4                           M-34-87-C-b-1-1-2-3
//
// The 1:250 000 level is the 2012 regulation's quarter of the 1:500 000
// sheet. The 1:2500 sheet is the quarter of the 1:5000 sheet by which GUGiK
// names its orthophoto and elevation modules; the 1:1250 sheet, one quarter
// further, names its LiDAR point cloud tiles (GUGiK's tables sometimes call
// that level "1:1000"; the scale here is the one the halving gives).
//
// Every bound is a whole number of eighths of an arc-second and is computed
// from integer counts of that unit. The scheme covers the northern hemisphere
// from the equator to 88° N (bands A to V) all round the globe, with columns
// 6° wide in every band.
//
// Edge rule, as in our other schemes: a point on a parallel belongs to the sheet
// south of it, a point on a meridian to the sheet east of it (south < latitude
// ≤ north, west ≤ longitude < east). For points given in degrees it holds
// exactly: the cell is found by exact arithmetic on the degree value.
//
// Failure is a result: decoding returns a Polish reason, encoding the empty
// text or an empty optional. Nothing here throws for any input or shows a
// message.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace uklad65 {

// One sheet of the 1992 scheme.
struct Sheet1992 {
  std::string designation;  // canonical form, e.g. "M-34-87-C-b-1-1"
  std::int32_t scale;       // denominator, one of kScales1992
  // Bounds in whole eighths of an arc-second (1° = 28800): latitude from the
  // equator, longitude from Greenwich (west negative), exact.
  std::int64_t south8, north8, west8, east8;
  // The same bounds in degrees of GRS80 latitude and longitude, each the
  // correctly rounded quotient of its integer count by 28800.
  double south, north, west, east;

  bool operator==(const Sheet1992&) const = default;
};

// The scale denominators of the scheme, from the coarsest (1:250 000 is
// coarser than 1:100 000 but divides the 1:500 000 sheet, not the 1:1 000 000).
inline constexpr std::array<std::int32_t, 10> kScales1992{1000000, 500000, 250000, 100000, 50000,
                                                          25000,   10000,  5000,   2500,   1250};
bool IsScale1992(std::int32_t scale);

// What decoding a designation came to: the sheet when ok, else a reason in
// Polish (and a default sheet).
struct Sheet1992Decoding {
  bool ok;
  Sheet1992 sheet;
  std::string reason;
};

// Accepts any letter case (the position decides the level), leading zeros in
// the column and the 1:100 000 number, and surrounding blanks; the sheet holds
// the canonical designation (band and 1:500 000 / 1:50 000 letters upper case,
// 1:250 000 / 1:25 000 letters lower case, numbers without leading zeros).
Sheet1992Decoding DecodeSheet1992(std::string_view designation);

// Encoding. latitude and longitude in degrees (GRS80); X (northing) and Y
// (easting) in metres of the 1992 plane. Empty (or nullopt) when the scale is not
// one of kScales1992, the point is not finite, its latitude is not in
// (0°, 88°] (a point on the equator belongs to the southern hemisphere), its
// longitude is outside [-180°, 180°] (180° itself is the meridian where column 1
// begins), or a plane point lies outside the 1992 system's area (its longitude
// not less than 6° from 19° E).
std::string DesignationFromGeodetic1992(std::int32_t scale, double latitude, double longitude);
std::string DesignationFromPoint1992(std::int32_t scale, double X, double Y);
std::optional<Sheet1992> SheetFromGeodetic1992(std::int32_t scale, double latitude,
                                               double longitude);
std::optional<Sheet1992> SheetFromPoint1992(std::int32_t scale, double X, double Y);

// A point of the 1992 plane, metres: X northing, Y easting.
struct PlanePoint1992 {
  double X, Y;
  bool operator==(const PlanePoint1992&) const = default;
};

// True when the whole sheet lies in the 1992 system's area, where it has 1992
// coordinates: strictly between 13° E and 25° E (the projection refuses those
// two meridians themselves).
bool InArea1992(const Sheet1992& sheet);

// The sheet's corners in the 1992 plane in the order south-west, south-east,
// north-east, north-west (counter-clockwise with north up and east to the
// right); nullopt when the sheet is not wholly in the 1992 area.
std::optional<std::array<PlanePoint1992, 4>> Corners1992(const Sheet1992& sheet);

// The sheet's outline in the 1992 plane: a closed ring (the last point repeats
// the first) starting at the south-west corner in the order of Corners1992, each
// edge divided into equal parts of latitude or longitude, as many as make the
// parts no longer than `step` metres (at most 100 000 parts per edge; a step
// that is not a positive number gives the corners alone). Empty when the sheet
// is not wholly in the 1992 area.
std::vector<PlanePoint1992> Outline1992(const Sheet1992& sheet, double step);

// The family of a sheet. The parent is the sheet whose designation this one's
// extends by one field: a 1:100 000 sheet's parent is its 1:1 000 000 sheet (as
// is a 1:500 000 sheet's), a 1:250 000 sheet's its 1:500 000 sheet; a
// 1:1 000 000 sheet has none.
std::optional<Sheet1992> Parent1992(const Sheet1992& sheet);

// The sheets whose designations extend this one's by one field, in numbering
// order: 144 1:100 000 sheets of a 1:1 000 000 sheet, four quarters of a
// 1:500 000 sheet, of a 1:100 000 sheet and below; none for a 1:250 000 or a
// 1:1250 sheet. They tile the sheet.
std::vector<Sheet1992> Children1992(const Sheet1992& sheet);

// Every sheet of a scale at least as fine as the sheet's own that lies in it,
// by rows from the north-west (west to east, then southward): e.g. the four
// 1:500 000 sheets of a 1:1 000 000 sheet, or the 36 1:100 000 sheets of a
// 1:500 000 sheet. Empty when the scale is unknown or coarser than the sheet's.
std::vector<Sheet1992> SheetsWithin1992(const Sheet1992& sheet, std::int32_t scale);

// The eight directions around a sheet, clockwise from the north.
enum class Direction1992 { North, NorthEast, East, SouthEast, South, SouthWest, West, NorthWest };

// The sheet of the same scale that touches this one in a direction, across
// 1:1 000 000 edges if need be. Columns wrap round the 180° meridian (column 60
// and column 1 are neighbours); beyond the equator and beyond 88° N there is
// no sheet (nullopt).
std::optional<Sheet1992> Neighbour1992(const Sheet1992& sheet, Direction1992 direction);

// The neighbours that exist, in the order of Direction1992 (north, north-east,
// east, south-east, south, south-west, west, north-west): eight, or five for a
// sheet on the equator or on 88° N.
std::vector<Sheet1992> Neighbours1992(const Sheet1992& sheet);

}  // namespace uklad65
