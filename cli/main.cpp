// arkusz: the command-line program for batch work with map-sheet designations
// and point transformations. Parses the command line with CLI11 and hands the
// work to one subcommand.
#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include <fmt/format.h>
#include <CLI/CLI.hpp>

#include "cli/batch.h"
#include "cli/commands.h"

namespace {

// CLI11 says what went wrong in English; the program speaks Polish. The
// names and values it quotes are kept.
std::string PolishParseError(const CLI::ParseError& error) {
  const std::string detail = error.what();
  const std::string name = error.get_name();
  if (name == "ExtrasError") return "nieznane argumenty lub opcje: " + detail;
  if (name == "RequiredError") return "brak wymaganej opcji lub polecenia: " + detail;
  if (name == "ValidationError" || name == "ConversionError") {
    return "zła wartość opcji: " + detail;
  }
  if (name == "ArgumentMismatch") return "zła liczba wartości opcji: " + detail;
  if (name == "ExcludesError") return "opcje wykluczają się: " + detail;
  if (name == "FileError") return "błąd pliku: " + detail;
  return "błąd wiersza poleceń: " + detail;
}

void PolishLabels(CLI::App& app) {
  auto formatter = std::make_shared<CLI::Formatter>();
  formatter->label("Usage", "Użycie");
  formatter->label("OPTIONS", "OPCJE");
  formatter->label("SUBCOMMAND", "POLECENIE");
  formatter->label("SUBCOMMANDS", "POLECENIA");
  formatter->label("REQUIRED", "WYMAGANE");
  formatter->label("Positionals", "Argumenty");
  formatter->label("TEXT", "TEKST");
  formatter->label("INT", "LICZBA");
  formatter->label("UINT", "LICZBA");
  formatter->label("FLOAT", "LICZBA");
  formatter->label("Env", "Zmienna");
  formatter->label("Needs", "Wymaga");
  formatter->label("Excludes", "Wyklucza");
  formatter->column_width(34);
  app.formatter(formatter);
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app(
      "arkusz: godła arkuszy map i przeliczenia współrzędnych polskich układów, wsadowo "
      "(wiersz po wierszu, ze standardowego wejścia, pliku lub argumentów)",
      "arkusz");
  PolishLabels(app);
  app.set_help_flag("-h,--help", "Pokazuje pomoc i kończy")->group("Opcje");
  app.set_version_flag("--version", std::string("arkusz ") + ARKUSZ_VERSION,
                       "Pokazuje wersję i kończy")
      ->group("Opcje");
  app.require_subcommand(1);
  app.fallthrough(false);
  app.footer(
      "Każde polecenie ma własną pomoc: arkusz POLECENIE --help.\n"
      "Status wyjścia: 0 wszystko dobrze, 1 część wierszy błędna, 2 błąd użycia.\n"
      "Przykłady:\n"
      "  arkusz bounds 343.441.254.2\n"
      "  arkusz sheet --scale 500 \"5965251 3511601\"\n"
      "  arkusz transform --from 1965:3 --to 2000:7 -i punkty.csv -o wynik.csv\n"
      "  arkusz zone \"5965251 3511601\"\n"
      "  arkusz outline 343.441.254.2 --to 2000:6 -o arkusz.gpkg\n"
      "  arkusz family 7.209.22\n"
      "  arkusz grid --scheme 2000 --scale 10000 --bbox 5965000,7508000,5975000,7524000\n"
      "  arkusz overlap --to-scheme 2000 --to-scale 1000 343.441.254");

  int status = cli::kExitSuccess;
  const cli::ExitStatusHandler done = [&status](int result) { status = result; };
  cli::AddBoundsCommand(app, done);
  cli::AddSheetCommand(app, done);
  cli::AddTransformCommand(app, done);
  cli::AddZoneCommand(app, done);
  cli::AddFitCommand(app, done);
  cli::AddOutlineCommand(app, done);
  cli::AddFamilyCommand(app, done);
  cli::AddGridCommand(app, done);
  cli::AddOverlapCommand(app, done);
  for (CLI::App* command : app.get_subcommands({})) {
    command->group("Polecenia");
    command->set_help_flag("-h,--help", "Pokazuje pomoc i kończy")->group("Opcje");
  }

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::fputs(app.help().c_str(), stdout);
    return cli::kExitSuccess;
  } catch (const CLI::CallForAllHelp&) {
    std::fputs(app.help("", CLI::AppFormatMode::All).c_str(), stdout);
    return cli::kExitSuccess;
  } catch (const CLI::CallForVersion& version) {
    std::puts(version.what());
    return cli::kExitSuccess;
  } catch (const CLI::ParseError& error) {
    std::fprintf(stderr, "arkusz: %s\n", PolishParseError(error).c_str());
    std::fputs("Pomoc: arkusz --help\n", stderr);
    return cli::kExitUsage;
  } catch (const cli::UsageError& error) {
    std::fprintf(stderr, "arkusz: %s\n", error.what());
    return cli::kExitUsage;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "arkusz: %s\n", error.what());
    return cli::kExitUsage;
  }
  return status;
}
