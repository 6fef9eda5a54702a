// Systems of the geodetic library as layers name them, and points and edges
// taken from one into another.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "geodesy/domain.h"
#include "geodesy/strips1942.h"
#include "geodesy/zazozo.h"
#include "geodesy/zazozo_batch.h"
#include "gis/sheet_gis.h"

namespace gis {
namespace {

using namespace zazozo;

// A longitude (radians) in (-pi, pi]: the geocentric conversion gives west
// longitudes near 2 pi.
double NormalisedLongitude(double L) {
  return domain::NormalisedLongitude(L);
}

// Degrees per radian of the router's interface: its decimal-degree input is
// divided by this short value, so our radians go in multiplied by it.
constexpr long double kInterfaceDegreesPerRadian = 57.29577951308L;
constexpr double kDegreesPerRadian = 57.295779513082320876798;
// The 2000 zones are 3 degrees wide; so is the 1942 strip we detour through.
constexpr double kStripWidth = 3;
// Metres per degree of latitude, for measuring a geodetic polyline's deviation
// (the meridian radius varies by 1 % over the globe; we take its largest value
// in Poland's latitudes, rounded up).
constexpr double kMetresPerDegree = 111500;

// Layers are flat: a plane point has no height of its own, and the datum
// shift takes the mean height of the land as its ellipsoidal height, as the
// command line does for a point without one. Geodetic points lie on their
// ellipsoid.
constexpr double kMeanHeightOfLand = 150;

double DatumHeight(const CoordRef& from) {
  return from.system == csWgs84Geodetic || from.system == csKrasovskyGeodetic ? 0.0
                                                                              : kMeanHeightOfLand;
}

bool Finite(Point p) {
  return std::isfinite(p.a) && std::isfinite(p.b);
}

// The published 1942 system of a reference: its 3° strip or 6° zone.
const Strip1942* StripOf(const CoordRef& ref) {
  if (ref.system != cs1942) return nullptr;
  const std::int32_t width = ref.zone == kStrip1942Width3 ? 3 : 6;
  for (const Strip1942& strip : kStrips1942) {
    if (strip.width == width && strip.centralMeridian == ref.meridian) return &strip;
  }
  return nullptr;
}

// What a 3° strip's easting adds to the library's; 0 for everything else.
double EastingOffset1942(const CoordRef& ref) {
  if (ref.system != cs1942 || ref.zone != kStrip1942Width3) return 0;
  const Strip1942* strip = StripOf(ref);
  return strip != nullptr ? EastingOffset(*strip) : 0;
}

int ParseInt(std::string_view text) {
  int value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return -1;
  return value;
}

// The router on one point into a system; false when a step failed (its
// message shown) or the result is not finite.
bool Route(const CoordRef& from, std::int32_t target, Point in, double meridian1942, double& o1,
           double& o2, double& o3) {
  const double height = DatumHeight(from);
  std::int32_t messages = 0;
  TransformCoordinatesBatch(from.system, target, from.zone, 1, &in.a, &in.b, &height, meridian1942,
                            0, 0, true, &o1, &o2, &o3, &messages);
  return messages == 0 && std::isfinite(o1) && std::isfinite(o2) && std::isfinite(o3);
}

// WGS84 geodetic coordinates (radians) of a point of any system: the 1992 and
// 2000 planes by their exact inverses, the others by the router's chain into
// WGS84 geocentric coordinates and their exact conversion (the router's
// geodetic output carries whole milliseconds of arc only).
bool ToWgs84Radians(const CoordRef& from, Point in, double& B, double& L) {
  double b = std::nan(""), l = std::nan("");
  if (from.system == cs1992) {
    System1992ToWgs84(in.a, in.b, b, l);
  } else if (from.system == cs2000) {
    System2000ToWgs84(in.a, in.b, b, l);
  } else {
    double X = 0, Y = 0, Z = 0, h = 0;
    if (!Route(from, csWgs84Geocentric, in, from.meridian, X, Y, Z)) return false;
    GeocentricToWgs84Geodetic(X, Y, Z, b, l, h);
  }
  if (!std::isfinite(b) || !std::isfinite(l)) return false;
  B = b;
  L = NormalisedLongitude(l);
  return true;
}

// Krasovsky geodetic coordinates (radians) of a point of any system: through
// the 1942 strip nearest the point, then the exact inverse of that strip.
bool ToKrasovskyRadians(const CoordRef& from, Point in, const TransformOptions& options, double& B,
                        double& L) {
  if (from.system == cs1965 && !options.refine1965) {
    KrasovskyFromZone1965(from.zone, B, L, in.a, in.b, false);
    return std::isfinite(B) && std::isfinite(L);
  }
  double wgsB = 0, wgsL = 0;
  if (from.system == csWgs84Geodetic) {
    wgsL = in.b / kDegreesPerRadian;
  } else if (!ToWgs84Radians(from, in, wgsB, wgsL)) {
    return false;
  }
  const double meridian = kStripWidth * std::round(wgsL * kDegreesPerRadian / kStripWidth);
  double x = 0, y = 0, h = 0;
  if (!Route(from, cs1942, in, meridian, x, y, h)) return false;
  B = L = std::nan("");
  GaussKrugerToKrasovsky(meridian, x, y, B, L);
  return std::isfinite(B) && std::isfinite(L);
}

}  // namespace

bool IsGeodetic(const CoordRef& ref) {
  return ref.system == csWgs84Geodetic || ref.system == csKrasovskyGeodetic;
}

std::optional<CoordRef> ParseCoordRef(std::string_view name) {
  std::string text(name);
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (text.rfind("epsg:", 0) == 0) text = text.substr(5);
  if (text == "wgs84" || text == "4326") return CoordRef{csWgs84Geodetic};
  if (text == "krasovsky" || text == "4179") return CoordRef{csKrasovskyGeodetic};
  if (text == "1992" || text == "2180") return CoordRef{cs1992};
  if (text == "local") return CoordRef{csLocal};
  if (text == "3120") return CoordRef{cs1965, 1};
  if (const int code = ParseInt(text); code >= 2172 && code <= 2175) {
    return CoordRef{cs1965, code - 2170};
  }
  if (const int code = ParseInt(text); code >= 2176 && code <= 2179) {
    return CoordRef{cs2000, 0, kStripWidth * (code - 2171)};
  }
  const auto colon = text.find(':');
  if (colon == std::string::npos) {
    if (const Strip1942* strip = FindStrip1942(text, ParseInt(text))) {
      return CoordRef{cs1942, strip->width == 3 ? kStrip1942Width3 : 0, strip->centralMeridian};
    }
    return std::nullopt;
  }
  const std::string_view head = std::string_view(text).substr(0, colon);
  const int value = ParseInt(std::string_view(text).substr(colon + 1));
  if (head == "1965" && value >= 1 && value <= 5) return CoordRef{cs1965, value};
  if (head == "2000" && value >= 5 && value <= 8) return CoordRef{cs2000, 0, kStripWidth * value};
  if (head == "2000" && (value == 15 || value == 18 || value == 21 || value == 24)) {
    return CoordRef{cs2000, 0, static_cast<double>(value)};
  }
  if (head == "1942" && (value == 15 || value == 21)) {
    return CoordRef{cs1942, 0, static_cast<double>(value)};
  }
  if (const Strip1942* strip = FindStrip1942(text, ParseInt(text))) {
    return CoordRef{cs1942, strip->width == 3 ? kStrip1942Width3 : 0, strip->centralMeridian};
  }
  return std::nullopt;
}

std::string CoordRefName(const CoordRef& ref) {
  switch (ref.system) {
    case csWgs84Geodetic:
      return "wgs84";
    case csKrasovskyGeodetic:
      return "krasovsky";
    case cs1942:
      return (ref.zone == kStrip1942Width3 ? "1942-3:" : "1942-6:") +
             std::to_string(static_cast<int>(ref.meridian));
    case cs1965:
      return "1965:" + std::to_string(ref.zone);
    case cs1992:
      return "1992";
    case cs2000:
      return "2000:" + std::to_string(static_cast<int>(ref.meridian / kStripWidth));
    case csLocal:
      return "local";
    default:
      return "?";
  }
}

int EpsgCode(const CoordRef& ref) {
  switch (ref.system) {
    case csWgs84Geodetic:
      return 4326;
    case csKrasovskyGeodetic:
      return 4179;
    case cs1965:
      return ref.zone == 1 ? 3120 : (ref.zone >= 2 && ref.zone <= 5 ? 2170 + ref.zone : 0);
    case cs1992:
      return 2180;
    case cs2000: {
      const int zone = static_cast<int>(ref.meridian / kStripWidth);
      return zone >= 5 && zone <= 8 ? 2171 + zone : 0;
    }
    case cs1942:
      if (const Strip1942* strip = StripOf(ref)) return strip->epsg;
      return 0;
    default:
      return 0;
  }
}

bool TransformPoint(const CoordRef& from, const CoordRef& to, Point in, Point& out,
                    const TransformOptions& options) {
  if (!Finite(in)) return false;
  if (from == to) {
    out = in;
    return true;
  }
  // A 1942 3° strip is the library's strip on its meridian with another false
  // easting.
  const double fromOffset = EastingOffset1942(from), toOffset = EastingOffset1942(to);
  if (fromOffset != 0 || toOffset != 0) {
    const CoordRef libraryFrom = fromOffset != 0 ? CoordRef{cs1942, 0, from.meridian} : from;
    const CoordRef libraryTo = toOffset != 0 ? CoordRef{cs1942, 0, to.meridian} : to;
    if (!TransformPoint(libraryFrom, libraryTo, {in.a, in.b - fromOffset}, out, options)) {
      return false;
    }
    out.b += toOffset;
    return true;
  }
  // The rigorous 1965 projections: into Krasovsky coordinates ourselves, then
  // on from there.
  if (from.system == cs1965 && !options.refine1965 && to.system != cs1965) {
    double B = 0, L = 0;
    KrasovskyFromZone1965(from.zone, B, L, in.a, in.b, false);
    if (!std::isfinite(B) || !std::isfinite(L)) return false;
    const Point geodetic{static_cast<double>(B * kInterfaceDegreesPerRadian),
                         static_cast<double>(L * kInterfaceDegreesPerRadian)};
    if (to.system == csKrasovskyGeodetic) {
      out = {B * kDegreesPerRadian, L * kDegreesPerRadian};
      return true;
    }
    return TransformPoint(CoordRef{csKrasovskyGeodetic}, to, geodetic, out, options);
  }
  if (to.system == cs1965 && !options.refine1965 && from.system != cs1965) {
    double B = 0, L = 0;
    if (!ToKrasovskyRadians(from, in, options, B, L)) return false;
    double X = 0, Y = 0;
    Zone1965FromKrasovsky(to.zone, X, Y, B, L, false);
    out = {X, Y};
    return Finite(out);
  }
  if (to.system == csWgs84Geodetic) {
    double B = 0, L = 0;
    if (!ToWgs84Radians(from, in, B, L)) return false;
    out = {B * kDegreesPerRadian, L * kDegreesPerRadian};
    return true;
  }
  if (to.system == csKrasovskyGeodetic) {
    double B = 0, L = 0;
    if (!ToKrasovskyRadians(from, in, options, B, L)) return false;
    out = {B * kDegreesPerRadian, L * kDegreesPerRadian};
    return true;
  }
  if (from.system == cs1942 && to.system == cs1942) {
    // The router converts nothing between 1942 strips; go through the ellipsoid.
    double B = 0, L = 0, x = 0, y = 0;
    GaussKrugerToKrasovsky(from.meridian, in.a, in.b, B, L);
    KrasovskyToGaussKruger(to.meridian, B, L, x, y);
    out = {x, y};
    return Finite(out);
  }
  const double meridian1942 = from.system == cs1942 ? from.meridian : to.meridian;
  double h = 0;
  TransformCoordinates(from.system, to.system, from.zone, in.a, in.b, DatumHeight(from),
                       meridian1942, to.meridian, to.zone, true, out.a, out.b, h);
  // A step that cannot compute leaves the router's copies of the input (a
  // geodetic input copied after its conversion to radians).
  const Point copy =
      IsGeodetic(from) ? Point{PackedDmsToRadians(true, in.a), PackedDmsToRadians(true, in.b)} : in;
  if (!Finite(out) || (out.a == copy.a && out.b == copy.b)) return false;
  return true;
}

namespace {

// Deviation scale of a system: metres per unit along each axis.
struct Metric {
  double a = 1, b = 1;
};

Metric MetricAt(const CoordRef& ref, Point p) {
  if (!IsGeodetic(ref)) return {};
  return {kMetresPerDegree, kMetresPerDegree * std::cos(p.a / kDegreesPerRadian)};
}

double Distance(const Metric& m, Point p, Point q) {
  return std::hypot((p.a - q.a) * m.a, (p.b - q.b) * m.b);
}

// Source length of an edge above which we sample at least every this many metres
// before trusting the estimate of its bending.
constexpr double kFirstSampleStep = 1000;
constexpr int kMostSegments = 1 << 16;

// A number of segments from a finite, non-negative estimate: rounded up and
// held within [fewest, kMostSegments] before it becomes an integer.
int SegmentCount(double estimate, int fewest = 2) {
  return static_cast<int>(std::clamp(std::ceil(estimate), static_cast<double>(fewest),
                                     static_cast<double>(kMostSegments)));
}

}  // namespace

std::vector<Point> DensifyEdge(const CoordRef& from, const CoordRef& to, Point p0, Point p1,
                               const TransformOptions& options) {
  // Straight in both, or one system: the edge itself.
  const bool same = from == to || (IsGeodetic(from) && from.system == to.system);
  auto map = [&](Point p) {
    Point q{};
    if (!TransformPoint(from, to, p, q, options)) {
      throw Error("nie można przeliczyć punktu " + std::to_string(p.a) + " " + std::to_string(p.b) +
                  " do układu " + CoordRefName(to));
    }
    return q;
  };
  if (same) return {p0};
  // The same end points give the same vertices either way round.
  const bool reversed = std::tie(p1.a, p1.b) < std::tie(p0.a, p0.b);
  const Point s = reversed ? p1 : p0;
  const Point e = reversed ? p0 : p1;

  // Samples at n + 1 equally spaced points of the edge. The chord of a segment
  // of parameter length h leaves the curve f by at most h^2 max|f''| / 8, and
  // the second difference f(t-h) - 2 f(t) + f(t+h) is h^2 f''(t) to third
  // order; so the largest second difference over the samples, over 8, is the
  // deviation of the segments, and we require twice that to stay within the
  // tolerance, refining the step from the measured bending until it does.
  // The bending is measured at a step of at most kFirstSampleStep (and at the
  // step itself where that is finer); the edge is then cut into the fewest
  // equal segments that the bound allows.
  const double sourceLength = Distance(MetricAt(from, s), s, e);
  if (!std::isfinite(sourceLength))
    throw Error("nie można przeliczyć krawędzi do układu " + CoordRefName(to));
  int n = SegmentCount(sourceLength / kFirstSampleStep);
  std::vector<Point> samples;
  for (;;) {
    samples.resize(n + 1);
    for (int i = 0; i <= n; ++i) {
      const double t = static_cast<double>(i) / n;
      samples[i] = map({s.a + (e.a - s.a) * t, s.b + (e.b - s.b) * t});
    }
    const Metric metric = MetricAt(to, samples[n / 2]);
    double largest = 0;
    for (int i = 1; i < n; ++i) {
      const Point second{samples[i - 1].a - 2 * samples[i].a + samples[i + 1].a,
                         samples[i - 1].b - 2 * samples[i].b + samples[i + 1].b};
      largest = std::max(largest, std::hypot(second.a * metric.a, second.b * metric.b));
    }
    const double deviation = 2 * largest / 8;
    // A bending that is no number: the edge has no image in the target.
    if (!std::isfinite(deviation)) {
      throw Error("nie można przeliczyć krawędzi do układu " + CoordRefName(to));
    }
    if (deviation <= kOutlineTolerance || n >= kMostSegments) {
      // The bending is known now; the deviation grows with the square of the
      // step, so the fewest segments that keep within the tolerance are these.
      const int fewest = SegmentCount(n * std::sqrt(deviation / kOutlineTolerance), 1);
      if (fewest < n) {
        n = fewest;
        samples.resize(n + 1);
        for (int i = 0; i <= n; ++i) {
          const double t = static_cast<double>(i) / n;
          samples[i] = map({s.a + (e.a - s.a) * t, s.b + (e.b - s.b) * t});
        }
      }
      break;
    }
    n = SegmentCount(n * std::sqrt(deviation / kOutlineTolerance) * 1.1);
  }
  if (reversed) std::reverse(samples.begin(), samples.end());
  samples.pop_back();
  return samples;
}

}  // namespace gis
