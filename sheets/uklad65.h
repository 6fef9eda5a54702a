// The sheet-designation service: map-sheet designations of the Polish 1965
// system (zones 1 to 5), the 2000 system and three auxiliary schemes, decoded
// into the plane coordinates that bound the sheet and encoded from a point and
// a scale denominator.
//
// Conventions of every operation below unless it says otherwise:
// - coordinates are metres, X the northing and Y the easting, in the plane of
//   the scheme's system;
// - a sheet is four caller-owned outputs in the order Xmin (south edge), Ymin
//   (west edge), Xmax (north edge), Ymax (east edge); a sheet holds a point
//   when Xmin < X <= Xmax and Ymin <= Y < Ymax, so a point on a grid line
//   belongs to the sheet south of a horizontal line and east of a vertical one;
// - a scale is the denominator (500 for 1:500), a 32-bit signed integer; a
//   scale between two of the scheme's scales gets the sheet of the finer one;
// - decodings return false when the text is no designation, leaving the
//   outputs as far as they had written them; encodings never fail: they return
//   the empty text where they cannot name a sheet that holds the point;
// - every operation is a pure function of its arguments and constant tables:
//   no messages, no state. Results are exact: every bound is a whole number of
//   metres.
#pragma once

#include <cstdint>
#include <string>

#include "platform/convert.h"

