// arkusz transform: points between the coordinate systems of the geodetic
// library, through the operations layer's transformation, a block of points
// at a time.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <CLI/CLI.hpp>

#include "cli/batch.h"
#include "cli/commands.h"
#include "cli/coord_systems.h"
#include "cli/fit_apply.h"
#include "cli/polish_cli.h"
#include "geodesy/zazozo.h"
#include "operations/heights.h"
#include "operations/transformation.h"
#include "sheets/uklad65.h"

namespace cli {
namespace {

// Filled by CLI11 while parsing. The callback then copies it into Transform.
struct TransformOptions {
  std::string from;
  std::string to;
  std::string from_height;  // --from-height, "" where not given
  std::string to_height;
  std::string angles = "deg";
  // Left empty, the library's own default applies. --refine sets true and --no-refine sets false,
  // and the two exclude each other.
  std::optional<bool> refine;
  std::string engine = "extended";
  std::string refine_beyond = "refuse";  // --refine-beyond: refuse|projection
};

// Packed D.MMSS from decimal degrees, for a text angle given where packed
// values are read.
double PackedFromDegrees(double degrees) {
  // Works on the magnitude and puts the sign back at the end. For 52.2291667: minutes_total is
  // 13.75, so minutes is 13 and seconds 45, giving 52 + 0.13 + 0.0045 = 52.1345.
  const double magnitude = std::fabs(degrees);
  double whole = std::floor(magnitude);
  double minutes_total = (magnitude - whole) * 60;
  double minutes = std::floor(minutes_total);
  double seconds = (minutes_total - minutes) * 60;
  const double value = whole + minutes / 100 + seconds / 10000;
  return degrees < 0 ? -value : value;
}

// Where the points of a system lie in Poland, generously, to notice a file
// whose two coordinates are the other way round. Geodetic values in degrees
// (or packed, which differs little at this scale).
bool Plausible(const ops::System& system, double first, double second) {
  // True when the pair could be a point of this system. Compute uses it to flag lines whose
  // columns look swapped.
  switch (system.system) {
    case zazozo::csWgs84Geodetic:
    case zazozo::csKrasovskyGeodetic:
      return first >= 47 && first <= 57 && second >= 12 && second <= 26;
    case zazozo::cs1965:
      // The 1965 range check goes to ZoneDistortion1965, and a result of 0 counts as outside the
      // zone.
      return uklad65::ZoneDistortion1965(system.zone, first, second) != 0;
    case zazozo::cs1992:
      // The first value is X, from 100 000 to 800 000. The second is Y, from 140 000 to 900 000.
      return first >= 100000 && first <= 800000 && second >= 140000 && second <= 900000;
    case zazozo::cs2000: {
      if (!(first >= 5300000 && first <= 6200000 && second >= 5000000 && second < 9000000)) {
        return false;
      }
      // The part of Y below one million must lie between 250 000 and 750 000. For 7 501 000 that
      // part is 501 000, so the point is accepted.
      const double in_zone = std::fmod(second, 1000000);
      return in_zone >= 250000 && in_zone <= 750000;
    }
    default:
      // Any other system accepts every pair, so its lines are never flagged as swapped.
      return true;
  }
}

// Prepare, Compute and Write depend on source_, target_ and transformation_, which CheckOptions
// sets up. Compute is const and keeps its scratch vectors in thread_local storage, and the only
// state it changes (unrefined_) sits behind a mutex, so blocks can be computed on several threads.
class Transform : public Command {
 public:
  // An engine name that FindEngine does not know falls back to Extended. The CLI11 check already
  // limits the names to EngineNames.
  explicit Transform(const TransformOptions& options) : options_(options) {
    packed_ = options_.angles == "dms-packed";
    settings_.refine1965 = options_.refine;
    if (options_.refine_beyond == "projection") {
      settings_.beyondRefinement = ops::BeyondRefinement::kProjection;
    }
    settings_.engine = ops::FindEngine(options_.engine).value_or(zazozo::Engine::Extended);
  }

  // Two coordinate columns are needed and a third, the height, may follow.
  std::size_t RequiredColumns() const override { return 2; }
  std::size_t OptionalColumns() const override { return 1; }

