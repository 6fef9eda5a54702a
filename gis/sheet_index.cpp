// The sheets of a scheme over an area, and the sheets of one scheme that
// overlap a sheet of another.
//
// The index walks the scheme's own hierarchy: the top-level sheets of the
// grid over the area's bounds, then within every sheet that the area only
// partly covers the sheets of the next level on the way to the wanted scale.
// A sheet that lies wholly inside the area gives all its descendants without
// further tests; one outside it is dropped with all of them. Every test is a
// GEOS predicate on a prepared geometry of the area.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <ogr_api.h>

#include "geodesy/domain.h"
#include "geodesy/zazozo.h"
#include "gis/gis_internal.h"
#include "gis/sheet_gis.h"
#include "operations/designation.h"
#include "operations/scheme_grid.h"
#include "sheets/uklad65.h"

namespace gis {
namespace {

// The 2000 zones are strips of longitude 3 degrees wide about their central
// meridians. We close a strip a little north and south of what it must cut
// (degrees), so that its meridians are no longer than needed.
constexpr double kStripHalfWidth = 1.5;
constexpr double kStripMargin = 0.05;
constexpr std::int32_t kFirstZone2000 = 5, kLastZone2000 = 8;
// How far the shares of a full cover may miss 1 (the outlines are carried
// within a tolerance of millimetres, the shares written with six decimals).
constexpr double kShareSumTolerance = 1e-4;

struct PreparedDeleter {
  void operator()(OGRPreparedGeometryH h) const { OGRDestroyPreparedGeometry(h); }
};
using PreparedPtr = std::unique_ptr<std::remove_pointer_t<OGRPreparedGeometryH>, PreparedDeleter>;

// Where the walk stands across the zones of one index: the sheets given so
// far against the bound, and the caller's question whether to stop.
class Progress {
 public:
  explicit Progress(const IndexRequest& request)
      : poll_(request.interrupted), most_(request.maxSheets) {}

  void Poll() { poll_.Poll(); }
  // Before `count` more sheets are given.
  void Reserve(std::size_t count) {
    if (most_ != 0 && count > most_ - std::min(given_, most_)) TooMany();
  }
  void Given() {
    if (most_ != 0 && given_ >= most_) TooMany();
    ++given_;
    poll_.Poll();
  }

 private:
  [[noreturn]] void TooMany() const { throw TooManySheets(most_); }

  ops::InterruptionPoll poll_;
  std::size_t most_;
  std::size_t given_ = 0;
};

// An overlap no wider than the tolerance to which outlines are carried from
// one system into another is a sheet touching the area (an edge of the area
// that follows the sheet's, carried and carried back): metres of a plane,
// and for the 1992 sheets, walked in WGS84, degrees (some 1 cm).
constexpr double kSliverWidthMetres = kOutlineTolerance;
constexpr double kSliverWidthDegrees = 1e-7;

class Walker {
 public:
  Walker(const OGRGeometry& area, Scheme scheme, std::int32_t zone, std::int32_t scale,
         const std::function<void(const Sheet&)>& sink, Progress& progress)
      : area_(area),
        prepared_(
            OGRCreatePreparedGeometry(OGRGeometry::ToHandle(const_cast<OGRGeometry*>(&area)))),
        scheme_(scheme),
        zone_(zone),
        path_(ops::grid::PathTo(scheme, scale)),
        sink_(sink),
        progress_(progress),
        sliver_(scheme == Scheme::k1992 ? kSliverWidthDegrees : kSliverWidthMetres) {}

  void Run() {
    OGREnvelope envelope;
    area_.getEnvelope(&envelope);
    for (const Sheet& top : ops::grid::TopSheets(scheme_, zone_, envelope.MinY, envelope.MinX,
                                                 envelope.MaxY, envelope.MaxX)) {
      Visit(0, top);
    }
  }

 private:
  enum class Relation { kOutside, kPartial, kInside };

