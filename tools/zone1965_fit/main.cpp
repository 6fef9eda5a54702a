// zone1965_fit GEODESY_DIR DOCS_DIR
// Fits the 1965 zones' polynomial and refinement coefficients, writes the
// table sources into GEODESY_DIR, and the accuracy report and the pictures of
// the refinement fields (PPM) into DOCS_DIR. Run it through regenerate.sh.
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/zone1965_fit/elementary.h"
#include "tools/zone1965_fit/field_picture.h"
#include "tools/zone1965_fit/polynomial_fit.h"
#include "tools/zone1965_fit/refinement_fit.h"
#include "tools/zone1965_fit/table_writer.h"
#include "tools/zone1965_fit/zones.h"

namespace zone1965_fit {
namespace {
// Grid spacings (metres): the polynomial fit, the refinement fit, and the
// measurement of the results.
constexpr long double kPolynomialSpacing = 4000;
// The refinement fit uses a sparser grid than the polynomial fit, and the results are measured on
// a finer grid than either.
constexpr long double kRefinementSpacing = 8000;
constexpr long double kCheckSpacing = 2000;
// Radii about the origin (metres) of the figures reported.
constexpr long double kNear = 50000;
constexpr long double kInner = 100000;

long double Distance(PlanePoint a, PlanePoint b) {
  // Distance in the plane, in metres.
  return elementary::Hypot(a.X - b.X, a.Y - b.Y);
}

// Largest value within kNear and kInner of the origin and over the working area.
struct Maxima {
  // All three maxima start at zero. With fmax, a NaN value leaves a maximum unchanged.
  long double near = 0, inner = 0, all = 0;
  void Add(long double value, long double distance) {
    all = std::fmax(all, value);
    // The radii nest: a value at 40 km counts toward near, inner and all; one at 150 km counts
    // only toward all.
    if (distance <= kInner) inner = std::fmax(inner, value);
    if (distance <= kNear) near = std::fmax(near, value);
  }
};

std::string Millimetres(long double metres) {
  char text[32];
  // Three decimals of millimetres, for example 0.0042 m printed as "4.200".
  std::snprintf(text, sizeof text, "%.3Lf", metres * 1000);
  return text;
}

std::string Metres(long double metres) {
  char text[32];
  // Three decimals of metres, that is, millimetre resolution.
  std::snprintf(text, sizeof text, "%.3Lf", metres);
  return text;
}

struct ZoneReport {
  // forward and inverse hold the polynomial errors. field holds the size of the direction-1 shift,
  // undo how far direction 2 misses reversing direction 1, and round_trip the error after the full
  // refined inverse and then forward.
  Maxima forward, inverse, field, undo, round_trip;
  // This starts at infinity so the first sample sets it. With field.all, it gives the field's
  // range in the report.
  long double smallest_field = INFINITY;
  std::vector<std::string> refined_points;
};

ZoneReport Measure(const Zone& zone, const ZonePolynomials& polynomials,
                   const ZoneRefinement& refinement) {
  ZoneReport report;
  // Each sample pairs a geodetic point with s.plane, the plane point every error here is measured
  // against.
  for (const Sample& s : SampleWorkingArea(zone, kCheckSpacing)) {
    const long double d = zone.DistanceFromOrigin(s.plane);
    report.forward.Add(Distance(EvaluateForward(zone, polynomials.forward, s.geodetic), s.plane),
                       d);
    const GeodeticPoint back = EvaluateInverse(zone, polynomials.inverse, s.plane);
    // The inverse error is taken in the plane: the polynomial's geodetic result is projected
    // rigorously and compared with the start, giving metres rather than angles.
    report.inverse.Add(Distance(Project(zone.projection, back), s.plane), d);
    const PlanePoint refined = EvaluateRefinement(refinement.direction1, s.plane);
    report.field.Add(Distance(refined, s.plane), d);
    report.smallest_field = std::fmin(report.smallest_field, Distance(refined, s.plane));
    // Direction 2 applied to the direction-1 image should return the starting point. This records
    // how far it lands from it.
    report.undo.Add(Distance(EvaluateRefinement(refinement.direction2, refined), s.plane), d);
    // The plane point through both operations with refinement: back to
    // geodetic, then forward again.
    const GeodeticPoint g = EvaluateInverse(zone, polynomials.inverse,
                                            EvaluateRefinement(refinement.direction2, s.plane));
    // This figure combines the errors of four evaluations: direction 2, the inverse polynomial,
    // the forward polynomial and direction 1.
    const PlanePoint again =
        EvaluateRefinement(refinement.direction1, EvaluateForward(zone, polynomials.forward, g));
    report.round_trip.Add(Distance(again, s.plane), d);
  }
  for (const RefinedPoint& p : kRefinedPoints) {
    // kRefinedPoints holds points of every zone, and only this zone's points are checked.
    if (p.zone != zone.number) continue;
    // The published geodetic coordinates, in arc seconds, are converted to radians (latitude
    // first), run through the forward polynomial and direction 1, then compared with the published
    // refined X and Y.
    const PlanePoint refined = EvaluateRefinement(
        refinement.direction1, EvaluateForward(zone, polynomials.forward,
                                               {p.latitude_seconds / SecondsPerRadian(),
                                                p.longitude_seconds / SecondsPerRadian()}));
    report.refined_points.push_back(Millimetres(Distance(refined, {p.refined_X, p.refined_Y})));
  }
  return report;
}

// Builds the Markdown report as two tables, one row per zone, numbered from 1.
std::string Report(const std::array<ZoneReport, kZoneCount>& reports) {
  std::ostringstream out;
  out << "# Accuracy of the 1965 zone tables\n\n"
         "Written by tools/zone1965_fit/regenerate.sh. Measured on a 2 km grid over each zone's\n"
         "working area (a disc of 200 km about the origin in zones 1 to 4; eastings 77 to 397 km,\n"
         "northings 700 to 1100 km in zone 5), in the order of operations of the library.\n\n"
         "## Polynomials against the rigorous projection (largest error, mm)\n\n"
         "Forward: distance between the polynomial's point and the projection's. Inverse:\n"
         "distance between the plane point and the projection of the polynomial's result.\n\n"
         "| zone | forward, 100 km | forward, working area | inverse, 100 km | inverse, working "
         "area |\n|---|---|---|---|---|\n";
  for (int z = 0; z < kZoneCount; ++z) {
    const ZoneReport& r = reports[z];
    out << "| " << z + 1 << " | " << Millimetres(r.forward.inner) << " | "
        << Millimetres(r.forward.all) << " | " << Millimetres(r.inverse.inner) << " | "
        << Millimetres(r.inverse.all) << " |\n";
  }
  out << "\n## Refinement\n\n"
         "Field: size of refined minus input (direction 1), metres. Undo: distance from a point\n"
         "to direction 2 of its direction-1 image, mm. Round trip: a plane point through the\n"
         "inverse and the forward operation, both refined, mm. Refined points: distance from\n"
         "the published refined coordinates, mm.\n\n"
         "| zone | field, working area | field, 100 km (max) | undo, 100 km | undo, working area | "
         "round trip, 50 km | round trip, 100 km | refined points |\n"
         "|---|---|---|---|---|---|---|---|\n";
  for (int z = 0; z < kZoneCount; ++z) {
    const ZoneReport& r = reports[z];
    std::string points;
    // Distances are joined with ", ", and a zone with no published points shows "none".
    for (const std::string& p : r.refined_points) points += (points.empty() ? "" : ", ") + p;
    // The field column shows the range from the smallest to the largest field size over the
    // working area.
    out << "| " << z + 1 << " | " << Metres(r.smallest_field) << " to " << Metres(r.field.all)
        << " | " << Metres(r.field.inner) << " | " << Millimetres(r.undo.inner) << " | "
        << Millimetres(r.undo.all) << " | " << Millimetres(r.round_trip.near) << " | "
        << Millimetres(r.round_trip.inner) << " | " << (points.empty() ? "none" : points) << " |\n";
  }
  return out.str();
}
}  // namespace
}  // namespace zone1965_fit

