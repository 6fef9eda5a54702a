// arkusz zone: the 1965 zone that holds a point, found as the window finds it:
// among the zones whose distortion test accepts the point, the first whose
// sheet grid holds it.
#include <memory>

#include <CLI/CLI.hpp>

#include "cli/batch.h"
#include "cli/commands.h"
#include "sheets/uklad65.h"

namespace cli {
namespace {

class Zone : public Command {
 public:
  std::size_t RequiredColumns() const override { return 2; }

  OutputShape Prepare(const Layout&) override { return OneAppendedField("strefa"); }

  void Compute(const Layout& layout, std::span<Record> records) const override {
    ForEachPoint(layout, records, [](Record& record, double X, double Y) {
      const std::int32_t zone = uklad65::ZoneOfPoint1965(X, Y);
      record.result[0] = zone;
      record.looks_swapped = zone == 0 && uklad65::ZoneOfPoint1965(Y, X) != 0;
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
      "Strefę wybiera się tak jak w oknie programu: spośród stref 1..5, które przyjmują punkt "
      "(test zniekształceń), pierwsza, której siatka arkuszy go obejmuje.\n"
      "Przykład:\n"
      "  arkusz zone \"5965251 3511601\"");
  SetRunCallback<Zone>(*command, io, done);
}

}  // namespace cli
