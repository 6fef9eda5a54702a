// The program as surveyors use it, run as a process: the 1965 zone of points
// beyond a zone's sheet grid, the zone of an area for a sheet index, heights
// between plane systems and through the datum shift, the 1942 strips, results
// that must never look like results, scales a scheme does not have, header
// names, points of any system for a sheet, and Polish in every text.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli/tests/run_program.h"

namespace {

using Result = cli_test::Run;
using cli_test::RunProgram;
using cli_test::TempDir;
using cli_test::WriteFile;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t begin = 0;
  while (begin < text.size()) {
    const std::size_t end = text.find('\n', begin);
    lines.push_back(text.substr(begin, end - begin));
    if (end == std::string::npos) break;
    begin = end + 1;
  }
  return lines;
}

std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t begin = 0;
  for (;;) {
    const std::size_t end = line.find('\t', begin);
    fields.push_back(line.substr(begin, end - begin));
    if (end == std::string::npos) break;
    begin = end + 1;
  }
  return fields;
}

// ---------------------------------------------------------------- 1965 zones

// Central Warsaw given in zone 2: zone 1's acceptance disc reaches it, zone 1's
// grid (which ends at X = 5 680 000) does not. Its 1:10 000 sheet is 263.344.
TEST(Zone1965, WarsawInZoneTwoIsZoneTwo) {
  const std::string point = "5720409.362 4571235.870";
  Result run = RunProgram({"zone", point});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "5720409.362\t4571235.870\t2\n");
  run = RunProgram({"sheet", "--scale", "10000", point});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "5720409.362\t4571235.870\t263.344\n");
}

// Points of other systems: the zone whose EPSG area of use holds the point,
// the nearer origin where two do, the other zone in druga_strefa and one
// warning for the run; --zone overrides; numbers of a 1965 zone keep one field.
TEST(Zone1965, PointsOfOtherSystemsTakeTheZoneOfTheirAreaOfUse) {
  const struct {
    std::string from, point, zone, other, sheet;
  } cases[] = {
      {"1992", "487000 639000", "2", "1", "263.344"},      // Warsaw, GUGiK's index
      {"wgs84", "52.2297 21.0122", "2", "1", "263.344"},   // the same
      {"wgs84", "54.3520 18.6466", "3", "", "315.341"},    // Gdańsk: zone 3's area alone
      {"wgs84", "50.2597 19.0211", "5", "1", "531.241"},   // Katowice
      {"wgs84", "53.0138 18.5984", "3", "4", "355.321"},   // Toruń
      {"2000:6", "5887911 6500562", "3", "4", "354.241"},  // Bydgoszcz, in the 2000 plane
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.from + " " + c.point);
    Result run = RunProgram({"zone", "--from", c.from, c.point});
    EXPECT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> fields = Fields(Lines(run.out).at(0));
    ASSERT_EQ(fields.size(), 4u) << run.out;
    EXPECT_EQ(fields[2], c.zone);
    EXPECT_EQ(fields[3], c.other);
    EXPECT_EQ(run.err.find("dwóch stref") != std::string::npos, !c.other.empty()) << run.err;
    run = RunProgram({"sheet", "--scale", "10000", "--from", c.from, c.point});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Fields(Lines(run.out).at(0)).back(), c.sheet);
    EXPECT_EQ(run.err.find("inną wskaż w --zone") != std::string::npos, !c.other.empty())
        << run.err;
  }
  // --zone overrides, silently.
  Result run =
      RunProgram({"sheet", "--scale", "10000", "--zone", "1", "--from", "1992", "487000 639000"});
  EXPECT_EQ(run.out, "487000\t639000\t104.342\n");
  EXPECT_EQ(run.err, "");
  // One warning for a run, counting its points, naming the first.
  run = RunProgram({"zone", "--from", "wgs84", "--header"},
                   "lat lon\n54.352 18.6466\n52.2297 21.0122\n53.0138 18.5984\n");
  EXPECT_EQ(Lines(run.out).at(0), "lat lon strefa druga_strefa");
  EXPECT_NE(run.err.find("1965: 2 (pierwszy w wierszu 3: strefa 2, druga 1)"), std::string::npos)
      << run.err;
  // A 1965 source keeps the numbers' rule and one field; a geocentric one is refused.
  run = RunProgram({"zone", "--from", "1965:3", "5965251 3511601"});
  EXPECT_EQ(run.out, "5965251\t3511601\t3\n");
  EXPECT_EQ(run.err, "");
  run = RunProgram({"zone", "--from", "wgs84-xyz", "3673659 1410185 5002000"});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("nie geocentrycznym"), std::string::npos) << run.err;
}

