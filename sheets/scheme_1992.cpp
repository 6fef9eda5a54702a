// The 1992 topographic sheet scheme (the international map of the world
// division): designations such as "M-34-87-C-b-1-1" decoded into the sheet's
// GRS80 latitude and longitude bounds, points encoded into designations, the
// family of every sheet, and its outline in the 1992 plane.
//
// Every sheet of a level is a cell of one grid over the northern hemisphere:
// row counted northward from the equator, column eastward from 180° W, both
// from 0, with the level's sheet size in whole eighths of an arc-second. Bounds,
// designations, parents, children and neighbours all come from these integer
// cells, so nothing depends on adding up floating-point steps.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "geodesy/zazozo.h"
#include "sheets/sheet1992.h"

namespace uklad65 {
namespace {

// The unit of every bound: an eighth of an arc-second, the largest unit of
// which every level's sheet size down to 1:1250 is a whole number.
constexpr std::int64_t kUnitsPerDegree = 28800;
constexpr std::int64_t Degrees(std::int64_t d) {
  return d * kUnitsPerDegree;
}
constexpr std::int64_t Minutes(std::int64_t m) {
  return m * kUnitsPerDegree / 60;
}
constexpr std::int64_t Seconds(std::int64_t s) {
  return s * kUnitsPerDegree / 3600;
}
constexpr std::int64_t kHalfSecond = Seconds(1) / 2;
constexpr std::int64_t kEighthSecond = 1;

// Longitudes are counted from 180° W; the scheme ends at 88° N.
constexpr std::int64_t kHalfTurn = Degrees(180);
constexpr std::int64_t kFullTurn = Degrees(360);
constexpr std::int64_t kNorthLimit = Degrees(88);

// The 1992 system's area: within 6° of its central meridian 19° E. The
// projection refuses the meridians 13° E and 25° E themselves (in radians they
// round to just beyond its limit), so a sheet must lie strictly between them.
constexpr std::int64_t kAreaWest = Degrees(13);
constexpr std::int64_t kAreaEast = Degrees(25);
constexpr double kCentralMeridian1992 = 19;
constexpr double kAreaHalfWidth1992 = 6;

enum Level : int {
  kMillion,
  kHalfMillion,
  kQuarterMillion,
  kHundred,
  kFifty,
  kTwentyFive,
  kTen,
  kFive,
  kTwoAndHalf,
  kOneAndQuarter,
  kLevelCount
};

// How a level's field is written within its parent.
enum class FieldKind { kBandAndColumn, kUpperLetter, kNumber, kLowerLetter, kDigit };

struct LevelShape {
  std::int32_t scale;
  std::int64_t height;  // eighths of an arc-second of latitude
  std::int64_t width;   // eighths of an arc-second of longitude
  Level parent;         // the level whose designation this one extends
  FieldKind field;
  const char* name;  // the scale as the reasons write it
};

constexpr std::array<LevelShape, kLevelCount> kLevels{{
    {1000000, Degrees(4), Degrees(6), kMillion, FieldKind::kBandAndColumn, "1:1 000 000"},
    {500000, Degrees(2), Degrees(3), kMillion, FieldKind::kUpperLetter, "1:500 000"},
    {250000, Degrees(1), Minutes(90), kHalfMillion, FieldKind::kLowerLetter, "1:250 000"},
    {100000, Minutes(20), Minutes(30), kMillion, FieldKind::kNumber, "1:100 000"},
    {50000, Minutes(10), Minutes(15), kHundred, FieldKind::kUpperLetter, "1:50 000"},
    {25000, Minutes(5), Minutes(7) + Seconds(30), kFifty, FieldKind::kLowerLetter, "1:25 000"},
    {10000, Minutes(2) + Seconds(30), Minutes(3) + Seconds(45), kTwentyFive, FieldKind::kDigit,
     "1:10 000"},
    {5000, Minutes(1) + Seconds(15), Minutes(1) + Seconds(52) + kHalfSecond, kTen,
     FieldKind::kDigit, "1:5 000"},
    {2500, Seconds(37) + kHalfSecond, Seconds(56) + kHalfSecond / 2, kFive, FieldKind::kDigit,
     "1:2 500"},
    {1250, Seconds(18) + 6 * kEighthSecond, Seconds(28) + kEighthSecond, kTwoAndHalf,
     FieldKind::kDigit, "1:1 250"},
}};

// Each level divides its parent evenly: 2 x 2 everywhere but 12 x 12 for the
// 1:100 000 sheets of a 1:1 000 000 sheet.
constexpr bool DividesEvenly() {
  for (int level = 1; level < kLevelCount; ++level) {
    const LevelShape& shape = kLevels[level];
    const LevelShape& parent = kLevels[shape.parent];
    const std::int64_t n = level == kHundred ? 12 : 2;
    if (shape.height * n != parent.height || shape.width * n != parent.width) return false;
  }
  return true;
}
static_assert(DividesEvenly());

// How many sheets of a level lie side by side in its parent, each way.
constexpr std::int64_t Division(Level level) {
  return kLevels[kLevels[level].parent].height / kLevels[level].height;
}

constexpr std::int64_t RowCount(Level level) {
  return kNorthLimit / kLevels[level].height;
}
constexpr std::int64_t ColumnCount(Level level) {
  return kFullTurn / kLevels[level].width;
}

// The number of 1:1 000 000 bands (A to V) and columns (1 to 60).
constexpr std::int64_t kBands = RowCount(kMillion);
constexpr std::int64_t kColumns = ColumnCount(kMillion);
static_assert(kBands == 22 && kColumns == 60);

// A sheet as a grid cell of its level.
struct Cell {
  Level level;
  std::int64_t row;     // northward from the equator
  std::int64_t column;  // eastward from 180° W
};

std::optional<Level> LevelOfScale(std::int32_t scale) {
  for (int level = 0; level < kLevelCount; ++level) {
    if (kLevels[level].scale == scale) return static_cast<Level>(level);
  }
  return std::nullopt;
}

constexpr std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

constexpr std::int64_t FloorMod(std::int64_t a, std::int64_t b) {
  return a - FloorDiv(a, b) * b;
}

// The cell's place among its parent's children: row counted from the north,
// column from the west, and the parent cell.
struct Place {
  Cell parent;
  std::int64_t row_from_north;
  std::int64_t column;
};

Place PlaceInParent(const Cell& cell) {
  const std::int64_t n = Division(cell.level);
  return {Cell{kLevels[cell.level].parent, cell.row / n, cell.column / n}, n - 1 - cell.row % n,
          cell.column % n};
}

Cell ChildCell(const Cell& parent, Level level, std::int64_t row_from_north, std::int64_t column) {
  const std::int64_t n = Division(level);
  return {level, parent.row * n + (n - 1 - row_from_north), parent.column * n + column};
}

std::string Designation(const Cell& cell) {
  if (cell.level == kMillion) {
    std::string text(1, static_cast<char>('A' + cell.row));
    return text + "-" + std::to_string(cell.column + 1);
  }
  const Place place = PlaceInParent(cell);
  const std::int64_t index = place.row_from_north * Division(cell.level) + place.column;
  std::string field;
  switch (kLevels[cell.level].field) {
    case FieldKind::kUpperLetter:
      field = std::string(1, static_cast<char>('A' + index));
      break;
    case FieldKind::kLowerLetter:
      field = std::string(1, static_cast<char>('a' + index));
      break;
    case FieldKind::kNumber:
    case FieldKind::kDigit:
      field = std::to_string(index + 1);
      break;
    case FieldKind::kBandAndColumn:
      break;
  }
  return Designation(place.parent) + "-" + field;
}

Sheet1992 MakeSheet(const Cell& cell) {
  const LevelShape& shape = kLevels[cell.level];
  Sheet1992 sheet{};
  sheet.designation = Designation(cell);
  sheet.scale = shape.scale;
  sheet.south8 = cell.row * shape.height;
  sheet.north8 = sheet.south8 + shape.height;
  sheet.west8 = cell.column * shape.width - kHalfTurn;
  sheet.east8 = sheet.west8 + shape.width;
  // Integers far below 2^53 divided once: each degree value correctly rounded.
  const auto degrees = [](std::int64_t units) {
    return static_cast<double>(units) / static_cast<double>(kUnitsPerDegree);
  };
  sheet.south = degrees(sheet.south8);
  sheet.north = degrees(sheet.north8);
  sheet.west = degrees(sheet.west8);
  sheet.east = degrees(sheet.east8);
  return sheet;
}

// The cell of a sheet handed in by a caller, checked: a known scale and
// bounds that are exactly a cell of its level.
std::optional<Cell> CellOf(const Sheet1992& sheet) {
  const std::optional<Level> level = LevelOfScale(sheet.scale);
  if (!level) return std::nullopt;
  const LevelShape& shape = kLevels[*level];
  // Ranges first, so that no sum below can overflow.
  if (sheet.south8 < 0 || sheet.south8 >= kNorthLimit || sheet.west8 < -kHalfTurn ||
      sheet.west8 >= kHalfTurn) {
    return std::nullopt;
  }
  const std::int64_t from_west = sheet.west8 + kHalfTurn;
  if (sheet.south8 % shape.height != 0 || from_west % shape.width != 0 ||
      sheet.north8 != sheet.south8 + shape.height || sheet.east8 != sheet.west8 + shape.width) {
    return std::nullopt;
  }
  return Cell{*level, sheet.south8 / shape.height, from_west / shape.width};
}

// --- Encoding -----------------------------------------------------------------

// A degree value in eighths of an arc-second, as the whole part and whether it
// is whole. The product with 28800 = 2^7 · 225 needs at most 53 + 8 significant
// bits, which extended precision holds: it is exact, and so is its floor.
struct Units {
  std::int64_t floor;
  bool whole;
};

static_assert(std::numeric_limits<long double>::digits >= 61,
              "the product of a double and 28800 must be exact in long double");

Units ToUnits(double degrees) {
  const long double units = static_cast<long double>(degrees) * kUnitsPerDegree;
  const long double below = std::floor(units);
  return {static_cast<std::int64_t>(below), below == units};
}

std::optional<Sheet1992> SheetAt(Level level, double latitude, double longitude) {
  // Range tests first, on the degree values, so that the conversions below
  // stay in range; NaN fails them all.
  if (!(latitude > 0 && latitude <= 88 && longitude >= -180 && longitude <= 180)) {
    return std::nullopt;
  }
  const LevelShape& shape = kLevels[level];
  // South < latitude ≤ north: a latitude on a parallel goes to the row below.
  const Units phi = ToUnits(latitude);
  const std::int64_t row = FloorDiv(phi.whole ? phi.floor - 1 : phi.floor, shape.height);
  // West ≤ longitude < east; 180° E is 180° W, where column 1 begins.
  const Units lambda = ToUnits(longitude);
  const std::int64_t column =
      FloorMod(FloorDiv(lambda.floor + kHalfTurn, shape.width), ColumnCount(level));
  return MakeSheet(Cell{level, row, column});
}

// Degrees per radian, as the geodetic library forms it: 45 / arctan(1).
double DegreesPerRadian() {
  static const double rho = static_cast<double>(45.0L / std::atan(1.0L));
  return rho;
}

// A plane point farther than this from the 1992 origin lies more than 6° from
// its central meridian at every latitude (6° of longitude is under 670 km even
// on the equator); the box keeps absurd values out of the inverse projection.
constexpr double kPlaneNorthingLimit = 1.0e7;
constexpr double kPlaneEastingOffset = 500000;
constexpr double kPlaneEastingLimit = 2.0e6;

// --- Decoding -----------------------------------------------------------------

Sheet1992Decoding Failure(std::string reason) {
  return {false, Sheet1992{}, std::move(reason)};
}

std::string Quoted(std::string_view text) {
  constexpr std::size_t kShown = 24;
  if (text.size() > kShown) return "„" + std::string(text.substr(0, kShown)) + "…”";
  return "„" + std::string(text) + "”";
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
bool IsLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
char Upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}
bool AllDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), IsDigit);
}

