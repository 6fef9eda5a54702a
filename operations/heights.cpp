/*
 * Names and parses height systems, and compound systems written as a horizontal system, '+' and a
 * height system. It also reads, writes and samples quasi-geoid grids stored as a 64-byte
 * little-endian header followed by 32-bit float values. The grid folder is the one set by
 * SetHeightGridDirectory or, failing that, the first of several candidate folders that holds the
 * 2011 EVRF2007 grid. Grid loads each model's file from that folder on first use and keeps it for
 * the rest of the process. The folder choice and the loaded grids share one mutex.
 */
#include "operations/heights.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>

#include "geodesy/zazozo.h"

// Where the build puts the grids and where it installs them (CMake defines
// both for this file; an instrumented copy without them looks elsewhere).
#ifndef ARKUSZ_HEIGHTS_BUILD_DIR
#define ARKUSZ_HEIGHTS_BUILD_DIR ""
#endif
#ifndef ARKUSZ_HEIGHTS_INSTALL_DIR
#define ARKUSZ_HEIGHTS_INSTALL_DIR ""
#endif

namespace ops {
namespace {

std::string Lower(std::string_view text) {
  std::string lower(text);
  // Bytes are cast to unsigned char because std::tolower is undefined for negative values other
  // than EOF.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

std::string WithoutEpsg(std::string text) {
  // Only a leading prefix is stripped, and callers lower-case first, so "EPSG:9651" becomes
  // "9651".
  if (text.rfind("epsg:", 0) == 0) text = text.substr(5);
  return text;
}

// ---------------------------------------------------------------- raw files

constexpr char kMagic[8] = {'A', 'R', 'K', 'G', 'R', 'I', 'D', '1'};
// Header layout: the magic in bytes 0..7; columns and rows as unsigned 32-bit values at 8 and 12;
// bytes 16..23 written as zeros and not read; then west, north, longitude step, latitude step and
// nodata as doubles at 24, 32, 40, 48 and 56.
constexpr std::size_t kHeaderSize = 64;

std::uint32_t ReadU32(const unsigned char* p) {
  // Little-endian whatever the host: bytes 01 02 00 00 give 513.
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::uint64_t ReadU64(const unsigned char* p) {
  return static_cast<std::uint64_t>(ReadU32(p)) | static_cast<std::uint64_t>(ReadU32(p + 4)) << 32;
}

double ReadF64(const unsigned char* p) {
  const std::uint64_t bits = ReadU64(p);
  double value;
  // The 64 bits are copied, not converted, so the double keeps its exact bit pattern, NaN
  // included.
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

void PutU32(std::string& out, std::uint32_t value) {
  // Low byte first, the mirror of ReadU32.
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(value >> (8 * i) & 0xff));
}

void PutF64(std::string& out, double value) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>(bits >> (8 * i) & 0xff));
}

// ---------------------------------------------------------------- folders

std::mutex grid_mutex;
// Guarded by grid_mutex together with `grids`; an empty string means no folder was set.
std::string chosen_directory;  // SetHeightGridDirectory's, under grid_mutex
// One slot per model, indexed by the model's enum value. A slot stays empty until Grid loads it,
// and nothing in this file empties it again, so the references Grid returns stay valid.
std::array<std::unique_ptr<QuasiGeoidGrid>, 3> grids;

bool HoldsGrids(const std::filesystem::path& folder) {
  std::error_code error;
  // Only the 2011 EVRF2007 grid marks a folder. The error_code form keeps a missing path from
  // throwing, and an empty folder, as the default empty build macros give, never counts.
  const auto file =
      folder / (std::string(GridFileStem(QuasiGeoidModel::kGeoid2011Evrf2007)) + kGridExtension);
  return !folder.empty() && std::filesystem::is_regular_file(file, error);
}

std::string SearchDirectory() {
  // A non-empty ARKUSZ_HEIGHTS_DIR wins without any check that it holds the grids.
  if (const char* variable = std::getenv("ARKUSZ_HEIGHTS_DIR"); variable && *variable) {
    return variable;
  }
  std::vector<std::filesystem::path> candidates;
  std::error_code error;
  // The running program's path, read through /proc/self/exe; the candidate is share/arkusz/heights
  // beside its bin folder, e.g. /usr/bin/arkusz gives /usr/share/arkusz/heights. Where the link
  // cannot be read, this candidate is skipped.
  const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) {
    candidates.push_back(program.parent_path().parent_path() / "share" / "arkusz" / "heights");
  }
  candidates.emplace_back(ARKUSZ_HEIGHTS_INSTALL_DIR);
  candidates.emplace_back(ARKUSZ_HEIGHTS_BUILD_DIR);
  // Candidates are tried in order: beside the program, then the install folder, then the build
  // folder. If none holds the marker file, the result is an empty string.
  for (const auto& folder : candidates) {
    if (HoldsGrids(folder)) return folder.lexically_normal().string();
  }
  return "";
}

std::string DirectoryLocked() {
  // The caller must hold grid_mutex. A set folder is used as is; otherwise the search runs again
  // on every call.
  return chosen_directory.empty() ? SearchDirectory() : chosen_directory;
}

}  // namespace

