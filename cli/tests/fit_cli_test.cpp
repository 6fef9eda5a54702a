// `arkusz fit` and `arkusz transform --fit` run as the built program on real
// files: the report, the transformation file, the points through it with the
// conventions of transform, the global step, and bad input; the file's
// integrity (every truncation, edits), the outputs written as every command
// writes them (links, FIFOs, devices, modes, a full disk, the input as
// output, signals) and the control file read as every command reads lines.
#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "cli/tests/run_program.h"

namespace {

using cli_test::ReadFile;
using cli_test::RunProgram;
using cli_test::TempDir;
using cli_test::WriteFile;

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The worked example of fit/tests/worked_example.py: six control points of a
// 1965 zone 3 survey with their 2000 zone 6 positions.
const std::string kControl =
    "# punkty dostosowania: nr, X Y 1965:3, X Y 2000:6\n"
    "P1 5965251.120 3511601.340 5905608.394 6444335.542\n"
    "P2 5966874.560 3513422.870 5907254.500 6446136.465\n"
    "P3 5964102.330 3514010.450 5904490.008 6446758.823\n"
    "P4 5963455.910 3511122.680 5903807.370 6443879.494\n"
    "P5 5965510.000 3512750.000 5905881.685 6445480.815\n"
    "P6 5967020.250 3511350.700 5907374.140 6444062.723\n";

class FitProgram : public testing::Test {
 protected:
  void SetUp() override { WriteFile(dir_ / "dostosowanie.txt", kControl); }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  TempDir dir_;
};

// The report's figures against numpy's least squares (worked_example.py):
// a, b of the matrix, the shift, m0 = 0.0140588 m, vx, vy of P1..P6 and
// their |v| 0.0135, 0.0157, 0.0184, 0.0128, 0.0202, 0.0156 (the standardized
// residuals w are checked against numpy in fit/tests/gross_errors.py).
TEST_F(FitProgram, ReportsTheFitAndWritesTheTransformation) {
  const cli_test::Run run =
      RunProgram({"fit", "-i", Path("dostosowanie.txt"), "-o", Path("lokalna.fit")});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const std::string& report = run.out;
  EXPECT_TRUE(Contains(report, "model:               transformacja Helmerta")) << report;
  EXPECT_TRUE(Contains(report, "krok globalny:       brak")) << report;
  EXPECT_TRUE(Contains(report, "punkty dostosowania: 6\n")) << report;
  EXPECT_TRUE(Contains(report, "korekta Hausbrandta: tak")) << report;
  EXPECT_TRUE(Contains(report, "  a  = 0.999879673939\n")) << report;
  EXPECT_TRUE(Contains(report, "  b  = -0.012564397090\n")) << report;
  EXPECT_TRUE(Contains(report, "  tx = -103046.114\n  ty = 3008106.533\n")) << report;
  EXPECT_TRUE(Contains(report, "błąd średni m0 = ±0.0141 m (2n − u = 8)")) << report;
  EXPECT_TRUE(Contains(report, "próg punktów podejrzanych: |v| > 0.042 m (3·m0)")) << report;
  EXPECT_TRUE(Contains(report,
                       "  punkt      vx      vy    |v|     w\n"
                       "  P1      0.009  -0.010  0.013  1.07\n"
                       "  P2     -0.016   0.000  0.016  1.40\n"
                       "  P3      0.006   0.017  0.018  1.71\n"
                       "  P4     -0.007  -0.011  0.013  1.25\n"
                       "  P5      0.019  -0.006  0.020  1.58\n"
                       "  P6     -0.013   0.009  0.016  1.41\n"))
      << report;
  EXPECT_TRUE(Contains(report, "Punkty podejrzane: brak\n")) << report;
  const std::string file = ReadFile(dir_ / "lokalna.fit");
  EXPECT_TRUE(Contains(file, "arkusz-fit 2\nmodel helmert\nglobal none\nhausbrandt yes\n")) << file;
  EXPECT_TRUE(Contains(file, "point 5963455.91 3511122.68 5903807.37 6443879.494 P4\n")) << file;
}

TEST_F(FitProgram, JsonOnStandardOutputAndInAFile) {
  const cli_test::Run run =
      RunProgram({"fit", "--json", "--model", "affine", "-i", Path("dostosowanie.txt"),
                  "--json-file", Path("raport.json")});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(Contains(run.out, "\"model\": \"affine\",\n")) << run.out;
  EXPECT_TRUE(Contains(run.out, "\"global_step\": null,\n")) << run.out;
  // The affine model goes without the correction unless asked.
  EXPECT_TRUE(Contains(run.out, "\"hausbrandt\": false,\n")) << run.out;
  EXPECT_TRUE(Contains(run.out, "\"m0\": 0.01405")) << run.out;
  EXPECT_TRUE(Contains(run.out, "{\"name\": \"P1\", \"vx\": 0.01068")) << run.out;
  EXPECT_TRUE(Contains(run.out, "\"error\": null\n}\n")) << run.out;
  EXPECT_EQ(ReadFile(dir_ / "raport.json"), run.out);
}

// The points through the transformation: numpy's values of
// worked_example.py (Helmert with Hausbrandt: 5905368.598439 6445237.254060
// inside, 5910462.216693 6452673.535347 outside, P4 exactly its target;
// without the correction 5905368.585950 6445237.258739). Pass-through
// columns, comments, a bad line and the header stay as transform keeps them.
TEST_F(FitProgram, TransformFitKeepsTheConventionsOfTransform) {
  ASSERT_EQ(RunProgram({"fit", "-i", Path("dostosowanie.txt"), "-o", Path("lokalna.fit")}).status,
            0);
  WriteFile(dir_ / "punkty.csv",
            "nr;X;Y;H;opis\n"
            "# obszar A\n"
            "101;5965000,000;3512500,000;212,40;słup\n"
            "102;5970000,000;3520000,000;;\n"
            "103;5963455,910;3511122,680;0;P4\n"
            "104;59x;3512500;0;zły\n");
  const cli_test::Run run =
      RunProgram({"transform", "--fit", Path("lokalna.fit"), "--header", "--decimal", ",",
                  "--columns", "X,Y", "-i", Path("punkty.csv")});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out,
            "nr;X;Y;H;opis\n"
            "# obszar A\n"
            "101;5905368,598;6445237,254;212,40;słup\n"
            "102;5910462,217;6452673,535;;\n"
            "103;5903807,370;6443879,494;0;P4\n"
            "104;;;0;zły\n");
  EXPECT_EQ(run.err,
            "wiersz 6: \"59x;3512500\": zła liczba \"59x\"\n"
            "błędne wiersze: 1 z 4\n");