  Relation Relate(const Sheet& sheet) const {
    const auto rectangle =
        internal::RectanglePolygon(sheet.xmin, sheet.ymin, sheet.xmax, sheet.ymax);
    OGRGeometryH handle = OGRGeometry::ToHandle(rectangle.get());
    if (OGRPreparedGeometryContains(prepared_.get(), handle)) return Relation::kInside;
    if (!OGRPreparedGeometryIntersects(prepared_.get(), handle)) return Relation::kOutside;
    // Meeting the area along its edge or at a corner is not overlapping it.
    if (area_.Touches(rectangle.get())) return Relation::kOutside;
    // Nor is an overlap no wider than a sliver along the sheet's edges: an
    // edge of the area that follows the sheet's, moved by the roundings of a
    // transformation. (The inner rectangle of a sheet holds those of its
    // descendants, so a sheet left out here has none that overlaps.)
    const auto inner = internal::RectanglePolygon(sheet.xmin + sliver_, sheet.ymin + sliver_,
                                                  sheet.xmax - sliver_, sheet.ymax - sliver_);
    if (!OGRPreparedGeometryIntersects(prepared_.get(), OGRGeometry::ToHandle(inner.get()))) {
      return Relation::kOutside;
    }
    return Relation::kPartial;
  }

  void Emit(const Sheet& sheet) const {
    if (sheet.designation.empty()) return;
    progress_.Given();
    sink_(sheet);
  }

  // How many sheets of the wanted scale a sheet of `level` holds (the same
  // for every sheet of a level), counted down one line of descendants.
  std::size_t CountWithin(std::size_t level, const Sheet& sheet) const {
    std::size_t count = 1;
    Sheet current = sheet;
    for (std::size_t l = level; l + 1 < path_.size(); ++l) {
      const std::vector<Sheet> children = ops::grid::Within(current, path_[l + 1]);
      if (children.empty()) return 0;
      count *= children.size();
      current = children.front();
    }
    return count;
  }

  void Visit(std::size_t level, const Sheet& sheet) const {
    progress_.Poll();
    const Relation relation = Relate(sheet);
    if (relation == Relation::kOutside) return;
    const std::size_t last = path_.size() - 1;
    if (level == last) {
      Emit(sheet);
    } else if (relation == Relation::kInside) {
      // Every sheet of the wanted scale within it, untested.
      progress_.Reserve(CountWithin(level, sheet));
      for (const Sheet& s : ops::grid::Within(sheet, path_[last])) Emit(s);
    } else {
      for (const Sheet& s : ops::grid::Within(sheet, path_[level + 1])) Visit(level + 1, s);
    }
  }

