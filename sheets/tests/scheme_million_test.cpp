// The 1:1 000 000 sheet of a 1992-system point: rows and columns by the
// packed WGS84 latitude and longitude, their edges, and the empty text
// outside the sheets M-33 to N-35.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <string>

#include "geodesy/zazozo.h"
#include "sheets/uklad65.h"

namespace uklad65 {
namespace {

constexpr double kRadiansPerDegree = std::numbers::pi / 180;
constexpr double kMillisecondsPerDegree = 3600000;

// The angle, in degrees, of a packed D.MMSS value with whole milliseconds.
double DegreesOfPacked(double packed) {
  const std::int64_t digits = std::llround(std::fabs(packed) * 1e7);  // DDDMMSSsss
  const double degrees = static_cast<double>(digits / 10000000) +
                         static_cast<double>(digits / 100000 % 100) / 60 +
                         static_cast<double>(digits % 100000) / kMillisecondsPerDegree;
  return std::copysign(degrees, packed);
}

// The 1992 coordinates of a WGS84 point. The 1992 projection itself refuses
// points more than 6 degrees from 19 E, while its inverse (through which the
// scheme reads a point) reaches every longitude: solve the inverse for the
// point by Newton's method, with derivatives taken over one metre.
void PointIn1992(double latitude, double longitude, double& x, double& y) {
  constexpr double kMetresPerDegree = 111000, kStep = 1;
  const double B = latitude * kRadiansPerDegree, L = longitude * kRadiansPerDegree;
  x = latitude * kMetresPerDegree - 5300000;
  y = 500000 + (longitude - 19) * kMetresPerDegree * std::cos(B);
  for (int pass = 0; pass < 50; ++pass) {
    double b = 0, l = 0, bx = 0, lx = 0, by = 0, ly = 0;
    zazozo::System1992ToWgs84(x, y, b, l);
    zazozo::System1992ToWgs84(x + kStep, y, bx, lx);
    zazozo::System1992ToWgs84(x, y + kStep, by, ly);
    const double a11 = (bx - b) / kStep, a12 = (by - b) / kStep;
    const double a21 = (lx - l) / kStep, a22 = (ly - l) / kStep;
    const double det = a11 * a22 - a12 * a21;
    const double dx = ((B - b) * a22 - (L - l) * a12) / det;
    const double dy = ((L - l) * a11 - (B - b) * a21) / det;
    x += dx;
    y += dy;
    if (std::fabs(dx) < 1e-7 && std::fabs(dy) < 1e-7) break;
  }
}

// A 1992 point whose packed latitude and longitude, as the transformation
// delivers them (the truncated angle plus one millisecond of arc), are exactly
// the given values: the point half a millisecond below them.
void PointWithPackedPosition(double latitude, double longitude, double& x, double& y) {
  constexpr double kHalfMillisecond = 0.5 / kMillisecondsPerDegree;
  PointIn1992(DegreesOfPacked(latitude) - kHalfMillisecond,
              DegreesOfPacked(longitude) - kHalfMillisecond, x, y);
}

struct SheetCase {
  const char* source;
  double latitude;  // packed D.MMSS, as delivered for the point
  double longitude;
  const char* expected;
};

TEST(DesignationFromPointMillion, RowsAndColumnsByPackedPosition) {
  // Source: the scheme's worked values, and its row and column rules applied by
  // hand at the edges (the outer edges are our own rule, see the README).
  const SheetCase cases[] = {
      {"worked value", 52.1345678, 21.0, "N34"},
      {"worked value", 50.3, 17.5959999, "M33"},
      {"worked value: 52.0 is still row M, 24.0 already column 35", 52.0, 24.0, "M35"},
      {"worked value", 54.2, 24.0000001, "N35"},
      {"edge: 18.0 is column 34", 50.0, 18.0, "M34"},
      {"edge: one millisecond above 52.0 is row N", 52.0000001, 23.5959999, "N34"},
      {"south edge: 48.0 lies below 48 N", 48.0, 21.0, ""},
      {"south edge: a point on 48 N is row M", 48.0000001, 21.0, "M34"},
      {"north edge: a point just below 56 N is row N", 56.0, 21.0, "N34"},
      {"north edge: a point on 56 N is beyond N", 56.0000001, 21.0, ""},
      {"west edge: 12.0 is column 33", 50.0, 12.0, "M33"},
      {"west edge: below 12.0 is beyond 33", 50.0, 11.5959999, ""},
      {"east edge: below 30.0 is column 35", 54.0, 29.5959999, "N35"},
      {"east edge: 30.0 is beyond 35", 54.0, 30.0, ""},
      {"far south", 45.0, 19.0, ""},
      {"far north", 60.0, 19.0, ""},
      {"far west", 52.0, 5.0, ""},
      {"far east", 52.0, 35.0, ""},
  };
  for (const SheetCase& c : cases) {
    SCOPED_TRACE(std::string(c.source) + " " + std::to_string(c.latitude) + " " +
                 std::to_string(c.longitude));
    double x = 0, y = 0;
    PointWithPackedPosition(c.latitude, c.longitude, x, y);
    // The point really has the packed position the row is about.
    double latitude = 0, longitude = 0, height = 0;
    zazozo::TransformCoordinates(zazozo::cs1992, zazozo::csWgs84Geodetic, 0, x, y, 0, 0, 0, 0,
                                 false, latitude, longitude, height);
    ASSERT_NEAR(latitude, c.latitude, 1e-12);
    ASSERT_NEAR(longitude, c.longitude, 1e-12);

    EXPECT_EQ(DesignationFromPointMillion(500, x, y), c.expected);
  }
}

TEST(DesignationFromPointMillion, IgnoresTheScaleAndIsReachedThroughTheDispatcher) {
  double x = 0, y = 0;
  PointIn1992(52.2, 21.0, x, y);
  EXPECT_EQ(DesignationFromPointMillion(500, x, y), "N34");
  EXPECT_EQ(DesignationFromPointMillion(100000, x, y), "N34");
  EXPECT_EQ(DesignationFromPoint(6, 500, x, y), "N34");
}

TEST(DesignationFromPointMillion, NoPointGivesTheEmptyText) {
  constexpr double kNotANumber = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(DesignationFromPointMillion(500, kNotANumber, 500000), "");
  EXPECT_EQ(DesignationFromPointMillion(500, 400000, kNotANumber), "");
}

}  // namespace
}  // namespace uklad65
