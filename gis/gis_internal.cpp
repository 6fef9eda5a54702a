/*
 * Shared GDAL/OGR helpers for the sheet layers. EnsureGdal must run before any driver lookup, and
 * CheckPolygonFileFormat calls it first. Spatial references come from an EPSG code where one
 * exists; a 1942 strip is built by hand, and any other system gets a local metric CRS. Polygons
 * are built from (a, b) points with b as x and a as y, which is GIS order.
 */
#include "gis/gis_internal.h"

#include <atomic>
#include <mutex>
#include <string>

#include <cpl_error.h>
#include <cpl_vsi.h>
#include <gdal_priv.h>
#include <ogr_srs_api.h>
#include <ogrsf_frmts.h>

#include "geodesy/zazozo.h"

namespace gis::internal {

void EnsureGdal() {
  static std::once_flag once;
  // call_once runs registration once, even when several threads call at the same time. The quiet
  // handler keeps messages off standard error, but CPLGetLastErrorMsg can still read them.
  std::call_once(once, [] {
    GDALAllRegister();
    CPLSetErrorHandler(CPLQuietErrorHandler);
  });
}

std::string LastGdalError() {
  const char* message = CPLGetLastErrorMsg();
  // An empty result lets callers append it to their own message whether or not GDAL reported
  // anything.
  if (message == nullptr || *message == '\0') return {};
  return std::string(": ") + message;
}

void SpatialReferenceOf(const CoordRef& system, OGRSpatialReference& srs) {
  srs.Clear();
  if (const int epsg = EpsgCode(system); epsg != 0) {
    srs.importFromEPSG(epsg);
  } else if (system.system == zazozo::cs1942) {
    // Krasovsky's ellipsoid and the 1942 datum, a strip with scale 1 on its
    // central meridian and the false easting (L0 + 3) 10^6 / 6 + 500 000.
    OGRSpatialReference datum;
    datum.importFromEPSG(4179);
    srs.CopyGeogCSFrom(&datum);
    // For meridian 21: (21 + 3) · 10^6 / 6 + 500 000 = 4 500 000 m.
    const double falseEasting = (system.meridian + 3) * 1000000 / 6 + 500000;
    srs.SetProjCS(("Pulkovo 1942(58) / Gauss-Kruger " +
                   std::to_string(static_cast<int>(system.meridian)) + "E")
                      .c_str());
    srs.SetTM(0, system.meridian, 1, falseEasting, 0);
    srs.SetLinearUnits(SRS_UL_METER, 1);
  } else {
    srs.SetLocalCS(("arkusz " + CoordRefName(system)).c_str());
    srs.SetLinearUnits(SRS_UL_METER, 1);
  }
  // Traditional order keeps x as the easting or longitude, even for EPSG codes that declare
  // latitude first.
  srs.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
}

}  // namespace gis::internal

namespace gis {

void CheckPolygonFileFormat(const std::string& driverName) {
  internal::EnsureGdal();
  GDALDriver* driver = GetGDALDriverManager()->GetDriverByName(driverName.c_str());
  if (driver == nullptr || !CPLFetchBool(driver->GetMetadata(), GDAL_DCAP_VECTOR, false) ||
      !CPLFetchBool(driver->GetMetadata(), GDAL_DCAP_CREATE, false)) {
    throw Error("GDAL nie zapisuje warstw w formacie \"" + driverName + "\"");
  }
  // A layer of one triangle, written to a file in memory and closed.
  static std::atomic<int> counter{0};
  // The counter gives each probe its own in-memory directory, so concurrent probes never share a
  // path.
  const std::string directory = "/vsimem/arkusz-format-" + std::to_string(counter++);
  const std::string path = directory + "/probe";
  VSIMkdir(directory.c_str(), 0755);
  bool holds = false;
  {
    // The dataset is closed at the end of this block, before the stat below. Closing writes the
    // file, so the stat sees what the driver actually produced.
    std::unique_ptr<GDALDataset> dataset(
        driver->Create(path.c_str(), 0, 0, 0, GDT_Unknown, nullptr));
    OGRLayer* layer =
        dataset ? dataset->CreateLayer("probe", nullptr, wkbPolygon, nullptr) : nullptr;
    if (layer != nullptr) {
      OGRFeature feature(layer->GetLayerDefn());
      feature.SetGeometryDirectly(
          internal::RingPolygon({{0, 0}, {0, 1}, {1, 1}, {0, 0}}).release());
      holds = layer->CreateFeature(&feature) == OGRERR_NONE;
    }
  }
  VSIStatBufL stat;
  // A driver can create a dataset and still leave no file at the path, as "Memory" does; that
  // fails here.
  const bool wroteFile = VSIStatL(path.c_str(), &stat) == 0;
  VSIRmdirRecursive(directory.c_str());
  // The probe's errors are cleared so a later LastGdalError does not report them.
  CPLErrorReset();
  if (!wroteFile) throw Error("format \"" + driverName + "\" nie zapisuje pliku");
  if (!holds) throw Error("format \"" + driverName + "\" nie przechowuje wielokątów");
}

}  // namespace gis

namespace gis::internal {

std::unique_ptr<OGRPolygon> RectanglePolygon(double aMin, double bMin, double aMax, double bMax) {
  auto ring = std::make_unique<OGRLinearRing>();
  // Five points with no Z; the fifth repeats the first to close the ring.
  ring->setNumPoints(5, FALSE);
  ring->setPoint(0, bMin, aMin);
  ring->setPoint(1, bMax, aMin);
  ring->setPoint(2, bMax, aMax);
  ring->setPoint(3, bMin, aMax);
  ring->setPoint(4, bMin, aMin);
  auto polygon = std::make_unique<OGRPolygon>();
  polygon->addRingDirectly(ring.release());
  return polygon;
}

std::unique_ptr<OGRPolygon> RingPolygon(const std::vector<Point>& points) {
  auto ring = std::make_unique<OGRLinearRing>();
  // The ring is taken as given and not closed here, so callers must pass a closed ring.
  ring->setNumPoints(static_cast<int>(points.size()), FALSE);
  for (int i = 0; i < static_cast<int>(points.size()); ++i) {
    ring->setPoint(i, points[i].b, points[i].a);
  }
  auto polygon = std::make_unique<OGRPolygon>();
  polygon->addRingDirectly(ring.release());
  return polygon;
}

}  // namespace gis::internal
