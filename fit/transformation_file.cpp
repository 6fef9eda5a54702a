// The fitted transformation as a text file: UTF-8 lines, one keyword and its
// values each, separated by blanks; blank lines and lines beginning with "#"
// are comments. Numbers are written in the shortest form that reads back as
// the same double, so that applying the file gives exactly what the fit gave.
//
//   arkusz-fit 2                      the format and its version, first
//   model helmert                     helmert or affine
//   global 1965:3 2000:6              the global step's systems, or: global none
//   hausbrandt yes                    whether applying corrects by default (yes, no)
//   source-centroid x0 y0             metres
//   target-centroid X0 Y0             metres
//   matrix a11 a12 a21 a22            X = X0 + (a11·(x − x0) + a12·(y − y0)),
//                                     Y = Y0 + (a21·(x − x0) + a22·(y − y0))
//   points N                          the number of point lines
//   point x y X Y NAME                one per control point: source (after the
//                                     global step) and target; the name is the
//                                     rest of the line and may be empty
//   checksum crc32 89abcdef           the last line: CRC-32 (as zlib's crc32) of
//                                     every byte before it, a CR before a LF
//                                     not counted; eight hexadecimal digits
//
// A file is read only whole and unchanged: every keyword but "point" exactly
// once, as many point lines as "points" says, the checksum line last and
// ended by a line end, its sum that of the text before it. A file cut short
// anywhere lacks that last line or its end, or has a sum that does not agree.
// Then the parameters must be what fitting the stored control points gives
// again (the centroids within a micrometre, the matrix within 1e-10), so
// that no hand-edited point or parameter goes unnoticed even where someone
// has computed the sum again.
//
// Version 1 files (written before the checksum) are read by the same rules
// without "points" and "checksum": the refit of their points is what
// vouches for them. A name cut short at the very end of such a file cannot
// be noticed; writing the file again with `arkusz fit` gives it the sum.
//
// The residuals are not stored: they follow from the rest, computed by the
// reader as the fit computed them.
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "fit/fit.h"

namespace fit {

namespace {

constexpr std::string_view kMagic = "arkusz-fit";
constexpr int kVersion = 2;
constexpr int kOldestVersion = 1;
constexpr std::string_view kChecksumKey = "checksum";
constexpr std::string_view kChecksumKind = "crc32";

// How far the stored parameters may lie from those of the refit (another
// build may round the last bit differently).
constexpr double kCentroidTolerance = 1e-6;  // metres
constexpr double kMatrixTolerance = 1e-10;

const char* const kRefit =
    "dopasuj transformację ponownie (arkusz fit -i PUNKTY -o PLIK) albo odtwórz plik z kopii";

void AppendNumber(std::string& out, double value) {
  char buffer[64];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  (void)error;
  out.append(buffer, end);
}

// CRC-32 (the polynomial of zlib and PNG, reflected), a CR before a LF not counted.
std::uint32_t Checksum(std::string_view text) {
  static const std::array<std::uint32_t, 256> kTable = [] {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1u) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      table[n] = c;
    }
    return table;
  }();
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    crc = kTable[(crc ^ static_cast<unsigned char>(text[i])) & 0xFFu] ^ (crc >> 8);
  }
  return crc ^ 0xFFFFFFFFu;
}