// Zone 1 beyond 215 km of its origin (Zosin): refused by default with a hint;
// --refine-beyond=projection gives the --no-refine numbers and one warning that
// says the accuracy, points inside keep the refined result; a bad value is a
// usage error before any input.
TEST(Zone1965, BeyondTheRefinementTheProjectionWhenAsked) {
  const std::string input = "50.87 24.14\n50.5 21.0\n";
  Result run = RunProgram({"transform", "--from", "wgs84", "--to", "1965:1"}, input);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("215 km od początku strefy); wynik odwzorowania ścisłego bez poprawek "
                         "daje --refine-beyond=projection"),
            std::string::npos)
      << run.err;
  const std::string refined_inside = Lines(run.out).at(1);
  const Result far = RunProgram(
      {"transform", "--from", "wgs84", "--to", "1965:1", "--refine-beyond=projection"}, input);
  EXPECT_EQ(far.status, 0) << far.err;
  const Result rigorous =
      RunProgram({"transform", "--from", "wgs84", "--to", "1965:1", "--no-refine"}, input);
  EXPECT_EQ(Lines(far.out).at(0), Lines(rigorous.out).at(0));
  EXPECT_EQ(Lines(far.out).at(1), refined_inside);
  EXPECT_NE(far.err.find("bez tablic poprawek układu 1965 (poza ich obszarem, "
                         "--refine-beyond=projection): 1 (pierwszy w wierszu 1)"),
            std::string::npos)
      << far.err;
  EXPECT_NE(far.err.find("0,1 m"), std::string::npos) << far.err;
  // Without a point beyond, nothing is said.
  run = RunProgram({"transform", "--from", "wgs84", "--to", "1965:1", "--refine-beyond",
                    "projection", "50.5 21.0"});
  EXPECT_EQ(run.err, "");
  run = RunProgram(
      {"transform", "--from", "wgs84", "--to", "1965:1", "--refine-beyond", "zawsze", "50.5 21.0"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "");
}

// A warning about the whole run (points that two zones' areas hold, points
// by the rigorous projection) comes after the lines' own messages and before
// the count of bad lines, which is the last line.
TEST(Zone1965, RunWarningsComeBeforeTheCountOfBadLines) {
  struct Case {
    std::vector<std::string> args;
    std::string input;
    std::string warning;
  };
  const std::string two_zones = "54.352 18.6466\n52.2297 21.0122\nxyz\n53.0138 18.5984\n";
  const Case cases[] = {
      {{"zone", "--from", "wgs84"}, two_zones, "dwóch stref układu 1965: 2"},
      {{"sheet", "--scale", "10000", "--from", "wgs84"}, two_zones, "dwóch stref układu 1965: 2"},
      {{"transform", "--from", "wgs84", "--to", "1965:1", "--refine-beyond=projection"},
       "50.87 24.14\nxyz\n50.5 21.0\n",
       "--refine-beyond=projection): 1 (pierwszy w wierszu 1)"},
  };
  for (const Case& c : cases) {
    const Result run = RunProgram(c.args, c.input);
    EXPECT_EQ(run.status, 1) << run.err;
    const std::vector<std::string> lines = Lines(run.err);
    ASSERT_GE(lines.size(), 3u) << run.err;
    EXPECT_EQ(lines.at(0).rfind("wiersz ", 0), 0u) << run.err;
    EXPECT_NE(lines.at(lines.size() - 2).find(c.warning), std::string::npos) << run.err;
    EXPECT_EQ(lines.back().rfind("błędne wiersze: 1 z ", 0), 0u) << run.err;
  }
}

