// Sheet outlines taken into other systems against PROJ's transformation of
// many points along each true edge: every such point lies within 1 cm of the
// densified outline. PROJ 9.1.1 pipelines, written from the systems'
// definitions (the 1965 zone as its rigorous projection, our Refine left out).
#include <gtest/gtest.h>
#include <proj.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "geodesy/zazozo.h"
#include "gis/sheet_gis.h"

namespace gis {
namespace {

// Points of the true edge per polygon segment, so that no bulge between
// vertices goes unseen.
constexpr int kSamplesPerSegment = 16;
// How far the nearest segment is looked for around the last one (segments).
constexpr std::size_t kBehind = 4, kAhead = 64;
constexpr double kDegreesPerRadian = 57.295779513082320876798;
// Ground metres per degree of latitude, for distances between geodetic points
// (the meridian radius varies by less than 0.2 % across Poland, 0.02 mm here).
constexpr double kMetresPerDegree = 111300;

class ProjOperation {
 public:
  explicit ProjOperation(const std::string& definition)
      : pj_(proj_create(PJ_DEFAULT_CTX, definition.c_str()), &proj_destroy) {
    EXPECT_NE(pj_.get(), nullptr) << definition;
  }
  // PROJ's order: easting first (or longitude in degrees for geodetic output).
  PJ_COORD Forward(double e, double n) const {
    return proj_trans(pj_.get(), PJ_FWD, proj_coord(e, n, 0, 0));
  }

