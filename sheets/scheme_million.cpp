// The international 1:1 000 000 sheet of a 1992-system point: the row letter
// ("M" or "N", 4-degree bands of latitude) and the column number ("33" to
// "35", 6-degree bands of longitude) of the sheets that cover Poland, M-33 to
// N-35, read from the point's WGS84 latitude and longitude.
#include <cstdint>
#include <string>

#include "geodesy/zazozo.h"
#include "sheets/uklad65.h"

namespace uklad65 {
namespace {

// Edges of the sheets M-33 to N-35, as packed D.MMSS values like the
// router's output. Packed values are compared directly: for whole degrees
// their order is that of the angles.
constexpr double kSouthEdge = 48.0;
constexpr double kRowEdge = 52.0;  // between rows M and N
constexpr double kNorthEdge = 56.0;
constexpr double kWestEdge = 12.0;
constexpr double kColumn34Edge = 18.0;
constexpr double kColumn35Edge = 24.0;
constexpr double kEastEdge = 30.0;

// The router's packed output lies up to one millisecond of arc above the
// angle; the outer edges are compared the same way as the inner ones, so a
// point on 56 N or 30 E belongs to the sheet beyond, as one on 52 N belongs
// to row N and one on 24 E to column 35.
bool OnCoveredSheets(double latitude, double longitude) {
  return latitude > kSouthEdge && latitude <= kNorthEdge && longitude >= kWestEdge &&
         longitude < kEastEdge;
}

}  // namespace

std::string DesignationFromPointMillion(std::int32_t /*Scale*/, double X, double Y) {
  double latitude = 0.0, longitude = 0.0, height = 0.0;
  zazozo::TransformCoordinates(zazozo::cs1992, zazozo::csWgs84Geodetic, 0, X, Y, 0.0, 0.0, 0.0, 0,
                               false, latitude, longitude, height);
  // The scheme names only the sheets over Poland: a point outside them (or no
  // point at all) cannot be encoded, rather than given a sheet that does not
  // hold it.
  if (!OnCoveredSheets(latitude, longitude)) return {};
  std::string designation = latitude > kRowEdge ? "N" : "M";
  if (longitude < kColumn34Edge) {
    designation += "33";
  } else if (longitude < kColumn35Edge) {
    designation += "34";
  } else {
    designation += "35";
  }
  return designation;
}

}  // namespace uklad65
