/*
 * Names the map sheet that holds a point in the 1965, 2000 or 1992 sheet schemes, picks a 1965
 * zone when none is given, and turns a sheet into a flat record. The PointDesignation constructor
 * checks its request once. Of then checks the point, takes it from the request's source system
 * into the scheme's plane through Transform, and passes it to InOwnPlane or In1965Zone, which ask
 * the sheet library for a designation and explain an empty one. When the source is not 1965, zone
 * detection works in WGS84 degrees. It scores each zone against the kZoneAreas and kZoneOrigins
 * tables, both indexed by zone minus one. Points that cannot be designated come back as reasons in
 * the result; only bad requests and bad zone numbers throw.
 */
#include "operations/designation.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "geodesy/zazozo.h"
#include "sheets/sheet1992.h"
#include "sheets/uklad65.h"

namespace ops {
namespace {

// The code of the 2000 scheme in the sheet service.
constexpr uklad65::SheetSystem k2000Scheme = 7;

// Half-open range of Y values, used only to guess whether a point that has no 2000 sheet had its
// coordinates entered in swapped order.
bool In2000Zones(double Y) {
  return Y >= 5000000 && Y < 9000000;
}

// Joins the scales with ", ", with no separator before the first; {500, 1000} gives "500, 1000".
std::string ScaleList(const std::vector<std::int32_t>& scales) {
  std::string text;
  for (const std::int32_t scale : scales)
    text += (text.empty() ? "" : ", ") + std::to_string(scale);
  return text;
}

// One point through a transformation; false with the reason where there is
// no result.
bool Transform(const System& from, const System& to, const TransformSettings& settings, Point in,
               Point& out, std::string& reason) {
  // A new PointTransformation is built for each point; on failure RunPoint leaves its explanation
  // in reason.
  return PointTransformation(from, to, settings).RunPoint(in, out, reason);
}

}  // namespace

void CheckScale(Scheme scheme, std::int32_t scale) {
  // Rejects a scale the scheme does not list, and the error names every scale the scheme does
  // have.
  const std::vector<std::int32_t> scales = SchemeScales(scheme);
  if (std::find(scales.begin(), scales.end(), scale) == scales.end()) {
    throw Error("układ " + SchemeName(scheme) + " nie ma skali 1:" + std::to_string(scale) +
                " (są: " + ScaleList(scales) + ")");
  }
}

namespace {

// EPSG's areas of use of EPSG:3120 and 2172-2175 (projinfo EPSG:3120 ...).
constexpr ZoneAreaOfUse kZoneAreas[] = {
    {49.00, 18.00, 52.34, 24.15, "Poland - southeast - south of 52°20'N and east of 18°E."},
    {51.33, 19.00, 54.51, 23.95, "Poland - northeast - onshore north of 51°20'N and east of 19°E."},
    {52.16, 14.14, 54.89, 20.00, "Poland - northwest - onshore north of 52°10'N and west of 20°E."},
    {49.39, 14.14, 53.34, 19.09, "Poland - southwest - south of 53°20'N and west of 19°05'E."},
    {49.39, 18.33, 51.34, 19.67,
     "Poland - south central - between 49°20'N and 51°20'N, 18°20'E and 19°40'E."},
};
// Zone-indexed lookups read kZoneAreas[zone - 1], so the table must hold exactly one entry for
// each of zones 1-5.
static_assert(std::size(kZoneAreas) == 5);

// Zones 1-4: the origins (the false northing and easting of EPSG's
// definitions); zone 5: its central meridian at 50°20' N, on Krasovsky's
// ellipsoid (the rigorous projection, rounded to the metre).
constexpr Point kZoneOrigins[] = {
    {5467000, 4637000}, {5806000, 4603000}, {5999000, 3501000},
    {5627000, 3703000}, {877928, 237000},
};
// Same contract as kZoneAreas: one origin for each zone, read at zone - 1.
static_assert(std::size(kZoneOrigins) == 5);

// All four bounds are inclusive, so a point on the shared edge of two areas lies in both.
bool AreaHolds(const ZoneAreaOfUse& area, double latitude, double longitude) {
  return latitude >= area.south && latitude <= area.north && longitude >= area.west &&
         longitude <= area.east;
}

// Today's rule for 1965 coordinates: the first accepting zone whose grid holds
// the point, else the first accepting zone.
Zone1965Choice ZoneOfNumbers(const std::optional<System>& source, Point point,
                             const TransformSettings& settings) {
  Zone1965Choice first;
  // With no source, the numbers are taken as 1965 coordinates, and the zone comes from their
  // values alone; no transformation is run.
  if (!source) {
    first.zone = uklad65::ZoneOfPoint1965(point.a, point.b);
    first.point = point;
    first.basis = first.zone == 0 ? ZoneBasis::kNone : ZoneBasis::kNumbers;
    return first;
  }
  // Each zone gets its own transformation. A failed transformation or a zero distortion result
  // rules the zone out, the first zone whose sheet grid holds the point wins, and otherwise the
  // first zone that was not ruled out is used.
  for (std::int32_t zone = 1; zone <= 5; ++zone) {
    Point p{};
    std::string reason;
    if (!Transform(*source, System{zazozo::cs1965, zone}, settings, point, p, reason) ||
        uklad65::ZoneDistortion1965(zone, p.a, p.b) == 0) {
      continue;
    }
    if (uklad65::GridHoldsPoint1965(zone, p.a, p.b)) return {zone, p, 0, ZoneBasis::kNumbers, {}};
    if (first.zone == 0) first = {zone, p, 0, ZoneBasis::kNumbers, {}};
  }
  return first;
}

}  // namespace

const ZoneAreaOfUse& Zone1965AreaOfUse(std::int32_t zone) {
  if (zone < 1 || zone > 5)
    throw Error("zła strefa układu 1965: " + std::to_string(zone) + " (1-5)");
  return kZoneAreas[zone - 1];
}

Point Zone1965Origin(std::int32_t zone) {
  if (zone < 1 || zone > 5)
    throw Error("zła strefa układu 1965: " + std::to_string(zone) + " (1-5)");
  return kZoneOrigins[zone - 1];
}

Zone1965Choice Zone1965OfPoint(const std::optional<System>& source, Point point,
                               const TransformSettings& settings) {
  // A 1965 source, or no source at all, already has 1965 numbers, so the area and origin scoring
  // below is skipped.
  if (!source || source->system == zazozo::cs1965) return ZoneOfNumbers(source, point, settings);
  Zone1965Choice choice;
  // A non-finite point returns the default choice; Of reads zone 0 as no zone.
  if (!std::isfinite(point.a) || !std::isfinite(point.b)) return choice;
  Point geodetic = point;
  std::string reason;
  // The candidate transformations start from WGS84 degrees, so they force degree angles and turn
  // off refine1965. The caller's own settings are kept for the final transformation of the
  // original point.
  TransformSettings rigorous = settings;
  rigorous.refine1965 = false;
  rigorous.angles = AngleFormat::kDegrees;
  // A WGS84 geodetic source that already uses degrees needs no conversion. Any other source, or
  // non-degree angle settings, first goes to WGS84 geodetic, and packed angle values are then
  // turned into degrees.
  if (source->system != zazozo::csWgs84Geodetic || settings.angles != AngleFormat::kDegrees) {
    if (!Transform(*source, System{zazozo::csWgs84Geodetic}, settings, point, geodetic, reason)) {
      return choice;
    }
    if (settings.angles != AngleFormat::kDegrees) {
      // The geodetic library's packed angles, on both sides of that step.
      constexpr double kDegreesPerRadian = 57.295779513082320876798154814105;
      geodetic = {zazozo::PackedDmsToRadians(false, geodetic.a) * kDegreesPerRadian,
                  zazozo::PackedDmsToRadians(false, geodetic.b) * kDegreesPerRadian};
    }
  }
  struct Candidate {
    std::int32_t zone;
    double distance;
  };
  // The zones whose area holds the point, else those whose distortion test
  // accepts it, each with the distance of the point from its origin.
  std::vector<Candidate> inArea, accepting;
  for (std::int32_t zone = 1; zone <= 5; ++zone) {
    Point p{};
    if (!Transform(System{zazozo::csWgs84Geodetic}, System{zazozo::cs1965, zone}, rigorous,
                   geodetic, p, reason)) {
      continue;
    }
    const Point origin = kZoneOrigins[zone - 1];
    const double distance = std::hypot(p.a - origin.a, p.b - origin.b);
    // A zone may land in both lists: inArea is keyed on latitude and longitude, accepting on the
    // distortion test of the projected point.
    if (AreaHolds(kZoneAreas[zone - 1], geodetic.a, geodetic.b)) inArea.push_back({zone, distance});
    if (uklad65::ZoneDistortion1965(zone, p.a, p.b) != 0) accepting.push_back({zone, distance});
  }
  // inArea is preferred, and candidates is a reference, so the sort below also reorders inArea.
  // That makes inArea[1] the second-nearest in-area zone.
  std::vector<Candidate>& candidates = inArea.empty() ? accepting : inArea;
  if (candidates.empty()) return choice;
  // The nearer origin first; at equal distances the lower zone.
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const Candidate& x, const Candidate& y) { return x.distance < y.distance; });
  choice.zone = candidates.front().zone;
  choice.basis = inArea.empty() ? ZoneBasis::kNearestOrigin : ZoneBasis::kAreaOfUse;
  if (!inArea.empty() && inArea.size() > 1) choice.alternative = inArea[1].zone;
  // The original point is transformed again, with the caller's settings, into the chosen zone. On
  // failure the point becomes NaN and the reason falls back to a generic text.
  if (!Transform(*source, System{zazozo::cs1965, choice.zone}, settings, point, choice.point,
                 choice.reason)) {
    choice.point = {std::nan(""), std::nan("")};
    if (choice.reason.empty()) choice.reason = "przeliczenie niemożliwe";
  }
  return choice;
}

