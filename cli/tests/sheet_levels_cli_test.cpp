// The 1992 scheme's 1:250 000, 1:2500 and 1:1250 sheets through the program:
// bounds (of designations and of GUGiK's tile file names), the sheet of a
// point, family, grid and overlap, and their refusals with the exit statuses
// (0 good, 1 a bad line, 2 a usage error).
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "cli/tests/run_program.h"

namespace {

using cli_test::RunProgram;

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

struct BoundsCase {
  const char* designation;
  const char* line;  // what bounds writes
};

// Hand calculations (see operations/tests/sheet_levels_1992_test.cpp):
// south, west, north, east in degrees, then the scale.
const BoundsCase kBounds[] = {
    {"M-34-A-a", "M-34-A-a\t51.000000000\t18.000000000\t52.000000000\t19.500000000\t250000"},
    {"n-34-d-D", "n-34-d-D\t52.000000000\t22.500000000\t53.000000000\t24.000000000\t250000"},
    // 52°23′07.5″ = 52.385416667°, 22°57′11.25″ = 22.953125°.
    {"N-34-130-D-d-2-3-2",
     "N-34-130-D-d-2-3-2\t52.385416667\t22.953125000\t52.395833333\t22.968750000\t2500"},
    // 50°43′26.25″ = 50.723958333°, 16°15′28.125″ = 16.2578125°.
    {"M-33-45-D-c-1-3-1-2",
     "M-33-45-D-c-1-3-1-2\t50.723958333\t16.257812500\t50.729166667\t16.265625000\t1250"},
};

TEST(SheetLevelsCli, BoundsOfTheNewLevels) {
  for (const BoundsCase& c : kBounds) {
    SCOPED_TRACE(c.designation);
    const auto run = RunProgram({"bounds", c.designation});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, std::string(c.line) + "\n");
  }
  // The finer sheets of a line as the 1:5000 sheet's quarters: same corner.
  const auto five = RunProgram({"bounds", "N-34-130-D-d-2-3"});
  const auto quarter = RunProgram({"bounds", "N-34-130-D-d-2-3-3"});
  EXPECT_EQ(Fields(Lines(five.out)[0])[1], Fields(Lines(quarter.out)[0])[1]);
  EXPECT_EQ(Fields(Lines(five.out)[0])[2], Fields(Lines(quarter.out)[0])[2]);
}

TEST(SheetLevelsCli, BadQuartersAndLettersAreBadLines) {
  const std::pair<const char*, const char*> refused[] = {
      {"N-34-130-D-d-2-3-5", "Cyfra „5” spoza zakresu 1–4 (arkusz 1:2 500)"},
      {"M-33-45-D-c-1-3-1-0", "Cyfra „0” spoza zakresu 1–4 (arkusz 1:1 250)"},
      {"M-33-45-D-c-1-3-1-2-1", "(1:1 250 to najdokładniejsza skala układu)"},
      {"M-34-A-e", "Litera „e” spoza zakresu a–d (arkusz 1:250 000)"},
      {"M-34-A-a-1", "(arkusz 1:250 000 nie dzieli się dalej)"},
  };
  for (const auto& [text, reason] : refused) {
    SCOPED_TRACE(text);
    const auto run = RunProgram({"bounds", text});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(reason), std::string::npos) << run.err;
  }
}

TEST(SheetLevelsCli, BoundsFromFileNames) {
  // GUGiK's tiles listed as a folder lists them, one name a line.
  const auto run = RunProgram({"bounds", "--from-file-name"},
                              "75026_1096632_M-33-45-D-c-1-3-1-2.laz\n"
                              "/dane/nmt/73233_1005452_N-34-130-D-d-2-3-2.asc\n"
                              "M-34-A-a.tif\n");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "75026_1096632_M-33-45-D-c-1-3-1-2.laz\tM-33-45-D-c-1-3-1-2\t50.723958333\t16."
            "257812500\t50.729166667\t16.265625000\t1250\n"
            "/dane/nmt/73233_1005452_N-34-130-D-d-2-3-2.asc\tN-34-130-D-d-2-3-2\t52.385416667\t22."
            "953125000\t52.395833333\t22.968750000\t2500\n"
            "M-34-A-a.tif\tM-34-A-a\t51.000000000\t18.000000000\t52.000000000\t19.500000000\t"
            "250000\n");

  // A name without a designation, or with a bad one, is a bad line.
  const auto bad = RunProgram(
      {"bounds", "--from-file-name", "chmura.laz", "75026_1096632_M-33-45-D-c-1-3-1-9.laz"});
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.err.find("w nazwie pliku \"chmura.laz\" nie ma godła arkusza układu 1992"),
            std::string::npos)
      << bad.err;
  EXPECT_NE(bad.err.find("Cyfra „9” spoza zakresu 1–4 (arkusz 1:1 250)"), std::string::npos)
      << bad.err;

  // File names are 1992 designations: --system does not go with them.
  const auto usage = RunProgram({"bounds", "--from-file-name", "--system", "1965", "x.laz"});
  EXPECT_EQ(usage.status, 2);
  EXPECT_TRUE(usage.out.empty());
}

