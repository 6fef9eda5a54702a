#include "operations/line_format.h"

#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>

namespace ops {
namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// A field as the user sees it in a message: quoted, escaped, shortened when long.
std::string Shown(std::string_view text) {
  constexpr std::size_t kLongest = 40;
  return "\"" + ShownText(text, kLongest) + "\"";
}

// The length of the UTF-8 sequence at `at`, or 0 when the bytes there are no
// valid sequence (overlong forms and surrogates included).
std::size_t Utf8Length(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(at);
  std::size_t length = 0;
  std::uint32_t code = 0;
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0Fu;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07u;
  } else {
    return 0;
  }
  if (at + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(at + k) & 0xC0u) != 0x80u) return 0;
    code = (code << 6) | (byte(at + k) & 0x3Fu);
  }
  static constexpr std::uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < kSmallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

// Reads one field starting at `i` (blanks before it already skipped). On
// return `i` is just past the field's raw end.
bool ReadField(std::string_view line, char separator, std::size_t& i, Field& field,
               std::string& reason) {
  field.raw_begin = i;
  if (i < line.size() && line[i] == '"') {
    field.quoted = true;
    const std::size_t content = i + 1;
    std::size_t j = content;
    for (;;) {
      if (j >= line.size()) {
        reason = "niezamknięty cudzysłów";
        return false;
      }
      if (line[j] == '"') {
        if (j + 1 < line.size() && line[j + 1] == '"') {
          j += 2;  // a doubled quote stands for one
          continue;
        }
        break;
      }
      ++j;
    }
    field.value = line.substr(content, j - content);
    i = j + 1;
    field.raw_end = i;
    while (i < line.size() && IsBlank(line[i]) && line[i] != separator) ++i;
    if (i < line.size() && line[i] != separator &&
        !(separator == kWhitespace && IsBlank(line[i]))) {
      reason = "znaki po cudzysłowie zamykającym pole";
      return false;
    }
    return true;
  }
  field.quoted = false;
  std::size_t j = i;
  if (separator == kWhitespace) {
    while (j < line.size() && !IsBlank(line[j])) ++j;
  } else {
    while (j < line.size() && line[j] != separator) ++j;
  }
  std::size_t end = j;
  while (end > i && IsBlank(line[end - 1])) --end;
  field.raw_end = end;
  field.value = line.substr(i, end - i);
  i = j;
  return true;
}

}  // namespace

bool NextLine(std::string_view text, std::size_t& pos, std::string_view& line,
              std::string_view& end) {
  if (pos >= text.size()) return false;
  std::size_t stop = pos;
  while (stop < text.size() && text[stop] != '\n' && text[stop] != '\r') ++stop;
  std::size_t after = stop;
  if (stop < text.size()) {
    after = stop + 1;
    if (text[stop] == '\r' && after < text.size() && text[after] == '\n') ++after;
  }
  line = text.substr(pos, stop - pos);
  end = text.substr(stop, after - stop);
  pos = after;
  return true;
}

std::size_t CountLines(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t k = 0; k < text.size(); ++k) {
    const char c = text[k];
    if (c == '\n' || (c == '\r' && (k + 1 == text.size() || text[k + 1] != '\n'))) ++count;
  }
  if (!text.empty() && text.back() != '\n' && text.back() != '\r') ++count;
  return count;
}

std::size_t EndOfLastLine(std::string_view text, std::size_t from) {
  for (std::size_t k = text.size(); k > from; --k) {
    const char c = text[k - 1];
    if (c == '\n') return k;
    if (c == '\r' && k < text.size()) return text[k] == '\n' ? k + 1 : k;
  }
  return 0;
}

std::string ShownText(std::string_view text, std::size_t longest) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string shown;
  std::size_t characters = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    if (characters == longest) {
      shown += "…";
      break;
    }
    ++characters;
    const unsigned char c = static_cast<unsigned char>(text[at]);
    const std::size_t length = Utf8Length(text, at);
    if (c == '\t') {
      shown += "\\t";
    } else if (c == '\r') {
      shown += "\\r";
    } else if (c == '\n') {
      shown += "\\n";
    } else if (length == 0 || c < 0x20 || c == 0x7F) {
      shown += "\\x";
      shown += kHex[c >> 4];
      shown += kHex[c & 0xF];
    } else if (length == 2 && c == 0xC2 && static_cast<unsigned char>(text[at + 1]) < 0xA0) {
      // C1 controls, U+0080 to U+009F: the CSI of a terminal among them.
      shown += "\\u00";
      shown += kHex[(static_cast<unsigned char>(text[at + 1]) >> 4) & 0xF];
      shown += kHex[static_cast<unsigned char>(text[at + 1]) & 0xF];
      at += 2;
      continue;
    } else {
      shown.append(text.substr(at, length));
      at += length;
      continue;
    }
    ++at;
  }
  return shown;
}