// Checks run in order: the scale must exist for the scheme, a zone is allowed only for 1965, the
// zone must be 0 (detect) to 5, and the source must not be geocentric.
PointDesignation::PointDesignation(const DesignationRequest& request) : request_(request) {
  CheckScale(request_.scheme, request_.scale);
  if (request_.zone != 0 && request_.scheme != Scheme::k1965) {
    throw Error("strefa dotyczy tylko układu arkuszy 1965");
  }
  if (request_.zone < 0 || request_.zone > 5) {
    throw Error("zła strefa układu 1965: " + std::to_string(request_.zone) + " (1-5)");
  }
  if (request_.source && IsGeocentric(*request_.source)) {
    throw Error("punkt arkusza podaj w układzie płaskim albo geodezyjnym, nie geocentrycznym");
  }
}

Designation PointDesignation::In1965Zone(std::int32_t zone, Point point) const {
  Designation result;
  // An empty designation from the library means the point lies outside that zone's sheet grid.
  result.designation = uklad65::DesignationFromPoint(zone, request_.scale, point.a, point.b);
  if (result.designation.empty()) {
    result.reason =
        "punkt leży poza siatką arkuszy strefy " + std::to_string(zone) + " układu 1965";
  }
  return result;
}

// The point in the scheme's own plane (a 1965 point in the zone asked for,
// or as plain numbers whose zone is detected).
Designation PointDesignation::InOwnPlane(Point point) const {
  Designation result;
  // The 1992 and 2000 schemes return from inside the switch; only 1965 falls through to the zone
  // handling below.
  switch (request_.scheme) {
    case Scheme::k1992:
      result.designation = uklad65::DesignationFromPoint1992(request_.scale, point.a, point.b);
      if (result.designation.empty()) result.reason = "punkt leży poza obszarem układu 1992";
      return result;
    case Scheme::k2000:
      result.designation =
          uklad65::DesignationFromPoint(k2000Scheme, request_.scale, point.a, point.b);
      if (result.designation.empty()) {
        result.reason = "punkt leży poza siatką arkuszy układu 2000";
        // Flags a possible swap when X, but not Y, falls in the 2000 range.
        result.looks_swapped = !In2000Zones(point.b) && In2000Zones(point.a);
      }
      return result;
    case Scheme::k1965:
      break;
  }
  if (request_.zone != 0) return In1965Zone(request_.zone, point);
  const std::int32_t zone = uklad65::ZoneOfPoint1965(point.a, point.b);
  if (zone == 0) {
    result.reason = "punkt nie leży w żadnej strefie układu 1965";
    // The same numbers are tried with the axes swapped; a zone found that way suggests the input
    // order was reversed.
    result.looks_swapped = uklad65::ZoneOfPoint1965(point.b, point.a) != 0;
    return result;
  }
  return In1965Zone(zone, point);
}

