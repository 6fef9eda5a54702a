#include "platform/convert.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

namespace {

using platform::ConvertError;

struct IntCase {
  const char* text;
  std::optional<std::int32_t> value;  // nullopt: the conversion must fail
};

// The forms that the window's integer fields accept and refuse.
const IntCase kIntCases[] = {
    {"500", 500},
    {"+500", 500},
    {"-500", -500},
    {" 500", 500},  // leading blanks are skipped
    {"   7", 7},
    {"0", 0},
    {"007", 7},
    {"$1F4", 500},  // hexadecimal after "$"
    {"$1f4", 500},
    {"x1F4", 500},
    {"X1F4", 500},
    {"0x1F4", 500},
    {"0X1F4", 500},
    {" $10", 16},
    {"2147483647", 2147483647},
    {"-2147483648", std::numeric_limits<std::int32_t>::min()},
    {"$7FFFFFFF", 2147483647},
    {"$FFFFFFFF", -1},  // eight hex digits are a 32-bit pattern
    {"$80000000", std::numeric_limits<std::int32_t>::min()},
    {"500 ", std::nullopt},  // nothing may follow the digits
    {"", std::nullopt},
    {" ", std::nullopt},
    {"+", std::nullopt},
    {"-", std::nullopt},
    {"$", std::nullopt},
    {"0x", std::nullopt},
    {"x", std::nullopt},
    {"2147483648", std::nullopt},  // one past the 32-bit range
    {"-2147483649", std::nullopt},
    {"99999999999999999999", std::nullopt},
    {"$100000000", std::nullopt},  // nine hex digits
    {"$1G", std::nullopt},
    {"-$10", std::nullopt},  // a sign goes with decimal digits only
    {"1.5", std::nullopt},
    {".", std::nullopt},
    {"\t5", std::nullopt},  // only the blank is skipped
    {"5\n", std::nullopt},
    {"1e3", std::nullopt},
};

TEST(StrToInt, AcceptsExactlyTheDocumentedForms) {
  for (const auto& c : kIntCases) {
    SCOPED_TRACE(std::string("text: '") + c.text + "'");
    if (c.value) {
      EXPECT_EQ(platform::StrToInt(c.text), *c.value);
    } else {
      EXPECT_THROW(platform::StrToInt(c.text), ConvertError);
    }
  }
}

TEST(StrToInt, ErrorTextQuotesTheWholeInput) {
  const char* inputs[] = {"", ".", "343.", "500 ", " 12x"};
  for (const char* text : inputs) {
    try {
      platform::StrToInt(text);
      ADD_FAILURE() << "no error for '" << text << "'";
    } catch (const ConvertError& e) {
      EXPECT_EQ(e.what(), std::string("'") + text + "' is not a valid integer value");
    }
  }
}

class StrToFloatTest : public ::testing::Test {
 protected:
  void SetUp() override { saved_ = platform::DecimalSeparator(); }
  void TearDown() override { platform::SetDecimalSeparator(saved_); }
  char saved_ = '.';
};

struct FloatCase {
  char separator;
  const char* text;
  std::optional<double> value;
};

// Source: the run-time library's floating-point forms, worked by hand.
const FloatCase kFloatCases[] = {
    {'.', "5965251", 5965251.0},
    {'.', " 5965251 ", 5965251.0},  // blanks around the number
    {'.', "-12.5", -12.5},
    {'.', "+12.5", 12.5},
    {'.', "12.", 12.0},
    {'.', ".5", 0.5},
    {'.', "1E3", 1000.0},
    {'.', "1.5e-2", 0.015},
    {'.', "2e+2", 200.0},
    {'.', "0.1", 0.1},  // correctly rounded
    {'.', "1e-400", 0.0},  // underflow is not an error
    {',', "12,5", 12.5},  // the user's separator
    {',', "12.5", std::nullopt},  // and only that one
    {'.', "12,5", std::nullopt},
    {'.', "", std::nullopt},
    {'.', " ", std::nullopt},
    {'.', "-", std::nullopt},
    {'.', ".", std::nullopt},
    {'.', "e5", std::nullopt},
    {'.', "1e", std::nullopt},
    {'.', "1e+", std::nullopt},
    {'.', "1 2", std::nullopt},
    {'.', "1x", std::nullopt},
    {'.', "1e999", std::nullopt},  // beyond the range of double
    {'.', "inf", std::nullopt},
    {'.', "nan", std::nullopt},
    {'.', "0x10", std::nullopt},
    {'.', "--1", std::nullopt},
};

TEST_F(StrToFloatTest, AcceptsExactlyTheDocumentedForms) {
  for (const auto& c : kFloatCases) {
    SCOPED_TRACE(std::string("separator '") + c.separator + "', text '" + c.text + "'");
    platform::SetDecimalSeparator(c.separator);
    if (c.value) {
      EXPECT_EQ(platform::StrToFloat(c.text), *c.value);
    } else {
      EXPECT_THROW(platform::StrToFloat(c.text), ConvertError);
    }
  }
}

TEST_F(StrToFloatTest, ErrorTextQuotesTheWholeInput) {
  platform::SetDecimalSeparator('.');
  try {
    platform::StrToFloat("");
    ADD_FAILURE() << "no error for the empty text";
  } catch (const ConvertError& e) {
    EXPECT_STREQ(e.what(), "'' is not a valid floating point value");
  }
}

TEST(FormatFloat0, RoundsToWholeNumbersWithoutSeparators) {
  EXPECT_EQ(platform::FormatFloat0(5965250.0), "5965250");
  EXPECT_EQ(platform::FormatFloat0(3512000.4), "3512000");
  EXPECT_EQ(platform::FormatFloat0(-1234567.6), "-1234568");
  EXPECT_EQ(platform::FormatFloat0(0.0), "0");
  EXPECT_EQ(platform::FormatFloat0(1e20), "100000000000000000000");
}

}  // namespace