  const cli_test::Run plain =
      RunProgram({"transform", "--fit", Path("lokalna.fit"), "--no-hausbrandt", "--precision", "4",
                  "5965000 3512500 212.4"});
  EXPECT_EQ(plain.status, 0) << plain.err;
  EXPECT_EQ(plain.out, "5905368.5860\t6445237.2587\t212.4\n");
}

// Streaming in small blocks on several threads writes what one thread writes.
TEST_F(FitProgram, ThreadsAndBlocksDoNotChangeTheResult) {
  ASSERT_EQ(RunProgram({"fit", "-i", Path("dostosowanie.txt"), "-o", Path("lokalna.fit")}).status,
            0);
  std::string points;
  std::mt19937_64 random(1);
  std::uniform_real_distribution<double> dx(-5000, 5000);
  for (int i = 0; i < 20000; ++i) {
    points += fmt::format("{}\t{:.3f}\t{:.3f}\tx\n", i, 5965000 + dx(random), 3512500 + dx(random));
  }
  WriteFile(dir_ / "punkty.txt", points);
  const cli_test::Run one = RunProgram({"transform", "--fit", Path("lokalna.fit"), "--columns",
                                        "2,3", "--threads", "1", "-i", Path("punkty.txt")});
  const cli_test::Run many =
      RunProgram({"transform", "--fit", Path("lokalna.fit"), "--columns", "2,3", "--threads", "4",
                  "--block-bytes", "4096", "-i", Path("punkty.txt"), "-o", Path("wynik.txt")});
  ASSERT_EQ(one.status, 0) << one.err;
  ASSERT_EQ(many.status, 0) << many.err;
  EXPECT_EQ(ReadFile(dir_ / "wynik.txt"), one.out);
  EXPECT_EQ(std::count(one.out.begin(), one.out.end(), '\n'), 20000);
}

// Targets made by the program's own 1965:3 → 2000:6 transformation plus a
// local shift of (0.100, −0.050) m: after the global step the fit finds that
// shift, scale 1 and no rotation, and a point goes where the global
// transformation takes it, shifted.
TEST_F(FitProgram, GlobalStepThenLocalFit) {
  const std::vector<std::pair<double, double>> sources = {{5965251.12, 3511601.34},
                                                          {5968874.56, 3515422.87},
                                                          {5961102.33, 3517010.45},
                                                          {5959455.91, 3508122.68},
                                                          {5966510.00, 3509750.00}};
  std::string items;
  std::vector<std::string> args = {"transform", "--from",      "1965:3", "--to",
                                   "2000:6",    "--precision", "6"};
  for (const auto& [x, y] : sources) args.push_back(fmt::format("{:.3f} {:.3f}", x, y));
  const cli_test::Run global = RunProgram(args);
  ASSERT_EQ(global.status, 0) << global.err;
  std::string control;
  std::size_t line_start = 0;
  for (std::size_t i = 0; i < sources.size(); ++i) {
    const std::size_t end = global.out.find('\n', line_start);
    const std::string line = global.out.substr(line_start, end - line_start);
    line_start = end + 1;
    const std::size_t tab = line.find('\t');
    const double X = std::stod(line.substr(0, tab)) + 0.100;
    const double Y = std::stod(line.substr(tab + 1)) - 0.050;
    control += fmt::format("K{} {:.3f} {:.3f} {:.6f} {:.6f}\n", i + 1, sources[i].first,
                           sources[i].second, X, Y);
  }
  WriteFile(dir_ / "kontrola.txt", control);
  const cli_test::Run fitted =
      RunProgram({"fit", "--from", "1965:3", "--to", "2000:6", "-i", Path("kontrola.txt"), "-o",
                  Path("globalna.fit"), "--precision", "4"});
  ASSERT_EQ(fitted.status, 0) << fitted.err;
  EXPECT_TRUE(Contains(fitted.out, "krok globalny:       1965:3 → 2000:6 (wzory programu)"))
      << fitted.out;
  EXPECT_TRUE(Contains(fitted.out, "skala m = √(a² + b²) = 1.000000000 (0.00 ppm)")) << fitted.out;
  EXPECT_TRUE(Contains(ReadFile(dir_ / "globalna.fit"), "global 1965:3 2000:6\n"));

  const cli_test::Run local = RunProgram(
      {"transform", "--fit", Path("globalna.fit"), "--precision", "4", "5963000 3513000"});
  const cli_test::Run plain = RunProgram(
      {"transform", "--from", "1965:3", "--to", "2000:6", "--precision", "6", "5963000 3513000"});
  ASSERT_EQ(local.status, 0) << local.err;
  ASSERT_EQ(plain.status, 0) << plain.err;
  // Within the targets' rounding (1e-6 m) and the output's (5e-5 m).
  const std::size_t tab = plain.out.find('\t'), local_tab = local.out.find('\t');
  EXPECT_NEAR(std::stod(local.out.substr(0, local_tab)),
              std::stod(plain.out.substr(0, tab)) + 0.100, 6e-5);
  EXPECT_NEAR(std::stod(local.out.substr(local_tab + 1)),
              std::stod(plain.out.substr(tab + 1)) - 0.050, 6e-5);
  // The same with --from and --to named as in the file; others are refused.
  EXPECT_EQ(RunProgram({"transform", "--fit", Path("globalna.fit"), "--from", "2173", "--to",
                        "2000:6", "--precision", "4", "5963000 3513000"})
                .out,
            local.out);
  const cli_test::Run other = RunProgram({"transform", "--fit", Path("globalna.fit"), "--from",
                                          "1965:4", "--to", "2000:6", "5963000 3513000"});
  EXPECT_EQ(other.status, 2);
  EXPECT_TRUE(Contains(other.err, "nie zgadza się z krokiem globalnym")) << other.err;
}

