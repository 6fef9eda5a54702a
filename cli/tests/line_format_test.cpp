// The line conventions: splitting, separator detection, numbers and angles
// read from fields, numbers written back.
#include "cli/line_format.h"

#include <charconv>
#include <cmath>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {

using cli::kWhitespace;

std::vector<std::string> Split(std::string_view line, char separator) {
  std::vector<cli::Field> fields;
  std::string reason;
  if (!cli::SplitFields(line, separator, fields, reason)) return {"!" + reason};
  std::vector<std::string> values;
  for (const cli::Field& field : fields) values.emplace_back(field.value);
  return values;
}

// Hand-made lines and how a reader of the file would split them.
TEST(SplitFields, SplitsOnTheSeparatorOnly) {
  struct Row {
    const char* line;
    char separator;
    std::vector<std::string> fields;
  };
  const Row rows[] = {
      {"  1.5   2.5\t3 ", kWhitespace, {"1.5", "2.5", "3"}},
      {"a;b;;c", ';', {"a", "b", "", "c"}},
      {"a ; b ;", ';', {"a", "b", ""}},
      {"a\tb c\td", '\t', {"a", "b c", "d"}},
      {"\"52,5\",\"18,25\",x", ',', {"52,5", "18,25", "x"}},
      {"\"say \"\"hi\"\"\";2", ';', {"say \"\"hi\"\"", "2"}},
      {"52°13'45.123\" 21°00'00\"", kWhitespace, {"52°13'45.123\"", "21°00'00\""}},
      {"", ';', {""}},
      {"", kWhitespace, {}},
      {"\"open;1", ';', {"!niezamknięty cudzysłów"}},
      {"\"a\"b;1", ';', {"!znaki po cudzysłowie zamykającym pole"}},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(Split(row.line, row.separator), row.fields) << row.line;
  }
}

TEST(SplitFields, RawRangesCoverQuotesButNotBlanks) {
  std::vector<cli::Field> fields;
  std::string reason;
  ASSERT_TRUE(cli::SplitFields("a; \"b\" ;c", ';', fields, reason));
  ASSERT_EQ(fields.size(), 3u);
  EXPECT_EQ(fields[1].raw_begin, 3u);
  EXPECT_EQ(fields[1].raw_end, 6u);
  EXPECT_TRUE(fields[1].quoted);
}

TEST(DetectSeparator, PrefersTabThenSemicolonThenComma) {
  EXPECT_EQ(cli::DetectSeparator("1\t2;3", '.'), '\t');
  EXPECT_EQ(cli::DetectSeparator("1;2,5", ','), ';');
  EXPECT_EQ(cli::DetectSeparator("1,2", '.'), ',');
  EXPECT_EQ(cli::DetectSeparator("1,5 2,5", ','), kWhitespace);  // commas are decimal marks
  EXPECT_EQ(cli::DetectSeparator("\"1,5\",\"2,5\"", ','), ',');
  EXPECT_EQ(cli::DetectSeparator("\"a;b\" c", '.'), kWhitespace);
  EXPECT_EQ(cli::DetectSeparator("343.441.254.2", '.'), kWhitespace);
}

TEST(IsPassThroughLine, BlankAndCommentLines) {
  EXPECT_TRUE(cli::IsPassThroughLine(""));
  EXPECT_TRUE(cli::IsPassThroughLine(" \t"));
  EXPECT_TRUE(cli::IsPassThroughLine("  # note"));
  EXPECT_FALSE(cli::IsPassThroughLine("1 # 2"));
}

// Numbers as users write them, and what must be refused; values by hand.
TEST(ParseNumber, ReadsDecimalNumbersAndRefusesTheRest) {
  struct Row {
    const char* text;
    char decimal;
    double value;  // NaN: refused
  };
  const double kRefused = std::nan("");
  const Row rows[] = {
      {"5965251", '.', 5965251},
      {" -12.5 ", '.', -12.5},
      {"+3", '.', 3},
      {".5", '.', 0.5},
      {"5.", '.', 5},
      {"1e3", '.', 1000},
      {"2,75", ',', 2.75},
      {"-0,5e-1", ',', -0.05},
      {"2,75", '.', kRefused},
      {"2.75", ',', kRefused},
      {"1.234,5", ',', kRefused},
      {"", '.', kRefused},
      {"-", '.', kRefused},
      {".", '.', kRefused},
      {"nan", '.', kRefused},
      {"inf", '.', kRefused},
      {"-Infinity", '.', kRefused},
      {"1e400", '.', kRefused},
      {"0x10", '.', kRefused},
      {"1 2", '.', kRefused},
      {"12a", '.', kRefused},
      {"--1", '.', kRefused},
      {"1e", '.', kRefused},
  };
  for (const Row& row : rows) {
    double value = 0;
    const std::string reason = cli::ParseNumber(row.text, row.decimal, value);
    if (std::isnan(row.value)) {
      EXPECT_FALSE(reason.empty()) << row.text;
    } else {
      EXPECT_EQ(reason, "") << row.text;
      EXPECT_EQ(value, row.value) << row.text;
    }
  }
}