// A band of points between zone 1's grid and the end of its disc, and points
// that both grids hold (the lower zone, as before).
TEST(Zone1965, BandBeyondZoneOnesGridGoesToZoneTwo) {
  std::string input;
  // Zone 1's disc, centred on 5 467 km, 4 637 km with a radius of 285 km,
  // accepts all of these; its grid ends at 5 680 000.
  for (double X = 5680000.5; X < 5735000; X += 1234.5) {
    for (double Y = 4600000; Y < 4680000; Y += 5000) {
      input += std::to_string(X) + " " + std::to_string(Y) + "\n";
    }
  }
  const Result zones = RunProgram({"zone", "--precision", "1"}, input);
  ASSERT_EQ(zones.status, 0) << zones.err;
  for (const std::string& line : Lines(zones.out)) {
    EXPECT_EQ(line.substr(line.size() - 2), " 2") << line;
  }
  const Result sheets = RunProgram({"sheet", "--scale", "500"}, input);
  EXPECT_EQ(sheets.status, 0) << sheets.err;
  EXPECT_EQ(sheets.err, "");
  for (const std::string& line : Lines(sheets.out)) {
    EXPECT_EQ(line.substr(line.rfind(' ') + 1, 1), "2") << line;
  }
  // Held by the grids of zones 1 and 2: zone 1.
  const Result both = RunProgram({"zone", "5650000 4600000"});
  EXPECT_EQ(both.out, "5650000\t4600000\t1\n");
}

// An area round Chojnice lies in zone 3; without --zone the index is that
// zone's, whole, and nothing is said. An area reaching north of every grid
// gets the zone that holds most of it, and a warning with the share.
TEST(Zone1965, AreaWithoutZoneTakesTheZoneThatHoldsMostOfIt) {
  TempDir dir;
  const auto whole = dir / "chojnice.geojson";
  const auto part = dir / "baltyk.geojson";
  const auto polygon = [](double west, double south, double east, double north) {
    const auto pair = [](double lon, double lat) {
      return "[" + std::to_string(lon) + "," + std::to_string(lat) + "]";
    };
    return R"({"type":"FeatureCollection","features":[{"type":"Feature","properties":{},)"
           R"("geometry":{"type":"Polygon","coordinates":[[)" +
           pair(west, south) + "," + pair(east, south) + "," + pair(east, north) + "," +
           pair(west, north) + "," + pair(west, south) + "]]}}]}";
  };
  WriteFile(whole, polygon(17.45, 53.65, 17.65, 53.75));
  WriteFile(part, polygon(17.4, 54.9, 17.6, 55.5));

  Result run =
      RunProgram({"grid", "--scheme", "1965", "--scale", "10000", "--area", whole.string()});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  const std::vector<std::string> sheets = Lines(run.out);
  ASSERT_FALSE(sheets.empty());
  for (const std::string& line : sheets) EXPECT_EQ(line.substr(0, 1), "3") << line;
  const Result zoned = RunProgram(
      {"grid", "--scheme", "1965", "--scale", "10000", "--zone", "3", "--area", whole.string()});
  EXPECT_EQ(zoned.out, run.out);

  run = RunProgram({"grid", "--scheme", "1965", "--scale", "100000", "--area", part.string()});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out.substr(0, 4), "304\t");
  EXPECT_NE(run.err.find("strefy 3 układu 1965 obejmuje 21."), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("--zone"), std::string::npos) << run.err;
}

// ---------------------------------------------------------------- heights

