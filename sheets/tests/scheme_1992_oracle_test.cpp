// The 1992 sheet scheme in the 1992 plane against PROJ, an independent
// implementation of the same transverse Mercator: corners and outline points of
// random sheets at every scale over the 1992 area within 0.1 mm, and the
// encoding of plane points agreeing with PROJ's inverse wherever that is not
// within a tenth of a millimetre of a sheet edge.
#include <gtest/gtest.h>
#include <proj.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "sheets/sheet1992.h"

namespace uklad65 {
namespace {

// PROJ's transverse Mercator is exact to nanometres; 0.1 mm leaves room for
// nothing but a fault of ours.
constexpr double kTolerance = 0.1e-3;

// The 1992 system as PROJ defines it: degrees in (converted to radians),
// metres out, easting first.
class Proj1992 {
 public:
  Proj1992()
      : pj_(proj_create(PJ_DEFAULT_CTX,
                        "+proj=tmerc +lat_0=0 +lon_0=19 +k=0.9993 +x_0=500000 +y_0=-5300000 "
                        "+ellps=GRS80 +units=m"),
            &proj_destroy) {}
  bool ok() const { return pj_ != nullptr; }
  PlanePoint1992 Forward(double latitude, double longitude) const {
    const PJ_COORD c = proj_trans(pj_.get(), PJ_FWD,
                                  proj_coord(proj_torad(longitude), proj_torad(latitude), 0, 0));
    return {c.xy.y, c.xy.x};
  }
  // Latitude and longitude in degrees.
  std::pair<double, double> Inverse(const PlanePoint1992& p) const {
    const PJ_COORD c = proj_trans(pj_.get(), PJ_INV, proj_coord(p.Y, p.X, 0, 0));
    return {proj_todeg(c.lp.phi), proj_todeg(c.lp.lam)};
  }

 private:
  std::unique_ptr<PJ, decltype(&proj_destroy)> pj_;
};

// A random sheet of a scale over the 1992 area (13° to 25° E, 44° to 60° N).
Sheet1992 RandomSheet(std::mt19937_64& g, std::int32_t scale) {
  std::uniform_real_distribution<double> latitude(44, 60), longitude(13.001, 24.999);
  for (;;) {
    const std::optional<Sheet1992> sheet = SheetFromGeodetic1992(scale, latitude(g), longitude(g));
    if (sheet && InArea1992(*sheet)) return *sheet;
  }
}

TEST(Scheme1992Oracle, CornersAndOutlinesAgreeWithProj) {
  const Proj1992 proj;
  ASSERT_TRUE(proj.ok());
  std::mt19937_64 g(1992);
  for (std::int32_t scale : kScales1992) {
    for (int n = 0; n < 40; ++n) {
      const Sheet1992 sheet = RandomSheet(g, scale);
      SCOPED_TRACE(sheet.designation);
      const std::optional<std::array<PlanePoint1992, 4>> corners = Corners1992(sheet);
      ASSERT_TRUE(corners.has_value());
      const double geodetic[4][2] = {{sheet.south, sheet.west},
                                     {sheet.south, sheet.east},
                                     {sheet.north, sheet.east},
                                     {sheet.north, sheet.west}};
      for (int k = 0; k < 4; ++k) {
        const PlanePoint1992 expected = proj.Forward(geodetic[k][0], geodetic[k][1]);
        EXPECT_NEAR((*corners)[k].X, expected.X, kTolerance) << "corner " << k;
        EXPECT_NEAR((*corners)[k].Y, expected.Y, kTolerance) << "corner " << k;
      }
      // Outline points lie on the sheet's edges: PROJ takes each back to a
      // point on one of the four lines, within the sheet's span.
      const std::vector<PlanePoint1992> ring = Outline1992(sheet, 2000);
      for (const PlanePoint1992& p : ring) {
        const auto [latitude, longitude] = proj.Inverse(p);
        constexpr double kDegrees = 1e-9;  // about 0.1 mm
        const bool on_parallel = (std::fabs(latitude - sheet.south) < kDegrees ||
                                  std::fabs(latitude - sheet.north) < kDegrees) &&
                                 longitude > sheet.west - kDegrees &&
                                 longitude < sheet.east + kDegrees;
        const bool on_meridian = (std::fabs(longitude - sheet.west) < kDegrees ||
                                  std::fabs(longitude - sheet.east) < kDegrees) &&
                                 latitude > sheet.south - kDegrees &&
                                 latitude < sheet.north + kDegrees;
        ASSERT_TRUE(on_parallel || on_meridian) << latitude << ", " << longitude;
      }
    }
  }
}

TEST(Scheme1992Oracle, PlanePointsEncodeAsProjPlacesThem) {
  const Proj1992 proj;
  ASSERT_TRUE(proj.ok());
  std::mt19937_64 g(65);
  // Over Poland and a margin, in the 1992 plane.
  std::uniform_real_distribution<double> X(100000, 820000), Y(120000, 900000);
  int compared = 0;
  for (int n = 0; n < 2000; ++n) {
    const PlanePoint1992 p{X(g), Y(g)};
    const auto [latitude, longitude] = proj.Inverse(p);
    // Beyond 6° from 19° E the point is outside the 1992 area: no sheet.
    constexpr double kDegrees = 1e-9;  // about 0.1 mm
    const double from_central = std::fabs(longitude - 19);
    if (from_central > 6 + kDegrees) {
      EXPECT_EQ(DesignationFromPoint1992(100000, p.X, p.Y), "") << p.X << ", " << p.Y;
      continue;
    }
    if (from_central > 6 - kDegrees) continue;
    for (std::int32_t scale : kScales1992) {
      const std::optional<Sheet1992> sheet = SheetFromGeodetic1992(scale, latitude, longitude);
      ASSERT_TRUE(sheet.has_value());
      // A point within about 0.1 mm of an edge may fall either side.
      if (std::fabs(latitude - sheet->south) < kDegrees ||
          std::fabs(latitude - sheet->north) < kDegrees ||
          std::fabs(longitude - sheet->west) < kDegrees ||
          std::fabs(longitude - sheet->east) < kDegrees) {
        continue;
      }
      ASSERT_EQ(DesignationFromPoint1992(scale, p.X, p.Y), sheet->designation)
          << p.X << ", " << p.Y;
      ++compared;
    }
  }
  EXPECT_GT(compared, 10000);  // most points were compared, not skipped
}

}  // namespace
}  // namespace uklad65