  void CheckOptions() override {
    // When both options are missing, only --from is reported.
    if (options_.from.empty() || options_.to.empty()) {
      throw UsageError(options_.from.empty() ? "brak wymaganej opcji --from"
                                             : "brak wymaganej opcji --to");
    }
    source_ = ParseCompound(options_.from, options_.from_height, "--from");
    target_ = ParseCompound(options_.to, options_.to_height, "--to");
    settings_.sourceHeight = source_.height;
    settings_.targetHeight = target_.height;
    try {
      // The grids are read, and height systems that do not go together refused,
      // before any input.
      transformation_.emplace(source_.horizontal, target_.horizontal, settings_);
    } catch (const ops::Error& error) {
      // Library errors from building the transformation, such as unreadable grids or height
      // systems that do not go together, become usage errors.
      throw UsageError(error.what());
    }
  }

  OutputShape Prepare(const Layout& layout) override {
    settings_.angles = packed_ ? ops::AngleFormat::kPackedDms : ops::AngleFormat::kDegrees;
    // The transformation is rebuilt here because the angle format is only written into settings_
    // at this point.
    transformation_.emplace(source_.horizontal, target_.horizontal, settings_);
    // A height column exists only when the layout has exactly three columns.
    has_height_ = layout.columns.size() == 3;
    // Where the rule without height systems reads a height as another, say so.
    if (const std::string note = transformation_->HeightAssumption();
        has_height_ && !note.empty()) {
      const std::string line =
          "uwaga: " + note + "; inny układ wysokości podaj w --from-height i --to-height\n";
      std::fputs(line.c_str(), stderr);
    }
    OutputShape shape;
    shape.replaces_values = true;
    // Without an input height, a geodetic or geocentric target gets one inserted column, named Z
    // for geocentric and H otherwise. A plane target gets none.
    if (!has_height_ && !ops::IsPlane(target_.horizontal)) {
      shape.inserted = 1;
      shape.header_names = {ops::IsGeocentric(target_.horizontal) ? "Z" : "H"};
    }
    return shape;
  }

  void Compute(const Layout& layout, std::span<Record> records) const override {
    // Reused between calls on the same thread. The input vectors are cleared and the output
    // vectors resized, so capacity from earlier blocks is kept.
    thread_local std::vector<double> in1, in2, out1, out2, out3;
    thread_local std::vector<ops::Status> statuses;
    thread_local std::vector<Record*> points;
    thread_local std::vector<double> heights;  // as given; NaN where none was
    points.clear();
    in1.clear();
    in2.clear();
    heights.clear();
    for (Record& record : records) {
      // Records that are already bad, and those ReadPoint refuses, are left out. points keeps the
      // records in step with in1, in2 and heights.
      if (!record.Good()) continue;
      double values[3] = {0, 0, 0};
      bool height_given = false;
      if (!ReadPoint(layout, record, values, height_given)) continue;
      // Flagged only when the order given is implausible and the reversed order is plausible. For
      // 1992, "850000 500000" is flagged: 850 000 is beyond 800 000 for X, but reversed both
      // values fit.
      record.looks_swapped = !Plausible(source_.horizontal, values[0], values[1]) &&
                             Plausible(source_.horizontal, values[1], values[0]);
      points.push_back(&record);
      in1.push_back(values[0]);
      in2.push_back(values[1]);
      // NaN tells Run that this point has no height.
      heights.push_back(height_given ? values[2] : std::nan(""));
    }
    const std::size_t count = points.size();
    out1.resize(count);
    out2.resize(count);
    out3.resize(count);
    statuses.resize(count);
    // The whole block goes through in one call, and outputs and statuses are index-aligned with
    // points.
    transformation_->Run(count, in1.data(), in2.data(), heights.data(), out1.data(), out2.data(),
                         out3.data(), statuses.data());
    for (std::size_t i = 0; i < count; ++i) {
      Record& record = *points[i];
      if (!ops::HasResult(statuses[i])) {
        record.error = transformation_->Reason(statuses[i]);
        // Only the refinement-area failure gets the hint naming the option that would give a
        // result.
        if (statuses[i] == ops::Status::kRefinementArea) {
          record.error +=
              "; wynik odwzorowania ścisłego bez poprawek daje "
              "--refine-beyond=projection";
        }
        continue;
      }
      // These points do have a result. They are also counted for the warning Closing prints.
      if (statuses[i] == ops::Status::kUnrefinedBeyond) unrefined_.Add(record.line);
      record.result[0] = out1[i];
      record.result[1] = out2[i];
      record.result[2] = out3[i];
    }
  }

