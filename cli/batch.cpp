#include "cli/batch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include <fmt/format.h>
#include <tbb/global_control.h>
#include <tbb/info.h>
#include <tbb/parallel_pipeline.h>
#include <CLI/CLI.hpp>

#include "cli/polish_cli.h"
#include "platform/message_box.h"
#include "platform/output_file.h"

namespace cli {

// ---------------------------------------------------------------- options

void AddIoOptions(CLI::App& command, IoOptions& options, const std::string& items_help) {
  command.add_option("items", options.items, items_help)->option_text("DANE ...")->group("Dane");
  command
      .add_option("-i,--input", options.input_path,
                  "Plik wejściowy (domyślnie standardowe wejście)")
      ->option_text("PLIK")
      ->group("Wejście i wyjście");
  command
      .add_option("-o,--output", options.output_path,
                  "Plik wyjściowy (domyślnie standardowe wyjście)")
      ->option_text("PLIK")
      ->group("Wejście i wyjście");
  command
      .add_option("--separator", options.separator,
                  "Separator pól: auto, space (odstępy), tab, ';' lub ','; auto rozpoznaje go po "
                  "pierwszym wierszu danych")
      ->check(IsOneOf({"auto", "space", "tab", "semicolon", "comma", ";", ",", "\t", " "}))
      ->option_text("auto|space|tab|;|,")
      ->group("Wejście i wyjście");
  command.add_option("--decimal", options.decimal, "Znak dziesiętny: '.' (domyślnie) lub ','")
      ->check(IsOneOf({".", ","}))
      ->option_text(".|,")
      ->group("Wejście i wyjście");
  command
      .add_option("--columns", options.columns,
                  "Kolumny z wartościami, np. 2,3 (numerowane od 1) albo nazwy z nagłówka")
      ->option_text("KOLUMNY")
      ->group("Wejście i wyjście");
  command.add_flag("--header", options.header, "Pierwszy wiersz danych jest nagłówkiem")
      ->group("Wejście i wyjście");
  command
      .add_option("--order", options.order,
                  "Kolejność współrzędnych w pliku: xy (X, czyli północna, pierwsza; szerokość "
                  "przed długością; domyślnie) albo yx")
      ->check(IsOneOf({"xy", "yx"}))
      ->option_text("xy|yx")
      ->group("Wejście i wyjście");
  command
      .add_option("--precision", options.precision,
                  "Liczba miejsc po przecinku (domyślnie 3 dla metrów, 9 dla stopni)")
      ->check(InRange(0, 17))
      ->option_text("0..17")
      ->group("Wejście i wyjście");
  command
      .add_flag("--skip-errors", options.skip_errors,
                "Pomiń błędne wiersze w wyniku (domyślnie wiersz zostaje z pustymi polami wyniku)")
      ->group("Wejście i wyjście");
  command.add_option("--threads", options.threads, "Liczba wątków (domyślnie wszystkie rdzenie)")
      ->check(InRange(0, 256))
      ->option_text("LICZBA")
      ->group("Wejście i wyjście");
  // For tests of the block boundaries; not shown in the help.
  command.add_option("--block-bytes", options.block_bytes)->check(InRange(1, 1 << 30))->group("");
}

// ---------------------------------------------------------------- values

bool ReadValue(const Layout& layout, Record& record, std::size_t k, double& value) {
  std::string reason = ParseNumber(record.values[k], layout.decimal, value);
  if (reason.empty()) return true;
  record.error = std::move(reason);
  return false;
}

bool ReadPoint(const Layout& layout, Record& record, bool geodetic, double& X, double& Y) {
  if (!geodetic) return ReadValue(layout, record, 0, X) && ReadValue(layout, record, 1, Y);
  double* values[2] = {&X, &Y};
  for (std::size_t k = 0; k < 2; ++k) {
    bool was_text = false;
    std::string reason = ParseAngle(record.values[k], layout.decimal, *values[k], was_text);
    if (!reason.empty()) {
      record.error = std::move(reason);
      return false;
    }
  }
  return true;
}

std::string LineErrorText(const Layout& layout, const Record& record) {
  // Enough of the line for the longest text shown: four bytes a character.
  constexpr std::size_t kLongest = 60;
  std::string shown;
  if (record.value_count == 0) {
    shown = record.text.substr(0, 4 * (kLongest + 1));
  } else {
    for (std::size_t k = 0; k < record.value_count; ++k) {
      // Blanks and tabs are shown as one space.
      if (k > 0)
        shown +=
            layout.separator == kWhitespace || layout.separator == '\t' ? ' ' : layout.separator;
      shown += record.values[k];
    }
  }
  // The reason may quote the input too.
  return fmt::format("wiersz {}: \"{}\": {}\n", record.line, ShownText(shown, kLongest),
                     ShownText(record.error, std::string::npos));
}

std::size_t ColumnFromToken(std::string_view token, const std::vector<Field>& header,
                            bool have_header) {
  if (token.empty()) throw UsageError("--columns: pusta nazwa kolumny");
  std::size_t number = 0;
  const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), number);
  if (error == std::errc() && end == token.data() + token.size()) {
    if (number < 1 || number > 100000) {
      throw UsageError(fmt::format("--columns: zły numer kolumny {}", token));
    }
    return number - 1;
  }
  if (!have_header) {
    throw UsageError(fmt::format(
        "--columns: \"{}\" nie jest numerem kolumny (nazwy kolumn działają z --header)", token));
  }
  auto lower = [](std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
  };
  for (std::size_t k = 0; k < header.size(); ++k) {
    if (header[k].value == token) return k;
  }
  for (std::size_t k = 0; k < header.size(); ++k) {
    if (lower(header[k].value) == lower(token)) return k;
  }
  throw UsageError(fmt::format("--columns: nagłówek nie ma kolumny \"{}\"", token));
}

