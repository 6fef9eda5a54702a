// Sheets of the 1965 and 2000 schemes as the layer sees them: decoded through
// the sheet service, named canonically, with their outlines and families.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "geodesy/zazozo.h"
#include "operations/scheme_grid.h"
#include "operations/sheets.h"
#include "platform/convert.h"
#include "sheets/uklad65.h"

namespace ops {
namespace {

// Strips space, tab, CR and LF at both ends; an all-blank text gives an empty string.
std::string Trim(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

}  // namespace

std::string SchemeName(Scheme scheme) {
  switch (scheme) {
    case Scheme::k1965:
      return "1965";
    case Scheme::k2000:
      return "2000";
    case Scheme::k1992:
      return "1992";
  }
  // Reached only by a value outside the enumeration.
  return {};
}

// Exact match with no trimming, unlike DecodeSheet.
std::optional<Scheme> ParseScheme(std::string_view name) {
  if (name == "1965") return Scheme::k1965;
  if (name == "2000") return Scheme::k2000;
  if (name == "1992") return Scheme::k1992;
  return std::nullopt;
}

// Guesses the scheme from the shape of the text after leading whitespace. A letter then "-" means
// 1992; one digit, ".", then three digits means 2000; three digits mean 1965. "7.123" fails the
// 1965 test because its second character is ".". Any other shape gives nothing, and callers then
// try the scheme they were asked for.
std::optional<Scheme> RecogniseScheme(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) {
    text.remove_prefix(1);
  }
  auto digit = [&](std::size_t i) {
    return i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]));
  };
  if (!text.empty() && std::isalpha(static_cast<unsigned char>(text[0])) && text.size() > 1 &&
      text[1] == '-') {
    return Scheme::k1992;
  }
  if (digit(0) && text.size() > 1 && text[1] == '.' && digit(2) && digit(3) && digit(4)) {
    return Scheme::k2000;
  }
  if (digit(0) && digit(1) && digit(2)) return Scheme::k1965;
  return std::nullopt;
}

// Coarsest first: ScaleOfHeight takes the first size that matches, and ChildScales keeps this
// order.
std::vector<std::int32_t> SchemeScales(Scheme scheme) {
  switch (scheme) {
    case Scheme::k1965:
      return {100000, 50000, 25000, 10000, 5000, 2000, 1000, 500};
    case Scheme::k2000:
      return {10000, 5000, 2000, 1000, 500};
    case Scheme::k1992:
      return {1000000, 500000, 250000, 100000, 50000, 25000, 10000, 5000, 2500, 1250};
  }
  return {};
}

DecodeResult DecodeSheet(Scheme scheme, const std::string& text) {
  DecodeResult result;
  const std::string designation = Trim(text);
  if (designation.empty()) {
    result.reason = "puste godło";
    return result;
  }
  const auto recognised = RecogniseScheme(designation);
  // A mismatch is refused only when the shape is recognised; unrecognised text is still tried in
  // the requested scheme.
  if (recognised && *recognised != scheme) {
    result.reason = "godło \"" + designation + "\" należy do układu " + SchemeName(*recognised) +
                    ", nie " + SchemeName(scheme);
    return result;
  }
  if (scheme == Scheme::k1992) {
    const uklad65::Sheet1992Decoding decoded = uklad65::DecodeSheet1992(designation);
    result.ok = decoded.ok;
    result.reason = decoded.reason;
    if (decoded.ok) result.sheet = grid::From1992(decoded.sheet);
    return result;
  }
  double Xmin = 0, Ymin = 0, Xmax = 0, Ymax = 0;
  bool ok = false;
  try {
    ok = scheme == Scheme::k1965
             ? uklad65::SheetBoundsFromDesignation1965(designation, Xmin, Ymin, Xmax, Ymax)
             : uklad65::SheetBoundsFromDesignation2000(designation, Xmin, Ymin, Xmax, Ymax);
  } catch (const platform::ConvertError& error) {
    // The conversion's text is "'<field>' is not a valid integer value".
    const std::string_view text = error.what();
    // Takes the text between the first and last apostrophe: "'7a' is not…" gives 7a. With fewer
    // than two apostrophes the field is empty.
    const std::size_t open = text.find('\'');
    const std::size_t close = text.rfind('\'');
    const std::string field = open != std::string_view::npos && close > open
                                  ? std::string(text.substr(open + 1, close - open - 1))
                                  : std::string();
    result.reason = "złe godło \"" + designation + "\": '" + field + "' nie jest liczbą całkowitą";
    return result;
  }
  if (!ok) {
    result.reason = "złe godło \"" + designation + "\" w układzie " + SchemeName(scheme);
    return result;
  }
  // The scale follows from the decoded north-south size alone, by exact comparison with the table.
  const std::int32_t scale = grid::ScaleOfHeight(scheme, Xmax - Xmin);
  if (scale == 0) {
    result.reason = "złe godło \"" + designation + "\"";
    return result;
  }
  result.ok = true;
  // The zone is the value of the first character, the digit RecogniseScheme expects first.
  // MakeSheet replaces the input text with the canonical name.
  result.sheet = grid::MakeSheet(scheme, designation[0] - '0', scale, Xmin, Ymin);
  if (result.sheet.designation.empty()) result.sheet.designation = designation;
  return result;
}

