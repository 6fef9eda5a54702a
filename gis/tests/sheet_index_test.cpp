// Sheet indexes over boxes and areas: counts and designations worked out by
// hand from the grids, and the edge rule (a sheet that only touches the area
// is out).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include "geodesy/zazozo.h"
#include "gis/sheet_gis.h"
#include "sheets/uklad65.h"

namespace gis {
namespace {

std::vector<std::string> SortedNames(const std::vector<Sheet>& sheets) {
  std::vector<std::string> names;
  for (const Sheet& s : sheets) names.push_back(s.designation);
  std::sort(names.begin(), names.end());
  return names;
}

const CoordRef kZone7 = *ParseCoordRef("2000:7");

IndexRequest Request(Scheme scheme, std::int32_t scale, std::int32_t zone = 0) {
  IndexRequest r;
  r.scheme = scheme;
  r.scale = scale;
  r.zone = zone;
  return r;
}

// 7.209.22 spans X 5965000-5970000, Y 7508000-7516000; rows grow northward.
TEST(SheetIndex, BoxExactlyCoveringFourSheetsGivesThoseFour) {
  const Area box = BoxArea(kZone7, 5965000, 7508000, 5975000, 7524000);
  EXPECT_EQ(SortedNames(SheetIndex(Request(Scheme::k2000, 10000), box)),
            (std::vector<std::string>{"7.209.22", "7.209.23", "7.210.22", "7.210.23"}));
}

TEST(SheetIndex, HandCountedBoxes) {
  struct Case {
    const char* name;
    Scheme scheme;
    std::int32_t scale;
    const char* system;
    double aMin, bMin, aMax, bMax;
    std::size_t count;
  };
  const Case cases[] = {
      // One metre past the four sheets on every side: a ring of twelve more.
      {"four sheets grown by a metre", Scheme::k2000, 10000, "2000:7", 5964999, 7507999, 5975001,
       7524001, 16},
      // Inside one 1:10 000 sheet, a 1:500 box of 3 x 2 sheets (250 x 400 m each).
      {"six 1:500 sheets", Scheme::k2000, 500, "2000:7", 5965250, 7511600, 5966000, 7512400, 6},
      // The same box at 1:2000 lies in one cell.
      {"one 1:2000 cell", Scheme::k2000, 2000, "2000:7", 5965250, 7511600, 5966000, 7512400, 1},
      // 1:5000 quadrants of 2500 x 4000 m: a 5000 x 8000 box on quadrant lines gives 4.
      {"four 1:5000 quadrants", Scheme::k2000, 5000, "2000:7", 5965000, 7508000, 5970000, 7516000,
       4},
      // 1965 zone 3: 343.441 exactly, at 1:10 000 and at 1:2000 (5 x 5 cells).
      {"one 1965 sheet", Scheme::k1965, 10000, "1965:3", 5965000, 3504000, 5970000, 3512000, 1},
      {"25 1965 cells", Scheme::k1965, 2000, "1965:3", 5965000, 3504000, 5970000, 3512000, 25},
      // Half a 1:100 000 sheet, north half: two 1:50 000 sheets.
      {"two 1965 1:50 000", Scheme::k1965, 50000, "1965:3", 5980000, 3456000, 6000000, 3520000, 2},
  };
  for (const Case& c : cases) {
    const Area box = BoxArea(*ParseCoordRef(c.system), c.aMin, c.bMin, c.aMax, c.bMax);
    const int zone = c.scheme == Scheme::k1965 ? 3 : 0;
    const std::vector<Sheet> sheets = SheetIndex(Request(c.scheme, c.scale, zone), box);
    EXPECT_EQ(sheets.size(), c.count) << c.name;
    const std::vector<std::string> names = SortedNames(sheets);
    EXPECT_EQ(names.size(), std::set<std::string>(names.begin(), names.end()).size())
        << c.name << ": duplicates";
  }
}

TEST(SheetIndex, PolygonWithAHoleLeavesOutTheSheetItCovers) {
  // Outer ring: the 3 x 3 sheets around 7.209.22; hole: 7.209.22 itself. The
  // middle sheet touches the area only along the hole's edge.
  auto outer = new OGRLinearRing();
  for (auto [X, Y] : {std::pair{5960000.0, 7500000.0},
                      {5960000, 7524000},
                      {5975000, 7524000},
                      {5975000, 7500000},
                      {5960000, 7500000}}) {
    outer->addPoint(Y, X);
  }
  auto hole = new OGRLinearRing();
  for (auto [X, Y] : {std::pair{5965000.0, 7508000.0},
                      {5970000, 7508000},
                      {5970000, 7516000},
                      {5965000, 7516000},
                      {5965000, 7508000}}) {
    hole->addPoint(Y, X);
  }
  auto polygon = std::make_unique<OGRPolygon>();
  polygon->addRingDirectly(outer);
  polygon->addRingDirectly(hole);
  Area area{kZone7, std::move(polygon)};
  const std::vector<std::string> names =
      SortedNames(SheetIndex(Request(Scheme::k2000, 10000), area));
  EXPECT_EQ(names, (std::vector<std::string>{"7.208.21", "7.208.22", "7.208.23", "7.209.21",
                                             "7.209.23", "7.210.21", "7.210.22", "7.210.23"}));
}

TEST(SheetIndex, BoxAcrossTheZoneEdgeTakesSheetsOfBothZonesEachInItsStrip) {
  // 19.5 E divides zones 6 and 7. Every point of the box lies in a listed
  // sheet of its own zone, and no sheet lies wholly beyond its strip.
  const CoordRef wgs84{zazozo::csWgs84Geodetic};
  const Area box = BoxArea(wgs84, 52.0, 19.47, 52.03, 19.53);
  const std::vector<Sheet> sheets = SheetIndex(Request(Scheme::k2000, 10000), box);
  const std::vector<std::string> names = SortedNames(sheets);
  std::set<std::string> unique(names.begin(), names.end());
  EXPECT_EQ(unique.size(), names.size());
  std::set<int> zones;
  for (const Sheet& s : sheets) zones.insert(s.zone);
  EXPECT_EQ(zones, (std::set<int>{6, 7}));
  for (int i = 0; i <= 20; ++i) {
    for (int j = 0; j <= 20; ++j) {
      const Point p{52.0 + 0.03 * i / 20, 19.47 + 0.06 * j / 20};
      const int zone = p.b < 19.5 ? 6 : 7;
      Point plane{};
      ASSERT_TRUE(TransformPoint(wgs84, *ParseCoordRef("2000:" + std::to_string(zone)), p, plane));
      const std::string name = uklad65::DesignationFromPoint2000(10000, plane.a, plane.b);
      EXPECT_TRUE(unique.count(name)) << name << " for " << p.a << " " << p.b;
    }
  }
  for (const Sheet& s : sheets) {
    Point west{};
    ASSERT_TRUE(TransformPoint(OwnSystem(s), wgs84, {s.xmax, s.ymin}, west));
    Point east{};
    ASSERT_TRUE(TransformPoint(OwnSystem(s), wgs84, {s.xmax, s.ymax}, east));
    if (s.zone == 6) {
      EXPECT_LT(west.b, 19.5) << s.designation;
    } else {
      EXPECT_GT(east.b, 19.5) << s.designation;
    }
  }
}

TEST(SheetIndex, The1992SchemeAcrossOneMillionEdges) {
  const CoordRef wgs84{zazozo::csWgs84Geodetic};
  // The corner of M-33, M-34, N-33 and N-34 (52 N, 18 E): the four 1:100 000
  // sheets at it, counted from the 12 x 12 numbering (row by row from the north-west).
  EXPECT_EQ(SortedNames(SheetIndex(Request(Scheme::k1992, 100000),
                                   BoxArea(wgs84, 51.99, 17.99, 52.01, 18.01))),
            (std::vector<std::string>{"M-33-12", "M-34-1", "N-33-144", "N-34-133"}));
  // M-34 exactly (48-52 N, 18-24 E): itself at 1:1 000 000, not its neighbours,
  // and its four quarters at 1:500 000.
  const Area m34 = BoxArea(wgs84, 48, 18, 52, 24);
  EXPECT_EQ(SortedNames(SheetIndex(Request(Scheme::k1992, 1000000), m34)),
            (std::vector<std::string>{"M-34"}));
  EXPECT_EQ(SortedNames(SheetIndex(Request(Scheme::k1992, 500000), m34)),
            (std::vector<std::string>{"M-34-A", "M-34-B", "M-34-C", "M-34-D"}));
  EXPECT_EQ(SheetIndex(Request(Scheme::k1992, 100000), m34).size(), 144u);
}

TEST(SheetIndex, BadRequests) {
  const Area box = BoxArea(kZone7, 5965000, 7508000, 5975000, 7524000);
  EXPECT_THROW(SheetIndex(Request(Scheme::k2000, 25000), box), Error);  // no such 2000 scale
  EXPECT_THROW(SheetIndex(Request(Scheme::k1965, 750), box), Error);
  EXPECT_THROW(SheetIndex(Request(Scheme::k1965, 1000, 6), box), Error);     // zone outside 1-5
  EXPECT_THROW(BoxArea(kZone7, 5975000, 7508000, 5965000, 7524000), Error);  // Xmin > Xmax
  EXPECT_THROW(BoxArea(kZone7, 5965000, 7524000, 5975000, 7508000), Error);  // Ymin > Ymax
  EXPECT_THROW(BoxArea(kZone7, 5965000, 7508000, 5965000, 7524000), Error);  // empty
  EXPECT_THROW(BoxArea(kZone7, NAN, 7508000, 5965000, 7524000), Error);
  // Boxes that would make the walk run away (found by trying huge values).
  EXPECT_THROW(BoxArea(kZone7, 5965000, 7508000, 5975000, 1e300), Error);
  EXPECT_THROW(BoxArea(kZone7, 5965000, 7508000, 1e15, 7524000), Error);
  EXPECT_THROW(BoxArea(kZone7, 5965000, 7508000, 5975000, 1e9), Error);
  EXPECT_THROW(BoxArea(kZone7, -2e8, 7508000, -1.99e8, 7524000), Error);
  const CoordRef wgs84Box{zazozo::csWgs84Geodetic};
  EXPECT_THROW(BoxArea(wgs84Box, 52, 19, 91, 20), Error);
  EXPECT_THROW(BoxArea(wgs84Box, 52, -181, 53, 20), Error);
  EXPECT_NO_THROW(BoxArea(wgs84Box, -90, -180, 90, 180));
  EXPECT_NO_THROW(BoxArea(kZone7, 5000000, 7000000, 7000000, 8000000));
}

// An area read from files GDAL writes, in a CRS of its own.
class AreaFile : public testing::Test {
 protected:
  void SetUp() override {
    GDALAllRegister();
    directory_ = std::filesystem::temp_directory_path() /
                 ("gis_area_" + std::to_string(::getpid()) + "_" +
                  testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(directory_);
  }
  void TearDown() override { std::filesystem::remove_all(directory_); }

  // Writes one layer of the given geometries (WKT) in the given EPSG system (0: none).
  std::string Write(const std::string& name, const char* driver, int epsg,
                    const std::vector<std::string>& wkts) {
    const std::string path = (directory_ / name).string();
    GDALDriver* d = GetGDALDriverManager()->GetDriverByName(driver);
    std::unique_ptr<GDALDataset> ds(d->Create(path.c_str(), 0, 0, 0, GDT_Unknown, nullptr));
    OGRSpatialReference srs;
    if (epsg) srs.importFromEPSG(epsg);
    OGRLayer* layer = ds->CreateLayer("obszar", epsg ? &srs : nullptr, wkbUnknown, nullptr);
    for (const std::string& wkt : wkts) {
      OGRFeature feature(layer->GetLayerDefn());
      OGRGeometry* geometry = nullptr;
      OGRGeometryFactory::createFromWkt(wkt.c_str(), nullptr, &geometry);
      feature.SetGeometryDirectly(geometry);
      EXPECT_EQ(layer->CreateFeature(&feature), OGRERR_NONE);
    }
    return path;
  }

  std::filesystem::path directory_;
};

TEST_F(AreaFile, CountyWithAHoleInTheZonesOwnEpsgSystem) {
  // EPSG:2178 is 2000 zone 7 (easting first in files). The outer ring is the
  // 3 x 3 sheets about 7.209.22 shrunk by 100 m, the hole 7.209.22 grown by
  // 100 m: the eight sheets of the ring remain, the middle one is out.
  const std::string path = Write(
      "powiat.gpkg", "GPKG", 2178,
      {"POLYGON ((7500100 5960100, 7523900 5960100, 7523900 5974900, 7500100 5974900, "
       "7500100 5960100), (7507900 5964900, 7507900 5970100, 7516100 5970100, 7516100 5964900, "
       "7507900 5964900))"});
  const Area area = ReadArea(path);
  EXPECT_EQ(SortedNames(SheetIndex(Request(Scheme::k2000, 10000), area)),
            (std::vector<std::string>{"7.208.21", "7.208.22", "7.208.23", "7.209.21", "7.209.23",
                                      "7.210.21", "7.210.22", "7.210.23"}));
}

TEST_F(AreaFile, ShapefileInAnotherCrs) {
  // The same ring without its hole, written in the 1992 system's EPSG code.
  OGRSpatialReference from, to;
  from.importFromEPSG(2178);
  to.importFromEPSG(2180);
  from.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
  to.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
  OGRGeometry* geometry = nullptr;
  OGRGeometryFactory::createFromWkt(
      "POLYGON ((7500100 5960100, 7523900 5960100, 7523900 5974900, 7500100 5974900, "
      "7500100 5960100))",
      &from, &geometry);
  std::unique_ptr<OGRGeometry> owned(geometry);
  owned->transformTo(&to);
  char* wkt = nullptr;
  owned->exportToWkt(&wkt);
  const std::string path = Write("powiat.shp", "ESRI Shapefile", 2180, {wkt});
  CPLFree(wkt);
  EXPECT_EQ(SheetIndex(Request(Scheme::k2000, 10000), ReadArea(path)).size(), 9u);
}

TEST_F(AreaFile, UnreadableNonPolygonAndCrslessFilesAreErrors) {
  EXPECT_THROW(ReadArea((directory_ / "brak.gpkg").string()), Error);
  const std::string garbage = (directory_ / "smieci.geojson").string();
  FILE* f = std::fopen(garbage.c_str(), "w");
  std::fputs("{ to nie jest GeoJSON", f);
  std::fclose(f);
  EXPECT_THROW(ReadArea(garbage), Error);
  EXPECT_THROW(ReadArea(Write("punkty.gpkg", "GPKG", 2178, {"POINT (7500000 5960000)"})), Error);
  EXPECT_THROW(ReadArea(Write("bez_ukladu.shp", "ESRI Shapefile", 0,
                              {"POLYGON ((0 0, 1 0, 1 1, 0 1, 0 0))"})),
               Error);
  EXPECT_THROW(ReadArea(Write("pusty.gpkg", "GPKG", 2178, {})), Error);
}

}  // namespace
}  // namespace gis
