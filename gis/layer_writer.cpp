// One polygon layer of sheets written through GDAL/OGR, into a temporary
// directory beside the target and moved into place when complete and read
// back whole (platform::OutputDirectory).
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

#include <cpl_string.h>
#include <gdal_priv.h>
#include <ogr_spatialref.h>
#include <ogrsf_frmts.h>

#include "geodesy/zazozo.h"
#include "gis/gis_internal.h"
#include "gis/sheet_gis.h"
#include "platform/output_file.h"

namespace gis {
namespace {

namespace fs = std::filesystem;

// Width of the designation field: the longest designation has 17 characters.
constexpr int kDesignationWidth = 32;
// Text height of a DXF label, as a fraction of the sheet's east-west size.
constexpr double kDxfLabelFraction = 0.08;

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Drivers that write text through calls whose failures they do not check.
bool DriverIgnoresWriteErrors(const std::string& driver) {
  for (const char* name : {"GeoJSON", "GeoJSONSeq", "KML", "LIBKML", "GML", "GPX", "GMT"}) {
    if (driver == name) return true;
  }
  return false;
}

}  // namespace

std::string DriverForPath(const std::string& path) {
  const std::string extension = Lower(fs::path(path).extension().string());
  if (extension == ".gpkg") return "GPKG";
  if (extension == ".shp") return "ESRI Shapefile";
  if (extension == ".geojson" || extension == ".json") return "GeoJSON";
  if (extension == ".fgb") return "FlatGeobuf";
  if (extension == ".kml") return "KML";
  if (extension == ".dxf") return "DXF";
  if (extension == ".csv") return "CSV";
  return {};
}

CoordRef LayerSystemFor(const std::string& driver, const CoordRef& wanted) {
  if (driver == "KML" || driver == "LIBKML") return CoordRef{zazozo::csWgs84Geodetic};
  return wanted;
}

struct LayerWriter::Impl {
  std::string driverName;
  std::string target;  // the file the user named
  std::optional<platform::OutputDirectory> directory;
  std::unique_ptr<GDALDataset> dataset;
  OGRLayer* layer = nullptr;
  std::unique_ptr<OGRFeature> feature;
  OGRSpatialReference srs;
  bool transaction = false;
  LayerFields fields = LayerFields::kSheets;
  bool dxf = false;
  bool committed = false;
  // Field indices, looked up once.
  int godlo = -1, uklad = -1, strefa = -1, skala = -1, xmin = -1, ymin = -1, xmax = -1, ymax = -1,
      zrodlo = -1, udzial = -1, rola = -1;

  ~Impl() {
    // The dataset closes before its temporary directory goes.
    feature.reset();
    dataset.reset();
  }

  // A failure of GDAL while writing: the disk, not the user's options.
  void Fail(const std::string& what) const {
    throw platform::OutputError("nie można zapisać pliku \"" + target + "\": " + what +
                                internal::LastGdalError());
  }

