// TransformCoordinates for every pair of codes (valid or not), any zones, any
// angle format and any values, finite or not: no call may crash, hit undefined
// behaviour or take longer than a limit, and a call with values within reach
// may not give a non-finite output without showing a message.
//
// Within reach: every value finite and within 1e300 in magnitude (metres,
// degrees, packed angles and central meridians alike). Beyond about 3e306 a
// value may overflow where nothing refuses it: a pair without a chain (a code
// outside 0..7) into a geodetic target packs its input as radians, and
// radians beyond 3.1e306 have no packed value. ARKUSZ_FUZZ_ANY_FINITE=1 holds
// every finite value to the rule instead.
//
// A step whose result is no point at all shows its message: a 1965 point far
// outside its zone whose inverse gives no latitude (zone 1, X 5645350,
// Y 5067575 refined, gave 95 degrees), a 1942 northing past the pole, a 1965
// forward that leaves the range of double; so every pair is held to the rule,
// 1965 into the 1942 and local systems included.
//
// Input: Source, Target, SourceZone, TargetZone (32 bits each), a byte of
// flags, then In1, In2, In3, CentralMeridian1942 and CentralMeridian2000 in
// 8 bytes each, little-endian. Flag bit 0 is AnglesInDegrees; bits 1 to 5 say
// that the value of the same order is a raw double. A value whose bit is clear
// is a count of hundredths in the first 4 of its bytes (up to 21 000 km or
// degrees): most raw doubles are huge or tiny, and every point some 10 000 km
// off the Earth costs a foot-point iteration all its passes, so the fuzzer
// would spend its time there alone.
//
// The limit is ARKUSZ_FUZZ_CALL_LIMIT_MS milliseconds (default 5000), set for
// this instrumented build on a busy machine. The slowest calls that finish
// honestly are the iterations that give up after all their passes, a point
// some 10 000 km up (about 30 ms released). A value that is not finite used to
// cost 5 s released; it, and a Gauss-Krueger northing past the pole, whose
// passes worked on huge angles, now end before the loop runs.
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_support.h"
#include "geodesy/zazozo.h"

namespace {

double CallLimitSeconds() {
  static const double limit = [] {
    const char* text = std::getenv("ARKUSZ_FUZZ_CALL_LIMIT_MS");
    const double milliseconds = text != nullptr ? std::atof(text) : 0;
    return (milliseconds > 0 ? milliseconds : 5000) / 1000;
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

constexpr double kReach = 1e300;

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
  const auto flags = input.Take<std::uint8_t>();
  c.degrees = (flags & 1) != 0;
  int order = 0;
  for (double* value : {&c.in1, &c.in2, &c.in3, &c.meridian1942, &c.meridian2000}) {
    const bool raw = (flags >> ++order & 1) != 0;
    *value = raw ? input.Take<double>()
                 : static_cast<double>(static_cast<std::int32_t>(input.Take<std::int64_t>())) / 100;
  }

  double out1 = 0, out2 = 0, out3 = 0;
  fuzz::MessageCount() = 0;
  const auto start = std::chrono::steady_clock::now();
  zazozo::TransformCoordinates(c.source, c.target, c.sourceZone, c.in1, c.in2, c.in3,
                               c.meridian1942, c.meridian2000, c.targetZone, c.degrees, out1, out2,
                               out3);
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  if (took.count() > CallLimitSeconds()) {
    const std::string what = "too slow (" + std::to_string(took.count()) + " s)";
    FailCall(c, what.c_str(), out1, out2, out3);
  }

  const bool within_reach = Within(c.in1, kReach) && Within(c.in2, kReach) &&
                            Within(c.in3, kReach) && Within(c.meridian1942, kReach) &&
                            Within(c.meridian2000, kReach);
  const bool finite_out = std::isfinite(out1) && std::isfinite(out2) && std::isfinite(out3);
  if (within_reach && !finite_out && fuzz::MessageCount() == 0) {
    FailCall(c, "non-finite output without a message", out1, out2, out3);
  }
  return 0;
}