  void Write(const Layout& layout, const Record& record, LineBuilder& line) const override {
    const int plane = layout.MetresPrecision();
    // Geodetic targets write their first two values with degree precision. Heights and plane
    // coordinates use metre precision.
    const int first_two = ops::IsGeodetic(target_.horizontal) ? layout.DegreesPrecision() : plane;
    line.Number(record.result[0], first_two);
    line.ReplaceField(layout.columns[0]);
    line.Number(record.result[1], first_two);
    line.ReplaceField(layout.columns[1]);
    // A height that is not known is left empty.
    const auto height = [&] {
      if (std::isnan(record.result[2])) {
        line.Value();
      } else {
        line.Number(record.result[2], plane);
      }
    };
    // A given height replaces its own column. Otherwise, for a non-plane target, it goes after
    // whichever coordinate column comes later, matching the column Prepare declared.
    if (has_height_) {
      height();
      line.ReplaceField(layout.columns[2]);
    } else if (!ops::IsPlane(target_.horizontal)) {
      height();
      line.InsertAfter(std::max(layout.columns[0], layout.columns[1]));
    }
  }

 private:
  // Returns false at the first value that cannot be used. record.error is then set, by this method
  // for an angle, or by ReadValue.
  bool ReadPoint(const Layout& layout, Record& record, double values[3], bool& height_given) const {
    for (std::size_t k = 0; k < record.value_count; ++k) {
      if (k < 2 && ops::IsGeodetic(source_.horizontal)) {
        bool was_text = false;
        // Accepts a number or a text angle such as 52°13'45". was_text says which was given.
        std::string reason = ParseAngle(record.values[k], layout.decimal, values[k], was_text);
        if (!reason.empty()) {
          record.error = std::move(reason);
          return false;
        }
        // The D.MMSS check applies only to numbers read under --angles dms-packed. Text angles are
        // read as decimal degrees, so they skip it.
        if (packed_ && !was_text) reason = CheckPackedAngle(record.values[k], layout.decimal);
        if (!reason.empty()) {
          record.error = std::move(reason);
          return false;
        }
        // The transformation expects packed values in this mode, so a text angle is packed after
        // the check.
        if (was_text && packed_) values[k] = PackedFromDegrees(values[k]);
      } else if (k == 2 && IsBlank(record.values[k])) {
        continue;  // an empty height is no height
      } else if (!ReadValue(layout, record, k, values[k])) {
        return false;
      } else if (k == 2) {
        height_given = true;
      }
    }
    return true;
  }

  // An empty string counts as blank too, since find_first_not_of then returns npos.
  static bool IsBlank(std::string_view text) {
    return text.find_first_not_of(" \t") == std::string_view::npos;
  }

  // A system with its height system: a compound name, or a name and its
  // --from-height or --to-height (not both).
  static ops::CompoundSystem ParseCompound(const std::string& name, const std::string& height,
                                           const char* option) {
    // The height system may come from the compound name or from the option, but not from both. A
    // geocentric system takes none. The geocentric refusal comes after ParseHeightSystem, so an
    // unknown height name is reported first. Library errors become usage errors.
    ops::CompoundSystem system;
    try {
      system = ops::ParseCompoundSystem(name);
      if (!height.empty()) {
        if (system.height) {
          throw UsageError(std::string(option) + " \"" + name +
                           "\" już nazywa układ wysokości; nie podawaj go też w " + option +
                           "-height");
        }
        system.height = ops::ParseHeightSystem(height);
        if (ops::IsGeocentric(system.horizontal)) {
          throw UsageError("układ geocentryczny " + ops::SystemName(system.horizontal) +
                           " nie ma układu wysokości (jego Z nie jest wysokością): " + option +
                           "-height " + height);
        }
      }
    } catch (const ops::Error& error) {
      throw UsageError(error.what());
    }
    return system;
  }