// Between plane systems the height passes unchanged, whatever it is; the
// datum step takes an absent or empty height as 150 m and an explicit 0 as 0.
TEST(Heights, PassUnchangedBetweenPlaneSystems) {
  struct Case {
    std::vector<std::string> args;
    std::string point;
  };
  const Case cases[] = {
      {{"--from", "1965:3", "--to", "2000:6"}, "5965251.000 3511601.000"},
      {{"--from", "2000:6", "--to", "1965:3"}, "5905608.382 6444335.550"},
      {{"--from", "1992", "--to", "1942-6:15"}, "600000.000 300000.000"},
      {{"--from", "1942-6:21", "--to", "1992"}, "5800000.000 4500000.000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[1] + " -> " + c.args[3]);
    std::vector<std::string> args{"transform", "--separator", ";", "--precision", "4"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    std::string xy = c.point;
    xy[xy.find(' ')] = ';';
    const Result run = RunProgram(
        args, xy + ";212.40\n" + xy + ";0\n" + xy + ";\n" + xy + ";150\n" + xy + ";0.00001\n");
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0].substr(lines[0].rfind(';')), ";212.4000");
    EXPECT_EQ(lines[1].substr(lines[1].rfind(';')), ";0.0000");
    EXPECT_EQ(lines[2].substr(lines[2].rfind(';')), ";");
    // Empty is the mean height; explicit 0 is 0, not the mean.
    EXPECT_EQ(lines[2].substr(0, lines[2].rfind(';')), lines[3].substr(0, lines[3].rfind(';')));
    EXPECT_EQ(lines[1].substr(0, lines[1].rfind(';')), lines[4].substr(0, lines[4].rfind(';')));
    // Without a height column the result is the empty height's.
    const Result bare = RunProgram(
        [&] {
          std::vector<std::string> a{"transform", "--separator", ";", "--precision", "4"};
          a.insert(a.end(), c.args.begin(), c.args.end());
          return a;
        }(),
        xy + "\n");
    EXPECT_EQ(bare.out, lines[2].substr(0, lines[2].rfind(';')) + "\n");
  }
}