// The value of a field of digits with its leading zeros dropped; -1 when it
// has more than six significant digits (far beyond every range of the scheme).
std::int64_t NumberValue(std::string_view digits) {
  const std::size_t first = digits.find_first_not_of('0');
  if (first == std::string_view::npos) return 0;
  const std::string_view significant = digits.substr(first);
  if (significant.size() > 6) return -1;
  std::int64_t value = 0;
  for (char c : significant) value = value * 10 + (c - '0');
  return value;
}

// The reason for a character that no designation holds, showing the whole
// UTF-8 character where the bytes form one, else the byte.
std::string ForbiddenCharacter(std::string_view text, std::size_t at) {
  const auto byte = static_cast<unsigned char>(text[at]);
  if (byte == ' ') return "Odstęp wewnątrz godła";
  if (byte < 0x20 || byte == 0x7F) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    return std::string("Niedozwolony znak sterujący 0x") + kHex[byte >> 4] + kHex[byte & 15] +
           " w godle";
  }
  std::size_t length = 1;
  if (byte >= 0xC2 && byte <= 0xDF)
    length = 2;
  else if (byte >= 0xE0 && byte <= 0xEF)
    length = 3;
  else if (byte >= 0xF0 && byte <= 0xF4)
    length = 4;
  else if (byte >= 0x80)
    length = 0;
  bool valid = length > 0 && at + length <= text.size();
  for (std::size_t k = 1; valid && k < length; ++k) {
    valid = (static_cast<unsigned char>(text[at + k]) & 0xC0) == 0x80;
  }
  if (!valid) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    return std::string("Niedozwolony bajt 0x") + kHex[byte >> 4] + kHex[byte & 15] + " w godle";
  }
  return "Niedozwolony znak " + Quoted(text.substr(at, length)) + " w godle";
}

