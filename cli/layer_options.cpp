// The options of the subcommands that write GIS layers, registered in both
// builds of the program (gis_commands.h).
#include <string>

#include <CLI/CLI.hpp>

#include "cli/gis_commands.h"
#include "operations/systems.h"

namespace cli {

void AddLayerOptions(CLI::App& command, LayerOptions& options, const char* items_help) {
  // Commands that read designations; grid reads an area instead.
  if (items_help != nullptr) {
    command.add_option("godla", options.items, items_help)->option_text("GODŁO ...");
    command.add_option("-i,--input", options.input_path,
                       "Plik z godłami, po jednym w wierszu (domyślnie standardowe wejście)");
  }
  command.add_option("-o,--output", options.output_path,
                     "Plik GIS wyniku; format z rozszerzenia: .gpkg, .shp, .geojson, .fgb, .kml, "
                     ".dxf, .csv (domyślnie wiersze tekstu na standardowym wyjściu)");
  command.add_option(
      "--format", options.format,
      "Format pliku wyniku jako nazwa sterownika GDAL (np. GPKG, \"ESRI Shapefile\")");
  command.add_option("--layer", options.layer, "Nazwa warstwy w pliku wyniku (domyślnie arkusze)");
  command.add_option("--to", options.to,
                     std::string("Układ obrysów (domyślnie układ własny pierwszego arkusza; KML "
                                 "zawsze wgs84): ") +
                         ops::kSystemHelp);
  // Two flags, as in transform: the default is the library's, with Refine.
  CLI::Option* refine = command.add_flag_callback(
      "--refine", [&options] { options.refine = true; },
      "Poprawka Refine w strefach 1965, jak w transform (domyślnie): wygładzona poprawka "
      "wielomianów stref do współrzędnych katalogowych, do kilku decymetrów");
  command
      .add_flag_callback(
          "--no-refine", [&options] { options.refine = false; },
          "Bez poprawki Refine w strefach 1965 (ścisłe odwzorowanie, jak w definicjach EPSG)")
      ->excludes(refine);
}

}  // namespace cli