DecodeResult DesignationInFileName(std::string_view path) {
  DecodeResult result;
  // The name without its folders, in either separator.
  const std::size_t slash = path.find_last_of("/\\");
  // Both "/" and "\" end a folder, so Windows and POSIX paths work alike.
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  // Words of letters, digits and "-": what a designation is made of.
  auto inWord = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-'; };
  std::string firstReason;
  for (std::size_t at = 0; at < name.size();) {
    if (!inWord(name[at])) {
      ++at;
      continue;
    }
    std::size_t end = at;
    while (end < name.size() && inWord(name[end])) ++end;
    const std::string word(name.substr(at, end - at));
    at = end;
    // Only words shaped like 1992 designations are decoded. In "mapa_N-34-1.tif" the words are
    // mapa, N-34-1 and tif, and only the middle one is tried.
    if (RecogniseScheme(word) != Scheme::k1992) continue;
    DecodeResult decoded = DecodeSheet(Scheme::k1992, word);
    if (!decoded.ok) {
      if (firstReason.empty()) firstReason = decoded.reason;
      continue;
    }
    // The same designation found twice is accepted; two different ones make the name ambiguous,
    // and the error is returned at once.
    if (result.ok && result.sheet.designation != decoded.sheet.designation) {
      DecodeResult twice;
      twice.reason = "nazwa pliku \"" + std::string(name) +
                     "\" ma dwa godła układu 1992: " + result.sheet.designation + " i " +
                     decoded.sheet.designation;
      return twice;
    }
    result = std::move(decoded);
  }
  if (!result.ok) {
    result.reason = "w nazwie pliku \"" + std::string(name) + "\" nie ma godła arkusza układu 1992";
    // The first decoding failure is appended, explaining why a designation-shaped word did not
    // count.
    if (!firstReason.empty()) result.reason += " (" + firstReason + ")";
  }
  return result;
}

// Throws Error with DecodeSheet's reason, for callers that treat a bad designation as fatal.
Sheet SheetOrThrow(Scheme scheme, const std::string& designation) {
  DecodeResult decoded = DecodeSheet(scheme, designation);
  if (!decoded.ok) throw Error(decoded.reason);
  return decoded.sheet;
}

System OwnSystem(const Sheet& sheet) {
  switch (sheet.scheme) {
    case Scheme::k1965:
      return System{zazozo::cs1965, sheet.zone};
    case Scheme::k2000:
      // The 2000 system takes a third value of three times the zone, e.g. 21 for zone 7.
      return System{zazozo::cs2000, 0, 3.0 * sheet.zone};
    case Scheme::k1992:
      // 1992 sheet bounds are degrees (see From1992), so their own system is geodetic WGS 84.
      return System{zazozo::csWgs84Geodetic};
  }
  return {};
}

