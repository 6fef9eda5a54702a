// Every output format written and read back with GDAL (layer, features, CRS,
// a geometry), once through the real ogrinfo program, and failures that leave
// nothing behind.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include "gis/sheet_gis.h"
#include "platform/output_file.h"

namespace gis {
namespace {

namespace fs = std::filesystem;

class Writing : public testing::Test {
 protected:
  void SetUp() override {
    GDALAllRegister();
    directory_ =
        fs::temp_directory_path() / ("gis_layers_" + std::to_string(::getpid()) + "_" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(directory_);
    fs::create_directories(directory_);
    for (const char* name : {"7.209.22", "7.209.23", "7.210.22", "7.210.23"}) {
      sheets_.push_back(SheetOrThrow(Scheme::k2000, name));
    }
  }
  void TearDown() override { fs::remove_all(directory_); }

  // Writes the four sheets as outlines in `system` (or the format's own).
  std::string WriteFour(const std::string& name, const std::string& driver, const CoordRef& system,
                        bool overlap = false) {
    const std::string path = (directory_ / name).string();
    const std::string chosen = driver.empty() ? DriverForPath(path) : driver;
    const CoordRef layerSystem = LayerSystemFor(chosen, system);
    LayerWriter writer(path, chosen, "arkusze", layerSystem,
                       overlap ? LayerFields::kOverlap : LayerFields::kSheets);
    const std::string source = "343.441";
    for (const Sheet& s : sheets_) {
      const std::vector<Point> outline = Outline(s, layerSystem);
      writer.Add({&s, &outline, overlap ? &source : nullptr, overlap ? 0.25 : -1});
    }
    writer.Commit();
    EXPECT_EQ(writer.count(), 4);
    return path;
  }

  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory_)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path directory_;
  std::vector<Sheet> sheets_;
};

struct FormatCase {
  const char* file;
  const char* driver;  // what GDAL reports on reading
  int epsg;            // 0: the format keeps no CRS
  int features;        // DXF: a frame and a label per sheet
  bool fields;
};

TEST_F(Writing, EveryFormatReadsBackWithCrsFieldsAndGeometry) {
  const CoordRef zone7 = *ParseCoordRef("2000:7");
  const FormatCase cases[] = {
      {"a.gpkg", "GPKG", 2178, 4, true},
      {"a.shp", "ESRI Shapefile", 2178, 4, true},
      {"a.geojson", "GeoJSON", 2178, 4, true},
      {"a.fgb", "FlatGeobuf", 2178, 4, true},
      {"a.kml", "KML", 4326, 4, true},
      {"a.dxf", "DXF", 0, 8, false},
      {"a.csv", "CSV", 0, 4, true},
  };
  for (const FormatCase& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = WriteFour(c.file, "", zone7);
    std::unique_ptr<GDALDataset> ds(
        GDALDataset::Open(path.c_str(), GDAL_OF_VECTOR, nullptr, nullptr, nullptr));
    ASSERT_TRUE(ds);
    // GDAL reads KML with whichever of its two KML drivers it has.
    EXPECT_TRUE(std::string(ds->GetDriverName()) == c.driver ||
                (std::string(c.driver) == "KML" && std::string(ds->GetDriverName()) == "LIBKML"))
        << ds->GetDriverName();
    ASSERT_EQ(ds->GetLayerCount(), 1);
    OGRLayer* layer = ds->GetLayer(0);
    EXPECT_EQ(layer->GetFeatureCount(), c.features);
    if (c.epsg != 0) {
      ASSERT_NE(layer->GetSpatialRef(), nullptr);
      OGRSpatialReference srs(*layer->GetSpatialRef());
      srs.AutoIdentifyEPSG();
      const char* code = srs.GetAuthorityCode(nullptr);
      ASSERT_NE(code, nullptr);
      EXPECT_EQ(std::stoi(code), c.epsg);
    }
    // Formats with a spatial index may reorder the features: find 7.209.22.
    // KML names a placemark by the designation.
    const char* nameField = c.epsg == 4326 ? "Name" : "godlo";
    std::unique_ptr<OGRFeature> first;
    for (auto& feature : *layer) {
      if (!c.fields || std::string(feature->GetFieldAsString(nameField)) == "7.209.22") {
        first.reset(feature.release());
        break;
      }
    }
    ASSERT_TRUE(first);
    OGREnvelope envelope;
    first->GetGeometryRef()->getEnvelope(&envelope);
    if (c.epsg == 4326) {
      // 7.209.22 lies about 53.84 N, 21.1 E.
      EXPECT_NEAR(envelope.MinY, 53.84, 0.05);
      EXPECT_NEAR(envelope.MinX, 21.12, 0.05);
    } else {
      // Easting first, the sheet's own rectangle (5000 x 8000 m).
      EXPECT_EQ(envelope.MinX, 7508000);
      EXPECT_EQ(envelope.MaxX, 7516000);
      EXPECT_EQ(envelope.MinY, 5965000);
      EXPECT_EQ(envelope.MaxY, 5970000);
    }
    if (c.fields) {
      EXPECT_STREQ(first->GetFieldAsString("uklad"), "2000");
      EXPECT_EQ(first->GetFieldAsInteger("strefa"), 7);
      EXPECT_EQ(first->GetFieldAsInteger("skala"), 10000);
      EXPECT_EQ(first->GetFieldAsDouble("xmax"), 5970000);
    }
  }
  // Nothing left of the temporary directories.
  for (const std::string& name : Files()) EXPECT_NE(name.front(), '.') << name;
}

TEST_F(Writing, DriverByNameAndOverlapFields) {
  const std::string path = WriteFour("nakladanie.dat", "GPKG", *ParseCoordRef("1992"), true);
  std::unique_ptr<GDALDataset> ds(
      GDALDataset::Open(path.c_str(), GDAL_OF_VECTOR, nullptr, nullptr, nullptr));
  ASSERT_TRUE(ds);
  std::unique_ptr<OGRFeature> first(ds->GetLayer(0)->GetNextFeature());
  EXPECT_STREQ(first->GetFieldAsString("zrodlo"), "343.441");
  EXPECT_EQ(first->GetFieldAsDouble("udzial"), 0.25);
  OGRSpatialReference srs(*ds->GetLayer(0)->GetSpatialRef());
  srs.AutoIdentifyEPSG();
  EXPECT_STREQ(srs.GetAuthorityCode(nullptr), "2180");
}

TEST_F(Writing, TheRealOgrinfoReadsTheGeoPackage) {
  if (std::system("command -v ogrinfo >/dev/null 2>&1") != 0) GTEST_SKIP() << "no ogrinfo";
  const std::string path = WriteFour("arkusze.gpkg", "", *ParseCoordRef("2000:7"));
  const std::string command = "ogrinfo -ro -so -al '" + path + "' 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string output;
  char buffer[4096];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
  EXPECT_EQ(pclose(pipe), 0) << output;
  EXPECT_NE(output.find("Layer name: arkusze"), std::string::npos) << output;
  EXPECT_NE(output.find("Feature Count: 4"), std::string::npos) << output;
  EXPECT_NE(output.find("ID[\"EPSG\",2178]"), std::string::npos) << output;
  EXPECT_NE(output.find("godlo: String"), std::string::npos) << output;
}

TEST_F(Writing, FailuresLeaveNothingBehind) {
  const CoordRef zone7 = *ParseCoordRef("2000:7");
  // A directory that is not there is a failure to write; the format is the user's error.
  EXPECT_THROW(LayerWriter((directory_ / "brak" / "a.gpkg").string(), "", "a", zone7),
               platform::OutputError);
  EXPECT_THROW(LayerWriter((directory_ / "a.xyz").string(), "", "a", zone7), Error);
  EXPECT_THROW(LayerWriter((directory_ / "a.gpkg").string(), "NieMaTakiego", "a", zone7), Error);
  {
    // Abandoned half-way (as when a later designation fails): nothing stays.
    LayerWriter writer((directory_ / "polowa.shp").string(), "", "a", zone7);
    const std::vector<Point> outline = Outline(sheets_[0], zone7);
    writer.Add({&sheets_[0], &outline});
  }
  EXPECT_TRUE(Files().empty());
  // A file already there stays as it was until the new one is complete.
  WriteFour("stary.gpkg", "", zone7);
  const auto before = fs::file_size(directory_ / "stary.gpkg");
  { LayerWriter writer((directory_ / "stary.gpkg").string(), "", "a", zone7); }
  EXPECT_EQ(fs::file_size(directory_ / "stary.gpkg"), before);
  EXPECT_EQ(Files(), (std::vector<std::string>{"stary.gpkg"}));
}

// A 1992 sheet's bounds are written in degrees (south, west, north, east), to
// the precision a 1:5000 sheet needs; it has no zone.
TEST_F(Writing, Sheet1992BoundsAreDegrees) {
  const Sheet sheet = SheetOrThrow(Scheme::k1992, "M-34-87-C-b-1-1");
  const std::string path = (directory_ / "arkusz1992.gpkg").string();
  {
    const CoordRef wgs84 = *ParseCoordRef("wgs84");
    LayerWriter writer(path, "", "arkusze", wgs84);
    const std::vector<Point> outline = Outline(sheet, wgs84);
    writer.Add({&sheet, &outline});
    writer.Commit();
  }
  std::unique_ptr<GDALDataset> dataset(
      GDALDataset::Open(path.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY));
  ASSERT_NE(dataset, nullptr);
  OGRLayer* layer = dataset->GetLayer(0);
  std::unique_ptr<OGRFeature> feature(layer->GetNextFeature());
  ASSERT_NE(feature, nullptr);
  EXPECT_TRUE(feature->IsFieldNull(feature->GetFieldIndex("strefa")));
  EXPECT_NEAR(feature->GetFieldAsDouble("xmin"), 49.479166667, 1e-9);
  EXPECT_NEAR(feature->GetFieldAsDouble("ymin"), 19.125, 1e-9);
  EXPECT_NEAR(feature->GetFieldAsDouble("xmax"), 49.5, 1e-9);
  EXPECT_NEAR(feature->GetFieldAsDouble("ymax"), 19.15625, 1e-9);
}

}  // namespace
}  // namespace gis
