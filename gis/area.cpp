// Areas: boxes in any system, polygons read from any file GDAL reads, and
// their images in the systems of the sheet schemes.
#include <cmath>
#include <memory>
#include <string>

#include <cpl_error.h>
#include <gdal_priv.h>
#include <ogr_api.h>
#include <ogr_spatialref.h>
#include <ogrsf_frmts.h>

#include "geodesy/zazozo.h"
#include "gis/gis_internal.h"
#include "gis/sheet_gis.h"

namespace gis {
namespace {

// Before a file's polygons leave its own CRS their edges are cut into pieces
// no longer than this (metres, or the same on the ground in degrees), so that
// an edge straight in the file stays straight wherever it is taken.
constexpr double kFileSegmentMetres = 10;
constexpr double kFileSegmentDegrees = 1e-4;

std::unique_ptr<OGRLinearRing> RingIn(const OGRLinearRing& ring, const CoordRef& from,
                                      const CoordRef& to, const TransformOptions& options) {
  auto result = std::make_unique<OGRLinearRing>();
  const int n = ring.getNumPoints();
  for (int i = 0; i + 1 < n; ++i) {
    const Point p0{ring.getY(i), ring.getX(i)};
    const Point p1{ring.getY(i + 1), ring.getX(i + 1)};
    for (const Point& p : DensifyEdge(from, to, p0, p1, options)) result->addPoint(p.b, p.a);
  }
  result->closeRings();
  return result;
}

std::unique_ptr<OGRPolygon> PolygonIn(const OGRPolygon& polygon, const CoordRef& from,
                                      const CoordRef& to, const TransformOptions& options) {
  auto result = std::make_unique<OGRPolygon>();
  for (const OGRLinearRing* ring : polygon) {
    result->addRingDirectly(RingIn(*ring, from, to, options).release());
  }
  return result;
}

void AddPolygons(const OGRGeometry& geometry, OGRMultiPolygon& into, const std::string& where) {
  switch (wkbFlatten(geometry.getGeometryType())) {
    case wkbPolygon:
      into.addGeometry(&geometry);
      return;
    case wkbMultiPolygon:
      for (const OGRPolygon* polygon : *geometry.toMultiPolygon()) into.addGeometry(polygon);
      return;
    case wkbCurvePolygon:
    case wkbMultiSurface: {
      std::unique_ptr<OGRGeometry> linear(geometry.getLinearGeometry());
      AddPolygons(*linear, into, where);
      return;
    }
    default:
      throw Error(where + ": obiekt nie jest wielokątem (" +
                  OGRGeometryTypeToName(geometry.getGeometryType()) + ")");
  }
}

// The most points a file's polygons may have once their edges are cut into
// pieces (some 200 MB of coordinates).
constexpr double kMostFilePoints = 1e7;

// Refuses, before any work, polygons whose coordinates cannot be what their
// CRS says (degrees beyond the Earth's range: metres read as degrees, say)
// or whose edges would be cut into more than kMostFilePoints pieces.
void CheckFileCoordinates(const OGRMultiPolygon& polygons, bool geographic, double segment,
                          const std::string& where) {
  OGREnvelope envelope;
  polygons.getEnvelope(&envelope);
  if (!(std::isfinite(envelope.MinX) && std::isfinite(envelope.MaxX) &&
        std::isfinite(envelope.MinY) && std::isfinite(envelope.MaxY))) {
    throw Error(where + ": współrzędne obiektu nie są liczbami skończonymi");
  }
  if (geographic &&
      (envelope.MinX < -180 || envelope.MaxX > 180 || envelope.MinY < -90 || envelope.MaxY > 90)) {
    throw Error(where +
                ": współrzędne obiektu poza zakresem stopni (szerokość -90..90, długość "
                "-180..180); czy plik ma właściwy układ współrzędnych?");
  }
  double pieces = 0;
  for (const OGRPolygon* polygon : polygons) {
    for (const OGRLinearRing* ring : *polygon) pieces += ring->get_Length() / segment + 1;
  }
  if (!(pieces <= kMostFilePoints)) {
    throw Error(where +
                ": obszar zbyt duży dla swojego układu współrzędnych (czy plik ma "
                "właściwy układ współrzędnych?)");
  }
}

}  // namespace

// The largest box side in a plane or geocentric system (Poland spans about
// 700 km) and the largest coordinate (the 2000 eastings reach 8.9e6 m).
constexpr double kLargestBoxSide = 2000e3;
constexpr double kLargestCoordinate = 1e8;

Area BoxArea(const CoordRef& system, double aMin, double bMin, double aMax, double bMax) {
  if (!(std::isfinite(aMin) && std::isfinite(bMin) && std::isfinite(aMax) && std::isfinite(bMax))) {
    throw Error("współrzędne prostokąta muszą być liczbami skończonymi");
  }
  if (!(aMin < aMax) || !(bMin < bMax)) {
    throw Error(IsGeodetic(system)
                    ? "zła kolejność granic prostokąta: oczekiwano południe,zachód,północ,wschód "
                      "(południe < północ, zachód < wschód)"
                    : "zła kolejność granic prostokąta: oczekiwano Xmin,Ymin,Xmax,Ymax "
                      "(Xmin < Xmax, Ymin < Ymax)");
  }
  // A box beyond the Earth, or far larger than any sheet index a user can
  // want, would only make the walk and the densified edges run away (a side
  // of 1e15 m lists sheets for ever): refuse it before anything is computed.
  if (IsGeodetic(system)) {
    if (aMin < -90 || aMax > 90 || bMin < -180 || bMax > 180) {
      throw Error(
          "prostokąt poza zakresem współrzędnych geodezyjnych (szerokość -90..90, długość "
          "-180..180)");
    }
  } else if (aMax - aMin > kLargestBoxSide || bMax - bMin > kLargestBoxSide ||
             std::fabs(aMin) > kLargestCoordinate || std::fabs(aMax) > kLargestCoordinate ||
             std::fabs(bMin) > kLargestCoordinate || std::fabs(bMax) > kLargestCoordinate) {
    throw Error("prostokąt zbyt duży: bok najwyżej 2000 km, współrzędne najwyżej 100 000 km");
  }
  Area area;
  area.system = system;
  area.geometry = internal::RectanglePolygon(aMin, bMin, aMax, bMax);
  return area;
}

namespace {

// The polygons of a geometry that GEOS made valid (a collection may hold
// lines and points where a ring folded onto itself).
void KeepPolygons(const OGRGeometry& geometry, OGRMultiPolygon& into) {
  switch (wkbFlatten(geometry.getGeometryType())) {
    case wkbPolygon:
      into.addGeometry(&geometry);
      return;
    case wkbMultiPolygon:
    case wkbGeometryCollection:
      for (const OGRGeometry* part : *geometry.toGeometryCollection()) KeepPolygons(*part, into);
      return;
    default:
      return;
  }
}

}  // namespace

Area AreaOf(const CoordRef& system, std::unique_ptr<OGRGeometry> geometry,
            const std::string& what) {
  if (!geometry) throw Error(what + ": brak geometrii");
  if (!IsGeodetic(system) && !ops::IsPlane(system)) {
    throw Error(what + ": obszar podaje się w układzie płaskim albo geodezyjnym");
  }
  auto polygons = std::make_unique<OGRMultiPolygon>();
  AddPolygons(*geometry, *polygons, what);
  if (polygons->IsEmpty()) throw Error(what + " jest pusty");
  OGREnvelope envelope;
  polygons->getEnvelope(&envelope);
  if (!(std::isfinite(envelope.MinX) && std::isfinite(envelope.MaxX) &&
        std::isfinite(envelope.MinY) && std::isfinite(envelope.MaxY))) {
    throw Error(what + ": współrzędne nie są liczbami skończonymi");
  }
  if (IsGeodetic(system)) {
    if (envelope.MinX < -180 || envelope.MaxX > 180 || envelope.MinY < -90 || envelope.MaxY > 90) {
      throw Error(what + ": współrzędne poza zakresem stopni układu " + CoordRefName(system) +
                  " (szerokość -90..90, długość -180..180); czy to na pewno ten układ?");
    }
  } else if (std::fabs(envelope.MinX) > kLargestCoordinate ||
             std::fabs(envelope.MaxX) > kLargestCoordinate ||
             std::fabs(envelope.MinY) > kLargestCoordinate ||
             std::fabs(envelope.MaxY) > kLargestCoordinate) {
    throw Error(what + ": współrzędne poza zakresem układu " + CoordRefName(system) +
                " (najwyżej 100 000 km)");
  } else if (envelope.MaxX - envelope.MinX > kLargestBoxSide ||
             envelope.MaxY - envelope.MinY > kLargestBoxSide) {
    throw Error(what + ": obszar zbyt duży dla układu " + CoordRefName(system) +
                " (bok najwyżej 2000 km)");
  }
  polygons->closeRings();
  Area area;
  area.system = system;
  if (polygons->IsValid()) {
    area.geometry = std::move(polygons);
  } else {
    // A ring that crosses itself, a hole outside its shell: the polygons
    // GEOS makes of it, as a union of the same rings would give.
    const std::unique_ptr<OGRGeometry> valid(polygons->MakeValid());
    auto kept = std::make_unique<OGRMultiPolygon>();
    if (valid) KeepPolygons(*valid, *kept);
    area.geometry = std::move(kept);
  }
  if (area.geometry->IsEmpty() || !(OGR_G_Area(OGRGeometry::ToHandle(area.geometry.get())) > 0)) {
    throw Error(what + " nie ma powierzchni (wielokąt bez pola)");
  }
  return area;
}

Area ReadArea(const std::string& path) {
  internal::EnsureGdal();
  std::unique_ptr<GDALDataset> dataset(
      GDALDataset::Open(path.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY | GDAL_OF_VERBOSE_ERROR,
                        nullptr, nullptr, nullptr));
  if (!dataset) {
    throw Error("nie można odczytać pliku obszaru \"" + path + "\"" + internal::LastGdalError());
  }
  OGRSpatialReference wgs84;
  wgs84.importFromEPSG(4326);
  wgs84.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
  auto all = std::make_unique<OGRMultiPolygon>();
  for (OGRLayer* layer : dataset->GetLayers()) {
    const std::string where = "\"" + path + "\", warstwa " + layer->GetName();
    const OGRSpatialReference* source = layer->GetSpatialRef();
    if (source == nullptr) throw Error(where + ": brak układu współrzędnych");
    OGRSpatialReference sourceOrdered(*source);
    sourceOrdered.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    std::unique_ptr<OGRCoordinateTransformation> toWgs84(
        OGRCreateCoordinateTransformation(&sourceOrdered, &wgs84));
    if (!toWgs84) throw Error(where + ": nie można przeliczyć układu do WGS84");
    const double segment = sourceOrdered.IsGeographic()
                               ? kFileSegmentDegrees
                               : kFileSegmentMetres / sourceOrdered.GetLinearUnits();
    for (auto& feature : *layer) {
      const OGRGeometry* geometry = feature->GetGeometryRef();
      if (geometry == nullptr || geometry->IsEmpty()) continue;
      OGRMultiPolygon polygons;
      AddPolygons(*geometry, polygons, where);
      CheckFileCoordinates(polygons, sourceOrdered.IsGeographic(), segment, where);
      polygons.segmentize(segment);
      if (polygons.transform(toWgs84.get()) != OGRERR_NONE) {
        throw Error(where + ": nie można przeliczyć obiektu do WGS84");
      }
      if (polygons.IsValid()) {
        for (const OGRPolygon* polygon : polygons) all->addGeometry(polygon);
      } else {
        // A ring that crosses itself: the polygons GEOS makes of it, as for
        // areas given as geometries (AreaOf).
        const std::unique_ptr<OGRGeometry> valid(polygons.MakeValid());
        if (valid) KeepPolygons(*valid, *all);
      }
    }
  }
  if (all->IsEmpty()) throw Error("plik \"" + path + "\" nie zawiera wielokątów");
  Area area;
  area.system = CoordRef{zazozo::csWgs84Geodetic};
  // Polygons of several features may overlap; their union is the area.
  std::unique_ptr<OGRGeometry> united(all->UnionCascaded());
  if (!united) throw Error("plik \"" + path + "\": wielokątów nie można połączyć");
  area.geometry = std::move(united);
  return area;
}

std::unique_ptr<OGRGeometry> AreaIn(const Area& area, const CoordRef& to,
                                    const TransformOptions& options) {
  const OGRGeometry& geometry = *area.geometry;
  switch (wkbFlatten(geometry.getGeometryType())) {
    case wkbPolygon:
      return PolygonIn(*geometry.toPolygon(), area.system, to, options);
    case wkbMultiPolygon: {
      auto result = std::make_unique<OGRMultiPolygon>();
      for (const OGRPolygon* polygon : *geometry.toMultiPolygon()) {
        result->addGeometryDirectly(PolygonIn(*polygon, area.system, to, options).release());
      }
      return result;
    }
    case wkbGeometryCollection: {
      // What an intersection may leave: keep its polygons.
      auto result = std::make_unique<OGRMultiPolygon>();
      for (const OGRGeometry* part : *geometry.toGeometryCollection()) {
        if (wkbFlatten(part->getGeometryType()) == wkbPolygon) {
          result->addGeometryDirectly(
              PolygonIn(*part->toPolygon(), area.system, to, options).release());
        }
      }
      return result;
    }
    default:
      return std::make_unique<OGRMultiPolygon>();
  }
}

}  // namespace gis
