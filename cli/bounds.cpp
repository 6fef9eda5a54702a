// arkusz bounds: the plane coordinates that bound the sheet of a designation,
// and its scale. The system is read from the designation's form or given; with
// --from-file-name each value is a file's name (a GUGiK tile's) that carries
// a 1992 designation, written before the bounds.
#include <cmath>
#include <memory>
#include <string>
#include <string_view>

#include <CLI/CLI.hpp>

#include "cli/batch.h"
#include "cli/commands.h"
#include "cli/polish_cli.h"
#include "operations/sheets.h"
#include "platform/convert.h"
#include "sheets/sheet1992.h"
#include "sheets/uklad65.h"

namespace cli {
namespace {

constexpr uklad65::SheetSystem k1965System = 1;  // the decoding reads the zone itself
constexpr uklad65::SheetSystem k2000System = 7;
// Not a code of the service's dispatchers: the 1992 scheme decodes on its own.
constexpr uklad65::SheetSystem k1992System = -1992;

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

bool IsLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The system a designation's form names: a first group of three digits is
// 1965; one digit 5 to 8 and a three-digit row is 2000; a letter, a dash and a
// number is 1992. 0 when none.
uklad65::SheetSystem SystemFromForm(std::string_view designation) {
  if (designation.size() >= 3 && IsLetter(designation[0]) && designation[1] == '-' &&
      IsDigit(designation[2])) {
    return k1992System;
  }
  const std::string_view first = designation.substr(0, designation.find('.'));
  if (first.size() == 3 && IsDigit(first[0]) && IsDigit(first[1]) && IsDigit(first[2])) {
    return k1965System;
  }
  if (designation.size() >= 5 && designation[0] >= '5' && designation[0] <= '8' &&
      designation[1] == '.' && IsDigit(designation[2]) && IsDigit(designation[3]) &&
      IsDigit(designation[4])) {
    return k2000System;
  }
  return 0;
}

// The scale denominator of a sheet, from its height in metres (the same
// sizes in the 1965 and 2000 schemes).
std::int32_t ScaleFromHeight(double height) {
  struct Size {
    double height;
    std::int32_t scale;
  };
  static constexpr Size kSizes[] = {{40000, 100000}, {20000, 50000}, {10000, 25000}, {5000, 10000},
                                    {2500, 5000},    {1000, 2000},   {500, 1000},    {250, 500}};
  for (const Size& size : kSizes) {
    if (height == size.height) return size.scale;
  }
  return 0;
}

// The conversion error of a decoding, in Polish: its text is
// "'<text>' is not a valid integer value".
std::string ConversionReason(const platform::ConvertError& error) {
  const std::string_view text = error.what();
  const std::size_t open = text.find('\'');
  const std::size_t close = text.rfind('\'');
  const std::string field = open != std::string_view::npos && close > open
                                ? std::string(text.substr(open + 1, close - open - 1))
                                : std::string();
  return "błąd konwersji w godle: '" + field + "' nie jest liczbą całkowitą";
}

struct BoundsOptions {
  std::string system = "auto";
  bool from_file_name = false;
};

class Bounds : public Command {
 public:
  explicit Bounds(const BoundsOptions& options) : options_(options) {}

  std::size_t RequiredColumns() const override { return 1; }

  OutputShape Prepare(const Layout&) override {
    OutputShape shape;
    if (options_.from_file_name) {
      shape.appended = 6;
      shape.header_names = {"godło", "południe", "zachód", "północ", "wschód", "skala"};
      return shape;
    }
    shape.appended = 5;
    shape.header_names = {"Xmin", "Ymin", "Xmax", "Ymax", "skala"};
    return shape;
  }

  void Compute(const Layout&, std::span<Record> records) const override {
    for (Record& record : records) {
      if (record.Good()) Decode(record);
    }
  }

  void Write(const Layout& layout, const Record& record, LineBuilder& line) const override {
    if (options_.from_file_name) {
      line.Value() += record.result_text;  // the designation the name carries
      line.Append();
    }
    const int precision = record.result_text == "1992" || options_.from_file_name
                              ? layout.DegreesPrecision()
                              : layout.MetresPrecision();
    for (int k = 0; k < 4; ++k) {
      line.Number(record.result[k], precision);
      line.Append();
    }
    line.Number(record.result[4], 0);
    line.Append();
  }