namespace uklad65 {

// 1-5: the 1965 zones; 6: the 1:1 000 000 sheet; 7: the 2000 system;
// 8: the hemisphere/quarter scheme; 9: the letter scheme. Others name none.
using SheetSystem = std::int32_t;

// SheetBoundsFromDesignation: the decoding dispatcher.
//   system                  in   1-5: the 1965 decoding (the zone is the
//                                designation's first digit, not the code);
//                                7: the 2000 decoding; any other code
//                                returns false and leaves the outputs alone.
//   designation             in   the text, e.g. "343.441.254.2".
//   Xmin, Ymin, Xmax, Ymax  out  the sheet, when it returns true.
// Throws platform::ConvertError ("'%s' is not a valid integer value") where the
// scheme's grammar needs a digit and the text has ended or holds a "."; it
// catches nothing.
bool SheetBoundsFromDesignation(SheetSystem system, const std::string& designation, double& Xmin,
                                double& Ymin, double& Xmax, double& Ymax);
// DesignationFromPoint: the encoding dispatcher.
//   system  in  1-5: the 1965 encoding in that zone; 6, 7, 8, 9: the scheme's
//               encoding; any other code gives the empty text.
//   scale   in  denominator.
//   X, Y    in  metres (scheme 6: the 1992 system).
// Returns the designation, or the empty text.
std::string DesignationFromPoint(SheetSystem system, std::int32_t scale, double X, double Y);

// SheetBoundsFromDesignation1965: decodes a 1965 designation, zone digit 1-5,
// row and column digits, then "." and quadrants down to 1:10 000, then "." and
// either a 1:5 000 quadrant or a 1:2 000 cell 01-25 followed by a 1:1 000
// quadrant and "." and a 1:500 quadrant ("343.441.254.2"). A 1:10 000
// designation may end in its ".".
//   designation             in   the text.
//   Xmin, Ymin, Xmax, Ymax  out  the sheet; on false, partly written or not.
// Returns false for an empty text, a character other than a digit or ".", a
// zone, quadrant or cell out of range, a missing "." or a trailing character.
// Throws platform::ConvertError where a digit is required and the text has
// ended or holds a ".".
bool SheetBoundsFromDesignation1965(const std::string& designation, double& Xmin, double& Ymin,
                                    double& Xmax, double& Ymax);
// DesignationFromPoint1965: the designation of the sheet of the scale that
// holds the point, in the zone's grid (any X, Y; the zone is not checked
// against the point). Scales 100000 and above give the 1:100 000 sheet,
// exactly 5000 the 1:5 000 sheet, every other scale from 2000 to 9999 the
// 1:2 000 sheet, and 0 or a negative scale the 1:500 sheet.
//   zone   in  1..5; any other gives the empty text.
//   scale  in  denominator.
//   X, Y   in  metres, 1965 zone coordinates.
// Returns the empty text also where the point's row or column lies outside
// 0-9, which one digit cannot write.
std::string DesignationFromPoint1965(std::int32_t zone, std::int32_t scale, double X, double Y);
// QuadrantStep1965: reads the first character of remaining as a quadrant digit
// (1 north-west, 2 north-east, 3 south-west, 4 south-east) and narrows the
// running sheet to that quadrant.
//   remaining               in/out  the rest of the designation; the digit is
//                                   consumed.
//   dX, dY                  in      the quadrant's size, metres.
//   Xmin, Ymin, Xmax, Ymax  in/out  the running sheet (Xmax and Ymin are read).
// Returns false, changing no bound, for a digit outside 1-4. Throws
// platform::ConvertError when remaining is empty or begins with ".".
bool QuadrantStep1965(std::string& remaining, double dX, double dY, double& Xmin, double& Ymin,
                      double& Xmax, double& Ymax);
// FloorInt: the largest integer not greater than x (2.7 -> 2, -0.3 -> -1),
// held at the 32-bit limits where the floor lies beyond them; a value that is
// not a number gives the lowest 32-bit integer.
std::int32_t FloorInt(double x);
// SheetSize1965: the sheet size of a 1965 scale, dX by dY in metres (out): 500
// -> 250 x 400, 1000 -> 500 x 800, 2000 -> 1000 x 1600, 5000 -> 2500 x 4000,
// 10000 -> 5000 x 8000, 25000 -> 10000 x 16000, any other scale 20000 x 32000
// (the 1:50 000 size).
void SheetSize1965(std::int32_t scale, double& dX, double& dY);
// ZoneDistortion1965: the zone's distortion value of the point, a quadratic in
// its distance (kilometres) from the zone's centre (zone 5: from the line
// Y = 237 000 m), or 0 where the value's magnitude exceeds 300 (outside the
// zone: beyond about 285.4-285.9 km from the centre in zones 1 to 4, 160.03 km
// from the line in zone 5) or the zone is not 1 to 5.
//   zone  in  1..5.
//   X, Y  in  metres.
double ZoneDistortion1965(std::int32_t zone, double X, double Y);
// ZoneOfPoint1965: the 1965 zone of a point given as a number pair: among the
// zones 1 to 5 whose distortion test accepts the point, the first whose sheet
// grid (its 10 × 10 sheets of 1:100 000) holds it; the first accepting zone
// where no accepting zone's grid holds it; 0 where no zone accepts it. The
// acceptance discs reach beyond the grids (zone 1 accepts pairs up to
// X ≈ 5 740 000 m, its grid ends at 5 680 000 m), so the grid decides where
// two zones accept a point.
//   X, Y  in  metres.
std::int32_t ZoneOfPoint1965(double X, double Y);
// GridHoldsPoint1965: true when the zone's sheet grid holds the point, so that
// DesignationFromPoint1965 names a sheet for it; false for a zone not 1 to 5.
bool GridHoldsPoint1965(std::int32_t zone, double X, double Y);

// SheetBoundsFromDesignation2000: decodes a 2000 designation: zone digit 5-8,
// ".", a three-digit row, ".", a two-digit column (one digit where nothing
// follows), then optionally "." and a 1:5000 quadrant, or a 1:2000 cell 01-25
// followed by "." and a 1:1000 quadrant and "." and a 1:500 quadrant
// ("7.209.22.23.3.2"). A single trailing "." after the column is accepted.
//   designation             in   the text.
//   Xmin, Ymin, Xmax, Ymax  out  the sheet; on false, partly written or not.
// Returns false for text that does not follow that grammar, and for a sheet
// that is not on the zone's grid: rows 0-999 all are, but a sheet whose west
// edge lies past the zone's end (Y >= (zone + 1) * 1 000 000) is not, so
// columns 84-99 are refused at every level, and so are the sub-sheets of
// column 83 east of the zone's end. The sheets accepted are exactly those
// DesignationFromPoint2000 names. Throws platform::ConvertError where the zone
// digit, the 1:5000 quadrant, the cell number or a quadrant after the cell is
// a "." or missing (not for a column past the zone's end, which is refused
// before any later field is read).
bool SheetBoundsFromDesignation2000(const std::string& designation, double& Xmin, double& Ymin,
                                    double& Xmax, double& Ymax);
// DesignationFromPoint2000: the designation of the sheet of the scale that
// holds the point. Scales above 5000 give the 1:10 000 sheet, exactly 5000 the
// 1:5000 sheet, 2000 to 4999 the 1:2000 sheet, 1000 to 1999 the 1:1000 sheet
// and lower scales the 1:500 sheet. The row is written with three digits and
// the column with two, so every designation written decodes back.
//   Scale  in  denominator.
//   X, Y   in  metres, 2000 system; the zone is the millions digit of Y (5-8).
// Returns the empty text where no zone 5-8 holds Y or the point lies outside
// the zone's grid (X up to 4 920 000 or above 9 920 000, or Y west of the
// zone's first column at zone * 1 000 000 + 332 000).
std::string DesignationFromPoint2000(std::int32_t Scale, double X, double Y);

// DesignationFromPointMillion: the international 1:1 000 000 sheet, "M33" to
// "N35", of a 1992-system point, from its WGS84 latitude and longitude (packed
// as TransformCoordinates gives them).
//   Scale  in  not used.
//   X, Y   in  metres, 1992 system.
// Returns the empty text outside the sheets over Poland (48-56 N, 12-30 E) or
// where the transformation gives no point.
std::string DesignationFromPointMillion(std::int32_t Scale, double X, double Y);
// DesignationFromPointQuarter: the hemisphere/quarter scheme of a plane with
// its origin at (0, 0): the sheet number 1-25 in its block, a blank, "N" or "S"
// with the 1500-m band range, "O" or "W" with the 2000-m band range
// ("9 N1-2O1-2"). Scales 1000, 2000 and 5000 group 2, 4 and 10 bands into a
// block; any other scale one.
//   Scale  in  denominator.
//   X, Y   in  metres.
// Returns the empty text where a band number does not fit in 32 bits or the
// point is not a number.
std::string DesignationFromPointQuarter(std::int32_t Scale, double X, double Y);
// DesignationFromPointLetter: the letter scheme: the number 50 a + b of the
// 1:2000 sheet (1000 x 1600 m, rows a and columns b counted outward from
// X = -53000, Y = 329600), then for scales below 2000 the 1:1000 letter "A"-"D"
// and below 1000 the 1:500 suffix "-1" to "-4" ("1070D-3").
//   Scale  in  denominator.
//   X, Y   in  metres.
// Returns the empty text where the sheet's row or column does not fit in 32
// bits or the point is not a number.
std::string DesignationFromPointLetter(std::int32_t Scale, double X, double Y);
// SheetSizeQuarter: the sheet size of the quarter scheme, dX by dY in metres
// (out): 1000 -> 600 x 800, 2000 -> 1200 x 1600, 5000 -> 3000 x 4000, any
// other scale 300 x 400.
void SheetSizeQuarter(std::int32_t Scale, double& dX, double& dY);
// BandRangeText: the bands of the block that holds band n (n >= 1): for scales
// 1000, 2000 and 5000 (2, 4 and 10 bands a block) "first-last", e.g. "1-2",
// for any other scale n alone.
std::string BandRangeText(std::int32_t n, std::int32_t Scale);

}  // namespace uklad65
