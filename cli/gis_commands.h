// The subcommands that write GIS layers and PROJ grids (outline, family, grid,
// overlap, export-proj): their options, and the work they do through GDAL and
// PROJ.
//
// Loading GDAL binds over a hundred shared libraries, which would cost every
// run of the program more than a short run of transform, sheet, bounds or zone
// takes. So the options and help of these subcommands are registered in both
// builds of the program, while their work is linked into one only:
//   - arkusz-gis links the work (layer_runs.cpp, export_proj_run.cpp) with
//     GDAL and PROJ;
//   - arkusz links gis_handoff.cpp instead, whose Run functions replace the
//     process by arkusz-gis with the same arguments (found beside arkusz in
//     the build tree, in libexec/arkusz once installed), which parses them
//     as arkusz did and does the work.
// The output, messages and exit status are therefore those of arkusz-gis.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace cli {

// ---------------------------------------------------------------- options

// What the sheet-layer subcommands share.
struct LayerOptions {
  std::vector<std::string> items;  // designations given as arguments
  std::string input_path;          // -i; standard input when there are no arguments
  std::string output_path;         // -o: a GIS file; standard output when empty
  std::string format;              // --format: a GDAL driver name
  std::string layer = "arkusze";   // --layer
  std::string to;                  // --to: the system of the outlines
  bool refine = true;              // --refine / --no-refine
};

// Adds -i, -o, --format, --layer, --to and --refine/--no-refine; with
// `items_help`, also the positional designations.
void AddLayerOptions(CLI::App& command, LayerOptions& options, const char* items_help);

struct GridOptions {
  std::string scheme;
  std::int32_t scale = 0;
  std::string bbox;
  std::string bbox_system;
  std::string area;
  std::int32_t zone = 0;
};

struct OverlapOptions {
  std::string scheme = "auto";
  std::string to_scheme;
  std::int32_t to_scale = 0;
  double min_share = 0.001;
  std::int32_t zone = 0;
};

struct ExportProjOptions {
  std::string from;
  std::string to;
  std::string output;
  std::string gridDirectory = ".";
  bool gridPath = false;
  std::string order = "gis";
  bool crsPair = false;
  bool noGrid = false;
};

// ---------------------------------------------------------------- the work

// Each returns the exit status; throws UsageError (and the errors main turns
// into messages). `scheme` is --scheme of the designations.
int RunOutline(const LayerOptions& options, const std::string& scheme);
int RunFamily(const LayerOptions& options, const std::string& scheme);
int RunGrid(const LayerOptions& options, const GridOptions& grid);
int RunOverlap(const LayerOptions& options, const OverlapOptions& overlap);
int RunExportProj(const ExportProjOptions& options);

}  // namespace cli