// The reason names a value that is not finite only where the text is one:
// a column name such as "id" read as data is simply not a number.
TEST(ParseNumber, NamesNonFiniteValuesOnlyForTheirOwnTexts) {
  const std::string kNotFinite = "wartość nieskończona lub nieokreślona ";
  const std::string kNotANumber = "zła liczba ";
  const struct {
    const char* text;
    const std::string& reason;
  } rows[] = {
      {"nan", kNotFinite},   {"-NaN", kNotFinite},  {"nan(1)", kNotFinite},
      {"inf", kNotFinite},   {"+INF", kNotFinite},  {"-Infinity", kNotFinite},
      {"id", kNotANumber},   {"i", kNotANumber},    {"north", kNotANumber},
      {"infx", kNotANumber}, {"nana", kNotANumber},
  };
  for (const auto& row : rows) {
    double value = 0;
    const std::string reason = cli::ParseNumber(row.text, '.', value);
    EXPECT_EQ(reason.substr(0, row.reason.size()), row.reason) << row.text << ": " << reason;
  }
}

// Degrees, minutes and seconds by hand: 52°13'45.123" = 52 + 13/60 + 45.123/3600.
TEST(ParseAngle, ReadsTextAnglesAndPlainNumbers) {
  struct Row {
    const char* text;
    double degrees;  // NaN: refused
    bool text_angle;
  };
  const double kRefused = std::nan("");
  const double example = 52 + 13.0 / 60 + 45.123 / 3600;
  const Row rows[] = {
      {"52°13'45.123\"", example, true},
      {"52° 13′ 45.123″", example, true},
      {"52d13m45.123s", example, true},
      {"52°13'45.123\"N", example, true},
      {"52°13'45.123\"S", -example, true},
      {"-52°13'45.123\"", -example, true},
      {"21°30'", 21.5, true},
      {"21°30", 21.5, true},
      {"21E", 21, true},
      {"21.25W", -21.25, true},
      {"52.5", 52.5, false},
      {"52°61'", kRefused, true},
      {"52°13.5'10\"", kRefused, true},
      {"52'13°", kRefused, true},
      {"°", kRefused, true},
      {"52°x", kRefused, true},
      // A number after the seconds, with or without a mark: no fourth unit.
      {"52°13'45\"1", kRefused, true},
      {"7400000''.456", kRefused, true},
      {"1d2m3s4s", kRefused, true},
      // A closing S is the seconds mark and the south at once: refused where
      // both readings hold, the south where only one number goes before it.
      {"52D13M45S", kRefused, true},
      {"52°13'45S", kRefused, true},
      {"13M45S", kRefused, true},
      {"52D30S", kRefused, true},
      {"52D13M45.123SN", example, true},
      {"52D13M45.123SS", -example, true},
      {"52d13m45.123s", example, true},
      {"52.5S", -52.5, true},
      {"52.5 S", -52.5, true},
  };
  for (const Row& row : rows) {
    double value = 0;
    bool was_text = false;
    const std::string reason = cli::ParseAngle(row.text, '.', value, was_text);
    if (std::isnan(row.degrees)) {
      EXPECT_FALSE(reason.empty()) << row.text;
    } else {
      EXPECT_EQ(reason, "") << row.text;
      EXPECT_DOUBLE_EQ(value, row.degrees) << row.text;
      EXPECT_EQ(was_text, row.text_angle) << row.text;
    }
  }
}

// Values by hand; 1234567.8916 and not .8915, whose double lies below the half.
TEST(AppendNumber, FixedDecimalsWithTheUsersMarkAndNoNegativeZero) {
  struct Row {
    double value;
    int precision;
    char decimal;
    const char* text;
  };
  const Row rows[] = {
      {5965250, 3, '.', "5965250.000"},
      {1234567.8916, 3, ',', "1234567,892"},
      {-0.0004, 3, '.', "0.000"},
      {-0.0, 0, '.', "0"},
      {-2.5, 1, ',', "-2,5"},
      {1e20, 0, '.', "100000000000000000000"},
      {52.000000277, 9, '.', "52.000000277"},
  };
  for (const Row& row : rows) {
    std::string out;
    cli::AppendNumber(out, row.value, row.precision, row.decimal);
    EXPECT_EQ(out, row.text);
  }
}

