// arkusz grid: every sheet of one scheme and scale over an area, a box in any
// system or the polygons of a GIS file.
#include <memory>
#include <string>

#include <CLI/CLI.hpp>

#include "cli/commands.h"
#include "cli/gis_commands.h"

namespace cli {

// The option structs are shared_ptr so that they outlive this function. CLI11 parses into them,
// and the callback, which holds copies of the pointers, reads them after parsing.
void AddGridCommand(CLI::App& app, const ExitStatusHandler& done) {
  auto options = std::make_shared<LayerOptions>();
  auto grid = std::make_shared<GridOptions>();
  CLI::App* command =
      app.add_subcommand("grid", "Skorowidz: wszystkie arkusze jednego układu i skali na obszarze");
  // Passing nullptr adds no positional designations and no -i, because grid takes its area from
  // --bbox or --area.
  AddLayerOptions(*command, *options, nullptr);
  // --scheme and --scale are required, so parsing fails before the callback if either is missing.
  command->add_option("--scheme", grid->scheme, "Układ arkuszy: 1965, 2000 albo 1992")->required();
  command->add_option("--scale", grid->scale, "Mianownik skali, np. 10000")->required();
  auto* bbox =
      command->add_option("--bbox", grid->bbox,
                          "Prostokąt Xmin,Ymin,Xmax,Ymax (X północna) w układzie płaskim albo "
                          "południe,zachód,północ,wschód w stopniach w geodezyjnym");
  auto* area = command->add_option(
      "--area", grid->area,
      "Plik z wielokątami obszaru w dowolnym formacie i układzie, który czyta GDAL");
  // The exclusion is set on both options, so giving --bbox and --area together is refused in
  // either order.
  bbox->excludes(area);
  area->excludes(bbox);
  command->add_option("--bbox-system", grid->bbox_system,
                      "Układ prostokąta (domyślnie własny układu arkuszy; dla 1965 podaj strefę, "
                      "np. 1965:3)");
  command->add_option("--zone", grid->zone,
                      "Strefa układu 1965 arkuszy (domyślnie z układu prostokąta albo ta, której "
                      "siatka arkuszy obejmuje największą część obszaru)");
  command->footer(
      "Arkusz, który tylko styka się z obszarem krawędzią, nie należy do skorowidza. Arkusze "
      "układu 2000 są brane w pasie swojej strefy.\n"
      "W układzie 1965 bez --zone strefę wybiera się tak, by jej siatka arkuszy objęła "
      "największą część obszaru; gdy część obszaru leży poza nią, na standardowym wyjściu "
      "błędów pojawia się uwaga z jej udziałem.\n"
      "Bez -o każdy arkusz to wiersz: godło i granice.\n"
      "Przykłady:\n"
      "  arkusz grid --scheme 2000 --scale 10000 --bbox 5965000,7508000,5975000,7524000\n"
      "  arkusz grid --scheme 1965 --scale 1000 --bbox 5965000,3504000,5966000,3512000 "
      "--bbox-system 1965:3\n"
      "  arkusz grid --scheme 2000 --scale 500 --area powiat.gpkg -o skorowidz.gpkg");
  // done receives RunGrid's exit status. In the build that links gis_handoff.cpp, RunGrid replaces
  // the process with arkusz-gis and never returns.
  command->callback([options, grid, done] { done(RunGrid(*options, *grid)); });
}

}  // namespace cli