 private:
  std::unique_ptr<PJ, decltype(&proj_destroy)> pj_;
};

struct OracleCase {
  const char* name;
  Scheme scheme;
  const char* designation;
  const char* target;    // our system name
  std::string pipeline;  // plane (E, N) of the sheet's system -> the target
  bool geodeticOutput;   // the pipeline ends in degrees (longitude, latitude)
  bool refine;
};

const std::string kHelmertKrasovskyToWgs84 =
    "+step +proj=cart +ellps=krass +step +proj=helmert +x=33.4297 +y=-146.5746 +z=-76.2865 "
    "+s=-0.840767 +rx=0.358671 +ry=0.052834 +rz=-0.843542 +convention=coordinate_frame "
    "+step +inv +proj=cart +ellps=WGS84 ";

std::string Tmerc2000(int meridian) {
  return "+proj=tmerc +lat_0=0 +lon_0=" + std::to_string(meridian) +
         " +k=0.999923 +x_0=" + std::to_string(meridian / 3 * 1000000 + 500000) +
         " +y_0=0 +ellps=GRS80 ";
}
const std::string kTmerc1992 =
    "+proj=tmerc +lat_0=0 +lon_0=19 +k=0.9993 +x_0=500000 +y_0=-5300000 +ellps=GRS80 ";
// The 1965 zone 3 as a double stereographic projection on the Krasovsky ellipsoid.
const std::string kSterea1965Zone3 =
    "+proj=sterea +lat_0=53.5833333333333 +lon_0=17.0083333333333 +k=0.9998 +x_0=3501000 "
    "+y_0=5999000 +ellps=krass ";
const std::string kSterea1965Zone1 =
    "+proj=sterea +lat_0=50.625 +lon_0=21.0833333333333 +k=0.9998 +x_0=4637000 +y_0=5467000 "
    "+ellps=krass ";

const OracleCase kCases[] = {
    {"2000 zone 7 1:10 000 to 1992", Scheme::k2000, "7.209.22", "1992",
     "+proj=pipeline +step +inv " + Tmerc2000(21) + "+step " + kTmerc1992, false, true},
    {"2000 zone 5 1:10 000 far west to 1992", Scheme::k2000, "5.210.10", "1992",
     "+proj=pipeline +step +inv " + Tmerc2000(15) + "+step " + kTmerc1992, false, true},
    {"2000 zone 8 1:10 000 to WGS84", Scheme::k2000, "8.150.10", "wgs84",
     "+proj=pipeline +step +inv " + Tmerc2000(24) +
         "+step +proj=unitconvert +xy_in=rad +xy_out=deg",
     true, true},
    {"1965 zone 3 1:100 000 unrefined to 2000 zone 6", Scheme::k1965, "343", "2000:6",
     "+proj=pipeline +step +inv " + kSterea1965Zone3 + kHelmertKrasovskyToWgs84 + "+step " +
         Tmerc2000(18),
     false, false},
    // A 1992 sheet's own system is GRS80 latitude and longitude (the pipeline
    // takes degrees); its edges are parallels and meridians.
    {"1992 1:100 000 to the 1992 plane", Scheme::k1992, "N-34-130", "1992",
     "+proj=pipeline +step +proj=unitconvert +xy_in=deg +xy_out=rad +step " + kTmerc1992, false,
     true},
    {"1992 1:1 000 000 to the 1992 plane", Scheme::k1992, "M-34", "1992",
     "+proj=pipeline +step +proj=unitconvert +xy_in=deg +xy_out=rad +step " + kTmerc1992, false,
     true},
    {"1992 1:25 000 to 2000 zone 7", Scheme::k1992, "M-34-87-C-b", "2000:7",
     "+proj=pipeline +step +proj=unitconvert +xy_in=deg +xy_out=rad +step " + Tmerc2000(21), false,
     true},
    {"1965 zone 1 1:50 000 unrefined to 2000 zone 7", Scheme::k1965, "156.1", "2000:7",
     "+proj=pipeline +step +inv " + kSterea1965Zone1 + kHelmertKrasovskyToWgs84 + "+step " +
         Tmerc2000(21),
     false, false},
};

// Distance in metres from point p to the segment u-v (coordinates already metric).
double SegmentDistance(double px, double py, double ux, double uy, double vx, double vy) {
  const double dx = vx - ux, dy = vy - uy;
  const double length2 = dx * dx + dy * dy;
  double t = length2 > 0 ? ((px - ux) * dx + (py - uy) * dy) / length2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(px - (ux + t * dx), py - (uy + t * dy));
}

class OutlineOracle : public testing::TestWithParam<OracleCase> {};

TEST_P(OutlineOracle, TrueEdgeWithinOneCentimetreOfTheOutline) {
  const OracleCase& c = GetParam();
  const Sheet sheet = SheetOrThrow(c.scheme, c.designation);
  const CoordRef target = *ParseCoordRef(c.target);
  TransformOptions options;
  options.refine1965 = c.refine;
  const std::vector<Point> outline = Outline(sheet, target, options);
  const ProjOperation proj(c.pipeline);

  // Metric coordinates of a target point: metres, geodetic ones scaled at the sheet.
  const double cosine = std::cos(outline.front().a / kDegreesPerRadian);
  auto metric = [&](double a, double b, double& x, double& y) {
    if (c.geodeticOutput) {
      x = a * kMetresPerDegree;
      y = b * kMetresPerDegree * cosine;
    } else {
      x = a;
      y = b;
    }
  };
  const double corners[5][2] = {{sheet.xmin, sheet.ymin},
                                {sheet.xmin, sheet.ymax},
                                {sheet.xmax, sheet.ymax},
                                {sheet.xmax, sheet.ymin},
                                {sheet.xmin, sheet.ymin}};
  const int samples = kSamplesPerSegment * static_cast<int>(outline.size());
  double worst = 0;
  std::size_t hint = 0, best = 0;
  for (int edge = 0; edge < 4; ++edge) {
    for (int i = 0; i <= samples; ++i) {
      const double t = static_cast<double>(i) / samples;
      const double X = corners[edge][0] + (corners[edge + 1][0] - corners[edge][0]) * t;
      const double Y = corners[edge][1] + (corners[edge + 1][1] - corners[edge][1]) * t;
      const PJ_COORD q = proj.Forward(Y, X);
      double px = 0, py = 0;
      metric(q.xy.y, q.xy.x, px, py);
      // The samples run along the outline in order: look for the nearest
      // segment just behind and ahead of the last one found.
      double nearest = INFINITY;
      // The ring is closed: the segment after the last is the first.
      const std::size_t segments = outline.size() - 1;
      for (std::size_t step = 0; step <= kBehind + kAhead; ++step) {
        const std::size_t k = (hint + segments - kBehind + step) % segments;
        double ux = 0, uy = 0, vx = 0, vy = 0;
        metric(outline[k].a, outline[k].b, ux, uy);
        metric(outline[k + 1].a, outline[k + 1].b, vx, vy);
        const double d = SegmentDistance(px, py, ux, uy, vx, vy);
        if (d < nearest) {
          nearest = d;
          best = k;
        }
      }
      hint = best;
      worst = std::max(worst, nearest);
    }
  }
  EXPECT_LE(worst, kOutlineTolerance) << c.name << ", " << outline.size() << " vertices";
  RecordProperty("largest_distance_um", static_cast<int>(worst * 1e6));
  RecordProperty("vertices", static_cast<int>(outline.size()));
  // The bound is met by densifying, not by luck: a long edge needs vertices.
  EXPECT_GT(outline.size(), 5u) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Pairs, OutlineOracle, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<OracleCase>& info) {
                           std::string name = info.param.name;
                           for (char& ch : name) {
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           }
                           return name;
                         });

}  // namespace
}  // namespace gis
