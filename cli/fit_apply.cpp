/*
 * Applies a transformation saved by a fit run to a file of points, as a Command that RunCommand
 * drives. CheckOptions does several things before any point is read: it refuses options the fit
 * cannot use, refuses -o naming the --fit file, parses that file, checks --from/--to against the
 * file's global step and settles the Hausbrandt choice. Compute then reads fitted_ and
 * hausbrandt_, so it depends on CheckOptions having run first. Compute gathers the readable
 * points, flags likely swapped axes and transforms them all in one Apply call. Write puts the
 * results over the X and Y columns.
 */
#include "cli/fit_apply.h"

#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <CLI/CLI.hpp>

#include "cli/polish_cli.h"
#include "fit/fit.h"
#include "platform/output_file.h"

namespace cli {

namespace {

bool SameSystem(const ops::System& a, const ops::System& b) {
  return a == b;
}

// Points farther than this from the control points' centroid, whose X and Y
// exchanged would lie near, look like a file with its axes the other way round.
constexpr double kNearControl = 100000;  // metres

}  // namespace

// Turns the operations layer's ops::Error into UsageError with the same text, so a refused step
// reaches the user as a usage error.
GlobalStep ParseGlobalStep(const std::string& from, const std::string& to) {
  try {
    return ops::ParseFitStep(from, to);
  } catch (const ops::Error& error) {
    throw UsageError(error.what());
  }
}

namespace {

std::string ReadWholeFile(const std::string& path) {
  // The directory test comes before opening so that a directory gets its own message. If stat
  // fails, the open below reports the reason from errno.
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
    throw UsageError(fmt::format("\"{}\" jest katalogiem, nie plikiem transformacji", path));
  }
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    throw UsageError(fmt::format("nie można otworzyć pliku transformacji \"{}\": {}", path,
                                 SystemErrorText(errno)));
  }
  std::ostringstream text;
  text << file.rdbuf();
  // bad() marks a real read error. An empty file yields an empty string, and FromText is left to
  // judge it.
  if (file.bad()) {
    throw UsageError(fmt::format("błąd odczytu pliku transformacji \"{}\"", path));
  }
  return text.str();
}

class FitApply : public Command {
 public:
  FitApply(const IoOptions& io, const FitApplyOptions& options, const std::string& from,
           const std::string& to)
      : io_(io), options_(options), from_(from), to_(to) {}

  std::size_t RequiredColumns() const override { return 2; }
  // A height column is read as transform reads it and passes unchanged: the
  // fit moves points in the plane only.
  std::size_t OptionalColumns() const override { return 1; }

  // The same-file test runs before reading, so that -o naming the --fit file is refused before the
  // output could overwrite the transformation.
  void CheckOptions() override {
    std::vector<std::string> given;
    // count() > 0 means the option was given on the command line. Options the command never
    // registered are not in the list at all.
    for (const CLI::Option* option : options_.not_applicable) {
      if (option->count() > 0) given.push_back(option->get_name());
    }
    if (!given.empty()) {
      throw UsageError(fmt::format(
          "{} {} {} transformacji z pliku --fit: działa ona na współrzędnych płaskich X, Y w "
          "metrach, a jej krok globalny liczy się zawsze tak jak przy dopasowaniu; pomiń {}",
          given.size() == 1 ? "opcja" : "opcje", fmt::join(given, ", "),
          given.size() == 1 ? "nie dotyczy" : "nie dotyczą",
          given.size() == 1 ? "tę opcję" : "te opcje"));
    }
    if (platform::IsSameFile(options_.path, io_.output_path)) {
      throw UsageError(fmt::format(
          "-o \"{}\" to plik transformacji --fit; wynik zastąpiłby transformację (podaj inny plik "
          "wyjściowy)",
          io_.output_path));
    }
    const std::string text = ReadWholeFile(options_.path);
    try {
      fitted_ =
          std::make_unique<ops::FittedTransformation>(ops::FittedTransformation::FromText(text));
    } catch (const ops::Error& error) {
      throw UsageError(fmt::format("\"{}\": {}", options_.path, error.what()));
    }
    // t is used here only to name the file's step in the mismatch message.
    const fit::Transformation& t = fitted_->transformation();
    // The step is checked only when --from or --to was given. ParseGlobalStep decides whether one
    // without the other is accepted.
    if (!from_.empty() || !to_.empty()) {
      const GlobalStep asked = ParseGlobalStep(from_, to_);
      const GlobalStep& step = fitted_->step();
      if (!step.active) {
        throw UsageError(fmt::format(
            "transformacja z \"{}\" nie ma kroku globalnego: pomiń --from i --to (punkty muszą "
            "być w układzie źródłowym punktów dostosowania)",
            options_.path));
      }
      if (!SameSystem(asked.from, step.from) || !SameSystem(asked.to, step.to)) {
        throw UsageError(fmt::format(
            "--from {} --to {} nie zgadza się z krokiem globalnym transformacji z \"{}\": {} → {}",
            from_, to_, options_.path, t.global_from, t.global_to));
      }
    }
    // An explicit --hausbrandt or --no-hausbrandt wins. Without either flag, the value saved in
    // the file is used.
    hausbrandt_ = options_.hausbrandt.value_or(t.hausbrandt);
  }