bool SplitFields(std::string_view line, char separator, std::vector<Field>& fields,
                 std::string& reason) {
  fields.clear();
  std::size_t i = 0;
  if (separator == kWhitespace) {
    for (;;) {
      while (i < line.size() && IsBlank(line[i])) ++i;
      if (i >= line.size()) return true;
      Field field;
      if (!ReadField(line, separator, i, field, reason)) return false;
      fields.push_back(field);
    }
  }
  for (;;) {
    while (i < line.size() && IsBlank(line[i]) && line[i] != separator) ++i;
    Field field;
    if (!ReadField(line, separator, i, field, reason)) return false;
    fields.push_back(field);
    if (i >= line.size()) return true;
    ++i;  // the separator
  }
}

char DetectSeparator(std::string_view line, char decimal) {
  bool tab = false, semicolon = false, comma = false, blank = false;
  bool quoted = false;
  for (const char c : TrimBlanks(line)) {
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    tab |= c == '\t';
    semicolon |= c == ';';
    comma |= c == ',';
    blank |= c == ' ';
  }
  if (tab) return '\t';
  if (semicolon) return ';';
  if (comma && !(decimal == ',' && blank)) return ',';
  return kWhitespace;
}

bool IsPassThroughLine(std::string_view line) {
  const std::string_view text = TrimBlanks(line);
  return text.empty() || text.front() == '#';
}

namespace {

// "nan", "nan(...)", "inf" or "infinity" in any letter case: the texts that
// from_chars would read as a value that is not finite.
bool NamesNonFinite(std::string_view text) {
  auto startsWithNoCase = [text](std::string_view word) {
    if (text.size() < word.size()) return false;
    for (std::size_t k = 0; k < word.size(); ++k) {
      if (std::tolower(static_cast<unsigned char>(text[k])) != word[k]) return false;
    }
    return true;
  };
  auto equalsNoCase = [&](std::string_view word) {
    return text.size() == word.size() && startsWithNoCase(word);
  };
  return equalsNoCase("inf") || equalsNoCase("infinity") || equalsNoCase("nan") ||
         (startsWithNoCase("nan(") && text.back() == ')');
}

}  // namespace

namespace {

// A plain decimal number, [+-]digits[<decimal>digits] with at most 15 digits
// and no exponent, read as std::from_chars reads it: its digits as an integer
// and the power of ten of its decimals are both exact doubles, so their one
// correctly rounded quotient is the correctly rounded value. Returns false for
// anything else, which the full reader below takes.
bool ReadPlainDecimal(std::string_view text, char decimal, double& value) {
  static constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                            1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  constexpr int kMostDigits = 15;
  std::size_t k = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) k = 1;
  std::uint64_t digits = 0;
  int count = 0;
  int decimals = 0;
  int before_mark = -1;
  for (; k < text.size(); ++k) {
    const char c = text[k];
    if (c >= '0' && c <= '9') {
      if (++count > kMostDigits) return false;
      digits = digits * 10 + static_cast<std::uint64_t>(c - '0');
      if (before_mark >= 0) ++decimals;
    } else if (c == decimal && before_mark < 0) {
      before_mark = count;
    } else {
      return false;
    }
  }
  if (count == 0 || before_mark == 0 || (before_mark > 0 && decimals == 0)) return false;
  const double magnitude = static_cast<double>(digits) / kPowersOfTen[decimals];
  value = negative ? -magnitude : magnitude;
  return true;
}

}  // namespace

