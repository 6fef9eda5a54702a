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

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <ogr_geometry.h>

#include "operations/interruption.h"
#include "operations/sheets.h"
#include "operations/systems.h"

namespace gis {

// ---------------------------------------------------------------- systems and sheets

// The systems and sheets of the operations layer, under the names this layer
// has always used.
using Error = ops::Error;
using Interrupted = ops::Interrupted;
using Point = ops::Point;
using CoordRef = ops::System;
using TransformOptions = ops::TransformOptions;
using Scheme = ops::Scheme;
using Sheet = ops::Sheet;
using DecodeResult = ops::DecodeResult;
using Family = ops::Family;
using ops::DecodeSheet;
using ops::DensifyEdge;
using ops::EpsgCode;
using ops::FamilyOf;
using ops::IsGeodetic;
using ops::kOutlineTolerance;
using ops::kStrip1942Width3;
using ops::MeasureSystem;
using ops::Outline;
using ops::OwnSystem;
using ops::ParseScheme;
using ops::RecogniseScheme;
using ops::SchemeName;
using ops::SchemeScales;
using ops::SheetOrThrow;
using ops::TransformPoint;
inline std::optional<CoordRef> ParseCoordRef(std::string_view name) {
  return ops::FindSystem(name);
}
inline std::string CoordRefName(const CoordRef& ref) {
  return ops::SystemName(ref);
}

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
  // Asked every few hundredths of a second of a long walk; true stops it
  // with ops::Interrupted (SheetIndex, Overlap).
  std::function<bool()> interrupted;
  // The most sheets an index may have; one more raises gis::Error (before
  // the sheets of a wholly covered coarser sheet are listed, where that is
  // known). 0: no bound.
  std::size_t maxSheets = 0;
};

// An index over its maxSheets: no error of the input, a question too large
// for the bound the caller set.
class TooManySheets : public ops::Error {
 public:
  explicit TooManySheets(std::size_t most);
  std::size_t most() const { return most_; }

 private:
  std::size_t most_;
};

// The bound on an index that a front end holds in memory (a list, a layer
// in memory): a million sheets, some 1:10 000 sheets of the 2000 scheme over
// a country ten times Poland's size.
inline constexpr std::size_t kMaxSheetsInMemory = 1000000;

// An area from a geometry a caller gives: polygons only (curves made
// linear), none empty, coordinates finite and within what the system can
// hold (degrees within -90..90, -180..180; metres within 1e8, sides of a
// plane area within 2000 km, as a box's), rings closed, and a polygon that
// is not valid (a ring that crosses itself) made valid as GEOS does. Raises gis::Error with a
// Polish text naming `what`.
Area AreaOf(const CoordRef& system, std::unique_ptr<OGRGeometry> geometry,
            const std::string& what = "obszar");

// Every sheet of the scheme and scale whose interior meets the area's
// interior (a sheet that only touches the area is out), each once; 2000
// sheets are taken in the strip of their zone. `sink` receives the sheets as
// they are found (row by row within each coarser sheet).
void SheetIndex(const IndexRequest& request, const Area& area,
                const std::function<void(const Sheet&)>& sink);
std::vector<Sheet> SheetIndex(const IndexRequest& request, const Area& area);

// The 1965 zone of a point, as ops::Zone1965OfPoint chooses it: a point of a
// 1965 zone by its coordinates, any other by the zones' areas of use (the
// nearest origin where several hold it); 0 when none takes it.
std::int32_t Zone1965Of(const CoordRef& system, Point point, const TransformOptions& options = {});

// The 1965 zone for a sheet index over an area, and the share of the area
// (0..1, measured in that zone's plane) that its sheet grid holds. An area of
// another system than the 1965 zones: the zone ops::Zone1965OfPoint gives a
// point inside it (GEOS's point on surface). An area in a 1965 zone: the zone
// whose sheet grid holds the largest share of it (the lower zone where two
// hold the same). Zone 0 when none is found.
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