// ---------------------------------------------------------------- height systems

const char* const kHeightSystemHelp =
    "none (wysokość przechodzi bez zmian i do niczego nie służy), ellipsoidal (wysokość "
    "elipsoidalna na elipsoidzie własnego datum układu: GRS80 dla wgs84, 1992 i 2000, "
    "Krasowskiego dla krasovsky, 1942, 1965 i local), evrf2007 (PL-EVRF2007-NH, EPSG:9651, "
    "model quasi-geoidy PL-geoid-2021; evrf2007:2011 i evrf2007:2021 wybierają model), kron86 "
    "(PL-KRON86-NH, Kronsztadt 86, EPSG:9650, model PL-geoid-2011)";

std::optional<HeightSystem> FindHeightSystem(std::string_view name) {
  const std::string text = WithoutEpsg(Lower(name));
  // Matching ignores case and an EPSG prefix. A model of 0 means none was named, so "evrf2007" and
  // "9651" leave the model open while "evrf2007:2011" fixes it.
  if (text == "none") return HeightSystem{HeightKind::kNone};
  if (text == "ellipsoidal") return HeightSystem{HeightKind::kEllipsoidal};
  if (text == "evrf2007" || text == "9651") return HeightSystem{HeightKind::kEvrf2007};
  if (text == "evrf2007:2011") return HeightSystem{HeightKind::kEvrf2007, 2011};
  if (text == "evrf2007:2021") return HeightSystem{HeightKind::kEvrf2007, 2021};
  if (text == "kron86" || text == "kron86:2011" || text == "9650") {
    return HeightSystem{HeightKind::kKron86};
  }
  return std::nullopt;
}

HeightSystem ParseHeightSystem(std::string_view name) {
  if (const auto height = FindHeightSystem(name)) return *height;
  throw Error("nieznany układ wysokości \"" + std::string(name) +
              "\" (znane: none, ellipsoidal, evrf2007, evrf2007:2011, evrf2007:2021, kron86 albo "
              "kody EPSG 9651 i 9650)");
}

std::string HeightSystemName(const HeightSystem& height) {
  switch (height.kind) {
    case HeightKind::kNone:
      return "none";
    case HeightKind::kEllipsoidal:
      return "ellipsoidal";
    case HeightKind::kEvrf2007:
      // Model 0 gives the bare name, and 2011 gives "evrf2007:2011", the text FindHeightSystem
      // accepts.
      return height.model == 0 ? "evrf2007" : "evrf2007:" + std::to_string(height.model);
    case HeightKind::kKron86:
      return "kron86";
  }
  return "";
}

