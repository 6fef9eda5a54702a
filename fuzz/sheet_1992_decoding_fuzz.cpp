// The 1992 topographic sheet decoding on any text: it never throws and never
// shows a message; it fails with a reason, or gives a sheet of one of the
// scheme's scales whose bounds are the scale's size, lie between the equator
// and 88 N and between 180 W and 180 E, agree with their degree values, and
// whose canonical designation decodes to the same sheet and is what the
// encoding of the sheet's centre writes.
//
// Input: the designation's bytes.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "sheets/sheet1992.h"

namespace {

// Sheet height and width by scale, in eighths of an arc-second (1 degree = 28800).
struct Size1992 {
  std::int32_t scale;
  std::int64_t height8;
  std::int64_t width8;
};
constexpr Size1992 kSizes[] = {
    {1000000, 4 * 28800, 6 * 28800},
    {500000, 2 * 28800, 3 * 28800},
    {250000, 28800, 3 * 14400},
    {100000, 20 * 480, 30 * 480},
    {50000, 10 * 480, 15 * 480},
    {25000, 5 * 480, 15 * 240},
    {10000, 5 * 240, 15 * 120},
    {5000, 600, 900},
    {2500, 300, 450},
    {1250, 150, 225},
};
constexpr std::int64_t kPerDegree = 28800;

const Size1992* SizeOf(std::int32_t scale) {
  for (const Size1992& size : kSizes) {
    if (size.scale == scale) return &size;
  }
  return nullptr;
}

void CheckSheet(const std::string& text, const uklad65::Sheet1992& sheet) {
  const char* t = text.c_str();
  const char* d = sheet.designation.c_str();
  const Size1992* size = SizeOf(sheet.scale);
  if (size == nullptr) fuzz::Fail("\"%s\" -> \"%s\": scale %d", t, d, sheet.scale);
  if (sheet.north8 - sheet.south8 != size->height8 || sheet.east8 - sheet.west8 != size->width8) {
    fuzz::Fail("\"%s\" -> \"%s\": not the size of a 1:%d sheet", t, d, sheet.scale);
  }
  if (sheet.south8 < 0 || sheet.north8 > 88 * kPerDegree || sheet.west8 < -180 * kPerDegree ||
      sheet.east8 > 180 * kPerDegree) {
    fuzz::Fail("\"%s\" -> \"%s\": outside the scheme's hemisphere", t, d);
  }
  const auto degrees = [](std::int64_t count) {
    return static_cast<double>(count) / static_cast<double>(kPerDegree);
  };
  if (sheet.south != degrees(sheet.south8) || sheet.north != degrees(sheet.north8) ||
      sheet.west != degrees(sheet.west8) || sheet.east != degrees(sheet.east8)) {
    fuzz::Fail("\"%s\" -> \"%s\": degree bounds disagree with the counts", t, d);
  }

  const uklad65::Sheet1992Decoding again = uklad65::DecodeSheet1992(sheet.designation);
  if (!again.ok || !(again.sheet == sheet)) {
    fuzz::Fail("\"%s\" -> \"%s\", which decodes to another sheet or none", t, d);
  }
  const double latitude = degrees(sheet.south8 + sheet.north8) / 2;
  const double longitude = degrees(sheet.west8 + sheet.east8) / 2;
  const std::string encoded =
      uklad65::DesignationFromGeodetic1992(sheet.scale, latitude, longitude);
  if (encoded != sheet.designation) {
    fuzz::Fail("\"%s\" -> \"%s\", whose centre encodes to \"%s\"", t, d, encoded.c_str());
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::CountMessages();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const uklad65::Sheet1992Decoding decoding = uklad65::DecodeSheet1992(text);
  if (fuzz::MessageCount() != 0) fuzz::Fail("decoding \"%s\" showed a message", text.c_str());
  if (!decoding.ok) {
    if (decoding.reason.empty()) fuzz::Fail("\"%s\" failed without a reason", text.c_str());
    return 0;
  }
  CheckSheet(text, decoding.sheet);
  return 0;
}
