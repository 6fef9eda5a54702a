// arkusz family: the parent, the children and the neighbours of a sheet.
#include <memory>
#include <string>

#include <CLI/CLI.hpp>

#include "cli/commands.h"
#include "cli/gis_commands.h"

namespace cli {
// Registers family. The layer options and the scheme are shared_ptrs captured by the callback,
// which runs after CLI11 has parsed into them.
void AddFamilyCommand(CLI::App& app, const ExitStatusHandler& done) {
  auto options = std::make_shared<LayerOptions>();
  // The scheme starts as "auto", so without --scheme RunFamily receives auto.
  auto scheme = std::make_shared<std::string>("auto");
  CLI::App* command =
      app.add_subcommand("family", "Rodzina arkusza: arkusz nadrzędny, podrzędne i sąsiednie");
  AddLayerOptions(*command, *options, "Godła arkuszy, np. 343.441.254");
  command->add_option(
      "--scheme", *scheme,
      "Układ arkuszy godeł: 1965, 2000, 1992 albo auto (z postaci godła; domyślnie)");
  command->footer(
      "Bez -o każdy arkusz rodziny to wiersz: godło pytane, rola (rodzic, dziecko, sąsiad N, NE, "
      "E, SE, S, SW, W, NW), godło i granice. Arkusz 1:10 000 ma dwa podziały (1:5000 i 1:2000); "
      "dziećmi są oba.\n"
      "Przykłady:\n"
      "  arkusz family 343.441.254\n"
      "  arkusz family 7.209.22 -o rodzina.geojson");
  // RunFamily gets the parsed layer options and the scheme text, and its return is handed to done
  // as the exit status.
  command->callback([options, scheme, done] { done(RunFamily(*options, *scheme)); });
}

}  // namespace cli
