// The refined 1965 transformation for PROJ: a pipeline between a 1965 zone and
// 1992, 2000:5..8 or WGS84 (GRS80 geodetic degrees), and the horizontal shift
// grid (GeoTIFF, PROJ's hgridshift) it reads.
//
// The pipeline takes the other system to GRS80 geodetic coordinates with
// PROJ's own steps (the inverse transverse Mercator of 1992 or 2000, nothing
// for WGS84), shifts them by the grid to Krasovsky geodetic coordinates, and
// projects them with the zone's rigorous projection as PROJ writes it (sterea
// in zones 1 to 4, tmerc in zone 5, on Krasovsky's ellipsoid). Each node of
// the grid (latitude, longitude on GRS80) holds the shift to the position that
// PROJ's inverse of that projection gives for the node's refined 1965
// coordinates by ops::PointTransformation: PROJ gives the program's result at
// the nodes, and between them by bilinear interpolation.
//
// Out of the zone the pipeline runs PROJ's inverse of the projection, a grid
// of its own (Krasovsky nodes, each shifted to the GRS80 position the
// program's own reverse transformation gives for the node's projected
// coordinates) and the other end's steps. The first grid inverted
// (hgridshift +inv) would give the exact inverse of the forward
// transformation, but the program's two directions differ by up to 8 cm at
// the far corners of the zones' areas (its zone polynomials' inverse is
// accurate to 7.5 mm over the working area), so each direction has its grid.
//
// Coordinates in the pipeline are by default in the order GIS use: easting,
// northing in the planes, longitude, latitude in degrees (AxisOrder).
//
// The nodes' refined coordinates follow the path of a plane point (GRS80
// through 1992 into the zone), whose datum shift takes the mean height of the
// land; the program's WGS84 path ignores the height and differs by up to
// 3.7 mm, which the WGS84 pipelines keep.
//
// The grid covers the zone's area (ZoneGridArea) with a margin. A node
// beyond the refinement's area (zone 1 past 215 km from its origin, zone 5
// outside its tables' box) where the program refuses a refined point holds
// the refinement's continuation when it is within two cells of a node inside
// (so the cells across the edge give the refined result inside), else the
// rigorous projection without refinement (what --refine-beyond=projection
// gives).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "operations/systems.h"

namespace projgrid {

using Error = ops::Error;

// Distance between the grid's nodes, degrees of latitude and of longitude:
// chosen from the measured error of the interpolation (docs/proj.md).
inline constexpr double kNodeSpacing = 1.0 / 60;  // 1 arc-minute
// Nodes beyond the zone's area on every side.
inline constexpr int kMarginNodes = 3;

// The two systems of a pipeline: one a 1965 zone, the other 1992, 2000:5..8
// or wgs84 (EPSG codes accepted). Raises ops::Error with a Polish text for
// any other pair.
struct PipelineEnds {
  ops::System from;
  ops::System to;
  std::int32_t zone = 0;  // the 1965 zone of either end
};
PipelineEnds CheckPipelineEnds(const ops::System& from, const ops::System& to);

// Into a zone (nodes on GRS80, shifts to Krasovsky) or out of it (nodes on
// Krasovsky, shifts to GRS80).
enum class GridDirection { kInto1965, kOutOf1965 };

// The file name of a zone's grid: arkusz_1965_N.tif into the zone,
// arkusz_1965_N_inv.tif out of it.
std::string GridFileName(std::int32_t zone, GridDirection direction);

// PROJ's definition of the zone's rigorous projection from the zone's
// parameters in the geodetic library (centre, false origin, scale), on
// Krasovsky's ellipsoid.
std::string ZoneProjection(std::int32_t zone);

// PROJ's steps of the other end (1992, 2000:5..8, wgs84) from its plane or
// degrees to GRS80 geodetic radians, forward.
std::string OtherEndSteps(const ops::System& other);

// The order of the coordinates the pipeline takes and gives: GIS order
// (easting, northing; longitude, latitude), or EPSG's order of these systems
// (northing, easting; latitude, longitude), the program's own order, which
// ogr2ogr -ct follows for layers whose CRS is an EPSG code.
enum class AxisOrder { kGis, kEpsg };

// The pipeline text; `grid` is what +grids= names (a file name for PROJ_DATA,
// or a path).
std::string PipelineText(const PipelineEnds& ends, const std::string& grid,
                         AxisOrder order = AxisOrder::kGis);

// The same transformation as two CRSs for software that takes CRSs but no
// pipeline (PostGIS 3.3's ST_Transform(geom, from_proj, to_proj)): the
// source bound to WGS84 by the grid (+nadgrids), the target by no shift
// (+nadgrids=@null), so that PROJ's route between them is the pipeline's
// (GIS order). Two lines, source first.
std::string CrsPairText(const PipelineEnds& ends, const std::string& grid);

// The area the grid covers, GRS80 degrees: the bounding box of the zone's area
// of use (EPSG's) and of the refinement's area (zone 1: 215 km about the
// origin; zone 5: the tables' box; zones 2 to 4, whose refinement holds
// everywhere: the tables' working area, 200 km about the origin).
struct GeodeticBox {
  double south, west, north, east;
};
GeodeticBox ZoneGridArea(std::int32_t zone);

// A shift grid: nodes from the north-west corner, row by row southward, each
// row west to east; offsets in arc-seconds (into the zone Krasovsky minus
// GRS80, out of it the reverse), longitude positive east.
struct ShiftGrid {
  std::int32_t zone = 0;
  GridDirection direction = GridDirection::kInto1965;
  double north = 0, west = 0;  // the first node, degrees
  double spacing = 0;          // degrees
  int rows = 0, columns = 0;
  std::vector<double> latitudeOffset;
  std::vector<double> longitudeOffset;
};

// The grid of a zone over ZoneGridArea with kMarginNodes about it. Raises
// ops::Error where PROJ cannot be set up or a node has no result.
ShiftGrid ComputeShiftGrid(std::int32_t zone, GridDirection direction,
                           double spacing = kNodeSpacing);

// Writes the grid through GDAL as a GeoTIFF in PROJ's format (bands
// latitude_offset and longitude_offset, arc-seconds, Float32) to `path` as
// it is (the caller makes it safe). Raises platform::OutputError.
void WriteShiftGrid(const ShiftGrid& grid, const std::string& path);

// What ExportPipeline writes.
struct ExportRequest {
  ops::System from, to;
  std::string gridDirectory = ".";  // where the grid goes
  std::string pipelinePath;         // "" or "-": standard output
  bool gridPathInPipeline = false;  // +grids= with the grid's absolute path
  AxisOrder order = AxisOrder::kGis;
  bool crsPair = false;   // CrsPairText in place of the pipeline
  bool writeGrid = true;  // false: the pipeline alone (its grid written before)
};
// Checks the pair, computes the grid and writes it into the directory and the
// pipeline (one line) to its output, each under a temporary name until
// complete. Raises ops::Error for the pair and platform::OutputError for
// files that cannot be written. Returns the grid's path.
std::string ExportPipeline(const ExportRequest& request);

}  // namespace projgrid
