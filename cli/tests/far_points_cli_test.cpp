// Results that must never only look right, through the program as a user runs
// it: points beyond what a system holds, the 1965 refinement far from a
// zone's origin, sheets that cannot be carried, families across 180 degrees,
// boxes and areas far larger than a scheme, the CRS of layers in systems
// without an EPSG code and formats that cannot hold sheets.
#include <gtest/gtest.h>

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cli/tests/run_program.h"

namespace {

using cli_test::RunProgram;
using cli_test::TempDir;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::istringstream in(line);
  for (std::string field; std::getline(in, field, '\t');) fields.push_back(field);
  return fields;
}

// Arguments, standard input, the exit status and texts the output and the
// errors must hold ("" for none).
struct Case {
  std::vector<std::string> args;
  std::string input;
  int status;
  std::string out;
  std::string err;
};

void Check(const Case& c) {
  std::string joined;
  for (const std::string& arg : c.args) joined += arg + ' ';
  SCOPED_TRACE(joined);
  const auto run = RunProgram(c.args, c.input);
  EXPECT_EQ(run.status, c.status) << run.err;
  EXPECT_NE(run.out.find(c.out), std::string::npos) << run.out;
  EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("TopologyException"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("vector::"), std::string::npos) << run.err;
}

const char kRange[] = "współrzędne geograficzne poza zakresem";
const char kZone2000[] = "punkt poza strefami 5-8 układu 2000";
const char kEasting2000[] = "współrzędna Y wychodzi poza pas strefy układu 2000";
const char kZone1[] = "punkt poza obszarem strefy 1 układu 1965";
const char kZone5[] = "punkt poza obszarem strefy 5 układu 1965";

TEST(FarPointsCli, TransformRefusesWhatNoSystemHolds) {
  const Case cases[] = {
      {{"transform", "--from", "wgs84", "--to", "1992", "412 19"}, "", 1, "", kRange},
      {{"transform", "--from", "wgs84", "--to", "1992", "91 21"}, "", 1, "", kRange},
      {{"transform", "--from", "wgs84", "--to", "1992", "-1e308 19"}, "", 1, "", kRange},
      {{"transform", "--from", "wgs84", "--to", "2000", "52 -181"}, "", 1, "", kRange},
      // The program's own chain (the 1965 steps without the refinement) refuses alike.
      {{"transform", "--from", "wgs84", "--to", "1965:1", "--no-refine", "91 21"},
       "",
       1,
       "",
       kRange},
      {{"transform", "--from", "wgs84", "--to", "1992", "52 19"},
       "",
       0,
       "459309.209\t500000.000",
       ""},
      {{"transform", "--from", "wgs84", "--to", "2000", "52 100"}, "", 1, "", kZone2000},
      {{"transform", "--from", "2000", "--to", "wgs84", "5762899.772 4500000"},
       "",
       1,
       "",
       kZone2000},
      {{"transform", "--from", "wgs84", "--to", "2000:7", "52 30"}, "", 1, "", kEasting2000},
      {{"transform", "--from", "wgs84", "--to", "2000:7", "52 21"},
       "",
       0,
       "5762899.772\t7500000.000",
       ""},
      {{"transform", "--from", "1965:1", "--to", "wgs84", "5640000 4352000"}, "", 1, "", kZone1},
      {{"transform", "--from", "1965:1", "--to", "wgs84", "--refine", "5640000 4352000"},
       "",
       1,
       "",
       kZone1},
      {{"transform", "--from", "1965:1", "--to", "wgs84", "--no-refine", "5640000 4352000"},
       "",
       0,
       "52.10712",
       ""},
      {{"transform", "--from", "wgs84", "--to", "1965:1", "52.1 16.9"}, "", 1, "", kZone1},
      {{"transform", "--from", "1965:5", "--to", "wgs84", "600000 200000"}, "", 1, "", kZone5},
      {{"transform", "--from", "1965:5", "--to", "1992", "900000 200000"}, "", 0, "", ""},
      // A good line after a refused one is still converted.
      {{"transform", "--from", "wgs84", "--to", "1992"},
       "91 21\n52 19\n",
       1,
       "459309.209 500000.000",
       kRange},
  };
  for (const Case& c : cases) Check(c);
}

TEST(FarPointsCli, The1992InverseGivesLongitudesAsProjDoes) {
  // PROJ: 16000000 600000 in EPSG:2180 is -11.853010564 -161.918363676.
  const auto run = RunProgram({"transform", "--from", "1992", "--to", "wgs84", "16000000 600000"});
  EXPECT_EQ(run.status, 0) << run.err;
  const auto fields = Fields(Lines(run.out).at(0));
  EXPECT_NEAR(std::stod(fields.at(0)), -11.853010564, 1e-6);
  EXPECT_NEAR(std::stod(fields.at(1)), -161.918363676, 1e-6);
}

