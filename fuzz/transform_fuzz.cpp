// TransformCoordinates for every pair of codes (valid or not), any zones, any
// angle format and any values, finite or not: no call may crash, hit undefined
// behaviour or take longer than a limit, and a call with values within reach
// may not give a non-finite output without showing a message.
//
// Within reach: every value finite, the three coordinates within 1e8 in
// magnitude (metres, degrees or packed angles alike: far beyond the Earth)
// and both central meridians within 180 degrees. Beyond that a value may
// overflow on its way through the arithmetic; ARKUSZ_FUZZ_ANY_FINITE=1 holds
// every finite value to the rule instead.
//
// Input: Source, Target, SourceZone, TargetZone (32 bits each), a byte whose
// lowest bit is AnglesInDegrees, then In1, In2, In3, CentralMeridian1942 and
// CentralMeridian2000 (64-bit doubles), little-endian.
//
// The limit is ARKUSZ_FUZZ_CALL_LIMIT_MS milliseconds (default 500); the
// slowest honest call, an iteration that does not converge, takes some 30 ms
// in a release build.
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "fuzz/fuzz_support.h"
#include "geodesy/zazozo.h"

namespace {

double CallLimitSeconds() {
  static const double limit = [] {
    const char* text = std::getenv("ARKUSZ_FUZZ_CALL_LIMIT_MS");
    const double milliseconds = text != nullptr ? std::atof(text) : 0;
    return (milliseconds > 0 ? milliseconds : 500) / 1000;
  }();
  return limit;
}

bool AnyFinite() {
  static const bool any = [] {
    const char* text = std::getenv("ARKUSZ_FUZZ_ANY_FINITE");
    return text != nullptr && text[0] == '1';
  }();
  return any;
}

constexpr double kReach = 1e8;
constexpr double kMeridianReach = 180;

bool Within(double value, double reach) {
  return std::isfinite(value) && (AnyFinite() || std::fabs(value) <= reach);
}

struct Call {
  std::int32_t source, target, sourceZone, targetZone;
  bool degrees;
  double in1, in2, in3, meridian1942, meridian2000;
};

// The call written out so that it can be repeated by hand.
[[noreturn]] void FailCall(const Call& c, const char* what, double out1, double out2, double out3) {
  fuzz::Fail(
      "%s: TransformCoordinates(%d, %d, %d, %a, %a, %a, %a, %a, %d, %s) -> %.17g %.17g %.17g "
      "[inputs %.17g %.17g %.17g %.17g %.17g]",
      what, c.source, c.target, c.sourceZone, c.in1, c.in2, c.in3, c.meridian1942, c.meridian2000,
      c.targetZone, c.degrees ? "true" : "false", out1, out2, out3, c.in1, c.in2, c.in3,
      c.meridian1942, c.meridian2000);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::CountMessages();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::ByteReader input(data, size);
  Call c{};
  c.source = input.Take<std::int32_t>();
  c.target = input.Take<std::int32_t>();
  c.sourceZone = input.Take<std::int32_t>();
  c.targetZone = input.Take<std::int32_t>();
  c.degrees = (input.Take<std::uint8_t>() & 1) != 0;
  c.in1 = input.Take<double>();
  c.in2 = input.Take<double>();
  c.in3 = input.Take<double>();
  c.meridian1942 = input.Take<double>();
  c.meridian2000 = input.Take<double>();

  double out1 = 0, out2 = 0, out3 = 0;
  fuzz::MessageCount() = 0;
  const auto start = std::chrono::steady_clock::now();
  zazozo::TransformCoordinates(c.source, c.target, c.sourceZone, c.in1, c.in2, c.in3,
                               c.meridian1942, c.meridian2000, c.targetZone, c.degrees, out1, out2,
                               out3);
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  if (took.count() > CallLimitSeconds()) FailCall(c, "too slow", out1, out2, out3);

  const bool within_reach = Within(c.in1, kReach) && Within(c.in2, kReach) &&
                            Within(c.in3, kReach) && Within(c.meridian1942, kMeridianReach) &&
                            Within(c.meridian2000, kMeridianReach);
  const bool finite_out = std::isfinite(out1) && std::isfinite(out2) && std::isfinite(out3);
  if (within_reach && !finite_out && fuzz::MessageCount() == 0) {
    FailCall(c, "non-finite output without a message", out1, out2, out3);
  }
  return 0;
}