std::string ParseNumber(std::string_view text, char decimal, double& value) {
  const std::string_view trimmed = TrimBlanks(text);
  if (trimmed.empty()) return "puste pole zamiast liczby";
  if (ReadPlainDecimal(trimmed, decimal, value)) return {};
  // from_chars reads "." alone and no leading "+"; the copy takes the
  // user's decimal mark to "." and refuses the other mark.
  std::array<char, 64> buffer;
  if (trimmed.size() >= buffer.size()) return "zła liczba " + Shown(trimmed);
  std::size_t n = 0;
  std::size_t start = 0;
  if (trimmed[0] == '+' || trimmed[0] == '-') {
    if (trimmed[0] == '-') buffer[n++] = '-';
    start = 1;
  }
  bool digits = false;
  for (std::size_t k = start; k < trimmed.size(); ++k) {
    char c = trimmed[k];
    if (c == decimal) {
      c = '.';
    } else if (c == '.' || c == ',') {
      return "zła liczba " + Shown(trimmed) + " (znak dziesiętny to '" + std::string(1, decimal) +
             "')";
    } else if (c >= '0' && c <= '9') {
      digits = true;
    } else if (!(c == 'e' || c == 'E' || ((c == '+' || c == '-') && k > start))) {
      // Letters other than the exponent: "nan" and "inf" are named as what
      // they are, anything else ("id", "x") is simply not a number.
      if (NamesNonFinite(trimmed.substr(start))) {
        return "wartość nieskończona lub nieokreślona " + Shown(trimmed);
      }
      return "zła liczba " + Shown(trimmed);
    }
    buffer[n++] = c;
  }
  if (!digits) return "zła liczba " + Shown(trimmed);
  const auto [end, error] = std::from_chars(buffer.data(), buffer.data() + n, value);
  if (error == std::errc::result_out_of_range) return "liczba poza zakresem " + Shown(trimmed);
  if (error != std::errc() || end != buffer.data() + n) return "zła liczba " + Shown(trimmed);
  if (!std::isfinite(value)) return "wartość nieskończona lub nieokreślona " + Shown(trimmed);
  return {};
}

namespace {

// The marks of a text angle: degrees, minutes, seconds.
struct AngleMark {
  std::string_view text;
  int unit;  // 0 degrees, 1 minutes, 2 seconds
};
constexpr AngleMark kAngleMarks[] = {
    {"°", 0}, {"º", 0}, {"d", 0},  {"D", 0},  {"′", 1}, {"'", 1}, {"m", 1},
    {"M", 1}, {"″", 2}, {"\"", 2}, {"''", 2}, {"s", 2}, {"S", 2},
};

bool LooksLikeTextAngle(std::string_view text) {
  for (const AngleMark& mark : kAngleMarks) {
    for (std::size_t at = text.find(mark.text); at != std::string_view::npos;
         at = text.find(mark.text, at + 1)) {
      // Letters make a text angle only right after a number ("52d13m").
      const bool letter = mark.text[0] >= 'A';
      if (!letter || (at > 0 && text[at - 1] >= '0' && text[at - 1] <= '9')) return true;
    }
  }
  // A hemisphere letter after the number: "21E", "52.5 N".
  if (text.size() >= 2) {
    const char last = text.back();
    const char before = text[text.size() - 2];
    return (last == 'N' || last == 'E' || last == 'S' || last == 'W') &&
           ((before >= '0' && before <= '9') || before == ' ' || before == '.' || before == ',');
  }
  return false;
}

// Reads the numbers and marks of a text angle without its sign and
// hemisphere; `parts_read` counts the numbers.
std::string ParseMarkedAngle(std::string_view rest, char decimal, const std::string& shown,
                             double& magnitude, int& parts_read) {
  // Up to three numbers, each followed by its mark, units in falling order;
  // only the last may have a fraction.
  double parts[3] = {0, 0, 0};
  int next_unit = 0;
  bool fraction_seen = false;
  parts_read = 0;
  while (!rest.empty()) {
    std::size_t k = 0;
    while (k < rest.size() && ((rest[k] >= '0' && rest[k] <= '9') || rest[k] == decimal)) ++k;
    if (k == 0 || fraction_seen) return "zły kąt " + shown;
    const std::string_view number = rest.substr(0, k);
    rest.remove_prefix(k);
    rest = TrimBlanks(rest);
    int unit = -1;
    std::size_t mark_length = 0;
    for (const AngleMark& mark : kAngleMarks) {
      if (rest.substr(0, mark.text.size()) == mark.text && mark.text.size() > mark_length) {
        unit = mark.unit;
        mark_length = mark.text.size();
      }
    }
    if (unit < 0) {
      if (!rest.empty()) return "zły kąt " + shown;
      unit = next_unit;  // the last number may go without its mark
    }
    // Units fall: nothing after the seconds, not even a number without a mark.
    if (unit < next_unit || unit > 2) return "zły kąt " + shown;
    rest.remove_prefix(mark_length);
    rest = TrimBlanks(rest);
    double part = 0;
    if (!ParseNumber(number, decimal, part).empty()) return "zły kąt " + shown;
    fraction_seen = number.find(decimal) != std::string_view::npos;
    parts[unit] = part;
    next_unit = unit + 1;
    ++parts_read;
  }
  if (next_unit == 0) return "zły kąt " + shown;
  if (parts[1] >= 60 || parts[2] >= 60)
    return "minuty i sekundy kąta muszą być mniejsze od 60: " + shown;
  magnitude = parts[0] + parts[1] / 60 + parts[2] / 3600;
  return {};
}

}  // namespace

