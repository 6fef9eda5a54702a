// Property of both decodings: any byte string, and any mutation of a valid
// designation, gives true, false or the integer conversion error, and nothing
// else. The error arises only where a digit is required and a "." or the end
// of the text stands instead, so its text names an empty field or one holding
// a "." (and at most two characters). A success names a whole sheet of one of
// the scheme's levels. Fixed seeds; the sanitizer build watches memory and
// undefined behaviour on the way.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>

#include "sheets/tests/sheet_test_support.h"
#include "sheets/uklad65.h"

namespace {

constexpr int kRandomStrings = 40000;
constexpr int kMutations = 40000;

const char* const kValidDesignations[] = {
    "343",        "343.4",           "343.441",         "343.441.",      "343.441.2",
    "343.441.25", "343.441.254",     "343.441.254.2",   "599.444.254.4", "7.209.22",
    "7.209.22.",  "7.209.22.3",      "7.209.22.23",     "7.209.22.23.3", "7.209.22.23.3.2",
    "7.209.5",    "5.000.00.01.1.1", "8.999.83.23.3.2",
};

// Sheet heights of every level of the two schemes.
bool IsSheetHeight(double dX) {
  for (const double level : {40000, 20000, 10000, 5000, 2500, 1000, 500, 250}) {
    if (dX == level) return true;
  }
  return false;
}

std::string RandomString(std::mt19937_64& random) {
  // Mostly digits and "." (the texts that get far into a decoding), some blanks,
  // signs, hex prefixes, and any byte at all.
  static const std::string kLikely = "0123456789.......";
  static const std::string kOdd = " +-$xX\t\n";
  std::string text(std::uniform_int_distribution<int>(0, 20)(random), '\0');
  for (char& c : text) {
    const int kind = std::uniform_int_distribution<int>(0, 9)(random);
    if (kind < 7) {
      c = kLikely[std::uniform_int_distribution<std::size_t>(0, kLikely.size() - 1)(random)];
    } else if (kind < 8) {
      c = kOdd[std::uniform_int_distribution<std::size_t>(0, kOdd.size() - 1)(random)];
    } else {
      c = static_cast<char>(std::uniform_int_distribution<int>(0, 255)(random));
    }
  }
  return text;
}

std::string Mutate(std::mt19937_64& random, std::string text) {
  static const std::string kReplacements = "0123456789.x- ";
  const int edits = std::uniform_int_distribution<int>(1, 3)(random);
  for (int e = 0; e < edits; ++e) {
    const std::size_t at = std::uniform_int_distribution<std::size_t>(0, text.size())(random);
    const char c = kReplacements[std::uniform_int_distribution<std::size_t>(
        0, kReplacements.size() - 1)(random)];
    switch (std::uniform_int_distribution<int>(0, 3)(random)) {
      case 0:
        text.insert(at, 1, c);
        break;
      case 1:
        if (at < text.size()) text.erase(at, 1);
        break;
      case 2:
        if (at < text.size()) text[at] = c;
        break;
      default:
        text.resize(at);  // cut short
        break;
    }
  }
  return text;
}

// Decodes with both schemes and checks the outcome's shape.
void ExpectWellFormedOutcome(const std::string& text) {
  for (const uklad65::SheetSystem system : {3, 7}) {
    SCOPED_TRACE(testing::Message() << "system " << system << " text '" << text << "'");
    sheet_test::Decoded decoded;
    try {
      decoded = sheet_test::Decode(system, text);  // catches ConvertError only
    } catch (const std::exception& error) {
      ADD_FAILURE() << "unexpected exception: " << error.what();
      continue;
    } catch (...) {
      ADD_FAILURE() << "unexpected exception";
      continue;
    }
    if (decoded.error) {
      const std::string& message = *decoded.error;
      const std::string suffix = "' is not a valid integer value";
      ASSERT_GE(message.size(), suffix.size() + 1);
      ASSERT_EQ(message.front(), '\'');
      ASSERT_EQ(message.substr(message.size() - suffix.size()), suffix);
      const std::string field = message.substr(1, message.size() - suffix.size() - 1);
      EXPECT_LE(field.size(), 2u);
      EXPECT_TRUE(field.empty() || field.find('.') != std::string::npos);
    }
    if (decoded.bounds) {
      const sheet_test::Bounds& b = *decoded.bounds;
      EXPECT_TRUE(IsSheetHeight(b.Xmax - b.Xmin)) << b;
      EXPECT_EQ((b.Ymax - b.Ymin) / (b.Xmax - b.Xmin), 1.6) << b;
    }
  }
}

TEST(DecodingRobustness, ArbitraryStrings) {
  std::mt19937_64 random(20261215);
  for (int i = 0; i < kRandomStrings; ++i) ExpectWellFormedOutcome(RandomString(random));
}

TEST(DecodingRobustness, MutatedDesignations) {
  std::mt19937_64 random(1965);
  for (int i = 0; i < kMutations; ++i) {
    const char* valid = kValidDesignations[std::uniform_int_distribution<std::size_t>(
        0, std::size(kValidDesignations) - 1)(random)];
    ExpectWellFormedOutcome(Mutate(random, valid));
  }
}

TEST(DecodingRobustness, EveryShortTextOfDigitsAndDots) {
  // Exhaustive over the texts that reach deepest: every text of up to 7
  // characters from "3", "7", "2", "5" and ".".
  const std::string alphabet = "3725.";
  std::string text;
  const auto visit = [&](auto&& self, std::size_t depth) -> void {
    ExpectWellFormedOutcome(text);
    if (depth == 7 || testing::Test::HasFailure()) return;
    for (const char c : alphabet) {
      text.push_back(c);
      self(self, depth + 1);
      text.pop_back();
    }
  };
  visit(visit, 0);
}

}  // namespace