TEST(SheetLevelsCli, TheSheetOfAPointAtEachNewScale) {
  struct Case {
    const char* scale;
    const char* from;
    const char* point;
    const char* designation;
  };
  // Inside M-33-45-D-c-1-3-1-4 (50°43′07.5″–50°43′26.25″, 16°15′28.125″–16°15′56.25″).
  const Case cases[] = {
      {"1250", "wgs84", "50.7235 16.26", "M-33-45-D-c-1-3-1-4"},
      {"2500", "wgs84", "50.7235 16.26", "M-33-45-D-c-1-3-1"},
      {"250000", "wgs84", "50.7235 16.26", "M-33-B-c"},
      // Warsaw in the 1992 plane (52.2318 N, 21.0060 E; see the sheets' tests).
      {"2500", "1992", "486978.9441 636952.4807", "N-34-139-A-c-1-1-3"},
      {"1250", "1992", "486978.9441 636952.4807", "N-34-139-A-c-1-1-3-3"},
      {"250000", "1992", "486978.9441 636952.4807", "N-34-D-c"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.scale) + " " + c.point);
    const auto run =
        RunProgram({"sheet", "--system", "1992", "--scale", c.scale, "--from", c.from, c.point});
    EXPECT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(Lines(run.out).size(), 1u);
    EXPECT_EQ(Fields(Lines(run.out)[0]).back(), c.designation);
  }
  // 1:1000 is not a scale of the scheme: a usage error naming the scales.
  const auto run = RunProgram({"sheet", "--system", "1992", "--scale", "1000", "1 2"});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("250000, 100000, 50000, 25000, 10000, 5000, 2500, 1250"),
            std::string::npos)
      << run.err;
}

TEST(SheetLevelsCli, FamilyGridAndOverlap) {
  // The 1:5000 sheet's children are its four 1:2500 quarters.
  auto run = RunProgram({"family", "N-34-130-D-d-2-3"});
  EXPECT_EQ(run.status, 0) << run.err;
  std::vector<std::string> children;
  for (const std::string& line : Lines(run.out)) {
    if (Fields(line)[1] == "dziecko") children.push_back(Fields(line)[2]);
  }
  EXPECT_EQ(children, (std::vector<std::string>{"N-34-130-D-d-2-3-1", "N-34-130-D-d-2-3-2",
                                                "N-34-130-D-d-2-3-3", "N-34-130-D-d-2-3-4"}));
  // A 1:250 000 sheet: its parent and eight neighbours, no children.
  run = RunProgram({"family", "M-34-A-d"});
  EXPECT_EQ(run.status, 0) << run.err;
  const auto family = Lines(run.out);
  ASSERT_EQ(family.size(), 1u + 1u + 8u);
  EXPECT_EQ(Fields(family[1])[1], "rodzic");
  EXPECT_EQ(Fields(family[1])[2], "M-34-A");

  // An index over a box: 3 × 3 LiDAR sheets (rows from 50°43′07.5″ to
  // 50°44′03.75″, columns from 16°15′ to 16°16′24.375″), by rows from the
  // north-west.
  run = RunProgram(
      {"grid", "--scheme", "1992", "--scale", "1250", "--bbox", "50.72,16.25,50.73,16.27"});
  EXPECT_EQ(run.status, 0) << run.err;
  const auto grid = Lines(run.out);
  ASSERT_EQ(grid.size(), 9u);
  EXPECT_EQ(Fields(grid[0])[0], "M-33-45-D-c-1-1-3-3");
  EXPECT_EQ(Fields(grid[4])[0], "M-33-45-D-c-1-3-1-2");
  EXPECT_EQ(Fields(grid[8])[0], "M-33-45-D-c-1-3-2-3");
  run =
      RunProgram({"grid", "--scheme", "1992", "--scale", "250000", "--bbox", "50.5,18.5,51.5,20"});
  EXPECT_EQ(run.status, 0) << run.err;
  std::vector<std::string> quarters;
  for (const std::string& line : Lines(run.out)) quarters.push_back(Fields(line)[0]);
  EXPECT_EQ(quarters, (std::vector<std::string>{"M-34-A-a", "M-34-A-b", "M-34-A-c", "M-34-A-d"}));

  // Overlap: the shares of a sheet's quarters add up to 1 (each written to six
  // decimals).
  for (const auto& [sheet, scale] :
       {std::pair{"N-34-130-D-d-2-3", "2500"}, std::pair{"N-34-130-D-d-2-3-2", "1250"},
        std::pair{"M-34-A", "250000"}}) {
    SCOPED_TRACE(sheet);
    run = RunProgram({"overlap", "--to-scheme", "1992", "--to-scale", scale, sheet});
    EXPECT_EQ(run.status, 0) << run.err;
    const auto lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 4u);
    double sum = 0;
    for (const std::string& line : lines) {
      EXPECT_EQ(Fields(line)[1].rfind(std::string(sheet) + "-", 0), 0u) << line;
      sum += std::stod(Fields(line).back());
    }
    EXPECT_NEAR(sum, 1, 4e-6);
  }
}

}  // namespace
