// The text conventions of lists of points and designations, as the
// command-line program and the web page read them: how a line splits into
// fields, how a number or an angle is read from a field and how a number is
// written back. Everything here is a pure function of its arguments, so that it
// can be tested and fuzzed on its own.
//
// A line is split on one separator: runs of blanks (space or tab), or one of
// tab, ";" and ",". A field may be enclosed in double quotes (a doubled quote
// inside stands for one), which lets a comma separator and a decimal comma meet
// in one file. Numbers are read with std::from_chars and written with
// std::to_chars, never through the locale: the decimal mark is "." or ",", as
// the user says, and no thousands separator is ever read or written.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace ops {

// The separator of a file: kWhitespace splits on runs of spaces and tabs.
inline constexpr char kWhitespace = ' ';

// Lines end in "\n", "\r\n" or a lone "\r" (as old Mac files do); the last
// line of a text may have no end.
//
// Splits off the line of `text` that starts at `pos`: the line without its
// end, and the end (empty for a last line without one). Returns false at the
// end of the text.
bool NextLine(std::string_view text, std::size_t& pos, std::string_view& line,
              std::string_view& end);

// The number of lines NextLine finds in `text`.
std::size_t CountLines(std::string_view text);

// Where the line after the last complete line of `text` starts, looking at
// line ends from `from` on (0 when none ends there). A "\r" as the very last
// character ends no line yet: a "\n" may follow in the next piece of input.
// Used to cut a stream into pieces of whole lines in time linear in its length.
std::size_t EndOfLastLine(std::string_view text, std::size_t from);

// A text of the input as it is shown in a message: control characters and
// bytes that are not UTF-8 written as escapes (\t, \r, \n, \xNN, \u009B), so
// that no input can move the cursor or recolour a terminal; shortened to
// `longest` characters with "…".
std::string ShownText(std::string_view text, std::size_t longest);

// One field of a line: [raw_begin, raw_end) is what the field occupies in the
// line (quotes included, blanks around it excluded), `value` is its content.
struct Field {
  std::size_t raw_begin = 0;
  std::size_t raw_end = 0;
  std::string_view value;
  bool quoted = false;
};

// Splits `line` (without its line end) into fields. Returns false and sets
// `reason` (Polish) when a quoted field is not closed or is followed by
// anything but the separator.
bool SplitFields(std::string_view line, char separator, std::vector<Field>& fields,
                 std::string& reason);

// The separator of a data line, when the user has not named one: a tab if the
// line holds one, else ";", else "," (unless the decimal mark is a comma and
// the line holds blanks), else blanks. Characters inside quotes do not count.
char DetectSeparator(std::string_view line, char decimal);

// A blank line or a comment ("#" as its first non-blank character): passes
// through untouched.
bool IsPassThroughLine(std::string_view line);

// Reads a decimal number (optional sign, digits with the decimal mark
// `decimal`, optional exponent) filling the whole of `text` but for blanks
// around it. Returns an empty text on success, else the reason in Polish.
// Non-finite values ("nan", "inf") and values beyond the range of double are
// refused.
std::string ParseNumber(std::string_view text, char decimal, double& value);

// Reads an angle. Text in degrees, minutes and seconds such as 52°13'45.123"
// (also with º, ′, ″, "d", "m", "s" as marks, a leading sign or a trailing
// N/E/S/W) is always accepted and gives decimal degrees; a plain number is
// returned as it stands (decimal degrees or packed D.MMSS, as the caller
// reads it). `was_text` tells which of the two it was.
// A letter that is both a mark and a hemisphere is refused where the text
// reads both ways ("52D13M45S": seconds, or south?).
std::string ParseAngle(std::string_view text, char decimal, double& value, bool& was_text);

// Checks a plain number read as packed D.MMSS: its minutes and seconds
// digits must be below 60 ("52.7530" and "52.6000" are refused). Returns an
// empty text, else the reason in Polish.
std::string CheckPackedAngle(std::string_view text, char decimal);

// Appends `value` with `precision` decimals and the decimal mark `decimal`.
// Never writes "-0.000": a value that rounds to zero is written unsigned.
void AppendNumber(std::string& out, double value, int precision, char decimal);

// The value columns of a header by their names, where no --columns names them:
// for two or three values (a point) a northing or latitude column (X, lat,
// latitude, B, szerokość, φ), an easting or longitude column (Y, lon,
// longitude, L, długość, λ) and, where `optional` allows, a height (H, Z, h,
// wysokość); for one value (a designation) a column named godło, godlo or
// arkusz. Names are compared without regard to case or surrounding blanks.
// Returns the column indices in value order, or nothing when a required name
// is missing; `looked_for` then lists the names looked for (Polish).
std::vector<std::size_t> ColumnsByHeaderNames(const std::vector<Field>& header,
                                              std::size_t required, std::size_t optional,
                                              std::string& looked_for);

// Everything a fuzzer should reach: separator detection, splitting, and the
// number and angle readers on every field, with both decimal marks.
void ParseLineForFuzzing(std::string_view line);

}  // namespace ops
