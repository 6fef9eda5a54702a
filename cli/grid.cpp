// arkusz grid: every sheet of one scheme and scale over an area, a box in any
// system or the polygons of a GIS file.
#include <charconv>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "cli/batch.h"
#include "cli/commands.h"
#include "cli/sheet_layers.h"
#include "geodesy/zazozo.h"

namespace cli {
namespace {

// The share of an area below which the chosen 1965 zone is said not to hold
// all of it (areas are measured after densifying, so "all" is a little less
// than 1).
constexpr double kWholeArea = 0.99999;

struct GridOptions {
  std::string scheme;
  std::int32_t scale = 0;
  std::string bbox;
  std::string bbox_system;
  std::string area;
  std::int32_t zone = 0;
};

// Four numbers separated by ","; throws UsageError.
std::vector<double> ParseBox(const std::string& text) {
  std::vector<double> values;
  std::size_t begin = 0;
  for (;;) {
    const std::size_t end = text.find(',', begin);
    const std::string field = text.substr(begin, end == std::string::npos ? end : end - begin);
    double value = 0;
    const auto [last, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    if (field.empty() || error != std::errc() || last != field.data() + field.size()) {
      throw UsageError("zły prostokąt \"" + text + "\": \"" + field + "\" nie jest liczbą");
    }
    values.push_back(value);
    if (end == std::string::npos) break;
    begin = end + 1;
  }
  if (values.size() != 4) {
    throw UsageError("zły prostokąt \"" + text + "\": potrzeba czterech liczb A,B,C,D");
  }
  return values;
}

// The system of a box: given, or the scheme's own (the 2000 zone from the
// millions of the box's easting; WGS84 degrees for the 1992 scheme).
gis::CoordRef BoxSystem(const GridOptions& options, gis::Scheme scheme,
                        const std::vector<double>& box) {
  if (!options.bbox_system.empty()) return ParseLayerSystem(options.bbox_system);
  switch (scheme) {
    case gis::Scheme::k1965:
      if (options.zone >= 1 && options.zone <= 5)
        return gis::CoordRef{zazozo::cs1965, options.zone};
      throw UsageError("podaj układ prostokąta ze strefą, np. --bbox-system 1965:3");
    case gis::Scheme::k2000: {
      const int zone = static_cast<int>(box[1] / 1000000);
      if (zone < 5 || zone > 8) {
        throw UsageError(
            "Ymin prostokąta nie leży w żadnej strefie układu 2000; podaj --bbox-system");
      }
      return gis::CoordRef{zazozo::cs2000, 0, 3.0 * zone};
    }
    case gis::Scheme::k1992:
      return gis::CoordRef{zazozo::csWgs84Geodetic};
  }
  return {};
}

}  // namespace

void AddGridCommand(CLI::App& app, const ExitStatusHandler& done) {
  auto options = std::make_shared<LayerOptions>();
  auto grid = std::make_shared<GridOptions>();
  CLI::App* command =
      app.add_subcommand("grid", "Skorowidz: wszystkie arkusze jednego układu i skali na obszarze");
  AddLayerOptions(*command, *options, nullptr);
  command->add_option("--scheme", grid->scheme, "Układ arkuszy: 1965, 2000 albo 1992")->required();
  command->add_option("--scale", grid->scale, "Mianownik skali, np. 10000")->required();
  auto* bbox =
      command->add_option("--bbox", grid->bbox,
                          "Prostokąt Xmin,Ymin,Xmax,Ymax (X północna) w układzie płaskim albo "
                          "południe,zachód,północ,wschód w stopniach w geodezyjnym");
  auto* area = command->add_option(
      "--area", grid->area,
      "Plik z wielokątami obszaru w dowolnym formacie i układzie, który czyta GDAL");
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
  command->callback([options, grid, done] {
    done(RunLayerCommand([&] {
      gis::IndexRequest request;
      request.scheme = ParseSchemeName(grid->scheme);
      request.scale = grid->scale;
      request.zone = grid->zone;
      request.options.refine1965 = options->refine;
      gis::Area area;
      if (!grid->bbox.empty()) {
        const std::vector<double> box = ParseBox(grid->bbox);
        const gis::CoordRef system = BoxSystem(*grid, request.scheme, box);
        if (request.scheme == gis::Scheme::k1965 && request.zone == 0 &&
            system.system == zazozo::cs1965) {
          request.zone = system.zone;
        }
        area = gis::BoxArea(system, box[0], box[1], box[2], box[3]);
      } else if (!grid->area.empty()) {
        area = gis::ReadArea(grid->area);
      } else {
        throw UsageError("podaj obszar: --bbox A,B,C,D albo --area PLIK");
      }
      if (request.scheme == gis::Scheme::k1965 && request.zone == 0) {
        const gis::Zone1965Choice choice = gis::Zone1965ForArea(area, request.options);
        if (choice.zone == 0) {
          throw gis::Error("obszar nie leży w żadnej strefie układu 1965; podaj strefę (--zone)");
        }
        request.zone = choice.zone;
        if (choice.share < kWholeArea) {
          std::fprintf(stderr,
                       "arkusz: uwaga: siatka arkuszy strefy %d układu 1965 obejmuje %.1f%% "
                       "obszaru; części poza nią nie ma w skorowidzu (inną strefę wybiera "
                       "--zone)\n",
                       choice.zone, 100 * choice.share);
        }
      }
      SheetOutput output(*options, gis::LayerFields::kSheets);
      gis::SheetIndex(request, area, [&](const gis::Sheet& sheet) { output.Add(sheet); });
      return output.Finish();
    }));
  });
}

}  // namespace cli
