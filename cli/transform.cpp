// arkusz transform: points between the coordinate systems of the geodetic
// library, through TransformCoordinates, a block of points at a time.
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <CLI/CLI.hpp>

#include "cli/batch.h"
#include "cli/commands.h"
#include "cli/coord_systems.h"
#include "cli/polish_cli.h"
#include "cli/fit_apply.h"
#include "cli/transform_block.h"
#include "geodesy/zazozo.h"
#include "geodesy/zazozo_batch.h"
#include "sheets/uklad65.h"

namespace cli {
namespace {

struct TransformOptions {
  std::string from;
  std::string to;
  std::string angles = "deg";
  std::optional<bool> refine;
  std::string engine = "extended";
};

// Packed D.MMSS from decimal degrees, for a text angle given where packed
// values are read.
double PackedFromDegrees(double degrees) {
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
bool Plausible(const CoordSystemChoice& system, double first, double second) {
  switch (system.code) {
    case zazozo::csWgs84Geodetic:
    case zazozo::csKrasovskyGeodetic:
      return first >= 47 && first <= 57 && second >= 12 && second <= 26;
    case zazozo::cs1965:
      return uklad65::ZoneDistortion1965(system.zone, first, second) != 0;
    case zazozo::cs1992:
      return first >= 100000 && first <= 800000 && second >= 140000 && second <= 900000;
    case zazozo::cs2000: {
      if (!(first >= 5300000 && first <= 6200000 && second >= 5000000 && second < 9000000)) {
        return false;
      }
      const double in_zone = std::fmod(second, 1000000);
      return in_zone >= 250000 && in_zone <= 750000;
    }
    default:
      return true;
  }
}

class Transform : public Command {
 public:
  explicit Transform(const TransformOptions& options) : options_(options) {}

  std::size_t RequiredColumns() const override { return 2; }
  std::size_t OptionalColumns() const override { return 1; }

  void CheckOptions() override {
    if (options_.from.empty() || options_.to.empty()) {
      throw UsageError(options_.from.empty() ? "brak wymaganej opcji --from"
                                             : "brak wymaganej opcji --to");
    }
    source_ = ParseCoordSystem(options_.from);
    target_ = ParseCoordSystem(options_.to);
  }

  OutputShape Prepare(const Layout& layout) override {
    packed_ = options_.angles == "dms-packed";
    const bool library_refine = !(source_.code == zazozo::cs1965 && target_.code == zazozo::cs1965);
    refine_ = options_.refine.value_or(library_refine);
    custom_refine_ = options_.refine.has_value() && *options_.refine != library_refine &&
                     (source_.code == zazozo::cs1965 || target_.code == zazozo::cs1965);
    has_height_ = layout.columns.size() == 3;
    OutputShape shape;
    shape.replaces_values = true;
    if (!has_height_ && (target_.Geodetic() || target_.Geocentric())) {
      shape.inserted = 1;
      shape.header_names = {target_.Geocentric() ? "Z" : "H"};
    }
    return shape;
  }

  void Compute(const Layout& layout, std::span<Record> records) const override {
    thread_local std::vector<double> in1, in2, in3, out1, out2, out3;
    thread_local std::vector<std::int32_t> counts;
    thread_local std::vector<Record*> points;
    thread_local std::vector<double> heights;  // as given; NaN where none was
    points.clear();
    in1.clear();
    in2.clear();
    in3.clear();
    heights.clear();
    for (Record& record : records) {
      if (!record.Good()) continue;
      double values[3] = {0, 0, 0};
      bool height_given = false;
      if (!ReadPoint(layout, record, values, height_given)) continue;
      if (source_.code == zazozo::cs2000 && source_.meridian != 0 &&
          std::trunc(values[1] / 1000000) != source_.meridian / 3) {
        record.error = "współrzędna Y nie leży w strefie " +
                       std::to_string(static_cast<int>(source_.meridian / 3)) +
                       " układu 2000 (strefę wskazuje cyfra milionów Y)";
        continue;
      }
      record.looks_swapped =
          !Plausible(source_, values[0], values[1]) && Plausible(source_, values[1], values[0]);
      points.push_back(&record);
      in1.push_back(values[0]);
      in2.push_back(values[1] - source_.easting_offset);
      in3.push_back(DatumHeight(values[2], height_given));
      heights.push_back(height_given ? values[2] : std::nan(""));
    }
    const std::size_t count = points.size();
    // Unwritten results must never pass for results: every output starts as NaN.
    out1.assign(count, std::nan(""));
    out2.assign(count, std::nan(""));
    out3.assign(count, std::nan(""));
    counts.assign(count, 0);
    std::vector<std::string>& messages = ThreadMessages();
    messages.clear();
    const bool unpacked = target_.Geodetic() && !packed_;
    if (source_.code == zazozo::cs1942 && target_.code == zazozo::cs1942) {
      StripToStrip(count, in1.data(), in2.data(), out1.data(), out2.data(), counts.data());
    } else if (custom_refine_ || unpacked) {
      TransformBlockRefined(source_.code, target_.code, source_.zone, count, in1.data(), in2.data(),
                            in3.data(), Meridian1942(), target_.meridian, target_.zone, !packed_,
                            refine_, out1.data(), out2.data(), out3.data(), counts.data(),
                            !unpacked);
    } else {
      zazozo::TransformCoordinatesBatch(
          source_.code, target_.code, source_.zone, count, in1.data(), in2.data(), in3.data(),
          Meridian1942(), target_.meridian, target_.zone, !packed_, out1.data(), out2.data(),
          out3.data(), counts.data(),
          options_.engine == "double" ? zazozo::Engine::Double : zazozo::Engine::Extended);
    }
    std::size_t message = 0;
    for (std::size_t i = 0; i < count; ++i) {
      Record& record = *points[i];
      if (counts[i] > 0) {
        for (std::int32_t k = 0; k < counts[i]; ++k, ++message) {
          if (k > 0) record.error += "; ";
          record.error += messages[message];
        }
        continue;
      }
      double results[3] = {out1[i], out2[i] + target_.easting_offset,
                           ResultHeight(heights[i], out3[i])};
      if (unpacked) {
        results[0] = DegreesFromRadians(results[0]);
        results[1] = DegreesFromRadians(results[1]);
      }
      if (!std::isfinite(results[0]) || !std::isfinite(results[1]) || std::isinf(results[2])) {
        record.error = "wynik przeliczenia nie jest liczbą skończoną";
        continue;
      }
      record.result[0] = results[0];
      record.result[1] = results[1];
      record.result[2] = results[2];
    }
    messages.clear();
  }

  void Write(const Layout& layout, const Record& record, LineBuilder& line) const override {
    const int plane = layout.MetresPrecision();
    const int first_two = target_.Geodetic() ? layout.DegreesPrecision() : plane;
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
    if (has_height_) {
      height();
      line.ReplaceField(layout.columns[2]);
    } else if (target_.Geodetic() || target_.Geocentric()) {
      height();
      line.InsertAfter(std::max(layout.columns[0], layout.columns[1]));
    }
  }

 private:
  // The 1942 strip of whichever side is in the 1942 system.
  double Meridian1942() const {
    return source_.code == zazozo::cs1942 ? source_.meridian : target_.meridian;
  }

  bool ReadPoint(const Layout& layout, Record& record, double values[3], bool& height_given) const {
    for (std::size_t k = 0; k < record.value_count; ++k) {
      if (k < 2 && source_.Geodetic()) {
        bool was_text = false;
        std::string reason = ParseAngle(record.values[k], layout.decimal, values[k], was_text);
        if (!reason.empty()) {
          record.error = std::move(reason);
          return false;
        }
        if (packed_ && !was_text) reason = CheckPackedAngle(record.values[k], layout.decimal);
        if (!reason.empty()) {
          record.error = std::move(reason);
          return false;
        }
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

  static bool IsBlank(std::string_view text) {
    return text.find_first_not_of(" \t") == std::string_view::npos;
  }

  bool PlaneSource() const { return !source_.Geodetic() && !source_.Geocentric(); }
  bool PlaneTarget() const { return !target_.Geodetic() && !target_.Geocentric(); }

  // The third input of the library. A plane point's height is a normal height;
  // the datum shift takes it as the approximate ellipsoidal height, and the
  // mean height of the land where none is given. A geodetic or geocentric
  // point's third value is its own (0 where none is given).
  double DatumHeight(double given, bool height_given) const {
    if (!PlaneSource()) return height_given ? given : 0.0;
    if (!height_given) return kMeanHeightOfLand;
    // The library reads a height of exactly 0 from a 1965 or 2000 point as no
    // height and puts its mean in; the least positive double is 0 to every
    // step of the chain (it vanishes beside the ellipsoid's radii) but not to
    // that test.
    if (given == 0.0 && (source_.code == zazozo::cs1965 || source_.code == zazozo::cs2000)) {
      return std::numeric_limits<double>::denorm_min();
    }
    return given;
  }

  // The third output: between plane systems the height as given; into or out
  // of a geodetic or geocentric system what the chain computed, except a
  // height derived from no height at all (NaN: left empty).
  double ResultHeight(double given, double computed) const {
    if (PlaneTarget() && PlaneSource()) return given;
    if (target_.Geodetic() && PlaneSource() && std::isnan(given)) return std::nan("");
    if (computed == std::numeric_limits<double>::denorm_min()) return 0.0;
    return computed;
  }

  // Between two 1942 strips: through the Krasovsky ellipsoid where their
  // meridians differ, by the difference of their false eastings where not.
  void StripToStrip(std::size_t count, const double* x, const double* y, double* out_x,
                    double* out_y, std::int32_t* message_counts) const {
    std::vector<std::string>& messages = ThreadMessages();
    for (std::size_t i = 0; i < count; ++i) {
      const std::size_t before = messages.size();
      if (source_.meridian == target_.meridian) {
        out_x[i] = x[i];
        out_y[i] = y[i];
      } else {
        double B = std::nan(""), L = std::nan("");
        zazozo::GaussKrugerToKrasovsky(source_.meridian, x[i], y[i], B, L);
        if (messages.size() == before) {
          zazozo::KrasovskyToGaussKruger(target_.meridian, B, L, out_x[i], out_y[i]);
        }
      }
      message_counts[i] = static_cast<std::int32_t>(messages.size() - before);
    }
  }

  static double DegreesFromRadians(double radians) {
    constexpr long double kDegreesPerRadian = 57.295779513082320876798154814105L;
    return static_cast<double>(radians * kDegreesPerRadian);
  }

  TransformOptions options_;
  CoordSystemChoice source_;
  CoordSystemChoice target_;
  bool packed_ = false;
  bool custom_refine_ = false;
  bool refine_ = true;
  bool has_height_ = false;
};

}  // namespace

void AddTransformCommand(CLI::App& app, const ExitStatusHandler& done) {
  auto options = std::make_shared<TransformOptions>();
  auto io = std::make_shared<IoOptions>();
  CLI::App* command = app.add_subcommand(
      "transform",
      "Przelicza punkty między układami współrzędnych (X, Y[, H] albo szerokość, długość[, h])");
  command->add_option("--from", options->from, std::string("Układ źródłowy: ") + kCoordSystemHelp)
      ->option_text("UKŁAD WYMAGANE")
      ->group("Przeliczenie");
  command->add_option("--to", options->to, "Układ docelowy (nazwy jak w --from)")
      ->option_text("UKŁAD WYMAGANE")
      ->group("Przeliczenie");
  command
      ->add_option("--angles", options->angles,
                   "Kąty geodezyjne: deg (stopnie dziesiętne, domyślnie) albo dms-packed "
                   "(D.MMSS); na wejściu zawsze można też podać tekst 52°13'45.123\"")
      ->check(IsOneOf({"deg", "dms-packed"}))
      ->option_text("deg|dms-packed")
      ->group("Przeliczenie");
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
      ->add_option("--engine", options->engine,
                   "Silnik obliczeń: extended (wzorcowy, rozszerzona precyzja, domyślnie) albo "
                   "double (podwójna precyzja, szybszy; zgodny z wzorcowym do 1 µm i 1e-11°; "
                   "przy --refine/--no-refine innym niż domyślne liczy wzorcowy)")
      ->check(CLI::IsMember({"extended", "double"}))
      ->option_text("extended|double")
      ->group("Przeliczenie");
  AddIoOptions(*command, *io, "Punkty, każdy jako jeden argument, np. \"500000 500000\"");
  command->footer(
      "Wysokość (trzecia kolumna) jest opcjonalna. Między układami płaskimi (1942, 1965, 1992, "
      "2000, local) to wysokość normalna i przechodzi bez zmian; przy zmianie datum służy za "
      "przybliżoną wysokość elipsoidalną (pusta lub brak: średnie 150 m, jawne 0: 0). Do układu "
      "geodezyjnego lub geocentrycznego i z niego to wysokość elipsoidalna na jego elipsoidzie "
      "(z punktu płaskiego bez wysokości pole wysokości zostaje puste).\n"
      "Stopnie wyniku mają pełną dokładność (--precision); --angles dms-packed daje postać "
      "D.MMSS z rozdzielczością biblioteki, 0,001\".\n"
      "Refine: poprawka układu 1965 do współrzędnych katalogowych, wygładzona z opublikowanych "
      "punktów (do kilku decymetrów); bez niej strefy 1965 to ścisłe odwzorowanie.\n"
      "Przykłady:\n"
      "  arkusz transform --from 1965:3 --to 2000:6 \"5965251 3511601 212.40\"\n"
      "  arkusz transform --from 1992 --to 2000:7 \"500000 600000\"\n"
      "  arkusz transform --from wgs84 --to 1992 -i punkty.txt -o wynik.txt");
  auto fit = std::make_shared<FitApplyOptions>();
  AddFitApplyOptions(*command, *fit);
  command->callback([io, done, options, fit] {
    if (!fit->path.empty()) {
      done(RunFitApply(*io, *fit, options->from, options->to));
      return;
    }
    Transform run(*options);
    done(RunCommand(*io, run));
  });
}

}  // namespace cli
