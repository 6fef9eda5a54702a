/*
 * Works out the sheet grids of the 1965 and 2000 schemes from sheet sizes and a fixed table of
 * which scale divides which. Sizes come from local constants for 1:100 000 and 1:50 000 and from
 * uklad65::SheetSize1965 below that. MakeSheet is the one place bounds become a named sheet: it
 * encodes the centre and keeps the name only if decoding it gives back exactly the same bounds.
 * TopSheets, ForEachChild and Within list sheets row by row, north first. 1992 sheets, which are
 * in degrees, are handled by the uklad65 1992 functions and converted through From1992 and To1992.
 */
#include "operations/scheme_grid.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "sheets/uklad65.h"

namespace ops::grid {
namespace {

// The 1:100 000 and 1:50 000 sheets of the 1965 scheme; the sheet service's
// size table starts below them.
constexpr double k100000Height = 40000, k100000Width = 64000;
// Each side is half the 1:100 000 side (40000/20000, 64000/32000), so a 1:100 000 sheet holds 2 ×
// 2 sheets of 1:50 000.
constexpr double k50000Height = 20000, k50000Width = 32000;
// The 2000 scheme's 1:10 000 grid: origin of rows, offset of columns within a
// zone, and how many rows and columns its designations can write.
constexpr double k2000GridSouth = 4920000;
// The western edge of zone z's grid is z × k2000ZoneStep + k2000GridWestOffset, so zone 7 starts
// at 7 332 000.
constexpr double k2000GridWestOffset = 332000;
constexpr double k2000ZoneStep = 1000000;
constexpr std::int32_t k2000Rows = 1000, k2000Columns = 100;
// Rows and columns of 1:100 000 sheets a 1965 designation can write.
constexpr std::int32_t k1965Rows = 10, k1965Columns = 10;

// Linear search of the scheme's scale list; a scale missing from it is treated as unknown
// everywhere below.
bool HasScale(Scheme scheme, std::int32_t scale) {
  for (const std::int32_t s : SchemeScales(scheme)) {
    if (s == scale) return true;
  }
  return false;
}

// The 2000 encoder takes no zone, so a point must already lie in the intended zone; SheetAt checks
// this before calling.
std::string Encode(Scheme scheme, std::int32_t zone, std::int32_t scale, double X, double Y) {
  return scheme == Scheme::k1965 ? uklad65::DesignationFromPoint1965(zone, scale, X, Y)
                                 : uklad65::DesignationFromPoint2000(scale, X, Y);
}

}  // namespace

// The scale must be in SchemeScales, so the 2000 scheme gets no 1:100 000 or 1:50 000 size even
// though those branches exist. The 1992 scheme has no metric sizes here.
bool SheetSize(Scheme scheme, std::int32_t scale, double& dX, double& dY) {
  if (scheme == Scheme::k1992 || !HasScale(scheme, scale)) return false;
  if (scale == 100000) {
    dX = k100000Height, dY = k100000Width;
  } else if (scale == 50000) {
    dX = k50000Height, dY = k50000Width;
  } else {
    uklad65::SheetSize1965(scale, dX, dY);
  }
  return true;
}

// Exact comparison of doubles: the heights passed in are differences of bounds built from the same
// whole-metre sizes. Example: 1965, height 20000 returns 50000. Scales are tried coarsest first.
std::int32_t ScaleOfHeight(Scheme scheme, double height) {
  for (const std::int32_t scale : SchemeScales(scheme)) {
    double dX = 0, dY = 0;
    if (SheetSize(scheme, scale, dX, dY) && dX == height) return scale;
  }
  return 0;
}

// For 1992, 1:500 000 and 1:100 000 both divide 1:1 000 000. For 1965 and 2000, 1:5000 and 1:2000
// both divide 1:10 000, and 1:10 000 is the top of the 2000 scheme (0) but continues up to 1:100
// 000 in 1965.
std::int32_t ParentScale(Scheme scheme, std::int32_t scale) {
  if (scheme == Scheme::k1992) {
    switch (scale) {
      case 500000:
      case 100000:
        return 1000000;
      case 250000:
        return 500000;
      case 50000:
        return 100000;
      case 25000:
        return 50000;
      case 10000:
        return 25000;
      case 5000:
        return 10000;
      case 2500:
        return 5000;
      case 1250:
        return 2500;
      default:
        return 0;
    }
  }
  switch (scale) {
    case 50000:
      return scheme == Scheme::k1965 ? 100000 : 0;
    case 25000:
      return scheme == Scheme::k1965 ? 50000 : 0;
    case 10000:
      return scheme == Scheme::k1965 ? 25000 : 0;
    case 5000:
    case 2000:
      return 10000;
    case 1000:
      return 2000;
    case 500:
      return 1000;
    default:
      return 0;
  }
}

// Inverts ParentScale by scanning the scheme's scales, so children come coarsest first: 1965,
// 10000 gives {5000, 2000}.
std::vector<std::int32_t> ChildScales(Scheme scheme, std::int32_t scale) {
  std::vector<std::int32_t> children;
  for (const std::int32_t s : SchemeScales(scheme)) {
    if (ParentScale(scheme, s) == scale) children.push_back(s);
  }
  return children;
}

std::vector<std::int32_t> PathTo(Scheme scheme, std::int32_t scale) {
  std::vector<std::int32_t> path;
  // Each parent goes in front, giving top-down order: 1965, 1000 walks
  // 1000→2000→10000→25000→50000→100000 and returns them reversed.
  for (std::int32_t s = scale; s != 0; s = ParentScale(scheme, s)) path.insert(path.begin(), s);
  return path;
}

Sheet MakeSheet(Scheme scheme, std::int32_t zone, std::int32_t scale, double Xmin, double Ymin) {
  Sheet sheet;
  sheet.scheme = scheme;
  sheet.zone = zone;
  sheet.scale = scale;
  double dX = 0, dY = 0;
  SheetSize(scheme, scale, dX, dY);
  sheet.xmin = Xmin;
  sheet.ymin = Ymin;
  sheet.xmax = Xmin + dX;
  sheet.ymax = Ymin + dY;
  // The centre names the sheet; the name must decode back to these bounds.
  std::string name = Encode(scheme, zone, scale, Xmin + dX / 2, Ymin + dY / 2);
  double b0 = 0, b1 = 0, b2 = 0, b3 = 0;
  bool same = false;
  // Equality must be exact, and a ConvertError during decoding leaves `same` false. Either way the
  // sheet keeps an empty designation.
  try {
    same = uklad65::SheetBoundsFromDesignation(scheme == Scheme::k1965 ? zone : 7, name, b0, b1, b2,
                                               b3) &&
           b0 == sheet.xmin && b1 == sheet.ymin && b2 == sheet.xmax && b3 == sheet.ymax;
  } catch (const platform::ConvertError&) {
  }
  // An empty designation marks a sheet the scheme cannot name. FamilyOf drops such children, and
  // DecodeSheet replaces the name with the input text.
  if (same) sheet.designation = std::move(name);
  return sheet;
}

// A 1992 sheet keeps degrees in the metric fields: latitude in xmin/xmax, longitude in ymin/ymax,
// with zone 0.
Sheet From1992(const uklad65::Sheet1992& s) {
  Sheet sheet;
  sheet.scheme = Scheme::k1992;
  sheet.designation = s.designation;
  sheet.zone = 0;
  sheet.scale = s.scale;
  sheet.xmin = s.south;
  sheet.ymin = s.west;
  sheet.xmax = s.north;
  sheet.ymax = s.east;
  return sheet;
}

uklad65::Sheet1992 To1992(const Sheet& sheet) {
  // Rebuilt from the designation alone, so the bounds are not consulted.
  return uklad65::DecodeSheet1992(sheet.designation).sheet;
}

std::vector<Sheet> Within(const Sheet& sheet, std::int32_t scale) {
  std::vector<Sheet> sheets;
  if (sheet.scheme == Scheme::k1992) {
    for (const auto& s : uklad65::SheetsWithin1992(To1992(sheet), scale)) {
      sheets.push_back(From1992(s));
    }
    return sheets;
  }
  // ForEachChild divides by the size of `scale`, not of a direct child, so any finer scale works.
  // Example: 1:100 000 with 50000 gives 2 rows × 2 columns.
  ForEachChild(sheet, scale, [&](const Sheet& s) { sheets.push_back(s); });
  return sheets;
}

std::vector<Sheet> TopSheets(Scheme scheme, std::int32_t zone, double aMin, double bMin,
                             double aMax, double bMax) {
  std::vector<Sheet> sheets;
  if (scheme == Scheme::k1992) {
    // 4 x 6 degree sheets from the equator and from 180 W, bands A to V (to 88 N).
    constexpr double kBand = 4, kColumn = 6, kNorthmost = 88;
    // Band = floor(latitude/4), clamped to 0..21. Column = floor((longitude+180)/6), clamped to
    // 0..59. Example: 52.2, 21.0 gives band 13 and column 33, queried at its centre (54, 21). An
    // envelope wholly outside leaves first above last, so no sheet is produced.
    const double firstBand = std::max(0.0, std::floor(aMin / kBand));
    const double lastBand = std::min(kNorthmost / kBand - 1, std::floor(aMax / kBand));
    const double firstColumn = std::max(0.0, std::floor((bMin + 180) / kColumn));
    const double lastColumn = std::min(59.0, std::floor((bMax + 180) / kColumn));
    // Bands run downward so the northernmost row comes first, matching the other schemes' order.
    for (double band = lastBand; band >= firstBand; --band) {
      for (double column = firstColumn; column <= lastColumn; ++column) {
        const auto s = uklad65::SheetFromGeodetic1992(1000000, (band + 0.5) * kBand,
                                                      (column + 0.5) * kColumn - 180);
        if (s) sheets.push_back(From1992(*s));
      }
    }
    return sheets;
  }
  const TopGrid top = TopGridOf(scheme, zone);
  auto index = [](double value, double origin, double size) {
    return std::floor((value - origin) / size);
  };
  // Row and column indices are floor((value − origin)/cell), clamped to the grid. Example (1965):
  // 85 000 m north of top.south gives row 2.
  const double firstRow = std::max(0.0, index(aMin, top.south, top.dX));
  const double lastRow = std::min(top.rows - 1.0, index(aMax, top.south, top.dX));
  const double firstColumn = std::max(0.0, index(bMin, top.west, top.dY));
  const double lastColumn = std::min(top.columns - 1.0, index(bMax, top.west, top.dY));
  // r descending puts the north row first; each cell's south-west corner goes to MakeSheet for its
  // name.
  for (double r = lastRow; r >= firstRow; --r) {
    for (double c = firstColumn; c <= lastColumn; ++c) {
      sheets.push_back(
          MakeSheet(scheme, zone, top.scale, top.south + r * top.dX, top.west + c * top.dY));
    }
  }
  return sheets;
}

std::optional<Sheet> SheetAt(Scheme scheme, std::int32_t zone, std::int32_t scale, double X,
                             double Y) {
  // The zone is the millions digit of the easting: Y = 7 450 000 passes only for zone 7.
  if (scheme == Scheme::k2000 && std::floor(Y / k2000ZoneStep) != zone) return std::nullopt;
  const std::string name = Encode(scheme, zone, scale, X, Y);
  if (name.empty()) return std::nullopt;
  // Returns the decoded sheet, so the bounds are the grid's own and not derived from the point.
  // The zone check rejects a name that decodes into another zone.
  DecodeResult decoded = DecodeSheet(scheme, name);
  if (!decoded.ok || decoded.sheet.zone != zone) return std::nullopt;
  return decoded.sheet;
}

void ForEachChild(const Sheet& sheet, std::int32_t childScale,
                  const std::function<void(const Sheet&)>& visit) {
  double dX = 0, dY = 0;
  if (!SheetSize(sheet.scheme, childScale, dX, dY)) return;
  // lround absorbs floating-point error in the ratio of sides. Example: 40000/20000 gives 2 rows.
  const auto rows = static_cast<std::int32_t>(std::lround((sheet.xmax - sheet.xmin) / dX));
  const auto columns = static_cast<std::int32_t>(std::lround((sheet.ymax - sheet.ymin) / dY));
  for (std::int32_t r = 0; r < rows; ++r) {
    for (std::int32_t c = 0; c < columns; ++c) {
      // Corners are measured down from xmax so row 0 is the north row. Unnamed children are still
      // passed to `visit`.
      visit(MakeSheet(sheet.scheme, sheet.zone, childScale, sheet.xmax - (r + 1) * dX,
                      sheet.ymin + c * dY));
    }
  }
}

TopGrid TopGridOf(Scheme scheme, std::int32_t zone) {
  if (scheme == Scheme::k1965) {
    // The zone's grid origin is the north-west corner of its sheet in row 0, column 0.
    double Xmin = 0, Ymin = 0, Xmax = 0, Ymax = 0;
    // The row 0, column 0 sheet of zone z is named z followed by "00", e.g. "100" for zone 1. Its
    // top edge minus ten sheet heights gives the grid's south.
    uklad65::SheetBoundsFromDesignation1965(std::to_string(zone) + "00", Xmin, Ymin, Xmax, Ymax);
    return {Xmax - k1965Rows * k100000Height,
            Ymin,
            k100000Height,
            k100000Width,
            k1965Rows,
            k1965Columns,
            100000};
  }
  double dX = 0, dY = 0;
  // The 2000 grid's cell size is the 1:10 000 sheet size, with a fixed south origin and a per-zone
  // west.
  SheetSize(Scheme::k2000, 10000, dX, dY);
  return {
      k2000GridSouth, zone * k2000ZoneStep + k2000GridWestOffset, dX, dY, k2000Rows, k2000Columns,
      10000};
}

}  // namespace ops::grid
