// The subcommands that need GDAL and PROJ, as arkusz runs them: by handing
// the whole run to arkusz-gis, which links their work (gis_commands.h). The
// process is replaced by arkusz-gis with the same arguments, standard input,
// output and error, so what the user sees is what arkusz-gis does.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/gis_commands.h"
#include "cli/polish_cli.h"

#ifndef ARKUSZ_GIS_PROGRAM_RELATIVE
#error "ARKUSZ_GIS_PROGRAM_RELATIVE: the installed arkusz-gis's directory relative to arkusz's"
#endif

namespace cli {
namespace {

constexpr char kGisProgram[] = "arkusz-gis";

// The program's own arguments as it was started, argv[0] included.
std::vector<std::string> OwnArguments() {
  std::ifstream file("/proc/self/cmdline", std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::vector<std::string> arguments;
  std::size_t begin = 0;
  while (begin < text.size()) {
    const std::size_t end = text.find('\0', begin);
    if (end == std::string::npos) {
      arguments.push_back(text.substr(begin));
      break;
    }
    arguments.push_back(text.substr(begin, end - begin));
    begin = end + 1;
  }
  return arguments;
}

// Where arkusz-gis is looked for: beside the running program (the build
// tree), then at its installed place relative to bin/.
std::vector<std::filesystem::path> GisProgramCandidates() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return {};
  const std::filesystem::path directory = self.parent_path();
  return {directory / kGisProgram,
          (directory / ARKUSZ_GIS_PROGRAM_RELATIVE / kGisProgram).lexically_normal()};
}

[[noreturn]] void HandToGisProgram() {
  const std::vector<std::filesystem::path> candidates = GisProgramCandidates();
  std::vector<std::string> arguments = OwnArguments();
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  std::string looked;
  for (const std::filesystem::path& candidate : candidates) {
    if (!looked.empty()) looked += ", ";
    looked += candidate.string();
    if (::access(candidate.c_str(), F_OK) != 0) continue;
    std::fflush(nullptr);
    ::execv(candidate.c_str(), argv.data());
    throw std::runtime_error("nie można uruchomić programu \"" + candidate.string() +
                             "\": " + SystemErrorText(errno));
  }
  throw std::runtime_error(
      std::string("brak programu ") + kGisProgram +
      ", który zapisuje warstwy GIS i siatki PROJ (polecenia outline, family, grid, overlap i "
      "export-proj); szukano: " +
      (looked.empty() ? std::string("nie można odczytać /proc/self/exe") : looked));
}

}  // namespace

int RunOutline(const LayerOptions&, const std::string&) {
  HandToGisProgram();
}
int RunFamily(const LayerOptions&, const std::string&) {
  HandToGisProgram();
}
int RunGrid(const LayerOptions&, const GridOptions&) {
  HandToGisProgram();
}
int RunOverlap(const LayerOptions&, const OverlapOptions&) {
  HandToGisProgram();
}
int RunExportProj(const ExportProjOptions&) {
  HandToGisProgram();
}

}  // namespace cli