// Needs request_.source set; Of calls this only after checking that it is.
bool PointDesignation::Plane(Point point, const System& target, Point& out,
                             std::string& reason) const {
  return Transform(*request_.source, target, request_.settings, point, out, reason);
}

Designation PointDesignation::Of(Point point) const {
  Designation result;
  if (!std::isfinite(point.a) || !std::isfinite(point.b)) {
    result.reason = "współrzędne punktu nie są liczbami skończonymi";
    return result;
  }
  // With no source, the point is already in the scheme's own plane.
  if (!request_.source) return InOwnPlane(point);
  const System& source = *request_.source;
  Point plane{};
  switch (request_.scheme) {
    case Scheme::k1992:
      if (source.system == zazozo::csWgs84Geodetic) {
        // Latitude and longitude name a 1992 sheet without a projection.
        result.designation = uklad65::DesignationFromGeodetic1992(request_.scale, point.a, point.b);
        if (result.designation.empty()) result.reason = "punkt leży poza obszarem układu 1992";
        return result;
      }
      if (!Plane(point, System{zazozo::cs1992}, plane, result.reason)) return result;
      return InOwnPlane(plane);
    case Scheme::k2000: {
      // A 2000 source is the scheme's own plane; any other goes into the
      // zone of the point's longitude.
      const System target = source.system == zazozo::cs2000 ? source : System{zazozo::cs2000};
      if (!Plane(point, target, plane, result.reason)) return result;
      return InOwnPlane(plane);
    }
    case Scheme::k1965:
      break;
  }
  // A fixed zone skips detection, and a failed transformation returns with its reason.
  if (request_.zone != 0) {
    if (!Plane(point, System{zazozo::cs1965, request_.zone}, plane, result.reason)) return result;
    return In1965Zone(request_.zone, plane);
  }
  const Zone1965Choice choice = Zone1965OfPoint(source, point, request_.settings);
  if (choice.zone == 0) {
    result.reason = "punkt nie leży w żadnej strefie układu 1965";
    return result;
  }
  // A transformation failure inside zone detection still reports the chosen zone and its
  // alternative, along with the reason.
  if (!choice.reason.empty()) {
    result.reason = choice.reason;
  } else {
    result = In1965Zone(choice.zone, choice.point);
  }
  result.zone = choice.zone;
  result.alternative_zone = choice.alternative;
  return result;
}

