// The subcommands of the command-line program, one source file each. Each adds
// itself to the program's command line; its callback runs the subcommand and
// hands the exit status to `done`.
#pragma once

#include <functional>

namespace CLI {
class App;
}

namespace cli {

using ExitStatusHandler = std::function<void(int status)>;

void AddBoundsCommand(CLI::App& app, const ExitStatusHandler& done);
void AddSheetCommand(CLI::App& app, const ExitStatusHandler& done);
void AddTransformCommand(CLI::App& app, const ExitStatusHandler& done);
void AddZoneCommand(CLI::App& app, const ExitStatusHandler& done);
// Sheets as GIS layers.
void AddOutlineCommand(CLI::App& app, const ExitStatusHandler& done);
void AddFamilyCommand(CLI::App& app, const ExitStatusHandler& done);
void AddGridCommand(CLI::App& app, const ExitStatusHandler& done);
void AddOverlapCommand(CLI::App& app, const ExitStatusHandler& done);

}  // namespace cli
