// The line reader of the command-line program on any line, with either decimal
// mark and any separator (detected, or one of the four a user may name):
// - the detected separator is blanks, tab, ";" or ",";
// - a split that succeeds covers the line: its fields, in order and apart,
//   with only blanks and one separator between them, put back together give
//   the line unchanged; a quoted field is its value in quotes, an unquoted one
//   is its value as it stands, so the columns a command does not touch pass
//   through as they were read;
// - the fields joined again with the separator split into the same values;
// - a split that fails gives one of the two reasons for a bad quote;
// - a number read is finite, written with AppendNumber reads back within half
//   a unit of its last decimal (where the text is short enough to be read),
//   and never as a negative zero;
// - an angle read is finite; a plain number reads as ParseNumber reads it;
// - nothing throws.
//
// Input: a byte choosing the decimal mark (bit 0: "." or ",") and the
// separator (bits 1-3: detected, blanks, tab, ";", ","), then the line.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "cli/line_format.h"
#include "fuzz/fuzz_support.h"

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

bool IsSplitReason(const std::string& reason) {
  return reason == "niezamknięty cudzysłów" || reason == "znaki po cudzysłowie zamykającym pole";
}

// What lies between two fields (or before the first, after the last): blanks,
// with exactly one separator where two fields meet under a one-character
// separator.
void CheckGap(std::string_view gap, char separator, bool between) {
  std::size_t separators = 0;
  for (const char c : gap) {
    if (separator != cli::kWhitespace && c == separator) {
      ++separators;
    } else if (!IsBlank(c)) {
      fuzz::Fail("gap \"%.*s\" holds '%c'", static_cast<int>(gap.size()), gap.data(), c);
    }
  }
  const std::size_t expected = between && separator != cli::kWhitespace ? 1 : 0;
  if (separators != expected) {
    fuzz::Fail("gap \"%.*s\" holds %zu separators, expected %zu", static_cast<int>(gap.size()),
               gap.data(), separators, expected);
  }
  if (between && separator == cli::kWhitespace && gap.empty()) fuzz::Fail("fields not apart");
}

void CheckSplit(std::string_view line, char separator, const std::vector<cli::Field>& fields) {
  if (fields.empty() && separator != cli::kWhitespace) fuzz::Fail("no field at all");
  std::string rebuilt;
  std::size_t cursor = 0;
  for (std::size_t f = 0; f < fields.size(); ++f) {
    const cli::Field& field = fields[f];
    if (field.raw_begin < cursor || field.raw_end < field.raw_begin ||
        field.raw_end > line.size()) {
      fuzz::Fail("field %zu at [%zu, %zu) after %zu in a line of %zu", f, field.raw_begin,
                 field.raw_end, cursor, line.size());
    }
    CheckGap(line.substr(cursor, field.raw_begin - cursor), separator, f > 0);
    const std::string_view raw = line.substr(field.raw_begin, field.raw_end - field.raw_begin);
    const std::string expected =
        field.quoted ? "\"" + std::string(field.value) + "\"" : std::string(field.value);
    if (raw != expected) {
      fuzz::Fail("field %zu is \"%.*s\" in the line, its value gives \"%s\"", f,
                 static_cast<int>(raw.size()), raw.data(), expected.c_str());
    }
    if (field.value.data() < line.data() ||
        field.value.data() + field.value.size() > line.data() + line.size()) {
      fuzz::Fail("field %zu's value lies outside the line", f);
    }
    if (!field.quoted && !field.value.empty() &&
        (IsBlank(field.value.front()) || IsBlank(field.value.back()))) {
      fuzz::Fail("unquoted field %zu keeps blanks around it", f);
    }
    rebuilt.append(line.substr(cursor, field.raw_begin - cursor));
    rebuilt.append(raw);
    cursor = field.raw_end;
  }
  CheckGap(line.substr(cursor), separator, false);
  rebuilt.append(line.substr(cursor));
  if (rebuilt != line) fuzz::Fail("the fields put back together differ from the line");

  // The raw fields joined with the separator alone split the same way.
  std::string joined;
  for (std::size_t f = 0; f < fields.size(); ++f) {
    if (f > 0) joined += separator;
    joined.append(line.substr(fields[f].raw_begin, fields[f].raw_end - fields[f].raw_begin));
  }
  std::vector<cli::Field> again;
  std::string reason;
  if (!cli::SplitFields(joined, separator, again, reason)) {
    fuzz::Fail("the joined fields \"%s\" do not split: %s", joined.c_str(), reason.c_str());
  }
  // Blank-separated empty fields vanish when joined; any other split keeps the count.
  std::size_t f = 0;
  for (const cli::Field& field : fields) {
    if (separator == cli::kWhitespace && field.raw_begin == field.raw_end) continue;
    if (f >= again.size() || again[f].value != field.value || again[f].quoted != field.quoted) {
      fuzz::Fail("field %zu \"%.*s\" splits differently once joined", f,
                 static_cast<int>(field.value.size()), field.value.data());
    }
    ++f;
  }
  if (f != again.size()) fuzz::Fail("%zu fields joined split into %zu", f, again.size());
}