 private:
  void Decode(Record& record) const {
    if (options_.from_file_name) {
      DecodeFileName(record);
      return;
    }
    const std::string designation(record.values[0]);
    uklad65::SheetSystem system = 0;
    if (options_.system == "1965") {
      system = k1965System;
    } else if (options_.system == "2000") {
      system = k2000System;
    } else if (options_.system == "1992") {
      system = k1992System;
    } else {
      system = SystemFromForm(designation);
    }
    if (system == k1992System) {
      Decode1992(record, designation);
      return;
    }
    for (const char c : designation) {
      if (!IsDigit(c) && c != '.') {
        record.error = std::string("zły znak '") + c + "' w godle";
        return;
      }
    }
    if (system == 0) {
      record.error =
          "nie rozpoznano układu godła (1965: np. 343.441.254.2, 2000: np. "
          "7.209.22.23.3.2)";
      return;
    }
    // Outputs the decoding leaves unwritten must not pass for results.
    double Xmin = std::nan(""), Ymin = std::nan(""), Xmax = std::nan(""), Ymax = std::nan("");
    bool decoded = false;
    try {
      decoded = uklad65::SheetBoundsFromDesignation(system, designation, Xmin, Ymin, Xmax, Ymax);
    } catch (const platform::ConvertError& error) {
      record.error = ConversionReason(error);
      return;
    }
    if (!decoded) {
      record.error = "złe godło";
      return;
    }
    const std::int32_t scale = ScaleFromHeight(Xmax - Xmin);
    if (scale == 0 || !std::isfinite(Ymin) || !std::isfinite(Ymax)) {
      record.error = "złe godło";
      return;
    }
    record.result[0] = Xmin;
    record.result[1] = Ymin;
    record.result[2] = Xmax;
    record.result[3] = Ymax;
    record.result[4] = scale;
  }

  // A 1992 sheet: south, west, north and east in degrees, and the scale.
  static void Decode1992(Record& record, const std::string& designation) {
    const uklad65::Sheet1992Decoding decoding = uklad65::DecodeSheet1992(designation);
    if (!decoding.ok) {
      record.error = decoding.reason;
      return;
    }
    record.result[0] = decoding.sheet.south;
    record.result[1] = decoding.sheet.west;
    record.result[2] = decoding.sheet.north;
    record.result[3] = decoding.sheet.east;
    record.result[4] = decoding.sheet.scale;
    record.result_text = "1992";  // bounds in degrees
  }

  // A file's name: the 1992 sheet it carries, its designation kept for the
  // output.
  static void DecodeFileName(Record& record) {
    const ops::DecodeResult found = ops::DesignationInFileName(record.values[0]);
    if (!found.ok) {
      record.error = found.reason;
      return;
    }
    record.result[0] = found.sheet.xmin;
    record.result[1] = found.sheet.ymin;
    record.result[2] = found.sheet.xmax;
    record.result[3] = found.sheet.ymax;
    record.result[4] = found.sheet.scale;
    record.result_text = found.sheet.designation;
  }

  BoundsOptions options_;
};

}  // namespace

void AddBoundsCommand(CLI::App& app, const ExitStatusHandler& done) {
  auto options = std::make_shared<BoundsOptions>();
  auto io = std::make_shared<IoOptions>();
  CLI::App* command =
      app.add_subcommand("bounds",
                         "Podaje granice arkusza o danym godle: Xmin, Ymin, Xmax, Ymax (m) i skalę "
                         "(dla układu 1992: południe, zachód, północ, wschód w stopniach i skalę)");
  CLI::Option* system =
      command
          ->add_option("--system", options->system,
                       "Układ godła: auto (domyślnie, z postaci godła), 1965, 2000 albo 1992")
          ->check(IsOneOf({"auto", "1965", "2000", "1992"}))
          ->option_text("auto|1965|2000|1992")
          ->group("Arkusz");
  command
      ->add_flag("--from-file-name", options->from_file_name,
                 "Wartości to nazwy plików (np. kafli GUGiK: "
                 "75026_1096632_M-33-45-D-c-1-3-1-2.laz); wypisuje godło arkusza układu 1992 "
                 "z nazwy, przed granicami w stopniach")
      ->excludes(system)
      ->group("Arkusz");
  AddIoOptions(*command, *io, "Godła, np. 343.441.254.2");
  command->footer(
      "Układ z postaci godła: pierwsza grupa trzech cyfr to układ 1965 (strefa z pierwszej "
      "cyfry), jedna cyfra 5..8 i trzycyfrowy wiersz to układ 2000, litera, kreska i liczba "
      "to układ 1992. Arkusz układu 1992 ma granice w stopniach: południe, zachód, północ, "
      "wschód.\n"
      "Przykłady:\n"
      "  arkusz bounds 343.441.254.2 7.209.22.23.3.2 M-34-87-C-b-1-1\n"
      "  ls *.laz | arkusz bounds --from-file-name");
  SetRunCallback<Bounds>(*command, io, done, options);
}

}  // namespace cli
