// Systems of the geodetic library by name and EPSG code, and points and edges
// taken from one into another.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "geodesy/strips1942.h"
#include "geodesy/zazozo.h"
#include "operations/sheets.h"
#include "operations/transformation.h"

namespace ops {
namespace {

using namespace zazozo;

constexpr double kDegreesPerRadian = 57.295779513082320876798;
// The 2000 zones are 3 degrees wide.
constexpr double kStripWidth = 3;
// Metres per degree of latitude, for measuring a geodetic polyline's deviation
// (the meridian radius varies by 1 % over the globe; we take its largest value
// in Poland's latitudes, rounded up).
constexpr double kMetresPerDegree = 111500;

// The published 1942 system of a reference: its 3° strip or 6° zone.
const Strip1942* StripOf(const System& ref) {
  if (ref.system != cs1942) return nullptr;
  const std::int32_t width = ref.zone == kStrip1942Width3 ? 3 : 6;
  for (const Strip1942& strip : kStrips1942) {
    if (strip.width == width && strip.centralMeridian == ref.meridian) return &strip;
  }
  return nullptr;
}

int ParseInt(std::string_view text) {
  int value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return -1;
  return value;
}

System Strip(const Strip1942& strip) {
  return System{cs1942, strip.width == 3 ? kStrip1942Width3 : 0, strip.centralMeridian};
}

}  // namespace

const char* const kSystemHelp =
    "wgs84 (EPSG:4326; szerokość, długość, wysokość elipsoidalna), wgs84-xyz (EPSG:4978; X, Y, "
    "Z geocentryczne), krasovsky (EPSG:4179; szerokość, długość, wysokość na elipsoidzie "
    "Krasowskiego, układ 1942), 1942-6:15 i 1942-6:21 (Gauss-Krüger 1942, strefy 6-stopniowe, "
    "EPSG:3333, 3334; także 1942:15, 1942:21), 1942-3:15|18|21|24 (Gauss-Krüger 1942, pasy "
    "3-stopniowe, EPSG:3329..3332), 1965:1..1965:5 (EPSG:3120, 2172, 2173, 2174, 2175; tu "
    "wielomiany układu 1965 tego programu, z Refine lub bez), 1992 (EPSG:2180), 2000:5..2000:8 "
    "albo 2000:15|18|21|24 (EPSG:2176..2179; samo 2000 jako układ docelowy wybiera strefę z "
    "długości, jako źródłowy z cyfry milionów Y), local (stały układ lokalny, określony na pasie "
    "21° układu 1942 stałymi parametrami; nie własny układ lokalny budowy czy zakładu, który "
    "przelicza się dopasowaniem do punktów znanych w obu układach: arkusz fit, potem transform "
    "--fit)";

bool IsGeodetic(const System& ref) {
  return ref.system == csWgs84Geodetic || ref.system == csKrasovskyGeodetic;
}

bool IsGeocentric(const System& ref) {
  return ref.system == csWgs84Geocentric;
}

bool IsPlane(const System& ref) {
  return !IsGeodetic(ref) && !IsGeocentric(ref);
}

double EastingOffset1942(const System& ref) {
  if (ref.system != cs1942 || ref.zone != kStrip1942Width3) return 0;
  const Strip1942* strip = StripOf(ref);
  return strip != nullptr ? EastingOffset(*strip) : 0;
}

std::optional<System> FindSystem(std::string_view name) {
  std::string text(name);
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (text.rfind("epsg:", 0) == 0) text = text.substr(5);
  if (text == "wgs84" || text == "4326") return System{csWgs84Geodetic};
  if (text == "wgs84-xyz" || text == "4978") return System{csWgs84Geocentric};
  if (text == "krasovsky" || text == "4179") return System{csKrasovskyGeodetic};
  if (text == "1992" || text == "2180") return System{cs1992};
  if (text == "2000") return System{cs2000};
  if (text == "local") return System{csLocal};
  if (text == "3120") return System{cs1965, 1};
  if (const int code = ParseInt(text); code >= 2172 && code <= 2175) {
    return System{cs1965, code - 2170};
  }
  if (const int code = ParseInt(text); code >= 2176 && code <= 2179) {
    return System{cs2000, 0, kStripWidth * (code - 2171)};
  }
  const auto colon = text.find(':');
  if (colon != std::string::npos) {
    const std::string_view head = std::string_view(text).substr(0, colon);
    const int value = ParseInt(std::string_view(text).substr(colon + 1));
    if (head == "1965" && value >= 1 && value <= 5) return System{cs1965, value};
    if (head == "2000" && value >= 5 && value <= 8) return System{cs2000, 0, kStripWidth * value};
    if (head == "2000" && (value == 15 || value == 18 || value == 21 || value == 24)) {
      return System{cs2000, 0, static_cast<double>(value)};
    }
    if (head == "1942" && (value == 15 || value == 21)) {
      return System{cs1942, 0, static_cast<double>(value)};
    }
  }
  if (const Strip1942* strip = FindStrip1942(text, ParseInt(text))) return Strip(*strip);
  return std::nullopt;
}

System ParseSystem(std::string_view name) {
  if (const std::optional<System> system = FindSystem(name)) return *system;
  std::string text(name);
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (text == "1942:18" || text == "1942:24") {
    const std::string meridian = text.substr(5);
    throw Error("układ \"" + std::string(name) + "\" nie istnieje w tej postaci: pas 3-stopniowy " +
                "na południku " + meridian + "° to 1942-3:" + meridian +
                " (EPSG:" + (meridian == "18" ? "3330" : "3332") +
                "); strefy 6-stopniowe to 1942-6:15 i 1942-6:21");
  }
  throw Error("nieznany układ współrzędnych \"" + std::string(name) +
              "\" (znane układy: wgs84, wgs84-xyz, krasovsky, 1942-6:15, 1942-6:21, "
              "1942-3:15..24, 1965:1..5, 1992, 2000:5..8, local albo kody EPSG)");
}

std::string SystemName(const System& ref) {
  switch (ref.system) {
    case csWgs84Geodetic:
      return "wgs84";
    case csWgs84Geocentric:
      return "wgs84-xyz";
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
      if (ref.meridian == 0) return "2000";
      return "2000:" + std::to_string(static_cast<int>(ref.meridian / kStripWidth));
    case csLocal:
      return "local";
    default:
      return "?";
  }
}

int EpsgCode(const System& ref) {
  switch (ref.system) {
    case csWgs84Geodetic:
      return 4326;
    case csWgs84Geocentric:
      return 4978;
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

bool TransformPoint(const System& from, const System& to, Point in, Point& out,
                    const TransformOptions& options) {
  std::string reason;
  return TransformPoint(from, to, in, out, options, reason);
}

bool TransformPoint(const System& from, const System& to, Point in, Point& out,
                    const TransformOptions& options, std::string& reason) {
  TransformSettings settings;
  if (!options.refine1965) settings.refine1965 = false;
  return PointTransformation(from, to, settings).RunPoint(in, out, reason);
}

namespace {

// Deviation scale of a system: metres per unit along each axis.
struct Metric {
  double a = 1, b = 1;
};

Metric MetricAt(const System& ref, Point p) {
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

std::vector<Point> DensifyEdge(const System& from, const System& to, Point p0, Point p1,
                               const TransformOptions& options) {
  // Straight in both, or one system: the edge itself.
  const bool same = from == to || (IsGeodetic(from) && from.system == to.system);
  auto map = [&](Point p) {
    Point q{};
    std::string reason;
    if (!TransformPoint(from, to, p, q, options, reason)) {
      throw Error("nie można przeliczyć punktu " + std::to_string(p.a) + " " + std::to_string(p.b) +
                  " do układu " + SystemName(to) + ": " + reason);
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
    throw Error("nie można przeliczyć krawędzi do układu " + SystemName(to));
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
      throw Error("nie można przeliczyć krawędzi do układu " + SystemName(to));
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

}  // namespace ops
