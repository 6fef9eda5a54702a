// The exported pipelines run by libproj against the operations layer: random
// points over each zone's grid area, both directions, every other end; the
// grid written by the layer and read by PROJ from its full path. Also the
// pipeline's steps against EPSG's definitions, and the refused pairs.
#include <gtest/gtest.h>
#include <proj.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "geodesy/domain.h"
#include "geodesy/zazozo.h"
#include "operations/transformation.h"
#include "projgrid/proj_export.h"

namespace projgrid {
namespace {

namespace fs = std::filesystem;

// Random points per zone and direction.
constexpr int kPoints = 2000;
// The bound: the pipeline reproduces the program within a centimetre.
constexpr double kTolerance = 0.01;
// Metres per degree of latitude, roughly, for geodetic differences on the ground.
constexpr double kMetresPerDegree = 111320;

class TemporaryDirectory {
 public:
  TemporaryDirectory() {
    std::string pattern = (fs::temp_directory_path() / "arkusz-projgrid-XXXXXX").string();
    path_ = mkdtemp(pattern.data()) ? pattern : std::string();
  }
  ~TemporaryDirectory() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

class Pipeline {
 public:
  explicit Pipeline(const std::string& text)
      : pj_(proj_create(PJ_DEFAULT_CTX, text.c_str()), &proj_destroy) {
    EXPECT_NE(pj_.get(), nullptr) << text;
  }
  // GIS order in and out: (easting, northing) or (longitude, latitude) degrees.
  bool Run(double a, double b, double& outA, double& outB) const {
    const PJ_COORD c = proj_trans(pj_.get(), PJ_FWD, proj_coord(a, b, 0, 0));
    outA = c.xy.x;
    outB = c.xy.y;
    return std::isfinite(outA) && std::isfinite(outB) && outA != HUGE_VAL;
  }

