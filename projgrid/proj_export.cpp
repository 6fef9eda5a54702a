// The refined 1965 transformation as a PROJ pipeline and its shift grid.
#include "projgrid/proj_export.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <proj.h>

#include <cpl_conv.h>
#include <cpl_error.h>
#include <cpl_string.h>
#include <gdal_priv.h>
#include <ogr_spatialref.h>

#include "geodesy/domain.h"
#include "geodesy/plane_systems.h"
#include "geodesy/zazozo.h"
#include "geodesy/zone1965_tables.h"
#include "gis/gis_internal.h"
#include "operations/designation.h"
#include "operations/transformation.h"
#include "platform/output_file.h"

namespace projgrid {
namespace {

constexpr double kSecondsPerDegree = 3600;
constexpr double kDegreesPerRadian = 57.295779513082320876798;

// The rigorous projections of the 1965 zones (docs/zone1965_accuracy.md):
// zones 1 to 4 a double stereographic projection with this scale at the
// zone's centre, zone 5 a transverse Mercator with its own scale on the
// central meridian and false northing (its false easting is the frame's Y0).
constexpr double kStereographicScale = 0.9998;
constexpr double kZone5Scale = 0.999983;
constexpr double kZone5FalseNorthing = -4700000;

// The transverse Mercator systems on GRS80, as the geodetic library defines
// them: 1992 on 19° E, the 2000 zones on 3·zone degrees.
namespace tm = zazozo::plane_systems;
constexpr double k1992Meridian = tm::kCentralMeridian1992;
constexpr double k1992Scale = tm::kScale1992;
constexpr double k1992FalseEasting = tm::kFalseEasting1992;
constexpr double k1992FalseNorthing = tm::kFalseNorthing1992;
constexpr double k2000Scale = tm::kScale2000;
constexpr double k2000EastingPerZone = tm::kZoneEastingStep2000;
constexpr double k2000FalseEasting = tm::kZoneEastingOffset2000;

// The WGS84 end: degrees in, degrees out.
constexpr const char* kDegreesToRadians = "+proj=unitconvert +xy_in=deg +xy_out=rad";
constexpr const char* kRadiansToDegrees = "+proj=unitconvert +xy_in=rad +xy_out=deg";

// The working area of the zone tables of zones 2 to 4 about the origin, metres.
constexpr double kWorkingRadius = 200000;
// Points taken on the edge of an area in the plane when bounding it in degrees.
constexpr int kEdgePoints = 720;
// Nodes beyond the refinement's area that hold its continuation: those within
// this many cells of a node inside.
constexpr int kContinuationCells = 2;

std::string Number(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.15g", value);
  return text;
}

const zazozo::zone1965::ZoneFrame& Frame(std::int32_t zone) {
  return zazozo::zone1965::kZoneFrames.at(static_cast<std::size_t>(zone - 1));
}

bool IsOtherEnd(const ops::System& s) {
  return s.system == zazozo::cs1992 || s.system == zazozo::csWgs84Geodetic ||
         (s.system == zazozo::cs2000 && s.meridian != 0);
}

std::string TransverseMercator(double meridian, double scale, double falseEasting,
                               double falseNorthing, const char* ellipsoid) {
  return "+proj=tmerc +lat_0=0 +lon_0=" + Number(meridian) + " +k=" + Number(scale) +
         " +x_0=" + Number(falseEasting) + " +y_0=" + Number(falseNorthing) +
         " +ellps=" + ellipsoid;
}

// One PROJ context and operation, released together.
struct ProjOperation {
  PJ_CONTEXT* context = nullptr;
  PJ* operation = nullptr;
  explicit ProjOperation(const std::string& definition) {
    context = proj_context_create();
    if (context == nullptr) throw Error("nie można uruchomić biblioteki PROJ");
    proj_log_level(context, PJ_LOG_NONE);
    operation = proj_create(context, definition.c_str());
    if (operation == nullptr) {
      proj_context_destroy(context);
      throw Error("PROJ nie przyjmuje definicji \"" + definition + "\"");
    }
  }
  ~ProjOperation() {
    proj_destroy(operation);
    proj_context_destroy(context);
  }
  ProjOperation(const ProjOperation&) = delete;
  ProjOperation& operator=(const ProjOperation&) = delete;
};

// The bounding box, GRS80 degrees, of plane points of a zone.
void Include(GeodeticBox& box, std::int32_t zone, const std::vector<ops::Point>& plane) {
  const ops::System from{zazozo::cs1965, zone};
  const ops::System to{zazozo::csWgs84Geodetic};
  ops::TransformOptions rigorous;
  rigorous.refine1965 = false;
  for (const ops::Point& p : plane) {
    ops::Point g{};
    if (!ops::TransformPoint(from, to, p, g, rigorous)) {
      throw Error("punkt brzegu obszaru strefy " + std::to_string(zone) +
                  " układu 1965 bez wyniku");
    }
    box.south = std::min(box.south, g.a);
    box.north = std::max(box.north, g.a);
    box.west = std::min(box.west, g.b);
    box.east = std::max(box.east, g.b);
  }
}

std::vector<ops::Point> Circle(double X0, double Y0, double radius) {
  std::vector<ops::Point> points;
  for (int i = 0; i < kEdgePoints; ++i) {
    const double angle = 2 * M_PI * i / kEdgePoints;
    points.push_back({X0 + radius * std::cos(angle), Y0 + radius * std::sin(angle)});
  }
  return points;
}

std::vector<ops::Point> BoxEdge(const double lower[2], const double upper[2]) {
  std::vector<ops::Point> points;
  const int side = kEdgePoints / 4;
  for (int i = 0; i <= side; ++i) {
    const double t = static_cast<double>(i) / side;
    const double X = lower[0] + t * (upper[0] - lower[0]);
    const double Y = lower[1] + t * (upper[1] - lower[1]);
    points.push_back({X, lower[1]});
    points.push_back({X, upper[1]});
    points.push_back({lower[0], Y});
    points.push_back({upper[0], Y});
  }
  return points;
}

}  // namespace

PipelineEnds CheckPipelineEnds(const ops::System& from, const ops::System& to) {
  const bool fromZone = from.system == zazozo::cs1965;
  const bool toZone = to.system == zazozo::cs1965;
  const ops::System& other = fromZone ? to : from;
  if (fromZone == toZone || !IsOtherEnd(other)) {
    if (other.system == zazozo::cs2000 && other.meridian == 0 && fromZone != toZone) {
      throw Error("podaj strefę układu 2000, np. 2000:7");
    }
    throw Error(
        "potok PROJ łączy strefę układu 1965 (1965:1..5) z układem 1992, 2000:5..8 "
        "albo wgs84, w jedną lub drugą stronę; nie " +
        ops::SystemName(from) + " → " + ops::SystemName(to));
  }
  return {from, to, fromZone ? from.zone : to.zone};
}

std::string GridFileName(std::int32_t zone, GridDirection direction) {
  return "arkusz_1965_" + std::to_string(zone) +
         (direction == GridDirection::kInto1965 ? ".tif" : "_inv.tif");
}

std::string ZoneProjection(std::int32_t zone) {
  if (zone < 1 || zone > 5) {
    throw Error("zła strefa układu 1965: " + std::to_string(zone) + " (1-5)");
  }
  const auto& frame = Frame(zone);
  if (zone == 5) {
    return TransverseMercator(frame.Longitude0 / kSecondsPerDegree, kZone5Scale, frame.Y0,
                              kZone5FalseNorthing, "krass");
  }
  return "+proj=sterea +lat_0=" + Number(frame.Latitude0 / kSecondsPerDegree) +
         " +lon_0=" + Number(frame.Longitude0 / kSecondsPerDegree) +
         " +k=" + Number(kStereographicScale) + " +x_0=" + Number(frame.Y0) +
         " +y_0=" + Number(frame.X0) + " +ellps=krass";
}

std::string OtherEndSteps(const ops::System& other) {
  switch (other.system) {
    case zazozo::cs1992:
      return "+inv " + TransverseMercator(k1992Meridian, k1992Scale, k1992FalseEasting,
                                          k1992FalseNorthing, "GRS80");
    case zazozo::cs2000:
      return "+inv " +
             TransverseMercator(other.meridian, k2000Scale,
                                other.meridian / 3 * k2000EastingPerZone + k2000FalseEasting, 0,
                                "GRS80");
    case zazozo::csWgs84Geodetic:
      return kDegreesToRadians;
    default:
      throw Error("układ " + ops::SystemName(other) + " nie ma kroku w potoku PROJ");
  }
}

std::string PipelineText(const PipelineEnds& ends, const std::string& grid, AxisOrder order) {
  const bool from1965 = ends.from.system == zazozo::cs1965;
  const ops::System& other = from1965 ? ends.to : ends.from;
  const std::string otherSteps = OtherEndSteps(other);
  const std::string shift = "+proj=hgridshift +grids=" + grid;
  const std::string projection = ZoneProjection(ends.zone);
  // The other end's steps the other way: "+inv" taken away, or degrees out.
  const auto inverted = [&other](const std::string& step) {
    if (other.system == zazozo::csWgs84Geodetic) return std::string(kRadiansToDegrees);
    return step.substr(5);
  };
  // EPSG's order is the other way round at both ends.
  const std::string swap = order == AxisOrder::kEpsg ? " +step +proj=axisswap +order=2,1" : "";
  if (!from1965) {
    return "+proj=pipeline" + swap + " +step " + otherSteps + " +step " + shift + " +step " +
           projection + swap;
  }
  return "+proj=pipeline" + swap + " +step +inv " + projection + " +step " + shift + " +step " +
         inverted(otherSteps) + swap;
}

std::string CrsPairText(const PipelineEnds& ends, const std::string& grid) {
  const bool from1965 = ends.from.system == zazozo::cs1965;
  const ops::System& other = from1965 ? ends.to : ends.from;
  const std::string zone = ZoneProjection(ends.zone);
  std::string otherCrs = OtherEndSteps(other);
  if (other.system == zazozo::csWgs84Geodetic) {
    otherCrs = "+proj=longlat +ellps=GRS80";
  } else {
    otherCrs = otherCrs.substr(5) + " +units=m";  // the projection, "+inv " taken away
  }
  const std::string zoneCrs = zone + " +units=m";
  const std::string tail = " +no_defs +type=crs";
  const std::string bound = " +nadgrids=" + grid + tail;
  const std::string unshifted = " +nadgrids=@null" + tail;
  return from1965 ? zoneCrs + bound + "\n" + otherCrs + unshifted
                  : otherCrs + bound + "\n" + zoneCrs + unshifted;
}

GeodeticBox ZoneGridArea(std::int32_t zone) {
  const ops::ZoneAreaOfUse& use = ops::Zone1965AreaOfUse(zone);
  GeodeticBox box{use.south, use.west, use.north, use.east};
  namespace d = zazozo::domain;
  if (zone == 1) {
    Include(box, zone, Circle(d::kZone1OriginX, d::kZone1OriginY, d::kZone1Radius));
  } else if (zone == 5) {
    Include(box, zone, BoxEdge(d::kZone5Lower, d::kZone5Upper));
  } else {
    Include(box, zone, Circle(Frame(zone).X0, Frame(zone).Y0, kWorkingRadius));
  }
  return box;
}

namespace {

// The program's transformations of the nodes: its double engine, which
// agrees with the reference within 1 µm (a tenth of what the grid's Float32
// values keep) and is many times faster.
ops::TransformSettings GridSettings() {
  ops::TransformSettings settings;
  settings.engine = zazozo::Engine::Double;
  return settings;
}

// Nodes beyond the refinement's area, next to a node inside: within
// kContinuationCells of it.
std::vector<char> NextToInside(const std::vector<char>& inside, std::size_t rows,
                               std::size_t columns) {
  std::vector<char> next(inside.size(), 0);
  const std::size_t reach = kContinuationCells;
  for (std::size_t r = 0; r < rows; ++r) {
    for (std::size_t c = 0; c < columns; ++c) {
      if (!inside[r * columns + c]) continue;
      for (std::size_t i = r >= reach ? r - reach : 0; i <= std::min(rows - 1, r + reach); ++i) {
        for (std::size_t j = c >= reach ? c - reach : 0; j <= std::min(columns - 1, c + reach);
             ++j) {
          if (!inside[i * columns + j]) next[i * columns + j] = 1;
        }
      }
    }
  }
  return next;
}

// Runs a transformation over points whose every result is wanted; raises
// ops::Error naming the first point without one.
void RunAll(const ops::PointTransformation& transformation, std::vector<double>& a,
            std::vector<double>& b, std::vector<ops::Status>* status = nullptr) {
  const std::size_t n = a.size();
  std::vector<double> height(n, std::numeric_limits<double>::quiet_NaN()), outHeight(n);
  std::vector<ops::Status> own(n);
  std::vector<ops::Status>& state = status ? *status : own;
  state.assign(n, ops::Status::kOk);
  const std::vector<double> inA = a, inB = b;
  transformation.Run(n, inA.data(), inB.data(), height.data(), a.data(), b.data(), outHeight.data(),
                     state.data());
  for (std::size_t i = 0; i < n; ++i) {
    if (state[i] == ops::Status::kOk) continue;
    if (status && state[i] == ops::Status::kRefinementArea) continue;
    throw Error("węzeł siatki " + Number(inA[i]) + " " + Number(inB[i]) +
                " bez wyniku: " + transformation.Reason(state[i]));
  }
}

// PROJ's zone projection over plane points (X northing, Y easting) into
// Krasovsky degrees (latitude, longitude), or back.
void RunProjection(std::int32_t zone, PJ_DIRECTION direction, std::vector<double>& first,
                   std::vector<double>& second) {
  const ProjOperation projection(ZoneProjection(zone));
  const std::size_t n = first.size();
  // PROJ's order: easting or longitude first, radians.
  std::vector<double> x(n), y(n);
  for (std::size_t i = 0; i < n; ++i) {
    x[i] = direction == PJ_INV ? second[i] : second[i] / kDegreesPerRadian;
    y[i] = direction == PJ_INV ? first[i] : first[i] / kDegreesPerRadian;
  }
  const std::size_t done =
      proj_trans_generic(projection.operation, direction, x.data(), sizeof(double), n, y.data(),
                         sizeof(double), n, nullptr, 0, 0, nullptr, 0, 0);
  for (std::size_t i = 0; i < n; ++i) {
    const double a = direction == PJ_INV ? y[i] * kDegreesPerRadian : y[i];
    const double b = direction == PJ_INV ? x[i] * kDegreesPerRadian : x[i];
    if (done != n || !std::isfinite(a) || !std::isfinite(b) || x[i] == HUGE_VAL) {
      throw Error("węzeł siatki " + Number(first[i]) + " " + Number(second[i]) +
                  " poza odwzorowaniem strefy " + std::to_string(zone) + " w PROJ");
    }
    first[i] = a;
    second[i] = b;
  }
}

// The program's refined transformation between the zone and 1992 over the
// nodes (X, Y of the zone, or of 1992), in place. Beyond the refinement's
// area the nodes next to one inside take the refinement continued, the
// others the rigorous projection without refinement.
void ZoneStep(std::int32_t zone, bool into1965, std::size_t rows, std::size_t columns,
              std::vector<double>& a, std::vector<double>& b) {
  const ops::System zoneSystem{zazozo::cs1965, zone};
  const ops::System plane1992{zazozo::cs1992};
  const ops::System from = into1965 ? plane1992 : zoneSystem;
  const ops::System to = into1965 ? zoneSystem : plane1992;
  ops::TransformSettings settings = GridSettings();
  settings.refine1965 = true;
  const ops::PointTransformation refined(from, to, settings);
  settings.refine1965 = false;
  const ops::PointTransformation unrefined(from, to, settings);

  std::vector<double> refinedA = a, refinedB = b;
  std::vector<ops::Status> status;
  RunAll(refined, refinedA, refinedB, &status);
  std::vector<char> inside(status.size());
  for (std::size_t i = 0; i < status.size(); ++i) inside[i] = status[i] == ops::Status::kOk;
  const std::vector<char> next = NextToInside(inside, rows, columns);
  std::vector<std::size_t> beyond;
  for (std::size_t i = 0; i < inside.size(); ++i) {
    if (!inside[i]) beyond.push_back(i);
  }
  std::vector<double> beyondA(beyond.size()), beyondB(beyond.size());
  for (std::size_t k = 0; k < beyond.size(); ++k) {
    const std::size_t i = beyond[k];
    beyondA[k] = a[i];
    beyondB[k] = b[i];
    // Out of the zone the refinement comes first (direction 2), so it is
    // continued before the rigorous step.
    if (!into1965 && next[i]) {
      zazozo::Zone1965Refinement(beyondA[k], beyondB[k], zone, beyondA[k], beyondB[k], 2);
    }
  }
  RunAll(unrefined, beyondA, beyondB);
  for (std::size_t k = 0; k < beyond.size(); ++k) {
    const std::size_t i = beyond[k];
    if (into1965 && next[i]) {
      zazozo::Zone1965Refinement(beyondA[k], beyondB[k], zone, beyondA[k], beyondB[k], 1);
    }
    refinedA[i] = beyondA[k];
    refinedB[i] = beyondB[k];
  }
  a = std::move(refinedA);
  b = std::move(refinedB);
}

}  // namespace

ShiftGrid ComputeShiftGrid(std::int32_t zone, GridDirection direction, double spacing) {
  const GeodeticBox area = ZoneGridArea(zone);
  ShiftGrid grid;
  grid.zone = zone;
  grid.direction = direction;
  grid.spacing = spacing;
  const long north = std::lround(std::ceil(area.north / spacing)) + kMarginNodes;
  const long south = std::lround(std::floor(area.south / spacing)) - kMarginNodes;
  const long west = std::lround(std::floor(area.west / spacing)) - kMarginNodes;
  const long east = std::lround(std::ceil(area.east / spacing)) + kMarginNodes;
  grid.north = north * spacing;
  grid.west = west * spacing;
  grid.rows = static_cast<int>(north - south + 1);
  grid.columns = static_cast<int>(east - west + 1);

  const std::size_t rows = static_cast<std::size_t>(grid.rows);
  const std::size_t columns = static_cast<std::size_t>(grid.columns);
  const std::size_t count = rows * columns;
  // Nodes from their indices, so that no error builds up along a row.
  std::vector<double> latitude(count), longitude(count);
  for (std::size_t r = 0; r < rows; ++r) {
    for (std::size_t c = 0; c < columns; ++c) {
      latitude[r * columns + c] = static_cast<double>(north - static_cast<long>(r)) * spacing;
      longitude[r * columns + c] = static_cast<double>(west + static_cast<long>(c)) * spacing;
    }
  }
  // The nodes' images. Into the zone: GRS80 nodes through 1992 (the path of
  // a plane point, whose height the datum shift takes as the mean height of
  // the land) into the zone, then where PROJ's inverse of the zone's
  // projection puts them. Out of the zone: Krasovsky nodes projected by PROJ,
  // then through the program into 1992 and its GRS80 coordinates.
  std::vector<double> a = latitude, b = longitude;
  const ops::System wgs84{zazozo::csWgs84Geodetic};
  const ops::System plane1992{zazozo::cs1992};
  if (direction == GridDirection::kInto1965) {
    RunAll(ops::PointTransformation(wgs84, plane1992, GridSettings()), a, b);
    ZoneStep(zone, true, rows, columns, a, b);
    RunProjection(zone, PJ_INV, a, b);
  } else {
    RunProjection(zone, PJ_FWD, a, b);
    ZoneStep(zone, false, rows, columns, a, b);
    RunAll(ops::PointTransformation(plane1992, wgs84, GridSettings()), a, b);
  }
  grid.latitudeOffset.resize(count);
  grid.longitudeOffset.resize(count);
  for (std::size_t k = 0; k < count; ++k) {
    grid.latitudeOffset[k] = (a[k] - latitude[k]) * kSecondsPerDegree;
    grid.longitudeOffset[k] = (b[k] - longitude[k]) * kSecondsPerDegree;
  }
  return grid;
}

void WriteShiftGrid(const ShiftGrid& grid, const std::string& path) {
  gis::internal::EnsureGdal();
  const auto fail = [&path](const std::string& what) {
    throw platform::OutputError("nie można zapisać pliku \"" + path + "\": " + what +
                                gis::internal::LastGdalError());
  };
  GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("GTiff");
  if (driver == nullptr) fail("GDAL nie ma sterownika GTiff");
  // Everything in the TIFF itself: no side file beside it.
  CPLSetThreadLocalConfigOption("GDAL_PAM_ENABLED", "NO");
  CPLStringList options;
  options.SetNameValue("COMPRESS", "DEFLATE");
  options.SetNameValue("PREDICTOR", "3");
  options.SetNameValue("TILED", "YES");
  options.SetNameValue("BLOCKXSIZE", "256");
  options.SetNameValue("BLOCKYSIZE", "256");
  options.SetNameValue("INTERLEAVE", "BAND");
  CPLErrorReset();
  std::unique_ptr<GDALDataset> dataset(
      driver->Create(path.c_str(), grid.columns, grid.rows, 2, GDT_Float32, options.List()));
  if (!dataset) fail("nie można utworzyć pliku");
  // Nodes at the centres of the pixels.
  double transform[6] = {grid.west - grid.spacing / 2,
                         grid.spacing,
                         0,
                         grid.north + grid.spacing / 2,
                         0,
                         -grid.spacing};
  dataset->SetGeoTransform(transform);
  // The nodes' geodetic coordinates: GRS80 (ETRS89) into the zone, Krasovsky
  // (Pulkovo 1942(58)) out of it.
  const bool into = grid.direction == GridDirection::kInto1965;
  OGRSpatialReference nodes;
  nodes.importFromEPSG(into ? 4258 : 4179);
  dataset->SetSpatialRef(&nodes);
  dataset->SetMetadataItem("TYPE", "HORIZONTAL_OFFSET");
  dataset->SetMetadataItem("area_of_use",
                           ("Poland, 1965 zone " + std::to_string(grid.zone)).c_str());
  dataset->SetMetadataItem(
      "TIFFTAG_IMAGEDESCRIPTION",
      (std::string("arkusz: ") +
       (into ? "GRS80 (ETRF2000-PL) to Krasovsky" : "Krasovsky to GRS80 (ETRF2000-PL)") +
       " geodetic coordinates, for the refined 1965 zone " + std::to_string(grid.zone) + " (" +
       ZoneProjection(grid.zone) + ")")
          .c_str());
  const char* names[2] = {"latitude_offset", "longitude_offset"};
  const std::vector<double>* values[2] = {&grid.latitudeOffset, &grid.longitudeOffset};
  for (int b = 0; b < 2; ++b) {
    GDALRasterBand* band = dataset->GetRasterBand(b + 1);
    band->SetDescription(names[b]);
    band->SetUnitType("arc-second");
    if (b == 1) band->SetMetadataItem("positive_value", "east");
    std::vector<float> data(values[b]->begin(), values[b]->end());
    if (band->RasterIO(GF_Write, 0, 0, grid.columns, grid.rows, data.data(), grid.columns,
                       grid.rows, GDT_Float32, 0, 0) != CE_None) {
      fail(names[b]);
    }
  }
  // Closing writes the last tiles: a failure there is a failure to write.
  CPLErrorReset();
  dataset.reset();
  if (CPLGetLastErrorType() == CE_Failure || CPLGetLastErrorType() == CE_Fatal) {
    fail("zamknięcie pliku");
  }
}

std::string ExportPipeline(const ExportRequest& request) {
  const PipelineEnds ends = CheckPipelineEnds(request.from, request.to);
  const GridDirection direction =
      ends.from.system == zazozo::cs1965 ? GridDirection::kOutOf1965 : GridDirection::kInto1965;
  const std::string name = GridFileName(ends.zone, direction);
  const std::filesystem::path gridPath = std::filesystem::path(request.gridDirectory) / name;
  std::string gridInPipeline = name;
  if (request.gridPathInPipeline) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(gridPath, error);
    gridInPipeline = error ? gridPath.string() : absolute.lexically_normal().string();
  }
  const std::string pipeline =
      (request.crsPair ? CrsPairText(ends, gridInPipeline)
                       : PipelineText(ends, gridInPipeline, request.order)) +
      "\n";

  // Both outputs opened before the long computation, so a directory that
  // cannot be written is said at once.
  std::optional<platform::OutputDirectory> gridOutput;
  if (request.writeGrid) gridOutput.emplace(gridPath.string());
  platform::OutputFile pipelineOutput(request.pipelinePath);
  if (gridOutput) WriteShiftGrid(ComputeShiftGrid(ends.zone, direction), gridOutput->file());
  pipelineOutput.Write(pipeline);
  if (gridOutput) gridOutput->Commit();
  pipelineOutput.Commit();
  return gridPath.string();
}

}  // namespace projgrid
