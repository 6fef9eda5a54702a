// arkusz sheet: the designation of the sheet of a given scale that holds a
// point, in the 1965 system (zone detected as the window detects it, or
// given), the 2000 system (zone from the millions of Y) or the 1992 system.
// The point is in the scheme's own plane, or in any system named by --from.
#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <CLI/CLI.hpp>

#include "cli/batch.h"
#include "cli/commands.h"
#include "cli/coord_systems.h"
#include "cli/polish_cli.h"
#include "geodesy/zazozo.h"
#include "sheets/sheet1992.h"
#include "sheets/uklad65.h"

namespace cli {
namespace {

constexpr uklad65::SheetSystem k2000System = 7;

// The scales of each scheme, coarsest first.
constexpr std::array<std::int32_t, 8> kScales1965{100000, 50000, 25000, 10000,
                                                  5000,   2000,  1000,  500};
constexpr std::array<std::int32_t, 5> kScales2000{10000, 5000, 2000, 1000, 500};

struct SheetOptions {
  std::int32_t scale = 0;
  std::string system = "1965";
  std::int32_t zone = 0;  // 0: detected from the point
  std::string from;       // empty: the scheme's own plane
};

bool In2000Zones(double Y) {
  return Y >= 5000000 && Y < 9000000;
}

template <std::size_t N>
std::string ScaleList(const std::array<std::int32_t, N>& scales) {
  std::string text;
  for (const std::int32_t scale : scales)
    text += (text.empty() ? "" : ", ") + std::to_string(scale);
  return text;
}

template <std::size_t N>
bool HasScale(const std::array<std::int32_t, N>& scales, std::int32_t scale) {
  return std::find(scales.begin(), scales.end(), scale) != scales.end();
}

class Sheet : public Command {
 public:
  explicit Sheet(const SheetOptions& options) : options_(options) {}

  std::size_t RequiredColumns() const override { return 2; }

  void CheckOptions() override {
    if (options_.zone != 0 && options_.system != "1965") {
      throw UsageError("--zone dotyczy tylko układu 1965");
    }
    const std::string scale = std::to_string(options_.scale);
    if (options_.system == "1992" && !uklad65::IsScale1992(options_.scale)) {
      throw UsageError(fmt::format("--scale: układ 1992 nie ma skali 1:{} (są: {})", scale,
                                   ScaleList(uklad65::kScales1992)));
    }
    if (options_.system == "1965" && !HasScale(kScales1965, options_.scale)) {
      throw UsageError(fmt::format("--scale: układ 1965 nie ma skali 1:{} (są: {})", scale,
                                   ScaleList(kScales1965)));
    }
    if (options_.system == "2000" && !HasScale(kScales2000, options_.scale)) {
      throw UsageError(fmt::format("--scale: układ 2000 nie ma skali 1:{} (są: {})", scale,
                                   ScaleList(kScales2000)));
    }
    if (!options_.from.empty()) {
      from_ = ParseCoordSystem(options_.from);
      if (from_.Geocentric()) {
        throw UsageError("--from: punkt arkusza podaj w układzie płaskim albo geodezyjnym");
      }
    }
  }

  OutputShape Prepare(const Layout&) override { return OneAppendedField("godło"); }

  void Compute(const Layout& layout, std::span<Record> records) const override {
    std::vector<std::string>& messages = ThreadMessages();
    for (Record& record : records) {
      if (!record.Good()) continue;
      double X = 0, Y = 0;
      if (!ReadPoint(layout, record, X, Y)) continue;
      messages.clear();
      if (options_.from.empty()) {
        Designate(record, X, Y);
      } else {
        DesignateFrom(record, X, Y);
      }
    }
    messages.clear();
  }

  void Write(const Layout&, const Record& record, LineBuilder& line) const override {
    line.Value() += record.result_text;
    line.Append();
  }

 private:
  bool ReadPoint(const Layout& layout, Record& record, double& X, double& Y) const {
    if (options_.from.empty() || !from_.Geodetic()) {
      return ReadValue(layout, record, 0, X) && ReadValue(layout, record, 1, Y);
    }
    double* values[2] = {&X, &Y};
    for (std::size_t k = 0; k < 2; ++k) {
      bool was_text = false;
      std::string reason = ParseAngle(record.values[k], layout.decimal, *values[k], was_text);
      if (!reason.empty()) {
        record.error = std::move(reason);
        return false;
      }
    }
    return true;
  }

  // The point in the scheme's own plane.
  void Designate(Record& record, double X, double Y) const {
    if (options_.system == "1992") {
      record.result_text = uklad65::DesignationFromPoint1992(options_.scale, X, Y);
      if (record.result_text.empty()) record.error = "punkt leży poza obszarem układu 1992";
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
      zone = uklad65::ZoneOfPoint1965(X, Y);
      if (zone == 0) {
        record.error = "punkt nie leży w żadnej strefie układu 1965";
        record.looks_swapped = uklad65::ZoneOfPoint1965(Y, X) != 0;
        return;
      }
    }
    Designate1965(record, zone, X, Y);
  }

  void Designate1965(Record& record, std::int32_t zone, double X, double Y) const {
    record.result_text = uklad65::DesignationFromPoint(zone, options_.scale, X, Y);
    if (record.result_text.empty()) {
      record.error = fmt::format("punkt leży poza siatką arkuszy strefy {} układu 1965", zone);
    }
  }

