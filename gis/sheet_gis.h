// Sheets as GIS layers: the outline of a sheet in any plane or geodetic system
// of the geodetic library, the family of a sheet (parent, children,
// neighbours), the sheets of one scheme and scale over an area, the sheets of
// another scheme that overlap a sheet with the share of its area that each
// covers, and the GDAL/OGR layers that carry them.
//
// Points are held as the geodetic library holds them: a plane point is
// (X northing, Y easting) in metres, a geodetic point (latitude, longitude) in
// decimal degrees. OGR geometries are in the order every GIS uses: x the
// easting or longitude, y the northing or latitude.
//
// Outlines and areas taken from one system into another are densified so that
// the polygon lies within 1 cm of the true image of every straight edge (see
// DensifyEdge). Errors of input (an unknown designation, scale or system, an
// unreadable file) are raised as gis::Error with a Polish text.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <ogr_geometry.h>

namespace gis {

class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// ---------------------------------------------------------------- systems

// A point of the geodetic library: (X, Y) in metres or (latitude, longitude) in degrees.
struct Point {
  double a;  // X northing, or latitude
  double b;  // Y easting, or longitude
};

// A plane or geodetic system of the geodetic library (never the geocentric one).
// CoordRef::zone of a 1942 3° strip (EPSG:3329-3332); 0 is the 6° zone on the
// same meridian (15 and 21 degrees, EPSG:3333, 3334).
inline constexpr std::int32_t kStrip1942Width3 = 3;

struct CoordRef {
  std::int32_t system = 0;  // zazozo::CoordSystem
  std::int32_t zone = 0;    // the 1965 zone 1..5 (cs1965); cs1942: kStrip1942Width3 or 0
  double meridian = 0;      // central meridian in degrees: cs1942 and cs2000 (15, 18, 21, 24)
  bool operator==(const CoordRef&) const = default;
};

bool IsGeodetic(const CoordRef& ref);
// The names of the `transform` subcommand: wgs84, krasovsky, 1942-6:15|21 (also
// 1942:15|21), 1942-3:15|18|21|24,
// 1965:1..5, 1992, 2000:5..8 (or 2000:15|18|21|24), local, and the EPSG codes
// 4326, 4179, 2180, 2176-2179, 3120, 2172-2175, 3329-3334 (also written
// EPSG:NNNN).
std::optional<CoordRef> ParseCoordRef(std::string_view name);
std::string CoordRefName(const CoordRef& ref);
// The EPSG code of the system, or 0 where EPSG has none that matches it.
int EpsgCode(const CoordRef& ref);

// How points move between systems.
struct TransformOptions {
  // The 1965 zones with the refinement stage, as the transformation router
  // always takes them; false gives the rigorous projections alone.
  bool refine1965 = true;
};

// One point from one system into another through zazozo::TransformCoordinates.
// Geodetic targets come out unrounded (the router's packed D.MMSS output
// carries whole milliseconds of arc only). False where the library cannot
// compute the point; the library has then shown its message.
bool TransformPoint(const CoordRef& from, const CoordRef& to, Point in, Point& out,
                    const TransformOptions& options = {});

// Largest distance, in metres, between a densified edge and the true image.
inline constexpr double kOutlineTolerance = 0.01;

// The image of the straight edge from p0 to p1 of system `from` in system
// `to`, p0 first, without p1: the vertices of a polyline that lies within
// kOutlineTolerance of the true image. The same two end points give the same
// vertices in either direction, so neighbouring polygons share their edges.
std::vector<Point> DensifyEdge(const CoordRef& from, const CoordRef& to, Point p0, Point p1,
                               const TransformOptions& options = {});

// ---------------------------------------------------------------- sheets

enum class Scheme { k1965, k2000, k1992 };

std::string SchemeName(Scheme scheme);  // "1965", "2000", "1992"
std::optional<Scheme> ParseScheme(std::string_view name);
// The scheme a designation's form names (three digits first: 1965; a zone digit
// 5-8, "." and a three-digit row: 2000; a letter and "-": 1992), if any.
std::optional<Scheme> RecogniseScheme(std::string_view designation);
// The scale denominators of the scheme, coarsest first.
std::vector<std::int32_t> SchemeScales(Scheme scheme);

struct Sheet {
  Scheme scheme = Scheme::k2000;
  std::string designation;  // canonical form
  std::int32_t zone = 0;    // 1965: 1..5; 2000: 5..8; 1992: 0
  std::int32_t scale = 0;
  // Bounds in the sheet's own system: Xmin, Ymin, Xmax, Ymax in metres, or for
  // the 1992 scheme south, west, north, east in degrees.
  double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
};

struct DecodeResult {
  bool ok = false;
  Sheet sheet;
  std::string reason;  // Polish, when !ok
};

// Decodes a designation of the scheme; surrounding blanks are ignored.
DecodeResult DecodeSheet(Scheme scheme, const std::string& designation);
// DecodeSheet that raises gis::Error with the reason.
Sheet SheetOrThrow(Scheme scheme, const std::string& designation);

// The system in which the sheet's edges are straight.
CoordRef OwnSystem(const Sheet& sheet);
// The plane in which areas of the sheet are measured: its own plane, the 1992
// plane for a 1992 sheet.
CoordRef MeasureSystem(const Sheet& sheet);

// The closed outline (first vertex repeated last), south-west, south-east,
// north-east, north-west, in system `to`; edges densified where `to` is not
// the sheet's own system.
std::vector<Point> Outline(const Sheet& sheet, const CoordRef& to,
                           const TransformOptions& options = {});

struct Family {
  std::optional<Sheet> parent;
  std::vector<Sheet> children;    // every division of the sheet, row by row from the north-west
  std::vector<Sheet> neighbours;  // N, NE, E, SE, S, SW, W, NW; those outside the grid left out
  // Where each neighbour lies ("N", "NE", ... "NW"), by the step that reached
  // it (so a neighbour across 180 degrees keeps its side).
  std::vector<std::string> directions;
};
Family FamilyOf(const Sheet& sheet);

// ---------------------------------------------------------------- areas

// An area: polygons in a system, in GIS order (x easting/longitude).
struct Area {
  CoordRef system;
  std::unique_ptr<OGRGeometry> geometry;
};

// A box: Xmin, Ymin, Xmax, Ymax in a plane system, south, west, north, east
// in a geodetic one. Raises gis::Error when a minimum is not below its maximum,
// when a geodetic box leaves -90..90, -180..180, or when a plane box has a side
// over 2000 km or a coordinate beyond 1e8 m.
Area BoxArea(const CoordRef& system, double aMin, double bMin, double aMax, double bMax);
// Every polygon of every layer of a file GDAL reads, in WGS84 degrees. Raises
// gis::Error for an unreadable file, a file without a CRS, or a geometry that
// is not a polygon.
Area ReadArea(const std::string& path);
// The area in another system, its edges densified.
std::unique_ptr<OGRGeometry> AreaIn(const Area& area, const CoordRef& to,
                                    const TransformOptions& options = {});

struct IndexRequest {
  Scheme scheme = Scheme::k2000;
  std::int32_t scale = 10000;
  std::int32_t zone = 0;  // 1965 scheme: the zone; 0 chooses it by Zone1965ForArea
  TransformOptions options;
};

// Every sheet of the scheme and scale whose interior meets the area's
// interior (a sheet that only touches the area is out), each once; 2000
// sheets are taken in the strip of their zone. `sink` receives the sheets as
// they are found (row by row within each coarser sheet).
void SheetIndex(const IndexRequest& request, const Area& area,
                const std::function<void(const Sheet&)>& sink);
std::vector<Sheet> SheetIndex(const IndexRequest& request, const Area& area);

// The 1965 zone of a point, as uklad65::ZoneOfPoint1965 chooses it from the
// point's coordinates in each zone: among the zones whose distortion test
// accepts it, the first whose sheet grid holds it (else the first accepting),
// 0 when none accepts it.
std::int32_t Zone1965Of(const CoordRef& system, Point point, const TransformOptions& options = {});

// The 1965 zone for a sheet index over an area: the zone whose sheet grid
// holds the largest share of the area (measured in that zone's plane; the
// lower zone where two hold the same), and that share, 0..1. Zone 0 when no
// grid holds any of it.
struct Zone1965Choice {
  std::int32_t zone = 0;
  double share = 0;
};
Zone1965Choice Zone1965ForArea(const Area& area, const TransformOptions& options = {});

// ---------------------------------------------------------------- overlap

struct OverlapItem {
  Sheet sheet;
  double share = 0;  // of the source sheet's area, 0..1
};

// The sheets of `request.scheme` at `request.scale` that overlap the source
// sheet, each with the share of the source's area it covers (measured in the
// source's MeasureSystem), those below minShare left out. Largest share first.
std::vector<OverlapItem> Overlap(const Sheet& source, const IndexRequest& request, double minShare);

// ---------------------------------------------------------------- writing

// The GDAL driver for a file name's extension (.gpkg, .shp, .geojson, .json,
// .fgb, .kml, .dxf, .csv), empty when none.
std::string DriverForPath(const std::string& path);
// Raises gis::Error unless GDAL's driver of that name writes a file that holds
// polygon layers (tried on a small layer in memory): "Memory" writes no file,
// GPX holds no polygons.
void CheckPolygonFileFormat(const std::string& driver);
// KML carries WGS84 only; every other format the system asked for.
CoordRef LayerSystemFor(const std::string& driver, const CoordRef& wanted);

// Which fields a layer has besides those of every sheet: overlap adds the
// source designation and the share, family the sheet asked about and the role
// ("arkusz", "rodzic", "dziecko", "sąsiad N" ... "sąsiad NW").
enum class LayerFields { kSheets, kOverlap, kFamily };

struct LayerFeature {
  const Sheet* sheet = nullptr;
  const std::vector<Point>* outline = nullptr;  // closed ring in the layer's system
  const std::string* source = nullptr;          // overlap, family: the source designation
  double share = -1;                            // overlap: the share; < 0 for none
  const std::string* role = nullptr;            // family: the role
};

// Writes one polygon layer to a new file under a temporary name and renames
// it when complete (every file of a multi-file format). One transaction,
// a spatial index where the format has one. Fields godlo, uklad, strefa,
// skala, xmin, ymin, xmax, ymax; overlap adds zrodlo and udzial, family
// zrodlo and rola.
class LayerWriter {
 public:
  LayerWriter(const std::string& path, const std::string& driver, const std::string& layerName,
              const CoordRef& system, LayerFields fields = LayerFields::kSheets);
  ~LayerWriter();  // without Commit: removes everything it wrote
  LayerWriter(const LayerWriter&) = delete;
  LayerWriter& operator=(const LayerWriter&) = delete;

  void Add(const LayerFeature& feature);
  void Commit();
  std::int64_t count() const { return count_; }

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::int64_t count_ = 0;
};

}  // namespace gis