// A bad line is left out of the fit and said so; the fit stands (status 1).
TEST_F(FitProgram, BadControlLinesAreLeftOut) {
  WriteFile(dir_ / "zle.txt", kControl + "P7 5965000,5 3512000 5905000 6445000\nP8 1 2 3\n");
  const cli_test::Run run = RunProgram({"fit", "-i", Path("zle.txt"), "-o", Path("t.fit")});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "wiersz 8: \"P7 5965000,5 3512000 5905000 6445000\": zła liczba \"5965000,5\" (znak "
            "dziesiętny to '.')\n"
            "wiersz 9: \"P8 1 2 3\": za mało pól: 4, potrzeba co najmniej 5\n"
            "błędne wiersze: 2 z 8 (pominięte w dopasowaniu)\n");
  EXPECT_TRUE(Contains(run.out, "punkty dostosowania: 6 (pominięte błędne wiersze: 2)")) << run.out;
  EXPECT_TRUE(std::filesystem::exists(dir_ / "t.fit"));
}

// The conventions of the other commands: a header with names, a semicolon,
// a decimal comma (in the report too) and the columns in another order.
TEST_F(FitProgram, ReadsColumnsByNameWithADecimalComma) {
  std::string text = "Y2;X2;nazwa;X1;Y1\n";
  std::size_t start = 0;
  while (true) {
    const std::size_t end = kControl.find('\n', start);
    if (end == std::string::npos) break;
    const std::string line = kControl.substr(start, end - start);
    start = end + 1;
    if (line[0] == '#') continue;
    char name[8];
    double x1, y1, x2, y2;
    std::sscanf(line.c_str(), "%7s %lf %lf %lf %lf", name, &x1, &y1, &x2, &y2);
    std::string row = fmt::format("{:.3f};{:.3f};{};{:.3f};{:.3f}\n", y2, x2, name, x1, y1);
    for (char& c : row) {
      if (c == '.') c = ',';
    }
    text += row;
  }
  WriteFile(dir_ / "naglowek.csv", text);
  const cli_test::Run run = RunProgram({"fit", "--header", "--decimal", ",", "--columns",
                                        "nazwa,X1,Y1,X2,Y2", "-i", Path("naglowek.csv")});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(Contains(run.out, "błąd średni m0 = ±0,0141 m (2n − u = 8)")) << run.out;
  EXPECT_TRUE(Contains(run.out, "  P1      0,009  -0,010  0,013  1,07\n")) << run.out;
}

// Seven control points of 1965 zone 3 with their 2000 zone 6 positions
// (consistent with the global step within centimetres), point 103's target
// X half a metre off and point 105's 8.5 cm.
const std::string kPlanted =
    "# punkty dostosowania z błędami\n"
    "101 5965251.12 3511601.34 5905608.758 6444335.693\n"
    "102 5966874.56 3513422.87 5907206.979 6446179.918\n"
    "103 5964102.33 3514010.45 5904426.917 6446729.040\n"
    "104 5963455.91 3511122.68 5903820.052 6443832.060\n"
    "105 5965510.00 3512750.00 5905851.794 6445488.036\n"
    "106 5967020.25 3511350.70 5907381.477 6444109.634\n"
    "107 5962480.40 3512890.15 5902819.935 6445586.124\n";

// What a fit with gross errors does with each option: the status, whether
// the transformation is written, and parts of the report and standard
// error. fit/tests/gross_errors.py checks the figures against numpy.
struct GrossCase {
  const char* name;
  std::vector<std::string> options;
  int status;
  bool written;
  std::vector<std::string> out;  // parts of the report
  std::vector<std::string> err;  // parts of standard error ("" for none at all)
};

void PrintTo(const GrossCase& c, std::ostream* os) {
  *os << c.name;
}

class FitGrossErrors : public testing::TestWithParam<GrossCase> {};

TEST_P(FitGrossErrors, WritesTheTransformationOnlyWhenNoErrorIsHidden) {
  const GrossCase& c = GetParam();
  TempDir dir;
  WriteFile(dir / "bledy.txt", kPlanted);
  std::vector<std::string> args = {"fit",
                                   "--from",
                                   "1965:3",
                                   "--to",
                                   "2000:6",
                                   "-i",
                                   (dir / "bledy.txt").string(),
                                   "-o",
                                   (dir / "wynik.fit").string()};
  args.insert(args.end(), c.options.begin(), c.options.end());
  const cli_test::Run run = RunProgram(args);
  EXPECT_EQ(run.status, c.status) << run.err;
  EXPECT_EQ(std::filesystem::exists(dir / "wynik.fit"), c.written);
  for (const std::string& part : c.out) EXPECT_TRUE(Contains(run.out, part)) << part << run.out;
  for (const std::string& part : c.err) {
    if (part.empty()) {
      EXPECT_EQ(run.err, "");
    } else {
      EXPECT_TRUE(Contains(run.err, part)) << part << run.err;
    }
  }
}

const GrossCase kGrossCases[] = {
    {"SuspectHoldsTheFileBack",
     {},
     4,
     false,
     {"  103     0.357   0.012  0.357  3.07  podejrzany\n", "Punkty podejrzane (ponad próg): 103\n",
      "Uwaga: transformacja nie zapisana: są punkty podejrzane (103)"},
     {"arkusz: transformacja nie zapisana: są punkty podejrzane (103); ", "(--exclude 103)",
      "(--search-gross-errors)", "(--accept-suspects)"}},
    {"AcceptedSuspectIsWritten",
     {"--accept-suspects"},
     0,
     true,
     {"Uwaga: punkty podejrzane (103) przyjęte w dopasowaniu na życzenie (--accept-suspects)"},
     {""}},
    {"ExcludedByName",
     {"--exclude", "103"},
     0,
     true,
     {"punkty dostosowania: 6 (z 7 podanych; wyłączone: 1)\n",
      "Punkty wyłączone z dopasowania (odchyłki względem dopasowania bez nich):\n"
      "  103     0.489   0.017  0.489  wyłączony przez użytkownika\n",
      "Punkty podejrzane: brak\n"},
     {""}},
    // Line 4 of the file (the comment is line 1) holds point 103.
    {"ExcludedByLine",
     {"--exclude", "@4"},
     0,
     true,
     {"  103     0.489   0.017  0.489  wyłączony przez użytkownika\n"},
     {""}},
    {"TwoExcludedAtOnce",
     {"--exclude", "103,@6", "--threshold", "0.05"},
     0,
     true,
     {"punkty dostosowania: 5 (z 7 podanych; wyłączone: 2)\n", "  103     0.511   0.023  0.512",
      "  105     0.111  -0.004  0.111"},
     {""}},
    {"SearchedOut",
     {"--search-gross-errors"},
     0,
     true,
     {"  krok 1: wyłączony 103 (w = 3.07, |v| = 0.357 m); m0 0.1362 → 0.0367 m\n",
      "  103     0.489   0.017  0.489  wyłączony w kroku 1 wyszukiwania\n",
      "Punkty podejrzane: brak\n"},
     {""}},
    {"SearchedOutByAThreshold",
     {"--search-gross-errors", "--threshold", "0.05"},
     0,
     true,
     {"  krok 1: wyłączony 103", "  krok 2: wyłączony 105 (w = 2.73, |v| = 0.090 m)"},
     {""}},
    {"UnknownName",
     {"--exclude", "999"},
     2,
     false,
     {},
     {"--exclude: nie ma punktu dostosowania o nazwie \"999\""}},
    {"LineWithoutAPoint",
     {"--exclude", "@1"},
     2,
     false,
     {},
     {"--exclude @1: w wierszu 1 nie ma punktu dostosowania"}},
    {"BadLineNumber", {"--exclude", "@x"}, 2, false, {}, {"po @ podaj numer wiersza"}},
    {"TooManyExcluded",
     {"--exclude", "101,102,103,104,105,106"},
     2,
     false,
     {},
     {"za mało punktów dostosowania: 1 (wyłączone: 6)"}},
};