  void CreateField(const char* name, OGRFieldType type, int width = 0, int precision = 0) {
    OGRFieldDefn field(name, type);
    if (width > 0) field.SetWidth(width);
    if (precision > 0) field.SetPrecision(precision);
    if (layer->CreateField(&field) != OGRERR_NONE) Fail(std::string("pole ") + name);
  }
};

LayerWriter::LayerWriter(const std::string& path, const std::string& driverName,
                         const std::string& layerName, const CoordRef& system, LayerFields fields)
    : impl_(std::make_unique<Impl>()) {
  internal::EnsureGdal();
  Impl& w = *impl_;
  w.target = path;
  w.driverName = driverName.empty() ? DriverForPath(path) : driverName;
  w.fields = fields;
  if (w.driverName.empty()) {
    throw Error(
        "nieznany format pliku \"" + path +
        "\": podaj rozszerzenie .gpkg, .shp, .geojson, .fgb, .kml, .dxf, .csv albo --format");
  }
  GDALDriver* driver = GetGDALDriverManager()->GetDriverByName(w.driverName.c_str());
  if (driver == nullptr || !CPLFetchBool(driver->GetMetadata(), GDAL_DCAP_VECTOR, false) ||
      !CPLFetchBool(driver->GetMetadata(), GDAL_DCAP_CREATE, false)) {
    throw Error("GDAL nie zapisuje warstw w formacie \"" + w.driverName + "\"");
  }
  w.dxf = w.driverName == "DXF";
  w.directory.emplace(path);

  // The file is renamed into place only when complete, so SQLite need not
  // wait for the disk after every page of a half-written file.
  CPLSetThreadLocalConfigOption("OGR_SQLITE_SYNCHRONOUS", "OFF");
  CPLStringList datasetOptions;
  if (w.driverName == "KML") datasetOptions.SetNameValue("NameField", "godlo");
  CPLErrorReset();
  w.dataset.reset(
      driver->Create(w.directory->file().c_str(), 0, 0, 0, GDT_Unknown, datasetOptions.List()));
  if (!w.dataset) w.Fail("nie można utworzyć pliku");
  internal::SpatialReferenceOf(system, w.srs);
  OGRSpatialReference* srs = &w.srs;
  CPLStringList layerOptions;
  if (w.driverName == "ESRI Shapefile") {
    layerOptions.SetNameValue("SPATIAL_INDEX", "YES");
    layerOptions.SetNameValue("ENCODING", "UTF-8");
  } else if (w.driverName == "GPKG" || w.driverName == "FlatGeobuf") {
    layerOptions.SetNameValue("SPATIAL_INDEX", "YES");
  } else if (w.driverName == "CSV") {
    layerOptions.SetNameValue("GEOMETRY", "AS_WKT");
  }
  w.layer = w.dataset->CreateLayer(layerName.c_str(), srs, w.dxf ? wkbUnknown : wkbPolygon,
                                   layerOptions.List());
  if (w.layer == nullptr) w.Fail("nie można utworzyć warstwy");
  if (!w.dxf) {
    w.CreateField("godlo", OFTString, kDesignationWidth);
    w.CreateField("uklad", OFTString, 4);
    w.CreateField("strefa", OFTInteger);
    w.CreateField("skala", OFTInteger);
    for (const char* name : {"xmin", "ymin", "xmax", "ymax"}) {
      // Metres, or degrees for a 1992 sheet (a 1:5000 sheet is 1'15" high).
      w.CreateField(name, OFTReal, 18, 9);
    }
    if (fields != LayerFields::kSheets) w.CreateField("zrodlo", OFTString, kDesignationWidth);
    if (fields == LayerFields::kOverlap) w.CreateField("udzial", OFTReal, 12, 9);
    if (fields == LayerFields::kFamily) w.CreateField("rola", OFTString, 16);
  }
  OGRFeatureDefn* definition = w.layer->GetLayerDefn();
  for (auto [name, index] : {std::pair{"godlo", &w.godlo},
                             {"uklad", &w.uklad},
                             {"strefa", &w.strefa},
                             {"skala", &w.skala},
                             {"xmin", &w.xmin},
                             {"ymin", &w.ymin},
                             {"xmax", &w.xmax},
                             {"ymax", &w.ymax},
                             {"zrodlo", &w.zrodlo},
                             {"udzial", &w.udzial},
                             {"rola", &w.rola}}) {
    *index = definition->GetFieldIndex(name);
  }
  w.transaction = w.dataset->StartTransaction() == OGRERR_NONE;
  w.feature = std::make_unique<OGRFeature>(w.layer->GetLayerDefn());
}

// Without Commit the temporary directory goes with the writer.
LayerWriter::~LayerWriter() = default;

void LayerWriter::Add(const LayerFeature& f) {
  Impl& w = *impl_;
  const Sheet& sheet = *f.sheet;
  OGRFeature& feature = *w.feature;
  feature.SetFID(OGRNullFID);
  if (w.dxf) {
    // DXF has no fields of its own: the frame as a closed polyline, and the
    // designation as a text at the sheet's centre.
    auto frame = std::make_unique<OGRLineString>();
    for (const Point& p : *f.outline) frame->addPoint(p.b, p.a);
    feature.SetGeometryDirectly(frame.release());
    feature.SetStyleString(nullptr);
    if (w.layer->CreateFeature(&feature) != OGRERR_NONE) w.Fail("obiekt " + sheet.designation);
    OGREnvelope envelope;
    feature.GetGeometryRef()->getEnvelope(&envelope);
    const double height = (envelope.MaxX - envelope.MinX) * kDxfLabelFraction;
    feature.SetFID(OGRNullFID);
    feature.SetGeometryDirectly(
        new OGRPoint((envelope.MinX + envelope.MaxX) / 2, (envelope.MinY + envelope.MaxY) / 2));
    const std::string style =
        "LABEL(f:\"Arial\",t:\"" + sheet.designation + "\",s:" + std::to_string(height) + "g,p:5)";
    feature.SetStyleString(style.c_str());
    if (w.layer->CreateFeature(&feature) != OGRERR_NONE) w.Fail("opis " + sheet.designation);
    ++count_;
    return;
  }
  feature.SetField(w.godlo, sheet.designation.c_str());
  feature.SetField(w.uklad, SchemeName(sheet.scheme).c_str());
  // A 1992 sheet has no zone, and its bounds are degrees: south, west, north,
  // east in xmin, ymin, xmax, ymax.
  if (sheet.scheme == Scheme::k1992) {
    feature.SetFieldNull(w.strefa);
  } else {
    feature.SetField(w.strefa, sheet.zone);
  }
  feature.SetField(w.xmin, sheet.xmin);
  feature.SetField(w.ymin, sheet.ymin);
  feature.SetField(w.xmax, sheet.xmax);
  feature.SetField(w.ymax, sheet.ymax);
  feature.SetField(w.skala, sheet.scale);
  if (w.zrodlo >= 0) feature.SetField(w.zrodlo, f.source ? f.source->c_str() : "");
  if (w.rola >= 0) feature.SetField(w.rola, f.role ? f.role->c_str() : "");
  if (w.udzial >= 0) {
    if (f.share >= 0) {
      feature.SetField(w.udzial, f.share);
    } else {
      feature.SetFieldNull(w.udzial);
    }
  }
  feature.SetGeometryDirectly(internal::RingPolygon(*f.outline).release());
  if (w.layer->CreateFeature(&feature) != OGRERR_NONE) w.Fail("obiekt " + sheet.designation);
  ++count_;
}

void LayerWriter::Commit() {
  Impl& w = *impl_;
  if (w.transaction && w.dataset->CommitTransaction() != OGRERR_NONE) w.Fail("zatwierdzenie");
  w.feature.reset();
  CPLErrorReset();
  w.dataset.reset();  // closing writes what the driver still holds
  if (CPLGetLastErrorType() >= CE_Failure) w.Fail("zamknięcie pliku");
  // The text drivers do not report a failed write (a full disk gives a
  // truncated file and no error): their file is read back, and must hold
  // every feature written.
  if (DriverIgnoresWriteErrors(w.driverName)) {
    CPLErrorReset();
    const char* const drivers[] = {w.driverName.c_str(), nullptr};
    std::unique_ptr<GDALDataset> written(GDALDataset::Open(
        w.directory->file().c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, drivers, nullptr, nullptr));
    OGRLayer* layer = written ? written->GetLayer(0) : nullptr;
    if (layer == nullptr) w.Fail("zapisany plik jest nieczytelny");
    if (layer->GetFeatureCount(TRUE) != count_) w.Fail("zapisany plik jest niepełny");
  }
  w.directory->Commit();
  w.committed = true;
}

}  // namespace gis
