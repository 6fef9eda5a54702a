// arkusz zone: the 1965 zone that holds a point, found as the window finds it:
// the first of zones 1 to 5 whose distortion test accepts the point.
#include <memory>

#include <CLI/CLI.hpp>

#include "cli/batch.h"
#include "cli/commands.h"
#include "cli/zone_detection.h"

namespace cli {
namespace {

class Zone : public Command {
 public:
  std::size_t RequiredColumns() const override { return 2; }

  OutputShape Prepare(const Layout&) override { return OneAppendedField("strefa"); }

  void Compute(const Layout& layout, std::span<Record> records) const override {
    ForEachPoint(layout, records, [](Record& record, double X, double Y) {
      const std::int32_t zone = DetectZone1965(X, Y);
      record.result[0] = zone;
      record.looks_swapped = zone == 0 && DetectZone1965(Y, X) != 0;
    });
  }

  void Write(const Layout&, const Record& record, LineBuilder& line) const override {
    std::string& value = line.Value();
    if (record.result[0] != 0) value += static_cast<char>('0' + static_cast<int>(record.result[0]));
    line.Append();
  }
};

}  // namespace

void AddZoneCommand(CLI::App& app, const ExitStatusHandler& done) {
  auto io = std::make_shared<IoOptions>();
  CLI::App* command = app.add_subcommand(
      "zone", "Podaje strefę układu 1965, w której leży punkt X, Y (puste pole, gdy żadna)");
  AddIoOptions(*command, *io, "Punkty, każdy jako jeden argument, np. \"5965251 3511601\"");
  command->footer(
      "Strefę wybiera się tak jak w oknie programu: pierwsza ze stref 1..5, która przyjmuje "
      "punkt.\n"
      "Przykład:\n"
      "  arkusz zone \"5965251 3511601\"");
  SetRunCallback<Zone>(*command, io, done);
}

}  // namespace cli
