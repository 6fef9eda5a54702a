// The program's transformations against PROJ where PROJ has the same
// operation: the 1992 and 2000 systems are transverse Mercator projections of
// GRS80, and PROJ 9's tmerc (Poder/Engsager series) is an independent oracle.
#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <proj.h>

#include "cli/tests/run_program.h"

namespace {

// PROJ definition of the 1992 system: transverse Mercator on GRS80 about meridian 19° with scale
// 0.9993, false easting 500000 m and false northing −5300000 m. Its inputs are radians.
constexpr const char* k1992 =
    "+proj=tmerc +lat_0=0 +lon_0=19 +k=0.9993 +x_0=500000 +y_0=-5300000 +ellps=GRS80";
// Zone 7 of the 2000 system about meridian 21°; the false easting of 7500000 m puts its eastings
// near 7.5 million, which is why DegreesAtFullPrecision draws y from 7400000 to 7600000.
constexpr const char* k2000Zone7 =
    "+proj=tmerc +lat_0=0 +lon_0=21 +k=0.999923 +x_0=7500000 +y_0=0 +ellps=GRS80";
// Our projections agree with PROJ's to 0.0001 mm; the program writes 6
// decimals, so half a micrometre of rounding comes on top.
constexpr double kToleranceMetres = 0.00001;

// Owns one PROJ context for a test's lifetime. Every PJ from Create belongs to it, so each test
// destroys its PJ objects before the Oracle goes out of scope.
struct Oracle {
  Oracle() : context(proj_context_create()) {}
  ~Oracle() { proj_context_destroy(context); }
  PJ* Create(const char* definition) { return proj_create(context, definition); }
  PJ_CONTEXT* context;
};

// Splits the program's output into lines and each line into whitespace-separated numbers, so tabs
// separate fields too. A row ends at the first token that is not a number, and an empty line gives
// an empty row that is still kept, so row count equals line count.
std::vector<std::vector<double>> ReadRows(const std::string& text) {
  std::vector<std::vector<double>> rows;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::vector<double> row;
    double value;
    while (fields >> value) row.push_back(value);
    rows.push_back(row);
  }
  return rows;
}

// 2000 points from a fixed seed, so every run checks the same inputs; the ranges keep latitude
// within 49°–54.9° and longitude within 14.1°–24.2°.
TEST(ProgramAgainstProj, Wgs84To1992) {
  Oracle oracle;
  PJ* projection = oracle.Create(k1992);
  ASSERT_NE(projection, nullptr);
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> lat(49.0, 54.9), lon(14.1, 24.2);
  std::string input;
  std::vector<PJ_COORD> expected;
  for (int i = 0; i < 2000; ++i) {
    char line[64];
    // The program reads latitude first. The line is re-read with sscanf so PROJ gets exactly the
    // 12-decimal values the program parses, not the unrounded random draws.
    std::snprintf(line, sizeof line, "%.12f %.12f\n", lat(random), lon(random));
    input += line;
    double phi = 0, lam = 0;  // the values as written
    std::sscanf(line, "%lf %lf", &phi, &lam);
    // A +proj pipeline takes longitude, latitude in radians and returns easting in enu.e and
    // northing in enu.n.
    expected.push_back(
        proj_trans(projection, PJ_FWD, proj_coord(proj_torad(lam), proj_torad(phi), 0, 0)));
  }
  // The program writes northing, then easting, so column 0 is compared with enu.n and column 1
  // with enu.e.
  const cli_test::Run run = cli_test::RunProgram(
      {"transform", "--from", "wgs84", "--to", "1992", "--precision", "6"}, input);
  ASSERT_EQ(run.status, 0) << run.err;
  const auto rows = ReadRows(run.out);
  ASSERT_EQ(rows.size(), expected.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // Only two numbers per row: no height was given, so none comes out.
    ASSERT_EQ(rows[i].size(), 2u);
    EXPECT_NEAR(rows[i][0], expected[i].enu.n, kToleranceMetres) << i;
    EXPECT_NEAR(rows[i][1], expected[i].enu.e, kToleranceMetres) << i;
  }
  proj_destroy(projection);
}