std::string ChecksumText(std::uint32_t sum) {
  return fmt::format("{:08x}", sum);
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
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

[[noreturn]] void FailAt(std::size_t line, const std::string& reason) {
  throw Error(fmt::format("plik transformacji, wiersz {}: {}", line, reason));
}

class LineReader {
 public:
  LineReader(std::string_view rest, std::size_t line) : rest_(rest), line_(line) {}

  [[noreturn]] void Fail(const std::string& reason) const { FailAt(line_, reason); }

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

// One line of the file: its text without the line end, where it begins, and
// whether a line end ("\n" or "\r\n") closes it.
struct Line {
  std::string_view text;
  std::size_t begin = 0;
  bool ended = false;
};

std::vector<Line> SplitLines(std::string_view text) {
  std::vector<Line> lines;
  std::size_t position = 0;
  while (position < text.size()) {
    const std::size_t end = text.find('\n', position);
    Line line;
    line.begin = position;
    line.ended = end != std::string_view::npos;
    line.text = text.substr(position, (line.ended ? end : text.size()) - position);
    if (line.ended && !line.text.empty() && line.text.back() == '\r') line.text.remove_suffix(1);
    lines.push_back(line);
    position = line.ended ? end + 1 : text.size();
  }
  return lines;
}

bool IsComment(std::string_view line) {
  line = Trim(line);
  return line.empty() || line.front() == '#';
}

// Checks the last line of a version 2 file: the checksum of what comes before it.
void CheckChecksum(std::string_view text, const std::vector<Line>& lines) {
  const std::string truncated = fmt::format(
      "plik transformacji jest niepełny (ucięty?): ostatnim wierszem musi być \"{} {} …\" "
      "zakończony końcem wiersza; {}",
      kChecksumKey, kChecksumKind, kRefit);
  if (lines.empty() || !lines.back().ended) throw Error(truncated);
  const Line& last = lines.back();
  const std::size_t number = lines.size();
  std::string_view rest = last.text;
  if (NextWord(rest) != kChecksumKey) throw Error(truncated);
  LineReader reader(rest, number);
  const std::string_view kind = reader.Word("rodzaj sumy kontrolnej");
  if (kind != kChecksumKind) {
    reader.Fail(
        fmt::format("nieznany rodzaj sumy kontrolnej \"{}\" (znany: {})", kind, kChecksumKind));
  }
  const std::string_view value = reader.Word("suma kontrolna");
  reader.End();
  std::uint32_t stored = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), stored, 16);
  if (value.size() != 8 || value.find_first_not_of("0123456789abcdef") != std::string_view::npos ||
      error != std::errc() || end != value.data() + value.size()) {
    reader.Fail(fmt::format(
        "zła suma kontrolna \"{}\" (potrzeba 8 cyfr szesnastkowych 0–9, a–f); {}", value, kRefit));
  }
  const std::uint32_t computed = Checksum(text.substr(0, last.begin));
  if (computed != stored) {
    reader.Fail(fmt::format(
        "suma kontrolna {} nie zgadza się z treścią pliku ({}): plik zmieniono albo uszkodzono "
        "po zapisaniu; {}",
        value, ChecksumText(computed), kRefit));
  }
}

// The parameters must be those of the stored control points.
void CheckAgainstRefit(const Transformation& t) {
  FitOptions options;
  options.model = t.model;
  options.hausbrandt = t.hausbrandt;
  Transformation refit;
  try {
    refit = FitControlPoints(t.control_points, options).transformation;
  } catch (const Error& error) {
    throw Error(fmt::format("plik transformacji: punktów dostosowania nie można dopasować: {}",
                            error.what()));
  }
  struct Parameter {
    const char* name;
    double stored;
    double fitted;
    double tolerance;
  };
  const Parameter parameters[] = {
      {"source-centroid x0", t.source_centroid_x, refit.source_centroid_x, kCentroidTolerance},
      {"source-centroid y0", t.source_centroid_y, refit.source_centroid_y, kCentroidTolerance},
      {"target-centroid X0", t.target_centroid_x, refit.target_centroid_x, kCentroidTolerance},
      {"target-centroid Y0", t.target_centroid_y, refit.target_centroid_y, kCentroidTolerance},
      {"matrix a11", t.a11, refit.a11, kMatrixTolerance},
      {"matrix a12", t.a12, refit.a12, kMatrixTolerance},
      {"matrix a21", t.a21, refit.a21, kMatrixTolerance},
      {"matrix a22", t.a22, refit.a22, kMatrixTolerance},
  };
  for (const Parameter& p : parameters) {
    if (std::fabs(p.stored - p.fitted) <= p.tolerance) continue;
    std::string stored, fitted;
    AppendNumber(stored, p.stored);
    AppendNumber(fitted, p.fitted);
    throw Error(fmt::format(
        "plik transformacji nie zgadza się ze swoimi punktami dostosowania: {} zapisano jako {}, "
        "a dopasowanie tych punktów daje {} (plik zmieniony albo niepełny); {}",
        p.name, stored, fitted, kRefit));
  }
}

}  // namespace

std::string WriteTransformation(const Transformation& t) {
  std::string out;
  out += "# arkusz fit: transformacja dopasowana do punktów dostosowania.\n";
  out += "# Zastosowanie: arkusz transform --fit PLIK -i punkty.txt\n";
  out += "# X = X0 + (a11·(x − x0) + a12·(y − y0)), Y = Y0 + (a21·(x − x0) + a22·(y − y0))\n";
  out += "# Plik zmieniony ręcznie albo ucięty nie zostanie przyjęty (suma kontrolna na końcu).\n";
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
  out += fmt::format("points {}\n", t.control_points.size());
  for (const ControlPoint& p : t.control_points) {
    if (p.name.find_first_of("\r\n") != std::string::npos) {
      throw Error("nazwa punktu dostosowania nie może zawierać końca wiersza");
    }
    numbers("point", {p.source_x, p.source_y, p.target_x, p.target_y});
    out.pop_back();
    if (!p.name.empty()) {
      out += ' ';
      out += p.name;
    }
    out += '\n';
  }
  out += fmt::format("{} {} {}\n", kChecksumKey, kChecksumKind, ChecksumText(Checksum(out)));
  return out;
}