std::string HeightSystemTitle(const HeightSystem& height) {
  switch (height.kind) {
    case HeightKind::kNone:
      return "bez układu wysokości (none)";
    case HeightKind::kEllipsoidal:
      return "wysokość elipsoidalna";
    case HeightKind::kEvrf2007:
      // A model other than 2011 or 2021, 0 included, gets the title with no model.
      return height.model == 2011   ? "PL-EVRF2007-NH (model PL-geoid-2011)"
             : height.model == 2021 ? "PL-EVRF2007-NH (model PL-geoid-2021)"
                                    : "PL-EVRF2007-NH";
    case HeightKind::kKron86:
      return "PL-KRON86-NH (model PL-geoid-2011)";
  }
  return "";
}

int HeightEpsgCode(const HeightSystem& height) {
  // None and ellipsoidal have no code here and give 0.
  if (height.kind == HeightKind::kEvrf2007) return 9651;
  if (height.kind == HeightKind::kKron86) return 9650;
  return 0;
}

std::optional<CompoundSystem> FindCompoundSystem(std::string_view name) {
  const std::string text = WithoutEpsg(Lower(name));
  // Whole-text codes are tried first; each maps to WGS84 geodetic with a fixed height system, and
  // 9702 maps to WGS84 geodetic with no height system.
  if (text == "9656")
    return CompoundSystem{System{zazozo::csWgs84Geodetic}, HeightSystem{HeightKind::kKron86}};
  if (text == "9657") {
    return CompoundSystem{System{zazozo::csWgs84Geodetic}, HeightSystem{HeightKind::kEvrf2007}};
  }
  if (text == "4979" || text == "9701") {
    return CompoundSystem{System{zazozo::csWgs84Geodetic}, HeightSystem{HeightKind::kEllipsoidal}};
  }
  if (text == "9702") return CompoundSystem{System{zazozo::csWgs84Geodetic}, std::nullopt};
  // Without '+', the text is a horizontal system alone. With it, the text splits at the first '+':
  // "EPSG:2180+EPSG:9651" is lowered and loses its leading prefix to give "2180+epsg:9651"; the
  // head "2180" goes to FindSystem, and the tail "epsg:9651" loses its prefix in FindHeightSystem.
  const auto plus = text.find('+');
  if (plus == std::string::npos) {
    const auto horizontal = FindSystem(text);
    if (!horizontal) return std::nullopt;
    return CompoundSystem{*horizontal, std::nullopt};
  }
  auto horizontal = FindSystem(std::string_view(text).substr(0, plus));
  // A head of 9702 is taken as WGS84 geodetic even where FindSystem does not know the code.
  if (!horizontal && text.substr(0, plus) == "9702") horizontal = System{zazozo::csWgs84Geodetic};
  const auto height = FindHeightSystem(std::string_view(text).substr(plus + 1));
  if (!horizontal || !height || IsGeocentric(*horizontal)) return std::nullopt;
  return CompoundSystem{*horizontal, *height};
}

CompoundSystem ParseCompoundSystem(std::string_view name) {
  // After the lenient lookup fails, each part is parsed again with the raising parsers, so the
  // error names the part that is wrong; the geocentric test comes last with its own message.
  if (const auto system = FindCompoundSystem(name)) return *system;
  const auto plus = name.find('+');
  if (plus == std::string_view::npos) return CompoundSystem{ParseSystem(name), std::nullopt};
  const std::string head = WithoutEpsg(Lower(name.substr(0, plus)));
  const System horizontal =
      head == "9702" ? System{zazozo::csWgs84Geodetic} : ParseSystem(name.substr(0, plus));
  const HeightSystem height = ParseHeightSystem(name.substr(plus + 1));
  if (IsGeocentric(horizontal)) {
    throw Error("układ geocentryczny " + SystemName(horizontal) +
                " nie ma układu wysokości (jego Z nie jest wysokością): \"" + std::string(name) +
                "\"");
  }
  return CompoundSystem{horizontal, height};
}

std::string CompoundSystemName(const CompoundSystem& system) {
  std::string name = SystemName(system.horizontal);
  // The height part is added only when a height system is present.
  if (system.height) name += "+" + HeightSystemName(*system.height);
  return name;
}

