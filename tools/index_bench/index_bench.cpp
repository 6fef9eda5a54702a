// Time to list the sheets of a scale (1:10 000 unless given) over Poland's bounds: the 2000 scheme
// (the peer) and each zone of the 1965 scheme, each walked over the whole box (a zone's sheets
// where its grid, and with the refinement its tables, reach). Prints per run the sheets, the time
// per run, the time per sheet and the ratio of both to the 2000 index measured in the same run.
//
//   build/tools/index_bench/index_bench [repetitions] [scale]
//
// At 1:10 000 the fixed part of a run (the box's edges carried into the
// zone's plane) weighs most; at 1:2 000 the walk over the sheets does.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "geodesy/zazozo.h"
#include "gis/sheet_gis.h"

namespace {

// Poland's bounds in WGS84 degrees (south, west, north, east), rounded outward.
constexpr double kSouth = 49.0, kWest = 14.1, kNorth = 54.9, kEast = 24.2;

struct Case {
  std::string name;
  gis::Scheme scheme;
  std::int32_t zone;
};

struct Measured {
  std::int64_t sheets = 0;
  double seconds = 0;  // the fastest of the repetitions
};

Measured Measure(const Case& c, int repetitions, std::int32_t scale) {
  const gis::Area area =
      gis::BoxArea(gis::CoordRef{zazozo::csWgs84Geodetic}, kSouth, kWest, kNorth, kEast);
  gis::IndexRequest request;
  request.scheme = c.scheme;
  request.zone = c.zone;
  request.scale = scale;
  Measured measured;
  measured.seconds = std::numeric_limits<double>::infinity();
  for (int i = 0; i < repetitions; ++i) {
    std::int64_t sheets = 0;
    const auto start = std::chrono::steady_clock::now();
    gis::SheetIndex(request, area, [&](const gis::Sheet&) { ++sheets; });
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    measured.sheets = sheets;
    measured.seconds = std::min(measured.seconds, elapsed.count());
  }
  return measured;
}

}  // namespace

int main(int argc, char** argv) {
  const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  const std::int32_t scale = argc > 2 ? std::atoi(argv[2]) : 10000;
  std::vector<Case> cases = {{"2000", gis::Scheme::k2000, 0}};
  for (std::int32_t zone = 1; zone <= 5; ++zone) {
    cases.push_back({"1965:" + std::to_string(zone), gis::Scheme::k1965, zone});
  }
  std::printf("%-8s %8s %10s %12s %10s %10s\n", "index", "sheets", "ms/run", "us/sheet", "run/2000",
              "sheet/2000");
  Measured peer;
  for (const Case& c : cases) {
    const Measured m = Measure(c, repetitions, scale);
    if (c.scheme == gis::Scheme::k2000) peer = m;
    const double perSheet = m.seconds / std::max<std::int64_t>(1, m.sheets);
    const double peerPerSheet = peer.seconds / std::max<std::int64_t>(1, peer.sheets);
    std::printf("%-8s %8lld %10.1f %12.2f %10.2f %10.2f\n", c.name.c_str(),
                static_cast<long long>(m.sheets), m.seconds * 1e3, perSheet * 1e6,
                m.seconds / peer.seconds, perSheet / peerPerSheet);
  }
  return 0;
}
