// arkusz overlap: the sheets of another scheme and scale that overlap each
// sheet, with the share of its area that each covers.
#include <memory>
#include <string>

#include <CLI/CLI.hpp>

#include "cli/commands.h"
#include "cli/gis_commands.h"
#include "cli/polish_cli.h"

namespace cli {

void AddOverlapCommand(CLI::App& app, const ExitStatusHandler& done) {
  // The option holders are shared so that they outlive this function: CLI11 writes parsed values
  // into them, and the callback reads them after parsing.
  auto options = std::make_shared<LayerOptions>();
  auto overlap = std::make_shared<OverlapOptions>();
  CLI::App* command = app.add_subcommand(
      "overlap", "Arkusze innego układu i skali, które pokrywają arkusz, z udziałem w jego polu");
  AddLayerOptions(*command, *options, "Godła arkuszy źródłowych, np. 343.441.254");
  command->add_option("--scheme", overlap->scheme,
                      "Układ arkuszy godeł źródłowych: 1965, 2000, 1992 albo auto (domyślnie)");
  // --to-scheme and --to-scale are required, so leaving either out ends in a RequiredError before
  // the callback runs.
  command
      ->add_option("--to-scheme", overlap->to_scheme, "Układ arkuszy wyniku: 1965, 2000 albo 1992")
      ->required();
  command->add_option("--to-scale", overlap->to_scale, "Mianownik skali arkuszy wyniku, np. 1000")
      ->required();
  command
      ->add_option("--min-share", overlap->min_share,
                   "Najmniejszy udział w polu arkusza źródłowego, od 0 do 1 (domyślnie 0.001, "
                   "czyli 0,1 %)")
      ->check(InRange(0, 1));
  command->add_option("--zone", overlap->zone,
                      "Strefa układu 1965 arkuszy wyniku (domyślnie strefa środka arkusza "
                      "źródłowego, wybrana jak w arkusz zone)");
  command->footer(
      "Udział to część pola arkusza źródłowego (mierzonego w jego układzie płaskim; dla 1992 w "
      "układzie 1992) pokryta arkuszem wyniku; udziały wszystkich arkuszy wyniku sumują się do 1.\n"
      "Bez -o każdy arkusz wyniku to wiersz: godło źródłowe, godło, granice i udział.\n"
      "Przykłady:\n"
      "  arkusz overlap --to-scheme 2000 --to-scale 1000 343.441.254\n"
      "  arkusz overlap --to-scheme 1965 --to-scale 10000 7.209.22 -o archiwum.gpkg");
  // The callback runs only when this subcommand was chosen, and its exit status reaches main
  // through done.
  command->callback([options, overlap, done] { done(RunOverlap(*options, *overlap)); });
}

}  // namespace cli
