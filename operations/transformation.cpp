/*
 * Transforms arrays of points between coordinate systems through the zazozo library's batch call.
 * Around that call it adds a per-point status taken from the messages captured for each point, the
 * 1942 strips' easting offsets, a system-into-itself case, routes through Krasovsky or WGS84
 * geodetic coordinates, and height conversion between named height systems through the GRS80
 * ellipsoidal height and quasi-geoid grids. The constructor settles the refinement and height
 * systems once in SetHeights, so Run, RunOnce and ConvertHeights are const and only read that
 * state. Run calls RunOnce; where settings ask for the rigorous projection, it reruns the points
 * refused for the refinement area on an unrefined copy.
 */
#include "operations/transformation.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "geodesy/domain.h"
#include "geodesy/messages.h"
#include "geodesy/zazozo.h"
#include "platform/message_box.h"

namespace ops {
namespace {

using zazozo::cs1942;
using zazozo::cs1965;
using zazozo::cs2000;
using zazozo::csKrasovskyGeodetic;
using zazozo::csLocal;
using zazozo::csWgs84Geocentric;
using zazozo::csWgs84Geodetic;

// Kept as long double so that Radians and Degrees divide and multiply in extended precision before
// rounding back to double.
constexpr long double kDegreesPerRadian = 57.295779513082320876798154814105L;
// Marks a height that is not known, and fills every output of a point without a result.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

double Radians(double degrees) {
  return static_cast<double>(degrees / kDegreesPerRadian);
}
double Degrees(double radians) {
  return static_cast<double>(radians * kDegreesPerRadian);
}

// Fixed intermediate systems for the routes in RunOnce and ConvertHeights, built from the
// library's system codes alone.
const System kWgs84{csWgs84Geodetic};
const System kWgs84Xyz{csWgs84Geocentric};
const System kKrasovsky{csKrasovskyGeodetic};

// Points on their way: one array per coordinate, angles in radians, the 1942
// 3° strips' eastings as the library's strip on the same meridian.
struct Points {
  // Parallel arrays of equal length: index i of each belongs to point i.
  std::vector<double> first, second, third;
  explicit Points(std::size_t n) : first(n), second(n), third(n) {}
};

// The library's batch from one system into another, every geodetic angle in
// radians. A point's first message (the reason; those after it come from
// steps that ran on nothing) becomes its status where it has none yet.
void Library(const System& from, const System& to, const TransformSettings& settings,
             const Points& in, Points& out, std::vector<Status>& status) {
  const std::size_t n = in.first.size();
  // Geodetic angles stay in radians, so a Points filled by one call feeds the next call in a chain
  // unchanged.
  zazozo::BatchOptions options;
  options.engine = settings.engine;
  options.geodeticRadians = true;
  options.exactWgs84Geocentric = true;
  options.trueLongitudeTurns = true;
  // Overrides the library's own choice only where the settings name a refinement.
  if (settings.refine1965) {
    options.refine1965 = *settings.refine1965 ? zazozo::BatchOptions::Refine1965::Always
                                              : zazozo::BatchOptions::Refine1965::Never;
  }
  // One call takes a single 1942 meridian: the source's where the source is a 1942 strip, else the
  // target's. This is why two 1942 strips need two calls.
  const double meridian1942 = from.system == cs1942 ? from.meridian : to.meridian;
  // Number of messages the library showed for each point; the captured messages come in point
  // order.
  std::vector<std::int32_t> counts(n, 0);
  platform::MessageCapture capture;
  zazozo::TransformCoordinatesBatch(options, from.system, to.system, from.zone, n, in.first.data(),
                                    in.second.data(), in.third.data(), meridian1942, to.meridian,
                                    to.zone, false, out.first.data(), out.second.data(),
                                    out.third.data(), counts.data());
  std::size_t message = 0;
  // Walks the captured messages counts[i] at a time. Example: counts {0, 2, 1} gives point 1
  // message 0 and point 2 message 2.
  for (std::size_t i = 0; i < n; ++i) {
    if (counts[i] <= 0) continue;
    // Only a point still at kOk takes a status, so a reason set by an earlier call in a chain
    // survives later calls.
    if (status[i] == Status::kOk) status[i] = StatusOfMessage(capture.messages()[message]);
    message += static_cast<std::size_t>(counts[i]);
  }
}

// The height the datum shift takes: a plane point's height, the mean height
// of the land where none is given; a geodetic or geocentric point's own third
// value (0 where none is given).
double DatumHeight(const System& source, double given) {
  // A geodetic or geocentric point without a height shifts with height 0.
  if (!IsPlane(source)) return std::isnan(given) ? 0.0 : given;
  // A plane point without a height shifts at kMeanHeightOfLand (150 m).
  if (std::isnan(given)) return kMeanHeightOfLand;
  // The library reads a height of exactly 0 from a 1965 or 2000 point as no
  // height and puts its own mean in; the least positive double is 0 to every
  // step of the chain (it vanishes beside the ellipsoid's radii) but not to
  // that test.
  if (given == 0.0 && (source.system == cs1965 || source.system == cs2000)) {
    return std::numeric_limits<double>::denorm_min();
  }
  return given;
}

}  // namespace

// ---------------------------------------------------------------- status

const char* StatusText(Status status) {
  // One Polish text for each enumerator; kOk gives the empty string.
  switch (status) {
    case Status::kOk:
      return "";
    case Status::kConversionFailure:
      return "przeliczenie niemożliwe (punkt spoza strefy?)";
    case Status::kOutsideArea:
      return "współrzędne spoza obszaru odwzorowania";
    case Status::kBadZone:
      return "błędny numer strefy układu 1965 (należy podać liczbę od 1 do 5)";
    case Status::kNotFinite:
      return "wynik przeliczenia nie jest liczbą skończoną";
    case Status::kWrongZone2000:
      return "współrzędna Y nie leży w strefie układu 2000 podanej jako układ źródłowy (strefę "
             "wskazuje cyfra milionów Y)";
    case Status::kOtherMessage:
      return "przeliczenie niemożliwe";
    case Status::kGeodeticRange:
      return "współrzędne geograficzne poza zakresem (szerokość od -90° do 90°, długość od -180° "
             "do 180°)";
    case Status::kZone2000:
      return "punkt poza strefami 5-8 układu 2000";
    case Status::kZone2000Easting:
      return "współrzędna Y wychodzi poza pas strefy układu 2000 (wskazywałaby inną strefę)";
    case Status::kRefinementArea:
      return "punkt poza obszarem strefy układu 1965, na którym tablice poprawek zapewniają "
             "dokładność";
    case Status::kHeightGridArea:
      return "punkt poza siatką modelu quasi-geoidy: wysokości nie da się przeliczyć";
    case Status::kHeightGridNoData:
      return "punkt w oczku siatki modelu quasi-geoidy bez wartości (poza obszarem modelu): "
             "wysokości nie da się przeliczyć";
    case Status::kUnrefinedBeyond:
      return "punkt poza obszarem tablic poprawek układu 1965 przeliczony odwzorowaniem ścisłym "
             "bez poprawek: na granicy tablic różni się od wyniku z poprawkami o około 0,1 m, "
             "dalej różnica nie jest znana (może sięgać kilku decymetrów)";
  }
  // Reached only for a value outside the enumeration, such as a cast integer.
  return "";
}

std::vector<std::pair<Status, std::string>> StatusTexts() {
  std::vector<std::pair<Status, std::string>> texts;
  // Assumes the codes run without gaps from 0 to kUnrefinedBeyond, giving 14 pairs. A new status
  // must come last, or this bound must change.
  for (int code = 0; code <= static_cast<int>(Status::kUnrefinedBeyond); ++code) {
    const auto status = static_cast<Status>(code);
    texts.emplace_back(status, StatusText(status));
  }
  return texts;
}

// Exact matches against the library's message constants; any other text becomes kOtherMessage.
Status StatusOfMessage(std::string_view text) {
  if (text == zazozo::kConversionFailureMessage) return Status::kConversionFailure;
  if (text == zazozo::kOutsideAreaMessage) return Status::kOutsideArea;
  // kForwardZoneMessage is compared through data(), which reads it as a C string up to its
  // terminator.
  if (text == zazozo::kZoneMessage || text == zazozo::kForwardZoneMessage.data()) {
    return Status::kBadZone;
  }
  if (text == zazozo::kGeodeticRangeMessage) return Status::kGeodeticRange;
  if (text == zazozo::kZone2000Message) return Status::kZone2000;
  if (text == zazozo::kZone2000EastingMessage) return Status::kZone2000Easting;
  // One message per 1965 zone; Reason indexes the same table by zone - 1.
  for (const char* area : zazozo::kRefinementAreaMessages) {
    if (text == area) return Status::kRefinementArea;
  }
  return Status::kOtherMessage;
}

// ---------------------------------------------------------------- engines

std::optional<zazozo::Engine> FindEngine(std::string_view name) {
  // Must list the same names as EngineNames.
  if (name == "extended") return zazozo::Engine::Extended;
  if (name == "double") return zazozo::Engine::Double;
  return std::nullopt;
}

const std::vector<std::string>& EngineNames() {
  static const std::vector<std::string> names{"extended", "double"};
  return names;
}

zazozo::Engine ParseEngine(std::string_view name) {
  if (const std::optional<zazozo::Engine> found = FindEngine(name)) return *found;
  std::string names;
  // Joins the names as "extended albo double" for the error text.
  for (const std::string& known : EngineNames()) names += (names.empty() ? "" : " albo ") + known;
  throw Error("nieznany silnik obliczeń \"" + std::string(name) + "\" (" + names + ")");
}

std::string EngineName(zazozo::Engine engine) {
  // Every engine other than Double is named "extended".
  return engine == zazozo::Engine::Double ? "double" : "extended";
}

// ---------------------------------------------------------------- transformation

PointTransformation::PointTransformation(const System& source, const System& target,
                                         const TransformSettings& settings)
    : source_(source), target_(target), settings_(settings) {
  // The library's default: refined on every path except 1965 into 1965.
  const bool library_refine = !(source_.system == cs1965 && target_.system == cs1965);
  refine_ = settings_.refine1965.value_or(library_refine);
  // Runs last because it reads source_, target_ and settings_; it may throw Error.
  SetHeights();
}

PointTransformation::PointTransformation(const CompoundSystem& source, const CompoundSystem& target,
                                         TransformSettings settings)
    : PointTransformation(source.horizontal, target.horizontal, [&] {
        if (source.height) settings.sourceHeight = source.height;
        if (target.height) settings.targetHeight = target.height;
        return settings;
      }()) {}

void PointTransformation::SetHeights() {
  std::optional<HeightSystem> from = settings_.sourceHeight, to = settings_.targetHeight;
  // Both sides are checked before any carrying, so a height system on a geocentric side is always
  // refused.
  for (const auto& [system, height] : {std::pair{source_, from}, std::pair{target_, to}}) {
    if (height && IsGeocentric(system)) {
      throw Error("układ geocentryczny " + SystemName(system) +
                  " nie ma układu wysokości (jego Z nie jest wysokością): nie można mu nadać "
                  "układu wysokości " +
                  HeightSystemName(*height));
    }
  }
  namedHeights_ = from || to;
  if (!namedHeights_) return;
  // The other side carries the named height system, but a geocentric one;
  // HeightAssumption() says so.
  if (!from && !IsGeocentric(source_)) {
    from = to;
    carried_ = "nie nazwano układu wysokości źródłowego: przyjęto docelowy (" +
               HeightSystemName(*to) + ")";
  }
  if (!to && !IsGeocentric(target_)) {
    to = from;
    carried_ = "nie nazwano układu wysokości docelowego: przyjęto źródłowy (" +
               HeightSystemName(*from) + ")";
  }
  const auto is_none = [](const std::optional<HeightSystem>& h) {
    return h && h->kind == HeightKind::kNone;
  };
  // A geocentric side's nullopt counts as not "none", so "none" against geocentric is refused
  // along with "none" against a named system.
  if (is_none(from) != is_none(to)) {
    const auto name = [](const std::optional<HeightSystem>& h, const System& system) {
      return h ? HeightSystemName(*h) : SystemName(system) + " (geocentryczny)";
    };
    throw Error(
        "wysokości bez układu (none) nie da się przeliczyć na inny układ wysokości ani "
        "na współrzędne geocentryczne: " +
        name(from, source_) + " -> " + name(to, target_));
  }
  // evrf2007's model: 2021, but 2011 against kron86 (whose model is of 2011).
  const auto resolve = [](std::optional<HeightSystem>& h,
                          const std::optional<HeightSystem>& other) {
    // A model of 0 means not chosen. Example: evrf2007 against kron86 takes 2011; against anything
    // else, or alone, it takes 2021.
    if (h && h->kind == HeightKind::kEvrf2007 && h->model == 0) {
      h->model = other && other->kind == HeightKind::kKron86 ? 2011 : 2021;
    }
  };
  resolve(from, to);
  resolve(to, from);
  sourceHeight_ = from;
  targetHeight_ = to;
  const auto side = [](const System& system, const std::optional<HeightSystem>& h) {
    HeightSide s;
    // After carrying, only a geocentric side is left without a height system.
    s.geocentric = !h;
    // An ellipsoidal height read on Krasovsky's ellipsoid for the Krasovsky-based systems 1942,
    // 1965, local and Krasovsky geodetic.
    s.krasovskyDatum = h && h->kind == HeightKind::kEllipsoidal &&
                       (system.system == cs1942 || system.system == cs1965 ||
                        system.system == csLocal || system.system == csKrasovskyGeodetic);
    if (h && h->kind == HeightKind::kKron86) {
      s.model = QuasiGeoidModel::kGeoid2011Kron86;
      // Grid() may throw Error for a grid that cannot be read, so the constructor fails here.
      s.grid = &Grid(s.model);
    } else if (h && h->kind == HeightKind::kEvrf2007) {
      s.model = h->model == 2011 ? QuasiGeoidModel::kGeoid2011Evrf2007
                                 : QuasiGeoidModel::kGeoid2021Evrf2007;
      s.grid = &Grid(s.model);
    }
    return s;
  };
  // Equal height systems pass through, except ellipsoidal heights on different datums. Example:
  // ellipsoidal from 1965 to 1992 is Krasovsky against GRS80, so the height is converted.
  const bool same =
      from == to && (!from || from->kind != HeightKind::kEllipsoidal ||
                     side(source_, from).krasovskyDatum == side(target_, to).krasovskyDatum);
  convertHeights_ = !same;
  // The sides are filled only when converting; otherwise they keep a null grid, which Reason
  // relies on.
  if (convertHeights_) {
    sourceSide_ = side(source_, from);
    targetSide_ = side(target_, to);
  }
}

std::string PointTransformation::HeightAssumption() const {
  // With named systems only the carrying note applies; it is "" where both sides were named or a
  // geocentric side carried nothing.
  if (namedHeights_) return carried_;
  const auto ellipsoidal_only = [](const System& system) {
    return system.system == csKrasovskyGeodetic || system.system == csWgs84Geocentric;
  };
  // Only plane against Krasovsky geodetic or WGS84 geocentric reads the height as WGS84
  // ellipsoidal; plane to WGS84 geodetic passes it without a note.
  if (!((IsPlane(source_) && ellipsoidal_only(target_)) ||
        (IsPlane(target_) && ellipsoidal_only(source_)))) {
    return "";
  }
  return "nie nazwano układu wysokości: wysokość punktu układu płaskiego przyjęto jako wysokość "
         "elipsoidalną WGS84 (GRS80)";
}

std::string PointTransformation::Reason(Status status) const {
  if (status == Status::kHeightGridArea || status == Status::kHeightGridNoData) {
    std::vector<const HeightSide*> sides;
    // Collects the sides that use a grid; the target's is skipped where it uses the same model as
    // the source's.
    for (const HeightSide* side : {&sourceSide_, &targetSide_}) {
      if (side->grid != nullptr && (sides.empty() || sides[0]->model != side->model)) {
        sides.push_back(side);
      }
    }
    if (sides.empty()) return StatusText(status);
    // Formats the grid's bounds with two decimals, then turns decimal points into Polish decimal
    // commas.
    const auto extent = [](const QuasiGeoidGrid& grid) {
      char text[96];
      std::snprintf(text, sizeof text, "siatka %.2f°–%.2f° N, %.2f°–%.2f° E", grid.South(),
                    grid.north, grid.west, grid.East());
      std::string result = text;
      for (char& c : result) {
        if (c == '.') c = ',';
      }
      return result;
    };
    std::string names = GridTitle(sides[0]->model);
    if (sides.size() == 1) {
      names += ", " + extent(*sides[0]->grid);
    } else if (extent(*sides[0]->grid) == extent(*sides[1]->grid)) {
      names += std::string(" i ") + GridTitle(sides[1]->model) + ", " + extent(*sides[0]->grid);
    } else {
      names += ", " + extent(*sides[0]->grid) + " albo " + GridTitle(sides[1]->model) + ", " +
               extent(*sides[1]->grid);
    }
    return status == Status::kHeightGridArea
               ? "punkt poza siatką modelu quasi-geoidy " + names +
                     ": wysokości nie da się przeliczyć"
               : "punkt w oczku bez wartości siatki modelu quasi-geoidy " + names +
                     " (poza obszarem modelu): wysokości nie da się przeliczyć";
  }
  if (status == Status::kRefinementArea) {
    // The zone of the 1965 side, the source's first; other zones fall back to the plain text.
    const std::int32_t zone = source_.system == cs1965 ? source_.zone : target_.zone;
    if (zone >= 1 && zone <= 5) {
      std::string text = zazozo::kRefinementAreaMessages[zone - 1];
      text[0] = 'p';  // "Punkt ..." inside a line's message
      return text;
    }
  }
  return StatusText(status);
}

bool PointTransformation::RunPoint(Point in, Point& out, std::string& reason) const {
  // NaN gives the point no height; the third output is discarded.
  const double height = kNaN;
  double h = 0;
  Status status = Status::kOk;
  Run(1, &in.a, &in.b, &height, &out.a, &out.b, &h, &status);
  if (!HasResult(status)) reason = Reason(status);
  return HasResult(status);
}

void PointTransformation::Run(std::size_t Count, const double* In1, const double* In2,
                              const double* In3, double* Out1, double* Out2, double* Out3,
                              Status* status) const {
  // Without refinement, or where refused points stay refused, one pass decides every point.
  if (settings_.beyondRefinement == BeyondRefinement::kRefuse || !refine_) {
    RunOnce(Count, In1, In2, In3, Out1, Out2, Out3, status);
    return;
  }
  // The inputs kept first: the outputs may be them.
  const std::vector<double> first(In1, In1 + Count), second(In2, In2 + Count),
      third(In3, In3 + Count);
  RunOnce(Count, first.data(), second.data(), third.data(), Out1, Out2, Out3, status);
  std::vector<std::size_t> beyond;
  for (std::size_t i = 0; i < Count; ++i) {
    if (status[i] == Status::kRefinementArea) beyond.push_back(i);
  }
  if (beyond.empty()) return;
  // Those points again, by the rigorous projection without refinement.
  TransformSettings rigorous = settings_;
  rigorous.refine1965 = false;
  rigorous.beyondRefinement = BeyondRefinement::kRefuse;
  // The copy keeps the height sides and grid pointers but has refinement off, so its pass cannot
  // refuse for the refinement area.
  PointTransformation unrefined = *this;
  unrefined.settings_ = rigorous;
  unrefined.refine_ = false;
  const std::size_t n = beyond.size();
  std::vector<double> a(n), b(n), h(n), outA(n), outB(n), outH(n);
  std::vector<Status> again(n);
  for (std::size_t k = 0; k < n; ++k) {
    a[k] = first[beyond[k]];
    b[k] = second[beyond[k]];
    h[k] = third[beyond[k]];
  }
  unrefined.RunOnce(n, a.data(), b.data(), h.data(), outA.data(), outB.data(), outH.data(),
                    again.data());
  for (std::size_t k = 0; k < n; ++k) {
    const std::size_t i = beyond[k];
    Out1[i] = outA[k];
    Out2[i] = outB[k];
    Out3[i] = outH[k];
    // Example: a zone 1 point 230 km from its origin that converts unrefined becomes
    // kUnrefinedBeyond, which HasResult accepts; a failure in the rerun keeps its own status.
    status[i] = again[k] == Status::kOk ? Status::kUnrefinedBeyond : again[k];
  }
}

void PointTransformation::RunOnce(std::size_t Count, const double* In1, const double* In2,
                                  const double* In3, double* Out1, double* Out2, double* Out3,
                                  Status* status) const {
  // Nothing is read or written for an empty batch.
  if (Count == 0) return;
  const bool packed = settings_.angles == AngleFormat::kPackedDms;
  // Subtracted from the input's second coordinate and added back to the output's, so the library
  // sees each 1942 strip as its own strip on that meridian.
  const double source_offset = EastingOffset1942(source_);
  const double target_offset = EastingOffset1942(target_);
  // The inputs are read before anything is written: the outputs may be them.
  Points in(Count);
  // The raw heights, NaN for none; the height rules below read them after the outputs may have
  // been overwritten.
  std::vector<double> given(In3, In3 + Count);
  std::vector<Status> state(Count, Status::kOk);
  for (std::size_t i = 0; i < Count; ++i) {
    double a = In1[i], b = In2[i];
    if (IsGeodetic(source_)) {
      a = packed ? zazozo::PackedDmsToRadians(false, a) : Radians(a);
      b = packed ? zazozo::PackedDmsToRadians(false, b) : Radians(b);
    }
    in.first[i] = a;
    in.second[i] = b - source_offset;
    // A height of no height system serves the datum shift as no height.
    const bool unused = sourceHeight_ && sourceHeight_->kind == HeightKind::kNone;
    in.third[i] = DatumHeight(source_, unused ? kNaN : given[i]);
    // A 2000 point belongs to the zone its Y names; given in another, it is
    // no point of the system named.
    if (source_.system == cs2000 && source_.meridian != 0 &&
        std::trunc(b / 1000000) != source_.meridian / 3) {
      state[i] = Status::kWrongZone2000;
    }
  }

  Points result(Count);
  const bool plane_source = IsPlane(source_), plane_target = IsPlane(target_);
  if (source_ == target_) {
    // A system into itself changes nothing; geodetic angles must still be angles.
    std::vector<double> first(In1, In1 + Count), second(In2, In2 + Count);
    for (std::size_t i = 0; i < Count; ++i) {
      // The range test reads the angles in radians, after conversion.
      if (IsGeodetic(source_) && state[i] == Status::kOk &&
          zazozo::domain::GeodeticRangeFailure(in.first[i], in.second[i])) {
        state[i] = Status::kGeodeticRange;
      }
      if (state[i] == Status::kOk &&
          (!std::isfinite(first[i]) || !std::isfinite(second[i]) || std::isinf(given[i]))) {
        state[i] = Status::kNotFinite;
      }
    }
    // Only the height changes where two height systems are named.
    std::vector<double> height = given;
    // Only the height changes, e.g. a 1992 point from kron86 normal heights into evrf2007. The
    // horizontal outputs still come from first and second.
    if (convertHeights_) {
      result.first = in.first;
      result.second = in.second;
      ConvertHeights(Count, in.first, in.second, in.third, given, result.first, result.second,
                     height, state);
    }
    for (std::size_t i = 0; i < Count; ++i) {
      if (state[i] == Status::kOk && std::isinf(height[i])) state[i] = Status::kNotFinite;
      const bool ok = state[i] == Status::kOk;
      Out1[i] = ok ? first[i] : kNaN;
      Out2[i] = ok ? second[i] : kNaN;
      Out3[i] = ok ? height[i] : kNaN;
      status[i] = state[i];
    }
    return;
  }
  // The library takes one 1942 meridian per call, so two strips need a Krasovsky geodetic step in
  // between.
  if (source_.system == cs1942 && target_.system == cs1942) {
    // Between two 1942 strips: through the Krasovsky ellipsoid.
    Points geodetic(Count);
    Library(source_, kKrasovsky, settings_, in, geodetic, state);
    Library(kKrasovsky, target_, settings_, geodetic, result, state);
  } else if (plane_source && target_.system == csWgs84Geocentric) {
    // Through WGS84 geodetic coordinates, with the height above its ellipsoid.
    Points geodetic(Count);
    Library(source_, kWgs84, settings_, in, geodetic, state);
    for (std::size_t i = 0; i < Count; ++i) {
      // Z follows the given height as a WGS84 ellipsoidal height, not the datum shift's height; a
      // missing height takes the mean.
      geodetic.third[i] = std::isnan(given[i]) ? kMeanHeightOfLand : given[i];
    }
    Library(kWgs84, kWgs84Xyz, settings_, geodetic, result, state);
  } else {
    Library(source_, target_, settings_, in, result, state);
  }

  // The heights: see the header.
  if (plane_source && plane_target) {
    result.third = given;
  } else if (plane_source && target_.system == csWgs84Geodetic) {
    result.third = given;
  } else if (plane_source && target_.system == csKrasovskyGeodetic) {
    Points wgs84(Count), krasovsky(Count);
    // A second pass to WGS84 so that the given height can be shifted to Krasovsky as a WGS84
    // ellipsoidal height.
    Library(source_, kWgs84, settings_, in, wgs84, state);
    wgs84.third = given;
    for (double& h : wgs84.third) {
      // A missing height shifts as 0 so that the horizontal shift still runs; below, it is
      // reported as unknown again.
      if (std::isnan(h)) h = 0;
    }
    Library(kWgs84, kKrasovsky, settings_, wgs84, krasovsky, state);
    for (std::size_t i = 0; i < Count; ++i) {
      result.third[i] = std::isnan(given[i]) ? kNaN : krasovsky.third[i];
    }
  } else if (plane_target && source_.system == csWgs84Geodetic) {
    result.third = given;
  } else if (plane_target) {
    // Krasovsky or geocentric coordinates: the height above WGS84's ellipsoid.
    Points wgs84(Count);
    Library(source_, kWgs84, settings_, in, wgs84, state);
    for (std::size_t i = 0; i < Count; ++i) {
      // A geocentric source always yields a height; from a Krasovsky source the height is known
      // only where one was given.
      const bool known = source_.system == csWgs84Geocentric || !std::isnan(given[i]);
      result.third[i] = known ? wgs84.third[i] : kNaN;
    }
  }

  // Named height systems replace whatever height the rules above produced.
  if (convertHeights_) {
    ConvertHeights(Count, in.first, in.second, in.third, given, result.first, result.second,
                   result.third, state);
  } else if (namedHeights_) {
    result.third = given;
  }

  for (std::size_t i = 0; i < Count; ++i) {
    // Adds the target's 1942 offset back to the second coordinate.
    double out[3] = {result.first[i], result.second[i] + target_offset, result.third[i]};
    if (IsGeodetic(target_)) {
      out[0] = packed ? zazozo::RadiansToPackedDms(out[0]) : Degrees(out[0]);
      out[1] = packed ? zazozo::RadiansToPackedDms(out[1]) : Degrees(out[1]);
    }
    // A NaN height is allowed here, since it only means the height is not known.
    if (state[i] == Status::kOk &&
        (!std::isfinite(out[0]) || !std::isfinite(out[1]) || std::isinf(out[2]))) {
      state[i] = Status::kNotFinite;
    }
    if (state[i] != Status::kOk) out[0] = out[1] = out[2] = kNaN;
    Out1[i] = out[0];
    Out2[i] = out[1];
    Out3[i] = out[2];
    status[i] = state[i];
  }
}

// The heights through the ellipsoidal height on GRS80, at the point's WGS84
// latitude and longitude (radians): from the source's WGS84 position where it
// is one, else the target's where it is one, else the library's.
void PointTransformation::ConvertHeights(
    std::size_t count, const std::vector<double>& first, const std::vector<double>& second,
    const std::vector<double>& third, const std::vector<double>& given, std::vector<double>& out1,
    std::vector<double>& out2, std::vector<double>& out3, std::vector<Status>& state) const {
  Points wgs84(count);
  // A geocentric source, or a Krasovsky ellipsoidal height, gets its GRS80 height only from the
  // library's shift.
  const bool library_height = sourceSide_.geocentric || sourceSide_.krasovskyDatum;
  if (source_.system == csWgs84Geodetic) {
    wgs84.first = first;
    wgs84.second = second;
  } else if (target_.system == csWgs84Geodetic && !library_height) {
    wgs84.first = out1;
    wgs84.second = out2;
  } else {
    Points in(count);
    in.first = first;
    in.second = second;
    in.third = third;  // the given heights, as the datum shift takes them
    Library(source_, kWgs84, settings_, in, wgs84, state);
  }
  // The grid is read in degrees. A failed lookup sets a status only where the point had none, and
  // tells the caller to skip the point.
  const auto anomaly = [&](const HeightSide& side, std::size_t i, double& zeta) {
    const GridLookup found =
        side.grid->Anomaly(Degrees(wgs84.first[i]), Degrees(wgs84.second[i]), zeta);
    if (found != GridLookup::kOk && state[i] == Status::kOk) {
      state[i] =
          found == GridLookup::kOutside ? Status::kHeightGridArea : Status::kHeightGridNoData;
    }
    return found == GridLookup::kOk;
  };
  // The ellipsoidal height on GRS80.
  std::vector<bool> known(count);
  for (std::size_t i = 0; i < count; ++i) {
    // A geocentric source always has a height; otherwise a height must have been given.
    known[i] = sourceSide_.geocentric || !std::isnan(given[i]);
    if (!known[i] || state[i] != Status::kOk) continue;
    double h = library_height ? wgs84.third[i] : given[i];
    double zeta = 0;
    if (sourceSide_.grid != nullptr) {
      if (!anomaly(sourceSide_, i, zeta)) continue;
      // A normal height plus the anomaly gives the ellipsoidal height, e.g. 100 m + 30 m = 130 m.
      h = given[i] + zeta;
    }
    wgs84.third[i] = h;
  }
  // A geocentric target takes X, Y and Z from the converted ellipsoidal height; a point without a
  // height keeps its earlier outputs.
  if (targetSide_.geocentric) {
    Points xyz(count);
    Library(kWgs84, kWgs84Xyz, settings_, wgs84, xyz, state);
    for (std::size_t i = 0; i < count; ++i) {
      if (!known[i]) continue;
      out1[i] = xyz.first[i];
      out2[i] = xyz.second[i];
      out3[i] = xyz.third[i];
    }
    return;
  }
  // Shifts the GRS80 height to Krasovsky's ellipsoid; the horizontal outputs stay as computed.
  if (targetSide_.krasovskyDatum) {
    Points krasovsky(count);
    Library(kWgs84, kKrasovsky, settings_, wgs84, krasovsky, state);
    for (std::size_t i = 0; i < count; ++i) out3[i] = known[i] ? krasovsky.third[i] : kNaN;
    return;
  }
  for (std::size_t i = 0; i < count; ++i) {
    double h = known[i] ? wgs84.third[i] : kNaN;
    double zeta = 0;
    // A normal target height subtracts the anomaly at the same position; an ellipsoidal target has
    // no grid and keeps h.
    if (known[i] && targetSide_.grid != nullptr && state[i] == Status::kOk &&
        anomaly(targetSide_, i, zeta)) {
      h -= zeta;
    }
    out3[i] = h;
  }
}

}  // namespace ops
