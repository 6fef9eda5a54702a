// arkusz: the command-line program for batch work with map-sheet designations
// and point transformations. Parses the command line with CLI11 and hands the
// work to one subcommand.
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <CLI/CLI.hpp>

#include "cli/batch.h"
#include "cli/commands.h"
#include "cli/polish_cli.h"
#include "platform/output_file.h"

int main(int argc, char** argv) {
  CLI::App app(
      "arkusz: godła arkuszy map i przeliczenia współrzędnych polskich układów, wsadowo "
      "(wiersz po wierszu, ze standardowego wejścia, pliku lub argumentów)",
      "arkusz");
  cli::UsePolishHelp(app);
  app.set_help_flag("-h,--help", "Pokazuje pomoc i kończy")->group("Opcje");
  app.set_version_flag("--version", std::string("arkusz ") + ARKUSZ_VERSION,
                       "Pokazuje wersję i kończy")
      ->group("Opcje");
  // Exactly one subcommand must be given; a missing one surfaces as a RequiredError that
  // PolishParseError turns into the list of commands.
  app.require_subcommand(1);
  // With fallthrough off, an option a subcommand does not know is not passed up to the top-level
  // app, so it is reported as an error.
  app.fallthrough(false);
  app.footer(
      "Każde polecenie ma własną pomoc: arkusz POLECENIE --help.\n"
      "Status wyjścia: 0 wszystko dobrze, 1 część wierszy błędna, 2 błąd użycia, 3 błąd zapisu "
      "wyniku (plik wyjściowy bez zmian), 4 (fit) podejrzany punkt dostosowania, transformacji "
      "nie zapisano, 130/143 przerwane sygnałem (bez śladu na dysku).\n"
      "Przykłady:\n"
      "  arkusz bounds 343.441.254.2\n"
      "  arkusz sheet --scale 500 \"5965251 3511601\"\n"
      "  arkusz transform --from 1965:3 --to 2000:6 -i punkty.csv -o wynik.csv\n"
      "  arkusz zone \"5965251 3511601\"\n"
      "  arkusz outline 343.441.254.2 --to 2000:6 -o arkusz.gpkg\n"
      "  arkusz family 7.209.22\n"
      "  arkusz grid --scheme 2000 --scale 10000 --bbox 5965000,7508000,5975000,7524000\n"
      "  arkusz overlap --to-scheme 2000 --to-scale 1000 343.441.254");

  // An interrupted run leaves no temporary file behind.
  platform::RemoveTemporariesOnSignals();
  // Each subcommand's callback reports its result through done, which stores it here; parse runs
  // those callbacks, so status holds the chosen command's result once parse returns.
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
  cli::AddExportProjCommand(app, done);
  // This loop must follow every Add...Command call, because it gives only the already registered
  // subcommands the Polish help flag and the "Polecenia" group.
  for (CLI::App* command : app.get_subcommands({})) {
    command->group("Polecenia");
    command->set_help_flag("-h,--help", "Pokazuje pomoc i kończy")->group("Opcje");
  }

  // Subcommand callbacks run inside parse, so exceptions thrown by a command's work land in these
  // handlers too.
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
    // argv[0] is left out, so the words are exactly those typed after the program name.
    const std::vector<std::string> args(argv + 1, argv + argc);
    std::fprintf(stderr, "arkusz: %s\n", cli::PolishParseError(error, app, args).c_str());
    std::fputs("Pomoc: arkusz --help\n", stderr);
    return cli::kExitUsage;
  } catch (const cli::UsageError& error) {
    std::fprintf(stderr, "arkusz: %s\n", error.what());
    return cli::kExitUsage;
  } catch (const platform::OutputError& error) {
    std::fprintf(stderr, "arkusz: %s\n", error.what());
    return cli::kExitWriteFailure;
  } catch (const std::exception& error) {
    // Any other exception is reported with the usage status.
    std::fprintf(stderr, "arkusz: %s\n", error.what());
    return cli::kExitUsage;
  }
  return status;
}
