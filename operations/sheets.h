// Sheets of the 1965, 2000 and 1992 schemes as every front end sees them:
// decoded and named canonically, their outlines in any system, their families.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "operations/systems.h"

namespace ops {

// ---------------------------------------------------------------- sheets

enum class Scheme { k1965, k2000, k1992 };

std::string SchemeName(Scheme scheme);  // "1965", "2000", "1992"
std::optional<Scheme> ParseScheme(std::string_view name);
// The scheme a designation's form names (three digits first: 1965; a zone digit
// 5-8, "." and a three-digit row: 2000; a letter and "-": 1992), if any.
std::optional<Scheme> RecogniseScheme(std::string_view designation);
// The scale denominators of the scheme, coarsest first.
std::vector<std::int32_t> SchemeScales(Scheme scheme);

struct Sheet {
  Scheme scheme = Scheme::k2000;
  std::string designation;  // canonical form
  std::int32_t zone = 0;    // 1965: 1..5; 2000: 5..8; 1992: 0
  std::int32_t scale = 0;
  // Bounds in the sheet's own system: Xmin, Ymin, Xmax, Ymax in metres, or for
  // the 1992 scheme south, west, north, east in degrees.
  double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
};

struct DecodeResult {
  bool ok = false;
  Sheet sheet;
  std::string reason;  // Polish, when !ok
};

// Decodes a designation of the scheme; surrounding blanks are ignored.
DecodeResult DecodeSheet(Scheme scheme, const std::string& designation);
// The 1992 sheet a file's name carries, as GUGiK names its tiles:
// "75026_1096632_M-33-45-D-c-1-3-1-2.laz", "N-34-130-D-d-2-3-2.asc",
// "…/N-34-130-D-d-2-3-2_RGB.tif". Folders are left out; the name is read as
// words of letters, digits and "-" (any other character separates them), and
// the one word that decodes as a 1992 designation names the sheet. Not ok,
// with a Polish reason, when no word does (the reason of the first word that
// looked like one but did not decode is added) or when two words name
// different sheets.
DecodeResult DesignationInFileName(std::string_view path);
// DecodeSheet that raises gis::Error with the reason.
Sheet SheetOrThrow(Scheme scheme, const std::string& designation);

// The system in which the sheet's edges are straight.
System OwnSystem(const Sheet& sheet);
// The plane in which areas of the sheet are measured: its own plane, the 1992
// plane for a 1992 sheet.
System MeasureSystem(const Sheet& sheet);

// The closed outline (first vertex repeated last), south-west, south-east,
// north-east, north-west, in system `to`; edges densified where `to` is not
// the sheet's own system.
std::vector<Point> Outline(const Sheet& sheet, const System& to,
                           const TransformOptions& options = {});

struct Family {
  std::optional<Sheet> parent;
  std::vector<Sheet> children;    // every division of the sheet, row by row from the north-west
  std::vector<Sheet> neighbours;  // N, NE, E, SE, S, SW, W, NW; those outside the grid left out
  // Where each neighbour lies ("N", "NE", ... "NW"), by the step that reached
  // it (so a neighbour across 180 degrees keeps its side).
  std::vector<std::string> directions;
};
Family FamilyOf(const Sheet& sheet);

}  // namespace ops
