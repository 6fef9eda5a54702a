// The subcommands of the command-line program, one source file each. Each adds
// itself to the program's command line; its callback runs the subcommand and
// hands the exit status to `done`.
#pragma once

#include <functional>
#include <memory>

#include "cli/batch.h"

namespace CLI {
class App;
}

namespace cli {

using ExitStatusHandler = std::function<void(int status)>;

// Sets the callback of a subcommand that runs through RunCommand: when it is
// chosen, builds the Command C from its options, runs it over the input and
// hands the exit status to `done`. App is CLI::App (a parameter, so that this
// header needs no more of CLI11 than its name).
template <class C, class App, class... Options>
void SetRunCallback(App& command, std::shared_ptr<IoOptions> io, ExitStatusHandler done,
                    std::shared_ptr<Options>... options) {
  command.callback([io, done, options...] {
    C run(*options...);
    done(RunCommand(*io, run));
  });
}

void AddBoundsCommand(CLI::App& app, const ExitStatusHandler& done);
void AddSheetCommand(CLI::App& app, const ExitStatusHandler& done);
void AddTransformCommand(CLI::App& app, const ExitStatusHandler& done);
void AddZoneCommand(CLI::App& app, const ExitStatusHandler& done);
// Fitting to control points (Helmert, affine, Hausbrandt's correction).
void AddFitCommand(CLI::App& app, const ExitStatusHandler& done);
// Sheets as GIS layers.
void AddOutlineCommand(CLI::App& app, const ExitStatusHandler& done);
void AddFamilyCommand(CLI::App& app, const ExitStatusHandler& done);
void AddGridCommand(CLI::App& app, const ExitStatusHandler& done);
void AddOverlapCommand(CLI::App& app, const ExitStatusHandler& done);
// The refined 1965 transformation as a PROJ pipeline with its shift grid.
void AddExportProjCommand(CLI::App& app, const ExitStatusHandler& done);

}  // namespace cli
