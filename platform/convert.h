// Text conversions of the run-time: the integer and floating-point parsers that
// read what a user types into the window, the "%0.0f" formatting of results, and
// the error they raise when a text is not a number.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace platform {

// Raised where a text does not hold the number that was asked for.
// what() is the bare text, e.g. "'.' is not a valid integer value" (no final ".").
class ConvertError : public std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Integer conversion. Accepts optional leading blanks, then either decimal
// digits with an optional sign ("+12", "-7"), or one of the prefixes "$", "x",
// "X", "0x", "0X" followed by one to eight hexadecimal digits. Nothing may follow
// the digits. Decimal values must lie in the 32-bit signed range; eight hex
// digits are a 32-bit pattern, so "$FFFFFFFF" is -1 and "$80000000" is INT32_MIN.
// Throws ConvertError("'<text>' is not a valid integer value").
std::int32_t StrToInt(const std::string& text);

// Floating-point conversion. Accepts optional blanks around the number, an
// optional sign, decimal digits with the user's decimal separator (digits on at
// least one side of it), and an optional exponent: E or e, an optional sign and
// digits. A value beyond the range of double fails; one too small for it
// becomes 0 or a subnormal. Parsing does not depend on the C locale.
// Throws ConvertError("'<text>' is not a valid floating point value").
double StrToFloat(const std::string& text);

// The decimal separator that StrToFloat expects. At first it is the one of the
// user's locale (the environment's LC_ALL, LC_NUMERIC or LANG), or "." where that
// cannot be read; a front end that knows better (a window toolkit reading the
// regional settings) sets it at start-up.
char DecimalSeparator();
void SetDecimalSeparator(char separator);

// "%0.0f": the value rounded to a whole number, no decimal separator, no
// thousands separators, a minus sign when negative.
std::string FormatFloat0(double value);

}  // namespace platform
