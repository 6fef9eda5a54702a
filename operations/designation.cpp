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

bool In2000Zones(double Y) {
  return Y >= 5000000 && Y < 9000000;
}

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
  return PointTransformation(from, to, settings).RunPoint(in, out, reason);
}

}  // namespace

void CheckScale(Scheme scheme, std::int32_t scale) {
  const std::vector<std::int32_t> scales = SchemeScales(scheme);
  if (std::find(scales.begin(), scales.end(), scale) == scales.end()) {
    throw Error("układ " + SchemeName(scheme) + " nie ma skali 1:" + std::to_string(scale) +
                " (są: " + ScaleList(scales) + ")");
  }
}

Zone1965Choice Zone1965OfPoint(const std::optional<System>& source, Point point,
                               const TransformSettings& settings) {
  if (!source) {
    const std::int32_t zone = uklad65::ZoneOfPoint1965(point.a, point.b);
    return {zone, point};
  }
  Zone1965Choice first;
  for (std::int32_t zone = 1; zone <= 5; ++zone) {
    Point p{};
    std::string reason;
    if (!Transform(*source, System{zazozo::cs1965, zone}, settings, point, p, reason) ||
        uklad65::ZoneDistortion1965(zone, p.a, p.b) == 0) {
      continue;
    }
    if (uklad65::GridHoldsPoint1965(zone, p.a, p.b)) return {zone, p};
    if (first.zone == 0) first = {zone, p};
  }
  return first;
}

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
    result.looks_swapped = uklad65::ZoneOfPoint1965(point.b, point.a) != 0;
    return result;
  }
  return In1965Zone(zone, point);
}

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
  if (request_.zone != 0) {
    if (!Plane(point, System{zazozo::cs1965, request_.zone}, plane, result.reason)) return result;
    return In1965Zone(request_.zone, plane);
  }
  const Zone1965Choice choice = Zone1965OfPoint(source, point, request_.settings);
  if (choice.zone == 0) {
    result.reason = "punkt nie leży w żadnej strefie układu 1965";
    return result;
  }
  return In1965Zone(choice.zone, choice.point);
}

// ---------------------------------------------------------------- records

const std::vector<RecordField>& SheetRecordFields() {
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
