// Properties of the program over many random points: a transformation and its
// way back return every point within the round-trip bound, and a run on
// several threads writes byte for byte what a run on one thread writes.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli/tests/run_program.h"

namespace {

using cli_test::RunProgram;

// 1992 -> 2000 (zone from the longitude) -> 1992 runs two forward and two
// inverse projections; each pair returns within 0.002 mm, and the output's 6
// decimals add up to 0.5 µm each way.
constexpr double kRoundTripMetres = 0.000005;

TEST(ProgramProperties, RoundTripThrough2000Returns1992Points) {
  std::mt19937_64 random(11);
  std::uniform_real_distribution<double> x(140000, 780000), y(170000, 860000), h(0, 300);
  std::string input = "id;X;Y;H\n";
  std::vector<double> xs, ys;
  for (int i = 0; i < 20000; ++i) {
    char line[96];
    std::snprintf(line, sizeof line, "P%d;%.6f;%.6f;%.3f\n", i, x(random), y(random), h(random));
    input += line;
    double a = 0, b = 0;
    std::sscanf(std::strchr(line, ';') + 1, "%lf;%lf", &a, &b);
    xs.push_back(a);
    ys.push_back(b);
  }
  const cli_test::Run there = RunProgram({"transform", "--from", "1992", "--to", "2000", "--header",
                                          "--columns", "X,Y,H", "--precision", "6"},
                                         input);
  ASSERT_EQ(there.status, 0) << there.err;
  const cli_test::Run back = RunProgram({"transform", "--from", "2000", "--to", "1992", "--header",
                                         "--columns", "X,Y,H", "--precision", "6"},
                                        there.out);
  ASSERT_EQ(back.status, 0) << back.err;

  std::istringstream lines(back.out);
  std::string line;
  std::getline(lines, line);
  EXPECT_EQ(line, "id;X;Y;H");
  double worst = 0;
  for (std::size_t i = 0; i < xs.size(); ++i) {
    ASSERT_TRUE(std::getline(lines, line));
    double a = 0, b = 0;
    ASSERT_EQ(std::sscanf(std::strchr(line.c_str(), ';') + 1, "%lf;%lf", &a, &b), 2) << line;
    worst = std::max({worst, std::fabs(a - xs[i]), std::fabs(b - ys[i])});
  }
  EXPECT_LE(worst, kRoundTripMetres);
}

TEST(ProgramProperties, ParallelRunWritesWhatOneThreadWrites) {
  std::mt19937_64 random(12);
  std::uniform_real_distribution<double> lat(49.0, 55.0), lon(12.0, 26.0);
  std::string input = "# points, some outside the 1992 area, some broken\n";
  for (int i = 0; i < 30000; ++i) {
    char line[96];
    if (i % 997 == 0) {
      std::snprintf(line, sizeof line, "p%d x %.9f\n", i, lon(random));
    } else if (i % 1009 == 0) {
      std::snprintf(line, sizeof line, "\n");
    } else {
      std::snprintf(line, sizeof line, "p%d %.9f %.9f\n", i, lat(random), lon(random));
    }
    input += line;
  }
  const std::vector<std::string> command = {"transform", "--from",    "wgs84", "--to",
                                            "1992",      "--columns", "2,3"};
  auto with = [&](std::vector<std::string> extra) {
    std::vector<std::string> args = command;
    args.insert(args.end(), extra.begin(), extra.end());
    return RunProgram(args, input);
  };
  const cli_test::Run one = with({"--threads", "1"});
  EXPECT_EQ(one.status, 1);  // points beyond 6° from 19° E and the broken lines
  for (const auto& extra : {std::vector<std::string>{"--threads", "2"},
                            std::vector<std::string>{"--threads", "2", "--block-bytes", "1000"},
                            std::vector<std::string>{"--threads", "4", "--block-bytes", "37"}}) {
    const cli_test::Run many = with(extra);
    EXPECT_EQ(many.status, one.status);
    EXPECT_TRUE(many.out == one.out) << "standard output differs";
    EXPECT_TRUE(many.err == one.err) << "standard error differs";
  }
}

// The lines of standard error that are warnings ("uwaga: ..."), and the rest.
std::string Warnings(const std::string& err, bool wanted = true) {
  std::istringstream lines(err);
  std::string kept;
  for (std::string line; std::getline(lines, line);) {
    if ((line.rfind("uwaga: ", 0) == 0) == wanted) kept += line + "\n";
  }
  return kept;
}
std::string WithoutWarnings(const std::string& err) {
  return Warnings(err, false);
}

// Every command that reads lines, on thousands of them in one block (computed
// in many pieces) and in blocks of a line or two: the same bytes on standard
// output and error, the same status. The lines mix good points, points out of
// every area, broken values, too few fields, comments, blank lines and line
// ends of three kinds, and the first values that look swapped come late.
TEST(ProgramProperties, ALargeBlockWritesWhatSmallBlocksWrite) {
  std::mt19937_64 random(13);
  std::uniform_real_distribution<double> unit(0, 1);
  std::string points;
  for (int i = 0; i < 6000; ++i) {
    const double x = 5850000 + 250000 * unit(random), y = 3300000 + 400000 * unit(random);
    char line[96];
    if (i % 701 == 0) {
      std::snprintf(line, sizeof line, "%.2f", x);  // too few fields
    } else if (i % 503 == 0) {
      std::snprintf(line, sizeof line, "%.2f x%.2f", x, y);
    } else if (i % 307 == 0) {
      std::snprintf(line, sizeof line, "# %d", i);
    } else if (i % 211 == 0) {
      std::snprintf(line, sizeof line, " ");
    } else if (i > 2500 && i % 97 == 0) {
      std::snprintf(line, sizeof line, "%.2f %.2f", y, x);  // swapped
    } else if (i % 89 == 0) {
      std::snprintf(line, sizeof line, "%.2f %.2f", x + 3e6, y);  // out of every area
    } else {
      std::snprintf(line, sizeof line, "%.2f %.2f", x, y);
    }
    points += line;
    points += i % 3 == 0 ? "\r\n" : i % 5 == 0 ? "\r" : "\n";
  }
  const cli_test::Run sheets = RunProgram({"sheet", "--scale", "500", "--threads", "1"}, points);
  std::string designations;
  std::istringstream lines(sheets.out);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t tab = line.rfind('\t');
    designations += (tab == std::string::npos ? line : line.substr(tab + 1)) + "\n";
  }
  designations += "zły.godło\n1.2.3.4.5.6.7\n";