// One field of the designation and what precedes it.
struct Field {
  std::string_view text;
  std::string_view before;  // the designation before the "-" that opens this field
};

// The index (0 to 3) of a quadrant letter, or -1.
int LetterIndex(char c) {
  const char upper = Upper(c);
  return (upper >= 'A' && upper <= 'D') ? upper - 'A' : -1;
}

// Reads one 2 × 2 field of `level` into its index 0 to 3, or gives a reason.
std::optional<std::string> QuadrantField(const Field& field, Level level, std::int64_t& index) {
  const LevelShape& shape = kLevels[level];
  const bool letters = shape.field != FieldKind::kDigit;
  const char* range = shape.field == FieldKind::kUpperLetter   ? "A–D"
                      : shape.field == FieldKind::kLowerLetter ? "a–d"
                                                               : "1–4";
  const std::string at = " (arkusz " + std::string(shape.name) + ")";
  if (field.text.size() != 1) {
    return "Pole " + Quoted(field.text) + " po " + Quoted(field.before) + " powinno być jedną " +
           (letters ? "literą " : "cyfrą ") + range + at;
  }
  const char c = field.text[0];
  if (letters) {
    index = LetterIndex(c);
    if (index < 0) {
      if (IsLetter(c)) return "Litera " + Quoted(field.text) + " spoza zakresu " + range + at;
      return "Pole " + Quoted(field.text) + " po " + Quoted(field.before) + " powinno być literą " +
             range + at;
    }
  } else {
    if (!IsDigit(c)) {
      return "Pole " + Quoted(field.text) + " po " + Quoted(field.before) + " powinno być cyfrą " +
             range + at;
    }
    index = c - '1';
    if (index < 0 || index > 3)
      return "Cyfra " + Quoted(field.text) + " spoza zakresu " + range + at;
  }
  return std::nullopt;
}

}  // namespace