// ---------------------------------------------------------------- grids

const char* GridFileStem(QuasiGeoidModel model) {
  switch (model) {
    case QuasiGeoidModel::kGeoid2011Evrf2007:
      return "pl_gugik_geoid2011-PL-EVRF2007-NH";
    case QuasiGeoidModel::kGeoid2011Kron86:
      return "pl_gugik_geoid2011-PL-KRON86-NH";
    case QuasiGeoidModel::kGeoid2021Evrf2007:
      return "pl_gugik_geoid2021-PL-EVRF2007-NH";
  }
  return "";
}

const char* GridTitle(QuasiGeoidModel model) {
  switch (model) {
    case QuasiGeoidModel::kGeoid2011Evrf2007:
      return "PL-geoid-2011 (PL-EVRF2007-NH)";
    case QuasiGeoidModel::kGeoid2011Kron86:
      return "PL-geoid-2011 (PL-KRON86-NH)";
    case QuasiGeoidModel::kGeoid2021Evrf2007:
      return "PL-geoid-2021 (PL-EVRF2007-NH)";
  }
  return "";
}

GridLookup QuasiGeoidGrid::Anomaly(double lat, double lon, double& zeta) const {
  const double south = South();
  // Position in grid steps from the west edge and from the south edge.
  double x = (lon - west) / lonStep;
  double y = (lat - south) / latStep;
  // Beyond the outer nodes (or not a number): no value. A point on an outer
  // node's line, within the rounding of its position (1e-9 of a step, 1 µm),
  // is on it.
  constexpr double kEdge = 1e-9;
  const double last_x = columns - 1, last_y = rows - 1;
  // Written as a negated test so that a NaN coordinate, which fails every comparison, also counts
  // as outside.
  if (!(x >= -kEdge && y >= -kEdge && x <= last_x + kEdge && y <= last_y + kEdge)) {
    return GridLookup::kOutside;
  }
  // Clamping pulls a point within the tolerance onto the outer node, so the truncated indices
  // below stay inside the grid.
  x = std::clamp(x, 0.0, last_x);
  y = std::clamp(y, 0.0, last_y);
  const auto ix = static_cast<std::uint32_t>(x);
  const auto iy = static_cast<std::uint32_t>(y);
  const double fx = x - ix, fy = y - iy;
  // On the last column or row the neighbour is the node itself; there the fraction is 0 after
  // clamping, so that neighbour's weight is nil.
  const std::uint32_t ix2 = ix + 1 < columns ? ix + 1 : ix;
  const std::uint32_t iy2 = iy + 1 < rows ? iy + 1 : iy;
  // Rows are stored from the north.
  const auto at = [&](std::uint32_t column, std::uint32_t from_south) {
    return static_cast<double>(
        values[static_cast<std::size_t>(rows - 1 - from_south) * columns + column]);
  };
  const double a = at(ix, iy), b = at(ix2, iy), c = at(ix, iy2), d = at(ix2, iy2);
  // All four nodes are checked, even one whose weight is 0, so a point beside a nodata node gives
  // kNoData and leaves zeta unchanged.
  for (const double value : {a, b, c, d}) {
    if (value == nodata || !std::isfinite(value)) return GridLookup::kNoData;
  }
  // Bilinear weights: with fx 0.25, fy 0.5 and a, b, c, d of 1, 2, 3, 4, zeta is 0.375 + 0.25 +
  // 1.125 + 0.5 = 2.25.
  zeta = (1 - fx) * (1 - fy) * a + fx * (1 - fy) * b + (1 - fx) * fy * c + fx * fy * d;
  return GridLookup::kOk;
}

