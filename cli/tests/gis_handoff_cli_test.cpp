// arkusz and arkusz-gis: the commands that write GIS layers and PROJ grids
// are done by arkusz-gis, to which arkusz hands them; the others run in arkusz
// without loading GDAL or PROJ. The hand-over changes nothing the user sees,
// and a missing arkusz-gis is a clear error of those commands only.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/tests/run_program.h"

namespace {

using cli_test::ReadFile;
using Result = cli_test::Run;
using cli_test::TempDir;
using cli_test::WriteFile;

// Runs `program` with `args`, `input` and `environment` (see run_program.h).
Result RunAt(const std::string& program, const std::vector<std::string>& args,
             const std::string& input = "", const std::vector<std::string>& environment = {}) {
  return cli_test::RunProgramAt(program, args, input, environment);
}

// The shared libraries the dynamic linker binds when `program` starts, as
// ldd lists them (glibc's loader lists them instead of running the program).
std::string LoadedLibraries(const std::string& program) {
  const Result run = RunAt(program, {"transform", "--help"}, "", {"LD_TRACE_LOADED_OBJECTS=1"});
  EXPECT_EQ(run.status, 0) << run.err;
  return run.out;
}

TEST(GisHandoff, OnlyArkuszGisBindsGdalAndProj) {
  const std::string arkusz = LoadedLibraries(ARKUSZ_CLI);
  const std::string gis = LoadedLibraries(ARKUSZ_GIS_CLI);
  EXPECT_NE(arkusz.find("libstdc++"), std::string::npos) << arkusz;
  for (const char* library : {"libgdal", "libproj", "libgeos", "libtiff", "libsqlite3"}) {
    EXPECT_EQ(arkusz.find(library), std::string::npos) << library << " in\n" << arkusz;
  }
  for (const char* library : {"libgdal", "libproj"}) {
    EXPECT_NE(gis.find(library), std::string::npos) << library << " not in\n" << gis;
  }
}

// Each layer command, its help, a usage error and a bad line: through arkusz
// exactly what arkusz-gis does, on standard output and error and in the exit
// status, standard input included.
TEST(GisHandoff, LayerCommandsThroughArkuszAreArkuszGisRuns) {
  struct Case {
    std::vector<std::string> args;
    std::string input;
    int status;
  };
  const Case cases[] = {
      {{"outline", "343.441.254.2", "--to", "2000:6"}, "", 0},
      {{"outline", "--to", "1992"}, "# komentarz\n7.209.22\r\nzłe\n", 1},
      {{"family", "7.209.22"}, "", 0},
      {{"grid", "--scheme", "2000", "--scale", "10000", "--bbox",
        "5965000,7508000,5975000,7524000"},
       "",
       0},
      {{"grid", "--scheme", "2000", "--scale", "10000", "--bbox", "1,2,3"}, "", 2},
      {{"overlap", "--to-scheme", "2000", "--to-scale", "1000", "343.441.254"}, "", 0},
      {{"overlap", "--to-scheme", "2000", "--to-scale", "7", "343.441.254"}, "", 2},
      {{"export-proj", "--from", "1992", "--to", "1992", "--no-grid"}, "", 2},
      {{"grid", "--help"}, "", 0},
      {{"export-proj", "--help"}, "", 0},
  };
  for (const Case& test : cases) {
    std::string shown;
    for (const std::string& arg : test.args) shown += arg + " ";
    const Result through = RunAt(ARKUSZ_CLI, test.args, test.input);
    const Result direct = RunAt(ARKUSZ_GIS_CLI, test.args, test.input);
    EXPECT_EQ(through.status, test.status) << shown << through.err;
    EXPECT_EQ(through.status, direct.status) << shown;
    EXPECT_EQ(through.out, direct.out) << shown;
    EXPECT_EQ(through.err, direct.err) << shown;
    if (test.status == 0) {
      EXPECT_FALSE(through.out.empty()) << shown;
    }
  }
}

// A layer file written through arkusz is arkusz-gis's file, byte for byte.
TEST(GisHandoff, FilesWrittenThroughArkusz) {
  TempDir dir;
  const std::string through = (dir / "przez.geojson").string();
  const std::string direct = (dir / "wprost.geojson").string();
  const Result a = RunAt(ARKUSZ_CLI, {"family", "7.209.22", "-o", through});
  const Result b = RunAt(ARKUSZ_GIS_CLI, {"family", "7.209.22", "-o", direct});
  ASSERT_EQ(a.status, 0) << a.err;
  ASSERT_EQ(b.status, 0) << b.err;
  const std::string text = ReadFile(through);
  EXPECT_NE(text.find("7.209.22"), std::string::npos);
  EXPECT_EQ(text, ReadFile(direct));
}

// arkusz alone: the layer commands say that arkusz-gis is missing and where
// it was looked for (status 2, nothing on standard output, no file); every
// other command, the help and the version work as ever.
TEST(GisHandoff, WithoutArkuszGisOnlyItsCommandsFail) {
  TempDir dir;
  const std::filesystem::path alone = dir / "arkusz";
  std::filesystem::copy_file(ARKUSZ_CLI, alone);
  const std::string output = (dir / "arkusze.gpkg").string();
  const std::vector<std::vector<std::string>> layer_commands = {
      {"outline", "343.441.254.2"},
      {"family", "7.209.22", "-o", output},
      {"grid", "--scheme", "2000", "--scale", "10000", "--bbox", "5965000,7508000,5975000,7524000"},
      {"overlap", "--to-scheme", "2000", "--to-scale", "1000", "343.441.254"},
      {"export-proj", "--from", "1992", "--to", "1965:3", "--no-grid"},
  };
  for (const auto& args : layer_commands) {
    const Result run = RunAt(alone.string(), args);
    EXPECT_EQ(run.status, 2) << args[0];
    EXPECT_EQ(run.out, "") << args[0];
    EXPECT_EQ(run.err.rfind("arkusz: brak programu arkusz-gis, który zapisuje warstwy GIS", 0), 0u)
        << run.err;
    EXPECT_NE(run.err.find((dir / "arkusz-gis").string()), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("libexec/arkusz/arkusz-gis"), std::string::npos) << run.err;
  }
  EXPECT_FALSE(std::filesystem::exists(output));

  const Result transform = RunAt(alone.string(), {"transform", "--from", "1992", "--to", "2000:7",
                                                  "--engine", "double", "500000 600000"});
  EXPECT_EQ(transform.status, 0) << transform.err;
  EXPECT_EQ(transform.out, RunAt(ARKUSZ_CLI, {"transform", "--from", "1992", "--to", "2000:7",
                                              "--engine", "double", "500000 600000"})
                               .out);
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"sheet", "--scale", "500", "5965251 3511601"},
                                             {"bounds", "343.441.254.2"},
                                             {"zone", "5965251 3511601"},
                                             {"--help"},
                                             {"grid", "--help"},
                                             {"--version"}}) {
    const Result run = RunAt(alone.string(), args);
    const Result whole = RunAt(ARKUSZ_CLI, args);
    EXPECT_EQ(run.status, 0) << args[0] << run.err;
    EXPECT_EQ(run.out, whole.out) << args[0];
    EXPECT_EQ(run.err, whole.err) << args[0];
  }
  // A usage error is found before the hand-over, with or without arkusz-gis.
  const Result usage = RunAt(alone.string(), {"grid", "--scale", "10000"});
  EXPECT_EQ(usage.status, 2);
  EXPECT_EQ(usage.err, RunAt(ARKUSZ_CLI, {"grid", "--scale", "10000"}).err);
}

}  // namespace
