// Sheet questions about points: the 1965 zone of a point and the designation
// of the sheet of a scale that holds a point, in the 1965, 2000 and 1992
// schemes, the point given in the scheme's own plane or in any system.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "operations/sheets.h"
#include "operations/systems.h"
#include "operations/transformation.h"

namespace ops {

// Raises ops::Error unless the scheme has the scale ("układ 1965 nie ma skali
// 1:300 (są: 100000, ...)").
void CheckScale(Scheme scheme, std::int32_t scale);

// The areas of use EPSG publishes for the 1965 zones (EPSG:3120, 2172, 2173,
// 2174, 2175, as `projinfo` prints them): bounding boxes in WGS84 degrees.
struct ZoneAreaOfUse {
  double south, west, north, east;
  const char* text;  // EPSG's description of the area
};
// Zones 1..5 in order.
const ZoneAreaOfUse& Zone1965AreaOfUse(std::int32_t zone);
// The point from which the zone-of-a-point rule measures distances, in the
// zone's plane (X northing, Y easting): the origin of the stereographic zones
// 1..4; for zone 5, whose transverse Mercator has its origin on the equator,
// the point of its central meridian (18°57'30" E) at 50°20' N, the middle of
// its area of use.
Point Zone1965Origin(std::int32_t zone);

// How the zone of a point was chosen.
enum class ZoneBasis : std::uint8_t {
  kNone,           // no zone takes the point
  kNumbers,        // a 1965 number pair: the first accepting zone whose grid holds it
  kAreaOfUse,      // the zone's area of use holds the point (the nearest origin of those that do)
  kNearestOrigin,  // outside every area of use: the nearest origin of the accepting zones
};

// The 1965 zone of a point and the point in that zone's plane.
struct Zone1965Choice {
  std::int32_t zone = 0;  // 0: no zone takes the point
  Point point{};          // in the zone's plane; NaN where `reason` says why not
  // Another zone whose area of use holds the point too (the one with the next
  // nearest origin), 0 where no other does.
  std::int32_t alternative = 0;
  ZoneBasis basis = ZoneBasis::kNone;
  // Polish, where the point cannot be converted into the chosen zone with the
  // settings given (beyond the 1965 refinement's area); empty otherwise.
  std::string reason;
};

// The 1965 zone of a point.
//
// A point of another system than the 1965 zones (WGS84, 1992, 2000, 1942,
// ...): the zone whose area of use (Zone1965AreaOfUse, the WGS84 position of
// the point) holds it; where several hold it, the one whose origin
// (Zone1965Origin) is nearest, the distance measured in each zone's plane,
// and `alternative` names the next. Outside every area of use, the nearest
// origin of the zones whose distortion test accepts the point. The choice is
// made on the rigorous projections, whatever the settings' refinement, so it
// does not depend on it; `point` and `reason` follow the settings.
//
// `source` nullopt (the plain numbers X, Y of a 1965 plane, the same in every
// zone) or a 1965 zone: the coordinates say which zone: among the zones whose
// distortion test accepts the point (seen in each zone's own plane), the first
// whose sheet grid holds it, else the first that accepts it.
Zone1965Choice Zone1965OfPoint(const std::optional<System>& source, Point point,
                               const TransformSettings& settings = {});

struct DesignationRequest {
  Scheme scheme = Scheme::k1965;
  std::int32_t scale = 0;
  std::int32_t zone = 0;         // 1965: the zone, 0 to detect it from the point
  std::optional<System> source;  // nullopt: the scheme's own plane
  TransformSettings settings;    // refinement and engine of the step from `source`
};

struct Designation {
  std::string designation;  // empty when there is none
  std::string reason;       // Polish, when there is none
  // The point looks like one whose coordinates were given the other way round.
  bool looks_swapped = false;
  // A 1965 sheet whose zone was chosen for a point of another system: the
  // zone, and another zone whose area of use holds the point too (0: none).
  std::int32_t zone = 0;
  std::int32_t alternative_zone = 0;
};

class PointDesignation {
 public:
  // Raises ops::Error for a scale the scheme does not have, a zone that is
  // not 1..5 or given to another scheme than 1965, and a geocentric source.
  explicit PointDesignation(const DesignationRequest& request);

  // The sheet that holds the point (X, Y, or latitude, longitude in degrees
  // of a geodetic source). A point on a grid line belongs to the sheet the
  // scheme gives it (Xmin < X <= Xmax, Ymin <= Y < Ymax).
  Designation Of(Point point) const;

  const DesignationRequest& request() const { return request_; }

 private:
  bool Plane(Point point, const System& target, Point& out, std::string& reason) const;
  Designation InOwnPlane(Point point) const;
  Designation In1965Zone(std::int32_t zone, Point point) const;

  DesignationRequest request_;
};

// ---------------------------------------------------------------- records

// The fields of a sheet record, the same in every layer, GeoJSON feature and
// row: godlo (text), uklad (text: "1965", "2000", "1992"), strefa (integer:
// the 1965 zone 1..5 or the 2000 zone 5..8; NULL for a 1992 sheet), skala
// (integer, the scale denominator), xmin, ymin, xmax, ymax (real: the bounds
// in the sheet's own system, metres; for a 1992 sheet degrees: south, west,
// north, east).
enum class FieldType { kText, kInteger, kReal };

struct RecordField {
  const char* name;
  FieldType type;
  const char* meaning;  // Polish
};

const std::vector<RecordField>& SheetRecordFields();

// One value of a record: null, text, integer or real.
struct FieldValue {
  enum class Kind { kNull, kText, kInteger, kReal } kind = Kind::kNull;
  std::string text;
  std::int64_t integer = 0;
  double real = 0;
};

// The values of SheetRecordFields() for a sheet, in that order.
std::vector<FieldValue> SheetRecord(const Sheet& sheet);

}  // namespace ops
