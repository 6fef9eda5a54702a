// arkusz outline: the outline of each sheet as a polygon in any plane or
// geodetic system, its edges densified to within 1 cm of their true image.
#include <memory>
#include <string>

#include <CLI/CLI.hpp>

#include "cli/commands.h"
#include "cli/gis_commands.h"

namespace cli {

void AddOutlineCommand(CLI::App& app, const ExitStatusHandler& done) {
  auto options = std::make_shared<LayerOptions>();
  auto scheme = std::make_shared<std::string>("auto");
  CLI::App* command = app.add_subcommand(
      "outline", "Obrys arkusza jako wielokąt w dowolnym układzie płaskim lub geodezyjnym");
  AddLayerOptions(*command, *options, "Godła arkuszy, np. 343.441.254.2 7.209.22");
  command->add_option(
      "--scheme", *scheme,
      "Układ arkuszy godeł: 1965, 2000, 1992 albo auto (z postaci godła; domyślnie)");
  command->footer(
      "Bez -o każdy arkusz to wiersz: godło, granice w układzie własnym (Xmin, Ymin, Xmax, Ymax "
      "w metrach; dla 1992 południe, zachód, północ, wschód w stopniach) i, z --to, obrys jako "
      "WKT (x to wschodnia lub długość).\n"
      "Przykłady:\n"
      "  arkusz outline 343.441.254.2 --to 2000:6\n"
      "  arkusz outline 7.209.22 7.209.23 --to 1992 -o arkusze.gpkg");
  command->callback([options, scheme, done] { done(RunOutline(*options, *scheme)); });
}

}  // namespace cli
