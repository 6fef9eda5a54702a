// arkusz sheet: the designation of the sheet of a given scale that holds a
// point, in the 1965 system (zone chosen by ops::Zone1965OfPoint, or
// given), the 2000 system (zone from the millions of Y) or the 1992 system.
// The point is in the scheme's own plane, or in any system named by --from.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <CLI/CLI.hpp>

#include "cli/batch.h"
#include "cli/commands.h"
#include "cli/coord_systems.h"
#include "cli/polish_cli.h"
#include "cli/two_zones.h"
#include "operations/designation.h"

namespace cli {
namespace {

// Options that CLI11 fills from the command line. The callback reads them through a shared
// pointer. A zone of 0 and an empty `from` are the "not given" states: --zone is checked to 1..5,
// so 0 only remains when the option is absent.
struct SheetOptions {
  std::int32_t scale = 0;
  std::string system = "1965";
  std::int32_t zone = 0;  // 0: detected from the point
  std::string from;       // empty: the scheme's own plane
};

// CheckOptions turns the options into one PointDesignation, and Compute dereferences it for every
// record, so CheckOptions must run before Compute. Write then adds the result as a single appended
// field named "godło".
class Sheet : public Command {
 public:
  explicit Sheet(const SheetOptions& options) : options_(options) {}

  // Each record needs two columns, X and Y of the point.
  std::size_t RequiredColumns() const override { return 2; }

  void CheckOptions() override {
    ops::DesignationRequest request;
    // --system has already passed IsOneOf with the three scheme names, so the fallback to 1965
    // applies only if ParseScheme rejects one of them.
    request.scheme = ops::ParseScheme(options_.system).value_or(ops::Scheme::k1965);
    request.scale = options_.scale;
    request.zone = options_.zone;
    // Without --from, source stays empty and the point is taken in the scheme's own plane.
    if (!options_.from.empty()) request.source = ParseCoordSystem(options_.from);
    // The PointDesignation constructor checks the whole request and throws ops::Error, for example
    // for a 1992 scale of 2000. Retold as UsageError, it stops the run with exit status 2 before
    // any line is read.
    try {
      designation_.emplace(request);
    } catch (const ops::Error& error) {
      throw UsageError(error.what());
    }
  }

  OutputShape Prepare(const Layout&) override { return OneAppendedField("godło"); }

  void Compute(const Layout& layout, std::span<Record> records) const override {
    for (Record& record : records) {
      // Records already marked bad keep their earlier error.
      if (!record.Good()) continue;
      double X = 0, Y = 0;
      // Geodetic() makes ReadPoint take the columns as angles. A point that cannot be read is
      // skipped here.
      if (!ReadPoint(layout, record, Geodetic(), X, Y)) continue;
      ops::Designation found = designation_->Of({X, Y});
      // The point lies in the areas of use of two zones. Recording its line lets Closing warn once
      // for the whole run instead of once per line.
      if (found.alternative_zone != 0) {
        twoZones_.Add(record.line, found.zone, found.alternative_zone);
      }
      // An empty designation means failure. The reason becomes the line error, and looks_swapped
      // lets the batch suggest --order yx.
      if (found.designation.empty()) {
        record.error = std::move(found.reason);
        record.looks_swapped = found.looks_swapped;
        continue;
      }
      record.result_text = std::move(found.designation);
    }
  }

  // A failed record has empty result_text and so gets an empty field, e.g. "0\t0\t" for the point
  // 0 0.
  void Write(const Layout&, const Record& record, LineBuilder& line) const override {
    line.Value() += record.result_text;
    line.Append();
  }

  // Once after the run: how many points two zones' areas of use held.
  std::string Closing() const override { return twoZones_.Warning("inną wskaż w --zone"); }

 private:
  // True only when --from names a geodetic system; without --from the columns are plane X, Y.
  bool Geodetic() const {
    const std::optional<ops::System>& source = designation_->request().source;
    return source && ops::IsGeodetic(*source);
  }

  SheetOptions options_;
  // Empty until CheckOptions; the constructor only copies the options.
  std::optional<ops::PointDesignation> designation_;
  // Mutable because Compute is const but still collects two-zone points.
  mutable TwoZones twoZones_;
};

}  // namespace

// `options` and `io` are shared pointers captured by the callback, so the variables CLI11 writes
// into outlive this function.
void AddSheetCommand(CLI::App& app, const ExitStatusHandler& done) {
  auto options = std::make_shared<SheetOptions>();
  auto io = std::make_shared<IoOptions>();
  CLI::App* command =
      app.add_subcommand("sheet", "Podaje godło arkusza danej skali, na którym leży punkt X, Y");
  command
      ->add_option("--scale", options->scale,
                   "Mianownik skali: w układzie 1965 100000, 50000, 25000, 10000, 5000, 2000, "
                   "1000 albo 500; w 2000 10000, 5000, 2000, 1000 albo 500; w 1992 1000000, "
                   "500000, 250000, 100000, 50000, 25000, 10000, 5000, 2500 albo 1250")
      ->required()
      ->option_text("MIANOWNIK WYMAGANE")
      ->group("Arkusz");
  command
      ->add_option("--system", options->system, "Układ arkuszy: 1965 (domyślnie), 2000 albo 1992")
      ->check(IsOneOf({"1965", "2000", "1992"}))
      ->option_text("1965|2000|1992")
      ->group("Arkusz");
  command
      ->add_option("--zone", options->zone,
                   "Strefa układu 1965 (1..5); domyślnie wybierana dla punktu jak w arkusz zone")
      ->check(InRange(1, 5))
      ->option_text("1..5")
      ->group("Arkusz");
  command
      ->add_option("--from", options->from,
                   std::string("Układ punktu, gdy nie jest płaskim układem arkuszy, np. wgs84 dla "
                               "punktu z GPS albo 1992 dla arkusza 1965 punktu układu 1992; "
                               "nazwy jak w arkusz transform: ") +
                       ops::kSystemHelp)
      ->option_text("UKŁAD")
      ->group("Arkusz");
  AddIoOptions(*command, *io, "Punkty, każdy jako jeden argument, np. \"5965251 3511601\"");
  command->footer(
      "W układzie 2000 strefę wskazuje cyfra milionów Y. Strefę układu 1965 liczb X, Y tego "
      "układu wybiera się jak w oknie programu: spośród stref, które przyjmują punkt, pierwsza, "
      "której siatka arkuszy go obejmuje. Punkt innego układu (--from) dostaje strefę, której "
      "obszar użytkowania (EPSG) go obejmuje, a gdy obejmują go obszary dwóch stref — tę o "
      "bliższym początku, z ostrzeżeniem (obie podaje arkusz zone --from). Z --from punkt "
      "przelicza się najpierw do płaskiego układu arkuszy (do układu 2000 w strefie jego "
      "długości).\n"
      "Przykłady:\n"
      "  arkusz sheet --scale 500 \"5965251 3511601\"\n"
      "  arkusz sheet --system 1992 --scale 10000 --from wgs84 \"52.2297 21.0122\"\n"
      "  arkusz sheet --scale 10000 --from 1992 \"486000 637000\"");
  // Runs after CLI11 has parsed and checked the options. The command is built from the parsed
  // values, and RunCommand's status goes to `done`.
  command->callback([io, done, options] {
    Sheet run(*options);
    done(RunCommand(*io, run));
  });
}

}  // namespace cli
