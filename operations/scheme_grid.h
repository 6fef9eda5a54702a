// The grids of the 1965 and 2000 sheet schemes as the layer walks them (not
// part of the public interface): sheet sizes by scale, which scale divides
// which, and sheets named from their position through the sheet service.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "operations/sheets.h"
#include "sheets/sheet1992.h"

namespace ops::grid {

// Sheet size (dX north-south, dY east-west) in metres; false for a scale the
// scheme does not have.
bool SheetSize(Scheme scheme, std::int32_t scale, double& dX, double& dY);
// The scale of a sheet of the given north-south size, 0 when none.
std::int32_t ScaleOfHeight(Scheme scheme, double dX);
// The scale whose sheet a sheet of `scale` divides, 0 at the top level.
std::int32_t ParentScale(Scheme scheme, std::int32_t scale);
// The scales that divide a sheet of `scale` directly (the 1:10 000 sheet has
// two divisions, 1:5000 and 1:2000).
std::vector<std::int32_t> ChildScales(Scheme scheme, std::int32_t scale);
// The scales from the top level down to `scale`, both included.
std::vector<std::int32_t> PathTo(Scheme scheme, std::int32_t scale);

// The sheet whose south-west corner is (Xmin, Ymin), named canonically by the
// sheet service; an empty designation where the service cannot name it.
Sheet MakeSheet(Scheme scheme, std::int32_t zone, std::int32_t scale, double Xmin, double Ymin);
// The sheet of the scale that holds the point, if the scheme's grid names one.
std::optional<Sheet> SheetAt(Scheme scheme, std::int32_t zone, std::int32_t scale, double X,
                             double Y);
// The sheets of `childScale` that divide `sheet`, row by row from the north-west.
void ForEachChild(const Sheet& sheet, std::int32_t childScale,
                  const std::function<void(const Sheet&)>& visit);

// Every sheet of `scale` (the sheet's own or finer) within the sheet, row by
// row from the north-west; any scheme.
std::vector<Sheet> Within(const Sheet& sheet, std::int32_t scale);
// The top-level sheets of a scheme's zone (1965, 2000) or of the 1992 scheme
// whose bounds meet the envelope (a: northing or latitude, b: easting or
// longitude), row by row from the north-west.
std::vector<Sheet> TopSheets(Scheme scheme, std::int32_t zone, double aMin, double bMin,
                             double aMax, double bMax);

// The layer's view of a 1992 sheet, and back.
Sheet From1992(const uklad65::Sheet1992& sheet);
uklad65::Sheet1992 To1992(const Sheet& sheet);

// The top-level grid of a zone: south-west corner, cell size, rows and columns.
struct TopGrid {
  double south;
  double west;
  double dX;
  double dY;
  std::int32_t rows;
  std::int32_t columns;
  std::int32_t scale;
};
TopGrid TopGridOf(Scheme scheme, std::int32_t zone);

}  // namespace ops::grid
