// Heights against PROJ with GUGiK's three grids on its search path: EPSG's
// compound systems (ETRF2000-PL + Baltic 1986 / EVRF2007-PL heights, CS92 and
// CS2000 with them) into ETRF2000-PL ellipsoidal heights and between each
// other, where PROJ takes the 2011 models; the 2021 model through PROJ's
// vgridshift on its grid. Random points over Poland, heights within 0.1 mm.
#include <proj.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "geodesy/zazozo.h"
#include "operations/heights.h"
#include "operations/transformation.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A PROJ context that finds the grids of data/heights, then PROJ's own data.
class Context {
 public:
  Context() : ctx_(proj_context_create(), &proj_context_destroy) {
    const char* paths[] = {ARKUSZ_HEIGHTS_SOURCE_DIR, "/usr/share/proj"};
    proj_context_set_search_paths(ctx_.get(), 2, paths);
    proj_context_set_enable_network(ctx_.get(), 0);
  }
  PJ_CONTEXT* get() const { return ctx_.get(); }

 private:
  std::unique_ptr<PJ_CONTEXT, decltype(&proj_context_destroy)> ctx_;
};

// PROJ's operation from a CRS to a CRS (both in EPSG's axis order, which is
// arkusz's: latitude first, northing first), or a pipeline of its own.
class Operation {
 public:
  Operation(const Context& context, const std::string& from, const std::string& to)
      : pj_(to.empty() ? proj_create(context.get(), from.c_str())
                       : proj_create_crs_to_crs(context.get(), from.c_str(), to.c_str(), nullptr),
            &proj_destroy) {
    EXPECT_NE(pj_.get(), nullptr) << from << " -> " << to;
  }
  PJ_COORD Run(double a, double b, double c) const {
    return proj_trans(pj_.get(), PJ_FWD, proj_coord(a, b, c, 0));
  }

 private:
  std::unique_ptr<PJ, decltype(&proj_destroy)> pj_;
};

// The 2021 model by PROJ's vgridshift on its grid: EVRF2007-PL normal height
// into ETRF2000-PL ellipsoidal height (forward), latitude and longitude in degrees.
const char* const k2021ToEllipsoidal =
    "+proj=pipeline +step +proj=axisswap +order=2,1 +step +proj=unitconvert +xy_in=deg "
    "+xy_out=rad +step +proj=vgridshift +grids=pl_gugik_geoid2021-PL-EVRF2007-NH.tif "
    "+multiplier=1 +step +proj=unitconvert +xy_in=rad +xy_out=deg +step +proj=axisswap "
    "+order=2,1";
const char* const kEllipsoidalTo2021 =
    "+proj=pipeline +step +proj=axisswap +order=2,1 +step +proj=unitconvert +xy_in=deg "
    "+xy_out=rad +step +inv +proj=vgridshift +grids=pl_gugik_geoid2021-PL-EVRF2007-NH.tif "
    "+multiplier=1 +step +proj=unitconvert +xy_in=rad +xy_out=deg +step +proj=axisswap "
    "+order=2,1";

struct Case {
  const char* from;  // arkusz's names
  const char* to;
  const char* proj_from;  // PROJ's CRS, or a pipeline with proj_to ""
  const char* proj_to;
};

// EPSG's codes name the height system, not the model: arkusz takes
// PL-geoid-2021 for EVRF2007 unless told otherwise, PROJ 9.1 knows only the
// 2011 models' operations, so those pairs name the 2011 model.
const Case kCases[] = {
    {"wgs84+kron86", "wgs84+ellipsoidal", "EPSG:9656", "EPSG:9701"},
    {"wgs84+evrf2007:2011", "9701", "EPSG:9657", "EPSG:9701"},
    {"wgs84+evrf2007:2011", "4979", "EPSG:9657", "EPSG:9701"},
    {"2180+evrf2007:2011", "wgs84+ellipsoidal", "EPSG:2180+9651", "EPSG:9701"},
    {"2177+9650", "9701", "EPSG:2177+9650", "EPSG:9701"},
    {"2000:7+kron86", "wgs84+ellipsoidal", "EPSG:2178+9650", "EPSG:9701"},
    {"wgs84+ellipsoidal", "1992+kron86", "EPSG:9701", "EPSG:2180+9650"},
    {"9701", "2000:6+evrf2007:2011", "EPSG:9701", "EPSG:2177+9651"},
    {"9656", "9657", "EPSG:9656", "EPSG:9657"},
    {"9657", "9656", "EPSG:9657", "EPSG:9656"},
    {"wgs84+evrf2007", "wgs84+ellipsoidal", k2021ToEllipsoidal, ""},
    {"wgs84+ellipsoidal", "wgs84+evrf2007:2021", kEllipsoidalTo2021, ""},
};

// The source's coordinates of a point at latitude, longitude (degrees).
void SourcePoint(const ops::System& source, double lat, double lon, double& a, double& b) {
  if (ops::IsGeodetic(source)) {
    a = lat;
    b = lon;
    return;
  }
  const ops::PointTransformation to_source(ops::ParseSystem("wgs84"), source);
  double h = 0;
  ops::Status status;
  const double height = kNaN;
  to_source.Run(1, &lat, &lon, &height, &a, &b, &h, &status);
}

