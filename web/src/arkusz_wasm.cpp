// The operations layer for JavaScript: the questions the web page asks (the
// sheet of a point in each scheme and scale, a sheet's bounds, outline,
// family and overlaps, the 1965 zone of a point, points between systems, and
// lists read by the program's line conventions), each answered by the same
// calls the command-line program makes. Every function returns a plain
// object; a refusal is an object with `error`, the layer's Polish text.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "operations/designation.h"
#include "operations/line_format.h"
#include "operations/scheme_grid.h"
#include "operations/sheets.h"
#include "operations/systems.h"
#include "operations/transformation.h"

using emscripten::val;

namespace {

val ErrorObject(const std::string& text) {
  val out = val::object();
  out.set("error", text);
  return out;
}

val PointArray(ops::Point point) {
  val out = val::array();
  out.call<void>("push", point.a);
  out.call<void>("push", point.b);
  return out;
}

val SheetObject(const ops::Sheet& sheet) {
  val out = val::object();
  out.set("designation", sheet.designation);
  out.set("scheme", ops::SchemeName(sheet.scheme));
  out.set("zone", sheet.zone);
  out.set("scale", sheet.scale);
  val bounds = val::array();
  for (double v : {sheet.xmin, sheet.ymin, sheet.xmax, sheet.ymax}) bounds.call<void>("push", v);
  out.set("bounds", bounds);
  return out;
}

std::optional<ops::Sheet> DecodeAny(const std::string& designation, std::string& reason) {
  const std::optional<ops::Scheme> scheme = ops::RecogniseScheme(designation);
  if (!scheme) {
    reason =
        "nie rozpoznano układu godła (1965: np. 343.441.254.2, 2000: np. 7.209.22.23.3.2, 1992: "
        "np. N-34-130-D-d-2-3-2)";
    return std::nullopt;
  }
  ops::DecodeResult decoded = ops::DecodeSheet(*scheme, designation);
  if (!decoded.ok) {
    reason = decoded.reason;
    return std::nullopt;
  }
  return decoded.sheet;
}

// ---------------------------------------------------------------- systems

// The systems the page offers, with their canonical names and EPSG codes.
val Systems() {
  static const char* const kNames[] = {
      "wgs84",     "1992",      "2000:5",    "2000:6",    "2000:7",    "2000:8",    "1965:1",
      "1965:2",    "1965:3",    "1965:4",    "1965:5",    "1942-6:15", "1942-6:21", "1942-3:15",
      "1942-3:18", "1942-3:21", "1942-3:24", "krasovsky", "local",     "wgs84-xyz"};
  val out = val::array();
  for (const char* name : kNames) {
    const ops::System system = ops::ParseSystem(name);
    val item = val::object();
    item.set("name", ops::SystemName(system));
    item.set("epsg", ops::EpsgCode(system));
    item.set("geodetic", ops::IsGeodetic(system));
    item.set("geocentric", ops::IsGeocentric(system));
    out.call<void>("push", item);
  }
  return out;
}

val Schemes() {
  val out = val::array();
  for (ops::Scheme scheme : {ops::Scheme::k1965, ops::Scheme::k2000, ops::Scheme::k1992}) {
    val item = val::object();
    item.set("name", ops::SchemeName(scheme));
    val scales = val::array();
    for (std::int32_t scale : ops::SchemeScales(scheme)) scales.call<void>("push", scale);
    item.set("scales", scales);
    out.call<void>("push", item);
  }
  return out;
}

// One point from one system into another (a, b and an optional height h;
// NaN for none), as arkusz transform takes it.
val Transform(const std::string& from, const std::string& to, double a, double b, double h) {
  try {
    const ops::PointTransformation transformation(ops::ParseSystem(from), ops::ParseSystem(to));
    double o1 = 0, o2 = 0, o3 = 0;
    ops::Status status = ops::Status::kOk;
    transformation.Run(1, &a, &b, &h, &o1, &o2, &o3, &status);
    if (!ops::HasResult(status)) return ErrorObject(transformation.Reason(status));
    val out = val::object();
    out.set("a", o1);
    out.set("b", o2);
    out.set("h", o3);
    out.set("system", ops::SystemName(transformation.target()));
    return out;
  } catch (const ops::Error& error) {
    return ErrorObject(error.what());
  }
}

// Many points at once (Float64Arrays in, an object of arrays out): what the
// lists and the benchmark take. `engine` "extended" (the reference, as the
// program by default; here in software) or "double" (arkusz --engine double).
val TransformMany(const std::string& from, const std::string& to, const val& first,
                  const val& second, const std::string& engine) {
  try {
    ops::TransformSettings settings;
    settings.engine = ops::ParseEngine(engine);
    const ops::PointTransformation transformation(ops::ParseSystem(from), ops::ParseSystem(to),
                                                  settings);
    std::vector<double> a = emscripten::convertJSArrayToNumberVector<double>(first);
    std::vector<double> b = emscripten::convertJSArrayToNumberVector<double>(second);
    const std::size_t count = std::min(a.size(), b.size());
    std::vector<double> h(count, std::nan("")), o1(count), o2(count), o3(count);
    std::vector<ops::Status> status(count);
    transformation.Run(count, a.data(), b.data(), h.data(), o1.data(), o2.data(), o3.data(),
                       status.data());
    val out = val::object();
    out.set("a", val::array(o1));
    out.set("b", val::array(o2));
    std::vector<int> codes(count);
    for (std::size_t k = 0; k < count; ++k) codes[k] = static_cast<int>(status[k]);
    out.set("status", val::array(codes));
    return out;
  } catch (const ops::Error& error) {
    return ErrorObject(error.what());
  }
}

// ---------------------------------------------------------------- sheets of points

ops::Designation DesignationOf(ops::Scheme scheme, std::int32_t scale, std::int32_t zone,
                               const std::string& from, ops::Point point) {
  ops::DesignationRequest request;
  request.scheme = scheme;
  request.scale = scale;
  request.zone = zone;
  if (!from.empty()) request.source = ops::ParseSystem(from);
  return ops::PointDesignation(request).Of(point);
}

val DesignationObject(const ops::Designation& found) {
  if (found.designation.empty()) {
    val out = ErrorObject(found.reason);
    out.set("looksSwapped", found.looks_swapped);
    return out;
  }
  val out = val::object();
  out.set("designation", found.designation);
  out.set("zone", found.zone);
  out.set("alternativeZone", found.alternative_zone);
  return out;
}

// The sheet of a scheme and scale that holds a point, as arkusz sheet gives
// it: `from` empty for the scheme's own plane, `zone` 0 to choose the 1965 zone.
val Designation(const std::string& scheme, std::int32_t scale, std::int32_t zone,
                const std::string& from, double a, double b) {
  try {
    const std::optional<ops::Scheme> parsed = ops::ParseScheme(scheme);
    if (!parsed)
      return ErrorObject("nieznany układ arkuszy \"" + scheme + "\" (są: 1965, 2000, 1992)");
    return DesignationObject(DesignationOf(*parsed, scale, zone, from, {a, b}));
  } catch (const ops::Error& error) {
    return ErrorObject(error.what());
  }
}

// Designations of many points of one system (the lists, the benchmark): an
// array of designations, "" where a point has none.
val DesignationMany(const std::string& scheme, std::int32_t scale, const std::string& from,
                    const val& first, const val& second) {
  try {
    const std::optional<ops::Scheme> parsed = ops::ParseScheme(scheme);
    if (!parsed) return ErrorObject("nieznany układ arkuszy \"" + scheme + "\"");
    ops::DesignationRequest request;
    request.scheme = *parsed;
    request.scale = scale;
    if (!from.empty()) request.source = ops::ParseSystem(from);
    const ops::PointDesignation designation(request);
    std::vector<double> a = emscripten::convertJSArrayToNumberVector<double>(first);
    std::vector<double> b = emscripten::convertJSArrayToNumberVector<double>(second);
    const std::size_t count = std::min(a.size(), b.size());
    std::vector<std::string> out(count);
    for (std::size_t k = 0; k < count; ++k) out[k] = designation.Of({a[k], b[k]}).designation;
    return val::array(out);
  } catch (const ops::Error& error) {
    return ErrorObject(error.what());
  }
}

// Every scheme at every scale for one point of system `from`.
val AllDesignations(const std::string& from, double a, double b) {
  try {
    const ops::System source = ops::ParseSystem(from);
    if (ops::IsGeocentric(source)) {
      return ErrorObject("układ geocentryczny nie wskazuje arkusza: podaj punkt w innym układzie");
    }
    val out = val::array();
    for (ops::Scheme scheme : {ops::Scheme::k1965, ops::Scheme::k2000, ops::Scheme::k1992}) {
      for (std::int32_t scale : ops::SchemeScales(scheme)) {
        val item = DesignationObject(DesignationOf(scheme, scale, 0, from, {a, b}));
        item.set("scheme", ops::SchemeName(scheme));
        item.set("scale", scale);
        out.call<void>("push", item);
      }
    }
    return out;
  } catch (const ops::Error& error) {
    return ErrorObject(error.what());
  }
}

// The 1965 zone of a point, as arkusz zone gives it.
val Zone1965(const std::string& from, double a, double b) {
  try {
    std::optional<ops::System> source;
    if (!from.empty()) source = ops::ParseSystem(from);
    const ops::Zone1965Choice choice = ops::Zone1965OfPoint(source, {a, b});
    val out = val::object();
    out.set("zone", choice.zone);
    out.set("alternative", choice.alternative);
    out.set("point", PointArray(choice.point));
    if (!choice.reason.empty()) out.set("reason", choice.reason);
    return out;
  } catch (const ops::Error& error) {
    return ErrorObject(error.what());
  }
}

// The areas of use of the 1965 zones (EPSG's boxes, WGS84 degrees).
val ZoneAreas() {
  val out = val::array();
  for (std::int32_t zone = 1; zone <= 5; ++zone) {
    const ops::ZoneAreaOfUse& area = ops::Zone1965AreaOfUse(zone);
    val item = val::object();
    item.set("zone", zone);
    val box = val::array();
    for (double v : {area.south, area.west, area.north, area.east}) box.call<void>("push", v);
    item.set("box", box);
    item.set("text", std::string(area.text));
    out.call<void>("push", item);
  }
  return out;
}

// ---------------------------------------------------------------- sheets

val Bounds(const std::string& designation) {
  std::string reason;
  const std::optional<ops::Sheet> sheet = DecodeAny(designation, reason);
  if (!sheet) return ErrorObject(reason);
  return SheetObject(*sheet);
}

// The closed outline in system `to` (densified where it is not the sheet's
// own), as arkusz outline draws it.
val Outline(const std::string& designation, const std::string& to) {
  try {
    std::string reason;
    const std::optional<ops::Sheet> sheet = DecodeAny(designation, reason);
    if (!sheet) return ErrorObject(reason);
    val ring = val::array();
    for (const ops::Point& p : ops::Outline(*sheet, ops::ParseSystem(to))) {
      ring.call<void>("push", PointArray(p));
    }
    val out = SheetObject(*sheet);
    out.set("outline", ring);
    return out;
  } catch (const ops::Error& error) {
    return ErrorObject(error.what());
  }
}

val Family(const std::string& designation) {
  try {
    std::string reason;
    const std::optional<ops::Sheet> sheet = DecodeAny(designation, reason);
    if (!sheet) return ErrorObject(reason);
    const ops::Family family = ops::FamilyOf(*sheet);
    val out = SheetObject(*sheet);
    if (family.parent) out.set("parent", SheetObject(*family.parent));
    val children = val::array();
    for (const ops::Sheet& child : family.children) children.call<void>("push", SheetObject(child));
    out.set("children", children);
    val neighbours = val::array();
    for (std::size_t k = 0; k < family.neighbours.size(); ++k) {
      val item = SheetObject(family.neighbours[k]);
      item.set("direction", family.directions[k]);
      neighbours.call<void>("push", item);
    }
    out.set("neighbours", neighbours);
    return out;
  } catch (const ops::Error& error) {
    return ErrorObject(error.what());
  }
}

// ---------------------------------------------------------------- grids

// The outlines of sheets for drawing: each edge cut into `segments` equal
// parts in the sheet's own system and carried into WGS84 (latitude,
// longitude) in one run of the double engine, which is within a millimetre
// of the reference and far quicker; a sheet with a point that does not
// convert keeps an empty outline.
std::vector<std::vector<ops::Point>> DrawnOutlines(const std::vector<ops::Sheet>& sheets,
                                                   int segments) {
  std::vector<std::vector<ops::Point>> out(sheets.size());
  if (sheets.empty()) return out;
  const std::size_t perSheet = 4 * static_cast<std::size_t>(segments) + 1;
  std::vector<double> a, b;
  a.reserve(sheets.size() * perSheet);
  b.reserve(sheets.size() * perSheet);
  for (const ops::Sheet& sheet : sheets) {
    const ops::Point corners[5] = {{sheet.xmin, sheet.ymin},
                                   {sheet.xmin, sheet.ymax},
                                   {sheet.xmax, sheet.ymax},
                                   {sheet.xmax, sheet.ymin},
                                   {sheet.xmin, sheet.ymin}};
    for (int edge = 0; edge < 4; ++edge) {
      for (int k = 0; k < segments; ++k) {
        const double t = static_cast<double>(k) / segments;
        a.push_back(corners[edge].a + t * (corners[edge + 1].a - corners[edge].a));
        b.push_back(corners[edge].b + t * (corners[edge + 1].b - corners[edge].b));
      }
    }
    a.push_back(sheet.xmin);
    b.push_back(sheet.ymin);
  }
  // Every sheet of one call shares its own system (one scheme and zone).
  const ops::System own = ops::OwnSystem(sheets.front());
  const ops::System wgs84 = ops::ParseSystem("wgs84");
  std::vector<double> h(a.size(), std::nan("")), o1(a.size()), o2(a.size()), o3(a.size());
  std::vector<ops::Status> status(a.size());
  ops::TransformSettings settings;
  settings.engine = zazozo::Engine::Double;
  const ops::PointTransformation transformation(own, wgs84, settings);
  transformation.Run(a.size(), a.data(), b.data(), h.data(), o1.data(), o2.data(), o3.data(),
                     status.data());
  for (std::size_t s = 0; s < sheets.size(); ++s) {
    std::vector<ops::Point> ring;
    for (std::size_t k = s * perSheet; k < (s + 1) * perSheet; ++k) {
      if (!ops::HasResult(status[k])) {
        ring.clear();
        break;
      }
      ring.push_back({o1[k], o2[k]});
    }
    out[s] = std::move(ring);
  }
  return out;
}

// The sheets of a scheme, zone and scale whose bounds meet a box of the
// scheme's own system (1965, 2000: X, Y in metres; 1992: latitude, longitude),
// each with its outline in WGS84 (latitude, longitude) for drawing
// (DrawnOutlines), at most `limit` of them; `more` true when the box holds
// more.
val GridSheets(const std::string& scheme, std::int32_t zone, std::int32_t scale, double aMin,
               double bMin, double aMax, double bMax, std::int32_t limit, std::int32_t segments) {
  try {
    const std::optional<ops::Scheme> parsed = ops::ParseScheme(scheme);
    if (!parsed) return ErrorObject("nieznany układ arkuszy \"" + scheme + "\"");
    ops::CheckScale(*parsed, scale);
    const auto meets = [&](const ops::Sheet& sheet) {
      return sheet.xmax >= aMin && sheet.xmin <= aMax && sheet.ymax >= bMin && sheet.ymin <= bMax;
    };
    const std::size_t most = static_cast<std::size_t>(std::max(limit, 0));
    std::vector<ops::Sheet> found;
    bool more = false;
    for (const ops::Sheet& top : ops::grid::TopSheets(*parsed, zone, aMin, bMin, aMax, bMax)) {
      // Down the divisions, only those that meet the box.
      std::vector<ops::Sheet> level{top};
      for (std::int32_t step : ops::grid::PathTo(*parsed, scale)) {
        if (step == top.scale || more) continue;
        std::vector<ops::Sheet> next;
        for (const ops::Sheet& sheet : level) {
          if (*parsed == ops::Scheme::k1992) {
            for (const ops::Sheet& child : ops::grid::Within(sheet, step)) {
              if (meets(child)) next.push_back(child);
            }
          } else {
            ops::grid::ForEachChild(sheet, step, [&](const ops::Sheet& child) {
              if (meets(child)) next.push_back(child);
            });
          }
          // Coarser levels are fewer: this many at one means more at the last.
          if (next.size() + found.size() > most) more = true;
          if (more) break;
        }
        level = std::move(next);
      }
      if (more) break;
      for (const ops::Sheet& sheet : level) {
        if (sheet.scale == scale && !sheet.designation.empty()) found.push_back(sheet);
      }
      if (found.size() > most) {
        more = true;
        break;
      }
    }
    if (more) found.clear();
    const std::vector<std::vector<ops::Point>> outlines = DrawnOutlines(found, std::max(segments, 1));
    val sheets = val::array();
    for (std::size_t k = 0; k < found.size(); ++k) {
      if (outlines[k].empty()) continue;
      val item = SheetObject(found[k]);
      val ring = val::array();
      for (const ops::Point& p : outlines[k]) ring.call<void>("push", PointArray(p));
      item.set("outline", ring);
      sheets.call<void>("push", item);
    }
    val out = val::object();
    out.set("sheets", sheets);
    out.set("more", more);
    return out;
  } catch (const ops::Error& error) {
    return ErrorObject(error.what());
  }
}

// ---------------------------------------------------------------- overlap

double RingArea(const std::vector<ops::Point>& ring) {
  double twice = 0;
  for (std::size_t k = 0; k + 1 < ring.size(); ++k) {
    twice += ring[k].b * ring[k + 1].a - ring[k + 1].b * ring[k].a;
  }
  return std::fabs(twice) / 2;
}

// As arkusz overlap: how far the shares may add up from 1, and the smallest
// share listed by default.
constexpr double kShareSumTolerance = 1e-4;
constexpr double kDefaultMinShare = 0.001;

// The part of `subject` inside the convex ring `clip` (both closed, in one
// plane): Sutherland and Hodgman's clipping.
std::vector<ops::Point> ClipRing(std::vector<ops::Point> subject,
                                 const std::vector<ops::Point>& clip) {
  if (!subject.empty()) subject.pop_back();
  // The clip ring's orientation decides which side is inside.
  double orientation = 0;
  for (std::size_t k = 0; k + 1 < clip.size(); ++k) {
    orientation += clip[k].b * clip[k + 1].a - clip[k + 1].b * clip[k].a;
  }
  const double sign = orientation >= 0 ? 1 : -1;
  for (std::size_t e = 0; e + 1 < clip.size() && !subject.empty(); ++e) {
    const ops::Point p = clip[e], q = clip[e + 1];
    auto side = [&](const ops::Point& r) {
      return sign * ((q.b - p.b) * (r.a - p.a) - (q.a - p.a) * (r.b - p.b));
    };
    std::vector<ops::Point> kept;
    for (std::size_t k = 0; k < subject.size(); ++k) {
      const ops::Point s = subject[k], t = subject[(k + 1) % subject.size()];
      const double ds = side(s), dt = side(t);
      if (ds >= 0) kept.push_back(s);
      if ((ds >= 0) != (dt >= 0)) {
        const double f = ds / (ds - dt);
        kept.push_back({s.a + f * (t.a - s.a), s.b + f * (t.b - s.b)});
      }
    }
    subject = std::move(kept);
  }
  if (!subject.empty()) subject.push_back(subject.front());
  return subject;
}

// The sheets of another scheme and scale that overlap a sheet, with the
// share of its area each covers (measured in the sheet's measuring plane),
// those below minShare left out, largest first, as arkusz overlap lists them.
// Refused, as there, where the shares do not add up to 1.
val Overlap(const std::string& designation, const std::string& toScheme, std::int32_t toScale,
            double minShare) {
  try {
    std::string reason;
    const std::optional<ops::Sheet> source = DecodeAny(designation, reason);
    if (!source) return ErrorObject(reason);
    const std::optional<ops::Scheme> target = ops::ParseScheme(toScheme);
    if (!target) return ErrorObject("nieznany układ arkuszy \"" + toScheme + "\"");
    ops::CheckScale(*target, toScale);
    const ops::System own = ops::OwnSystem(*source);
    const ops::System measure = ops::MeasureSystem(*source);
    const std::vector<ops::Point> sourceRing = ops::Outline(*source, measure);
    const double sourceArea = RingArea(sourceRing);
    // Candidates: the target sheets at points of a fine net over the source.
    const ops::System wgs84 = ops::ParseSystem("wgs84");
    std::vector<ops::Point> samples;
    constexpr int kNet = 64;
    for (int i = 0; i <= kNet; ++i) {
      for (int j = 0; j <= kNet; ++j) {
        const ops::Point p{source->xmin + (source->xmax - source->xmin) * i / kNet,
                           source->ymin + (source->ymax - source->ymin) * j / kNet};
        ops::Point g{};
        if (ops::TransformPoint(own, wgs84, p, g)) samples.push_back(g);
      }
    }
    std::int32_t zone1965 = 0;
    if (*target == ops::Scheme::k1965) {
      zone1965 = ops::Zone1965OfPoint(
                     own, {(source->xmin + source->xmax) / 2, (source->ymin + source->ymax) / 2})
                     .zone;
      if (zone1965 == 0) {
        return ErrorObject("arkusz " + source->designation +
                           " nie leży w żadnej strefie układu 1965");
      }
    }
    std::map<std::string, ops::Sheet> candidates;
    ops::DesignationRequest request;
    request.scheme = *target;
    request.scale = toScale;
    request.zone = zone1965;
    request.source = wgs84;
    const ops::PointDesignation designationOf(request);
    for (const ops::Point& g : samples) {
      const ops::Designation found = designationOf.Of(g);
      if (found.designation.empty() || candidates.count(found.designation)) continue;
      const ops::DecodeResult decoded = ops::DecodeSheet(*target, found.designation);
      if (decoded.ok) candidates.emplace(found.designation, decoded.sheet);
      if (candidates.size() > 2000) {
        return ErrorObject("za dużo arkuszy skali 1:" + std::to_string(toScale) +
                           " w tym arkuszu; wybierz skalę drobniejszą");
      }
    }
    // Neighbours of the candidates: a sheet the net missed lies beside one it found.
    std::vector<ops::Sheet> found;
    for (const auto& [name, sheet] : candidates) found.push_back(sheet);
    for (const ops::Sheet& sheet : found) {
      for (const ops::Sheet& neighbour : ops::FamilyOf(sheet).neighbours) {
        candidates.emplace(neighbour.designation, neighbour);
      }
    }
    struct Item {
      ops::Sheet sheet;
      double share;
    };
    std::vector<Item> items;
    // The source is a rectangle in its own system (metres, or degrees of a
    // 1992 sheet), so exactly convex there: each candidate's outline carried
    // into that system is clipped by it, and the piece carried into the
    // measuring plane, its edges densified as every outline is.
    const std::vector<ops::Point> rectangle{{source->xmin, source->ymin},
                                            {source->xmin, source->ymax},
                                            {source->xmax, source->ymax},
                                            {source->xmax, source->ymin},
                                            {source->xmin, source->ymin}};
    for (const auto& [name, sheet] : candidates) {
      std::vector<ops::Point> measured;
      try {
        const std::vector<ops::Point> piece = ClipRing(ops::Outline(sheet, own), rectangle);
        if (piece.size() < 4) continue;
        for (std::size_t k = 0; k + 1 < piece.size(); ++k) {
          const std::vector<ops::Point> edge =
              ops::DensifyEdge(own, measure, piece[k], piece[k + 1]);
          measured.insert(measured.end(), edge.begin(), edge.end());
        }
      } catch (const ops::Error&) {
        continue;  // a sheet that cannot be carried there: no share
      }
      if (measured.size() < 3) continue;
      measured.push_back(measured.front());
      const double share = RingArea(measured) / sourceArea;
      if (share > 0) items.push_back({sheet, share});
    }
    double total = 0;
    for (const Item& item : items) total += item.share;
    if (!(std::fabs(total - 1) <= kShareSumTolerance)) {
      char sum[32];
      std::snprintf(sum, sizeof sum, "%.6f", total);
      return ErrorObject("udziały arkuszy układu " + ops::SchemeName(*target) + " w arkuszu " +
                         source->designation + " sumują się do " + sum +
                         ", nie do 1: część arkusza leży poza arkuszami tego układu albo nie daje "
                         "się wiernie przeliczyć");
    }
    if (!(minShare >= 0 && minShare <= 1)) minShare = kDefaultMinShare;
    std::erase_if(items, [&](const Item& item) { return item.share < minShare; });
    std::stable_sort(items.begin(), items.end(),
                     [](const Item& x, const Item& y) { return x.share > y.share; });
    val out = SheetObject(*source);
    val list = val::array();
    for (const Item& item : items) {
      val entry = SheetObject(item.sheet);
      entry.set("share", item.share);
      list.call<void>("push", entry);
    }
    out.set("overlaps", list);
    return out;
  } catch (const ops::Error& error) {
    return ErrorObject(error.what());
  }
}

// ---------------------------------------------------------------- lists

// A list of lines read as the program reads its input: blank lines and
// comments pass, the first data line fixes the separator (tab, ";", ",",
// blanks) and, with `header`, names the columns. Each data line gives its
// number, its value fields (two for a point, one for a designation) or the
// reason it cannot be read, in the program's words.
val ReadList(const std::string& text, std::int32_t values, bool header,
             const std::string& decimal) {
  const char mark = decimal == "," ? ',' : '.';
  std::string_view all = text;
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (all.substr(0, kByteOrderMark.size()) == kByteOrderMark) all.remove_prefix(3);
  val lines = val::array();
  std::size_t pos = 0;
  std::string_view line, end;
  std::int64_t number = 0;
  char separator = 0;
  std::vector<std::size_t> columns;
  std::vector<ops::Field> fields;
  std::string reason;
  const std::size_t required = static_cast<std::size_t>(values);
  while (ops::NextLine(all, pos, line, end)) {
    ++number;
    if (ops::IsPassThroughLine(line)) continue;
    if (separator == 0) {
      separator = ops::DetectSeparator(line, mark);
      if (ops::SplitFields(line, separator, fields, reason) && header) {
        std::string looked_for;
        columns = ops::ColumnsByHeaderNames(fields, required, required == 2 ? 1 : 0, looked_for);
        if (columns.empty() && required > 1) {
          val out =
              ErrorObject("nagłówek nie ma kolumn o znanych nazwach (szukano: " + looked_for + ")");
          return out;
        }
        if (columns.size() > required) columns.resize(required);
        if (columns.empty()) columns.push_back(0);
        continue;
      }
      for (std::size_t k = 0; k < required; ++k) columns.push_back(k);
    }
    val item = val::object();
    item.set("line", static_cast<double>(number));
    if (!ops::SplitFields(line, separator, fields, reason)) {
      item.set("error", reason);
      item.set("text", ops::ShownText(line, 60));
      lines.call<void>("push", item);
      continue;
    }
    const std::size_t needed = *std::max_element(columns.begin(), columns.end()) + 1;
    if (fields.size() < needed) {
      item.set("error", "za mało pól: " + std::to_string(fields.size()) +
                            ", potrzeba co najmniej " + std::to_string(needed));
      item.set("text", ops::ShownText(line, 60));
      lines.call<void>("push", item);
      continue;
    }
    val fieldValues = val::array();
    std::string shown;
    for (std::size_t k = 0; k < columns.size(); ++k) {
      const std::string_view value = fields[columns[k]].value;
      fieldValues.call<void>("push", std::string(value));
      if (k > 0) shown += separator == ops::kWhitespace || separator == '\t' ? ' ' : separator;
      shown += value;
    }
    item.set("values", fieldValues);
    item.set("text", ops::ShownText(shown, 60));
    lines.call<void>("push", item);
  }
  val out = val::object();
  out.set("lines", lines);
  out.set("separator", separator == 0 ? std::string() : std::string(1, separator));
  return out;
}

// A number or an angle read from a field as the program reads it: `angle`
// accepts degrees, minutes and seconds (52°13'45") too. An object with
// `value`, or with `error`.
val ReadNumber(const std::string& text, bool angle, const std::string& decimal) {
  const char mark = decimal == "," ? ',' : '.';
  double value = 0;
  std::string reason;
  if (angle) {
    bool was_text = false;
    reason = ops::ParseAngle(text, mark, value, was_text);
  } else {
    reason = ops::ParseNumber(text, mark, value);
  }
  if (!reason.empty()) return ErrorObject(reason);
  val out = val::object();
  out.set("value", value);
  return out;
}

// The text of a number as the program writes it.
std::string FormatNumber(double value, int precision, const std::string& decimal) {
  std::string out;
  ops::AppendNumber(out, value, precision, decimal == "," ? ',' : '.');
  return out;
}

// A text from the input as the program quotes it in a message.
std::string ShownText(const std::string& text) {
  return ops::ShownText(text, 60);
}

}  // namespace

EMSCRIPTEN_BINDINGS(arkusz) {
  emscripten::function("systems", &Systems);
  emscripten::function("schemes", &Schemes);
  emscripten::function("transform", &Transform);
  emscripten::function("transformMany", &TransformMany);
  emscripten::function("designation", &Designation);
  emscripten::function("designationMany", &DesignationMany);
  emscripten::function("allDesignations", &AllDesignations);
  emscripten::function("zone1965", &Zone1965);
  emscripten::function("zoneAreas", &ZoneAreas);
  emscripten::function("bounds", &Bounds);
  emscripten::function("outline", &Outline);
  emscripten::function("family", &Family);
  emscripten::function("gridSheets", &GridSheets);
  emscripten::function("overlap", &Overlap);
  emscripten::function("readList", &ReadList);
  emscripten::function("readNumber", &ReadNumber);
  emscripten::function("formatNumber", &FormatNumber);
  emscripten::function("shownText", &ShownText);
}
