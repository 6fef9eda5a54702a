/*
 * Gives the sheet-layer subcommands their common input and output. ReadItems gathers designations
 * from the arguments or from the lines of a file or standard input. ForEachSheet decodes each item
 * through DecodeItem and hands its sheet to a callback. SheetOutput either buffers tab-separated
 * lines for standard output or writes outlines into a GIS layer opened at the first sheet.
 * Failures are counted in SheetOutput as line errors, and Finish turns the count into the exit
 * status, dropping the file if any line failed. RunLayerCommand captures the library's messages in
 * a thread-local string so the last one can be attached to the error it caused.
 */
#include "cli/sheet_layers.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "cli/batch.h"
#include "cli/coord_systems.h"
#include "cli/line_format.h"
#include "geodesy/zazozo.h"
#include "platform/message_box.h"
#include "platform/output_file.h"

namespace cli {
namespace {

// Decimals of the bounds on standard output, as the other subcommands write them.
constexpr int kMetresDecimals = 3;
// Degrees need more decimals than metres for a similar ground precision.
constexpr int kDegreesDecimals = 9;
// The progress line appears once a run has taken this long, and is redrawn this often.
constexpr auto kProgressDelay = std::chrono::seconds(1);
// 250 ms keeps the redraws cheap next to the writing.
constexpr auto kProgressEvery = std::chrono::milliseconds(250);

// 1992 sheets are bounded in degrees and printed with 9 decimals; 1965 and 2000 sheets in metres
// with 3. The fields are xmin, ymin, xmax, ymax, separated by tabs.
std::string Bounds(const gis::Sheet& sheet) {
  const int decimals = sheet.scheme == gis::Scheme::k1992 ? kDegreesDecimals : kMetresDecimals;
  return fmt::format("{:.{}f}\t{:.{}f}\t{:.{}f}\t{:.{}f}", sheet.xmin, decimals, sheet.ymin,
                     decimals, sheet.xmax, decimals, sheet.ymax, decimals);
}

}  // namespace

gis::CoordRef ParseLayerSystem(const std::string& text) {
  const ops::System choice = ParseCoordSystem(text);
  // A geocentric system has no plane or angles in which to draw an outline.
  if (ops::IsGeocentric(choice)) {
    throw UsageError("układ geocentryczny \"" + text + "\" nie nadaje się na obrysy arkuszy");
  }
  // A meridian of 0 means 2000 without a zone. The layer needs one fixed zone, so the zone must be
  // named, as in 2000:7.
  if (choice.system == zazozo::cs2000 && choice.meridian == 0) {
    throw UsageError("podaj strefę układu 2000, np. 2000:7");
  }
  return choice;
}

gis::Scheme ParseSchemeName(const std::string& text) {
  const auto scheme = gis::ParseScheme(text);
  if (!scheme) throw UsageError("nieznany układ arkuszy \"" + text + "\" (1965, 2000 albo 1992)");
  return *scheme;
}

std::vector<Item> ReadItems(const LayerOptions& options) {
  std::vector<Item> items;
  // Arguments win: when any are given, neither -i nor standard input is read, and each argument's
  // 1-based position serves as its line number.
  if (!options.items.empty()) {
    for (std::size_t i = 0; i < options.items.size(); ++i) {
      items.push_back({static_cast<std::int64_t>(i + 1), options.items[i]});
    }
    return items;
  }
  std::ifstream file;
  if (!options.input_path.empty()) {
    file.open(options.input_path, std::ios::binary);
    if (!file) throw UsageError("nie można odczytać pliku \"" + options.input_path + "\"");
  }
  std::istream& in = options.input_path.empty() ? std::cin : file;
  std::ostringstream whole;
  // The whole input is read into memory at once, then split into lines.
  whole << in.rdbuf();
  const std::string text = std::move(whole).str();
  // Lines end as in the other subcommands: "\n", "\r\n" or a lone "\r".
  std::size_t pos = 0;
  std::string_view line, end;
  // `number` also counts the skipped comment and blank lines, so a line error names the line's
  // real position in the input.
  for (std::int64_t number = 1; NextLine(text, pos, line, end); ++number) {
    if (IsPassThroughLine(line)) continue;
    items.push_back({number, std::string(line)});
  }
  return items;
}

gis::DecodeResult DecodeItem(const std::string& scheme, const std::string& text) {
  std::optional<gis::Scheme> chosen;
  // "auto" recognises the scheme per item, so one list may mix schemes. A named scheme is parsed
  // again for each item, and an unknown name throws UsageError at the first item.
  if (scheme != "auto") {
    chosen = ParseSchemeName(scheme);
  } else {
    chosen = gis::RecogniseScheme(text);
  }
  // Neither the form nor a name gives a scheme. The result carries only a reason, which
  // ForEachSheet reports as a line error.
  if (!chosen) {
    gis::DecodeResult result;
    result.reason = "nie rozpoznano układu godła (podaj --scheme)";
    return result;
  }
  return gis::DecodeSheet(*chosen, text);
}

namespace {
// The geodetic library's messages while a layer command runs: the last is
// named with the error it caused, none is printed on its own (trying the
// 1965 zones in turn makes failures that are no error).
thread_local std::string lastLibraryMessage;

// The last library message is added in parentheses unless the reason already quotes it. Reason "A"
// with message "B" gives "A (B)". Clearing it keeps the message from reappearing on a later,
// unrelated error.
std::string WithLibraryMessage(const std::string& reason) {
  std::string text = reason;
  if (!lastLibraryMessage.empty() && text.find(lastLibraryMessage) == std::string::npos) {
    text += " (" + lastLibraryMessage + ")";
  }
  lastLibraryMessage.clear();
  return text;
}
}  // namespace

void ForEachSheet(const std::vector<Item>& items, const std::string& scheme, SheetOutput& output,
                  const std::function<void(const gis::Sheet&)>& each) {
  for (const Item& item : items) {
    // Cleared for each item so only a message from this item's work can be attached.
    lastLibraryMessage.clear();
    const gis::DecodeResult decoded = DecodeItem(scheme, item.text);
    if (!decoded.ok) {
      output.LineError(item, decoded.reason);
      continue;
    }
    // Only gis::Error becomes a line error; any other exception leaves the loop and ends the run.
    try {
      each(decoded.sheet);
    } catch (const gis::Error& error) {
      output.LineError(item, WithLibraryMessage(error.what()));
    }
  }
}

struct SheetOutput::Impl {
  // A reference: the LayerOptions must outlive the SheetOutput.
  const LayerOptions& options;
  gis::LayerFields fields;
  gis::TransformOptions transform;
  std::optional<gis::CoordRef> to;
  std::string driver;
  // Null until the first sheet reaches file output; its presence also decides progress and commit.
  std::unique_ptr<gis::LayerWriter> writer;
  // The system of the layer, fixed at the first sheet; every later outline is carried into it.
  gis::CoordRef layerSystem;
  std::int64_t failed = 0;
  std::int64_t added = 0;  // sheets listed, on standard output or in the file
  std::string text;        // standard output, flushed in large pieces
  // Progress on a terminal.
  bool terminal = ::isatty(STDERR_FILENO) == 1;
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
  // Starts at the clock's epoch, so the first redraw is held back only by kProgressDelay.
  std::chrono::steady_clock::time_point shown{};
  bool progress = false;