 private:
  std::unique_ptr<PJ, decltype(&proj_destroy)> pj_;
};

// The ground distance between two points of a system, in the library's order.
double Distance(const ops::System& system, ops::Point p, ops::Point q) {
  if (system.system == zazozo::csWgs84Geodetic) {
    const double north = (p.a - q.a) * kMetresPerDegree;
    const double east = (p.b - q.b) * kMetresPerDegree * std::cos(p.a * M_PI / 180);
    return std::hypot(north, east);
  }
  return std::hypot(p.a - q.a, p.b - q.b);
}

struct Worst {
  double error = 0;
  ops::Point where{};
};

// Points of the zone's grid area with a refined result, in WGS84 degrees.
std::vector<ops::Point> RandomPoints(std::int32_t zone, unsigned seed) {
  const GeodeticBox box = ZoneGridArea(zone);
  std::mt19937_64 random(seed);
  std::uniform_real_distribution<double> latitude(box.south, box.north);
  std::uniform_real_distribution<double> longitude(box.west, box.east);
  const ops::PointTransformation refined(ops::System{zazozo::csWgs84Geodetic},
                                         ops::System{zazozo::cs1965, zone});
  std::vector<ops::Point> points;
  while (points.size() < kPoints) {
    const ops::Point p{latitude(random), longitude(random)};
    ops::Point q{};
    std::string reason;
    if (refined.RunPoint(p, q, reason)) points.push_back(p);
  }
  return points;
}

const std::vector<ops::System>& OtherEnds() {
  static const std::vector<ops::System> ends = {
      {zazozo::cs1992},        {zazozo::csWgs84Geodetic}, {zazozo::cs2000, 0, 15},
      {zazozo::cs2000, 0, 18}, {zazozo::cs2000, 0, 21},   {zazozo::cs2000, 0, 24},
  };
  return ends;
}

// Every zone: the grid once, then every other end in both directions.
TEST(ProjExport, PipelinesReproduceTheProgramOverEachZone) {
  TemporaryDirectory directory;
  ASSERT_FALSE(directory.path().empty());
  for (std::int32_t zone = 1; zone <= 5; ++zone) {
    std::map<GridDirection, std::string> gridPaths;
    for (const GridDirection direction : {GridDirection::kInto1965, GridDirection::kOutOf1965}) {
      gridPaths[direction] = directory.path() + "/" + GridFileName(zone, direction);
      WriteShiftGrid(ComputeShiftGrid(zone, direction), gridPaths[direction]);
    }
    const ops::System zoneSystem{zazozo::cs1965, zone};
    const std::vector<ops::Point> points = RandomPoints(zone, 1965u + zone);

    for (const ops::System& other : OtherEnds()) {
      for (const bool into1965 : {true, false}) {
        const ops::System from = into1965 ? other : zoneSystem;
        const ops::System to = into1965 ? zoneSystem : other;
        const std::string text = PipelineText(
            CheckPipelineEnds(from, to),
            gridPaths[into1965 ? GridDirection::kInto1965 : GridDirection::kOutOf1965]);
        SCOPED_TRACE(ops::SystemName(from) + " -> " + ops::SystemName(to));
        const Pipeline pipeline(text);
        const ops::PointTransformation program(from, to);
        const ops::PointTransformation toSource(ops::System{zazozo::csWgs84Geodetic}, from);
        Worst worst;
        int compared = 0;
        for (const ops::Point& g : points) {
          // The point in the source, as the program gives it.
          ops::Point in{}, expected{};
          std::string reason;
          if (into1965 && other.system == zazozo::csWgs84Geodetic) {
            in = g;
          } else if (!toSource.RunPoint(g, in, reason)) {
            continue;  // a 2000 zone that does not reach the point
          }
          if (!program.RunPoint(in, expected, reason)) continue;
          double a = 0, b = 0;
          ASSERT_TRUE(pipeline.Run(in.b, in.a, a, b)) << "at " << in.a << " " << in.b;
          const double error = Distance(to, expected, {b, a});
          if (error > worst.error) worst = {error, g};
          ++compared;
        }
        std::printf("strefa %d, %s -> %s: %d punktów, najwięcej %.4f m przy %.5f %.5f\n", zone,
                    ops::SystemName(from).c_str(), ops::SystemName(to).c_str(), compared,
                    worst.error, worst.where.a, worst.where.b);
        EXPECT_GT(compared, kPoints / 10);
        EXPECT_LE(worst.error, kTolerance) << "at " << worst.where.a << " " << worst.where.b;
      }
    }
  }
}

ops::TransformSettings UnrefinedSettings() {
  ops::TransformSettings settings;
  settings.refine1965 = false;
  return settings;
}

// Beyond the refinement's area (zone 1 past 215 km, zone 5 outside its
// box), farther than the band of the refinement's continuation, the
// pipelines give what the program gives with --refine-beyond=projection.
TEST(ProjExport, BeyondTheRefinementTheRigorousProjection) {
  TemporaryDirectory directory;
  ASSERT_FALSE(directory.path().empty());
  // Farther than the band whose cells have a node of the continuation: two
  // cells beyond the last node inside, and the cell after them (an
  // arc-minute cell is 1.85 km by some 1.2 km).
  constexpr double kBeyondBand = 7000;
  for (const std::int32_t zone : {1, 5}) {
    const ops::System zoneSystem{zazozo::cs1965, zone};
    const ops::System plane1992{zazozo::cs1992};
    ops::TransformSettings beyond;
    beyond.beyondRefinement = ops::BeyondRefinement::kProjection;
    const GeodeticBox box = ZoneGridArea(zone);
    std::mt19937_64 random(215u + zone);
    std::uniform_real_distribution<double> latitude(box.south, box.north);
    std::uniform_real_distribution<double> longitude(box.west, box.east);
    for (const bool into1965 : {true, false}) {
      const GridDirection direction =
          into1965 ? GridDirection::kInto1965 : GridDirection::kOutOf1965;
      const std::string gridPath = directory.path() + "/" + GridFileName(zone, direction);
      WriteShiftGrid(ComputeShiftGrid(zone, direction), gridPath);
      const ops::System from = into1965 ? plane1992 : zoneSystem;
      const ops::System to = into1965 ? zoneSystem : plane1992;
      const Pipeline pipeline(PipelineText(CheckPipelineEnds(from, to), gridPath));
      const ops::PointTransformation program(from, to, beyond);
      const ops::PointTransformation toSource(ops::System{zazozo::csWgs84Geodetic}, from, beyond);
      const ops::PointTransformation unrefined(ops::System{zazozo::csWgs84Geodetic}, zoneSystem,
                                               UnrefinedSettings());
      Worst worst;
      int compared = 0;
      while (compared < 500) {
        const ops::Point g{latitude(random), longitude(random)};
        ops::Point plane{}, in{}, expected{};
        std::string reason;
        if (!unrefined.RunPoint(g, plane, reason)) continue;
        // The distance beyond the refinement's area, in the zone's plane.
        namespace d = zazozo::domain;
        const double outside =
            zone == 1 ? std::hypot(plane.a - d::kZone1OriginX, plane.b - d::kZone1OriginY) -
                            d::kZone1Radius
                      : std::max({d::kZone5Lower[0] - plane.a, plane.a - d::kZone5Upper[0],
                                  d::kZone5Lower[1] - plane.b, plane.b - d::kZone5Upper[1]});
        if (outside < kBeyondBand) continue;
        if (!toSource.RunPoint(g, in, reason) || !program.RunPoint(in, expected, reason)) continue;
        double a = 0, b = 0;
        ASSERT_TRUE(pipeline.Run(in.b, in.a, a, b));
        const double error = std::hypot(expected.a - b, expected.b - a);
        if (error > worst.error) worst = {error, g};
        ++compared;
      }
      std::printf("strefa %d poza obszarem poprawek, %s -> %s: najwięcej %.4f m przy %.5f %.5f\n",
                  zone, ops::SystemName(from).c_str(), ops::SystemName(to).c_str(), worst.error,
                  worst.where.a, worst.where.b);
      EXPECT_LE(worst.error, kTolerance) << "at " << worst.where.a << " " << worst.where.b;
    }
  }
}

// The pipeline's projections are EPSG's: the 1965 zones (EPSG:3120,
// 2172-2175 on Pulkovo 1942(58), EPSG:4179) and 1992 and the 2000 zones
// (EPSG:2180, 2176-2179 on ETRS89, EPSG:4258), compared by the points they
// give within and about Poland.
TEST(ProjExport, ProjectionsAreEpsgs) {
  struct Case {
    std::string ours;
    const char* geographic;
    const char* projected;
  };
  std::vector<Case> cases = {
      {ZoneProjection(1), "EPSG:4179", "EPSG:3120"},
      {ZoneProjection(2), "EPSG:4179", "EPSG:2172"},
      {ZoneProjection(3), "EPSG:4179", "EPSG:2173"},
      {ZoneProjection(4), "EPSG:4179", "EPSG:2174"},
      {ZoneProjection(5), "EPSG:4179", "EPSG:2175"},
      {OtherEndSteps({zazozo::cs1992}).substr(5), "EPSG:4258", "EPSG:2180"},
      {OtherEndSteps({zazozo::cs2000, 0, 15}).substr(5), "EPSG:4258", "EPSG:2176"},
      {OtherEndSteps({zazozo::cs2000, 0, 18}).substr(5), "EPSG:4258", "EPSG:2177"},
      {OtherEndSteps({zazozo::cs2000, 0, 21}).substr(5), "EPSG:4258", "EPSG:2178"},
      {OtherEndSteps({zazozo::cs2000, 0, 24}).substr(5), "EPSG:4258", "EPSG:2179"},
  };
  PJ_CONTEXT* context = proj_context_create();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.projected);
    const Pipeline ours(c.ours);
    PJ* raw = proj_create_crs_to_crs(context, c.geographic, c.projected, nullptr);
    ASSERT_NE(raw, nullptr);
    PJ* epsg = proj_normalize_for_visualization(context, raw);
    proj_destroy(raw);
    ASSERT_NE(epsg, nullptr);
    for (double latitude = 49; latitude <= 55; latitude += 0.5) {
      for (double longitude = 14; longitude <= 24.5; longitude += 0.5) {
        double e = 0, n = 0;
        ASSERT_TRUE(ours.Run(longitude * M_PI / 180, latitude * M_PI / 180, e, n));
        const PJ_COORD theirs = proj_trans(epsg, PJ_FWD, proj_coord(longitude, latitude, 0, 0));
        EXPECT_NEAR(e, theirs.xy.x, 1e-6) << latitude << " " << longitude;
        EXPECT_NEAR(n, theirs.xy.y, 1e-6) << latitude << " " << longitude;
      }
    }
    proj_destroy(epsg);
  }
  proj_context_destroy(context);
}

// The pipelines' form: PROJ's steps in order, the grid of the direction, the
// axis swaps of EPSG's order at both ends, and the CRS pair.
TEST(ProjExport, PipelineText) {
  const ops::System zone3{zazozo::cs1965, 3};
  const ops::System wgs84{zazozo::csWgs84Geodetic};
  const std::string into = PipelineText(CheckPipelineEnds(wgs84, zone3), "g.tif");
  EXPECT_EQ(into,
            "+proj=pipeline +step +proj=unitconvert +xy_in=deg +xy_out=rad +step "
            "+proj=hgridshift +grids=g.tif +step " +
                ZoneProjection(3));
  const std::string out = PipelineText(CheckPipelineEnds(zone3, wgs84), "g.tif", AxisOrder::kEpsg);
  EXPECT_EQ(out, "+proj=pipeline +step +proj=axisswap +order=2,1 +step +inv " + ZoneProjection(3) +
                     " +step +proj=hgridshift +grids=g.tif +step +proj=unitconvert +xy_in=rad "
                     "+xy_out=deg +step +proj=axisswap +order=2,1");
  EXPECT_EQ(GridFileName(3, GridDirection::kInto1965), "arkusz_1965_3.tif");
  EXPECT_EQ(GridFileName(3, GridDirection::kOutOf1965), "arkusz_1965_3_inv.tif");
  const std::string pair = CrsPairText(CheckPipelineEnds(zone3, wgs84), "g.tif");
  EXPECT_EQ(pair, ZoneProjection(3) +
                      " +units=m +nadgrids=g.tif +no_defs +type=crs\n"
                      "+proj=longlat +ellps=GRS80 +nadgrids=@null +no_defs +type=crs");
}

TEST(ProjExport, RefusedPairs) {
  const ops::System zone1{zazozo::cs1965, 1}, zone2{zazozo::cs1965, 2};
  const ops::System refused[][2] = {
      {zone1, zone2},
      {{zazozo::cs1992}, {zazozo::cs2000, 0, 18}},
      {zone1, {zazozo::csKrasovskyGeodetic}},
      {{zazozo::csWgs84Geocentric}, zone1},
      {zone1, {zazozo::csLocal}},
      {zone1, {zazozo::cs1942, 0, 21}},
      {zone1, {zazozo::cs2000, 0, 0}},
  };
  for (const auto& pair : refused) {
    EXPECT_THROW(CheckPipelineEnds(pair[0], pair[1]), Error)
        << ops::SystemName(pair[0]) << " -> " << ops::SystemName(pair[1]);
  }
  EXPECT_EQ(CheckPipelineEnds({zazozo::cs2000, 0, 21}, zone2).zone, 2);
  EXPECT_THROW(ZoneProjection(6), Error);
}

}  // namespace
}  // namespace projgrid
