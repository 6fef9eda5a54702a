// arkusz transform with height systems: the options and the compound names
// give the same heights, the refusals before any input, a point outside a
// grid a bad line naming it, and the note of the rule without height systems.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli/tests/run_program.h"

namespace {

using Args = std::vector<std::string>;

TEST(HeightsCli, OptionsAndCompoundNamesAgree) {
  const std::string point = "5789000 7501000 100\n";
  const struct {
    Args a, b;
  } cases[] = {
      {{"--from", "2000:7+evrf2007", "--to", "1992+kron86"},
       {"--from", "2000:7", "--from-height", "evrf2007", "--to", "1992", "--to-height", "kron86"}},
      {{"--from", "2178+9651", "--to", "4979"},
       {"--from", "2000:7", "--from-height", "EPSG:9651", "--to", "wgs84", "--to-height",
        "ellipsoidal"}},
      {{"--from", "2000:7+kron86", "--to", "wgs84"},
       {"--from", "2000:7", "--to", "wgs84", "--to-height", "kron86"}},
  };
  for (const auto& c : cases) {
    Args a{"transform", "--precision", "6"}, b = a;
    a.insert(a.end(), c.a.begin(), c.a.end());
    b.insert(b.end(), c.b.begin(), c.b.end());
    const cli_test::Run ra = cli_test::RunProgram(a, point), rb = cli_test::RunProgram(b, point);
    EXPECT_EQ(ra.status, 0) << ra.err;
    EXPECT_EQ(ra.out, rb.out);
    // A height system carried to the other side is said, by either spelling.
    EXPECT_EQ(ra.err.empty(), rb.err.empty()) << ra.err << rb.err;
  }
  // Carried over: the height unchanged, the point as without height systems.
  EXPECT_EQ(
      cli_test::RunProgram({"transform", "--from", "2000:7+kron86", "--to", "wgs84"}, point).out,
      cli_test::RunProgram({"transform", "--from", "2000:7", "--to", "wgs84"}, point).out);
}

TEST(HeightsCli, RefusedBeforeAnyInput) {
  const Args cases[] = {
      {"--from", "wgs84-xyz", "--from-height", "kron86", "--to", "1992"},
      {"--from", "1992", "--to", "wgs84-xyz+ellipsoidal"},
      {"--from", "1992+kron86", "--from-height", "evrf2007", "--to", "1992"},
      {"--from", "1992+none", "--to", "1992+kron86"},
      {"--from", "1992", "--from-height", "evrf2000", "--to", "wgs84"},
      {"--from", "1992", "--to-height", "none", "--to", "wgs84-xyz"},
  };
  for (const Args& c : cases) {
    Args args{"transform"};
    args.insert(args.end(), c.begin(), c.end());
    const cli_test::Run r = cli_test::RunProgram(args, "500000 500000 100\n");
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("arkusz: "), std::string::npos);
  }
}

TEST(HeightsCli, OutsideTheGridABadLineNamingIt) {
  const cli_test::Run r = cli_test::RunProgram(
      {"transform", "--from", "wgs84+evrf2007", "--to", "4979"}, "52 21 100\n56.5 18 100\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out.substr(0, 26), "52.000000000 21.000000000 ");
  EXPECT_EQ(r.out.substr(r.out.size() - 4), "\n  \n") << r.out;  // the fields left empty
  EXPECT_NE(r.err.find("wiersz 2"), std::string::npos);
  EXPECT_NE(r.err.find("PL-geoid-2021 (PL-EVRF2007-NH)"), std::string::npos) << r.err;
}

TEST(HeightsCli, TheRuleWithoutHeightSystemsSaysWhatItAssumed) {
  const struct {
    Args args;
    std::string input;
    bool note;
  } cases[] = {
      {{"--from", "1965:3", "--to", "krasovsky"}, "5965251 3511601 212.4\n", true},
      {{"--from", "1992", "--to", "wgs84-xyz"}, "500000 500000 100\n", true},
      {{"--from", "1992", "--to", "wgs84-xyz"}, "500000 500000\n", false},  // no heights
      {{"--from", "1965:3", "--to", "wgs84"}, "5965251 3511601 212.4\n", false},
      // Named on one side, carried to the other: said as well.
      {{"--from", "1965:3+ellipsoidal", "--to", "krasovsky"}, "5965251 3511601 212.4\n", true},
      {{"--from", "wgs84", "--to", "1992", "--to-height", "kron86"}, "52.2 21 140\n", true},
      {{"--from", "1965:3+ellipsoidal", "--to", "krasovsky+ellipsoidal"},
       "5965251 3511601 212.4\n",
       false},
  };
  for (const auto& c : cases) {
    Args args{"transform"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const cli_test::Run r = cli_test::RunProgram(args, c.input);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err.find("uwaga: nie nazwano układu wysokości") != std::string::npos, c.note)
        << r.err;
  }
}

}  // namespace