// A plane point's height is a height above WGS84's ellipsoid wherever it
// meets an ellipsoid: it passes into wgs84 unchanged, becomes the Krasovsky
// ellipsoidal height in krasovsky, and every path gives the same height; a
// plane point without one gets none.
TEST(Heights, OneRuleOnEveryPath) {
  Result run = RunProgram({"transform", "--from", "1965:3", "--to", "wgs84", "--precision", "3"},
                          "5965251 3511601 212.40\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out.substr(run.out.rfind(' ') + 1), "212.400\n");
  // Through 1992 first: the same height.
  Result via =
      RunProgram({"transform", "--from", "1965:3", "--to", "1992"}, "5965251 3511601 212.40\n");
  ASSERT_EQ(via.status, 0) << via.err;
  via = RunProgram({"transform", "--from", "1992", "--to", "wgs84", "--precision", "3"}, via.out);
  EXPECT_EQ(via.out.substr(via.out.rfind(' ') + 1), "212.400\n");
  // The Krasovsky ellipsoid lies some 36 m above WGS84's here: the same
  // height above it is 36 m less, directly and through wgs84.
  run = RunProgram({"transform", "--from", "1965:3", "--to", "krasovsky"},
                   "5965251 3511601 212.40\n");
  ASSERT_EQ(run.status, 0) << run.err;
  const double direct = std::stod(run.out.substr(run.out.rfind(' ') + 1));
  EXPECT_NEAR(direct, 212.40 - 36.46, 0.5);
  via = RunProgram({"transform", "--from", "1965:3", "--to", "wgs84", "--precision", "12"},
                   "5965251 3511601 212.40\n");
  via = RunProgram({"transform", "--from", "wgs84", "--to", "krasovsky"}, via.out);
  EXPECT_NEAR(std::stod(via.out.substr(via.out.rfind(' ') + 1)), direct, 0.0015) << via.out;
  run = RunProgram({"transform", "--from", "1965:3", "--to", "wgs84"}, "5965251 3511601\n");
  EXPECT_EQ(run.out.substr(run.out.size() - 2), " \n");  // no height known: the field is empty
  run = RunProgram({"transform", "--from", "wgs84", "--to", "1992"}, "52 21 100\n");
  EXPECT_EQ(run.out, "461197.243 637253.161 100.000\n");
}

// ---------------------------------------------------------------- 1942 strips

TEST(Strips1942, OldAmbiguousNamesAreRefusedNamingTheNewOnes) {
  for (const char* name : {"1942:18", "1942:24"}) {
    const Result run = RunProgram({"transform", "--from", "1992", "--to", name, "500000 500000"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find(std::string("1942-3:") + (name + 5)), std::string::npos) << run.err;
  }
  // Names and EPSG codes name the same systems.
  const std::pair<const char*, const char*> same[] = {
      {"1942-6:15", "3333"},    {"1942-6:21", "EPSG:3334"}, {"1942-3:15", "3329"},
      {"1942-3:18", "3330"},    {"1942-3:21", "epsg:3331"}, {"1942-3:24", "3332"},
      {"1942:15", "1942-6:15"}, {"1942:21", "1942-6:21"}};
  for (const auto& [a, b] : same) {
    const Result x = RunProgram({"transform", "--from", "1992", "--to", a, "500000 600000"});
    const Result y = RunProgram({"transform", "--from", "1992", "--to", b, "500000 600000"});
    EXPECT_EQ(x.status, 0) << a << x.err;
    EXPECT_EQ(x.out, y.out) << a << " " << b;
  }
}

// ---------------------------------------------------------------- results

// A value column beyond the line: the values that are there are emptied, never
// left in place as if transformed.
TEST(Results, ColumnsBeyondTheLineGiveEmptyFields) {
  const Result run =
      RunProgram({"transform", "--from", "1992", "--to", "2000:7", "--columns", "2,9"},
                 "P1;461197.2429;637253.1611;12\nP2;461000;637000;13\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "P1;;637253.1611;12\nP2;;637000;13\n");
  const Result skipped = RunProgram(
      {"transform", "--from", "1992", "--to", "wgs84", "--columns", "2,9", "--skip-errors"},
      "P1;461197.2429;637253.1611;12\n");
  EXPECT_EQ(skipped.out, "");
  // A geodetic target's inserted height goes at the end of a short line.
  const Result inserted =
      RunProgram({"transform", "--from", "1992", "--to", "wgs84", "--columns", "2,9"},
                 "P1;461197.2429;637253.1611;12\n");
  EXPECT_EQ(inserted.out, "P1;;637253.1611;12;\n");
}

// Usage errors write nothing to standard output: no byte-order mark, no
// comment line that came before the header.
TEST(Results, UsageErrorsLeaveStandardOutputEmpty) {
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"transform", "--from", "wgs84", "--to", "1992", "--header"}, "\xEF\xBB\xBFNr;N;E\n1;2;3\n"},
      {{"transform", "--from", "wgs84", "--to", "1992", "--header"}, "# pomiar\n\nNr;N;E\n1;2;3\n"},
      {{"transform", "--from", "wgs84", "--to", "1992", "--header", "--columns", "a,b"},
       "\xEF\xBB\xBFx;y\n1;2\n"},
      {{"zone", "--columns", "0,1"}, "\xEF\xBB\xBF# c\n1 2\n"},
      {{"transform", "--from", "1992"},
       "\xEF\xBB\xBF"
       "1 2\n"},
      {{"sheet", "--scale", "7000"},
       "\xEF\xBB\xBF"
       "1 2\n"},
  };
  for (const auto& [args, input] : cases) {
    SCOPED_TRACE(testing::PrintToString(args));
    const Result run = RunProgram(args, input);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("arkusz: "), std::string::npos);
  }
}