// ---------------------------------------------------------------- records

const std::vector<RecordField>& SheetRecordFields() {
  // Built once on first call. The order of the fields must match the values SheetRecord returns.
  static const std::vector<RecordField> fields{
      {"godlo", FieldType::kText, "godło arkusza"},
      {"uklad", FieldType::kText, "układ arkuszy: 1965, 2000 albo 1992"},
      {"strefa", FieldType::kInteger, "strefa układu 1965 (1-5) albo 2000 (5-8); brak dla 1992"},
      {"skala", FieldType::kInteger, "mianownik skali"},
      {"xmin", FieldType::kReal, "Xmin w metrach; dla 1992 szerokość południowa w stopniach"},
      {"ymin", FieldType::kReal, "Ymin w metrach; dla 1992 długość zachodnia w stopniach"},
      {"xmax", FieldType::kReal, "Xmax w metrach; dla 1992 szerokość północna w stopniach"},
      {"ymax", FieldType::kReal, "Ymax w metrach; dla 1992 długość wschodnia w stopniach"},
  };
  return fields;
}

std::vector<FieldValue> SheetRecord(const Sheet& sheet) {
  auto text = [](std::string value) {
    FieldValue v;
    v.kind = FieldValue::Kind::kText;
    v.text = std::move(value);
    return v;
  };
  auto integer = [](std::int64_t value) {
    FieldValue v;
    v.kind = FieldValue::Kind::kInteger;
    v.integer = value;
    return v;
  };
  auto real = [](double value) {
    FieldValue v;
    v.kind = FieldValue::Kind::kReal;
    v.real = value;
    return v;
  };
  // A 1992 sheet has no zone, so its place is filled with a default FieldValue; the order stays
  // the one SheetRecordFields declares.
  return {text(sheet.designation),
          text(SchemeName(sheet.scheme)),
          sheet.scheme == Scheme::k1992 ? FieldValue{} : integer(sheet.zone),
          integer(sheet.scale),
          real(sheet.xmin),
          real(sheet.ymin),
          real(sheet.xmax),
          real(sheet.ymax)};
}

}  // namespace ops
