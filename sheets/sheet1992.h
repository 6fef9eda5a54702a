// The 1992 topographic sheet scheme: the sheets of the international map of the
// world division on the GRS80 ellipsoid, as the 1992 system's topographic maps
// and the national sheet index name them, from 1:1 000 000 ("M-34") down to
// 1:5 000 ("M-34-87-C-b-1-1").
//
// | scale       | sheet           | division of its parent                       | written |
// |-------------|-----------------|----------------------------------------------|-------------------|
// | 1:1 000 000 | 4° × 6°         | band A–V (4° from the equator), column 1–60  | M-34 | | | | (6°
// from 180° W)                             |                   | | 1:500 000   | 2° × 3°         |
// 2 × 2 of the 1:1 000 000 sheet, A B / C D    | M-34-A            | | 1:100 000   | 20′ × 30′ | 12
// × 12 of the 1:1 000 000 sheet, 1–144 by   | M-34-87           | |             |                 |
// rows from the north-west                     |                   | | 1:50 000    | 10′ × 15′ | 2
// × 2 of the 1:100 000 sheet, A B / C D      | M-34-87-C         | | 1:25 000    | 5′ × 7′30″ | 2 ×
// 2, a b / c d                             | M-34-87-C-b       | | 1:10 000    | 2′30″ × 3′45″   |
// 2 × 2, 1 2 / 3 4                             | M-34-87-C-b-1     | | 1:5 000     | 1′15″ ×
// 1′52.5″ | 2 × 2, 1 2 / 3 4                             | M-34-87-C-b-1-1   |
//
// Every bound is a whole number of half arc-seconds and is computed from
// integer counts of that unit. The scheme covers the northern hemisphere from
// the equator to 88° N (bands A to V) all round the globe, with columns 6° wide
// in every band.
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
  std::int32_t scale;       // denominator: 1000000, 500000, 100000, 50000, 25000, 10000, 5000
  // Bounds in whole half arc-seconds (1° = 7200): latitude from the equator,
  // longitude from Greenwich (west negative), exact.
  std::int64_t south2, north2, west2, east2;
  // The same bounds in degrees of GRS80 latitude and longitude, each the
  // correctly rounded quotient of its integer count by 7200.
  double south, north, west, east;

  bool operator==(const Sheet1992&) const = default;
};

// The seven scale denominators of the scheme, from the coarsest.
inline constexpr std::array<std::int32_t, 7> kScales1992{1000000, 500000, 100000, 50000,
                                                         25000,   10000,  5000};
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
// 1:25 000 letter lower case, numbers without leading zeros).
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
// is a 1:500 000 sheet's); a 1:1 000 000 sheet has none.
std::optional<Sheet1992> Parent1992(const Sheet1992& sheet);

// The sheets whose designations extend this one's by one field, in numbering
// order: 144 1:100 000 sheets of a 1:1 000 000 sheet, four quarters of a 1:100 000
// sheet and below; none for a 1:500 000 or a 1:5 000 sheet. They tile the sheet.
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
