// What the four sheet-layer subcommands (outline, family, grid, overlap)
// share: their input (designations from the arguments, a file or standard
// input), their output (lines of text on standard output, or one GIS layer
// written through GDAL with -o), the names of schemes and systems, and the
// line errors and exit status of the program.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/gis_commands.h"
#include "gis/sheet_gis.h"

namespace cli {

// A system name of `transform` as the layer takes it; throws UsageError for an
// unknown one or for one that has no outline (geocentric).
gis::CoordRef ParseLayerSystem(const std::string& text);
// A scheme name (1965, 2000, 1992); throws UsageError.
gis::Scheme ParseSchemeName(const std::string& text);

// One designation to work on and the line it came from (1-based; the
// argument's number for designations given as arguments).
struct Item {
  std::int64_t line;
  std::string text;
};
// The items of a run: the arguments, else the lines of -i or standard input
// (blank lines and lines starting with "#" left out). Throws UsageError for
// an unreadable file.
std::vector<Item> ReadItems(const LayerOptions& options);

// Decodes an item with the scheme given (or recognised from its form).
gis::DecodeResult DecodeItem(const std::string& scheme, const std::string& text);

class SheetOutput;

// Decodes each item with `scheme` (as DecodeItem does) and hands its sheet to
// `each`; an item that does not decode, or for which `each` throws gis::Error,
// is that item's line error, and the run goes on with the next item.
void ForEachSheet(const std::vector<Item>& items, const std::string& scheme, SheetOutput& output,
                  const std::function<void(const gis::Sheet&)>& each);

// Where the sheets of a run go: lines on standard output, or one layer of a
// GIS file (created at the first sheet, in the --to system or else in the
// own system of that sheet; committed only when the run has no line errors).
class SheetOutput {
 public:
  SheetOutput(const LayerOptions& options, gis::LayerFields fields);
  ~SheetOutput();

  // Writes a sheet: on standard output `prefix` (tab-separated fields ending
  // in a tab, may be empty), the designation and the sheet's own bounds, and
  // `suffix`; into a file, the sheet's outline with the fields given.
  void Add(const gis::Sheet& sheet, const std::string& prefix = {}, const std::string& source = {},
           double share = -1, const std::string& role = {});
  void LineError(const Item& item, const std::string& reason);
  // Commits the file (unless a line failed) and returns the exit status.
  int Finish();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Runs a subcommand's body and turns the layer's errors into usage errors
// (a bad box, scale, area file or output file: exit status 2).
int RunLayerCommand(const std::function<int()>& body);

}  // namespace cli