std::string ParseAngle(std::string_view text, char decimal, double& value, bool& was_text) {
  std::string_view rest = TrimBlanks(text);
  was_text = LooksLikeTextAngle(rest);
  if (!was_text) return ParseNumber(rest, decimal, value);

  const std::string shown = Shown(rest);
  double sign = 1;
  if (!rest.empty() && (rest.front() == '-' || rest.front() == '+')) {
    if (rest.front() == '-') sign = -1;
    rest.remove_prefix(1);
  }
  const std::string_view with_letter = rest;
  char hemisphere = 0;
  if (!rest.empty()) {
    const char last = rest.back();
    if (last == 'N' || last == 'E' || last == 'S' || last == 'W') {
      hemisphere = last;
      if (last == 'S' || last == 'W') sign = -sign;
      rest.remove_suffix(1);
      rest = TrimBlanks(rest);
    }
  }
  double magnitude = 0;
  int parts_read = 0;
  std::string reason = ParseMarkedAngle(rest, decimal, shown, magnitude, parts_read);
  if (!reason.empty()) return reason;
  // "52D13M45S": the S closes the seconds as well as it names the south. A
  // text that reads both ways is refused rather than guessed; one number
  // with an S ("52.5S") is always the south.
  if (hemisphere == 'S') {
    double as_seconds = 0;
    int seconds_parts = 0;
    if (ParseMarkedAngle(with_letter, decimal, shown, as_seconds, seconds_parts).empty() &&
        seconds_parts >= 2) {
      return "niejednoznaczny kąt " + shown +
             ": końcowe S to znak sekund albo półkula południowa (sekundy oznacz małym s albo \", "
             "półkulę dopisz na końcu: 52D13M45SN)";
    }
  }
  value = sign * magnitude;
  return {};
}

std::string CheckPackedAngle(std::string_view text, char decimal) {
  const std::string_view trimmed = TrimBlanks(text);
  const std::size_t mark = trimmed.find(decimal);
  if (mark == std::string_view::npos) return {};
  // The digits after the mark: minutes, then seconds; "52.5" is 52°50'.
  char digits[4] = {'0', '0', '0', '0'};
  std::size_t k = 0;
  for (std::size_t at = mark + 1; at < trimmed.size() && k < 4; ++at, ++k) {
    if (trimmed[at] < '0' || trimmed[at] > '9') {
      if (trimmed[at] == 'e' || trimmed[at] == 'E') {
        return "kąt D.MMSS z wykładnikiem " + Shown(trimmed) + " (podaj go bez wykładnika)";
      }
      break;
    }
    digits[k] = trimmed[at];
  }
  const int minutes = (digits[0] - '0') * 10 + (digits[1] - '0');
  const int seconds = (digits[2] - '0') * 10 + (digits[3] - '0');
  if (minutes >= 60 || seconds >= 60) {
    return "minuty i sekundy kąta D.MMSS muszą być mniejsze od 60: " + Shown(trimmed);
  }
  for (std::size_t at = mark + 1; at < trimmed.size(); ++at) {
    if (trimmed[at] == 'e' || trimmed[at] == 'E') {
      return "kąt D.MMSS z wykładnikiem " + Shown(trimmed) + " (podaj go bez wykładnika)";
    }
  }
  return {};
}

