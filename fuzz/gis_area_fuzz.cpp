// The area and box readers of the GIS layer on any input:
// - an area file (any bytes, offered to GDAL as GeoJSON) is either read as
//   polygons in WGS84 or refused with gis::Error; never a crash;
// - a box of any four numbers in any system is either an area or refused
//   with gis::Error;
// - an area read is carried into the 1992 system and the box's own system,
//   giving a non-empty geometry with a finite envelope, or refused with
//   gis::Error.
// The work is bounded: files whose layers span more than kLargest (degrees,
// or a thousand times that in other units) and larger boxes are only read,
// not carried, since the readers densify edges to 10 m (the speed of large
// areas is the sheet index's and is measured by its benchmark).
//
// Input: a byte choosing the reader (bit 0: file or box) and the system of a
// box, then the file's bytes or the box's four doubles.
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include <cpl_vsi.h>
#include <gdal_priv.h>
#include <ogr_geometry.h>
#include <ogrsf_frmts.h>

#include "fuzz/fuzz_support.h"
#include "gis/sheet_gis.h"

namespace {

constexpr const char* kSystems[] = {"wgs84",  "1992",    "2000:7", "1965:3",
                                    "1965:1", "1942:21", "local",  "2000:5"};

constexpr double kLargest = 0.05;

bool Small(double a_span, double b_span, bool degrees) {
  const double largest = degrees ? kLargest : kLargest * 1000;
  return a_span <= largest && b_span <= largest;
}

// Whether every layer of the file GDAL reads at `path` spans little.
bool SmallFile(const char* path) {
  GDALAllRegister();
  std::unique_ptr<GDALDataset> dataset(
      GDALDataset::Open(path, GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, nullptr, nullptr));
  if (!dataset) return true;  // refused by the reader as well
  for (OGRLayer* layer : dataset->GetLayers()) {
    OGREnvelope extent;
    if (layer->GetExtent(&extent, TRUE) != OGRERR_NONE) continue;
    const OGRSpatialReference* srs = layer->GetSpatialRef();
    if (!Small(extent.MaxX - extent.MinX, extent.MaxY - extent.MinY,
               srs == nullptr || srs->IsGeographic())) {
      return false;
    }
  }
  return true;
}

void CheckCarried(const gis::Area& area, const gis::CoordRef& to) {
  std::unique_ptr<OGRGeometry> carried;
  try {
    carried = gis::AreaIn(area, to);
  } catch (const gis::Error&) {
    return;
  }
  if (!carried || carried->IsEmpty()) fuzz::Fail("an area carried into a system is empty");
  OGREnvelope envelope;
  carried->getEnvelope(&envelope);
  if (!std::isfinite(envelope.MinX) || !std::isfinite(envelope.MaxX) ||
      !std::isfinite(envelope.MinY) || !std::isfinite(envelope.MaxY)) {
    fuzz::Fail("an area carried into a system has a non-finite envelope");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::ByteReader input(data, size);
  const auto choice = input.Take<std::uint8_t>();
  const gis::CoordRef system = *gis::ParseCoordRef(kSystems[(choice >> 1) % 8]);
  const gis::CoordRef to1992 = *gis::ParseCoordRef("1992");
  gis::Area area;
  if (choice % 2 == 0) {
    const std::string text = input.Rest();
    const char* path = "/vsimem/obszar.geojson";
    VSILFILE* file = VSIFileFromMemBuffer(
        path, reinterpret_cast<GByte*>(const_cast<char*>(text.data())), text.size(), FALSE);
    if (file == nullptr) return 0;
    VSIFCloseL(file);
    if (!SmallFile(path)) {
      VSIUnlink(path);
      return 0;
    }
    try {
      area = gis::ReadArea(path);
    } catch (const gis::Error&) {
      VSIUnlink(path);
      return 0;
    }
    VSIUnlink(path);
    if (!area.geometry || area.geometry->IsEmpty()) fuzz::Fail("an area read is empty");
  } else {
    const double aMin = input.Take<double>(), bMin = input.Take<double>();
    const double aMax = input.Take<double>(), bMax = input.Take<double>();
    try {
      area = gis::BoxArea(system, aMin, bMin, aMax, bMax);
    } catch (const gis::Error&) {
      return 0;
    }
    if (!(aMin < aMax && bMin < bMax)) fuzz::Fail("a box with its corners swapped was taken");
    if (!Small(aMax - aMin, bMax - bMin, gis::IsGeodetic(system))) return 0;
  }
  CheckCarried(area, to1992);
  CheckCarried(area, system);
  return 0;
}