// The fixed form as std::to_chars gives it, with the two documented rules:
// the user's decimal mark, and no sign on a value that rounds to zero.
std::string FixedByToChars(double value, int precision, char decimal) {
  char buffer[400];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, precision);
  std::string text(buffer, result.ptr);
  if (text[0] == '-' && text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);
  for (char& c : text) {
    if (c == '.') c = decimal;
  }
  return text;
}

// Many random values of every magnitude the program writes (metres, degrees,
// packed angles, heights, small and huge), exact ties of the rounding (k / 2^n,
// where to_chars goes to the even digit), the doubles on either side of a tie
// and of a carry into a new digit, with every precision and both marks.
TEST(AppendNumber, WritesWhatToCharsWritesForEveryKindOfValue) {
  std::mt19937_64 random(20261217);
  std::uniform_real_distribution<double> unit(0, 1);
  std::vector<double> values;
  for (int k = 0; k < 200000; ++k) {
    const double magnitude = std::pow(10.0, -12 + 34 * unit(random));  // 1e-12 .. 1e22
    values.push_back((k % 3 == 0 ? -1 : 1) * magnitude * unit(random));
  }
  for (int k = 0; k < 100000; ++k) {
    values.push_back(100000 + 900000 * unit(random));    // 1992, 1965 metres
    values.push_back(5000000 + 4000000 * unit(random));  // 2000 metres
    values.push_back(14 + 12 * unit(random));            // degrees
    values.push_back(-200 + 2000 * unit(random));        // heights
  }
  for (int n = 1; n <= 30; ++n) {
    for (int k = -70; k <= 70; ++k) {
      const double tie = std::ldexp(2 * k + 1, -n);  // an odd multiple of 2^-n
      for (const double scale : {1.0, 1000.0, 5965251.0, 1024.0 * 1024}) {
        values.push_back(tie + scale);
        values.push_back(-(tie + scale));
      }
    }
  }
  for (const double carry : {0.9995, 9.9995, 999999.9995, 5999999.99949999, 0.5, 1.5, 2.5, 0.0005,
                             0.0015, 0.0025, 52.0000002775, 9.5, 99.5}) {
    double below = carry;
    double above = carry;
    for (int k = 0; k < 8; ++k) {
      values.insert(values.end(), {below, -below, above, -above});
      below = std::nextafter(below, 0.0);
      above = std::nextafter(above, 1e300);
    }
  }
  values.insert(values.end(),
                {0.0, -0.0, 1e-320, -1e-320, 1e300, -1e300, std::ldexp(1.0, 53),
                 std::ldexp(1.0, 53) + 2, std::ldexp(1.0, -47), std::ldexp(1.0, 63) * 1.5});
  int precision = 0;
  std::size_t mismatches = 0;
  for (const double value : values) {
    for (int turn = 0; turn < 3; ++turn) {
      precision = (precision + 7) % 18;  // every precision from 0 to 17, in turn
      const int chosen = turn == 0 ? 3 : turn == 1 ? 9 : precision;
      const char decimal = (turn + precision) % 2 == 0 ? '.' : ',';
      std::string out = "x";
      cli::AppendNumber(out, value, chosen, decimal);
      const std::string expected = "x" + FixedByToChars(value, chosen, decimal);
      if (out != expected && ++mismatches < 20) {
        ADD_FAILURE() << std::hexfloat << value << std::defaultfloat << " with " << chosen << ": "
                      << out << " instead of " << expected;
      }
    }
  }
  EXPECT_EQ(mismatches, 0u);
}

// Random decimal numbers as files hold them (signs, leading zeros, 1 to 20
// digits, the mark anywhere or nowhere, blanks around): read as
// std::from_chars reads the same text with "." for the user's mark, bit for bit.
TEST(ParseNumber, ReadsWhatFromCharsReadsForEveryPlainDecimal) {
  std::mt19937_64 random(17122026);
  std::size_t mismatches = 0;
  for (int k = 0; k < 300000; ++k) {
    const char decimal = k % 2 == 0 ? '.' : ',';
    std::string text;
    const int sign = static_cast<int>(random() % 4);
    if (sign == 1) text += '-';
    if (sign == 2) text += '+';
    const int count = 1 + static_cast<int>(random() % 20);
    const int mark = static_cast<int>(random() % (count + 2));  // beyond the digits: none
    for (int d = 0; d < count; ++d) {
      if (d == mark && d > 0) text += decimal;
      text += static_cast<char>('0' + (d == 0 && random() % 3 == 0 ? 0 : random() % 10));
    }
    std::string reference = text.substr(text[0] == '+' ? 1 : 0);
    for (char& c : reference) {
      if (c == decimal) c = '.';
    }
    double expected = 0;
    std::from_chars(reference.data(), reference.data() + reference.size(), expected);
    const std::string field = (k % 5 == 0 ? " " : "") + text + (k % 7 == 0 ? "\t" : "");
    double value = 0;
    const std::string reason = cli::ParseNumber(field, decimal, value);
    if ((!reason.empty() || std::signbit(value) != std::signbit(expected) || value != expected) &&
        ++mismatches < 20) {
      ADD_FAILURE() << field << ": " << value << " " << reason << " instead of " << expected;
    }
  }
  EXPECT_EQ(mismatches, 0u);
}