  Impl(const LayerOptions& o, gis::LayerFields f) : options(o), fields(f) {
    transform.refine1965 = o.refine;
    if (!o.to.empty()) to = ParseLayerSystem(o.to);
    // With input from a file, -o naming the same file would overwrite the designations being
    // listed.
    if (o.items.empty() && platform::IsSameFile(o.input_path, o.output_path)) {
      throw UsageError("-o \"" + o.output_path +
                       "\" to plik wejściowy; wynik zastąpiłby dane (podaj inny plik wyjściowy)");
    }
    if (!o.output_path.empty()) {
      // --format wins over the extension of -o.
      driver = o.format.empty() ? gis::DriverForPath(o.output_path) : o.format;
      if (driver.empty()) {
        throw UsageError("nieznany format pliku \"" + o.output_path +
                         "\": podaj rozszerzenie .gpkg, .shp, .geojson, .fgb, .kml, .dxf, .csv "
                         "albo --format");
      }
      try {
        // Checked before any item is read, so an unusable format is a usage error rather than a
        // line error at the first sheet.
        gis::CheckPolygonFileFormat(driver);
      } catch (const gis::Error& error) {
        throw UsageError(error.what());
      }
    }
  }

  void Flush() {
    // Every write checked: a full disk or a closed pipe stops the run.
    platform::WriteAll(STDOUT_FILENO, text, "standardowego wyjścia");
    text.clear();
  }

