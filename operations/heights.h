// Height systems beside the horizontal ones: the ellipsoidal height of a
// system's own datum, the normal heights of PL-EVRF2007-NH and PL-KRON86-NH
// through GUGiK's quasi-geoid models, and "none"; names of a system with its
// height system ("2000:7+kron86", "2180+9651", "EPSG:9657"); the quasi-geoid
// grids, read with the standard library alone from the raw files that
// tools/height_grid makes of GUGiK's GeoTIFFs at build time.
//
// A normal height H is the ellipsoidal height h (on ETRF2000-PL, the GRS80
// ellipsoid of wgs84, 1992 and 2000) less the height anomaly ζ of the model at
// the point's ETRF2000 latitude and longitude: H = h − ζ, ζ interpolated
// bilinearly between the four grid nodes around the point (nodes at whole
// multiples of the step from the first node), as PROJ's vgridshift does.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "operations/systems.h"

namespace ops {

// What a height is.
enum class HeightKind : std::uint8_t {
  kNone,         // a number that passes through unchanged and serves as nothing else
  kEllipsoidal,  // above the ellipsoid of the system's own datum (GRS80 or Krasovsky's)
  kEvrf2007,     // PL-EVRF2007-NH normal height (EPSG:9651)
  kKron86,       // PL-KRON86-NH normal height, Kronsztadt 86 (EPSG:9650)
};

// A height system. For kEvrf2007 the quasi-geoid model: 2011 or 2021, or 0
// for the default (2021, GUGiK's current model; 2011 against kKron86, whose
// only model is of 2011, so that the two normal systems differ by the two
// 2011 models).
struct HeightSystem {
  HeightKind kind = HeightKind::kNone;
  std::int32_t model = 0;
  bool operator==(const HeightSystem&) const = default;
};

// The names, in any case: none, ellipsoidal, evrf2007, evrf2007:2011,
// evrf2007:2021, kron86 (also kron86:2011), and the EPSG codes 9651
// (evrf2007) and 9650 (kron86), also as EPSG:NNNN. Nothing for another name.
std::optional<HeightSystem> FindHeightSystem(std::string_view name);
// FindHeightSystem, raising ops::Error with a Polish text for an unknown name.
HeightSystem ParseHeightSystem(std::string_view name);
// The canonical name ("evrf2007", "evrf2007:2011", "kron86", ...).
std::string HeightSystemName(const HeightSystem& height);
// The Polish name as messages give it ("PL-EVRF2007-NH (model PL-geoid-2021)").
std::string HeightSystemTitle(const HeightSystem& height);
// The EPSG code of the vertical system (9651, 9650), 0 where there is none.
int HeightEpsgCode(const HeightSystem& height);
// The names as a help text lists them.
extern const char* const kHeightSystemHelp;

// A system with the height system its points carry; nullopt where none is
// named (the rule of operations/transformation.h).
struct CompoundSystem {
  System horizontal;
  std::optional<HeightSystem> height;
  bool operator==(const CompoundSystem&) const = default;
};

// A system's name, or a system's and a height system's joined by '+'
// ("2000:7+kron86", "wgs84+evrf2007:2021", "2180+9651", "EPSG:2180+EPSG:9651"),
// or an EPSG code of a compound or three-dimensional system: 9656 (wgs84+kron86)
// and 9657 (wgs84+evrf2007), both ETRF2000-PL with a normal height; 4979 and
// 9701 (wgs84+ellipsoidal); 9702 (wgs84). A height system on the geocentric
// system is refused (its Z is no height). Nothing for another name.
std::optional<CompoundSystem> FindCompoundSystem(std::string_view name);
// FindCompoundSystem, raising ops::Error with a Polish text (the horizontal
// system's refusal of ParseSystem where that part is wrong).
CompoundSystem ParseCompoundSystem(std::string_view name);
// "2000:7+kron86", or the system's name alone where no height system is named.
std::string CompoundSystemName(const CompoundSystem& system);

// ---------------------------------------------------------------- grids

// GUGiK's quasi-geoid grids.
enum class QuasiGeoidModel : std::uint8_t {
  kGeoid2011Evrf2007,  // PL-geoid-2011, PL-EVRF2007-NH
  kGeoid2011Kron86,    // PL-geoid-2011, PL-KRON86-NH
  kGeoid2021Evrf2007,  // PL-geoid-2021, PL-EVRF2007-NH
};

// The file name of a model's grid without its extension, as PROJ-data names
// the GeoTIFF ("pl_gugik_geoid2011-PL-EVRF2007-NH").
const char* GridFileStem(QuasiGeoidModel model);
// The model's title for messages ("PL-geoid-2011 (PL-EVRF2007-NH)").
const char* GridTitle(QuasiGeoidModel model);
// The extension of the raw grid files.
inline constexpr const char* kGridExtension = ".grid";

// What a look-up in a grid found.
enum class GridLookup : std::uint8_t { kOk, kOutside, kNoData };

// A grid of height anomalies: Rows × Columns float values, row 0 the
// northernmost, at nodes west + column × lonStep, north − row × latStep
// (degrees). The raw file is a 64-byte header, little-endian:
//   "ARKGRID1" (8 bytes), uint32 columns, uint32 rows, 8 bytes zero,
//   float64 west, north, lonStep, latStep, nodata,
// then rows × columns float32 values, row by row from the north.
struct QuasiGeoidGrid {
  std::uint32_t columns = 0;
  std::uint32_t rows = 0;
  double west = 0, north = 0, lonStep = 0, latStep = 0;
  double nodata = 0;
  std::vector<float> values;

  double South() const { return north - (rows - 1) * latStep; }
  double East() const { return west + (columns - 1) * lonStep; }
  // ζ at latitude lat and longitude lon (degrees), bilinear between the four
  // nodes around the point; kOutside beyond the outer nodes, kNoData where one
  // of the four holds the nodata value.
  GridLookup Anomaly(double lat, double lon, double& zeta) const;
};

// Reads a raw grid file; raises ops::Error with a Polish text for a missing,
// short or malformed file.
QuasiGeoidGrid ReadQuasiGeoidGrid(const std::string& path);
// Writes one (what tools/height_grid does); raises ops::Error where it cannot.
void WriteQuasiGeoidGrid(const QuasiGeoidGrid& grid, const std::string& path);

// The folder the grids are read from: the one set by SetHeightGridDirectory,
// else $ARKUSZ_HEIGHTS_DIR, else the first of share/arkusz/heights beside the
// running program (../share/arkusz/heights from its folder, which holds in
// the build tree and once installed), the installed one, the build tree's
// that holds the grids. "" where none does.
std::string HeightGridDirectory();
// Sets the folder (a face that knows where its data lies); "" restores the
// search. Grids already read stay.
void SetHeightGridDirectory(const std::string& path);
// A model's grid, read once (thread-safe) from HeightGridDirectory(); raises
// ops::Error naming the file where it cannot be read.
const QuasiGeoidGrid& Grid(QuasiGeoidModel model);

}  // namespace ops