TEST(HeightsOracle, CompoundSystemsAgreeWithProjWithinATenthOfAMillimetre) {
  const Context context;
  std::mt19937_64 random(2025);
  std::uniform_real_distribution<double> lat_of(49.0, 54.9), lon_of(14.1, 24.2),
      height_of(-10.0, 1600.0);
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
    const ops::CompoundSystem from = ops::ParseCompoundSystem(c.from);
    const ops::CompoundSystem to = ops::ParseCompoundSystem(c.to);
    const ops::PointTransformation ours(from, to);
    const Operation theirs(context, c.proj_from, c.proj_to);
    int compared = 0, refused = 0;
    for (int i = 0; i < 3000; ++i) {
      // A zone of 2000 holds the points of its strip.
      double lat = lat_of(random), lon = lon_of(random);
      if (to.horizontal.system == zazozo::cs2000 || from.horizontal.system == zazozo::cs2000) {
        const double meridian = from.horizontal.meridian + to.horizontal.meridian;
        lon = meridian + std::fmod(lon, 3.0) - 1.5;
      }
      double a = 0, b = 0;
      SourcePoint(from.horizontal, lat, lon, a, b);
      const double h = height_of(random);
      double oa, ob, oh;
      ops::Status status;
      ours.Run(1, &a, &b, &h, &oa, &ob, &oh, &status);
      const PJ_COORD p = theirs.Run(a, b, h);
      const bool proj_ok = std::isfinite(p.v[2]) && p.v[2] != HUGE_VAL;
      // Beyond the area of use of EPSG's operation (Poland onshore) PROJ
      // falls back on its ballpark one, which passes the height through.
      if (proj_ok && p.v[2] == h) continue;
      if (status == ops::Status::kOk) {
        ASSERT_TRUE(proj_ok) << a << " " << b;
        const double scale = ops::IsGeodetic(to.horizontal) ? 1e-9 : 1e-4;
        EXPECT_NEAR(oa, p.v[0], scale) << a << " " << b;
        EXPECT_NEAR(ob, p.v[1], scale) << a << " " << b;
        EXPECT_NEAR(oh, p.v[2], 1e-4) << a << " " << b << " " << h;
        ++compared;
      } else {
        // Where arkusz refuses a point outside the grid, PROJ refuses it too;
        // on a cell with an empty node PROJ may interpolate between the
        // others.
        EXPECT_TRUE(status == ops::Status::kHeightGridArea ||
                    status == ops::Status::kHeightGridNoData)
            << static_cast<int>(status);
        EXPECT_FALSE(status == ops::Status::kHeightGridArea && proj_ok) << a << " " << b;
        ++refused;
      }
    }
    EXPECT_GT(compared, 1500);
    if (std::string(c.from).find("2021") == std::string::npos &&
        std::string(c.to).find("2021") == std::string::npos &&
        std::string(c.from) != "wgs84+evrf2007") {
      EXPECT_GT(refused, 0);  // the 2011 grids leave out the sea and the neighbours
    }
  }
}

// The grid's edges as PROJ takes them: on the outer nodes a value, beyond
// them none (exactly on the northern row PROJ's rounding of the grid's
// extent refuses, arkusz's takes the row).
TEST(HeightsOracle, GridEdgesAsProjTakesThem) {
  const Context context;
  const Operation theirs(context, k2021ToEllipsoidal, "");
  const ops::PointTransformation ours(ops::ParseCompoundSystem("wgs84+evrf2007:2021"),
                                      ops::ParseCompoundSystem("wgs84+ellipsoidal"));
  const struct {
    double lat, lon;
    bool inside;
  } points[] = {{48.0, 13.0, true},          {55.9999, 25.0, true},  {48.0, 25.0, true},
                {55.9999, 13.0, true},       {52.0, 13.0, true},     {47.9999, 20.0, false},
                {56.0001, 20.0, false},      {52.0, 12.9999, false}, {52.0, 25.0001, false},
                {52.123456, 19.987654, true}};
  for (const auto& point : points) {
    const double h = 100;
    double oa, ob, oh;
    ops::Status status;
    ours.Run(1, &point.lat, &point.lon, &h, &oa, &ob, &oh, &status);
    const PJ_COORD p = theirs.Run(point.lat, point.lon, h);
    const bool proj_ok = std::isfinite(p.v[2]) && p.v[2] != HUGE_VAL;
    EXPECT_EQ(proj_ok, point.inside) << point.lat << " " << point.lon;
    EXPECT_EQ(status == ops::Status::kOk, point.inside) << point.lat << " " << point.lon;
    if (point.inside && proj_ok) {
      EXPECT_NEAR(oh, p.v[2], 1e-4);
    }
    if (!point.inside) {
      EXPECT_EQ(status, ops::Status::kHeightGridArea);
    }
  }
}

}  // namespace
