// arkusz overlap: the sheets of another scheme and scale that overlap each
// sheet, with the share of its area that each covers.
#include <memory>
#include <string>

#include <CLI/CLI.hpp>

#include "cli/batch.h"
#include "cli/commands.h"
#include "cli/polish_cli.h"
#include "cli/sheet_layers.h"

namespace cli {

void AddOverlapCommand(CLI::App& app, const ExitStatusHandler& done) {
  auto options = std::make_shared<LayerOptions>();
  auto scheme = std::make_shared<std::string>("auto");
  auto toScheme = std::make_shared<std::string>();
  auto toScale = std::make_shared<std::int32_t>(0);
  auto minShare = std::make_shared<double>(0.001);
  auto zone = std::make_shared<std::int32_t>(0);
  CLI::App* command = app.add_subcommand(
      "overlap", "Arkusze innego układu i skali, które pokrywają arkusz, z udziałem w jego polu");
  AddLayerOptions(*command, *options, "Godła arkuszy źródłowych, np. 343.441.254");
  command->add_option("--scheme", *scheme,
                      "Układ arkuszy godeł źródłowych: 1965, 2000, 1992 albo auto (domyślnie)");
  command->add_option("--to-scheme", *toScheme, "Układ arkuszy wyniku: 1965, 2000 albo 1992")
      ->required();
  command->add_option("--to-scale", *toScale, "Mianownik skali arkuszy wyniku, np. 1000")
      ->required();
  command
      ->add_option("--min-share", *minShare,
                   "Najmniejszy udział w polu arkusza źródłowego, od 0 do 1 (domyślnie 0.001, "
                   "czyli 0,1 %)")
      ->check(InRange(0, 1));
  command->add_option("--zone", *zone,
                      "Strefa układu 1965 arkuszy wyniku (domyślnie strefa środka arkusza "
                      "źródłowego, wybrana jak w arkusz zone)");
  command->footer(
      "Udział to część pola arkusza źródłowego (mierzonego w jego układzie płaskim; dla 1992 w "
      "układzie 1992) pokryta arkuszem wyniku; udziały wszystkich arkuszy wyniku sumują się do 1.\n"
      "Bez -o każdy arkusz wyniku to wiersz: godło źródłowe, godło, granice i udział.\n"
      "Przykłady:\n"
      "  arkusz overlap --to-scheme 2000 --to-scale 1000 343.441.254\n"
      "  arkusz overlap --to-scheme 1965 --to-scale 10000 7.209.22 -o archiwum.gpkg");
  command->callback([=] {
    done(RunLayerCommand([&] {
      gis::IndexRequest request;
      request.scheme = ParseSchemeName(*toScheme);
      request.scale = *toScale;
      request.zone = *zone;
      request.options.refine1965 = options->refine;
      const std::vector<Item> items = ReadItems(*options);
      SheetOutput output(*options, gis::LayerFields::kOverlap);
      ForEachSheet(items, *scheme, output, [&](const gis::Sheet& sheet) {
        std::vector<gis::OverlapItem> overlaps;
        try {
          overlaps = gis::Overlap(sheet, request, *minShare);
        } catch (const gis::Error& error) {
          // A bad target scale is the command's fault, not the line's.
          if (std::string(error.what()).rfind("nieznana skala", 0) == 0) {
            throw UsageError(error.what());
          }
          throw;
        }
        // Nor is an output that cannot be written.
        try {
          const std::string& source = sheet.designation;
          for (const gis::OverlapItem& overlap : overlaps) {
            output.Add(overlap.sheet, source + '\t', source, overlap.share);
          }
        } catch (const gis::Error& error) {
          throw UsageError(error.what());
        }
      });
      return output.Finish();
    }));
  });
}

}  // namespace cli