bool IsScale1992(std::int32_t scale) {
  return LevelOfScale(scale).has_value();
}

Sheet1992Decoding DecodeSheet1992(std::string_view designation) {
  std::string_view text = designation;
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  if (text.empty()) return Failure("Puste godło");
  for (std::size_t at = 0; at < text.size(); ++at) {
    const char c = text[at];
    if (!IsLetter(c) && !IsDigit(c) && c != '-') return Failure(ForbiddenCharacter(text, at));
  }

  std::vector<Field> fields;
  for (std::size_t start = 0;;) {
    const std::size_t dash = text.find('-', start);
    const std::size_t end = dash == std::string_view::npos ? text.size() : dash;
    fields.push_back({text.substr(start, end - start), text.substr(0, start == 0 ? 0 : start - 1)});
    if (dash == std::string_view::npos) break;
    start = dash + 1;
  }
  for (std::size_t k = 0; k < fields.size(); ++k) {
    if (!fields[k].text.empty()) continue;
    if (k == 0) return Failure("Godło zaczyna się znakiem „-” zamiast litery pasa A–V");
    if (k + 1 == fields.size()) return Failure("Godło kończy się znakiem „-”");
    return Failure("Dwa znaki „-” obok siebie po " + Quoted(fields[k].before));
  }

  // The 1:1 000 000 sheet: band and column.
  const std::string_view band = fields[0].text;
  if (band.size() != 1 || !IsLetter(band[0])) {
    if (band.size() > 1 && IsLetter(band[0]) && AllDigits(band.substr(1))) {
      return Failure("Brak „-” między literą pasa a numerem kolumny w " + Quoted(band));
    }
    return Failure("Nieznany pas " + Quoted(band) + " (oczekiwano jednej litery A–V)");
  }
  const std::int64_t band_index = Upper(band[0]) - 'A';
  if (band_index >= kBands) {
    return Failure("Nieznany pas " + Quoted(band) + " (dozwolone litery A–V)");
  }
  if (fields.size() < 2) {
    return Failure("Niepełne godło " + Quoted(text) + ": brak numeru kolumny 1–60");
  }
  const std::string_view column_text = fields[1].text;
  if (!AllDigits(column_text)) {
    return Failure("Kolumna " + Quoted(column_text) + " nie jest liczbą 1–60");
  }
  const std::int64_t column = NumberValue(column_text);
  if (column < 1 || column > kColumns) {
    return Failure("Kolumna " + Quoted(column_text) + " spoza zakresu 1–60");
  }
  Cell cell{kMillion, band_index, column - 1};
  std::size_t next = 2;

  // The third field decides the branch: a letter for 1:500 000, a number for
  // 1:100 000 and the levels below it.
  if (next < fields.size()) {
    const Field& field = fields[next];
    if (AllDigits(field.text)) {
      const std::int64_t number = NumberValue(field.text);
      if (number < 1 || number > 144) {
        return Failure("Numer arkusza 1:100 000 " + Quoted(field.text) + " spoza zakresu 1–144");
      }
      const std::int64_t n = Division(kHundred);
      cell = ChildCell(cell, kHundred, (number - 1) / n, (number - 1) % n);
    } else if (field.text.size() == 1 && IsLetter(field.text[0])) {
      std::int64_t index = 0;
      if (auto reason = QuadrantField(field, kHalfMillion, index)) return Failure(*reason);
      cell = ChildCell(cell, kHalfMillion, index / 2, index % 2);
    } else {
      return Failure("Nieznana postać godła: " + Quoted(field.text) + " po " +
                     Quoted(field.before) +
                     " (oczekiwano litery A–D arkusza 1:500 000 albo numeru 1–144 arkusza "
                     "1:100 000)");
    }
    ++next;
  }
  // A 1:500 000 sheet divides into four 1:250 000 sheets, a b / c d.
  if (cell.level == kHalfMillion && next < fields.size()) {
    std::int64_t index = 0;
    if (auto reason = QuadrantField(fields[next], kQuarterMillion, index)) return Failure(*reason);
    cell = ChildCell(cell, kQuarterMillion, index / 2, index % 2);
    ++next;
  }
  if (cell.level == kHundred) {
    for (Level level : {kFifty, kTwentyFive, kTen, kFive, kTwoAndHalf, kOneAndQuarter}) {
      if (next >= fields.size()) break;
      std::int64_t index = 0;
      if (auto reason = QuadrantField(fields[next], level, index)) return Failure(*reason);
      cell = ChildCell(cell, level, index / 2, index % 2);
      ++next;
    }
  }
  if (next < fields.size()) {
    const std::string_view read = fields[next].before;
    const std::string_view rest = text.substr(read.size());
    std::string reason = "Zbędny tekst " + Quoted(rest) + " po godle " + Quoted(read);
    if (cell.level == kQuarterMillion) reason += " (arkusz 1:250 000 nie dzieli się dalej)";
    if (cell.level == kOneAndQuarter) reason += " (1:1 250 to najdokładniejsza skala układu)";
    return Failure(reason);
  }
  return {true, MakeSheet(cell), {}};
}