  struct Case {
    std::vector<std::string> args;
    const std::string& input;
  };
  const Case cases[] = {
      {{"sheet", "--scale", "500"}, points},
      {{"sheet", "--scale", "1000", "--from", "1965:3", "--system", "2000"}, points},
      {{"zone"}, points},
      {{"transform", "--from", "1965:3", "--to", "2000:6", "--engine", "double"}, points},
      {{"bounds"}, designations},
      {{"bounds", "--decimal", ",", "--skip-errors"}, designations},
  };
  for (const Case& test : cases) {
    std::vector<std::string> large = test.args, small = test.args;
    large.insert(large.end(), {"--threads", "1"});
    small.insert(small.end(), {"--threads", "2", "--block-bytes", "40"});
    const cli_test::Run one_block = RunProgram(large, test.input);
    const cli_test::Run many_blocks = RunProgram(small, test.input);
    EXPECT_NE(one_block.out, "") << test.args[0];
    EXPECT_EQ(many_blocks.status, one_block.status) << test.args[0];
    EXPECT_TRUE(many_blocks.out == one_block.out) << test.args[0] << ": standard output differs";
    // The warning about swapped values comes before the line errors of its
    // block, so only its place depends on how the input is cut.
    EXPECT_EQ(Warnings(many_blocks.err), Warnings(one_block.err)) << test.args[0];
    EXPECT_TRUE(WithoutWarnings(many_blocks.err) == WithoutWarnings(one_block.err))
        << test.args[0] << ": the line errors differ";
  }
}

}  // namespace