namespace {

// significand * power / 2^shift rounded to the nearest integer, a tie to
// even, in `whole`; false when that takes more than 19 digits or more bits
// than the integers at hand.
bool RoundedScaled(std::uint64_t significand, std::uint64_t power, int shift,
                   std::uint64_t& whole) {
  constexpr std::uint64_t kLargestWhole = 9999999999999999999u;  // 19 digits
  // Below 2^53 * 1000 < 2^63: one 64-bit product.
  if (power <= 1000 && shift <= 63) {
    const std::uint64_t scaled = significand * power;
    whole = scaled >> shift;
    const std::uint64_t rest = scaled - (whole << shift);
    const std::uint64_t half = std::uint64_t{1} << (shift - 1);
    if (rest > half || (rest == half && (whole & 1) != 0)) ++whole;
    return true;
  }
#ifdef __SIZEOF_INT128__
  if (shift > 100) return false;
  using Wide = unsigned __int128;
  const Wide scaled = static_cast<Wide>(significand) * power;
  Wide quotient = scaled >> shift;
  const Wide rest = scaled - (quotient << shift);
  const Wide half = Wide{1} << (shift - 1);
  if (rest > half || (rest == half && (quotient & 1) != 0)) ++quotient;
  if (quotient > kLargestWhole) return false;
  whole = static_cast<std::uint64_t>(quotient);
  return true;
#else
  return false;
#endif
}

constexpr std::array<char, 200> kDigitPairs = [] {
  std::array<char, 200> pairs{};
  for (int k = 0; k < 100; ++k) {
    pairs[2 * k] = static_cast<char>('0' + k / 10);
    pairs[2 * k + 1] = static_cast<char>('0' + k % 10);
  }
  return pairs;
}();

// `value` with `precision` decimals into `text`, rounded as std::to_chars
// rounds (the exact binary value to the nearest, a tie to even), worked out in
// integers: the value's significand times 10^precision, shifted by its binary
// exponent. Covers the values of coordinates (finite, normal, below 2^53,
// up to 9 decimals, up to 19 digits in all); returns the length written, or 0
// where `value` is left to std::to_chars.
std::size_t FixedByIntegers(double value, int precision, char decimal, char* text) {
  static constexpr std::uint64_t kPowersOfTen[] = {
      1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000};
  if (precision < 0 || precision > 9) return 0;
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  const bool negative = (bits >> 63) != 0;
  const int biased_exponent = static_cast<int>((bits >> 52) & 0x7FF);
  // Zero, subnormals, infinities and NaN go to std::to_chars.
  if (biased_exponent == 0 || biased_exponent == 0x7FF) return 0;
  const std::uint64_t significand =
      (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
  // value = ±significand * 2^-shift
  const int shift = 1075 - biased_exponent;
  std::uint64_t whole = 0;
  if (shift < 1 || !RoundedScaled(significand, kPowersOfTen[precision], shift, whole)) return 0;
  // The digits, from the last, at least one before the decimal mark.
  char digits[20];
  char* const end = digits + sizeof digits;
  char* first = end;
  std::uint64_t rest = whole;
  for (; rest >= 100; rest /= 100) {
    first -= 2;
    std::memcpy(first, kDigitPairs.data() + 2 * (rest % 100), 2);
  }
  if (rest >= 10) {
    first -= 2;
    std::memcpy(first, kDigitPairs.data() + 2 * rest, 2);
  } else {
    *--first = static_cast<char>('0' + rest);
  }
  while (end - first <= precision) *--first = '0';
  const std::size_t before_mark = static_cast<std::size_t>(end - first - precision);
  std::size_t length = 0;
  // A value that rounds to zero is written unsigned.
  if (negative && whole != 0) text[length++] = '-';
  std::memcpy(text + length, first, before_mark);
  length += before_mark;
  if (precision > 0) {
    text[length++] = decimal;
    std::memcpy(text + length, first + before_mark, static_cast<std::size_t>(precision));
    length += static_cast<std::size_t>(precision);
  }
  return length;
}

}  // namespace

void AppendNumber(std::string& out, double value, int precision, char decimal) {
  // Room for the widest fixed form of a double (309 digits) with 17 decimals.
  std::array<char, 400> buffer;
  if (const std::size_t length = FixedByIntegers(value, precision, decimal, buffer.data())) {
    out.append(buffer.data(), length);
    return;
  }
  const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                          std::chars_format::fixed, precision);
  (void)error;
  char* begin = buffer.data();
  if (*begin == '-') {
    bool zero = true;
    for (const char* c = begin + 1; c != end; ++c) zero &= (*c == '0' || *c == '.');
    if (zero) ++begin;
  }
  for (char* c = begin; c != end; ++c) {
    if (*c == '.') *c = decimal;
  }
  out.append(begin, end);
}