std::optional<Sheet1992> SheetFromGeodetic1992(std::int32_t scale, double latitude,
                                               double longitude) {
  const std::optional<Level> level = LevelOfScale(scale);
  if (!level) return std::nullopt;
  return SheetAt(*level, latitude, longitude);
}

std::optional<Sheet1992> SheetFromPoint1992(std::int32_t scale, double X, double Y) {
  const std::optional<Level> level = LevelOfScale(scale);
  if (!level) return std::nullopt;
  if (!(std::fabs(X) <= kPlaneNorthingLimit &&
        std::fabs(Y - kPlaneEastingOffset) <= kPlaneEastingLimit)) {
    return std::nullopt;
  }
  double B = 0, L = 0;
  zazozo::System1992ToWgs84(X, Y, B, L);
  const double latitude = B * DegreesPerRadian();
  const double longitude = L * DegreesPerRadian();
  if (!(std::fabs(longitude - kCentralMeridian1992) < kAreaHalfWidth1992)) return std::nullopt;
  return SheetAt(*level, latitude, longitude);
}

std::string DesignationFromGeodetic1992(std::int32_t scale, double latitude, double longitude) {
  const std::optional<Sheet1992> sheet = SheetFromGeodetic1992(scale, latitude, longitude);
  return sheet ? sheet->designation : std::string();
}