INSTANTIATE_TEST_SUITE_P(Fit, FitGrossErrors, testing::ValuesIn(kGrossCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A source X typed with an extra digit: the control points look perfect, the
// area does not; refused, the point named, nothing written. With the global
// step such a point is outside the zone and a bad line; without it the fit
// itself must see it. The JSON says it too.
TEST_F(FitProgram, DegenerateFitIsRefusedNamingThePoint) {
  std::string text = kControl;
  text.replace(text.find("5966874.560"), 11, "59668740.560");
  WriteFile(dir_ / "cyfra.txt", text);
  const cli_test::Run run = RunProgram(
      {"fit", "-i", Path("cyfra.txt"), "-o", Path("x.fit"), "--json-file", Path("raport.json")});
  EXPECT_EQ(run.status, 2);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "x.fit"));
  EXPECT_TRUE(Contains(run.err, "dopasowanie zdegenerowane: skala ")) << run.err;
  EXPECT_TRUE(Contains(run.err, "zapewne winien jest punkt P2 ")) << run.err;
  EXPECT_TRUE(Contains(ReadFile(dir_ / "raport.json"), "\"error\": \"dopasowanie zdegenerowane"));
  // A scale limit wide enough lets the user's own units through.
  WriteFile(dir_ / "stopy.txt",
            "A 0 0 5905000.000 6445000.000\n"
            "B 3280.84 0 5906000.000 6445000.000\n"
            "C 0 3280.84 5905000.000 6446000.000\n"
            "D 3280.84 3280.84 5906000.001 6446000.000\n");
  EXPECT_EQ(RunProgram({"fit", "-i", Path("stopy.txt")}).status, 2);
  const cli_test::Run feet =
      RunProgram({"fit", "--scale-limit", "0.8", "-i", Path("stopy.txt"), "-o", Path("s.fit")});
  EXPECT_EQ(feet.status, 0) << feet.err;
  EXPECT_TRUE(Contains(feet.out, "skala m = √(a² + b²) = 0.304800")) << feet.out;
}

struct BadCase {
  const char* name;
  std::vector<std::string> args;  // "{dir}" is the test's directory
  std::string input;
  int status;
  std::string err;     // a part of standard error
  bool writes_output;  // whether {dir}/t.fit exists afterwards
};

void PrintTo(const BadCase& c, std::ostream* os) {
  *os << c.name;
}

class FitBadInput : public testing::TestWithParam<BadCase> {};

TEST_P(FitBadInput, IsRefusedWithItsMessageAndNothingHalfWritten) {
  const BadCase& c = GetParam();
  TempDir dir;
  WriteFile(dir / "dostosowanie.txt", kControl);
  std::vector<std::string> args;
  for (std::string arg : c.args) {
    const std::size_t at = arg.find("{dir}");
    if (at != std::string::npos) arg.replace(at, 5, dir.path().string());
    args.push_back(arg);
  }
  const cli_test::Run run = RunProgram(args, c.input);
  EXPECT_EQ(run.status, c.status) << run.err;
  EXPECT_TRUE(Contains(run.err, c.err)) << run.err;
  EXPECT_EQ(std::filesystem::exists(dir / "t.fit"), c.writes_output);
  // No temporary file stays behind.
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    ++files;
  }
  EXPECT_EQ(files, 1u + (c.writes_output ? 1u : 0u));
}