QuasiGeoidGrid ReadQuasiGeoidGrid(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw Error("nie można otworzyć pliku modelu quasi-geoidy \"" + path + "\"");
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // `fail` builds the error, and its callers throw it.
  const auto fail = [&](const char* why) {
    return Error("plik modelu quasi-geoidy \"" + path + "\" jest uszkodzony: " + why);
  };
  if (bytes.size() < kHeaderSize || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) {
    throw fail("brak nagłówka ARKGRID1");
  }
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  QuasiGeoidGrid grid;
  grid.columns = ReadU32(p + 8);
  grid.rows = ReadU32(p + 12);
  grid.west = ReadF64(p + 24);
  grid.north = ReadF64(p + 32);
  grid.lonStep = ReadF64(p + 40);
  grid.latStep = ReadF64(p + 48);
  grid.nodata = ReadF64(p + 56);
  // Each side needs 2 to 100000 nodes; the negated tests reject NaN steps along with non-positive
  // ones.
  if (grid.columns < 2 || grid.rows < 2 || grid.columns > 100000 || grid.rows > 100000 ||
      !(grid.lonStep > 0) || !(grid.latStep > 0) || !std::isfinite(grid.west) ||
      !std::isfinite(grid.north)) {
    throw fail("błędne wymiary siatki");
  }
  // The product is taken in size_t, since 100000 by 100000 nodes exceeds 32 bits.
  const std::size_t count = static_cast<std::size_t>(grid.columns) * grid.rows;
  // The length must match exactly; a trailing byte is as fatal as a missing one.
  if (bytes.size() != kHeaderSize + 4 * count) throw fail("długość nie zgadza się z wymiarami");
  grid.values.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint32_t bits = ReadU32(p + kHeaderSize + 4 * i);
    std::memcpy(&grid.values[i], &bits, sizeof bits);
  }
  return grid;
}

void WriteQuasiGeoidGrid(const QuasiGeoidGrid& grid, const std::string& path) {
  std::string out(kMagic, sizeof kMagic);
  PutU32(out, grid.columns);
  PutU32(out, grid.rows);
  // Bytes 16..23 are zero, so the doubles land at 24..63 and the values start at kHeaderSize, as
  // the reader expects.
  out.append(8, '\0');
  PutF64(out, grid.west);
  PutF64(out, grid.north);
  PutF64(out, grid.lonStep);
  PutF64(out, grid.latStep);
  PutF64(out, grid.nodata);
  for (const float value : grid.values) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    PutU32(out, bits);
  }
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(out.data(), static_cast<std::streamsize>(out.size()));
  // Closing before the check makes a failed final flush show in the stream state.
  file.close();
  if (!file) throw Error("nie można zapisać pliku modelu quasi-geoidy \"" + path + "\"");
}

std::string HeightGridDirectory() {
  const std::lock_guard lock(grid_mutex);
  // May return an empty string when no folder is set and none is found.
  return DirectoryLocked();
}

void SetHeightGridDirectory(const std::string& path) {
  const std::lock_guard lock(grid_mutex);
  // Grids already loaded stay cached; only models not yet loaded are read from the new folder.
  chosen_directory = path;
}

const QuasiGeoidGrid& Grid(QuasiGeoidModel model) {
  const std::lock_guard lock(grid_mutex);
  // The lock is held through the file read, so concurrent first calls wait, and each file is read
  // once.
  auto& slot = grids[static_cast<std::size_t>(model)];
  if (!slot) {
    const std::string folder = DirectoryLocked();
    if (folder.empty()) {
      throw Error(std::string("nie znaleziono plików modeli quasi-geoidy (potrzebny ") +
                  GridTitle(model) + ", plik " + GridFileStem(model) + kGridExtension +
                  "): ustaw zmienną ARKUSZ_HEIGHTS_DIR na katalog share/arkusz/heights");
    }
    const std::string path =
        (std::filesystem::path(folder) / (std::string(GridFileStem(model)) + kGridExtension))
            .string();
    // If reading raises, the slot stays empty and the next call tries again.
    slot = std::make_unique<QuasiGeoidGrid>(ReadQuasiGeoidGrid(path));
  }
  return *slot;
}

}  // namespace ops