std::string DesignationFromPoint1992(std::int32_t scale, double X, double Y) {
  const std::optional<Sheet1992> sheet = SheetFromPoint1992(scale, X, Y);
  return sheet ? sheet->designation : std::string();
}

bool InArea1992(const Sheet1992& sheet) {
  return CellOf(sheet).has_value() && sheet.west8 > kAreaWest && sheet.east8 < kAreaEast;
}

namespace {

// A point of a sheet's edge in the 1992 plane. Only for points of the area,
// where the projection shows no message.
PlanePoint1992 Project(double latitude, double longitude) {
  const double rho = DegreesPerRadian();
  PlanePoint1992 point{0, 0};
  zazozo::Wgs84To1992(latitude / rho, longitude / rho, point.X, point.Y);
  return point;
}

// Degrees of the point k / n of the way from `from` to `to` (eighths of an arc-second).
double Between(std::int64_t from, std::int64_t to, std::int64_t k, std::int64_t n) {
  const long double units = static_cast<long double>(from * (n - k) + to * k) / n;
  return static_cast<double>(units / kUnitsPerDegree);
}

constexpr std::int64_t kMaxPartsPerEdge = 100000;

}  // namespace

std::optional<std::array<PlanePoint1992, 4>> Corners1992(const Sheet1992& sheet) {
  if (!InArea1992(sheet)) return std::nullopt;
  return std::array<PlanePoint1992, 4>{
      Project(sheet.south, sheet.west), Project(sheet.south, sheet.east),
      Project(sheet.north, sheet.east), Project(sheet.north, sheet.west)};
}