const BadCase kBadCases[] = {
    {"OnePoint",
     {"fit", "-o", "{dir}/t.fit"},
     "P1 5965251.120 3511601.340 5905608.394 6444335.542\n",
     2,
     "arkusz: za mało punktów dostosowania: 1; model Helmerta potrzebuje co najmniej 2 (a do "
     "oceny dokładności m0 co najmniej 3)\n",
     false},
    {"NoPointsAtAll",
     {"fit", "-o", "{dir}/t.fit"},
     "# nic\n",
     2,
     "za mało punktów dostosowania: 0",
     false},
    {"TwoPointsForAffine",
     {"fit", "--model", "affine", "-o", "{dir}/t.fit"},
     "P1 5965251.120 3511601.340 5905608.394 6444335.542\n"
     "P2 5966874.560 3513422.870 5907254.500 6446136.465\n",
     2,
     "model afiniczny potrzebuje co najmniej 3",
     false},
    {"CoincidentPoints",
     {"fit", "-o", "{dir}/t.fit"},
     "A 5965251.120 3511601.340 5905608.394 6444335.542\n"
     "B 5966874.560 3513422.870 5907254.500 6446136.465\n"
     "C 5965251.120 3511601.340 5905608.400 6444335.540\n",
     2,
     "punkty dostosowania A i C mają te same współrzędne źródłowe (5965251.120, 3511601.340)",
     false},
    {"CollinearForAffine",
     {"fit", "--model", "affine", "-o", "{dir}/t.fit"},
     "A 5965000 3511000 5905000 6444000\nB 5966000 3512000 5906000 6445000\n"
     "C 5968000 3514000 5908000 6447000\n",
     2,
     "punkty dostosowania leżą na jednej prostej",
     false},
    // The target columns given the other way round: kilometres of residuals.
    {"SwappedTargetAxes",
     {"fit", "--columns", "1,2,3,5,4", "-i", "{dir}/dostosowanie.txt", "-o", "{dir}/t.fit"},
     "",
     2,
     "arkusz: dopasowanie odrzucone, transformacja nie zapisana: kolejność osi X, Y jest zapewne "
     "zamieniona we współrzędnych źródłowych albo docelowych: największa odchyłka",
     false},
    {"GlobalStepNeedsBothSystems",
     {"fit", "--from", "1965:3", "-i", "{dir}/dostosowanie.txt", "-o", "{dir}/t.fit"},
     "",
     2,
     "krok globalny wymaga obu opcji --from i --to",
     false},
    {"GlobalStepToDegrees",
     {"fit", "--from", "1965:3", "--to", "wgs84", "-i", "{dir}/dostosowanie.txt"},
     "",
     2,
     "układ \"wgs84\": dopasowanie do punktów dostosowania działa na współrzędnych płaskich",
     false},
    {"UnknownModel", {"fit", "--model", "polynomial"}, "", 2, "zła wartość opcji", false},
    {"MissingControlFile",
     {"fit", "-i", "{dir}/brak.txt"},
     "",
     2,
     "nie można otworzyć pliku wejściowego",
     false},
    {"TransformWithoutSystemsOrFit",
     {"transform", "1 2"},
     "",
     2,
     "arkusz: brak wymaganej opcji --from\n",
     false},
    {"TransformFitMissingFile",
     {"transform", "--fit", "{dir}/brak.fit", "1 2"},
     "",
     2,
     "nie można otworzyć pliku transformacji",
     false},
    {"TransformFitNotATransformation",
     {"transform", "--fit", "{dir}/dostosowanie.txt", "1 2"},
     "",
     2,
     "plik transformacji, wiersz 2: to nie jest plik transformacji arkusz fit",
     false},
    {"HausbrandtWithoutFit",
     {"transform", "--from", "1992", "--to", "2000", "--hausbrandt", "1 2"},
     "",
     2,
     "--hausbrandt",
     false},
};

