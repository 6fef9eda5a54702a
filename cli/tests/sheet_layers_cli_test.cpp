// The sheet-layer subcommands run as a user runs them: outline, family, grid
// and overlap, their text lines, the files they write, and their errors with
// the program's exit statuses (0 good, 1 a bad line, 2 a usage error).
#include <gtest/gtest.h>

#include <filesystem>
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

TEST(SheetLayersCli, OutlineFamilyGridOverlapOnStandardOutput) {
  // The window's worked sheet and its bounds.
  auto run = RunProgram({"outline", "343.441.254.2"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "343.441.254.2\t5965250.000\t3511600.000\t5965500.000\t3512000.000\n");

  // From standard input, with --to: the outline follows as WKT.
  run = RunProgram({"outline", "--to", "1992"}, "# komentarz\n7.209.22\n\n");
  EXPECT_EQ(run.status, 0) << run.err;
  ASSERT_EQ(Lines(run.out).size(), 1u);
  EXPECT_EQ(Fields(Lines(run.out)[0]).size(), 6u);
  EXPECT_EQ(Fields(Lines(run.out)[0])[5].rfind("POLYGON ((", 0), 0u);

  // The sheet, no parent, 4 + 25 children, 8 neighbours.
  run = RunProgram({"family", "7.209.22"});
  EXPECT_EQ(run.status, 0) << run.err;
  const auto family = Lines(run.out);
  ASSERT_EQ(family.size(), 1u + 29u + 8u);
  EXPECT_EQ(Fields(family[0])[1], "arkusz");
  EXPECT_EQ(Fields(family.back())[1], "sąsiad NW");
  EXPECT_EQ(Fields(family.back())[2], "7.210.21");

  run = RunProgram({"grid", "--scheme", "2000", "--scale", "10000", "--bbox",
                    "5965000,7508000,5975000,7524000"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Lines(run.out).size(), 4u);

  run = RunProgram({"grid", "--scheme", "1965", "--scale", "2000", "--bbox",
                    "5965000,3504000,5970000,3512000", "--bbox-system", "1965:3"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Lines(run.out).size(), 25u);

  run = RunProgram(
      {"overlap", "--to-scheme", "2000", "--to-scale", "1000", "--min-share", "0", "343.441.254"});
  EXPECT_EQ(run.status, 0) << run.err;
  double sum = 0;
  for (const std::string& line : Lines(run.out)) {
    const auto fields = Fields(line);
    ASSERT_EQ(fields.size(), 7u) << line;
    EXPECT_EQ(fields[0], "343.441.254");
    sum += std::stod(fields[6]);
  }
  EXPECT_NEAR(sum, 1, 1e-5);  // shares written with six decimals
}

TEST(SheetLayersCli, FilesInEveryFormat) {
  TempDir dir;
  for (const char* name : {"a.gpkg", "a.shp", "a.geojson", "a.fgb", "a.kml", "a.dxf", "a.csv"}) {
    const auto path = (dir / name).string();
    const auto run = RunProgram(
        {"grid", "--scheme", "1992", "--scale", "500000", "--bbox", "48,18,52,24", "-o", path});
    EXPECT_EQ(run.status, 0) << name << ": " << run.err;
    EXPECT_TRUE(std::filesystem::exists(path)) << name;
  }
  const auto run = RunProgram({"family", "343.441", "-o", (dir / "b.dat").string(), "--format",
                               "GeoJSON", "--to", "2000:6"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(cli_test::ReadFile(dir / "b.dat").find("\"rola\": \"rodzic\""), std::string::npos);
  // Nothing but the files asked for.
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();
  }
}

TEST(SheetLayersCli, BadLinesAndUsageErrors) {
  TempDir dir;
  const auto out = (dir / "wynik.gpkg").string();
  // A designation of the wrong scheme among good ones: its line is named, the
  // others are done, and the file is not written (exit 1).
  auto run = RunProgram({"outline", "--scheme", "1965", "343.441", "7.209.22", "-o", out});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("wiersz 2: \"7.209.22\""), std::string::npos) << run.err;
  EXPECT_FALSE(std::filesystem::exists(out));
  run = RunProgram({"overlap", "--to-scheme", "2000", "--to-scale", "1000"},
                   "343.441.254\n343.441.25x\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("wiersz 2"), std::string::npos) << run.err;
  EXPECT_FALSE(run.out.empty());

  const auto area = (dir / "obszar.geojson").string();
  cli_test::WriteFile(area,
                      "{\"type\":\"FeatureCollection\",\"features\":[{\"type\":\"Feature\","
                      "\"properties\":{},\"geometry\":{\"type\":\"Point\","
                      "\"coordinates\":[21,52]}}]}");
  const auto garbage = (dir / "smieci.gpkg").string();
  cli_test::WriteFile(garbage, "to nie jest GeoPackage");
  const std::vector<std::vector<std::string>> usage = {
      // A box in the wrong order.
      {"grid", "--scheme", "2000", "--scale", "10000", "--bbox", "5975000,7508000,5965000,7524000"},
      // An unknown scale of the scheme.
      {"grid", "--scheme", "2000", "--scale", "25000", "--bbox", "5965000,7508000,5975000,7524000"},
      {"overlap", "--to-scheme", "1965", "--to-scale", "750", "7.209.22"},
      // A non-polygon, an unreadable and a missing area file.
      {"grid", "--scheme", "2000", "--scale", "10000", "--area", area},
      {"grid", "--scheme", "2000", "--scale", "10000", "--area", garbage},
      {"grid", "--scheme", "2000", "--scale", "10000", "--area", (dir / "brak.shp").string()},
      // No area, two areas, a box that is not four numbers, an unknown system or format.
      {"grid", "--scheme", "2000", "--scale", "10000"},
      {"grid", "--scheme", "2000", "--scale", "10000", "--bbox", "1,2,3"},
      {"grid", "--scheme", "1965", "--scale", "10000", "--bbox", "1,2,3,4"},
      {"outline", "343.441", "--to", "wgs84-xyz"},
      {"outline", "343.441", "-o", (dir / "a.xyz").string()},
  };
  for (const auto& args : usage) {
    run = RunProgram(args);
    EXPECT_EQ(run.status, 2) << args[0] << " " << args.back() << ": " << run.err;
    EXPECT_NE(run.err.find("arkusz: "), std::string::npos) << run.err;
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                          std::filesystem::directory_iterator()),
            2);  // the two area files, nothing else
}

}  // namespace
