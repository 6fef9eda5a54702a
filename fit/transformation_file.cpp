// The fitted transformation as a text file: UTF-8 lines, one keyword and its
// values each, separated by blanks; blank lines and lines beginning with "#"
// are comments. Numbers are written in the shortest form that reads back as
// the same double, so that applying the file gives exactly what the fit gave.
//
//   arkusz-fit 1                      the format and its version, first
//   model helmert                     helmert or affine
//   global 1965:3 2000:6              the global step's systems, or: global none
//   hausbrandt yes                    whether applying corrects by default (yes, no)
//   source-centroid x0 y0             metres
//   target-centroid X0 Y0             metres
//   matrix a11 a12 a21 a22            X = X0 + (a11·(x − x0) + a12·(y − y0)),
//                                     Y = Y0 + (a21·(x − x0) + a22·(y − y0))
//   point x y X Y NAME                one per control point: source (after the
//                                     global step) and target; the name is the
//                                     rest of the line and may be empty
//
// The residuals are not stored: they follow from the rest, computed by the
// reader as the fit computed them.
#include <charconv>
#include <cmath>
#include <string>

#include <fmt/format.h>

#include "fit/fit.h"

namespace fit {

namespace {

constexpr std::string_view kMagic = "arkusz-fit";
constexpr int kVersion = 1;

void AppendNumber(std::string& out, double value) {
  char buffer[64];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  (void)error;
  out.append(buffer, end);
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && (IsBlank(text.back()) || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

// Splits off the next blank-separated word of `rest`.
std::string_view NextWord(std::string_view& rest) {
  rest = Trim(rest);
  std::size_t end = 0;
  while (end < rest.size() && !IsBlank(rest[end])) ++end;
  const std::string_view word = rest.substr(0, end);
  rest.remove_prefix(end);
  return word;
}

class LineReader {
 public:
  LineReader(std::string_view rest, std::size_t line) : rest_(rest), line_(line) {}

  [[noreturn]] void Fail(const std::string& reason) const {
    throw Error(fmt::format("plik transformacji, wiersz {}: {}", line_, reason));
  }

  std::string_view Word(std::string_view what) {
    const std::string_view word = NextWord(rest_);
    if (word.empty()) Fail(fmt::format("brak wartości: {}", what));
    return word;
  }

  double Number(std::string_view what) {
    const std::string_view word = Word(what);
    double value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (error != std::errc() || end != word.data() + word.size() || !std::isfinite(value)) {
      Fail(fmt::format("zła liczba \"{}\" ({})", word, what));
    }
    return value;
  }

  std::string_view Rest() { return Trim(rest_); }

  void End() {
    if (!Trim(rest_).empty()) Fail(fmt::format("nadmiarowe wartości \"{}\"", Trim(rest_)));
  }

 private:
  std::string_view rest_;
  std::size_t line_;
};

}  // namespace

std::string WriteTransformation(const Transformation& t) {
  std::string out;
  out += "# arkusz fit: transformacja dopasowana do punktów dostosowania.\n";
  out += "# Zastosowanie: arkusz transform --fit PLIK -i punkty.txt\n";
  out += "# X = X0 + (a11·(x − x0) + a12·(y − y0)), Y = Y0 + (a21·(x − x0) + a22·(y − y0))\n";
  out += fmt::format("{} {}\n", kMagic, kVersion);
  out += fmt::format("model {}\n", ModelName(t.model));
  if (t.global_from.empty()) {
    out += "global none\n";
  } else {
    out += fmt::format("global {} {}\n", t.global_from, t.global_to);
  }
  out += fmt::format("hausbrandt {}\n", t.hausbrandt ? "yes" : "no");
  auto numbers = [&out](std::string_view key, std::initializer_list<double> values) {
    out += key;
    for (const double value : values) {
      out += ' ';
      AppendNumber(out, value);
    }
    out += '\n';
  };
  numbers("source-centroid", {t.source_centroid_x, t.source_centroid_y});
  numbers("target-centroid", {t.target_centroid_x, t.target_centroid_y});
  numbers("matrix", {t.a11, t.a12, t.a21, t.a22});
  out += "# punkty dostosowania: x y (źródłowe";
  out += t.global_from.empty() ? "" : ", po kroku globalnym";
  out += ") X Y (docelowe) nazwa\n";
  for (const ControlPoint& p : t.control_points) {
    numbers("point", {p.source_x, p.source_y, p.target_x, p.target_y});
    out.pop_back();
    if (!p.name.empty()) {
      out += ' ';
      out += p.name;
    }
    out += '\n';
  }
  return out;
}

Transformation ReadTransformation(std::string_view text) {
  Transformation t;
  bool seen_magic = false, seen_model = false, seen_hausbrandt = false, seen_source = false,
       seen_target = false, seen_matrix = false;
  std::size_t line_number = 0;
  while (!text.empty()) {
    ++line_number;
    const std::size_t end = text.find('\n');
    const std::string_view line = Trim(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.empty() || line.front() == '#') continue;
    std::string_view rest = line;
    const std::string_view key = NextWord(rest);
    LineReader reader(rest, line_number);
    if (!seen_magic) {
      if (key != kMagic) {
        reader.Fail(
            fmt::format("to nie jest plik transformacji arkusz fit (brak wiersza \"{} {}\")",
                        kMagic, kVersion));
      }
      const double version = reader.Number("wersja formatu");
      if (version != kVersion) {
        reader.Fail(fmt::format("nieznana wersja formatu {} (znana: {})", version, kVersion));
      }
      reader.End();
      seen_magic = true;
    } else if (key == "model") {
      const std::string_view name = reader.Word("model");
      if (name == ModelName(Model::kHelmert)) {
        t.model = Model::kHelmert;
      } else if (name == ModelName(Model::kAffine)) {
        t.model = Model::kAffine;
      } else {
        reader.Fail(fmt::format("nieznany model \"{}\" (znane: helmert, affine)", name));
      }
      reader.End();
      seen_model = true;
    } else if (key == "global") {
      const std::string_view from = reader.Word("układ źródłowy kroku globalnego");
      if (from != "none") {
        t.global_from = from;
        t.global_to = reader.Word("układ docelowy kroku globalnego");
      }
      reader.End();
    } else if (key == "hausbrandt") {
      const std::string_view value = reader.Word("hausbrandt");
      if (value != "yes" && value != "no") {
        reader.Fail(fmt::format("hausbrandt: \"{}\" zamiast yes albo no", value));
      }
      t.hausbrandt = value == "yes";
      reader.End();
      seen_hausbrandt = true;
    } else if (key == "source-centroid") {
      t.source_centroid_x = reader.Number("x0");
      t.source_centroid_y = reader.Number("y0");
      reader.End();
      seen_source = true;
    } else if (key == "target-centroid") {
      t.target_centroid_x = reader.Number("X0");
      t.target_centroid_y = reader.Number("Y0");
      reader.End();
      seen_target = true;
    } else if (key == "matrix") {
      t.a11 = reader.Number("a11");
      t.a12 = reader.Number("a12");
      t.a21 = reader.Number("a21");
      t.a22 = reader.Number("a22");
      reader.End();
      seen_matrix = true;
    } else if (key == "point") {
      ControlPoint p;
      p.source_x = reader.Number("x punktu");
      p.source_y = reader.Number("y punktu");
      p.target_x = reader.Number("X punktu");
      p.target_y = reader.Number("Y punktu");
      p.name = reader.Rest();
      t.control_points.push_back(std::move(p));
    } else {
      reader.Fail(fmt::format("nieznane słowo \"{}\"", key));
    }
  }
  auto missing = [](std::string_view what) {
    throw Error(fmt::format("plik transformacji jest niepełny: brak wiersza \"{}\"", what));
  };
  if (!seen_magic) missing(kMagic);
  if (!seen_model) missing("model");
  if (!seen_hausbrandt) missing("hausbrandt");
  if (!seen_source) missing("source-centroid");
  if (!seen_target) missing("target-centroid");
  if (!seen_matrix) missing("matrix");
  if (t.model == Model::kHelmert && (t.a11 != t.a22 || t.a12 != -t.a21)) {
    throw Error(
        "plik transformacji: macierz modelu helmert musi mieć postać a −b / b a (a11 = a22, a12 = "
        "−a21)");
  }
  if (t.control_points.empty()) {
    throw Error("plik transformacji nie ma punktów dostosowania (wierszy \"point\")");
  }
  return t;
}

}  // namespace fit
