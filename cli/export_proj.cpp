// arkusz export-proj: the refined 1965 transformation between a zone and
// 1992, 2000 or WGS84 as a PROJ pipeline and the shift grid it reads.
#include <memory>
#include <string>

#include <CLI/CLI.hpp>

#include "cli/commands.h"
#include "cli/gis_commands.h"

namespace cli {

// Registers export-proj. The options live in a shared_ptr so that the callback, which runs after
// parsing, can still read the values CLI11 wrote into them after this function has returned.
void AddExportProjCommand(CLI::App& app, const ExitStatusHandler& done) {
  auto options = std::make_shared<ExportProjOptions>();
  CLI::App* command = app.add_subcommand(
      "export-proj",
      "Potok PROJ z siatką przesunięć: przeliczenie strefy układu 1965 z Refine do układu 1992, "
      "2000 albo wgs84 (i z powrotem) dla cs2cs, cct, pyproj, GDAL, QGIS i PostGIS");
  // --from and --to stay text here. RunExportProj parses both through ParseCoordSystem, so an
  // unknown name is refused only when the command runs, as a usage error.
  command->add_option("--from", options->from, "Układ źródłowy, np. 1992 albo 1965:3")->required();
  command->add_option("--to", options->to, "Układ docelowy, np. 1965:3 albo 2000:6")->required();
  // An empty --output leaves request.pipelinePath empty, which the help text gives as standard
  // output.
  command->add_option("-o,--output", options->output,
                      "Plik potoku (domyślnie standardowe wyjście)");
  // RunExportProj turns an empty --grid-dir into ".", the current directory.
  command
      ->add_option("--grid-dir", options->gridDirectory,
                   "Katalog, do którego trafia siatka arkusz_1965_N.tif (domyślnie bieżący)")
      ->option_text("KATALOG");
  // --grid-path sets gridPathInPipeline, so the pipeline names the grid by its full path instead
  // of its bare file name.
  command->add_flag("--grid-path", options->gridPath,
                    "Pełna ścieżka siatki w potoku (bez niej sama nazwa pliku, szukana w "
                    "PROJ_DATA)");
  // The check leaves only gis or epsg, and RunExportProj maps "epsg" to AxisOrder::kEpsg and
  // anything else to AxisOrder::kGis.
  command
      ->add_option("--axis-order", options->order,
                   "Kolejność współrzędnych potoku: gis (domyślnie: wschodnia, północna; długość, "
                   "szerokość) albo epsg (jak w definicjach EPSG i w plikach programu: X "
                   "północna, Y wschodnia; szerokość, długość), np. dla ogr2ogr -ct z warstwą "
                   "w układzie o kodzie EPSG")
      ->check(CLI::IsMember({"gis", "epsg"}))
      ->option_text("gis|epsg");
  command->add_flag(
      "--crs-pair", options->crsPair,
      "Zamiast potoku dwa wiersze: układ źródłowy i docelowy (napisy PROJ, źródłowy związany z "
      "siatką przez +nadgrids, docelowy przez +nadgrids=@null), dla programów, które przyjmują "
      "układy, a nie potok, np. ST_Transform(geom, from_proj, to_proj) w PostGIS 3.3");
  // --no-grid clears request.writeGrid, so only the pipeline is written.
  command->add_flag("--no-grid", options->noGrid,
                    "Sam potok, bez liczenia i zapisu siatki: siatka strefy w tym kierunku (ta "
                    "sama dla 1992, 2000 i wgs84) jest już zapisana");
  command->footer(
      "Jeden koniec to strefa układu 1965 (1965:1..5), drugi 1992, 2000:5..8 albo wgs84 "
      "(stopnie). Potok przyjmuje i podaje współrzędne w kolejności GIS: wschodnia, północna "
      "(długość, szerokość), z --axis-order epsg odwrotnie. Siatka obejmuje obszar strefy z "
      "zapasem; w nim PROJ daje wynik "
      "arkusz transform z Refine z dokładnością 1 cm (docs/proj.md).\n"
      "Przykłady:\n"
      "  arkusz export-proj --from 1992 --to 1965:3 -o 1992_1965_3.txt --grid-dir ~/proj\n"
      "  PROJ_DATA=~/proj:/usr/share/proj cct -z 0 $(cat 1992_1965_3.txt) < punkty.txt\n"
      "  arkusz export-proj --from 1965:1 --to wgs84 --grid-path");
  // RunExportProj returns kExitSuccess when ExportPipeline returns and turns a projgrid::Error
  // into a UsageError.
  command->callback([options, done] { done(RunExportProj(*options)); });
}

}  // namespace cli