  // The point of system --from, taken into the scheme's plane first.
  void DesignateFrom(Record& record, double first, double second) const {
    if (options_.system == "1992" && from_.code == zazozo::csWgs84Geodetic) {
      // Latitude and longitude name a 1992 sheet without a projection.
      record.result_text = uklad65::DesignationFromGeodetic1992(options_.scale, first, second);
      if (record.result_text.empty()) record.error = "punkt leży poza obszarem układu 1992";
      return;
    }
    if (options_.system == "1992") {
      double X = 0, Y = 0;
      if (!Convert(record, zazozo::cs1992, 0, 0, first, second, X, Y)) return;
      Designate(record, X, Y);
      return;
    }
    if (options_.system == "2000") {
      double X = 0, Y = 0;
      if (!Convert(record, zazozo::cs2000, 0, 0, first, second, X, Y)) return;
      Designate(record, X, Y);
      return;
    }
    if (options_.zone != 0) {
      double X = 0, Y = 0;
      if (!Convert(record, zazozo::cs1965, options_.zone, 0, first, second, X, Y)) return;
      Designate1965(record, options_.zone, X, Y);
      return;
    }
    // Each zone sees the point in its own plane: the first zone that accepts
    // it there and whose grid holds it, else the first that accepts it.
    std::int32_t chosen = 0;
    double chosen_X = 0, chosen_Y = 0;
    for (std::int32_t zone = 1; zone <= 5; ++zone) {
      double X = 0, Y = 0;
      if (!Convert(record, zazozo::cs1965, zone, 0, first, second, X, Y)) {
        record.error.clear();
        continue;
      }
      if (uklad65::ZoneDistortion1965(zone, X, Y) == 0) continue;
      const bool held = uklad65::GridHoldsPoint1965(zone, X, Y);
      if (chosen == 0 || held) {
        chosen = zone;
        chosen_X = X;
        chosen_Y = Y;
      }
      if (held) break;
    }
    if (chosen == 0) {
      record.error = "punkt nie leży w żadnej strefie układu 1965";
      return;
    }
    Designate1965(record, chosen, chosen_X, chosen_Y);
  }

  // The point from --from into a plane system; false with the record's error
  // set where the library cannot convert it.
  bool Convert(Record& record, std::int32_t target, std::int32_t zone, double meridian2000,
               double first, double second, double& X, double& Y) const {
    std::vector<std::string>& messages = ThreadMessages();
    const std::size_t before = messages.size();
    // A NaN start: a step that fails leaves it, and it is never a result.
    X = std::nan("");
    Y = std::nan("");
    double height = 0;
    const double in2 = from_.code == zazozo::cs1942 ? second - from_.easting_offset : second;
    zazozo::TransformCoordinates(from_.code, target, from_.zone, first, in2, kMeanHeightOfLand,
                                 from_.meridian, meridian2000, zone, true, X, Y, height);
    if (messages.size() > before) {
      record.error = messages[before];
      messages.resize(before);
      return false;
    }
    if (!std::isfinite(X) || !std::isfinite(Y) || (X == first && Y == in2)) {
      record.error = "nie można przeliczyć punktu do układu arkuszy";
      return false;
    }
    return true;
  }

  SheetOptions options_;
  CoordSystemChoice from_;
};

}  // namespace

void AddSheetCommand(CLI::App& app, const ExitStatusHandler& done) {
  auto options = std::make_shared<SheetOptions>();
  auto io = std::make_shared<IoOptions>();
  CLI::App* command =
      app.add_subcommand("sheet", "Podaje godło arkusza danej skali, na którym leży punkt X, Y");
  command
      ->add_option("--scale", options->scale,
                   "Mianownik skali: w układzie 1965 100000, 50000, 25000, 10000, 5000, 2000, "
                   "1000 albo 500; w 2000 10000, 5000, 2000, 1000 albo 500; w 1992 1000000, "
                   "500000, 100000, 50000, 25000, 10000 albo 5000")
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
                   "Strefa układu 1965 (1..5); domyślnie wykrywana z punktu jak w oknie programu")
      ->check(InRange(1, 5))
      ->option_text("1..5")
      ->group("Arkusz");
  command
      ->add_option("--from", options->from,
                   std::string("Układ punktu, gdy nie jest płaskim układem arkuszy, np. wgs84 dla "
                               "punktu z GPS albo 1992 dla arkusza 1965 punktu układu 1992; "
                               "nazwy jak w arkusz transform: ") +
                       kCoordSystemHelp)
      ->option_text("UKŁAD")
      ->group("Arkusz");
  AddIoOptions(*command, *io, "Punkty, każdy jako jeden argument, np. \"5965251 3511601\"");
  command->footer(
      "W układzie 2000 strefę wskazuje cyfra milionów Y. Strefę układu 1965 wybiera się jak w "
      "oknie programu: spośród stref, które przyjmują punkt, pierwsza, której siatka arkuszy go "
      "obejmuje. Z --from punkt przelicza się najpierw do płaskiego układu arkuszy (do układu "
      "2000 w strefie jego długości).\n"
      "Przykłady:\n"
      "  arkusz sheet --scale 500 \"5965251 3511601\"\n"
      "  arkusz sheet --system 1992 --scale 10000 --from wgs84 \"52.2297 21.0122\"\n"
      "  arkusz sheet --scale 10000 --from 1992 \"486000 637000\"");
  SetRunCallback<Sheet>(*command, io, done, options);
}

}  // namespace cli