// The oracle chains PROJ's 1992 inverse into the zone 7 forward projection, while the program does
// the whole step in one command.
TEST(ProgramAgainstProj, From1992To2000Zone7) {
  Oracle oracle;
  PJ* from = oracle.Create(k1992);
  PJ* to = oracle.Create(k2000Zone7);
  ASSERT_NE(from, nullptr);
  ASSERT_NE(to, nullptr);
  std::mt19937_64 random(8);
  // The working area of zone 7: 19.5° to 22.5° E.
  std::uniform_real_distribution<double> x(150000, 780000), y(540000, 750000);
  std::string input;
  std::vector<PJ_COORD> expected;
  for (int i = 0; i < 2000; ++i) {
    char line[64];
    // Northing x is written first, then easting y, with 3 decimals; expected values use the
    // re-read, rounded numbers.
    std::snprintf(line, sizeof line, "%.3f %.3f\n", x(random), y(random));
    input += line;
    double north = 0, east = 0;
    std::sscanf(line, "%lf %lf", &north, &east);
    // The inverse returns radians, which feed straight into the zone 7 forward projection with no
    // conversion.
    const PJ_COORD geodetic = proj_trans(from, PJ_INV, proj_coord(east, north, 0, 0));
    expected.push_back(proj_trans(to, PJ_FWD, geodetic));
  }
  // The systems are named by code here ("2180", "EPSG:2178"), so this also checks that these names
  // select the same projections as k1992 and k2000Zone7.
  const cli_test::Run run = cli_test::RunProgram(
      {"transform", "--from", "2180", "--to", "EPSG:2178", "--precision", "6"}, input);
  ASSERT_EQ(run.status, 0) << run.err;
  const auto rows = ReadRows(run.out);
  ASSERT_EQ(rows.size(), expected.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    ASSERT_EQ(rows[i].size(), 2u);
    EXPECT_NEAR(rows[i][0], expected[i].enu.n, kToleranceMetres) << i;
    EXPECT_NEAR(rows[i][1], expected[i].enu.e, kToleranceMetres) << i;
  }
  proj_destroy(from);
  proj_destroy(to);
}

// Geodetic results at full precision: the inverse projections against PROJ's
// within 1e-9 degrees (0.1 mm), where the packed D.MMSS form would be up to a
// millisecond of arc (3 cm) off, always to the north-east.
TEST(ProgramAgainstProj, DegreesAtFullPrecision) {
  Oracle oracle;
  struct Case {
    const char* from;
    const char* definition;
    double x0, x1, y0, y1;
  };
  // Each case gives the program's name for the system, its PROJ definition, and the ranges of
  // northing x and easting y to draw from.
  const Case cases[] = {
      {"1992", k1992, 150000, 780000, 170000, 860000},
      {"2000:7", k2000Zone7, 5450000, 6050000, 7400000, 7600000},
  };
  std::mt19937_64 random(9);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    PJ* projection = oracle.Create(c.definition);
    ASSERT_NE(projection, nullptr);
    std::uniform_real_distribution<double> x(c.x0, c.x1), y(c.y0, c.y1);
    std::string input;
    std::vector<PJ_COORD> expected;
    for (int i = 0; i < 1000; ++i) {
      char line[64];
      std::snprintf(line, sizeof line, "%.4f %.4f\n", x(random), y(random));
      input += line;
      double north = 0, east = 0;
      std::sscanf(line, "%lf %lf", &north, &east);
      // The inverse gives lp.phi and lp.lam in radians; proj_todeg converts them only when the
      // results are compared.
      expected.push_back(proj_trans(projection, PJ_INV, proj_coord(east, north, 0, 0)));
    }
    // Twelve decimals, so the 1e-9 degree tolerance is not eaten by output rounding.
    const cli_test::Run run = cli_test::RunProgram(
        {"transform", "--from", c.from, "--to", "wgs84", "--precision", "12"}, input);
    ASSERT_EQ(run.status, 0) << run.err;
    const auto rows = ReadRows(run.out);
    ASSERT_EQ(rows.size(), expected.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
      ASSERT_EQ(rows[i].size(), 2u);  // no height was given: none comes out
      EXPECT_NEAR(rows[i][0], proj_todeg(expected[i].lp.phi), 1e-9) << i;
      EXPECT_NEAR(rows[i][1], proj_todeg(expected[i].lp.lam), 1e-9) << i;
    }
    proj_destroy(projection);
  }
}