System MeasureSystem(const Sheet& sheet) {
  // 1992 sheets are measured in the planar 1992 system, unlike their degree bounds.
  return sheet.scheme == Scheme::k1992 ? System{zazozo::cs1992} : OwnSystem(sheet);
}

std::vector<Point> Outline(const Sheet& sheet, const System& to, const TransformOptions& options) {
  // Corners run south-west, south-east, north-east, north-west, each edge densified from the
  // sheet's own system into `to`.
  const Point corners[4] = {{sheet.xmin, sheet.ymin},
                            {sheet.xmin, sheet.ymax},
                            {sheet.xmax, sheet.ymax},
                            {sheet.xmax, sheet.ymin}};
  const System own = OwnSystem(sheet);
  std::vector<Point> ring;
  for (int i = 0; i < 4; ++i) {
    const std::vector<Point> edge = DensifyEdge(own, to, corners[i], corners[(i + 1) % 4], options);
    ring.insert(ring.end(), edge.begin(), edge.end());
  }
  // The first point is repeated so the ring is closed.
  ring.push_back(ring.front());
  return ring;
}

namespace {
// The eight directions of neighbours, in the order of uklad65::Direction1992.
constexpr const char* kDirections[] = {"N", "NE", "E", "SE", "S", "SW", "W", "NW"};
}  // namespace

Family FamilyOf(const Sheet& sheet) {
  Family family;
  if (sheet.scheme == Scheme::k1992) {
    const uklad65::Sheet1992 own = grid::To1992(sheet);
    // For 1992 the parent, children and neighbours come from uklad65 and are converted back. A
    // missing neighbour leaves out its direction too, keeping `directions` parallel to
    // `neighbours`.
    if (const auto parent = uklad65::Parent1992(own)) family.parent = grid::From1992(*parent);
    for (const auto& s : uklad65::Children1992(own)) family.children.push_back(grid::From1992(s));
    for (int d = 0; d < static_cast<int>(std::size(kDirections)); ++d) {
      if (const auto s = uklad65::Neighbour1992(own, static_cast<uklad65::Direction1992>(d))) {
        family.neighbours.push_back(grid::From1992(*s));
        family.directions.emplace_back(kDirections[d]);
      }
    }
    return family;
  }
  // A parent scale of 0 means a top-level sheet, which has no parent. The parent is the sheet
  // holding this sheet's centre and may still be absent.
  if (const std::int32_t parentScale = grid::ParentScale(sheet.scheme, sheet.scale)) {
    family.parent = grid::SheetAt(sheet.scheme, sheet.zone, parentScale,
                                  (sheet.xmin + sheet.xmax) / 2, (sheet.ymin + sheet.ymax) / 2);
  }
  for (const std::int32_t childScale : grid::ChildScales(sheet.scheme, sheet.scale)) {
    // A child that no designation names (beyond what the scheme's text can
    // write) is no sheet of the family.
    grid::ForEachChild(sheet, childScale, [&](const Sheet& child) {
      if (!child.designation.empty()) family.children.push_back(child);
    });
  }
  // Neighbours are found by stepping the centre one whole sheet in each direction and asking
  // SheetAt. A step outside the zone or past what designations can write yields nothing and no
  // direction.
  const double dX = sheet.xmax - sheet.xmin;
  const double dY = sheet.ymax - sheet.ymin;
  // N, NE, E, SE, S, SW, W, NW as steps of whole sheets from the centre.
  static constexpr int kSteps[8][2] = {{1, 0},  {1, 1},   {0, 1},  {-1, 1},
                                       {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
  for (std::size_t d = 0; d < std::size(kSteps); ++d) {
    const double X = (sheet.xmin + sheet.xmax) / 2 + kSteps[d][0] * dX;
    const double Y = (sheet.ymin + sheet.ymax) / 2 + kSteps[d][1] * dY;
    if (auto neighbour = grid::SheetAt(sheet.scheme, sheet.zone, sheet.scale, X, Y)) {
      family.neighbours.push_back(*neighbour);
      family.directions.emplace_back(kDirections[d]);
    }
  }
  return family;
}

}  // namespace ops
