// Time to find and write whole sheet indexes as GeoPackage layers: every
// 1:10 000 sheet of the 2000 system over the country, and every 1:500 sheet
// of one 2000 zone (zone 7, about 1.2 million polygons). Each iteration runs
// the whole index and writes the file; "sheets" counts the polygons written.
//
//   build-bench/tools/gis_bench/gis_bench --benchmark_out_format=console
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "geodesy/zazozo.h"
#include "gis/sheet_gis.h"

namespace {

// Poland's bounds in WGS84 degrees (south, west, north, east), rounded outward.
constexpr double kSouth = 49.0, kWest = 14.1, kNorth = 54.9, kEast = 24.2;

void WriteIndex(benchmark::State& state, const gis::IndexRequest& request, double west, double east,
                const std::string& file) {
  const auto path = std::filesystem::temp_directory_path() / file;
  const gis::Area area =
      gis::BoxArea(gis::CoordRef{zazozo::csWgs84Geodetic}, kSouth, west, kNorth, east);
  std::int64_t written = 0;
  for (auto _ : state) {
    // Every layer in the system of its sheets' zone: one file per zone would
    // be the GIS habit; here the sheets of one run share the first zone's CRS.
    gis::LayerWriter writer(path.string(), "GPKG", "arkusze", *gis::ParseCoordRef("2000:7"));
    std::vector<gis::Point> outline;
    gis::SheetIndex(request, area, [&](const gis::Sheet& sheet) {
      outline = gis::Outline(sheet, gis::OwnSystem(sheet));
      writer.Add({&sheet, &outline});
    });
    writer.Commit();
    written = writer.count();
  }
  state.counters["sheets"] = static_cast<double>(written);
  state.counters["sheets/s"] = benchmark::Counter(static_cast<double>(written),
                                                  benchmark::Counter::kIsIterationInvariantRate);
  std::filesystem::remove(path);
}

void CountryAt10000(benchmark::State& state) {
  gis::IndexRequest request;
  request.scheme = gis::Scheme::k2000;
  request.scale = 10000;
  WriteIndex(state, request, kWest, kEast, "gis_bench_10000.gpkg");
}

void Zone7At500(benchmark::State& state) {
  gis::IndexRequest request;
  request.scheme = gis::Scheme::k2000;
  request.scale = 500;
  // The strip of zone 7 (19.5-22.5 E) within the country's bounds.
  WriteIndex(state, request, 19.5, 22.5, "gis_bench_500.gpkg");
}

BENCHMARK(CountryAt10000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(Zone7At500)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