// The 1942 strips against PROJ's definitions of the same EPSG codes: the
// 6° zones on 15° and 21° E and the 3° strips on 15°, 18°, 21°, 24° E, each
// within its width of the central meridian (our series agree with the exact
// projection within 0.021 mm up to 3° from it).
TEST(ProgramAgainstProj, Strips1942AgainstTheirEpsgDefinitions) {
  Oracle oracle;
  struct Strip {
    const char* name;
    const char* epsg;
    double meridian, half_width;
  };
  // Each strip gives the program's name, the EPSG code of the same system, its central meridian
  // and half its width; longitudes are drawn within that width.
  const Strip strips[] = {
      {"1942-6:15", "EPSG:3333", 15, 3},   {"1942-6:21", "EPSG:3334", 21, 3},
      {"1942-3:15", "EPSG:3329", 15, 1.5}, {"1942-3:18", "EPSG:3330", 18, 1.5},
      {"1942-3:21", "EPSG:3331", 21, 1.5}, {"1942-3:24", "EPSG:3332", 24, 1.5},
  };
  std::mt19937_64 random(10);
  for (const Strip& strip : strips) {
    SCOPED_TRACE(strip.name);
    // A CRS-to-CRS operation from EPSG:4179 to the strip. After normalizing for visualization it
    // takes longitude, latitude in degrees and returns x as easting and y as northing, unlike the
    // +proj objects above, which take radians.
    PJ* raw = proj_create_crs_to_crs(oracle.context, "EPSG:4179", strip.epsg, nullptr);
    ASSERT_NE(raw, nullptr);
    PJ* projection = proj_normalize_for_visualization(oracle.context, raw);
    // The normalized object is a separate PJ, so the raw one can go at once.
    proj_destroy(raw);
    std::uniform_real_distribution<double> lat(49.0, 55.0),
        lon(strip.meridian - strip.half_width, strip.meridian + strip.half_width);
    std::string input;
    std::vector<PJ_COORD> expected;
    for (int i = 0; i < 500; ++i) {
      char line[64];
      std::snprintf(line, sizeof line, "%.10f %.10f\n", lat(random), lon(random));
      input += line;
      double phi = 0, lam = 0;
      std::sscanf(line, "%lf %lf", &phi, &lam);
      // Degrees go in directly here: no proj_torad, because of the normalized axis order and
      // units.
      expected.push_back(proj_trans(projection, PJ_FWD, proj_coord(lam, phi, 0, 0)));
    }
    const cli_test::Run run = cli_test::RunProgram(
        {"transform", "--from", "krasovsky", "--to", strip.name, "--precision", "6"}, input);
    ASSERT_EQ(run.status, 0) << run.err;
    const auto rows = ReadRows(run.out);
    ASSERT_EQ(rows.size(), expected.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
      ASSERT_EQ(rows[i].size(), 2u);
      // A tolerance of 0.05 mm covers the series' agreement within 0.021 mm plus the half
      // micrometre of 6-decimal rounding.
      EXPECT_NEAR(rows[i][0], expected[i].xy.y, 0.00005) << i;
      EXPECT_NEAR(rows[i][1], expected[i].xy.x, 0.00005) << i;
    }
    proj_destroy(projection);
  }
}

// From one 1942 strip to another through the Krasovsky ellipsoid, against
// PROJ's EPSG:3330 -> EPSG:3331.
TEST(ProgramAgainstProj, StripToStrip1942) {
  Oracle oracle;
  PJ* raw = proj_create_crs_to_crs(oracle.context, "EPSG:3330", "EPSG:3331", nullptr);
  ASSERT_NE(raw, nullptr);
  PJ* operation = proj_normalize_for_visualization(oracle.context, raw);
  proj_destroy(raw);
  // to18 only makes the input points: random geodetic points projected into the 18° strip.
  PJ* raw_geodetic = proj_create_crs_to_crs(oracle.context, "EPSG:4179", "EPSG:3330", nullptr);
  PJ* to18 = proj_normalize_for_visualization(oracle.context, raw_geodetic);
  proj_destroy(raw_geodetic);
  std::mt19937_64 random(11);
  // Longitudes from 19° to 20° lie between the two strips' meridians, so the points fall within
  // both strips.
  std::uniform_real_distribution<double> lat(49.0, 55.0), lon(19.0, 20.0);
  std::string input;
  std::vector<PJ_COORD> expected;
  for (int i = 0; i < 500; ++i) {
    const PJ_COORD plane = proj_trans(to18, PJ_FWD, proj_coord(lon(random), lat(random), 0, 0));
    char line[64];
    // Northing first, as the program reads; the 4-decimal text is re-read so the oracle starts
    // from the same rounded values.
    std::snprintf(line, sizeof line, "%.4f %.4f\n", plane.xy.y, plane.xy.x);
    input += line;
    double north = 0, east = 0;
    std::sscanf(line, "%lf %lf", &north, &east);
    // The normalized 3330→3331 operation takes easting, northing and returns x as easting and y as
    // northing.
    expected.push_back(proj_trans(operation, PJ_FWD, proj_coord(east, north, 0, 0)));
  }
  const cli_test::Run run = cli_test::RunProgram(
      {"transform", "--from", "1942-3:18", "--to", "1942-3:21", "--precision", "6"}, input);
  ASSERT_EQ(run.status, 0) << run.err;
  const auto rows = ReadRows(run.out);
  ASSERT_EQ(rows.size(), expected.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    ASSERT_EQ(rows[i].size(), 2u);
    EXPECT_NEAR(rows[i][0], expected[i].xy.y, 0.0001) << i;
    EXPECT_NEAR(rows[i][1], expected[i].xy.x, 0.0001) << i;
  }
  proj_destroy(operation);
  proj_destroy(to18);
}

}  // namespace