  // Redraws at most every kProgressEvery and only after kProgressDelay. With `last`, it draws the
  // final count and a newline only if a line was already shown. "\r\033[K" returns to the start of
  // the line and clears it. For example, 5000 sheets after 2 s read "arkusze: 5000, 2500
  // arkuszy/s".
  void ShowProgress(bool last) {
    if (!terminal || !writer) return;
    const auto now = std::chrono::steady_clock::now();
    if (!last && (now - start < kProgressDelay || now - shown < kProgressEvery)) return;
    if (last && !progress) return;
    shown = now;
    progress = true;
    const double seconds = std::chrono::duration<double>(now - start).count();
    std::fputs(fmt::format("\r\033[Karkusze: {}, {:.0f} arkuszy/s", writer->count(),
                           writer->count() / seconds)
                   .c_str(),
               stderr);
    if (last) std::fputc('\n', stderr);
  }
};

SheetOutput::SheetOutput(const LayerOptions& options, gis::LayerFields fields)
    : impl_(std::make_unique<Impl>(options, fields)) {}

SheetOutput::~SheetOutput() = default;

void SheetOutput::Add(const gis::Sheet& sheet, const std::string& prefix, const std::string& source,
                      double share, const std::string& role) {
  Impl& w = *impl_;
  if (w.options.output_path.empty()) {
    std::string line = prefix + sheet.designation + '\t' + Bounds(sheet);
    // A negative share means none was given; otherwise it is printed with 6 decimals.
    if (share >= 0) line += fmt::format("\t{:.6f}", share);
    if (w.to) {
      // The outline in the system asked for, as WKT in GIS axis order.
      const auto ring = gis::Outline(sheet, *w.to, w.transform);
      line += "\tPOLYGON ((";
      for (std::size_t i = 0; i < ring.size(); ++i) {
        // Longitude (b) is written before latitude (a), and degrees get 9 decimals, metres 3.
        const int decimals = gis::IsGeodetic(*w.to) ? kDegreesDecimals : kMetresDecimals;
        line += fmt::format("{}{:.{}f} {:.{}f}", i ? "," : "", ring[i].b, decimals, ring[i].a,
                            decimals);
      }
      line += "))";
    }
    line += '\n';
    // Only a whole line: an outline that cannot be carried leaves none.
    w.text += line;
    ++w.added;
    // Flushed once the buffer passes 65536 bytes, so output leaves in large writes.
    if (w.text.size() > (1u << 16)) w.Flush();
    return;
  }
  // The layer is created lazily. Its system is --to if given, else the first sheet's own system,
  // so later sheets of another scheme are carried into it.
  if (!w.writer) {
    w.layerSystem = gis::LayerSystemFor(w.driver, w.to ? *w.to : gis::OwnSystem(sheet));
    w.writer = std::make_unique<gis::LayerWriter>(w.options.output_path, w.driver, w.options.layer,
                                                  w.layerSystem, w.fields);
  }
  const auto ring = gis::Outline(sheet, w.layerSystem, w.transform);
  w.writer->Add({&sheet, &ring, &source, share, &role});
  ++w.added;
  w.ShowProgress(false);
}

// Buffered lines are flushed before the error so that standard output and standard error keep the
// input's order when both go to one place. The item's text is cut to 80 characters; the reason is
// shown whole.
void SheetOutput::LineError(const Item& item, const std::string& reason) {
  ++impl_->failed;
  constexpr std::size_t kLongest = 80;
  impl_->Flush();
  std::fputs(fmt::format("wiersz {}: \"{}\": {}\n", item.line, ShownText(item.text, kLongest),
                         ShownText(reason, std::string::npos))
                 .c_str(),
             stderr);
}

int SheetOutput::Finish() {
  Impl& w = *impl_;
  w.Flush();
  // Any line error fails the whole file: nothing is committed, and the status reports line errors
  // even though other sheets were written.
  if (w.failed > 0) {
    if (w.writer) {
      w.writer.reset();  // removes what it wrote
    }
    if (!w.options.output_path.empty()) {
      std::fputs(fmt::format("plik \"{}\" nie został zapisany\n", w.options.output_path).c_str(),
                 stderr);
    }
    std::fputs(fmt::format("błędne wiersze: {}\n", w.failed).c_str(), stderr);
    return kExitLineErrors;
  }
  // An empty result on standard output is not an error, only a note.
  if (w.options.output_path.empty() && w.added == 0) {
    std::fputs("brak arkuszy: żaden arkusz nie spełnia warunków\n", stderr);
    return kExitSuccess;
  }
  if (!w.options.output_path.empty() && !w.writer) {
    std::fputs("brak arkuszy do zapisania; plik nie został utworzony\n", stderr);
    return kExitSuccess;
  }
  // The final progress line is drawn before Commit, which may take a while for large layers.
  if (w.writer) {
    w.ShowProgress(true);
    w.writer->Commit();
  }
  return kExitSuccess;
}

// Installs a sink that keeps only the latest library message. Restore puts the previous sink back
// on every exit, including a thrown UsageError. A gis::Error escaping the body becomes a usage
// error.
int RunLayerCommand(const std::function<int()>& body) {
  lastLibraryMessage.clear();
  platform::MessageSink previous =
      platform::SetMessageSink([](const std::string& text) { lastLibraryMessage = text; });
  struct Restore {
    platform::MessageSink sink;
    ~Restore() { platform::SetMessageSink(std::move(sink)); }
  } restore{std::move(previous)};
  try {
    return body();
  } catch (const gis::Error& error) {
    throw UsageError(WithLibraryMessage(error.what()));
  }
}

}  // namespace cli
