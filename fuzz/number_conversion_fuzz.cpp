// The platform's number conversions on any text, with either decimal
// separator, and the "%0.0f" formatting of any double:
// - the integer conversion agrees with a reading written independently here
//   (decimal in the 32-bit range, or a hexadecimal prefix and 1-8 digits);
// - a floating-point value read back from its shortest exact text is the same;
// - a failed conversion raises ConvertError with the text quoted in it;
// - the formatting of a finite value reads back as the value rounded to a whole number.
//
// Input: a byte choosing the separator (even: ".", odd: ","), a 64-bit double
// for the formatting, then the text.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "fuzz/fuzz_support.h"
#include "platform/convert.h"

namespace {

bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// What the integer conversion should give: leading blanks, then either a
// hexadecimal prefix ("$", "x", "X", "0x", "0X") and one to eight digits read
// as a 32-bit pattern, or an optional sign and decimal digits within the
// 32-bit signed range. Nothing else may follow.
std::optional<std::int32_t> ExpectedInteger(const std::string& text) {
  std::size_t i = text.find_first_not_of(' ');
  if (i == std::string::npos) return std::nullopt;
  const std::string s = text.substr(i);
  std::size_t prefix = 0;
  if (s.rfind("0x", 0) == 0 || s.rfind("0X", 0) == 0) {
    prefix = 2;
  } else if (s[0] == '$' || s[0] == 'x' || s[0] == 'X') {
    prefix = 1;
  }
  if (prefix > 0) {
    const std::string digits = s.substr(prefix);
    if (digits.empty() || digits.size() > 8) return std::nullopt;
    for (const char c : digits) {
      if (!IsHexDigit(c)) return std::nullopt;
    }
    std::uint32_t pattern = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), pattern, 16);
    return static_cast<std::int32_t>(pattern);
  }
  const bool negative = s[0] == '-';
  const std::string digits = s[0] == '-' || s[0] == '+' ? s.substr(1) : s;
  if (digits.empty()) return std::nullopt;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  std::uint64_t magnitude = 0;
  const auto [end, error] =
      std::from_chars(digits.data(), digits.data() + digits.size(), magnitude, 10);
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  if (magnitude > (negative ? 2147483648u : 2147483647u)) return std::nullopt;
  return static_cast<std::int32_t>(negative ? -static_cast<std::int64_t>(magnitude)
                                            : static_cast<std::int64_t>(magnitude));
}

void CheckErrorText(const platform::ConvertError& error, const std::string& text,
                    const char* kind) {
  // what() is a C string: a text with a NUL in it shows up to the NUL.
  const std::string expected = "'" + text + "' is not a valid " + kind + " value";
  if (std::strcmp(error.what(), expected.c_str()) != 0) {
    fuzz::Fail("conversion error \"%s\", expected \"%s\"", error.what(), expected.c_str());
  }
}

void CheckInteger(const std::string& text) {
  const std::optional<std::int32_t> expected = ExpectedInteger(text);
  try {
    const std::int32_t value = platform::StrToInt(text);
    if (!expected || *expected != value) {
      fuzz::Fail("StrToInt(\"%s\") = %d, expected %s", text.c_str(), value,
                 expected ? std::to_string(*expected).c_str() : "an error");
    }
  } catch (const platform::ConvertError& error) {
    if (expected) {
      fuzz::Fail("StrToInt(\"%s\") failed, expected %d", text.c_str(), *expected);
    }
    CheckErrorText(error, text, "integer");
  }
}

void CheckFloat(const std::string& text, char separator) {
  double value = 0;
  try {
    value = platform::StrToFloat(text);
  } catch (const platform::ConvertError& error) {
    CheckErrorText(error, text, "floating point");
    return;
  }
  if (!std::isfinite(value)) fuzz::Fail("StrToFloat(\"%s\") = %g", text.c_str(), value);
  // The value's exact text, with the separator of the run, reads back unchanged.
  char exact[64];
  std::snprintf(exact, sizeof exact, "%.17g", value);
  std::string again = exact;
  if (const std::size_t point = again.find('.'); point != std::string::npos) {
    again[point] = separator;
  }
  const double read = platform::StrToFloat(again);
  if (std::memcmp(&read, &value, sizeof value) != 0) {
    fuzz::Fail("StrToFloat(\"%s\") = %.17g, read back from \"%s\" as %.17g", text.c_str(), value,
               again.c_str(), read);
  }
}

void CheckFormat(double value) {
  const std::string text = platform::FormatFloat0(value);
  if (!std::isfinite(value)) return;
  if (text.find_first_not_of("-0123456789") != std::string::npos) {
    fuzz::Fail("FormatFloat0(%a) = \"%s\" is not a whole number", value, text.c_str());
  }
  const double read = platform::StrToFloat(text);
  if (read != std::nearbyint(value)) {
    fuzz::Fail("FormatFloat0(%a) = \"%s\", not %.17g", value, text.c_str(), std::nearbyint(value));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::ByteReader input(data, size);
  const char separator = input.Take<std::uint8_t>() % 2 == 0 ? '.' : ',';
  const auto value = input.Take<double>();
  const std::string text = input.Rest();

  platform::SetDecimalSeparator(separator);
  CheckInteger(text);
  CheckFloat(text, separator);
  CheckFormat(value);
  return 0;
}