INSTANTIATE_TEST_SUITE_P(Fit, FitBadInput, testing::ValuesIn(kBadCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Points of the wrong order of axes in the file to transform are computed,
// and the program warns once, as transform does.
TEST_F(FitProgram, WarnsOfAPointFileWithSwappedAxes) {
  ASSERT_EQ(RunProgram({"fit", "-i", Path("dostosowanie.txt"), "-o", Path("lokalna.fit")}).status,
            0);
  const cli_test::Run run =
      RunProgram({"transform", "--fit", Path("lokalna.fit"), "3512500 5965000", "3512600 5965100"});
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(Contains(run.err,
                       "uwaga: w wierszu 1 wartości wyglądają na zamienione miejscami; sprawdź "
                       "kolejność współrzędnych (--order yx)"))
      << run.err;
}

// ---------------------------------------------------------------- the file's integrity

namespace fs = std::filesystem;

std::set<std::string> Names(const fs::path& directory) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// A file written by `arkusz fit`, cut at every byte, is refused by
// `transform --fit` with a Polish message and status 2, and writes nothing;
// only the whole file is applied. The file is of three control points, to
// keep the runs (one a byte, four at a time) few; the library's test cuts
// larger files at every byte.
TEST_F(FitProgram, TransformFitRefusesEveryTruncationOfARealFile) {
  WriteFile(dir_ / "trzy.txt", kControl.substr(0, kControl.find("P4")));
  ASSERT_EQ(RunProgram({"fit", "-i", Path("trzy.txt"), "-o", Path("lokalna.fit")}).status, 0);
  const std::string file = ReadFile(dir_ / "lokalna.fit");
  const cli_test::Run whole = RunProgram({"transform", "--fit", Path("lokalna.fit"), "1 2"});
  ASSERT_EQ(whole.status, 0) << whole.err;
  constexpr std::size_t kThreads = 4;
  std::vector<std::string> failures(kThreads);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      const std::string cut = Path(fmt::format("ucięty{}.fit", t));
      for (std::size_t length = t; length < file.size(); length += kThreads) {
        WriteFile(cut, file.substr(0, length));
        const cli_test::Run run = RunProgram({"transform", "--fit", cut, "5965000 3512500"});
        if (run.status != 2 || !run.out.empty() || run.err.rfind("arkusz: \"", 0) != 0 ||
            !Contains(run.err, "plik transformacji")) {
          failures[t] += fmt::format("cut at {}: status {}, out \"{}\", err \"{}\"\n", length,
                                     run.status, run.out, run.err);
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (const std::string& failure : failures) EXPECT_EQ(failure, "");
}

// Hand edits the old reader let through: each is refused now, and so is any
// change of a byte the checksum covers.
TEST_F(FitProgram, TransformFitRefusesEditedFiles) {
  // The worked example's targets were made from the 1965 coordinates by a
  // rotation of 0.8 grad, not from the global step's results: after that
  // step they are turned by 1.7 grad, which the limit is lifted for here.
  ASSERT_EQ(RunProgram({"fit", "--from", "1965:3", "--to", "2000:6", "--rotation-limit", "2", "-i",
                        Path("dostosowanie.txt"), "-o", Path("lokalna.fit")})
                .status,
            0);
  const std::string file = ReadFile(dir_ / "lokalna.fit");
  const std::size_t matrix = file.find("matrix ");
  const std::string matrix_line = file.substr(matrix, file.find('\n', matrix) + 1 - matrix);
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string text = file;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  struct Edit {
    const char* name;
    std::string text;
    std::string message;
  };
  const std::string sum_differs = "nie zgadza się z treścią pliku";
  const Edit edits[] = {
      {"GlobalLineDeleted", replaced("global 1965:3 2000:6\n", ""), sum_differs},
      {"SecondMatrix", replaced(matrix_line, matrix_line + "matrix 1 0 0 1\n"), sum_differs},
      {"DigitChanged", replaced("5905608.394", "5905608.395"), sum_differs},
      {"CommentAdded", replaced("model helmert\n", "model helmert\n# poprawione\n"), sum_differs},
      {"LineAfterTheSum", file + "point 1 2 3 4 X\n", "ostatnim wierszem musi być"},
      {"NotOurs", "X Y\n1 2\n", "to nie jest plik transformacji arkusz fit"},
      {"Empty", "", "plik transformacji jest pusty"},
  };
  for (const Edit& edit : edits) {
    SCOPED_TRACE(edit.name);
    WriteFile(dir_ / "zmieniony.fit", edit.text);
    const cli_test::Run run =
        RunProgram({"transform", "--fit", Path("zmieniony.fit"), "5965000 3512500"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(Contains(run.err, edit.message)) << run.err;
  }
}

// A file of version 1 (written before the checksum) is applied as before
// when the refit of its points gives its parameters, and refused when not.
TEST_F(FitProgram, TransformFitReadsVersionOneFilesThatRefitTheSame) {
  ASSERT_EQ(RunProgram({"fit", "-i", Path("dostosowanie.txt"), "-o", Path("lokalna.fit")}).status,
            0);
  std::string old = ReadFile(dir_ / "lokalna.fit");
  old = old.substr(0, old.rfind("checksum "));
  old.replace(old.find("arkusz-fit 2"), 12, "arkusz-fit 1");
  old.erase(old.find("points 6\n"), 9);
  WriteFile(dir_ / "stary.fit", old);
  const cli_test::Run current =
      RunProgram({"transform", "--fit", Path("lokalna.fit"), "5965000 3512500"});
  const cli_test::Run read =
      RunProgram({"transform", "--fit", Path("stary.fit"), "5965000 3512500"});
  EXPECT_EQ(read.status, 0) << read.err;
  EXPECT_EQ(read.out, current.out);
  // The last point cut inside its target Y, as a truncated copy would be.
  WriteFile(dir_ / "stary.fit", old.substr(0, old.size() - 9));
  const cli_test::Run cut =
      RunProgram({"transform", "--fit", Path("stary.fit"), "5965000 3512500"});
  EXPECT_EQ(cut.status, 2);
  EXPECT_TRUE(Contains(cut.err, "nie zgadza się ze swoimi punktami dostosowania")) << cut.err;
}

// Options of transform that a fitted transformation does not use are
// refused, not silently ignored; so is -o naming the --fit file.
TEST_F(FitProgram, TransformFitRefusesOptionsThatDoNotApply) {
  ASSERT_EQ(RunProgram({"fit", "-i", Path("dostosowanie.txt"), "-o", Path("lokalna.fit")}).status,
            0);
  const std::string file = ReadFile(dir_ / "lokalna.fit");
  struct Row {
    std::vector<std::string> extra;
    std::string message;
  };
  const std::string tail =
      "transformacji z pliku --fit: działa ona na współrzędnych płaskich X, Y w metrach";
  const Row rows[] = {
      {{"--no-refine"}, "arkusz: opcja --no-refine nie dotyczy " + tail},
      {{"--refine"}, "arkusz: opcja --refine nie dotyczy " + tail},
      {{"--angles", "deg"}, "arkusz: opcja --angles nie dotyczy " + tail},
      {{"--engine", "double"}, "arkusz: opcja --engine nie dotyczy " + tail},
      {{"--engine", "extended", "--angles", "dms-packed"},
       "arkusz: opcje --angles, --engine nie dotyczą " + tail},
      {{"-o", Path("lokalna.fit")},
       "-o \"" + Path("lokalna.fit") + "\" to plik transformacji --fit"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.message);
    std::vector<std::string> args = {"transform", "--fit", Path("lokalna.fit"), "5965000 3512500"};
    args.insert(args.end(), row.extra.begin(), row.extra.end());
    const cli_test::Run run = RunProgram(args);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(Contains(run.err, row.message)) << run.err;
  }
  EXPECT_EQ(ReadFile(dir_ / "lokalna.fit"), file);
}

// ---------------------------------------------------------------- outputs

// -o and --json-file through every kind of target, as the other commands
// write: a link keeps being a link, a FIFO and a device are written into, a
// replaced file keeps its mode; nothing is left beside them.
TEST_F(FitProgram, OutputsGoThroughLinksFifosAndDevices) {
  for (const std::string option : {"-o", "--json-file"}) {
    SCOPED_TRACE(option);
    const std::string expected_start = option == "-o" ? "# arkusz fit" : "{\n";
    TempDir dir;
    const std::vector<std::string> fit = {"fit", "-i", Path("dostosowanie.txt"), option};

    fs::create_directory(dir / "real");
    WriteFile(dir / "real" / "wynik", "stary\n");
    fs::create_symlink("real/wynik", dir / "link");
    auto args = fit;
    args.push_back((dir / "link").string());
    cli_test::Run run = RunProgram(args);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir / "link")));
    EXPECT_EQ(ReadFile(dir / "real" / "wynik").rfind(expected_start, 0), 0u);
    EXPECT_EQ(Names(dir / "real"), std::set<std::string>{"wynik"});

    const fs::path fifo = dir / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string received;
    std::thread reader([&] { received = ReadFile(fifo); });
    args = fit;
    args.push_back(fifo.string());
    run = RunProgram(args);
    reader.join();
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(received.rfind(expected_start, 0), 0u) << received;
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(fifo)));

    const fs::path device = dir / "null";
    if (::mknod(device.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0) {
      args = fit;
      args.push_back(device.string());
      run = RunProgram(args);
      EXPECT_EQ(run.status, 0) << run.err;
      struct stat info {};
      ASSERT_EQ(::stat(device.c_str(), &info), 0);
      EXPECT_TRUE(S_ISCHR(info.st_mode));
    }

    const fs::path kept = dir / "tryb";
    WriteFile(kept, "stary\n");
    ASSERT_EQ(::chmod(kept.c_str(), 0600), 0);
    args = fit;
    args.push_back(kept.string());
    run = RunProgram(args);
    EXPECT_EQ(run.status, 0) << run.err;
    struct stat info {};
    ASSERT_EQ(::stat(kept.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_EQ(ReadFile(kept).rfind(expected_start, 0), 0u);
    std::set<std::string> names = Names(dir.path());
    names.erase("null");
    EXPECT_EQ(names, (std::set<std::string>{"fifo", "link", "real", "tryb"}));
  }
}

// Outputs that would destroy the control file or each other are refused
// before anything is read or written (status 2); the control file stays.
TEST_F(FitProgram, OutputNamingTheInputIsRefused) {
  fs::create_symlink("dostosowanie.txt", dir_ / "dowiazanie.txt");
  const std::string input = Path("dostosowanie.txt");
  struct Row {
    std::vector<std::string> args;
    std::string message;
  };
  const Row rows[] = {
      {{"-i", input, "-o", input}, "arkusz: -o \"" + input + "\" to plik wejściowy"},
      {{"-i", input, "-o", Path("dowiazanie.txt")}, "to plik wejściowy"},
      {{"-i", Path("dowiazanie.txt"), "-o", Path("./dostosowanie.txt")}, "to plik wejściowy"},
      {{"-i", input, "--json-file", input}, "arkusz: --json-file \"" + input + "\" to plik"},
      {{"-i", input, "-o", Path("a.fit"), "--json-file", Path("a.fit")},
       "to ten sam plik; podaj dwa różne pliki"},
      {{"-i", input, "-o", Path("a.fit"), "--json-file", Path("./a.fit")}, "to ten sam plik"},
      {{"-i", input, "-o", "-"}, "arkusz: -o -: na standardowe wyjście idzie raport"},
      {{"-i", input, "--json-file", "-"}, "(raport w JSON na standardowe wyjście: --json)"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::PrintToString(row.args));
    std::vector<std::string> args = {"fit"};
    args.insert(args.end(), row.args.begin(), row.args.end());
    const cli_test::Run run = RunProgram(args);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(Contains(run.err, row.message)) << run.err;
  }
  // Standard input redirected from the file named by -o.
  const std::string line =
      std::string(ARKUSZ_CLI) + " fit -o '" + input + "' < '" + input + "' > /dev/null 2>&1";
  const int status = std::system(line.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << status;
  EXPECT_EQ(ReadFile(dir_ / "dostosowanie.txt"), kControl);
  EXPECT_EQ(Names(dir_.path()), (std::set<std::string>{"dostosowanie.txt", "dowiazanie.txt"}));
}

// A small tmpfs, mounted while the test runs (root only).
class SmallDisk {
 public:
  explicit SmallDisk(const fs::path& where) : path_(where) {
    fs::create_directories(path_);
    mounted_ = ::mount("tmpfs", path_.c_str(), "tmpfs", 0, "size=64k") == 0;
  }
  ~SmallDisk() {
    if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }

 private:
  fs::path path_;
  bool mounted_ = false;
};

// Write failures: status 3 with the program's Polish message, the old file
// kept as it was and no temporary left.
TEST_F(FitProgram, WriteFailuresExitWithThreeAndKeepTheOldFile) {
  for (const std::string option : {"-o", "--json-file"}) {
    SCOPED_TRACE(option);
    cli_test::Run run = RunProgram({"fit", "-i", Path("dostosowanie.txt"), option, "/dev/full"});
    EXPECT_EQ(run.status, 3) << run.err;
    EXPECT_TRUE(Contains(run.err,
                         "arkusz: błąd zapisu pliku \"/dev/full\": brak miejsca na "
                         "urządzeniu"))
        << run.err;
    run = RunProgram({"fit", "-i", Path("dostosowanie.txt"), option, Path("brak/wynik")});
    EXPECT_EQ(run.status, 3) << run.err;
    EXPECT_TRUE(Contains(run.err, "arkusz: nie można zapisać pliku \"" + Path("brak/wynik") +
                                      "\": nie ma takiego pliku ani katalogu"))
        << run.err;
    EXPECT_EQ(run.out, "");  // found before the work
  }

  // A full disk: the tmpfs filled but for a few bytes.
  SmallDisk disk(dir_ / "dysk");
  if (!disk.mounted()) GTEST_SKIP() << "no tmpfs can be mounted here (not root)";
  const fs::path target = dir_ / "dysk" / "lokalna.fit";
  WriteFile(target, "stary\n");
  {
    std::ofstream filler(dir_ / "dysk" / "wypelnienie", std::ios::binary);
    const std::string block(4096, 'x');
    while (filler.write(block.data(), block.size())) {
    }
  }
  const std::set<std::string> before = Names(dir_ / "dysk");
  for (const std::string option : {"-o", "--json-file"}) {
    SCOPED_TRACE(option);
    const cli_test::Run run =
        RunProgram({"fit", "-i", Path("dostosowanie.txt"), option, target.string()});
    EXPECT_EQ(run.status, 3) << run.err;
    EXPECT_TRUE(Contains(run.err, "brak miejsca na urządzeniu")) << run.err;
    EXPECT_EQ(ReadFile(target), "stary\n");
    EXPECT_EQ(Names(dir_ / "dysk"), before);
  }
}

// A report that cannot be written to standard output is a write failure too.
TEST_F(FitProgram, FailingStandardOutputExitsWithThree) {
  const std::string line = std::string(ARKUSZ_CLI) + " fit -i '" + Path("dostosowanie.txt") +
                           "' -o '" + Path("t.fit") + "' > /dev/full 2> '" + Path("err") + "'";
  const int status = std::system(line.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << status;
  EXPECT_TRUE(Contains(ReadFile(dir_ / "err"), "arkusz: błąd zapisu standardowego wyjścia"));
  EXPECT_FALSE(fs::exists(dir_ / "t.fit"));
}

// Interrupted while it waits for the rest of the control points, with its
// outputs open: the run removes them and ends with 128 + the signal.
TEST_F(FitProgram, InterruptedRunLeavesNothing) {
  for (const int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal);
    TempDir dir;
    fs::create_directory(dir / "out");
    WriteFile(dir / "out" / "stary.fit", "stary\n");
    int in[2];
    ASSERT_EQ(::pipe(in), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::dup2(in[0], 0);
      ::close(in[0]);
      ::close(in[1]);
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 1);
      ::dup2(null, 2);
      const std::string out = (dir / "out" / "stary.fit").string();
      const std::string json = (dir / "out" / "raport.json").string();
      ::execl(ARKUSZ_CLI, ARKUSZ_CLI, "fit", "-o", out.c_str(), "--json-file", json.c_str(),
              static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(in[0]);
    const std::string first = kControl.substr(0, kControl.find("P3"));
    ASSERT_EQ(::write(in[1], first.data(), first.size()), static_cast<ssize_t>(first.size()));
    bool temporaries = false;
    for (int k = 0; k < 3000 && !temporaries; ++k) {
      temporaries = Names(dir / "out").size() == 3;
      if (!temporaries) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(temporaries);
    ::kill(pid, signal);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(in[1]);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + signal) << status;
    EXPECT_EQ(Names(dir / "out"), std::set<std::string>{"stary.fit"});
    EXPECT_EQ(ReadFile(dir / "out" / "stary.fit"), "stary\n");
  }
}

// ---------------------------------------------------------------- control lines

// Line ends of every kind and a byte-order mark, from a file and from
// standard input, read as the other commands read them: the same report.
TEST_F(FitProgram, ControlLinesEndAndBeginAsEverywhereElse) {
  const cli_test::Run expected = RunProgram({"fit", "-i", Path("dostosowanie.txt")});
  ASSERT_EQ(expected.status, 0) << expected.err;
  auto with_ends = [](const std::string& end) {
    std::string text;
    for (const char c : kControl) text += c == '\n' ? end : std::string(1, c);
    return text;
  };
  const std::string bom = "\xEF\xBB\xBF";
  const std::pair<const char*, std::string> inputs[] = {
      {"CR", with_ends("\r")},
      {"CR LF", with_ends("\r\n")},
      {"CR, no last end", with_ends("\r").substr(0, kControl.size() - 1)},
      {"BOM", bom + kControl},
      {"BOM and CR", bom + with_ends("\r")},
  };
  for (const auto& [name, text] : inputs) {
    SCOPED_TRACE(name);
    WriteFile(dir_ / "wejscie.txt", text);
    const cli_test::Run from_file = RunProgram({"fit", "-i", Path("wejscie.txt")});
    EXPECT_EQ(from_file.status, 0) << from_file.err;
    EXPECT_EQ(from_file.out, expected.out);
    const cli_test::Run from_stdin = RunProgram({"fit"}, text);
    EXPECT_EQ(from_stdin.out, expected.out);
  }
  // A header after a byte-order mark names its columns as without one.
  const cli_test::Run header =
      RunProgram({"fit", "--header", "--columns", "nr,x,y,X2,Y2"},
                 bom + "nr x y X2 Y2\r" + with_ends("\r").substr(kControl.find('\n') + 1));
  EXPECT_EQ(header.status, 0) << header.err;
  EXPECT_EQ(header.out, expected.out);
  // A bad line among CR-only ends is named by its own number.
  const cli_test::Run bad = RunProgram({"fit"}, with_ends("\r") + "P7 1 2\r");
  EXPECT_EQ(bad.status, 1);
  EXPECT_TRUE(Contains(bad.err, "wiersz 8: \"P7 1 2\": za mało pól")) << bad.err;
}

bool IsUtf8(const std::string& text) {
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const std::size_t length = c < 0x80                 ? 1
                               : c >= 0xC2 && c <= 0xDF ? 2
                               : c >= 0xE0 && c <= 0xEF ? 3
                               : c >= 0xF0 && c <= 0xF4 ? 4
                                                        : 0;
    if (length == 0 || i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    }
    i += length;
  }
  return true;
}

// Names in CP1250 and names with a terminal's escape sequences: the JSON is
// UTF-8, no control character reaches the report, the messages or the file,
// and the bytes are shown as the other commands' messages show them.
TEST_F(FitProgram, NamesOfAnyBytesGiveUtf8AndNoControlCharacters) {
  const std::string control =
      "\x8Cwi\xEAty 5965251.120 3511601.340 5905608.394 6444335.542\n"  // "Święty" in CP1250
      "\x1B[2J\x1B]0;x\x07 5966874.560 3513422.870 5907254.500 6446136.465\n"
      "\"tab\tC1\xC2\x9B\" 5964102.330 3514010.450 5904490.008 6446758.823\n"
      "P4 5963455.910 3511122.680 5903807.370 6443879.494\n"
      "\x1B[31m 1 2 x 4\n";
  WriteFile(dir_ / "nazwy.txt", control);
  const cli_test::Run json = RunProgram({"fit", "--json", "-i", Path("nazwy.txt"), "-o",
                                         Path("nazwy.fit"), "--json-file", Path("nazwy.json")});
  EXPECT_EQ(json.status, 1) << json.err;
  EXPECT_TRUE(IsUtf8(json.out));
  EXPECT_TRUE(Contains(json.out, "{\"name\": \"\\\\x8Cwi\\\\xEAty\", ")) << json.out;
  EXPECT_TRUE(Contains(json.out, "{\"name\": \"\\\\x1B[2J\\\\x1B]0;x\\\\x07\", ")) << json.out;
  EXPECT_TRUE(Contains(json.out, "{\"name\": \"tab\\\\tC1\\\\u009B\", ")) << json.out;
  EXPECT_EQ(ReadFile(dir_ / "nazwy.json"), json.out);
  EXPECT_EQ(json.err,
            "wiersz 5: \"\\x1B[31m 1 2 x 4\": zła liczba \"x\"\n"
            "błędne wiersze: 1 z 5 (pominięte w dopasowaniu)\n");
  const cli_test::Run text = RunProgram({"fit", "-i", Path("nazwy.txt")});
  EXPECT_TRUE(IsUtf8(text.out));
  EXPECT_TRUE(Contains(text.out, "\n  \\x8Cwi\\xEAty ")) << text.out;
  const std::string file = ReadFile(dir_ / "nazwy.fit");
  EXPECT_TRUE(IsUtf8(file));
  for (const std::string& output : {json.out, json.err, text.out, file}) {
    EXPECT_EQ(std::count_if(output.begin(), output.end(),
                            [](char c) { return (c >= 0 && c < 0x20 && c != '\n') || c == 0x7F; }),
              0)
        << output;
    EXPECT_FALSE(Contains(output, "\xC2\x9B"));
  }
  // The file so written is applied.
  const cli_test::Run applied =
      RunProgram({"transform", "--fit", Path("nazwy.fit"), "5965000 3512500"});
  EXPECT_EQ(applied.status, 0) << applied.err;
}

}  // namespace