Transformation ReadTransformation(std::string_view text) {
  if (text.empty()) throw Error("plik transformacji jest pusty");
  const std::vector<Line> lines = SplitLines(text);

  // The version, from the first line that is not a comment.
  std::size_t first = 0;
  while (first < lines.size() && IsComment(lines[first].text)) ++first;
  if (first == lines.size()) {
    throw Error(fmt::format(
        "to nie jest plik transformacji arkusz fit albo jest niepełny: brak wiersza \"{} {}\"",
        kMagic, kVersion));
  }
  int version = 0;
  {
    std::string_view rest = lines[first].text;
    LineReader reader(rest, first + 1);
    if (NextWord(rest) != kMagic) {
      reader.Fail(fmt::format("to nie jest plik transformacji arkusz fit (brak wiersza \"{} {}\")",
                              kMagic, kVersion));
    }
    reader = LineReader(rest, first + 1);
    const std::string_view word = reader.Word("wersja formatu");
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), version);
    if (error != std::errc() || end != word.data() + word.size() || version < kOldestVersion ||
        version > kVersion) {
      reader.Fail(
          fmt::format("nieznana wersja formatu {} (znane: {}–{})", word, kOldestVersion, kVersion));
    }
    reader.End();
  }
  if (version >= 2) CheckChecksum(text, lines);
  const std::size_t body_end = version >= 2 ? lines.size() - 1 : lines.size();

  Transformation t;
  std::map<std::string, std::size_t, std::less<>> seen;  // keyword → its line
  std::optional<std::size_t> point_count;
  for (std::size_t index = first + 1; index < body_end; ++index) {
    const std::size_t line_number = index + 1;
    if (IsComment(lines[index].text)) continue;
    std::string_view rest = lines[index].text;
    const std::string_view key = NextWord(rest);
    LineReader reader(rest, line_number);
    if (key != "point") {
      const auto [where, inserted] = seen.emplace(std::string(key), line_number);
      if (!inserted) {
        reader.Fail(
            fmt::format("drugi wiersz \"{}\" (pierwszy w wierszu {}); każde słowo poza "
                        "\"point\" może wystąpić tylko raz",
                        key, where->second));
      }
    }
    if (key == kMagic) {
      reader.Fail(fmt::format("drugi wiersz \"{}\" (pierwszy w wierszu {})", key, first + 1));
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
    } else if (key == "source-centroid") {
      t.source_centroid_x = reader.Number("x0");
      t.source_centroid_y = reader.Number("y0");
      reader.End();
    } else if (key == "target-centroid") {
      t.target_centroid_x = reader.Number("X0");
      t.target_centroid_y = reader.Number("Y0");
      reader.End();
    } else if (key == "matrix") {
      t.a11 = reader.Number("a11");
      t.a12 = reader.Number("a12");
      t.a21 = reader.Number("a21");
      t.a22 = reader.Number("a22");
      reader.End();
    } else if (key == "points" && version >= 2) {
      const std::string_view word = reader.Word("liczba punktów");
      std::size_t count = 0;
      const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), count);
      if (error != std::errc() || end != word.data() + word.size()) {
        reader.Fail(fmt::format("zła liczba punktów \"{}\"", word));
      }
      reader.End();
      point_count = count;
    } else if (key == "point") {
      ControlPoint p;
      p.source_x = reader.Number("x punktu");
      p.source_y = reader.Number("y punktu");
      p.target_x = reader.Number("X punktu");
      p.target_y = reader.Number("Y punktu");
      p.name = reader.Rest();
      t.control_points.push_back(std::move(p));
    } else if (key == kChecksumKey && version >= 2) {
      reader.Fail(fmt::format("wiersz \"{}\" może być tylko ostatnim wierszem pliku", key));
    } else {
      reader.Fail(fmt::format("nieznane słowo \"{}\"", key));
    }
  }
  std::vector<std::string_view> required = {"model",           "global",          "hausbrandt",
                                            "source-centroid", "target-centroid", "matrix"};
  if (version >= 2) required.push_back("points");
  for (const std::string_view key : required) {
    if (seen.find(key) == seen.end()) {
      throw Error(fmt::format("plik transformacji jest niepełny: brak wiersza \"{}\"", key));
    }
  }
  if (point_count && *point_count != t.control_points.size()) {
    throw Error(fmt::format(
        "plik transformacji: wiersz \"points\" zapowiada {} punktów dostosowania, a wierszy "
        "\"point\" jest {}; {}",
        *point_count, t.control_points.size(), kRefit));
  }
  if (t.model == Model::kHelmert && (t.a11 != t.a22 || t.a12 != -t.a21)) {
    throw Error(
        "plik transformacji: macierz modelu helmert musi mieć postać a −b / b a (a11 = a22, a12 = "
        "−a21)");
  }
  if (t.control_points.empty()) {
    throw Error("plik transformacji nie ma punktów dostosowania (wierszy \"point\")");
  }
  CheckAgainstRefit(t);
  return t;
}

}  // namespace fit