void ParseLineForFuzzing(std::string_view line) {
  std::vector<Field> fields;
  std::string reason;
  for (const char decimal : {'.', ','}) {
    const char separator = DetectSeparator(line, decimal);
    for (const char sep : {separator, kWhitespace, '\t', ';', ','}) {
      if (!SplitFields(line, sep, fields, reason)) continue;
      for (const Field& field : fields) {
        double value = 0;
        bool was_text = false;
        if (ParseNumber(field.value, decimal, value).empty()) {
          std::string out;
          AppendNumber(out, value, 3, decimal);
        }
        (void)ParseAngle(field.value, decimal, value, was_text);
      }
    }
  }
  (void)IsPassThroughLine(line);
}

// ---------------------------------------------------------------- header names

namespace {

// Lower case for ASCII and the Polish letters, so that "SZEROKOŚĆ" and
// "szerokość" are one name.
std::string FoldCase(std::string_view text) {
  static constexpr std::string_view kUpper[] = {"Ą", "Ć", "Ę", "Ł", "Ń", "Ó", "Ś", "Ź", "Ż"};
  static constexpr std::string_view kLower[] = {"ą", "ć", "ę", "ł", "ń", "ó", "ś", "ź", "ż"};
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    bool replaced = false;
    for (std::size_t k = 0; k < std::size(kUpper); ++k) {
      if (text.substr(i, kUpper[k].size()) == kUpper[k]) {
        out += kLower[k];
        i += kUpper[k].size();
        replaced = true;
        break;
      }
    }
    if (replaced) continue;
    const unsigned char c = static_cast<unsigned char>(text[i++]);
    out += c < 0x80 ? static_cast<char>(std::tolower(c)) : static_cast<char>(c);
  }
  return out;
}

constexpr std::string_view kNorth[] = {"x",         "lat",       "latitude", "b",
                                       "szerokość", "szerokosc", "φ",        "phi"};
constexpr std::string_view kEast[] = {"y", "lon",     "long",    "longitude", "lng",
                                      "l", "długość", "dlugosc", "λ",         "lambda"};
constexpr std::string_view kHeight[] = {"h", "z", "wysokość", "wysokosc", "height"};
constexpr std::string_view kDesignation[] = {"godło", "godlo", "arkusz"};

template <std::size_t N>
std::optional<std::size_t> FindColumn(const std::vector<Field>& header,
                                      const std::string_view (&names)[N]) {
  for (std::size_t k = 0; k < header.size(); ++k) {
    const std::string name = FoldCase(header[k].value);
    for (const std::string_view candidate : names) {
      if (name == candidate) return k;
    }
  }
  return std::nullopt;
}

}  // namespace

std::vector<std::size_t> ColumnsByHeaderNames(const std::vector<Field>& header,
                                              std::size_t required, std::size_t optional,
                                              std::string& looked_for) {
  if (required == 1) {
    looked_for = "godło, godlo, arkusz";
    if (const auto column = FindColumn(header, kDesignation)) return {*column};
    return {};
  }
  looked_for =
      "X i Y, lat i lon (latitude, longitude), B i L, szerokość i długość, φ i λ; wysokość: "
      "H, Z, wysokość, height";
  const auto north = FindColumn(header, kNorth);
  const auto east = FindColumn(header, kEast);
  if (!north || !east || required != 2) return {};
  std::vector<std::size_t> columns{*north, *east};
  if (optional > 0) {
    if (const auto height = FindColumn(header, kHeight)) columns.push_back(*height);
  }
  return columns;
}

}  // namespace ops
