// What every subcommand of the command-line program shares: the input and
// output options, the layout of the lines (separator, decimal mark, the
// columns that hold the values), the line errors with their line numbers, the
// message sink, the exit status, and the pipeline that reads the input in
// large blocks, computes independent blocks on all cores and writes them in
// input order.
//
// A subcommand is a Command: it says how many value columns it reads, reads
// and computes the values of a block of lines at once, and writes its result
// fields into each line through a LineBuilder. Everything else is done here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "cli/line_format.h"

namespace CLI {
class App;
}

namespace cli {

// Exit statuses.
inline constexpr int kExitSuccess = 0;
inline constexpr int kExitLineErrors = 1;
inline constexpr int kExitUsage = 2;
// The output could not be written (platform::OutputError): the file asked for
// keeps what it held before the run.
inline constexpr int kExitWriteFailure = 3;
// An interrupted run (SIGINT, SIGTERM) ends with 128 + the signal's number,
// having removed what it wrote.

// A usage error found after the command line was parsed (an unknown system,
// an unreadable input file, a column name that the header lacks): the message
// is Polish and the program exits with kExitUsage.
class UsageError : public std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The options every subcommand takes.
struct IoOptions {
  std::vector<std::string> items;  // items given as arguments, one line each
  std::string input_path;          // -i; standard input when empty
  std::string output_path;         // -o; standard output when empty
  std::string separator = "auto";
  std::string decimal = ".";
  std::string columns;
  bool header = false;
  std::string order = "xy";
  int precision = -1;  // -1: 3 decimals for metres, 9 for degrees
  bool skip_errors = false;
  int threads = 0;  // 0: every core
  std::size_t block_bytes = std::size_t{1} << 20;
};

// Adds the options above to a subcommand. `items_help` describes its
// positional arguments.
void AddIoOptions(CLI::App& command, IoOptions& options, const std::string& items_help);

// How the lines of one run are laid out, fixed from the first lines.
struct Layout {
  char separator = kWhitespace;  // how lines are split
  char out_separator = '\t';     // written before a field the program adds
  char decimal = '.';
  std::vector<std::size_t> columns;  // file columns of the values, X before Y
  bool order_yx = false;
  int precision = -1;
  bool skip_errors = false;

  int MetresPrecision() const { return precision >= 0 ? precision : 3; }
  int DegreesPrecision() const { return precision >= 0 ? precision : 9; }
};

// One line of a block.
struct Record {
  std::int64_t line = 0;  // 1-based line number in the input
  std::string_view text;  // the line without its end
  std::string_view end;   // "\n", "\r\n" or empty at the end of the input
  bool pass_through = false;
  std::string error;  // empty while the line is good
  std::size_t first_field = 0;
  std::size_t field_count = 0;
  std::string_view values[3];  // the value columns' contents, X before Y
  std::size_t value_count = 0;
  double result[5] = {};
  std::string result_text;
  bool looks_swapped = false;  // the values would fit better the other way round

  bool Good() const { return !pass_through && error.empty(); }
};

// Reads value k of a good record as a number; on failure sets the record's
// error and returns false.
bool ReadValue(const Layout& layout, Record& record, std::size_t k, double& value);

// Reads the first two values of a good record as a point: latitude and
// longitude as angles (degrees, D°M'S", a decimal comma) when `geodetic`,
// else as numbers; on failure sets the record's error and returns false.
bool ReadPoint(const Layout& layout, Record& record, bool geodetic, double& X, double& Y);

// Calls each(record, X, Y) for every good record of a block whose first two
// values read as numbers; a record whose values do not read gets its error.
template <class Each>
void ForEachPoint(const Layout& layout, std::span<Record> records, Each each) {
  for (Record& record : records) {
    if (!record.Good()) continue;
    double X = 0, Y = 0;
    if (!ReadValue(layout, record, 0, X) || !ReadValue(layout, record, 1, Y)) continue;
    each(record, X, Y);
  }
}

// Builds an output line from an input line: fields replaced in place, fields
// inserted after a field, fields appended at the end.
class LineBuilder {
 public:
  void Reset(std::string_view line, const Field* fields, std::size_t field_count,
             const Layout& layout);
  // Starts a new value; append its text to the returned string, then say where
  // it goes with one of the three calls below.
  std::string& Value();
  void Number(double value, int precision);  // Value() with a number in it
  void ReplaceField(std::size_t field);
  void InsertAfter(std::size_t field);
  void Append();
  void Emit(std::string& out) const;

 private:
  enum class Kind { kReplace, kInsert, kAppend };
  struct Edit {
    Kind kind;
    std::size_t field;
    std::size_t begin;
    std::size_t end;
  };
  void AddEdit(Kind kind, std::size_t field);
  void EmitValue(std::string& out, const Edit& edit, bool quoted) const;

  std::string_view line_;
  const Field* fields_ = nullptr;
  std::size_t field_count_ = 0;
  const Layout* layout_ = nullptr;
  std::string scratch_;
  std::size_t value_begin_ = 0;
  std::vector<Edit> edits_;
};

// Where a subcommand puts its results: the value fields replaced in place,
// `inserted` fields after the last value field, `appended` at the end.
struct OutputShape {
  bool replaces_values = false;
  int inserted = 0;
  int appended = 0;
  std::vector<std::string> header_names;  // the names of inserted and appended fields
};

// The shape of a subcommand that appends one field, named `name` in a header.
OutputShape OneAppendedField(std::string name);

class Command {
 public:
  virtual ~Command() = default;
  // Value columns that every line must have, and how many more are read when
  // the first line has them.
  virtual std::size_t RequiredColumns() const = 0;
  virtual std::size_t OptionalColumns() const { return 0; }
  // Called before any input is read: throws UsageError for options that do
  // not go together, so that nothing is written then.
  virtual void CheckOptions() {}
  // Called once, when the layout is fixed and before any line is computed.
  virtual OutputShape Prepare(const Layout& layout) = 0;
  // Computes every good record of a block (sets `error` on those that fail).
  // Called from several threads at once on different blocks.
  virtual void Compute(const Layout& layout, std::span<Record> records) const = 0;
  // Writes the results of a good record.
  virtual void Write(const Layout& layout, const Record& record, LineBuilder& line) const = 0;
  // A warning about the whole run (how many points two 1965 zones' areas
  // held, how many went by the rigorous projection), written on standard
  // error once every line is written and before the count of bad lines,
  // which stays the last line; "" for none.
  virtual std::string Closing() const { return {}; }
};

// Runs a subcommand over its input; returns the exit status. Throws
// UsageError for problems found before the first line is computed.
int RunCommand(const IoOptions& options, Command& command);

// Messages shown through platform::ShowMessage on this thread since the last
// call, in order; the program's sink collects them per thread.
std::vector<std::string>& ThreadMessages();

// The column (from 0) that a --columns token names: a number from 1, or with
// a header a column's name (exact, then in any case). Throws UsageError.
std::size_t ColumnFromToken(std::string_view token, const std::vector<Field>& header,
                            bool have_header);
// The columns of a comma-separated --columns list, each token as ColumnFromToken reads it.
std::vector<std::size_t> ColumnsFromList(std::string_view list, const std::vector<Field>& header,
                                         bool have_header);

// Puts the values of a record and a reason together as one line error.
std::string LineErrorText(const Layout& layout, const Record& record);

}  // namespace cli
