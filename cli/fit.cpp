// arkusz fit: a Helmert or affine transformation fitted by least squares on
// control points known in two systems, with its report (Polish text or JSON)
// and the fitted transformation written to a file for `transform --fit`.
//
// The control file follows the line conventions of every other subcommand
// (separator detected from the first data line, decimal mark, --columns,
// --header, --order, blank lines and "#" comments); without --columns a line
// holds source X, Y, target X, Y, preceded by the point's name when the first
// data line has five fields or more. Lines are found as every other
// subcommand finds them (LF, CR LF or a lone CR; a UTF-8 byte-order mark
// before the first line is no part of it). A point's name is kept as the
// program's messages show input: control characters and bytes that are not
// UTF-8 as escapes, so that the report, the JSON and the transformation file
// are UTF-8 and move no terminal's cursor. A bad line is reported with its
// number and left out of the fit (exit status 1); a fit that cannot be made
// or must not be used writes no transformation (exit status 2).
//
// The transformation (-o) and the JSON report (--json-file) are written as
// every other subcommand writes its output (platform::OutputFile): complete
// or not at all, links followed, devices and FIFOs written into, the mode of
// a replaced file kept, nothing left behind by an interrupted run, and a
// failed write ends the run with status 3. Either naming the control file is
// refused before anything is read.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <CLI/CLI.hpp>

#include "cli/batch.h"
#include "cli/commands.h"
#include "cli/fit_apply.h"
#include "cli/line_format.h"
#include "cli/polish_cli.h"
#include "fit/fit.h"
#include "operations/fitting.h"
#include "platform/message_box.h"
#include "platform/output_file.h"