int main(int argc, char** argv) {
  using namespace zone1965_fit;
  // A wrong argument count exits with 2 before anything is fitted or written.
  if (argc != 3) {
    std::cerr << "usage: zone1965_fit GEODESY_DIR DOCS_DIR\n";
    return 2;
  }
  const std::string geodesy = argv[1], docs = argv[2];
  std::array<ZonePolynomials, kZoneCount> polynomials;
  std::array<ZoneRefinement, kZoneCount> refinements;
  std::array<ZoneReport, kZoneCount> reports;
  // Zones are numbered from 1 and stored at number - 1. The polynomials must come first, because
  // the refinement fit takes the zone's forward polynomial and the measurement and picture use
  // both results.
  for (int number = 1; number <= kZoneCount; ++number) {
    const Zone zone = MakeZone(number);
    polynomials[number - 1] = FitZonePolynomials(zone, SampleWorkingArea(zone, kPolynomialSpacing));
    refinements[number - 1] = FitRefinement(zone, SampleWorkingArea(zone, kRefinementSpacing),
                                            polynomials[number - 1].forward);
    reports[number - 1] = Measure(zone, polynomials[number - 1], refinements[number - 1]);
    WriteFieldPicture(zone, refinements[number - 1].direction1,
                      docs + "/zone1965_field_zone" + std::to_string(number) + ".ppm");
    std::cerr << "zone " << number << " done\n";
  }
  // The table sources are written only after every zone has been fitted. An exception in any zone
  // leaves them unwritten, though earlier zones' pictures are already on disk.
  WritePolynomialTables(polynomials, geodesy + "/zone1965_polynomials.cpp");
  WriteRefinementTables(refinements, geodesy + "/zone1965_refinement_tables.cpp");
  const std::string report = Report(reports);
  // Binary mode keeps "\n" line ends on every platform. The same text also goes to standard
  // output.
  std::ofstream(docs + "/zone1965_accuracy.md", std::ios::binary) << report;
  std::cout << report;
  return 0;
}