std::vector<PlanePoint1992> Outline1992(const Sheet1992& sheet, double step) {
  const std::optional<std::array<PlanePoint1992, 4>> corners = Corners1992(sheet);
  if (!corners) return {};
  // The edges in ring order: from corner k to corner k + 1, along a parallel
  // (south, north) or a meridian (east, west).
  struct Edge {
    bool parallel;
    std::int64_t fixed8;      // the edge's latitude or longitude
    std::int64_t from8, to8;  // the other coordinate, from one corner to the next
    double fixed;
  };
  const std::array<Edge, 4> edges{{
      {true, sheet.south8, sheet.west8, sheet.east8, sheet.south},
      {false, sheet.east8, sheet.south8, sheet.north8, sheet.east},
      {true, sheet.north8, sheet.east8, sheet.west8, sheet.north},
      {false, sheet.west8, sheet.north8, sheet.south8, sheet.west},
  }};
  std::vector<PlanePoint1992> ring;
  for (std::size_t e = 0; e < edges.size(); ++e) {
    const PlanePoint1992 a = (*corners)[e];
    const PlanePoint1992 b = (*corners)[(e + 1) % 4];
    std::int64_t parts = 1;
    if (step > 0 && std::isfinite(step)) {
      const double chord = std::hypot(b.X - a.X, b.Y - a.Y);
      parts = static_cast<std::int64_t>(
          std::clamp(std::ceil(chord / step), 1.0, static_cast<double>(kMaxPartsPerEdge)));
    }
    const Edge& edge = edges[e];
    ring.push_back(a);
    for (std::int64_t k = 1; k < parts; ++k) {
      const double moving = Between(edge.from8, edge.to8, k, parts);
      ring.push_back(edge.parallel ? Project(edge.fixed, moving) : Project(moving, edge.fixed));
    }
  }
  ring.push_back(ring.front());
  return ring;
}

std::optional<Sheet1992> Parent1992(const Sheet1992& sheet) {
  const std::optional<Cell> cell = CellOf(sheet);
  if (!cell || cell->level == kMillion) return std::nullopt;
  return MakeSheet(PlaceInParent(*cell).parent);
}

std::vector<Sheet1992> Children1992(const Sheet1992& sheet) {
  const std::optional<Cell> cell = CellOf(sheet);
  if (!cell) return {};
  std::vector<Sheet1992> children;
  for (int level = cell->level + 1; level < kLevelCount; ++level) {
    const Level child_level = static_cast<Level>(level);
    // The 1:100 000 sheets, not the 1:500 000 ones, carry a 1:1 000 000
    // designation on to the finer levels.
    if (kLevels[child_level].parent != cell->level || child_level == kHalfMillion) continue;
    const std::int64_t n = Division(child_level);
    for (std::int64_t r = 0; r < n; ++r) {
      for (std::int64_t c = 0; c < n; ++c) {
        children.push_back(MakeSheet(ChildCell(*cell, child_level, r, c)));
      }
    }
    break;
  }
  return children;
}

std::vector<Sheet1992> SheetsWithin1992(const Sheet1992& sheet, std::int32_t scale) {
  const std::optional<Cell> cell = CellOf(sheet);
  const std::optional<Level> level = LevelOfScale(scale);
  if (!cell || !level || *level < cell->level) return {};
  const LevelShape& outer = kLevels[cell->level];
  const LevelShape& inner = kLevels[*level];
  const std::int64_t rows = outer.height / inner.height;
  const std::int64_t columns = outer.width / inner.width;
  std::vector<Sheet1992> sheets;
  sheets.reserve(static_cast<std::size_t>(rows * columns));
  for (std::int64_t r = rows - 1; r >= 0; --r) {
    for (std::int64_t c = 0; c < columns; ++c) {
      sheets.push_back(MakeSheet(Cell{*level, cell->row * rows + r, cell->column * columns + c}));
    }
  }
  return sheets;
}

std::optional<Sheet1992> Neighbour1992(const Sheet1992& sheet, Direction1992 direction) {
  const std::optional<Cell> cell = CellOf(sheet);
  if (!cell) return std::nullopt;
  static constexpr std::array<std::array<int, 2>, 8> kSteps{
      {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}}};
  const auto index = static_cast<std::size_t>(direction);
  if (index >= kSteps.size()) return std::nullopt;
  const std::int64_t row = cell->row + kSteps[index][0];
  if (row < 0 || row >= RowCount(cell->level)) return std::nullopt;
  const std::int64_t column = FloorMod(cell->column + kSteps[index][1], ColumnCount(cell->level));
  return MakeSheet(Cell{cell->level, row, column});
}

std::vector<Sheet1992> Neighbours1992(const Sheet1992& sheet) {
  std::vector<Sheet1992> neighbours;
  for (int d = 0; d < 8; ++d) {
    if (auto neighbour = Neighbour1992(sheet, static_cast<Direction1992>(d))) {
      neighbours.push_back(std::move(*neighbour));
    }
  }
  return neighbours;
}

}  // namespace uklad65