namespace cli {

namespace {

struct FitOptions {
  std::vector<std::string> items;
  std::string input_path;
  std::string output_path;  // the fitted transformation
  std::string json_path;    // the report as JSON, besides the text on standard output
  bool json = false;        // the report as JSON on standard output
  std::string model = "helmert";
  std::optional<bool> hausbrandt;
  std::string from;
  std::string to;
  std::optional<double> threshold;
  std::string separator = "auto";
  std::string decimal = ".";
  std::string columns;
  bool header = false;
  std::string order = "xy";
  int precision = 3;
  bool accept_suspects = false;
  std::vector<std::string> exclude;  // names, or @N for the control file's line N
  bool search_gross_errors = false;
  double scale_limit = fit::kDefaultScaleLimit;
  std::optional<double> rotation_limit;
};

// The fit found suspect points and wrote no transformation (without
// --accept-suspects): distinct from the bad lines' 1 and the refusal's 2.
constexpr int kExitSuspects = 4;

char SeparatorFromOption(const std::string& option) {
  if (option == "space" || option == " ") return kWhitespace;
  if (option == "tab" || option == "\t") return '\t';
  if (option == "semicolon" || option == ";") return ';';
  if (option == "comma" || option == ",") return ',';
  return 0;  // auto
}

std::string ReadInput(const FitOptions& options) {
  if (!options.items.empty()) {
    if (!options.input_path.empty()) {
      throw UsageError("podaj dane albo w argumentach, albo w pliku -i, nie w obu naraz");
    }
    std::string text;
    for (const std::string& item : options.items) {
      if (item.find_first_of("\r\n") != std::string::npos) {
        throw UsageError("argument z danymi nie może zawierać końca wiersza");
      }
      text += item;
      text += '\n';
    }
    return text;
  }
  std::ostringstream text;
  if (options.input_path.empty() || options.input_path == "-") {
    text << std::cin.rdbuf();
    return text.str();
  }
  struct stat info {};
  if (::stat(options.input_path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
    throw UsageError(
        fmt::format("\"{}\" jest katalogiem, nie plikiem wejściowym", options.input_path));
  }
  std::ifstream file(options.input_path, std::ios::binary);
  if (!file) {
    throw UsageError(fmt::format("nie można otworzyć pliku wejściowego \"{}\": {}",
                                 options.input_path, SystemErrorText(errno)));
  }
  text << file.rdbuf();
  if (file.bad()) {
    throw std::runtime_error(
        fmt::format("błąd odczytu pliku wejściowego \"{}\"", options.input_path));
  }
  return text.str();
}

// Refuses outputs that would destroy the input or each other, before anything
// is read or written: -o or --json-file naming the control file (after links,
// under any name), the two naming one file, and either on standard output,
// where the report goes.
void CheckOutputs(const FitOptions& options) {
  struct Output {
    const char* option;
    const std::string& path;
  };
  const Output outputs[] = {{"-o", options.output_path}, {"--json-file", options.json_path}};
  for (const Output& output : outputs) {
    if (output.path.empty()) continue;
    if (output.path == "-") {
      throw UsageError(fmt::format("{} -: na standardowe wyjście idzie raport; podaj nazwę pliku{}",
                                   output.option,
                                   std::string_view(output.option) == "-o"
                                       ? ""
                                       : " (raport w JSON na standardowe wyjście: --json)"));
    }
    if (options.items.empty() && platform::IsSameFile(options.input_path, output.path)) {
      throw UsageError(fmt::format(
          "{} \"{}\" to plik wejściowy; wynik zastąpiłby dane (podaj inny plik wyjściowy)",
          output.option, output.path));
    }
  }
  if (!options.output_path.empty() && !options.json_path.empty()) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path a =
        fs::weakly_canonical(platform::ResolveOutputPath(options.output_path), error);
    const fs::path b = fs::weakly_canonical(platform::ResolveOutputPath(options.json_path), error);
    if (a == b || platform::IsSameFile(options.output_path, options.json_path)) {
      throw UsageError(
          fmt::format("-o \"{}\" i --json-file \"{}\" to ten sam plik; podaj dwa różne pliki",
                      options.output_path, options.json_path));
    }
  }
}

// One data line of the control file.
struct ControlLine {
  std::int64_t line = 0;
  std::string text;
  fit::ControlPoint point;
};

// The columns of a control line: the name's (or none) and the four values'.
struct ControlColumns {
  std::optional<std::size_t> name;
  std::size_t values[4] = {0, 1, 2, 3};  // source X, Y, target X, Y
};

ControlColumns ResolveColumns(const FitOptions& options, const std::vector<Field>& first) {
  ControlColumns columns;
  std::vector<std::size_t> listed;
  if (!options.columns.empty()) {
    listed = ColumnsFromList(options.columns, first, options.header);
    if (listed.size() != 4 && listed.size() != 5) {
      throw UsageError(fmt::format(
          "--columns: potrzeba 4 kolumn (X, Y źródłowe, X, Y docelowe) albo 5 (nazwa punktu i te "
          "cztery), podano {}",
          listed.size()));
    }
    for (std::size_t a = 0; a < listed.size(); ++a) {
      for (std::size_t b = a + 1; b < listed.size(); ++b) {
        if (listed[a] == listed[b]) {
          throw UsageError(fmt::format("--columns: kolumna {} podana dwa razy", listed[a] + 1));
        }
      }
    }
  } else {
    // Without --columns: four coordinates, after a name when the first data
    // line has five fields or more.
    if (first.size() >= 5) listed.push_back(0);
    for (std::size_t k = 0; k < 4; ++k) listed.push_back(listed.size());
  }
  std::size_t k = 0;
  if (listed.size() == 5) columns.name = listed[k++];
  for (std::size_t v = 0; v < 4; ++v) columns.values[v] = listed[k++];
  if (options.order == "yx") {
    std::swap(columns.values[0], columns.values[1]);
    std::swap(columns.values[2], columns.values[3]);
  }
  return columns;
}

// A line error as the other subcommands write it: the line shortened, with
// control characters and bytes that are not UTF-8 (in the reason too) as
// escapes; blanks and tabs between fields shown as one space.
std::string LineMessage(std::int64_t line, std::string_view text, const std::string& reason) {
  std::string shown(text);
  while (!shown.empty() && (shown.back() == ' ' || shown.back() == '\t')) shown.pop_back();
  for (char& c : shown) {
    if (c == '\t') c = ' ';
  }
  constexpr std::size_t kLongest = 60;
  return fmt::format("wiersz {}: \"{}\": {}\n", line, ShownText(shown, kLongest),
                     ShownText(reason, std::string::npos));
}

// Reads the control points of the input; bad lines are written to standard
// error and counted.
std::vector<ControlLine> ReadControlLines(const FitOptions& options, std::string text,
                                          std::size_t& bad_lines) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (std::string_view(text).substr(0, kByteOrderMark.size()) == kByteOrderMark) {
    text.erase(0, kByteOrderMark.size());
  }
  const char decimal = options.decimal == "," ? ',' : '.';
  char separator = SeparatorFromOption(options.separator);
  std::optional<ControlColumns> columns;
  std::vector<ControlLine> lines;
  std::vector<Field> fields;
  std::string reason;
  std::int64_t number = 0;
  std::size_t position = 0;
  std::string_view line, line_end;
  while (NextLine(text, position, line, line_end)) {
    ++number;
    if (IsPassThroughLine(line)) continue;
    if (!columns) {
      if (separator == 0) separator = DetectSeparator(line, decimal);
      if (!SplitFields(line, separator, fields, reason)) {
        if (options.header) throw UsageError("nie można odczytać nagłówka: " + reason);
        fields.clear();
      }
      columns = ResolveColumns(options, fields);
      if (options.header) continue;
    }
    if (!SplitFields(line, separator, fields, reason)) {
      std::fputs(LineMessage(number, line, reason).c_str(), stderr);
      ++bad_lines;
      continue;
    }
    std::size_t needed = 0;
    for (const std::size_t column : columns->values) needed = std::max(needed, column + 1);
    if (columns->name) needed = std::max(needed, *columns->name + 1);
    if (fields.size() < needed) {
      std::fputs(LineMessage(
                     number, line,
                     fmt::format("za mało pól: {}, potrzeba co najmniej {}", fields.size(), needed))
                     .c_str(),
                 stderr);
      ++bad_lines;
      continue;
    }
    ControlLine control;
    control.line = number;
    control.text = line;
    double values[4] = {0, 0, 0, 0};
    bool good = true;
    for (std::size_t v = 0; v < 4 && good; ++v) {
      reason = ParseNumber(fields[columns->values[v]].value, decimal, values[v]);
      good = reason.empty();
    }
    if (!good) {
      std::fputs(LineMessage(number, line, reason).c_str(), stderr);
      ++bad_lines;
      continue;
    }
    control.point.name = columns->name ? ShownText(fields[*columns->name].value, std::string::npos)
                                       : std::to_string(lines.size() + 1);
    control.point.source_x = values[0];
    control.point.source_y = values[1];
    control.point.target_x = values[2];
    control.point.target_y = values[3];
    lines.push_back(std::move(control));
  }
  return lines;
}

int RunFit(const FitOptions& options) {
  // The library reports a failed step of the global transformation through
  // the message sink: collected here as the other subcommands collect it.
  const platform::MessageSink previous =
      platform::SetMessageSink([](const std::string& text) { ThreadMessages().push_back(text); });
  struct Restore {
    platform::MessageSink sink;
    ~Restore() { platform::SetMessageSink(std::move(sink)); }
  } restore{previous};

  const GlobalStep step = ParseGlobalStep(options.from, options.to);
  fit::FitOptions fit_options;
  fit_options.model = options.model == "affine" ? fit::Model::kAffine : fit::Model::kHelmert;
  fit_options.hausbrandt = options.hausbrandt.value_or(fit_options.model == fit::Model::kHelmert);
  fit_options.suspect_threshold = options.threshold;
  fit_options.search_gross_errors = options.search_gross_errors;
  fit_options.scale_limit = options.scale_limit;
  fit_options.rotation_limit = options.rotation_limit;
  if (step.active) {
    fit_options.global_from = options.from;
    fit_options.global_to = options.to;
  }

  // The outputs are opened before the input is read, as every subcommand
  // opens them: a directory that is not there is found before the work.
  CheckOutputs(options);
  std::optional<platform::OutputFile> transformation_file, json_file;
  if (!options.output_path.empty()) transformation_file.emplace(options.output_path);
  if (!options.json_path.empty()) json_file.emplace(options.json_path);

  std::size_t bad_lines = 0;
  std::vector<ControlLine> lines = ReadControlLines(options, ReadInput(options), bad_lines);

  // The global step on the source coordinates.
  std::vector<double> xs, ys;
  for (const ControlLine& line : lines) {
    xs.push_back(line.point.source_x);
    ys.push_back(line.point.source_y);
  }
  std::vector<std::string> errors;
  ops::RunFitStep(step, lines.size(), xs.data(), ys.data(), errors);
  std::vector<fit::ControlPoint> points;
  ops::ExclusionNaming naming;  // the control file's line of each point, for @N
  naming.lines.emplace();
  naming.shown = [](std::string_view text) { return ShownText(text, std::string::npos); };
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!errors[i].empty()) {
      std::fputs(LineMessage(lines[i].line, lines[i].text, errors[i]).c_str(), stderr);
      ++bad_lines;
      continue;
    }
    fit::ControlPoint point = lines[i].point;
    point.source_x = xs[i];
    point.source_y = ys[i];
    points.push_back(std::move(point));
    naming.lines->push_back(lines[i].line);
  }
  if (bad_lines > 0) {
    std::fputs(fmt::format("błędne wiersze: {} z {} (pominięte w dopasowaniu)\n", bad_lines,
                           bad_lines + points.size())
                   .c_str(),
               stderr);
  }

  fit::FitResult result;
  ops::FitVerdict verdict;
  try {
    fit_options.excluded = ops::ExcludedIndices(options.exclude, points, naming);
    result = ops::FitPoints(std::move(points), fit_options);
    // Suspect points stop the transformation from being written unless the
    // user accepts them: the report and the JSON say so and what to do.
    verdict = ops::JudgeFit(result, options.accept_suspects);
  } catch (const ops::Error& error) {
    throw UsageError(error.what());
  }

  fit::ReportContext context;
  context.skipped_lines = bad_lines;
  context.precision = options.precision;
  context.decimal = options.decimal == "," ? ',' : '.';
  const std::string report =
      options.json ? fit::JsonReport(result, context) : fit::TextReport(result, context);
  platform::WriteAll(STDOUT_FILENO, report, "standardowego wyjścia");
  if (json_file) {
    json_file->Write(fit::JsonReport(result, context));
    json_file->Commit();
  }
  if (verdict.refused) throw UsageError(verdict.refusal);
  if (verdict.held_back) {
    std::fputs(fmt::format("arkusz: {}\n", verdict.advice).c_str(), stderr);
    return kExitSuspects;
  }
  if (transformation_file) {
    transformation_file->Write(fit::WriteTransformation(result.transformation));
    transformation_file->Commit();
  }
  return bad_lines > 0 ? kExitLineErrors : kExitSuccess;
}

}  // namespace

