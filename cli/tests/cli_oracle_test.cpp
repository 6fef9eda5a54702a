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

constexpr const char* k1992 =
    "+proj=tmerc +lat_0=0 +lon_0=19 +k=0.9993 +x_0=500000 +y_0=-5300000 +ellps=GRS80";
constexpr const char* k2000Zone7 =
    "+proj=tmerc +lat_0=0 +lon_0=21 +k=0.999923 +x_0=7500000 +y_0=0 +ellps=GRS80";
// Our projections agree with PROJ's to 0.0001 mm; the program writes 6
// decimals, so half a micrometre of rounding comes on top.
constexpr double kToleranceMetres = 0.00001;

struct Oracle {
  Oracle() : context(proj_context_create()) {}
  ~Oracle() { proj_context_destroy(context); }
  PJ* Create(const char* definition) { return proj_create(context, definition); }
  PJ_CONTEXT* context;
};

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
    std::snprintf(line, sizeof line, "%.12f %.12f\n", lat(random), lon(random));
    input += line;
    double phi = 0, lam = 0;  // the values as written
    std::sscanf(line, "%lf %lf", &phi, &lam);
    expected.push_back(
        proj_trans(projection, PJ_FWD, proj_coord(proj_torad(lam), proj_torad(phi), 0, 0)));
  }
  const cli_test::Run run = cli_test::RunProgram(
      {"transform", "--from", "wgs84", "--to", "1992", "--precision", "6"}, input);
  ASSERT_EQ(run.status, 0) << run.err;
  const auto rows = ReadRows(run.out);
  ASSERT_EQ(rows.size(), expected.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    ASSERT_EQ(rows[i].size(), 2u);
    EXPECT_NEAR(rows[i][0], expected[i].enu.n, kToleranceMetres) << i;
    EXPECT_NEAR(rows[i][1], expected[i].enu.e, kToleranceMetres) << i;
  }
  proj_destroy(projection);
}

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
    std::snprintf(line, sizeof line, "%.3f %.3f\n", x(random), y(random));
    input += line;
    double north = 0, east = 0;
    std::sscanf(line, "%lf %lf", &north, &east);
    const PJ_COORD geodetic = proj_trans(from, PJ_INV, proj_coord(east, north, 0, 0));
    expected.push_back(proj_trans(to, PJ_FWD, geodetic));
  }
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

}  // namespace
