// arkusz sheet: the designation of the sheet of a given scale that holds a
// point, in the 1965 system (zone detected as the window detects it, or
// given) or the 2000 system (zone from the millions of Y).
#include <memory>
#include <string>

#include <CLI/CLI.hpp>

#include "cli/batch.h"
#include "cli/commands.h"
#include "cli/zone_detection.h"
#include "sheets/sheet1992.h"
#include "sheets/uklad65.h"

namespace cli {
namespace {

constexpr uklad65::SheetSystem k2000System = 7;

struct SheetOptions {
  std::int32_t scale = 0;
  std::string system = "1965";
  std::int32_t zone = 0;  // 0: detected from the point
};

bool In2000Zones(double Y) {
  return Y >= 5000000 && Y < 9000000;
}

class Sheet : public Command {
 public:
  explicit Sheet(const SheetOptions& options) : options_(options) {}

  std::size_t RequiredColumns() const override { return 2; }

  void CheckOptions() override {
    if (options_.zone != 0 && options_.system != "1965") {
      throw UsageError("--zone dotyczy tylko układu 1965");
    }
    if (options_.system == "1992" && !uklad65::IsScale1992(options_.scale)) {
      throw UsageError(
          "--scale: w układzie 1992 skala to 1000000, 500000, 100000, 50000, 25000, 10000 albo "
          "5000");
    }
  }

  OutputShape Prepare(const Layout&) override { return OneAppendedField("godło"); }

  void Compute(const Layout& layout, std::span<Record> records) const override {
    ForEachPoint(layout, records, [this](Record& record, double X, double Y) {
      if (options_.system == "1992") {
        record.result_text = uklad65::DesignationFromPoint1992(options_.scale, X, Y);
        if (record.result_text.empty()) {
          record.error = "punkt leży poza obszarem układu 1992";
        }
        return;
      }
      if (options_.system == "2000") {
        record.result_text = uklad65::DesignationFromPoint(k2000System, options_.scale, X, Y);
        if (record.result_text.empty()) {
          record.error = "punkt leży poza siatką arkuszy układu 2000";
          record.looks_swapped = !In2000Zones(Y) && In2000Zones(X);
        }
        return;
      }
      std::int32_t zone = options_.zone;
      if (zone == 0) {
        zone = DetectZone1965(X, Y);
        if (zone == 0) {
          record.error = "punkt nie leży w żadnej strefie układu 1965";
          record.looks_swapped = DetectZone1965(Y, X) != 0;
          return;
        }
      }
      record.result_text = uklad65::DesignationFromPoint(zone, options_.scale, X, Y);
      if (record.result_text.empty()) {
        record.error =
            "punkt leży poza siatką arkuszy strefy " + std::to_string(zone) + " układu 1965";
      }
    });
  }

  void Write(const Layout&, const Record& record, LineBuilder& line) const override {
    line.Value() += record.result_text;
    line.Append();
  }

 private:
  SheetOptions options_;
};

}  // namespace

void AddSheetCommand(CLI::App& app, const ExitStatusHandler& done) {
  auto options = std::make_shared<SheetOptions>();
  auto io = std::make_shared<IoOptions>();
  CLI::App* command =
      app.add_subcommand("sheet", "Podaje godło arkusza danej skali, na którym leży punkt X, Y");
  command->add_option("--scale", options->scale, "Mianownik skali, np. 500, 10000, 100000")
      ->required()
      ->check(CLI::PositiveNumber)
      ->option_text("MIANOWNIK WYMAGANE")
      ->group("Arkusz");
  command
      ->add_option("--system", options->system,
                   "Układ: 1965 (domyślnie), 2000 albo 1992 (punkt w płaskim układzie 1992)")
      ->check(CLI::IsMember({"1965", "2000", "1992"}))
      ->option_text("1965|2000|1992")
      ->group("Arkusz");
  command
      ->add_option("--zone", options->zone,
                   "Strefa układu 1965 (1..5); domyślnie wykrywana z punktu jak w oknie programu")
      ->check(CLI::Range(1, 5))
      ->option_text("1..5")
      ->group("Arkusz");
  AddIoOptions(*command, *io, "Punkty, każdy jako jeden argument, np. \"5965251 3511601\"");
  command->footer(
      "W układzie 2000 strefę wskazuje cyfra milionów Y. W układzie 1992 skale to 1:1 000 000 "
      "do 1:5000.\n"
      "Przykład:\n"
      "  arkusz sheet --scale 500 \"5965251 3511601\"");
  SetRunCallback<Sheet>(*command, io, done, options);
}

}  // namespace cli
