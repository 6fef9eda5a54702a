// The built program run on small inputs: each subcommand's main path, the
// input conventions (separators, columns, header, decimal comma, order), bad
// lines in the middle of a batch, usage errors and empty input.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli/tests/run_program.h"

namespace {

using cli_test::ReadFile;
using cli_test::RunProgram;
using cli_test::TempDir;
using cli_test::WriteFile;

// One run of the program: its arguments, its standard input, and the expected exit status,
// standard output and standard error.
struct Case {
  const char* name;
  std::vector<std::string> args;
  std::string input;
  int status;
  std::string out;
  std::string err;  // expected standard error, exactly
};

// Failure messages name the case instead of dumping its fields.
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

// Each entry of kCases becomes one instance of this test.
class Program : public testing::TestWithParam<Case> {};

// All three results are compared exactly, so a changed message or an extra field fails the case.
TEST_P(Program, WritesWhatIsExpected) {
  const Case& c = GetParam();
  const cli_test::Run run = RunProgram(c.args, c.input);
  EXPECT_EQ(run.status, c.status);
  EXPECT_EQ(run.out, c.out);
  EXPECT_EQ(run.err, c.err);
}

// Sheet values: the window's worked examples (343.441.254.2 is the sheet of
// 5965251, 3511601 at 1:500, bounded by 5965250..5965500 and 3511600..3512000;
// 7.209.22.23.3.2 that of 5965251, 7511601) and the 2000 scheme's worked
// decoding. Transform values: Wgs84To1992(52°, 21°) = 461197.2429,
// 637253.1611 and Wgs84To2000(52°, 21°, 0) = 5762899.7724, 7500000.0000,
// worked values of the projections. Everything else (pass-through, separators,
// messages, statuses) is what the program's conventions say, written by hand.
const Case kCases[] = {
    {"BoundsOf1965And2000Designations",
     {"bounds", "343.441.254.2", "7.209.22.23.3.2", "343"},
     "",
     0,
     "343.441.254.2\t5965250.000\t3511600.000\t5965500.000\t3512000.000\t500\n"
     "7.209.22.23.3.2\t5965250.000\t7511600.000\t5965500.000\t7512000.000\t500\n"
     "343\t5960000.000\t3456000.000\t6000000.000\t3520000.000\t100000\n",
     ""},
    {"BoundsFromStandardInputKeepsSeparatorAndPassThrough",
     {"bounds", "--precision", "0", "--columns", "2"},
     "# archive list\nA1;343.441.254.2\n\nA2;7.209.22\n",
     0,
     "# archive list\nA1;343.441.254.2;5965250;3511600;5965500;3512000;500\n\n"
     "A2;7.209.22;5965000;7508000;5970000;7516000;10000\n",
     ""},
    // By hand: M-34 is 48°-52° N, 18°-24° E; sheet 87 is row 8, column 3 of
    // 12 × 12 (49°20'-49°40' N, 19°00'-19°30' E); then quadrants C, b, 1, 1.
    {"BoundsOf1992Designations",
     {"bounds", "--precision", "6", "M-34-87-C-b-1-1", "m-34-87", "M-34-999"},
     "",
     1,
     "M-34-87-C-b-1-1\t49.479167\t19.125000\t49.500000\t19.156250\t5000\n"
     "m-34-87\t49.333333\t19.000000\t49.666667\t19.500000\t100000\n"
     "M-34-999\t\t\t\t\t\n",
     "wiersz 3: \"M-34-999\": Numer arkusza 1:100 000 „999” spoza zakresu 1–144\n"
     "błędne wiersze: 1 z 3\n"},
    // The 1992 plane point of 49°30' N, 19°08' E (PROJ 9.1.1: echo 19.1333333333 49.5 |
    // cs2cs +proj=longlat +ellps=GRS80 +to <1992 tmerc> -f %.3f gives 509651.445
    // 181403.796) lies in the 1:100 000 sheet M-34-87 (by hand, as above).
    {"SheetOfThe1992System",
     {"sheet", "--system", "1992", "--scale", "100000", "181403.796 509651.445"},
     "",
     0,
     "181403.796\t509651.445\tM-34-87\n",
     ""},
    {"BoundsSystemGivenOverridesTheForm",
     {"bounds", "--system", "2000", "343.441.254.2"},
     "",
     1,
     "343.441.254.2\t\t\t\t\t\n",
     "wiersz 1: \"343.441.254.2\": złe godło\nbłędne wiersze: 1 z 1\n"},
    {"BoundsBadLinesInTheMiddle",
     {"bounds", "--precision", "0"},
     "343.441.254.2\n343.441.25x.2\n643\n343.\n7.209.22\n",
     1,
     "343.441.254.2\t5965250\t3511600\t5965500\t3512000\t500\n"
     "343.441.25x.2\t\t\t\t\t\n"
     "643\t\t\t\t\t\n"
     "343.\t\t\t\t\t\n"
     "7.209.22\t5965000\t7508000\t5970000\t7516000\t10000\n",
     "wiersz 2: \"343.441.25x.2\": zły znak 'x' w godle\n"
     "wiersz 3: \"643\": złe godło\n"
     "wiersz 4: \"343.\": błąd konwersji w godle: '' nie jest liczbą całkowitą\n"
     "błędne wiersze: 3 z 5\n"},
    {"BoundsSkipErrorsDropsBadLines",
     {"bounds", "--precision", "0", "--skip-errors"},
     "343.441.254.2\nxyz\n7.209.22\n",
     1,
     "343.441.254.2\t5965250\t3511600\t5965500\t3512000\t500\n"
     "7.209.22\t5965000\t7508000\t5970000\t7516000\t10000\n",
     "wiersz 2: \"xyz\": zły znak 'x' w godle\nbłędne wiersze: 1 z 3\n"},
    {"SheetOfThe1965ZoneDetectedFromThePoint",
     {"sheet", "--scale", "500", "5965251 3511601"},
     "",
     0,
     "5965251\t3511601\t343.441.254.2\n",
     ""},
    {"SheetOfThe2000System",
     {"sheet", "--system", "2000", "--scale", "500"},
     "5965251,7511601\n5965251,7511601\n",
     0,
     "5965251,7511601,7.209.22.23.3.2\n5965251,7511601,7.209.22.23.3.2\n",
     ""},
    {"SheetOutsideEveryZoneIsALineError",
     {"sheet", "--scale", "500", "0 0"},
     "",
     1,
     "0\t0\t\n",
     "wiersz 1: \"0 0\": punkt nie leży w żadnej strefie układu 1965\n"
     "błędne wiersze: 1 z 1\n"},
    {"SheetWithGivenZoneAndSwappedFile",
     {"sheet", "--scale", "100000", "--zone", "3", "--order", "yx"},
     "3511601 5965251\n",
     0,
     "3511601 5965251 343\n",
     ""},
    {"ZoneAsTheWindowDetectsIt",
     {"zone"},
     "5965251 3511601\n5640000 4620000\n850000 237000\n0 0\n",
     0,
     "5965251 3511601 3\n5640000 4620000 1\n850000 237000 5\n0 0 \n",
     ""},
    {"TransformWgs84To1992FromArguments",
     {"transform", "--from", "wgs84", "--to", "1992", "--precision", "4", "52 21"},
     "",
     0,
     "461197.2429\t637253.1611\n",
     ""},
    {"TransformWgs84To2000ZoneFromLongitude",
     {"transform", "--from", "4326", "--to", "2000", "--precision", "4", "--columns", "2,3,4"},
     "p1;52;21;0\n",
     0,
     "p1;5762899.7724;7500000.0000;0.0000\n",
     ""},
    {"TransformPassThroughColumnsHeaderAndColumnNames",
     {"transform", "--from", "wgs84", "--to", "1992", "--header", "--columns", "lat,lon"},
     "id;lat;lon;note\nA;52;21;first\nB;52;19;second\n",
     0,
     "id;lat;lon;note\nA;461197.243;637253.161;first\nB;459309.209;500000.000;second\n",
     ""},
    {"TransformColumnsByNumberOrderYxAndHeightColumn",
     {"transform", "--from", "wgs84", "--to", "1992", "--columns", "2,3,4", "--order", "yx"},
     "A\t21\t52\t100\tx\n",
     0,
     "A\t637253.161\t461197.243\t100.000\tx\n",
     ""},
    {"TransformDecimalCommaWithSemicolons",
     {"transform", "--from", "wgs84", "--to", "1992", "--decimal", ",", "--columns", "2,3"},
     "A;52,0;21,0\n",
     0,
     "A;461197,243;637253,161\n",
     ""},
    {"TransformDecimalCommaWithQuotedCommaFields",
     {"transform", "--from", "wgs84", "--to", "1992", "--decimal", ",", "--columns", "2,3"},
     "A,\"52,0\",\"21,0\"\n",
     0,
     "A,\"461197,243\",\"637253,161\"\n",
     ""},
    {"TransformTextAnglesAndPackedAngles",
     {"transform", "--from", "wgs84", "--to", "1992", "--angles", "dms-packed"},
     "52°00'00\" 21°00'00\"\n52.0 21.0\n",
     0,
     "461197.243 637253.161\n461197.243 637253.161\n",
     ""},
    {"TransformToGeodeticAddsHeight",
     {"transform", "--from", "1992", "--to", "wgs84", "--precision", "5"},
     "461197.2429 637253.1611\n",
     0,
     "52.00000 21.00000 \n",  // a plane point without a height: none is known
     ""},
    // Zone 1 at 51° N, 22° E on Krasovsky: 5509108.177, 4701335.660 without the
    // refinement and 5509108.073, 4701335.831 with it (the 1965 zones' worked values).
    {"TransformInto1965RefinedAsTheLibraryDoes",
     {"transform", "--from", "krasovsky", "--to", "1965:1", "51 22"},
     "",
     0,
     "5509108.073\t4701335.831\n",
     ""},
    {"TransformInto1965NoRefine",
     {"transform", "--from", "krasovsky", "--to", "3120", "--no-refine", "51 22"},
     "",
     0,
     "5509108.177\t4701335.660\n",
     ""},
    {"TransformBadLinesInTheMiddle",
     {"transform", "--from", "wgs84", "--to", "1992"},
     "52 21\n52 x\nnan 21\n52 30\n52 19\n52\n",
     1,
     "461197.243 637253.161\n \n \n \n459309.209 500000.000\n\n",
     "wiersz 2: \"52 x\": zła liczba \"x\"\n"
     "wiersz 3: \"nan 21\": wartość nieskończona lub nieokreślona \"nan\"\n"
     "wiersz 4: \"52 30\": współrzędne spoza obszaru odwzorowania\n"
     "wiersz 6: \"52\": za mało pól: 1, potrzeba co najmniej 2\n"
     "błędne wiersze: 4 z 6\n"},
    {"HeaderFillingTheFirstBlock",  // the data start in the second block read
     {"zone", "--header", "--block-bytes", "4"},
     "X Y\n5965251 3511601\n",
     0,
     "X Y strefa\n5965251 3511601 3\n",
     ""},
    {"ByteOrderMarkBeforeTheHeader",
     {"zone", "--header", "--columns", "X,Y"},
     "\xEF\xBB\xBFX;Y\n5965251;3511601\n",
     0,
     "\xEF\xBB\xBFX;Y;strefa\n5965251;3511601;3\n",
     ""},
    {"EmptyInput", {"transform", "--from", "1992", "--to", "2000:7"}, "", 0, "", ""},
    {"OnlyCommentsAndBlankLines", {"bounds"}, "# nothing\n\n", 0, "# nothing\n\n", ""},
    {"UnknownSystemIsAUsageError",
     {"transform", "--from", "1993", "--to", "1992"},
     "1 2\n",
     2,
     "",
     "arkusz: nieznany układ współrzędnych \"1993\" (znane układy: wgs84, wgs84-xyz, krasovsky, "
     "1942-6:15, 1942-6:21, 1942-3:15..24, 1965:1..5, 1992, 2000:5..8, local albo kody EPSG)\n"},
    {"UnreadableInputIsAUsageError",
     {"bounds", "-i", "/nonexistent/list.txt"},
     "",
     2,
     "",
     "arkusz: nie można otworzyć pliku wejściowego \"/nonexistent/list.txt\": nie ma takiego "
     "pliku ani katalogu\n"},
    {"ColumnNameWithoutHeaderIsAUsageError",
     {"zone", "--columns", "x,y"},
     "1 2\n",
     2,
     "",
     "arkusz: --columns: \"x\" nie jest numerem kolumny (nazwy kolumn działają z --header)\n"},
};

// The case names become test names, so each must be unique and made only of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, Program, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

// Usage errors: exit 2 with a message on standard error and nothing on
// standard output, not even the comment before the first data line.
TEST(ProgramUsage, UsageErrorsExitTwo) {
  // Among them: no subcommand, an unknown subcommand, an unknown option, a missing required
  // --scale, a negative scale, a 1992 scale outside its list, transform without --from, a 1965
  // zone outside 1..5, and a directory given to -i.
  const std::vector<std::vector<std::string>> commands = {
      {},
      {"frobnicate"},
      {"bounds", "--no-such-option"},
      {"sheet", "1 2"},  // --scale missing
      {"sheet", "--scale", "-5", "1 2"},
      {"sheet", "--system", "1992", "--scale", "2000", "1 2"},
      {"transform", "--to", "1992", "1 2"},
      {"transform", "--from", "1965:6", "--to", "1992", "1 2"},
      {"transform", "--from", "1942:18", "--to", "1942-3:21", "1 2"},
      {"transform", "--from", "1992", "--to", "2000", "--angles", "grads", "1 2"},
      {"zone", "--columns", "1", "1 2"},
      {"zone", "--separator", "|"},
      {"bounds", "-i", "/"},
  };
  for (const std::vector<std::string>& args : commands) {
    SCOPED_TRACE(testing::PrintToString(args));
    // The input starts with a comment line, which a normal run echoes. An empty standard output
    // therefore shows the usage error stops the run before anything is written.
    const cli_test::Run run = RunProgram(args, "# note\n1 2\n");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    // Only the program's prefix is checked, since each message differs.
    EXPECT_NE(run.err.find("arkusz: "), std::string::npos) << run.err;
  }
}

TEST(ProgramUsage, HelpListsEverySubcommandWithAnExample) {
  // The main help must name every subcommand and show examples.
  const cli_test::Run run = RunProgram({"--help"});
  EXPECT_EQ(run.status, 0);
  for (const char* word : {"bounds", "sheet", "transform", "zone", "Przykłady"}) {
    EXPECT_NE(run.out.find(word), std::string::npos) << word;
  }
  for (const char* command : {"bounds", "sheet", "transform", "zone"}) {
    const cli_test::Run sub = RunProgram({command, "--help"});
    EXPECT_EQ(sub.status, 0);
    // Each subcommand's help must hold an example starting "arkusz <name>", as the sheet footer's
    // examples do.
    EXPECT_NE(sub.out.find(std::string("arkusz ") + command), std::string::npos) << sub.out;
  }
  const cli_test::Run version = RunProgram({"--version"});
  EXPECT_EQ(version.status, 0);
  // rfind from position 0 tests a prefix: the version line starts with "arkusz ".
  EXPECT_EQ(version.out.rfind("arkusz ", 0), 0u);
}

// A swapped file gets one warning, whatever the number of its lines, before
// the errors that the swap causes.
TEST(ProgramWarnings, SwappedValuesWarnOnce) {
  const cli_test::Run run =
      RunProgram({"transform", "--from", "wgs84", "--to", "1992"}, "52 21\n21 52\n21 52\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "uwaga: w wierszu 2 wartości wyglądają na zamienione miejscami; sprawdź kolejność "
            "współrzędnych (--order yx)\n"
            "wiersz 2: \"21 52\": współrzędne spoza obszaru odwzorowania\n"
            "wiersz 3: \"21 52\": współrzędne spoza obszaru odwzorowania\n"
            "błędne wiersze: 2 z 3\n");
  // The same values with --order yx are read as X 5965251, Y 3511601 and produce no warning.
  const cli_test::Run fine =
      RunProgram({"sheet", "--scale", "500", "--order", "yx"}, "3511601 5965251\n");
  EXPECT_EQ(fine.err, "");
}

// -o writes the file under its name only when the run is complete.
TEST(ProgramFiles, OutputFileIsWrittenWhole) {
  TempDir dir;
  // The input is a file here, since -o is checked against the input path.
  WriteFile(dir / "in.txt", "343.441.254.2\n");
  const cli_test::Run run =
      RunProgram({"bounds", "--precision", "0", "-i", (dir / "in.txt").string(), "-o",
                  (dir / "out.txt").string()});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(ReadFile(dir / "out.txt"), "343.441.254.2\t5965250\t3511600\t5965500\t3512000\t500\n");
  // The directory holds only in.txt and out.txt, so the output was renamed into place with no
  // temporary file left.
  int files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path()))
    ++files;
  EXPECT_EQ(files, 2);  // no temporary file left behind
}

}  // namespace