TEST(ParseLineForFuzzing, SurvivesOddLines) {
  for (const char* line : {"", "\"", "\"\"\"", ";;;,,,", "°°°", "1e999 nan \"2,5", "\t\t\"a\"\"",
                           "52°13'45.123\"", "\xff\xfe\x80"}) {
    cli::ParseLineForFuzzing(line);
  }
}

}  // namespace

namespace {

std::vector<std::pair<std::string, std::string>> SplitLines(std::string_view text) {
  std::vector<std::pair<std::string, std::string>> lines;
  std::size_t pos = 0;
  std::string_view line, end;
  while (cli::NextLine(text, pos, line, end)) lines.emplace_back(line, end);
  return lines;
}

}  // namespace

TEST(NextLine, EndsLinesAtNewlineCarriageReturnOrBoth) {
  using Lines = std::vector<std::pair<std::string, std::string>>;
  struct Row {
    std::string text;
    Lines lines;
  };
  const Row rows[] = {
      {"", {}},
      {"a", {{"a", ""}}},
      {"a\nb\n", {{"a", "\n"}, {"b", "\n"}}},
      {"a\r\nb\r\n", {{"a", "\r\n"}, {"b", "\r\n"}}},
      // Old Mac files: a lone CR ends a line.
      {"a\rb\rc", {{"a", "\r"}, {"b", "\r"}, {"c", ""}}},
      {"a\r\rb", {{"a", "\r"}, {"", "\r"}, {"b", ""}}},
      {"a\n\r\nb\r", {{"a", "\n"}, {"", "\r\n"}, {"b", "\r"}}},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(SplitLines(row.text), row.lines) << testing::PrintToString(row.text);
    EXPECT_EQ(cli::CountLines(row.text), row.lines.size()) << testing::PrintToString(row.text);
  }
}

TEST(EndOfLastLine, CutsAfterTheLastCompleteLineOnly) {
  struct Row {
    std::string text;
    std::size_t from;
    std::size_t cut;
  };
  const Row rows[] = {
      {"abc", 0, 0},
      {"ab\ncd", 0, 3},
      {"ab\r\ncd", 0, 4},
      {"ab\rcd", 0, 3},
      // A CR at the very end may be the first half of CR LF.
      {"ab\r", 0, 0},
      {"ab\ncd\r", 0, 3},
      {"ab\r\n", 0, 4},
      // Ends before `from` are not looked at.
      {"ab\ncd", 3, 0},
      {"ab\ncd\nef", 3, 6},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(cli::EndOfLastLine(row.text, row.from), row.cut) << testing::PrintToString(row.text);
  }
}

TEST(ShownText, EscapesControlsAndBrokenBytesAndShortens) {
  struct Row {
    std::string text;
    std::size_t longest;
    std::string shown;
  };
  const Row rows[] = {
      {"52 21", 40, "52 21"},
      {"zażółć", 40, "zażółć"},
      {"\x1b[31mczerwony", 40, "\\x1B[31mczerwony"},
      {"a\tb\rc\nd", 40, "a\\tb\\rc\\nd"},
      {std::string("a\0b", 3), 40, "a\\x00b"},
      {"\x7f", 40, "\\x7F"},
      // C1 controls (the terminal's CSI), a lone continuation byte, an overlong form.
      {"\xc2\x9b"
       "2J",
       40, "\\u009B2J"},
      {"\x80", 40, "\\x80"},
      {"\xc0\xaf", 40, "\\xC0\\xAF"},
      {"abcdef", 3, "abc…"},
      {"żółw", 2, "żó…"},
      {"abc", 3, "abc"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(cli::ShownText(row.text, row.longest), row.shown) << testing::PrintToString(row.text);
  }
}

TEST(CheckPackedAngle, MinutesAndSecondsBelowSixty) {
  struct Row {
    const char* text;
    char decimal;
    bool good;
  };
  const Row rows[] = {
      {"52.1345", '.', true},   {"52.5959999", '.', true}, {"52", '.', true},
      {"-21.30", '.', true},    {"52.5", '.', true},       {"52,1345", ',', true},
      {"52.7530", '.', false},  {"52.6000", '.', false},   {"52.0060", '.', false},
      {"52.6", '.', false},     {"52,7530", ',', false},   {"-21.9", '.', false},
      {"5.2134e1", '.', false},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(cli::CheckPackedAngle(row.text, row.decimal).empty(), row.good) << row.text;
  }
}
