// Sheet encodings through the dispatcher, for every code, any scale and any
// point (huge, tiny, infinite or not a number): an encoding never fails; a
// 1965 or 2000 designation it writes decodes to the sheet of the expected
// scale that holds the point (Xmin < X <= Xmax, Ymin <= Y < Ymax); the
// auxiliary schemes write texts of their own form; other codes write nothing.
//
// Input: code and scale (32 bits each), then X and Y (64-bit doubles),
// little-endian.
#include <cmath>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "fuzz/sheet_sizes.h"
#include "platform/convert.h"
#include "sheets/uklad65.h"

namespace {

bool IsDigits(const std::string& text, std::size_t begin, std::size_t end) {
  if (begin >= end || end > text.size()) return false;
  for (std::size_t i = begin; i < end; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  return true;
}

void CheckDecodesAround(std::int32_t system, std::int32_t scale, double X, double Y,
                        const std::string& text) {
  double Xmin = 0, Ymin = 0, Xmax = 0, Ymax = 0;
  bool decoded = false;
  try {
    decoded = uklad65::SheetBoundsFromDesignation(system, text, Xmin, Ymin, Xmax, Ymax);
  } catch (const platform::ConvertError& error) {
    fuzz::Fail("code %d scale %d X %.17g Y %.17g: \"%s\" raises \"%s\"", system, scale, X, Y,
               text.c_str(), error.what());
  }
  if (!decoded) {
    fuzz::Fail("code %d scale %d X %.17g Y %.17g: \"%s\" does not decode", system, scale, X, Y,
               text.c_str());
  }
  if (!(Xmin < X && X <= Xmax && Ymin <= Y && Y < Ymax)) {
    fuzz::Fail("code %d scale %d X %.17g Y %.17g: \"%s\" is the sheet %.17g..%.17g x %.17g..%.17g",
               system, scale, X, Y, text.c_str(), Xmin, Xmax, Ymin, Ymax);
  }
  const std::int32_t expected =
      system == 7 ? fuzz::EncodedScale2000(scale) : fuzz::EncodedScale1965(scale);
  const fuzz::SheetSize* size = fuzz::SizeOfStandardScale(expected);
  if (Xmax - Xmin != size->dX || Ymax - Ymin != size->dY) {
    fuzz::Fail("code %d scale %d X %.17g Y %.17g: \"%s\" is %g x %g m, not the 1:%d sheet", system,
               scale, X, Y, text.c_str(), Xmax - Xmin, Ymax - Ymin, expected);
  }
}

// M-33 to N-35, the 1:1 000 000 sheets over Poland.
void CheckMillion(const std::string& text) {
  const bool form = text.size() == 3 && (text[0] == 'M' || text[0] == 'N') && text[1] == '3' &&
                    text[2] >= '3' && text[2] <= '5';
  if (!form) fuzz::Fail("code 6: \"%s\" names no sheet over Poland", text.c_str());
}

// "9 N1-2O1-2": the sheet 1-25 of a block, then the hemisphere and band (or
// band range) on each axis.
void CheckQuarter(const std::string& text) {
  const std::size_t blank = text.find(' ');
  bool form = blank != std::string::npos && IsDigits(text, 0, blank);
  if (form) {
    const int sheet = std::stoi(text.substr(0, blank));
    form = sheet >= 1 && sheet <= 25;
  }
  const std::size_t east = text.find_first_of("OW", blank);
  form = form && east != std::string::npos && blank + 1 < text.size() &&
         (text[blank + 1] == 'N' || text[blank + 1] == 'S');
  for (const auto& [begin, end] : {std::pair{blank + 2, east}, std::pair{east + 1, text.size()}}) {
    if (!form) break;
    const std::size_t dash = text.find('-', begin);
    form = dash == std::string::npos || dash >= end
               ? IsDigits(text, begin, end)
               : IsDigits(text, begin, dash) && IsDigits(text, dash + 1, end);
  }
  if (!form) fuzz::Fail("code 8: \"%s\" is not of the form \"9 N1-2O1-2\"", text.c_str());
}

// "1070", "1070D" or "1070D-3" by scale.
void CheckLetter(std::int32_t scale, const std::string& text) {
  std::size_t digits = 0;
  while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
  const std::string rest = text.substr(digits);
  bool form = digits > 0;
  if (scale >= 2000) {
    form = form && rest.empty();
  } else if (scale >= 1000) {
    form = form && rest.size() == 1 && rest[0] >= 'A' && rest[0] <= 'D';
  } else {
    form = form && rest.size() == 3 && rest[0] >= 'A' && rest[0] <= 'D' && rest[1] == '-' &&
           rest[2] >= '1' && rest[2] <= '4';
  }
  if (!form) fuzz::Fail("code 9 scale %d: \"%s\" is not of the letter form", scale, text.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::CountMessages();  // the 1:1 000 000 scheme may report points outside the 1992 area
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::ByteReader input(data, size);
  const auto system = input.Take<std::int32_t>();
  const auto scale = input.Take<std::int32_t>();
  const auto X = input.Take<double>();
  const auto Y = input.Take<double>();

  const std::string text = uklad65::DesignationFromPoint(system, scale, X, Y);
  if (text.empty()) return 0;
  if ((system >= 1 && system <= 5) || system == 7) {
    CheckDecodesAround(system, scale, X, Y, text);
  } else if (system == 6) {
    CheckMillion(text);
  } else if (system == 8) {
    CheckQuarter(text);
  } else if (system == 9) {
    CheckLetter(scale, text);
  } else {
    fuzz::Fail("code %d has no scheme but wrote \"%s\"", system, text.c_str());
  }
  return 0;
}