void AddFitCommand(CLI::App& app, const ExitStatusHandler& done) {
  auto options = std::make_shared<FitOptions>();
  CLI::App* command = app.add_subcommand(
      "fit",
      "Dopasowuje transformację Helmerta albo afiniczną do punktów dostosowania (metodą "
      "najmniejszych kwadratów, z korektą Hausbrandta) i pisze raport");
  command
      ->add_option("items", options->items,
                   "Punkty dostosowania, każdy jako jeden argument, np. \"P1 5965251 3511601 "
                   "5905608 6444335\"")
      ->option_text("DANE ...")
      ->group("Dane");
  command
      ->add_option("--model", options->model,
                   "Model: helmert (przez podobieństwo, 4 parametry; domyślnie) albo affine "
                   "(afiniczny, 6 parametrów)")
      ->check(CLI::IsMember({"helmert", "affine"}))
      ->option_text("helmert|affine")
      ->group("Dopasowanie");
  CLI::Option* on =
      command
          ->add_flag_callback(
              "--hausbrandt", [options] { options->hausbrandt = true; },
              "Korekta Hausbrandta przy stosowaniu transformacji (domyślnie tak dla modelu "
              "Helmerta, nie dla afinicznego); zapisana w pliku -o")
          ->group("Dopasowanie");
  command
      ->add_flag_callback(
          "--no-hausbrandt", [options] { options->hausbrandt = false; }, "Bez korekty Hausbrandta")
      ->excludes(on)
      ->group("Dopasowanie");
  command
      ->add_option("--from", options->from,
                   "Krok globalny przed dopasowaniem: układ współrzędnych źródłowych (płaski: "
                   "1942:15..24, 1965:1..5, 1992, 2000:5..8, local; local to stały układ lokalny "
                   "na pasie 21° układu 1942, nie własny układ lokalny, który się dopasowuje bez "
                   "kroku globalnego)")
      ->option_text("UKŁAD")
      ->group("Dopasowanie");
  command
      ->add_option("--to", options->to,
                   "Krok globalny: układ, do którego przelicza się punkty źródłowe wzorami "
                   "programu, zanim dopasowanie poprawi resztę")
      ->option_text("UKŁAD")
      ->group("Dopasowanie");
  command
      ->add_option("--threshold", options->threshold,
                   "Próg odchyłki |v| w metrach, ponad którym punkt jest podejrzany (domyślnie "
                   "3·m0 albo odchyłka standaryzowana w = |v| / (m0·√(1 − h)) ponad 3)")
      ->check(CLI::PositiveNumber)
      ->option_text("METRY")
      ->group("Dopasowanie");
  command
      ->add_flag("--accept-suspects", options->accept_suspects,
                 "Zapisz transformację mimo punktów podejrzanych (bez tej opcji dopasowanie z "
                 "punktem podejrzanym nie zapisuje pliku -o i kończy się statusem 4)")
      ->group("Dopasowanie");
  command
      ->add_option("--exclude", options->exclude,
                   "Wyłącz punkty z dopasowania: nazwy albo @N (punkt z wiersza N pliku), "
                   "rozdzielone przecinkami; raport podaje ich odchyłki względem dopasowania bez "
                   "nich")
      ->delimiter(',')
      ->option_text("NAZWA[,NAZWA...]")
      ->group("Dopasowanie");
  command
      ->add_flag("--search-gross-errors", options->search_gross_errors,
                 "Wyszukiwanie błędów grubych: dopóki któryś punkt jest podejrzany, wyłączaj "
                 "podejrzany o największej odchyłce standaryzowanej w i dopasowuj ponownie, "
                 "raportując każdy krok")
      ->group("Dopasowanie");
  command
      ->add_option("--scale-limit", options->scale_limit,
                   "Granica |skala − 1|, poza którą dopasowanie jest odrzucane jako zdegenerowane "
                   "(domyślnie 0.01, czyli 1%); dla układu w innych jednostkach podaj większą")
      ->check(CLI::PositiveNumber)
      ->option_text("LICZBA")
      ->group("Dopasowanie");
  command
      ->add_option("--rotation-limit", options->rotation_limit,
                   "Granica |obrotu| w gradach, poza którą dopasowanie jest odrzucane (domyślnie "
                   "0.1 grad po kroku globalnym --from/--to, bez granicy bez niego)")
      ->check(CLI::PositiveNumber)
      ->option_text("GRAD")
      ->group("Dopasowanie");
  command
      ->add_option("-i,--input", options->input_path,
                   "Plik punktów dostosowania (domyślnie standardowe wejście)")
      ->option_text("PLIK")
      ->group("Wejście i wyjście");
  command
      ->add_option("-o,--output", options->output_path,
                   "Plik dopasowanej transformacji, do użycia w arkusz transform --fit PLIK")
      ->option_text("PLIK")
      ->group("Wejście i wyjście");
  command->add_flag("--json", options->json, "Raport w JSON na standardowym wyjściu zamiast tabeli")
      ->group("Wejście i wyjście");
  command
      ->add_option("--json-file", options->json_path,
                   "Raport w JSON także do pliku (obok tabeli na standardowym wyjściu)")
      ->option_text("PLIK")
      ->group("Wejście i wyjście");
  command
      ->add_option("--separator", options->separator,
                   "Separator pól: auto, space (odstępy), tab, ';' lub ','; auto rozpoznaje go po "
                   "pierwszym wierszu danych")
      ->check(CLI::IsMember({"auto", "space", "tab", "semicolon", "comma", ";", ",", "\t", " "}))
      ->option_text("auto|space|tab|;|,")
      ->group("Wejście i wyjście");
  command
      ->add_option("--decimal", options->decimal,
                   "Znak dziesiętny: '.' (domyślnie) lub ','; także w raporcie")
      ->check(CLI::IsMember({".", ","}))
      ->option_text(".|,")
      ->group("Wejście i wyjście");
  command
      ->add_option(
          "--columns", options->columns,
          "Kolumny X, Y źródłowych i X, Y docelowych, z nazwą punktu na początku albo bez, "
          "np. 2,3,4,5 lub 1,2,3,4,5 (numerowane od 1) albo nazwy z nagłówka")
      ->option_text("KOLUMNY")
      ->group("Wejście i wyjście");
  command->add_flag("--header", options->header, "Pierwszy wiersz danych jest nagłówkiem")
      ->group("Wejście i wyjście");
  command
      ->add_option("--order", options->order,
                   "Kolejność współrzędnych obu par w pliku: xy (X, czyli północna, pierwsza; "
                   "domyślnie) albo yx")
      ->check(CLI::IsMember({"xy", "yx"}))
      ->option_text("xy|yx")
      ->group("Wejście i wyjście");
  command
      ->add_option("--precision", options->precision,
                   "Liczba miejsc po przecinku metrów w raporcie (domyślnie 3)")
      ->check(CLI::Range(0, 9))
      ->option_text("0..9")
      ->group("Wejście i wyjście");
  command->footer(
      "Wiersz punktu dostosowania: [nazwa] X Y źródłowe, X Y docelowe. Błędne wiersze są "
      "pomijane (status 1); dopasowanie, którego nie można użyć (za mało punktów, punkty w "
      "jednym miejscu, odchyłki rzędu kilometrów, skala poza 1 ± --scale-limit, po kroku "
      "globalnym obrót ponad 0.1 grad), nie zapisuje pliku -o (status 2); dopasowanie z punktem "
      "podejrzanym nie zapisuje go bez --accept-suspects (status 4).\n"
      "Układ local to stały układ lokalny zdefiniowany na pasie 21° układu 1942, nie \"mój "
      "układ lokalny\": własny układ lokalny przelicza się dopasowaniem do punktów znanych w obu "
      "układach (arkusz fit, potem arkusz transform --fit).\n"
      "Przykład:\n"
      "  arkusz fit -i dostosowanie.txt -o lokalna.fit\n"
      "  arkusz fit --from 1965:3 --to 2000:6 -i dostosowanie.txt -o lokalna.fit\n"
      "  arkusz transform --fit lokalna.fit -i punkty.txt -o wynik.txt");
  command->callback([options, done] { done(RunFit(*options)); });
}

}  // namespace cli
