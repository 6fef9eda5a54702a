// arkusz zone: the 1965 zone of a point, as the operations layer chooses it
// (ops::Zone1965OfPoint): a number pair of a 1965 zone by its coordinates
// (among the zones whose distortion test accepts it, the first whose sheet
// grid holds it); a point of another system (--from) by the zones' areas of
// use, the nearest origin where two or more hold it, that other zone in a
// second field and a warning that says how many points had two.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include <CLI/CLI.hpp>

#include "cli/batch.h"
#include "cli/commands.h"
#include "cli/coord_systems.h"
#include "cli/line_format.h"
#include "cli/two_zones.h"
#include "geodesy/zazozo.h"
#include "operations/designation.h"

namespace cli {
namespace {

struct ZoneOptions {
  std::string from;  // empty: a number pair of a 1965 zone
};

class Zone : public Command {
 public:
  explicit Zone(const ZoneOptions& options) : options_(options) {}

  std::size_t RequiredColumns() const override { return 2; }

  void CheckOptions() override {
    if (options_.from.empty()) return;
    source_ = ParseCoordSystem(options_.from);
    if (ops::IsGeocentric(*source_)) {
      throw UsageError(
          "punkt strefy podaj w układzie płaskim albo geodezyjnym, nie geocentrycznym");
    }
  }

  OutputShape Prepare(const Layout&) override {
    if (!TwoFields()) return OneAppendedField("strefa");
    OutputShape shape;
    shape.appended = 2;
    shape.header_names = {"strefa", "druga_strefa"};
    return shape;
  }

  void Compute(const Layout& layout, std::span<Record> records) const override {
    for (Record& record : records) {
      if (!record.Good()) continue;
      double X = 0, Y = 0;
      if (!ReadPoint(layout, record, source_ && ops::IsGeodetic(*source_), X, Y)) continue;
      const ops::Zone1965Choice choice = ops::Zone1965OfPoint(source_, {X, Y});
      record.result[0] = choice.zone;
      record.result[1] = choice.alternative;
      if (!source_) {
        record.looks_swapped =
            choice.zone == 0 && ops::Zone1965OfPoint(std::nullopt, {Y, X}).zone != 0;
      }
      if (choice.alternative != 0) twoZones_.Add(record.line, choice.zone, choice.alternative);
    }
  }

  void Write(const Layout&, const Record& record, LineBuilder& line) const override {
    for (int k = 0; k < (TwoFields() ? 2 : 1); ++k) {
      std::string& value = line.Value();
      if (record.result[k] != 0)
        value += static_cast<char>('0' + static_cast<int>(record.result[k]));
      line.Append();
    }
  }

  // The warning about points that two zones' areas of use hold, once after the run.
  std::string Closing() const override {
    return twoZones_.Warning("drugą podaje pole druga_strefa");
  }

 private:
  bool TwoFields() const { return source_ && source_->system != zazozo::cs1965; }

  ZoneOptions options_;
  std::optional<ops::System> source_;
  mutable TwoZones twoZones_;
};

}  // namespace

void AddZoneCommand(CLI::App& app, const ExitStatusHandler& done) {
  auto options = std::make_shared<ZoneOptions>();
  auto io = std::make_shared<IoOptions>();
  CLI::App* command = app.add_subcommand(
      "zone", "Podaje strefę układu 1965, w której leży punkt X, Y (puste pole, gdy żadna)");
  command
      ->add_option("--from", options->from,
                   std::string("Układ punktu, gdy nie jest płaskim układem 1965, np. wgs84 albo "
                               "1992; dodaje pole druga_strefa; nazwy jak w arkusz transform: ") +
                       ops::kSystemHelp)
      ->option_text("UKŁAD");
  AddIoOptions(*command, *io, "Punkty, każdy jako jeden argument, np. \"5965251 3511601\"");
  command->footer(
      "Liczby X, Y układu 1965 same wskazują strefę: spośród stref 1..5, które przyjmują punkt "
      "(test zniekształceń), pierwsza, której siatka arkuszy go obejmuje (jak w oknie "
      "programu).\n"
      "Punkt innego układu (--from) dostaje strefę, której obszar użytkowania (EPSG: 3120, "
      "2172-2175) go obejmuje; gdy obejmują go obszary dwóch lub więcej stref — tę o bliższym "
      "początku (odległość na płaszczyźnie strefy), a drugą podaje pole druga_strefa i "
      "ostrzeżenie; poza wszystkimi obszarami — najbliższy początek spośród stref, które go "
      "przyjmują.\n"
      "Przykłady:\n"
      "  arkusz zone \"5965251 3511601\"\n"
      "  arkusz zone --from 1992 \"487000 639000\"");
  command->callback([io, done, options] {
    Zone run(*options);
    done(RunCommand(*io, run));
  });
}

}  // namespace cli