// Scales the scheme does not have are refused, as grid refuses them.
TEST(Results, ScalesTheSchemeDoesNotHaveAreRefused) {
  const std::vector<std::vector<std::string>> refused = {
      {"--scale", "250000"},
      {"--scale", "7000"},
      {"--scale", "1500"},
      {"--scale", "0"},
      {"--scale", "-5"},
      {"--system", "2000", "--scale", "100000"},
      {"--system", "2000", "--scale", "25000"},
      {"--system", "1992", "--scale", "2000"},
  };
  for (const std::vector<std::string>& options : refused) {
    SCOPED_TRACE(testing::PrintToString(options));
    std::vector<std::string> args{"sheet"};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back("5965251 3511601");
    const Result run = RunProgram(args);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("nie ma skali"), std::string::npos) << run.err;
    EXPECT_LT(run.err.size(), 200u) << run.err;
  }
  for (const char* scale : {"100000", "50000", "25000", "10000", "5000", "2000", "1000", "500"}) {
    EXPECT_EQ(RunProgram({"sheet", "--scale", scale, "5965251 3511601"}).status, 0) << scale;
  }
}

// A failure in the libraries is shown once, inside the line's own message.
TEST(Results, LibraryMessagesOnceInTheLinesMessage) {
  Result run = RunProgram({"outline", "M-33", "--to", "1992"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err.find("wiersz 1: \"M-33\": "), 0u) << run.err;
  const std::size_t first = run.err.find("współrzędne spoza obszaru odwzorowania");
  EXPECT_NE(first, std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("wspolrzedne", first + 1), std::string::npos) << run.err;
  run = RunProgram({"outline", "--scheme", "1965", "343."});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("'' nie jest liczbą całkowitą"), std::string::npos) << run.err;
}

// ---------------------------------------------------------------- first minutes

TEST(FirstMinutes, HeaderNamesPickTheColumns) {
  struct Case {
    std::string input;
    std::string out;
  };
  const Case cases[] = {
      {"Nr;X;Y;H\nP1;5965251.00;3511601.00;212.40\n",
       "Nr;X;Y;H\nP1;5905608.382;6444335.550;212.400\n"},
      {"nr;h;y;x\nP1;212.40;3511601.00;5965251.00\n",
       "nr;h;y;x\nP1;212.400;6444335.550;5905608.382\n"},
      // An explicit 0 goes into the datum shift as 0 (a few millimetres from 212.40).
      {"Nr;X;Y;Z;opis\nP1;5965251.00;3511601.00;0;słup\n",
       "Nr;X;Y;Z;opis\nP1;5905608.381;6444335.545;0.000;słup\n"},
  };
  for (const Case& c : cases) {
    const Result run =
        RunProgram({"transform", "--from", "1965:3", "--to", "2000:6", "--header"}, c.input);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, c.out);
  }
  const std::string geodetic[] = {"lat;lon",           "Latitude;Longitude", "B;L",
                                  "Szerokość;Długość", "SZEROKOŚĆ;DŁUGOŚĆ",  "φ;λ"};
  for (const std::string& header : geodetic) {
    const Result run = RunProgram({"transform", "--from", "wgs84", "--to", "1992", "--header"},
                                  header + "\n52;21\n");
    EXPECT_EQ(run.out, header + "\n461197.243;637253.161\n") << header;
  }
  const Result unknown =
      RunProgram({"transform", "--from", "wgs84", "--to", "1992", "--header"}, "Nr;N;E\n1;52;21\n");
  EXPECT_EQ(unknown.status, 2);
  EXPECT_EQ(unknown.out, "");
  EXPECT_NE(unknown.err.find("szukano: X i Y"), std::string::npos) << unknown.err;
}

