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

// The zone of an area of another system is the operations layer's zone of a
// point inside it: a box about central Warsaw is in zone 2 (EPSG's areas of
// zones 1 and 2 hold it, zone 2's origin is nearer), though both grids hold
// all of it; the sheets of a point of it come from that zone. An area in a
// 1965 zone keeps the rule of the largest share.
TEST(SheetIndex, TheZoneOfAnAreaIsTheZoneOfAPointInside) {
  const CoordRef wgs84{zazozo::csWgs84Geodetic};
  const struct {
    double south, west, north, east;
    std::int32_t zone;
  } cases[] = {
      {52.20, 20.98, 52.26, 21.05, 2},  // Warsaw
      {54.33, 18.60, 54.38, 18.70, 3},  // Gdańsk
      {50.24, 18.98, 50.28, 19.06, 5},  // Katowice
      {53.00, 18.55, 53.03, 18.65, 3},  // Toruń
  };
  for (const auto& c : cases) {
    const Zone1965Choice choice = Zone1965ForArea(BoxArea(wgs84, c.south, c.west, c.north, c.east));
    EXPECT_EQ(choice.zone, c.zone) << c.south;
    EXPECT_NEAR(choice.share, 1.0, 1e-9) << c.south;
    EXPECT_EQ(Zone1965Of(wgs84, {(c.south + c.north) / 2, (c.west + c.east) / 2}), c.zone);
  }
  // Central Warsaw as zone 2's numbers: both grids hold it wholly, the lower zone.
  const CoordRef zone2{zazozo::cs1965, 2};
  EXPECT_EQ(Zone1965ForArea(BoxArea(zone2, 5715000, 4565000, 5725000, 4575000)).zone, 1);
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

std::unique_ptr<OGRGeometry> Wkt(const char* wkt) {
  OGRGeometry* geometry = nullptr;
  EXPECT_EQ(OGRGeometryFactory::createFromWkt(wkt, nullptr, &geometry), OGRERR_NONE) << wkt;
  return std::unique_ptr<OGRGeometry>(geometry);
}

// Areas a caller gives as geometries: what is wrong with them refused in
// Polish, what can be mended mended.
TEST(AreaOf, MendsRingsAndRefusesWhatIsNoArea) {
  const CoordRef wgs84{zazozo::csWgs84Geodetic};
  // A ring crossing itself (a bow tie) over 7.209.22's middle: GEOS makes
  // two triangles of it, both inside the sheet.
  const Area bowTie = AreaOf(
      kZone7, Wkt("POLYGON ((7510000 5966000, 7514000 5969000, 7514000 5966000, 7510000 5969000, "
                  "7510000 5966000))"));
  EXPECT_EQ(SortedNames(SheetIndex(Request(Scheme::k2000, 10000), bowTie)),
            (std::vector<std::string>{"7.209.22"}));
  struct Refusal {
    const char* name;
    CoordRef system;
    const char* wkt;
  };
  const Refusal refusals[] = {
      {"a point", kZone7, "POINT (7510000 5966000)"},
      {"a line", kZone7, "LINESTRING (7510000 5966000, 7514000 5969000)"},
      {"empty", kZone7, "POLYGON EMPTY"},
      {"no area", kZone7, "POLYGON ((7510000 5966000, 7514000 5969000, 7510000 5966000))"},
      {"metres given as degrees", wgs84,
       "POLYGON ((500000 600000, 510000 600000, 510000 610000, 500000 600000))"},
      {"beyond any plane", kZone7, "POLYGON ((0 0, 1e9 0, 1e9 1e9, 0 0))"},
      {"a plane area wider than a box may be", kZone7, "POLYGON ((0 0, 9e7 0, 9e7 1, 0 1, 0 0))"},
      {"not finite", kZone7, "POLYGON ((0 0, 1 0, 1 nan, 0 0))"},
  };
  for (const Refusal& c : refusals) {
    std::unique_ptr<OGRGeometry> geometry;
    OGRGeometry* parsed = nullptr;
    if (OGRGeometryFactory::createFromWkt(c.wkt, nullptr, &parsed) == OGRERR_NONE) {
      geometry.reset(parsed);
    }
    EXPECT_THROW(AreaOf(c.system, std::move(geometry)), Error) << c.name;
  }
  const CoordRef xyz{zazozo::csWgs84Geocentric};
  EXPECT_THROW(AreaOf(xyz, Wkt("POLYGON ((0 0, 1 0, 1 1, 0 0))")), Error);
}

TEST(AreaOf, UnclosedRingIsClosed) {
  auto ring = std::make_unique<OGRLinearRing>();
  ring->addPoint(7508000, 5965000);
  ring->addPoint(7516000, 5965000);
  ring->addPoint(7516000, 5970000);
  ring->addPoint(7508000, 5970000);  // not back at the start
  auto polygon = std::make_unique<OGRPolygon>();
  polygon->addRingDirectly(ring.release());
  const Area area = AreaOf(kZone7, std::move(polygon));
  EXPECT_EQ(SortedNames(SheetIndex(Request(Scheme::k2000, 10000), area)),
            (std::vector<std::string>{"7.209.22"}));
}

// A long index can be stopped, and bounded before its sheets are listed.
TEST(SheetIndex, InterruptedAndBounded) {
  const Area poland = BoxArea(CoordRef{zazozo::csWgs84Geodetic}, 49, 14, 55, 24.2);
  IndexRequest request = Request(Scheme::k2000, 500);
  int asked = 0;
  request.interrupted = [&] { return ++asked >= 2; };
  std::size_t given = 0;
  EXPECT_THROW(SheetIndex(request, poland, [&](const Sheet&) { ++given; }), Interrupted);
  EXPECT_GE(asked, 2);

  // A whole 1:1 000 000 sheet of the 1992 scheme at 1:10 000 is 9 216
  // sheets: a bound below that is refused before any of them is listed.
  const Area m34 = BoxArea(CoordRef{zazozo::csWgs84Geodetic}, 48, 18, 52, 24);
  IndexRequest bounded = Request(Scheme::k1992, 10000);
  bounded.maxSheets = 9215;
  given = 0;
  EXPECT_THROW(SheetIndex(bounded, m34, [&](const Sheet&) { ++given; }), TooManySheets);
  EXPECT_EQ(given, 0u);
  bounded.maxSheets = 9216;
  EXPECT_EQ(SheetIndex(bounded, m34).size(), 9216u);
  // Sheets tested one by one stop at the bound too.
  IndexRequest partly = Request(Scheme::k2000, 10000);
  partly.maxSheets = 3;
  const Area box = BoxArea(kZone7, 5965000, 7508000, 5975000, 7524000);  // four sheets
  EXPECT_THROW(SheetIndex(partly, box), Error);
  partly.maxSheets = 4;
  EXPECT_EQ(SheetIndex(partly, box).size(), 4u);
}

// An overlap bounded by its count before any share is measured.
TEST(Overlap, BoundedBeforeTheShares) {
  IndexRequest request = Request(Scheme::k2000, 500);
  request.maxSheets = 100;
  const Sheet source = SheetOrThrow(Scheme::k1992, "N-34-139-A");
  EXPECT_THROW(Overlap(source, request, 0), TooManySheets);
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

TEST_F(AreaFile, PolygonEqualToASheetGivesThatSheetAlone) {
  // 7.209.22 exactly, in its zone's EPSG system: read in degrees and carried
  // back into the zone's plane its edges move by roundings, and the
  // neighbours they now brush are no sheets of the area.
  const std::string path =
      Write("arkusz.geojson", "GeoJSON", 2178,
            {"POLYGON ((7508000 5965000, 7516000 5965000, 7516000 5970000, 7508000 5970000, "
             "7508000 5965000))"});
  EXPECT_EQ(SortedNames(SheetIndex(Request(Scheme::k2000, 10000), ReadArea(path))),
            (std::vector<std::string>{"7.209.22"}));
  // Its outline drawn in degrees (within the outlines' tolerance of the true
  // edges), and a 1992 sheet's outline drawn in the 1992 plane.
  const std::pair<Scheme, const char*> sheets[] = {{Scheme::k2000, "7.209.22"},
                                                   {Scheme::k1992, "M-34-64-A-c-3"}};
  for (const auto& [scheme, designation] : sheets) {
    const Sheet sheet = SheetOrThrow(scheme, designation);
    for (const char* system : {"wgs84", "1992", "2000:7"}) {
      const CoordRef ref = *ParseCoordRef(system);
      auto ring = std::make_unique<OGRLinearRing>();
      for (const Point& p : Outline(sheet, ref)) ring->addPoint(p.b, p.a);
      auto polygon = std::make_unique<OGRPolygon>();
      polygon->addRingDirectly(ring.release());
      const Area area = AreaOf(ref, std::move(polygon));
      EXPECT_EQ(SortedNames(SheetIndex(Request(sheet.scheme, sheet.scale), area)),
                (std::vector<std::string>{sheet.designation}))
          << designation << " drawn in " << system;
    }
  }
}

TEST_F(AreaFile, ARingThatCrossesItselfIsMendedAsAGeometryIs) {
  // A bow tie over 7.209.22's middle, as a file and as a geometry: the same
  // sheets, the same 1965 zone.
  const char* wkt =
      "POLYGON ((7510000 5966000, 7514000 5969000, 7514000 5966000, 7510000 5969000, "
      "7510000 5966000))";
  const Area fromFile = ReadArea(Write("kokarda.gpkg", "GPKG", 2178, {wkt}));
  const Area given = AreaOf(kZone7, Wkt(wkt));
  EXPECT_EQ(SortedNames(SheetIndex(Request(Scheme::k2000, 10000), fromFile)),
            (std::vector<std::string>{"7.209.22"}));
  EXPECT_EQ(SortedNames(SheetIndex(Request(Scheme::k2000, 2000), fromFile)),
            SortedNames(SheetIndex(Request(Scheme::k2000, 2000), given)));
  EXPECT_EQ(Zone1965ForArea(fromFile).zone, Zone1965ForArea(given).zone);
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
