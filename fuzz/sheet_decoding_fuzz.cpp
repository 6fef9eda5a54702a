// Sheet decodings through the dispatcher, for every code and any text: a
// decoding either fails, raises the integer conversion error, or gives a
// standard sheet with whole-metre bounds which the encoding of its centre at
// its scale names again. Codes without a decoding return false and touch no
// output.
//
// Input: a 32-bit code (little-endian), then the designation's bytes.
#include <cmath>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "fuzz/sheet_sizes.h"
#include "platform/convert.h"
#include "sheets/uklad65.h"

namespace {

constexpr double kUntouched = -0.125;  // no decoding writes this

bool HasDecoding(std::int32_t system) {
  return (system >= 1 && system <= 5) || system == 7;
}

bool IsWholeMetres(double value) {
  return std::isfinite(value) && value == std::trunc(value);
}

// The conversion error names exactly the text it read, in its fixed form.
void CheckConversionError(const platform::ConvertError& error) {
  const std::string text = error.what();
  const std::string tail = "' is not a valid integer value";
  if (text.size() < 1 + tail.size() || text.front() != '\'' ||
      text.compare(text.size() - tail.size(), tail.size(), tail) != 0) {
    fuzz::Fail("unexpected conversion error text \"%s\"", text.c_str());
  }
}

void CheckSheet(std::int32_t system, const std::string& designation, double Xmin, double Ymin,
                double Xmax, double Ymax) {
  const char* d = designation.c_str();
  if (!IsWholeMetres(Xmin) || !IsWholeMetres(Ymin) || !IsWholeMetres(Xmax) ||
      !IsWholeMetres(Ymax)) {
    fuzz::Fail("code %d \"%s\": bounds %.17g %.17g %.17g %.17g not whole metres", system, d, Xmin,
               Ymin, Xmax, Ymax);
  }
  const std::int32_t scale = fuzz::ScaleOfSize(Xmax - Xmin, Ymax - Ymin);
  if (scale == 0 || (system == 7 && scale > 10000)) {
    fuzz::Fail("code %d \"%s\": %g x %g m is no sheet of the scheme", system, d, Xmax - Xmin,
               Ymax - Ymin);
  }

  // Both decodings read the zone from the designation's first digit.
  const std::int32_t zone = designation[0] - '0';
  const std::int32_t scheme = system == 7 ? 7 : zone;
  const double X = (Xmin + Xmax) / 2;
  const double Y = (Ymin + Ymax) / 2;
  const std::string again = uklad65::DesignationFromPoint(scheme, scale, X, Y);
  if (again.empty()) {
    // A 2000 sheet whose columns run past its zone lies where the encoding
    // finds another zone, which has no sheet there.
    const bool beyond_zone = system == 7 && Y >= 1000000.0 * (zone + 1);
    if (!beyond_zone) fuzz::Fail("code %d \"%s\": its centre encodes to nothing", system, d);
    return;
  }
  double xmin = kUntouched, ymin = kUntouched, xmax = kUntouched, ymax = kUntouched;
  bool decoded = false;
  try {
    decoded = uklad65::SheetBoundsFromDesignation(scheme, again, xmin, ymin, xmax, ymax);
  } catch (const platform::ConvertError& error) {
    fuzz::Fail("code %d \"%s\": its centre encodes to \"%s\", which raises \"%s\"", system, d,
               again.c_str(), error.what());
  }
  if (!decoded || xmin != Xmin || ymin != Ymin || xmax != Xmax || ymax != Ymax) {
    fuzz::Fail("code %d \"%s\": its centre encodes to \"%s\", which decodes to another sheet",
               system, d, again.c_str());
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::CountMessages();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::ByteReader input(data, size);
  const auto system = input.Take<std::int32_t>();
  const std::string designation = input.Rest();

  double Xmin = kUntouched, Ymin = kUntouched, Xmax = kUntouched, Ymax = kUntouched;
  bool decoded = false;
  try {
    decoded = uklad65::SheetBoundsFromDesignation(system, designation, Xmin, Ymin, Xmax, Ymax);
  } catch (const platform::ConvertError& error) {
    if (!HasDecoding(system)) fuzz::Fail("code %d without a decoding raised", system);
    CheckConversionError(error);
    return 0;
  }
  if (!HasDecoding(system)) {
    if (decoded || Xmin != kUntouched || Ymin != kUntouched || Xmax != kUntouched ||
        Ymax != kUntouched) {
      fuzz::Fail("code %d without a decoding decoded or wrote an output", system);
    }
    return 0;
  }
  if (fuzz::MessageCount() != 0) fuzz::Fail("a decoding showed a message");
  if (decoded) CheckSheet(system, designation, Xmin, Ymin, Xmax, Ymax);
  return 0;
}