  TransformOptions options_;
  ops::CompoundSystem source_;
  ops::CompoundSystem target_;
  ops::TransformSettings settings_;
  bool packed_ = false;
  // Built in CheckOptions to refuse bad combinations early, then rebuilt in Prepare with the angle
  // format.
  std::optional<ops::PointTransformation> transformation_;
  bool has_height_ = false;

 public:
  // The points converted without refinement beyond its area
  // (--refine-beyond=projection): how many, and the first line.
  class Unrefined {
   public:
    // first_ == 0 means nothing recorded yet. After that the smallest line number is kept,
    // whatever order blocks report in.
    void Add(std::int64_t line) {
      std::lock_guard lock(mutex_);
      ++count_;
      if (first_ == 0 || line < first_) first_ = line;
    }
    std::string Warning() const {
      std::lock_guard lock(mutex_);
      // An empty string when no point was counted, so Closing then adds nothing.
      if (count_ == 0) return {};
      return "uwaga: punktów przeliczonych bez tablic poprawek układu 1965 (poza ich obszarem, "
             "--refine-beyond=projection): " +
             std::to_string(count_) + " (pierwszy w wierszu " + std::to_string(first_) + "); " +
             ops::StatusText(ops::Status::kUnrefinedBeyond) + "\n";
    }

   private:
    mutable std::mutex mutex_;
    std::int64_t count_ = 0;
    std::int64_t first_ = 0;
  };
  std::string Closing() const override { return unrefined_.Warning(); }