std::vector<std::size_t> ColumnsFromList(std::string_view list, const std::vector<Field>& header,
                                         bool have_header) {
  std::vector<std::size_t> columns;
  while (true) {
    const std::size_t comma = list.find(',');
    std::string_view token = list.substr(0, comma);
    while (!token.empty() && token.front() == ' ') token.remove_prefix(1);
    while (!token.empty() && token.back() == ' ') token.remove_suffix(1);
    columns.push_back(ColumnFromToken(token, header, have_header));
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return columns;
}

std::vector<std::string>& ThreadMessages() {
  thread_local std::vector<std::string> messages;
  return messages;
}

// ---------------------------------------------------------------- lines out

OutputShape OneAppendedField(std::string name) {
  OutputShape shape;
  shape.appended = 1;
  shape.header_names = {std::move(name)};
  return shape;
}

void LineBuilder::Reset(std::string_view line, const Field* fields, std::size_t field_count,
                        const Layout& layout) {
  line_ = line;
  fields_ = fields;
  field_count_ = field_count;
  layout_ = &layout;
  scratch_.clear();
  edits_.clear();
}

std::string& LineBuilder::Value() {
  value_begin_ = scratch_.size();
  return scratch_;
}

void LineBuilder::Number(double value, int precision) {
  Value();
  AppendNumber(scratch_, value, precision, layout_->decimal);
}

void LineBuilder::AddEdit(Kind kind, std::size_t field) {
  edits_.push_back({kind, field, value_begin_, scratch_.size()});
  value_begin_ = scratch_.size();
}

void LineBuilder::ReplaceField(std::size_t field) {
  AddEdit(Kind::kReplace, field);
}
void LineBuilder::InsertAfter(std::size_t field) {
  AddEdit(Kind::kInsert, field);
}
void LineBuilder::Append() {
  AddEdit(Kind::kAppend, 0);
}

void LineBuilder::EmitValue(std::string& out, const Edit& edit, bool quoted) const {
  const std::string_view value(scratch_.data() + edit.begin, edit.end - edit.begin);
  const char separator = layout_->separator == kWhitespace ? ' ' : layout_->separator;
  quoted = quoted || value.find(separator) != std::string_view::npos ||
           value.find('"') != std::string_view::npos ||
           (layout_->separator == kWhitespace && value.find('\t') != std::string_view::npos);
  if (!quoted) {
    out += value;
    return;
  }
  out += '"';
  for (const char c : value) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

void LineBuilder::Emit(std::string& out) const {
  std::size_t cursor = 0;
  for (std::size_t f = 0; f < field_count_; ++f) {
    const Field& field = fields_[f];
    const Edit* replacement = nullptr;
    for (const Edit& edit : edits_) {
      if (edit.kind == Kind::kReplace && edit.field == f) replacement = &edit;
    }
    if (replacement != nullptr) {
      out.append(line_.substr(cursor, field.raw_begin - cursor));
      EmitValue(out, *replacement, field.quoted);
      cursor = field.raw_end;
    }
    bool inserted = false;
    for (const Edit& edit : edits_) {
      if (edit.kind != Kind::kInsert || edit.field != f) continue;
      if (!inserted) {
        out.append(line_.substr(cursor, field.raw_end - cursor));
        cursor = field.raw_end;
        inserted = true;
      }
      out += layout_->out_separator;
      EmitValue(out, edit, false);
    }
  }
  out.append(line_.substr(cursor));
  for (const Edit& edit : edits_) {
    if (edit.kind != Kind::kAppend) continue;
    out += layout_->out_separator;
    EmitValue(out, edit, false);
  }
}

// ---------------------------------------------------------------- input

namespace {

// A file descriptor that the run owns (or standard input/output, not closed).
class Descriptor {
 public:
  Descriptor() = default;
  explicit Descriptor(int fd, bool owned) : fd_(fd), owned_(owned) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (owned_ && fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_ = -1;
  bool owned_ = false;
};

char SeparatorFromOption(const std::string& option) {
  if (option == "space" || option == " ") return kWhitespace;
  if (option == "tab" || option == "\t") return '\t';
  if (option == "semicolon" || option == ";") return ';';
  if (option == "comma" || option == ",") return ',';
  return 0;  // auto
}

// The longest line read: beyond it the input is not lines of data, and
// holding it would take memory without bound.
constexpr std::size_t kLongestLine = std::size_t{256} << 20;

// Where lines come from: a file, standard input, or the items of the command line.
class LineSource {
 public:
  explicit LineSource(const IoOptions& options) : block_bytes_(options.block_bytes) {
    if (!options.items.empty()) {
      if (!options.input_path.empty()) {
        throw UsageError("podaj dane albo w argumentach, albo w pliku -i, nie w obu naraz");
      }
      for (const std::string& item : options.items) {
        if (item.find_first_of("\r\n") != std::string::npos) {
          throw UsageError("argument z danymi nie może zawierać końca wiersza");
        }
        // Fields of an argument may be split as in a file; they are
        // written back separated by tabs.
        std::vector<Field> fields;
        std::string reason;
        const char decimal = options.decimal == "," ? ',' : '.';
        const char named = SeparatorFromOption(options.separator);
        const char separator = named != 0 ? named : DetectSeparator(item, decimal);
        if (IsPassThroughLine(item) || !SplitFields(item, separator, fields, reason)) {
          items_ += item;
        } else {
          for (std::size_t k = 0; k < fields.size(); ++k) {
            if (k > 0) items_ += '\t';
            items_.append(item, fields[k].raw_begin, fields[k].raw_end - fields[k].raw_begin);
          }
        }
        items_ += '\n';
      }
      from_items_ = true;
      return;
    }
    if (options.input_path.empty() || options.input_path == "-") {
      input_ = std::make_unique<Descriptor>(STDIN_FILENO, false);
    } else {
      const int fd = ::open(options.input_path.c_str(), O_RDONLY | O_CLOEXEC);
      if (fd < 0) {
        throw UsageError(fmt::format("nie można otworzyć pliku wejściowego \"{}\": {}",
                                     options.input_path, SystemErrorText(errno)));
      }
      input_ = std::make_unique<Descriptor>(fd, true);
      struct stat info {};
      if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) size_ = info.st_size;
      if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        throw UsageError(
            fmt::format("\"{}\" jest katalogiem, nie plikiem wejściowym", options.input_path));
      }
    }
  }

  bool from_items() const { return from_items_; }
  // The size of the input when it is a regular file, else 0.
  std::int64_t size() const { return size_; }

  // Fills `block` with the next block of whole lines (the last may lack its
  // end); empty at the end of the input. Throws std::runtime_error on a read
  // error. The block's storage is reused.
  void Next(std::string& block) {
    block.clear();
    if (from_items_) {
      block.swap(items_);
      return;
    }
    block.append(carry_);
    carry_.clear();
    std::size_t last_cut = 0;
    std::size_t searched = 0;
    while (!eof_) {
      const std::size_t had = block.size();
      block.resize(had + block_bytes_);
      ssize_t got;
      do {
        got = ::read(input_->get(), block.data() + had, block_bytes_);
      } while (got < 0 && errno == EINTR);
      if (got < 0) {
        throw std::runtime_error(fmt::format("błąd odczytu danych: {}", SystemErrorText(errno)));
      }
      block.resize(had + static_cast<std::size_t>(got));
      if (got == 0) eof_ = true;
      if (block.size() < block_bytes_ && !eof_) continue;
      // Only the bytes just read are searched, so that a long line costs
      // time in proportion to its length.
      const std::size_t cut = EndOfLastLine(block, searched);
      if (cut != 0) last_cut = cut;
      searched = block.empty() ? 0 : block.size() - 1;  // a last "\r" is looked at again
      if (last_cut != 0 && !eof_) {
        carry_.assign(block, last_cut, std::string::npos);
        block.resize(last_cut);
        return;
      }
      if (block.size() > kLongestLine) {
        throw std::runtime_error(fmt::format(
            "wiersz dłuższy niż {} MiB: to nie są wiersze tekstu z danymi", kLongestLine >> 20));
      }
    }
  }

 private:
  std::size_t block_bytes_;
  std::unique_ptr<Descriptor> input_;
  std::string items_;
  bool from_items_ = false;
  bool eof_ = false;
  std::string carry_;
  std::int64_t size_ = 0;
};

// Where the output goes: standard output, or a file written under a temporary
// name and renamed when the run is complete, so that a failed run never
// leaves a half-written file under the name asked for (platform::OutputFile).
using Sink = platform::OutputFile;

void WriteToStderr(std::string_view text) {
  while (!text.empty()) {
    const ssize_t put = ::write(STDERR_FILENO, text.data(), text.size());
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(put));
  }
}

// A block of whole lines and what comes out of it.
struct Block {
  std::string text;
  std::int64_t first_line = 0;
  std::int64_t bytes = 0;
  std::string output;
  std::string messages;
  std::int64_t data_lines = 0;
  std::int64_t failed_lines = 0;
  std::int64_t swapped_line = 0;  // the first line whose values look swapped
  std::int64_t line_count = 0;

  // Empties the block for reuse, keeping the storage of its texts.
  void Clear() {
    text.clear();
    output.clear();
    messages.clear();
    first_line = bytes = data_lines = failed_lines = swapped_line = line_count = 0;
  }
};

// What one worker thread reuses from block to block.
struct WorkerScratch {
  std::vector<Record> records;
  std::vector<Field> pool;
  std::vector<Field> fields;
  LineBuilder builder;
  std::string reason;
};

class Runner {
 public:
  Runner(const IoOptions& options, Command& command) : options_(options), command_(command) {}

  int Run() {
    if (options_.items.empty() && platform::IsSameFile(options_.input_path, options_.output_path)) {
      throw UsageError(fmt::format(
          "-o \"{}\" to plik wejściowy; wynik zastąpiłby dane (podaj inny plik wyjściowy)",
          options_.output_path));
    }
    LineSource source(options_);
    Sink sink(options_.output_path);
    layout_.decimal = options_.decimal == "," ? ',' : '.';
    layout_.order_yx = options_.order == "yx";
    layout_.precision = options_.precision;
    layout_.skip_errors = options_.skip_errors;
    const char named = SeparatorFromOption(options_.separator);
    if (source.from_items()) {
      // Items of the command line: each argument a line, its fields now
      // separated by tabs.
      layout_.out_separator = '\t';
      layout_.separator = '\t';
    }

    progress_.emplace(source.size());
    // Lines up to the first line that is neither blank nor a comment pass
    // straight through; that line fixes the layout.
    std::string first;
    source.Next(first);
    // A byte-order mark, as spreadsheets write before their UTF-8 text, is
    // handed on as it came and is no part of the first field.
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    // Nothing is written before the layout is fixed, so that a usage error
    // found there leaves the output empty.
    std::string head;
    if (std::string_view(first).substr(0, kByteOrderMark.size()) == kByteOrderMark) {
      head += kByteOrderMark;
      first.erase(0, kByteOrderMark.size());
    }
    std::int64_t line_number = 1;
    std::size_t layout_offset = 0;
    for (;;) {
      if (first.empty()) {
        sink.Write(head);
        sink.Commit();
        return kExitSuccess;  // no data at all
      }
      std::size_t pos = 0;
      std::string_view line, end;
      bool found = false;
      while (true) {
        const std::size_t before = pos;
        if (!NextLine(first, pos, line, end)) break;
        if (!IsPassThroughLine(line)) {
          layout_offset = before;
          found = true;
          break;
        }
        ++line_number;
      }
      if (found) break;
      head += first;
      progress_->Add(0, static_cast<std::int64_t>(first.size()));
      source.Next(first);
    }

    // The first line that is neither blank nor a comment.
    std::size_t pos = layout_offset;
    std::string_view line, end;
    NextLine(first, pos, line, end);
    if (!source.from_items()) {
      layout_.separator = named != 0 ? named : DetectSeparator(line, layout_.decimal);
    }
    if (!source.from_items()) {
      if (layout_.separator == kWhitespace) {
        const std::size_t blank = line.find_first_of(" \t", line.find_first_not_of(" \t"));
        layout_.out_separator =
            blank != std::string_view::npos &&
                    line.find_first_not_of(" \t", blank) != std::string_view::npos
                ? line[blank]
                : '\t';
      } else {
        layout_.out_separator = layout_.separator;
      }
    }
    std::vector<Field> fields;
    std::string reason;
    if (!SplitFields(line, layout_.separator, fields, reason)) {
      if (options_.header) throw UsageError("nie można odczytać nagłówka: " + reason);
      fields.clear();
    }
    ResolveColumns(fields);
    const OutputShape shape = command_.Prepare(layout_);
    shape_ = shape;

    head.append(first, 0, layout_offset);
    if (options_.header) {
      LineBuilder builder;
      builder.Reset(line, fields.data(), fields.size(), layout_);
      const std::size_t last_value =
          *std::max_element(layout_.columns.begin(), layout_.columns.end());
      for (int k = 0; k < shape.inserted + shape.appended; ++k) {
        builder.Value() += shape.header_names.at(static_cast<std::size_t>(k));
        if (k < shape.inserted) {
          builder.InsertAfter(last_value);
        } else {
          builder.Append();
        }
      }
      builder.Emit(head);
      head += end.empty() ? std::string_view("\n") : end;
      ++line_number;
      layout_offset = pos;
    }
    sink.Write(head);
    progress_->Add(0, static_cast<std::int64_t>(layout_offset));
    first.erase(0, layout_offset);

    return Pipeline(source, sink, std::move(first), line_number);
  }

 private:
  // Fixes the value columns from --columns (numbers or header names) or, by
  // default, the first columns of the line.
  void ResolveColumns(const std::vector<Field>& first_fields) {
    const std::size_t required = command_.RequiredColumns();
    const std::size_t optional = command_.OptionalColumns();
    std::vector<std::size_t> columns;
    if (!options_.columns.empty()) {
      columns = ColumnsFromList(options_.columns, first_fields, options_.header);
      if (columns.size() < required || columns.size() > required + optional) {
        throw UsageError(optional == 0
                             ? fmt::format("--columns: potrzeba {} kolumn(y), podano {}", required,
                                           columns.size())
                             : fmt::format("--columns: potrzeba {} albo {} kolumn, podano {}",
                                           required, required + optional, columns.size()));
      }
      for (std::size_t a = 0; a < columns.size(); ++a) {
        for (std::size_t b = a + 1; b < columns.size(); ++b) {
          if (columns[a] == columns[b]) {
            throw UsageError(fmt::format("--columns: kolumna {} podana dwa razy", columns[a] + 1));
          }
        }
      }
    }
    if (options_.columns.empty() && options_.header) {
      // The usual names; a designation may stand in the first column unnamed.
      std::string looked_for;
      columns = ColumnsByHeaderNames(first_fields, required, optional, looked_for);
      if (columns.empty() && required > 1) {
        throw UsageError(fmt::format(
            "nagłówek nie ma kolumn o znanych nazwach (szukano: {}); wskaż kolumny przez --columns",
            looked_for));
      }
    }
    if (columns.empty()) {
      const std::size_t count = first_fields.size() > required
                                    ? std::min(first_fields.size(), required + optional)
                                    : required;
      for (std::size_t k = 0; k < count; ++k) columns.push_back(k);
    }
    if (layout_.order_yx && columns.size() >= 2) std::swap(columns[0], columns[1]);
    layout_.columns = std::move(columns);
  }

  // Shows lines done, rate and share of the file on standard error while a
  // run that has lasted over a second writes to a terminal.
  class Progress {
   public:
    explicit Progress(std::int64_t size)
        : size_(size), enabled_(::isatty(STDERR_FILENO) == 1), start_(Clock::now()) {}
    ~Progress() {
      if (shown_) WriteToStderr("\r\033[K");
    }
    void Add(std::int64_t lines, std::int64_t bytes) {
      lines_ += lines;
      bytes_ += bytes;
      if (!enabled_) return;
      const Clock::time_point now = Clock::now();
      if (now - start_ < std::chrono::seconds(1) || now - last_ < std::chrono::milliseconds(200)) {
        return;
      }
      last_ = now;
      shown_ = true;
      const double seconds = std::chrono::duration<double>(now - start_).count();
      std::string text = fmt::format("\r\033[Kwiersze: {}, {:.0f} wierszy/s", lines_,
                                     static_cast<double>(lines_) / seconds);
      if (size_ > 0) {
        text += fmt::format(", {:.0f}%",
                            100.0 * static_cast<double>(bytes_) / static_cast<double>(size_));
      }
      WriteToStderr(text);
    }

   private:
    using Clock = std::chrono::steady_clock;
    std::int64_t size_;
    bool enabled_;
    Clock::time_point start_;
    Clock::time_point last_{};
    std::int64_t lines_ = 0;
    std::int64_t bytes_ = 0;
    bool shown_ = false;
  };

  // Lines read, computed and written together: enough for the batch
  // kernels, few enough that their records stay in the processor's cache
  // from reading to writing.
  static constexpr std::size_t kLinesPerChunk = 1024;

  void Process(Block& block) const {
    thread_local WorkerScratch scratch;
    ThreadMessages().clear();  // nothing shown before this block belongs to it
    block.output.reserve(block.text.size() + block.text.size() / 2);
    std::size_t pos = 0;
    std::int64_t number = block.first_line;
    while (ReadChunk(block.text, pos, number, scratch)) {
      command_.Compute(layout_, scratch.records);
      WriteChunk(scratch, block);
    }
  }

  // Splits the next lines of a block (up to kLinesPerChunk) into the records
  // of `scratch`, from `pos` on, numbering them from `number`; false at the
  // end of the block.
  bool ReadChunk(std::string_view text, std::size_t& pos, std::int64_t& number,
                 WorkerScratch& scratch) const {
    std::vector<Record>& records = scratch.records;
    records.clear();
    scratch.pool.clear();
    const std::size_t needed =
        layout_.columns.empty()
            ? 0
            : *std::max_element(layout_.columns.begin(), layout_.columns.end()) + 1;
    std::string_view line, end;
    while (records.size() < kLinesPerChunk && NextLine(text, pos, line, end)) {
      Record& record = records.emplace_back();
      record.line = number++;
      record.text = line;
      record.end = end;
      if (IsPassThroughLine(line)) {
        record.pass_through = true;
        continue;
      }
      if (!SplitFields(line, layout_.separator, scratch.fields, scratch.reason)) {
        record.error = scratch.reason;
        continue;
      }
      record.first_field = scratch.pool.size();
      record.field_count = scratch.fields.size();
      scratch.pool.insert(scratch.pool.end(), scratch.fields.begin(), scratch.fields.end());
      if (scratch.fields.size() < needed) {
        record.error =
            fmt::format("za mało pól: {}, potrzeba co najmniej {}", scratch.fields.size(), needed);
        continue;
      }
      record.value_count = layout_.columns.size();
      for (std::size_t k = 0; k < layout_.columns.size(); ++k) {
        record.values[k] = scratch.fields[layout_.columns[k]].value;
      }
    }
    return !records.empty();
  }

  // Writes the computed records of `scratch` at the end of the block's
  // output, their errors into its messages.
  void WriteChunk(WorkerScratch& scratch, Block& block) const {
    LineBuilder& builder = scratch.builder;
    const std::size_t last_value =
        layout_.columns.empty() ? 0
                                : *std::max_element(layout_.columns.begin(), layout_.columns.end());
    for (const Record& record : scratch.records) {
      if (record.pass_through) {
        block.output += record.text;
        block.output += record.end.empty() ? std::string_view("\n") : record.end;
        continue;
      }
      ++block.data_lines;
      if (record.looks_swapped && block.swapped_line == 0) block.swapped_line = record.line;
      const Field* fields = scratch.pool.data() + record.first_field;
      builder.Reset(record.text, fields, record.field_count, layout_);
      if (!record.error.empty()) {
        ++block.failed_lines;
        block.messages += LineErrorText(layout_, record);
        if (layout_.skip_errors) continue;
        // The line with its result fields empty; a value column beyond a
        // short line has no field to empty, and the inserted fields then go
        // at its end.
        if (shape_.replaces_values) {
          for (const std::size_t column : layout_.columns) {
            if (column >= record.field_count) continue;
            builder.Value();
            builder.ReplaceField(column);
          }
        }
        for (int k = 0; k < shape_.inserted; ++k) {
          builder.Value();
          if (record.field_count > last_value) {
            builder.InsertAfter(last_value);
          } else {
            builder.Append();
          }
        }
        for (int k = 0; k < shape_.appended; ++k) {
          builder.Value();
          builder.Append();
        }
      } else {
        command_.Write(layout_, record, builder);
      }
      builder.Emit(block.output);
      block.output += record.end.empty() ? std::string_view("\n") : record.end;
    }
  }

  int Pipeline(LineSource& source, Sink& sink, std::string first, std::int64_t first_line) {
    std::optional<tbb::global_control> threads;
    if (options_.threads > 0) {
      threads.emplace(tbb::global_control::max_allowed_parallelism,
                      static_cast<std::size_t>(options_.threads));
    }
    const int workers = options_.threads > 0 ? options_.threads : tbb::info::default_concurrency();

    std::int64_t next_line = first_line;
    std::optional<std::string> pending(std::move(first));
    std::int64_t data_lines = 0;
    std::int64_t failed_lines = 0;
    bool warned_swapped = false;

    // Blocks are reused: their texts keep their storage from one use to the next.
    std::vector<std::unique_ptr<Block>> blocks;
    std::vector<Block*> free_blocks;
    std::mutex free_mutex;
    auto take_block = [&]() -> Block* {
      std::lock_guard lock(free_mutex);
      if (free_blocks.empty()) {
        blocks.push_back(std::make_unique<Block>());
        return blocks.back().get();
      }
      Block* block = free_blocks.back();
      free_blocks.pop_back();
      return block;
    };

    // Reads the next block of whole lines (serial, in input order).
    auto read = [&](tbb::flow_control& control) -> Block* {
      Block* block = take_block();
      block->Clear();
      if (pending && !pending->empty()) {
        block->text.swap(*pending);
      } else {
        source.Next(block->text);
      }
      pending.reset();
      const std::string& text = block->text;
      if (text.empty()) {
        std::lock_guard lock(free_mutex);
        free_blocks.push_back(block);
        control.stop();
        return nullptr;
      }
      block->first_line = next_line;
      block->bytes = static_cast<std::int64_t>(text.size());
      block->line_count = static_cast<std::int64_t>(CountLines(text));
      next_line += block->line_count;
      return block;
    };
    // Computes a block (in parallel with other blocks).
    auto compute = [this](Block* block) {
      Process(*block);
      return block;
    };
    // Writes a block's lines and messages (serial, in input order).
    auto write = [&](Block* block) {
      sink.Write(block->output);
      if (block->swapped_line != 0 && !warned_swapped) {
        warned_swapped = true;
        WriteToStderr(fmt::format(
            "uwaga: w wierszu {} wartości wyglądają na zamienione miejscami; sprawdź kolejność "
            "współrzędnych (--order {})\n",
            block->swapped_line, layout_.order_yx ? "xy" : "yx"));
      }
      WriteToStderr(block->messages);
      data_lines += block->data_lines;
      failed_lines += block->failed_lines;
      progress_->Add(block->data_lines, block->bytes);
      std::lock_guard lock(free_mutex);
      free_blocks.push_back(block);
    };
    // A few blocks per worker in flight: enough to keep every core busy,
    // few enough to keep memory small whatever the input's size.
    tbb::parallel_pipeline(
        static_cast<std::size_t>(std::max(2, workers * 3)),
        tbb::make_filter<void, Block*>(tbb::filter_mode::serial_in_order, read) &
            tbb::make_filter<Block*, Block*>(tbb::filter_mode::parallel, compute) &
            tbb::make_filter<Block*, void>(tbb::filter_mode::serial_in_order, write));

    sink.Commit();
    progress_.reset();
    WriteToStderr(command_.Closing());
    if (failed_lines > 0) {
      WriteToStderr(fmt::format("błędne wiersze: {} z {}\n", failed_lines, data_lines));
      return kExitLineErrors;
    }
    return kExitSuccess;
  }

  const IoOptions& options_;
  Command& command_;
  Layout layout_;
  OutputShape shape_;
  std::optional<Progress> progress_;
};

}  // namespace

int RunCommand(const IoOptions& options, Command& command) {
  // The libraries report a failure through the one global sink; each worker
  // collects what its own calls showed.
  const platform::MessageSink previous =
      platform::SetMessageSink([](const std::string& text) { ThreadMessages().push_back(text); });
  struct Restore {
    platform::MessageSink sink;
    ~Restore() { platform::SetMessageSink(std::move(sink)); }
  } restore{previous};
  command.CheckOptions();
  Runner runner(options, command);
  return runner.Run();
}

}  // namespace cli