// A point of any system for a sheet: the same sheet as for the point taken
// into the scheme's plane first.
TEST(FirstMinutes, SheetOfAPointInAnySystem) {
  Result run = RunProgram(
      {"sheet", "--system", "1992", "--scale", "10000", "--from", "wgs84", "52.2297 21.0122"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "52.2297\t21.0122\tN-34-139-A-c-1\n");
  const Result plane =
      RunProgram({"transform", "--from", "wgs84", "--to", "1992", "52.2297 21.0122"});
  const Result sheet = RunProgram({"sheet", "--system", "1992", "--scale", "10000"}, plane.out);
  EXPECT_EQ(Fields(Lines(sheet.out)[0]).back(), "N-34-139-A-c-1");

  // A 1965 sheet of a 1992 point: Warsaw, in zone 2 (the zone of its area
  // of use and the nearer origin).
  run = RunProgram({"sheet", "--scale", "10000", "--from", "1992", "486000 637000"});
  EXPECT_EQ(run.status, 0) << run.err;
  const Result zone2 = RunProgram(
      {"transform", "--from", "1992", "--to", "1965:2", "--precision", "6", "486000 637000"});
  const Result direct = RunProgram({"sheet", "--scale", "10000", "--zone", "2"}, zone2.out);
  EXPECT_EQ(Fields(Lines(run.out)[0]).back(), Fields(Lines(direct.out)[0]).back());
}

// No text of the program speaks CLI11's English.
TEST(FirstMinutes, NoEnglishInHelpOrMessages) {
  const char* const english[] = {
      "is required", "not expected", "A subcommand", "not in range",   "Could not convert",
      "Options:",    "OPTIONS",      "TEXT",         "TEKST",          "FLOAT",
      "[0 - 1]",     "items",        "godla",        "Usage",          "Expected",
      "excludes",    "requires",     "No such file", "is not a valid", "{auto",
      "Positionals", "REQUIRED",     "Subcommands",  "was given",      "Permission denied"};
  std::vector<std::vector<std::string>> commands = {
      {"--help"},
      {},
      {"shet", "1 2"},
      {"--bogus"},
      {"transform", "1 2"},
      {"transform", "--from", "1992", "--to"},
      {"bounds", "--precision", "20"},
      {"sheet", "--scale", "0", "1 2"},
      {"sheet", "--scale", "x", "1 2"},
      {"bounds", "--separator", "|"},
      {"zone", "--bogus", "1 2"},
      {"transform", "--from", "1992", "--to", "2000", "--refine", "--no-refine", "1 2"},
      {"overlap", "--to-scheme", "2000", "--to-scale", "1000", "--min-share", "2", "343"},
      {"bounds", "-i", "/nie/ma/takiego/pliku"},
      {"outline", "343."},
      {"outline", "M-33", "--to", "1992"},
      {"transform", "--from", "1992", "--to", "1942:18"}};
  for (const char* command :
       {"bounds", "sheet", "transform", "zone", "outline", "family", "grid", "overlap"}) {
    commands.push_back({command, "--help"});
  }
  for (const std::vector<std::string>& args : commands) {
    SCOPED_TRACE(testing::PrintToString(args));
    const Result run = RunProgram(args);
    for (const char* phrase : english) {
      EXPECT_EQ(run.out.find(phrase), std::string::npos) << phrase << "\n" << run.out;
      EXPECT_EQ(run.err.find(phrase), std::string::npos) << phrase << "\n" << run.err;
    }
  }
}

TEST(FirstMinutes, HelpExplainsRefineAndPairsZonesThatBelongTogether) {
  const Result run = RunProgram({"transform", "--help"});
  EXPECT_NE(run.out.find("Refine: "), std::string::npos);
  EXPECT_NE(run.out.find("--from 1965:3 --to 2000:6"), std::string::npos);
  EXPECT_EQ(RunProgram({"--help"}).out.find("1965:3 --to 2000:7"), std::string::npos);
  // grid reads an area, not designations.
  EXPECT_EQ(RunProgram({"grid", "--help"}).out.find("Plik z godłami"), std::string::npos);
}

}  // namespace