 private:
  // Mutable so that the const Compute can count into it.
  mutable Unrefined unrefined_;
};

}  // namespace

// options and io are held by shared_ptr so they outlive this function inside the callback. done
// receives the exit status.
void AddTransformCommand(CLI::App& app, const ExitStatusHandler& done) {
  auto options = std::make_shared<TransformOptions>();
  auto io = std::make_shared<IoOptions>();
  CLI::App* command = app.add_subcommand(
      "transform",
      "Przelicza punkty między układami współrzędnych (X, Y[, H] albo szerokość, długość[, h])");
  command->add_option("--from", options->from, std::string("Układ źródłowy: ") + ops::kSystemHelp)
      ->option_text("UKŁAD WYMAGANE")
      ->group("Przeliczenie");
  command->add_option("--to", options->to, "Układ docelowy (nazwy jak w --from)")
      ->option_text("UKŁAD WYMAGANE")
      ->group("Przeliczenie");
  command
      ->add_option("--from-height", options->from_height,
                   std::string("Układ wysokości punktów źródłowych: ") + ops::kHeightSystemHelp +
                       ". Można go też dopisać do układu: --from 2000:7+kron86, 2180+9651, a "
                       "EPSG:9656 i 9657 to wgs84+kron86 i wgs84+evrf2007")
      ->option_text("WYSOKOŚCI")
      ->group("Przeliczenie");
  command
      ->add_option(
          "--to-height", options->to_height,
          "Układ wysokości wyniku (nazwy jak w --from-height; także --to wgs84+ellipsoidal "
          "albo EPSG:4979)")
      ->option_text("WYSOKOŚCI")
      ->group("Przeliczenie");
  command
      ->add_option("--angles", options->angles,
                   "Kąty geodezyjne: deg (stopnie dziesiętne, domyślnie) albo dms-packed "
                   "(D.MMSS); na wejściu zawsze można też podać tekst 52°13'45.123\"")
      ->check(IsOneOf({"deg", "dms-packed"}))
      ->option_text("deg|dms-packed")
      ->group("Przeliczenie");
  // --refine and --no-refine only set the optional. excludes makes giving both a usage error.
  CLI::Option* refine =
      command
          ->add_flag_callback(
              "--refine", [options] { options->refine = true; },
              "Poprawka Refine w każdym kroku przez strefę 1965 (domyślnie jak w bibliotece: z "
              "poprawką, oprócz przeliczeń między dwiema strefami 1965, które idą bez niej)")
          ->group("Przeliczenie");
  command
      ->add_flag_callback(
          "--no-refine", [options] { options->refine = false; },
          "Bez poprawki Refine w strefach 1965 (ścisłe odwzorowanie)")
      ->excludes(refine)
      ->group("Przeliczenie");
  command
      ->add_option("--refine-beyond", options->refine_beyond,
                   "Punkt poza obszarem tablic poprawek układu 1965 (strefa 1 dalej niż 215 km "
                   "od początku, strefa 5 poza obszarem tablic): refuse — błąd wiersza "
                   "(domyślnie); projection — wynik odwzorowania ścisłego bez poprawek, z "
                   "ostrzeżeniem o jego dokładności")
      ->check(IsOneOf({"refuse", "projection"}))
      ->option_text("refuse|projection")
      ->group("Przeliczenie");
  command
      ->add_option("--engine", options->engine,
                   "Silnik obliczeń: extended (wzorcowy, rozszerzona precyzja, domyślnie) albo "
                   "double (podwójna precyzja, szybszy; zgodny z wzorcowym do 1 µm i 1e-11°, "
                   "na każdej drodze przeliczenia)")
      ->check(CLI::IsMember(ops::EngineNames()))
      ->option_text("extended|double")
      ->group("Przeliczenie");
  AddIoOptions(*command, *io, "Punkty, każdy jako jeden argument, np. \"500000 500000\"");
  command->footer(
      "Wysokość (trzecia kolumna) jest opcjonalna. Wysokość punktu układu płaskiego (1942, 1965, "
      "1992, 2000, local) przechodzi bez zmian do każdego układu płaskiego i do wgs84; do i z "
      "krasovsky oraz wgs84-xyz liczy się ją jako wysokość nad elipsoidą WGS84, więc każda droga "
      "przeliczenia daje tę samą wysokość. Przy zmianie datum służy za przybliżoną wysokość "
      "elipsoidalną (pusta lub brak: średnie 150 m, jawne 0: 0). Wysokości układów geodezyjnych "
      "i geocentrycznego to wysokości elipsoidalne na ich elipsoidach, przeliczane ściśle (z "
      "punktu płaskiego bez wysokości pole wysokości zostaje puste).\n"
      "Układy wysokości (--from-height, --to-height albo układ+wysokości): gdy podano układ "
      "tylko po jednej stronie, druga ma ten sam (poza wgs84-xyz). Wysokości normalne "
      "przechodzą przez wysokość elipsoidalną ETRF2000 (GRS80) z modelem quasi-geoidy GUGiK "
      "(H = h - ζ, interpolacja dwuliniowa, jak vgridshift w PROJ): evrf2007 domyślnie z "
      "PL-geoid-2021, kron86 i evrf2007 między sobą przez oba modele PL-geoid-2011. Punkt poza "
      "siatką modelu jest błędem wiersza, wysokość nigdy nie przechodzi wtedy bez zmian. "
      "Położenie poziome nie zależy od układu wysokości. Siatki: (c) Główny Urząd Geodezji i "
      "Kartografii, CC-BY 4.0.\n"
      "Stopnie wyniku mają pełną dokładność (--precision); --angles dms-packed daje postać "
      "D.MMSS z rozdzielczością biblioteki, 0,001\".\n"
      "Refine: poprawka układu 1965 do współrzędnych katalogowych, wygładzona z opublikowanych "
      "punktów (do kilku decymetrów); bez niej strefy 1965 to ścisłe odwzorowanie.\n"
      "Przykłady:\n"
      "  arkusz transform --from 1965:3 --to 2000:6 \"5965251 3511601 212.40\"\n"
      "  arkusz transform --from 1992 --to 2000:7 \"500000 600000\"\n"
      "  arkusz transform --from wgs84 --to 1992 -i punkty.txt -o wynik.txt\n"
      "  arkusz transform --from 2000:7+evrf2007 --to wgs84+ellipsoidal \"5789000 7501000 "
      "100\"\n"
      "  arkusz transform --from 1992 --from-height kron86 --to-height evrf2007 --to 1992 "
      "\"487000 639000 100\"");
  auto fit = std::make_shared<FitApplyOptions>();
  AddFitApplyOptions(*command, *fit);
  command->callback([io, done, options, fit] {
    // With a fit path given, RunFitApply takes the run instead of the transformation, using only
    // the --from and --to names.
    if (!fit->path.empty()) {
      done(RunFitApply(*io, *fit, options->from, options->to));
      return;
    }
    Transform run(*options);
    done(RunCommand(*io, run));
  });
}

}  // namespace cli