void CheckNumber(std::string_view text, char decimal) {
  double value = 0;
  const std::string reason = cli::ParseNumber(text, decimal, value);
  if (!reason.empty()) return;
  if (!std::isfinite(value)) fuzz::Fail("ParseNumber gave %g", value);
  for (const int precision : {0, 3, 9}) {
    std::string written;
    cli::AppendNumber(written, value, precision, decimal);
    // The reader takes at most 63 characters: a longer text (a value beyond
    // 1e60 or so) is only checked for its form.
    if (written.size() >= 64) {
      if (written.find_first_not_of(std::string("-0123456789") + decimal) != std::string::npos) {
        fuzz::Fail("AppendNumber(%a, %d) = \"%s\"", value, precision, written.c_str());
      }
      continue;
    }
    double back = 0;
    const std::string again = cli::ParseNumber(written, decimal, back);
    if (!again.empty()) {
      fuzz::Fail("AppendNumber(%a, %d) = \"%s\" does not read back: %s", value, precision,
                 written.c_str(), again.c_str());
    }
    if (written[0] == '-' && back == 0) {
      fuzz::Fail("AppendNumber(%a, %d) = \"%s\", a negative zero", value, precision,
                 written.c_str());
    }
    const double half_unit = 0.5 * std::pow(10.0, -precision);
    if (std::fabs(back - value) > half_unit * (1 + 1e-9) + std::fabs(value) * 1e-15) {
      fuzz::Fail("AppendNumber(%a, %d) = \"%s\" reads back as %a", value, precision,
                 written.c_str(), back);
    }
  }
}

void CheckAngle(std::string_view text, char decimal) {
  double value = 0;
  bool was_text = false;
  const std::string reason = cli::ParseAngle(text, decimal, value, was_text);
  if (was_text) {
    if (reason.empty() && !std::isfinite(value)) fuzz::Fail("ParseAngle gave %g", value);
    return;
  }
  double number = 0;
  const std::string number_reason = cli::ParseNumber(text, decimal, number);
  if (reason != number_reason ||
      (reason.empty() && std::memcmp(&value, &number, sizeof value) != 0)) {
    fuzz::Fail("ParseAngle and ParseNumber differ on a plain number: \"%s\" %a / \"%s\" %a",
               reason.c_str(), value, number_reason.c_str(), number);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::ByteReader input(data, size);
  const auto choice = input.Take<std::uint8_t>();
  const std::string line = input.Rest();
  const char decimal = choice % 2 == 0 ? '.' : ',';
  const char detected = cli::DetectSeparator(line, decimal);
  if (detected != cli::kWhitespace && detected != '\t' && detected != ';' && detected != ',') {
    fuzz::Fail("detected separator '%c'", detected);
  }
  constexpr char kNamed[] = {cli::kWhitespace, '\t', ';', ','};
  const unsigned pick = (choice >> 1) % 5;
  const char separator = pick == 0 ? detected : kNamed[pick - 1];

  const bool pass_through = cli::IsPassThroughLine(line);
  const std::size_t first = line.find_first_not_of(" \t");
  if (pass_through != (first == std::string::npos || line[first] == '#')) {
    fuzz::Fail("IsPassThroughLine says %d", pass_through);
  }

  std::vector<cli::Field> fields;
  std::string reason;
  if (!cli::SplitFields(line, separator, fields, reason)) {
    if (!IsSplitReason(reason)) fuzz::Fail("split failed with \"%s\"", reason.c_str());
    // The numbers and angles of the whole line still must not go astray.
    CheckNumber(line, decimal);
    CheckAngle(line, decimal);
    return 0;
  }
  CheckSplit(line, separator, fields);
  for (const cli::Field& field : fields) {
    CheckNumber(field.value, decimal);
    CheckAngle(field.value, decimal);
  }
  return 0;
}
