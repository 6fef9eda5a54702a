/*
 * Parses the numbers a user types and formats whole-number results, throwing ConvertError for any
 * text that is not the number asked for. StrToInt reads either a hexadecimal bit pattern after a
 * prefix or a signed decimal checked against the 32-bit range. StrToFloat copies the text into an
 * ASCII form with "." as separator and hands it to strtod in a fixed "C" locale. The separator it
 * expects is one atomic shared by all threads, taken from the user's locale on first use unless
 * SetDecimalSeparator changed it.
 */
#include "platform/convert.h"

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <locale>

#include <locale.h>

namespace platform {
namespace {

bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

[[noreturn]] void ThrowNotInteger(const std::string& text) {
  throw ConvertError("'" + text + "' is not a valid integer value");
}

[[noreturn]] void ThrowNotFloat(const std::string& text) {
  throw ConvertError("'" + text + "' is not a valid floating point value");
}

// Only the blank (space) counts as a blank, as in the run-time we stand in for.
std::size_t SkipBlanks(const std::string& text, std::size_t i) {
  while (i < text.size() && text[i] == ' ') ++i;
  return i;
}

// Length of the hexadecimal prefix at position i, 0 when there is none.
std::size_t HexPrefixLength(const std::string& text, std::size_t i) {
  if (i >= text.size()) return 0;
  if (text[i] == '$' || text[i] == 'x' || text[i] == 'X') return 1;
  // A lone "0" is no prefix, so "0" and "012" take the decimal path; "0x1F" gives 2 and "$1F"
  // gives 1.
  if (text[i] == '0' && i + 1 < text.size() && (text[i + 1] == 'x' || text[i + 1] == 'X')) return 2;
  return 0;
}

char LocaleDecimalSeparator() {
  try {
    const std::locale user("");
    return std::use_facet<std::numpunct<char>>(user).decimal_point();
  } catch (const std::exception&) {
    return '.';  // the named locale is not installed on this machine
  }
}

std::atomic<char>& Separator() {
  // Initialised once, on the first call from any thread; atomic so that a store on one thread and
  // a load on another do not race.
  static std::atomic<char> separator{LocaleDecimalSeparator()};
  return separator;
}

// strtod in the "C" locale, whatever the process's locale is.
double ParseCDouble(const std::string& ascii) {
  static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", locale_t{});
  errno = 0;
  return strtod_l(ascii.c_str(), nullptr, c_locale);
}

}  // namespace

std::int32_t StrToInt(const std::string& text) {
  std::size_t i = SkipBlanks(text, 0);
  if (const std::size_t prefix = HexPrefixLength(text, i); prefix > 0) {
    i += prefix;
    const std::size_t first = i;
    std::uint32_t pattern = 0;
    for (; i < text.size(); ++i) {
      const int digit = HexDigitValue(text[i]);
      // Checked before the digit is added: reaching a ninth digit throws, so "$123456789" fails
      // while "$12345678" fits.
      if (digit < 0 || i - first == 8) ThrowNotInteger(text);
      pattern = pattern * 16 + static_cast<std::uint32_t>(digit);
    }
    if (i == first) ThrowNotInteger(text);
    return static_cast<std::int32_t>(pattern);  // eight digits are a 32-bit pattern
  }
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  const std::size_t first = i;
  std::int64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    // Trailing blanks count as non-digits here, so "12 " throws although " 12" is accepted.
    if (!IsDecimalDigit(text[i])) ThrowNotInteger(text);
    magnitude = magnitude * 10 + (text[i] - '0');
    // The magnitude is capped at 2147483648 as each digit arrives, so a long run of digits cannot
    // overflow the 64-bit sum; that one extra value is kept for "-2147483648".
    if (magnitude > std::int64_t{INT32_MAX} + 1) ThrowNotInteger(text);
  }
  if (i == first) ThrowNotInteger(text);
  const std::int64_t value = negative ? -magnitude : magnitude;
  if (value > INT32_MAX) ThrowNotInteger(text);
  return static_cast<std::int32_t>(value);
}

double StrToFloat(const std::string& text) {
  const char separator = DecimalSeparator();
  std::string ascii;  // the number rewritten with "." as separator
  std::size_t i = SkipBlanks(text, 0);
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ascii += text[i++];
  std::size_t mantissa_digits = 0;
  for (; i < text.size() && IsDecimalDigit(text[i]); ++i, ++mantissa_digits) ascii += text[i];
  // With "," as separator, "1,5" becomes "1.5"; a "." there ends the mantissa and the trailing
  // check below rejects the text.
  if (i < text.size() && text[i] == separator) {
    ascii += '.';
    for (++i; i < text.size() && IsDecimalDigit(text[i]); ++i, ++mantissa_digits) ascii += text[i];
  }
  // Digits on either side suffice: with "." as separator "5." and ".5" pass, while "", "+" and a
  // lone separator throw.
  if (mantissa_digits == 0) ThrowNotFloat(text);
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ascii += 'e';
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ascii += text[i++];
    std::size_t exponent_digits = 0;
    for (; i < text.size() && IsDecimalDigit(text[i]); ++i, ++exponent_digits) ascii += text[i];
    if (exponent_digits == 0) ThrowNotFloat(text);
  }
  if (SkipBlanks(text, i) != text.size()) ThrowNotFloat(text);
  const double value = ParseCDouble(ascii);
  // strtod returns HUGE_VAL for "1e400", which is refused; an underflow returns its small or zero
  // result, which is kept.
  if (std::isinf(value)) ThrowNotFloat(text);  // beyond the range of double
  return value;
}

char DecimalSeparator() { return Separator().load(); }

void SetDecimalSeparator(char separator) { Separator().store(separator); }

std::string FormatFloat0(double value) {
  char buffer[400];  // DBL_MAX has 309 digits
  // With no fractional digits no decimal point is printed, so the locale's separator never
  // appears.
  std::snprintf(buffer, sizeof buffer, "%.0f", value);
  return buffer;
}

}  // namespace platform