  const OGRGeometry& area_;
  PreparedPtr prepared_;
  Scheme scheme_;
  std::int32_t zone_;
  std::vector<std::int32_t> path_;
  const std::function<void(const Sheet&)>& sink_;
  Progress& progress_;
  double sliver_;
};

CoordRef Zone2000(std::int32_t zone) {
  return CoordRef{zazozo::cs2000, 0, 3.0 * zone};
}

// The strip of a zone over an area's WGS84 envelope, widened by the margin
// and cut to the zone's meridians. Its corners on a zone's edge depend on the
// envelope alone, so strips of neighbouring zones made for the same envelope
// share that meridian vertex for vertex. Empty where the zone misses the envelope.
std::optional<Area> Strip2000(std::int32_t zone, const OGREnvelope& envelope) {
  const double meridian = 3.0 * zone;
  const double west = std::max(meridian - kStripHalfWidth, envelope.MinX - kStripMargin);
  const double east = std::min(meridian + kStripHalfWidth, envelope.MaxX + kStripMargin);
  if (!(west < east)) return std::nullopt;
  const double south = std::max(-90.0, envelope.MinY - kStripMargin);
  const double north = std::min(90.0, envelope.MaxY + kStripMargin);
  if (!(south < north)) return std::nullopt;
  return BoxArea(CoordRef{zazozo::csWgs84Geodetic}, south, west, north, east);
}

// The latitudes an area spans, as WGS84 bounds.
OGREnvelope GeodeticEnvelope(const Area& area, const TransformOptions& options) {
  OGREnvelope envelope;
  AreaIn(area, CoordRef{zazozo::csWgs84Geodetic}, options)->getEnvelope(&envelope);
  return envelope;
}

// The part of a geometry that lies in the strip (both in the zone's plane).
std::unique_ptr<OGRGeometry> ClipToStrip(const OGRGeometry& geometry, const OGRGeometry& strip) {
  if (strip.Contains(&geometry)) return std::unique_ptr<OGRGeometry>(geometry.clone());
  return std::unique_ptr<OGRGeometry>(geometry.Intersection(&strip));
}

// The coverage of the 2000 scheme in WGS84 degrees: zones 5 to 8 and the
// latitudes of its grid (from northing 4 920 000 m, some 44.4 degrees, to
// 9 920 000 m, some 89.3 degrees), with a margin.
constexpr double kCoverage2000South = 44, kCoverage2000North = 89.5;

// Metres by which the coverage of a 1965 zone keeps inside the area where its
// refinement holds, so that every vertex of the coverage converts.
constexpr double kCoverageInset = 2;
// Vertices of the polygon that stands for the disc of zone 1's refinement.
constexpr int kDiscVertices = 90;

// Where a 1965 zone's sheets can be listed, in the zone's plane: its sheet
// grid, and with the refinement only where the refinement holds.
Area Coverage1965(std::int32_t zone, bool refine) {
  const ops::grid::TopGrid top = ops::grid::TopGridOf(Scheme::k1965, zone);
  const double south = top.south, west = top.west;
  const double north = south + top.rows * top.dX, east = west + top.columns * top.dY;
  Area coverage;
  coverage.system = CoordRef{zazozo::cs1965, zone};
  auto gridBox = internal::RectanglePolygon(south, west, north, east);
  if (refine && zone == 1) {
    namespace d = zazozo::domain;
    const double radius = d::kZone1Radius - kCoverageInset;
    std::vector<Point> ring;
    for (int i = 0; i <= kDiscVertices; ++i) {
      const double angle = 2 * M_PI * (i % kDiscVertices) / kDiscVertices;
      ring.push_back({d::kZone1OriginX + radius * std::cos(angle),
                      d::kZone1OriginY + radius * std::sin(angle)});
    }
    coverage.geometry.reset(internal::RingPolygon(ring)->Intersection(gridBox.get()));
  } else if (refine && zone == 5) {
    namespace d = zazozo::domain;
    const auto domain = internal::RectanglePolygon(
        d::kZone5Lower[0] + kCoverageInset, d::kZone5Lower[1] + kCoverageInset,
        d::kZone5Upper[0] - kCoverageInset, d::kZone5Upper[1] - kCoverageInset);
    coverage.geometry.reset(domain->Intersection(gridBox.get()));
  } else {
    coverage.geometry = std::move(gridBox);
  }
  return coverage;
}

Area Coverage2000() {
  return BoxArea(CoordRef{zazozo::csWgs84Geodetic}, kCoverage2000South,
                 3.0 * kFirstZone2000 - kStripHalfWidth, kCoverage2000North,
                 3.0 * kLastZone2000 + kStripHalfWidth);
}

// The part of an area within a scheme's coverage: the area itself where it
// lies inside (not a vertex moved), otherwise their intersection, formed in
// the coverage's system when the area is given in it, else in WGS84 degrees.
// So an area far larger than the scheme is cut down before any edge of it is
// densified into a zone's plane.
Area ClipToCoverage(const Area& area, const Area& coverage, const TransformOptions& options) {
  const bool sameSystem = area.system == coverage.system;
  Area result;
  result.system = sameSystem ? area.system : CoordRef{zazozo::csWgs84Geodetic};
  const std::unique_ptr<OGRGeometry> cover =
      sameSystem ? std::unique_ptr<OGRGeometry>(coverage.geometry->clone())
                 : AreaIn(coverage, result.system, options);
  const std::unique_ptr<OGRGeometry> geometry =
      sameSystem ? std::unique_ptr<OGRGeometry>(area.geometry->clone())
                 : AreaIn(area, result.system, options);
  if (cover->Contains(geometry.get())) {
    result.system = area.system;
    result.geometry.reset(area.geometry->clone());
    return result;
  }
  result.geometry.reset(geometry->Intersection(cover.get()));
  if (!result.geometry) throw Error("obszaru nie można przyciąć do zasięgu układu arkuszy");
  return result;
}

bool IsEmptyArea(const Area& area) {
  return !area.geometry || area.geometry->IsEmpty() ||
         OGR_G_Area(OGRGeometry::ToHandle(area.geometry.get())) <= 0;
}

void CheckRequest(const IndexRequest& request) {
  const auto scales = SchemeScales(request.scheme);
  if (std::find(scales.begin(), scales.end(), request.scale) == scales.end()) {
    std::string scales;
    for (const std::int32_t s : SchemeScales(request.scheme)) {
      scales += (scales.empty() ? "" : ", ") + std::to_string(s);
    }
    throw Error("nieznana skala 1:" + std::to_string(request.scale) + " w układzie " +
                SchemeName(request.scheme) + " (dostępne: " + scales + ")");
  }
  if (request.scheme == Scheme::k1965 && request.zone != 0 &&
      (request.zone < 1 || request.zone > 5)) {
    throw Error("zła strefa układu 1965: " + std::to_string(request.zone) + " (1-5)");
  }
}

}  // namespace

TooManySheets::TooManySheets(std::size_t most)
    : ops::Error("indeks przekracza " + std::to_string(most) +
                 " arkuszy: wybierz mniejszy obszar albo mniej szczegółową skalę"),
      most_(most) {}

std::int32_t Zone1965Of(const CoordRef& system, Point point, const TransformOptions& options) {
  ops::TransformSettings settings;
  if (!options.refine1965) settings.refine1965 = false;
  return ops::Zone1965OfPoint(system, point, settings).zone;
}

namespace {

// The zone's sheet grid, 10 × 10 sheets of 1:100 000, as a polygon in GIS
// order (x the easting).
std::unique_ptr<OGRGeometry> GridPolygon1965(std::int32_t zone) {
  // The north-west sheet gives the north and west edges, the south-east one
  // the south and east edges (each bound into a variable of its own: the
  // decoding reads what it has written).
  double xmin = 0, ymin = 0, xmax = 0, ymax = 0, a = 0, b = 0;
  uklad65::SheetBoundsFromDesignation1965(std::to_string(zone) + "00", a, ymin, xmax, b);
  uklad65::SheetBoundsFromDesignation1965(std::to_string(zone) + "99", xmin, a, b, ymax);
  auto ring = std::make_unique<OGRLinearRing>();
  ring->addPoint(ymin, xmin);
  ring->addPoint(ymax, xmin);
  ring->addPoint(ymax, xmax);
  ring->addPoint(ymin, xmax);
  ring->addPoint(ymin, xmin);
  auto polygon = std::make_unique<OGRPolygon>();
  polygon->addRingDirectly(ring.release());
  return polygon;
}

}  // namespace

namespace {

// The share of the area (measured in the zone's plane) that the zone's sheet
// grid holds; -1 where the zone's projection does not reach the area.
double GridShare(const Area& area, std::int32_t zone, const TransformOptions& options) {
  std::unique_ptr<OGRGeometry> inZone;
  try {
    inZone = AreaIn(area, CoordRef{zazozo::cs1965, zone}, options);
  } catch (const Error&) {
    return -1;  // the zone's projection does not reach the area
  }
  const double whole = OGR_G_Area(OGRGeometry::ToHandle(inZone.get()));
  if (!(whole > 0)) return -1;
  const auto grid = GridPolygon1965(zone);
  const std::unique_ptr<OGRGeometry> held(inZone->Intersection(grid.get()));
  const double share = held ? OGR_G_Area(OGRGeometry::ToHandle(held.get())) / whole : 0;
  return std::min(share, 1.0);
}

}  // namespace

Zone1965Choice Zone1965ForArea(const Area& area, const TransformOptions& options) {
  if (area.system.system != zazozo::cs1965) {
    // The operations layer's zone of a point inside the area.
    const CoordRef wgs84{zazozo::csWgs84Geodetic};
    const auto geodetic = AreaIn(area, wgs84, options);
    const OGRGeometryH inside = OGR_G_PointOnSurface(OGRGeometry::ToHandle(geodetic.get()));
    if (inside == nullptr) return {};
    const Point point{OGR_G_GetY(inside, 0), OGR_G_GetX(inside, 0)};
    const bool empty = OGR_G_IsEmpty(inside);
    OGR_G_DestroyGeometry(inside);
    if (empty) return {};
    const std::int32_t zone = Zone1965Of(wgs84, point, options);
    if (zone == 0) return {};
    return {zone, std::max(GridShare(area, zone, options), 0.0)};
  }
  // An area in a 1965 zone: the zone whose grid holds the largest share.
  Zone1965Choice best;
  for (std::int32_t zone = 1; zone <= 5; ++zone) {
    const double share = GridShare(area, zone, options);
    if (share > best.share) best = {zone, share};
  }
  return best;
}

namespace {
void SheetIndex2000(const IndexRequest& request, const Area& area,
                    const std::function<void(const Sheet&)>& sink, Progress& progress);
}  // namespace

void SheetIndex(const IndexRequest& request, const Area& area,
                const std::function<void(const Sheet&)>& sink) {
  CheckRequest(request);
  Progress progress(request);
  progress.Poll();
  if (request.scheme == Scheme::k1965) {
    std::int32_t zone = request.zone;
    if (zone == 0) zone = Zone1965ForArea(area, request.options).zone;
    if (zone == 0) throw Error("obszar nie leży w żadnej strefie układu 1965; podaj strefę");
    const Area clipped =
        ClipToCoverage(area, Coverage1965(zone, request.options.refine1965), request.options);
    if (IsEmptyArea(clipped)) return;
    const auto inZone = AreaIn(clipped, CoordRef{zazozo::cs1965, zone}, request.options);
    Walker(*inZone, request.scheme, zone, request.scale, sink, progress).Run();
    return;
  }
  if (request.scheme == Scheme::k1992) {
    // Sheets of latitude and longitude: walked in WGS84 degrees.
    const auto geodetic = AreaIn(area, CoordRef{zazozo::csWgs84Geodetic}, request.options);
    Walker(*geodetic, request.scheme, 0, request.scale, sink, progress).Run();
    return;
  }
  // The 2000 scheme: each zone over the part of the area in its strip.
  const Area clipped = ClipToCoverage(area, Coverage2000(), request.options);
  if (IsEmptyArea(clipped)) return;
  SheetIndex2000(request, clipped, sink, progress);
}

namespace {
void SheetIndex2000(const IndexRequest& request, const Area& area,
                    const std::function<void(const Sheet&)>& sink, Progress& progress) {
  const CoordRef wgs84{zazozo::csWgs84Geodetic};
  const auto geodetic = AreaIn(area, wgs84, request.options);
  OGREnvelope envelope;
  geodetic->getEnvelope(&envelope);
  for (std::int32_t zone = kFirstZone2000; zone <= kLastZone2000; ++zone) {
    const double meridian = 3.0 * zone;
    if (envelope.MaxX <= meridian - kStripHalfWidth ||
        envelope.MinX >= meridian + kStripHalfWidth) {
      continue;
    }
    const CoordRef plane = Zone2000(zone);
    const auto stripArea = Strip2000(zone, envelope);
    if (!stripArea) continue;
    std::unique_ptr<OGRGeometry> part;
    if (area.system == plane) {
      // An area in the zone's own plane keeps its edges as they are.
      const auto inZone = AreaIn(area, plane, request.options);
      const auto strip = AreaIn(*stripArea, plane, request.options);
      part = ClipToStrip(*inZone, *strip);
    } else {
      // Otherwise cut to the strip in degrees first: the zone's plane holds
      // only what lies near its meridian.
      Area inStrip;
      inStrip.system = wgs84;
      inStrip.geometry = ClipToStrip(*geodetic, *stripArea->geometry);
      if (!inStrip.geometry || inStrip.geometry->IsEmpty()) continue;
      part = AreaIn(inStrip, plane, request.options);
    }
    if (!part || part->IsEmpty()) continue;
    Walker(*part, request.scheme, zone, request.scale, sink, progress).Run();
  }
}

}  // namespace

std::vector<Sheet> SheetIndex(const IndexRequest& request, const Area& area) {
  std::vector<Sheet> sheets;
  SheetIndex(request, area, [&](const Sheet& sheet) { sheets.push_back(sheet); });
  return sheets;
}

std::vector<OverlapItem> Overlap(const Sheet& source, const IndexRequest& request,
                                 double minShare) {
  CheckRequest(request);
  const CoordRef own = OwnSystem(source);
  const CoordRef measure = MeasureSystem(source);
  Area sourceArea;
  sourceArea.system = own;
  sourceArea.geometry =
      internal::RectanglePolygon(source.xmin, source.ymin, source.xmax, source.ymax);
  IndexRequest targetRequest = request;
  if (request.scheme == Scheme::k1965 && request.zone == 0) {
    targetRequest.zone = Zone1965Of(
        own, {(source.xmin + source.xmax) / 2, (source.ymin + source.ymax) / 2}, request.options);
    if (targetRequest.zone == 0) {
      throw Error("arkusz " + source.designation + " nie leży w żadnej strefie układu 1965");
    }
  }
  const auto sourceMeasured = internal::RingPolygon(Outline(source, measure, request.options));
  const double sourceArea2 = sourceMeasured->get_Area();
  // The strips of the 2000 zones in the measuring plane, made once each.
  std::map<std::int32_t, std::unique_ptr<OGRGeometry>> strips;
  const OGREnvelope envelope = GeodeticEnvelope(sourceArea, request.options);
  if (request.maxSheets != 0) {
    // The walk alone first: far cheaper than the shares, and bounded.
    SheetIndex(targetRequest, sourceArea, [](const Sheet&) {});
  }
  std::vector<OverlapItem> items;
  ops::InterruptionPoll poll(request.interrupted);
  SheetIndex(targetRequest, sourceArea, [&](const Sheet& target) {
    poll.Poll();
    auto piece = std::unique_ptr<OGRGeometry>(
        internal::RingPolygon(Outline(target, measure, request.options))
            ->Intersection(sourceMeasured.get()));
    if (!piece || piece->IsEmpty()) return;
    if (target.scheme == Scheme::k2000) {
      auto& strip = strips[target.zone];
      if (!strip) {
        const auto stripArea = Strip2000(target.zone, envelope);
        if (!stripArea) return;
        strip = AreaIn(*stripArea, measure, request.options);
      }
      if (!strip->Contains(piece.get())) piece.reset(piece->Intersection(strip.get()));
      if (!piece || piece->IsEmpty()) return;
    }
    const double share = OGR_G_Area(OGRGeometry::ToHandle(piece.get())) / sourceArea2;
    if (share > 0) items.push_back({target, share});
  });
  // The shares of a full cover add up to 1. More means the outlines were not
  // carried faithfully; less, that part of the sheet has no target sheet or
  // could not be carried: either way no share can be trusted.
  double total = 0;
  for (const OverlapItem& item : items) total += item.share;
  if (!(std::fabs(total - 1) <= kShareSumTolerance)) {
    char sum[32];
    std::snprintf(sum, sizeof sum, "%.6f", total);
    throw Error("udziały arkuszy układu " + SchemeName(request.scheme) + " w arkuszu " +
                source.designation + " sumują się do " + sum +
                ", nie do 1: część arkusza leży poza arkuszami tego układu albo nie daje się "
                "wiernie przeliczyć");
  }
  std::erase_if(items, [&](const OverlapItem& item) { return item.share < minShare; });
  std::stable_sort(items.begin(), items.end(),
                   [](const OverlapItem& x, const OverlapItem& y) { return x.share > y.share; });
  return items;
}

}  // namespace gis