  OutputShape Prepare(const Layout&) override {
    OutputShape shape;
    shape.replaces_values = true;
    return shape;
  }

  void Compute(const Layout& layout, std::span<Record> records) const override {
    // The thread_local buffers are reused across calls on the same thread, and xs, ys and points
    // are emptied first so that no earlier batch leaks in.
    thread_local std::vector<double> xs, ys;
    thread_local std::vector<Record*> points;
    thread_local std::vector<std::string> errors;
    xs.clear();
    ys.clear();
    points.clear();
    const fit::Transformation& t = fitted_->transformation();
    const bool global_step = fitted_->step().active;
    ForEachPoint(layout, records, [&](Record& record, double x, double y) {
      // The height, when read, must be a number as in transform, though it is not used.
      double height = 0;
      // A record whose height is present but unreadable is left out of the batch and gets no
      // result.
      if (record.value_count > 2 && !ReadValue(layout, record, 2, height)) return;
      // The swap test runs only without a global step, because only then are the points in the
      // same system as the saved source centroid. Example: with centroid (5800000, 7500000) and
      // point (7500010, 5800020), near ≈ 2.4e6 > 1e5 but swapped = hypot(20, 10) ≈ 22 ≤ 1e5, so
      // the record is flagged.
      if (!global_step) {
        const double near = std::hypot(x - t.source_centroid_x, y - t.source_centroid_y);
        const double swapped = std::hypot(y - t.source_centroid_x, x - t.source_centroid_y);
        record.looks_swapped = near > kNearControl && swapped <= kNearControl;
      }
      points.push_back(&record);
      xs.push_back(x);
      ys.push_back(y);
    });
    const std::size_t count = points.size();
    // Transforms in place, using the same arrays for input and output. The result for point i
    // lines up with points[i].
    fitted_->Apply(count, xs.data(), ys.data(), hausbrandt_, xs.data(), ys.data(), errors);
    for (std::size_t i = 0; i < count; ++i) {
      Record& record = *points[i];
      // An error from Apply takes precedence. Otherwise a non-finite coordinate becomes an error,
      // and only a finite pair is stored.
      if (!errors[i].empty()) {
        record.error = errors[i];
      } else if (!std::isfinite(xs[i]) || !std::isfinite(ys[i])) {
        record.error = "wynik przeliczenia nie jest liczbą skończoną";
      } else {
        record.result[0] = xs[i];
        record.result[1] = ys[i];
      }
    }
  }

  // Only the X and Y fields are replaced, each at the metres precision. A height column stays as
  // it was read.
  void Write(const Layout& layout, const Record& record, LineBuilder& line) const override {
    line.Number(record.result[0], layout.MetresPrecision());
    line.ReplaceField(layout.columns[0]);
    line.Number(record.result[1], layout.MetresPrecision());
    line.ReplaceField(layout.columns[1]);
  }

 private:
  // These are held as references, so the options must outlive the command. RunFitApply keeps both
  // alive for the whole run.
  const IoOptions& io_;
  const FitApplyOptions& options_;
  std::string from_;
  std::string to_;
  std::unique_ptr<ops::FittedTransformation> fitted_;
  bool hausbrandt_ = true;
};

}  // namespace

// This must be called after the listed options are registered, since get_option_no_throw finds
// only existing ones. Any that are absent are simply skipped.
void AddFitApplyOptions(CLI::App& command, FitApplyOptions& options) {
  for (const char* name :
       {"--angles", "--refine", "--no-refine", "--engine", "--from-height", "--to-height"}) {
    if (const CLI::Option* option = command.get_option_no_throw(name)) {
      options.not_applicable.push_back(option);
    }
  }
  CLI::Option* fit =
      command
          .add_option("--fit", options.path,
                      "Stosuje transformację dopasowaną do punktów dostosowania, zapisaną przez "
                      "arkusz fit -o PLIK (z jej krokiem globalnym; --from i --to można wtedy "
                      "pominąć)")
          ->option_text("PLIK")
          ->group("Dopasowanie");
  // Both Hausbrandt flags need --fit, and the two cannot be given together. Leaving both out keeps
  // hausbrandt empty, so the file's value applies.
  CLI::Option* on = command
                        .add_flag_callback(
                            "--hausbrandt", [&options] { options.hausbrandt = true; },
                            "Z korektą Hausbrandta (domyślnie jak zapisano w pliku: tak dla "
                            "modelu Helmerta)")
                        ->needs(fit)
                        ->group("Dopasowanie");
  command
      .add_flag_callback(
          "--no-hausbrandt", [&options] { options.hausbrandt = false; },
          "Bez korekty Hausbrandta: sama transformacja Helmerta albo afiniczna")
      ->needs(fit)
      ->excludes(on)
      ->group("Dopasowanie");
}

int RunFitApply(const IoOptions& io, const FitApplyOptions& options, const std::string& from,
                const std::string& to) {
  FitApply command(io, options, from, to);
  return RunCommand(io, command);
}

}  // namespace cli