TEST(FarPointsCli, SheetsThatCannotBeCarriedAreLineErrors) {
  const Case cases[] = {
      // Far sheets into zone 1: each a line error naming the zone, the batch goes on.
      {{"outline", "--to", "1965:1"},
       "M-34-87\nI-50-36-D\n",
       1,
       "M-34-87\t",
       "wiersz 2: \"I-50-36-D\""},
      {{"outline", "--to", "1965:1"}, "I-50-36-D\n343.441\n", 1, "343.441\t", kZone1},
      // A sheet of zone 1 beyond its tables' area, in WGS84 degrees.
      {{"outline", "--to", "wgs84", "100"}, "", 1, "", kZone1},
      {{"outline", "--to", "wgs84", "--no-refine", "100"}, "", 0, "POLYGON", ""},
      // Overlap of a sheet partly beyond the area: said, no shares printed.
      {{"overlap", "--to-scheme", "1992", "--to-scale", "100000", "--min-share", "0", "100"},
       "",
       1,
       "",
       "wiersz 1"},
      // Overlap of a sheet inside: shares printed.
      {{"overlap", "--to-scheme", "2000", "--to-scale", "10000", "--min-share", "0", "155"},
       "",
       0,
       "155\t",
       ""},
  };
  for (const Case& c : cases) Check(c);
  // No output line is ever half written.
  const auto run = RunProgram({"outline", "--to", "1965:1"}, "I-50-36-D\nL-34-1\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
}

TEST(FarPointsCli, OverlapSharesOfEveryWrittenSheetAddUpToOne) {
  // The 1965 1:100 000 sheets of zone 1 against the 1992 sheets of 1:100 000:
  // each sheet either fails as a line or has shares that add up to 1.
  std::string input;
  for (int row = 0; row <= 9; ++row) {
    for (int column = 0; column <= 9; column += 3) {
      input += "1" + std::to_string(row) + std::to_string(column) + "\n";
    }
  }
  const auto run = RunProgram(
      {"overlap", "--to-scheme", "1992", "--to-scale", "100000", "--min-share", "0"}, input);
  std::map<std::string, double> sums;
  for (const std::string& line : Lines(run.out)) {
    const auto fields = Fields(line);
    ASSERT_EQ(fields.size(), 7u) << line;
    sums[fields[0]] += std::stod(fields[6]);
  }
  EXPECT_FALSE(sums.empty());
  for (const auto& [sheet, sum] : sums) EXPECT_NEAR(sum, 1, 1e-4) << sheet;
  EXPECT_EQ(run.status, sums.size() == 40 ? 0 : 1) << run.err;
}

TEST(FarPointsCli, FamiliesAcross180DegreesAndAtTheGridsEnd) {
  auto run = RunProgram({"family", "V-60"});
  EXPECT_EQ(run.status, 0) << run.err;
  std::map<std::string, std::string> neighbours;
  for (const std::string& line : Lines(run.out)) {
    const auto fields = Fields(line);
    if (fields.at(1).rfind("sąsiad ", 0) == 0) {
      EXPECT_TRUE(neighbours.emplace(fields[1], fields[2]).second) << "twice: " << fields[1];
    }
  }
  const std::map<std::string, std::string> expected = {{"sąsiad E", "V-1"},
                                                       {"sąsiad SE", "U-1"},
                                                       {"sąsiad S", "U-60"},
                                                       {"sąsiad SW", "U-59"},
                                                       {"sąsiad W", "V-59"}};
  EXPECT_EQ(neighbours, expected);

  run = RunProgram({"family", "A-1-1-A-a-1-1"});
  EXPECT_EQ(run.status, 0) << run.err;
  for (const std::string& line : Lines(run.out)) {
    const auto fields = Fields(line);
    // West of column 1 lies column 60, across 180 degrees.
    if (fields.at(2).rfind("A-60", 0) == 0 || fields.at(2).rfind("B-60", 0) == 0) {
      EXPECT_NE(fields[1].back(), 'E') << line;
      EXPECT_EQ(fields[1].back(), 'W') << line;
    }
  }

  run = RunProgram({"family", "8.999.83"});
  EXPECT_EQ(run.status, 0) << run.err;
  for (const std::string& line : Lines(run.out)) {
    EXPECT_FALSE(Fields(line).at(2).empty()) << line;
  }
}

TEST(FarPointsCli, LargeBoxesAndAreasAreClippedOrRefusedQuickly) {
  TempDir dir;
  // A WGS84 file whose coordinates are 1992 metres: refused before any work.
  const auto wrong = dir / "wrong.geojson";
  cli_test::WriteFile(
      wrong, R"({"type":"FeatureCollection","features":[{"type":"Feature","properties":{},)"
             R"("geometry":{"type":"Polygon","coordinates":[[[500000,300000],[700000,300000],)"
             R"([700000,700000],[500000,700000],[500000,300000]]]}}]})");
  const Case cases[] = {
      {{"grid", "--scheme", "2000", "--scale", "10000", "--bbox", "45,10,90,30", "--bbox-system",
        "wgs84"},
       "",
       0,
       "5.",
       ""},
      {{"grid", "--scheme", "1965", "--scale", "10000", "--bbox", "45,5,56,30", "--bbox-system",
        "wgs84"},
       "",
       0,
       ".",
       ""},
      {{"grid", "--scheme", "1965", "--zone", "1", "--scale", "10000", "--bbox", "49,14,55,24.2",
        "--bbox-system", "wgs84"},
       "",
       0,
       "1",
       ""},
      // Nothing of the scheme there: said on standard error, not an error.
      {{"grid", "--scheme", "2000", "--scale", "10000", "--bbox", "0,-10,10,0", "--bbox-system",
        "wgs84"},
       "",
       0,
       "",
       "brak arkuszy"},
      {{"grid", "--scheme", "2000", "--scale", "10000", "--area", wrong.string()},
       "",
       2,
       "",
       "czy plik ma właściwy układ współrzędnych"},
  };
  for (const Case& c : cases) Check(c);
  // Every sheet of zone 1 listed lies where its tables hold.
  const auto run = RunProgram({"grid", "--scheme", "1965", "--zone", "1", "--scale", "100000",
                               "--bbox", "49,14,55,24.2", "--bbox-system", "wgs84"});
  ASSERT_EQ(run.status, 0) << run.err;
  for (const std::string& line : Lines(run.out)) {
    const auto fields = Fields(line);
    const double X = (std::stod(fields.at(1)) + std::stod(fields.at(3))) / 2;
    const double Y = (std::stod(fields.at(2)) + std::stod(fields.at(4))) / 2;
    // A sheet's centre lies within its half-diagonal of the 215 km disc.
    EXPECT_LT(std::hypot(X - 5467000, Y - 4637000), 215000 + 38000) << line;
  }
}

// The 1942 strips carry their published definitions; the local system, which
// no projection describes, a local metric CRS; none is written as geographic.
TEST(FarPointsCli, LayersOfThe1942StripsAndTheLocalSystemDeclareTheirProjectedCrs) {
  GDALAllRegister();
  TempDir dir;
  struct Layer {
    const char* to;
    const char* projection;  // nullptr: a local CRS
    double meridian;
    double falseEasting;
  };
  int written = 0;
  for (const Layer& layer :
       {Layer{"1942-3:18", "Transverse_Mercator", 18, 6500000},
        Layer{"1942-3:24", "Transverse_Mercator", 24, 8500000}, Layer{"local", nullptr, 0, 0}}) {
    SCOPED_TRACE(layer.to);
    const auto path = (dir / ("e" + std::to_string(++written) + ".gpkg")).string();
    const auto run = RunProgram({"outline", "343.441", "--to", layer.to, "-o", path});
    ASSERT_EQ(run.status, 0) << run.err;
    std::unique_ptr<GDALDataset> dataset(
        GDALDataset::Open(path.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY));
    ASSERT_TRUE(dataset);
    const OGRSpatialReference* srs = dataset->GetLayer(0)->GetSpatialRef();
    ASSERT_NE(srs, nullptr);
    EXPECT_FALSE(srs->IsGeographic());
    if (layer.projection) {
      EXPECT_TRUE(srs->IsProjected());
      EXPECT_STREQ(srs->GetAttrValue("PROJECTION"), layer.projection);
      EXPECT_EQ(srs->GetProjParm(SRS_PP_CENTRAL_MERIDIAN), layer.meridian);
      EXPECT_EQ(srs->GetProjParm(SRS_PP_FALSE_EASTING), layer.falseEasting);
      EXPECT_EQ(srs->GetProjParm(SRS_PP_SCALE_FACTOR), 1);
      // Its datum is Krasovsky's.
      EXPECT_NEAR(srs->GetSemiMajor(), 6378245, 1e-6);
    } else {
      EXPECT_TRUE(srs->IsLocal());
    }
  }
}

TEST(FarPointsCli, FormatsThatWriteNoFileOrHoldNoPolygonsAreUsageErrors) {
  TempDir dir;
  const Case cases[] = {
      {{"outline", "343.441", "--format", "Memory", "-o", (dir / "m.gpkg").string()},
       "",
       2,
       "",
       "nie zapisuje pliku"},
      {{"outline", "343.441", "--format", "GPX", "-o", (dir / "m.gpx").string()},
       "",
       2,
       "",
       "nie przechowuje wielokątów"},
      {{"grid", "--scheme", "2000", "--scale", "10000", "--bbox", "52,20,52.3,21", "--bbox-system",
        "wgs84", "--format", "GPX", "-o", (dir / "g.gpx").string()},
       "",
       2,
       "",
       "nie przechowuje wielokątów"},
      {{"outline", "343.441", "--format", "GeoJSON", "-o", (dir / "ok.json").string()},
       "",
       0,
       "",
       ""},
  };
  for (const Case& c : cases) Check(c);
  EXPECT_FALSE(std::filesystem::exists(dir / "m.gpkg"));
  EXPECT_FALSE(std::filesystem::exists(dir / "m.gpx"));
  EXPECT_TRUE(std::filesystem::exists(dir / "ok.json"));
}

}  // namespace
