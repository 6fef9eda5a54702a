// Batch forms of the geodetic library's operations: the same operations over
// arrays of points, one array per coordinate (structure of arrays). A batch
// carries independent points side by side, eight at a time in the 1992 and
// 2000 projections (phase by phase) and in the two foot-point iterations (pass
// by pass), so that the processor overlaps their chains of dependent
// extended-precision operations; it is the form to call for files and arrays
// of points.
//
// In the reference engine every batch gives, for each point, bit for bit the
// result of the single call of zazozo.h on that point, including its failures: the same messages,
// shown through platform::ShowMessage in point order from the calling thread, and the same outputs
// left unwritten (an unwritten output keeps what the caller's array held there). Units, domains and
// accuracy are those of the single calls.
//
// Two engines compute the batches, chosen by the trailing Engine parameter:
// - Engine::Extended (the default): the reference, in extended precision
//   (long double), bit for bit the single calls as said above;
// - Engine::Double: the same code written once on the floating-point type,
//   in double precision (SSE/AVX arithmetic rather than the x87 unit, and
//   plain double where long double is wider only in software). It fails where
//   the reference fails, with the same messages, and agrees with it within
//   1 micrometre on the plane and 1e-11 degree in latitude and longitude over
//   the working area of every operation and every pair of systems: the
//   largest differences measured (geodesy/tests/engine_test.cpp, 20 000
//   random points a step and 5 000 a pair of systems) are 7.5 nm on the plane
//   and in space and 3.2e-14 degree in latitude and longitude. Packed D.MMSS
//   output is formed as the reference forms it (in extended precision), so
//   it differs only where an angle lies within that distance of a whole
//   millisecond of arc. Geocentric coordinates beyond 1e100 m, whose squares
//   leave the range of double, go to the reference.
//
// Arrays: Count elements each. An output array may be the very same array as an
// input array (conversion in place); arrays that overlap otherwise are not
// allowed. Count 0 does nothing and reads no array.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zazozo {

// The engine of a batch (see above).
enum class Engine : std::uint8_t { Extended, Double };

// Transforms Count points with the same systems, zones and flags. Out arrays may alias the In
// arrays (in place). For each point the result is, in Engine::Extended, bit for bit the single
// TransformCoordinates call's (in Engine::Double within the bounds above), including failures: the
// same messages, shown through the message sink in point order from the calling thread, and the
// same outputs left unwritten. MessageCounts (may be null) receives for each point the number of
// messages its call showed (0 = success).
void TransformCoordinatesBatch(std::int32_t Source, std::int32_t Target, std::int32_t SourceZone,
                               std::size_t Count, const double* In1, const double* In2,
                               const double* In3, double CentralMeridian1942,
                               double CentralMeridian2000, std::int32_t TargetZone,
                               bool AnglesInDegrees, double* Out1, double* Out2, double* Out3,
                               std::int32_t* MessageCounts, Engine engine = Engine::Extended);

// What TransformCoordinatesBatch may do otherwise than TransformCoordinates.
struct BatchOptions {
  Engine engine = Engine::Extended;
  // The refinement of every 1965 step (from and into a zone): AsRouter as
  // TransformCoordinates (refined on every path but zone to zone), or
  // Always or Never on every path.
  enum class Refine1965 : std::uint8_t { AsRouter, Always, Never };
  Refine1965 refine1965 = Refine1965::AsRouter;
  // Geodetic angles in and out as radians, unrounded (AnglesInDegrees is then
  // not read), where the interface takes degrees or packed D.MMSS and gives
  // packed D.MMSS in whole milliseconds of arc.
  bool geodeticRadians = false;
  // WGS84 geodetic to WGS84 geocentric coordinates by the exact conversion on
  // the one datum, where TransformCoordinates goes through the 1942 datum and
  // back (a few millimetres off at the ground, more above it).
  bool exactWgs84Geocentric = false;
  // Longitudes from geocentric coordinates by true half and full turns,
  // within -pi..pi, where TransformCoordinates keeps the historical quadrant
  // rule (a quarter turn 2.7e-8 rad short of pi/2, longitudes in [0, 4T)):
  // the same values from 0 to 90 degrees east, the true ones elsewhere.
  bool trueLongitudeTurns = false;
};

// TransformCoordinatesBatch with the options above; default options give the
// form before exactly.
void TransformCoordinatesBatch(const BatchOptions& options, std::int32_t Source,
                               std::int32_t Target, std::int32_t SourceZone, std::size_t Count,
                               const double* In1, const double* In2, const double* In3,
                               double CentralMeridian1942, double CentralMeridian2000,
                               std::int32_t TargetZone, bool AnglesInDegrees, double* Out1,
                               double* Out2, double* Out3, std::int32_t* MessageCounts);

// --- Datum steps (Wgs84GeodeticTo1942Geocentric ... GeocentricToWgs84Geodetic) ---
// Geodetic B, L (radians), H (metres) in; geocentric X, Y, Z (metres) out.
void Wgs84GeodeticTo1942GeocentricBatch(std::size_t Count, const double* B, const double* L,
                                        const double* H, double* X, double* Y, double* Z);
void KrasovskyGeodeticToWgs84GeocentricBatch(std::size_t Count, const double* B, const double* L,
                                             const double* H, double* X, double* Y, double* Z);
// Geocentric X, Y, Z (metres) in; geodetic B, L (radians), H (metres) out. A point
// whose foot-point iteration fails shows the conversion message and keeps its outputs.
void GeocentricToKrasovskyGeodeticBatch(std::size_t Count, const double* X, const double* Y,
                                        const double* Z, double* B, double* L, double* H);
void GeocentricToWgs84GeodeticBatch(std::size_t Count, const double* X, const double* Y,
                                    const double* Z, double* B, double* L, double* H);

// --- 1942 Gauss-Krueger projection, central meridian L0 in degrees ---
void KrasovskyToGaussKrugerBatch(double L0, std::size_t Count, const double* B, const double* L,
                                 double* x, double* y);
void GaussKrugerToKrasovskyBatch(double L0, std::size_t Count, const double* x, const double* y,
                                 double* B, double* L);

// --- 2000 and 1992 systems (L0 of the 2000 system in degrees, 0 = by longitude) ---
void Wgs84To2000Batch(double L0, std::size_t Count, const double* B, const double* L, double* x,
                      double* y);
void System2000ToWgs84Batch(std::size_t Count, const double* x, const double* y, double* B,
                            double* L);
void Wgs84To1992Batch(std::size_t Count, const double* B, const double* L, double* x, double* y);
void System1992ToWgs84Batch(std::size_t Count, const double* x, const double* y, double* B,
                            double* L);

// The same steps in the engine of one's choice (the forms above compute in
// Engine::Extended).
namespace with_engine {
void Wgs84GeodeticTo1942GeocentricBatch(Engine engine, std::size_t Count, const double* B,
                                        const double* L, const double* H, double* X, double* Y,
                                        double* Z);
void KrasovskyGeodeticToWgs84GeocentricBatch(Engine engine, std::size_t Count, const double* B,
                                             const double* L, const double* H, double* X, double* Y,
                                             double* Z);
void GeocentricToKrasovskyGeodeticBatch(Engine engine, std::size_t Count, const double* X,
                                        const double* Y, const double* Z, double* B, double* L,
                                        double* H);
void GeocentricToWgs84GeodeticBatch(Engine engine, std::size_t Count, const double* X,
                                    const double* Y, const double* Z, double* B, double* L,
                                    double* H);

void KrasovskyToGaussKrugerBatch(Engine engine, double L0, std::size_t Count, const double* B,
                                 const double* L, double* x, double* y);
void GaussKrugerToKrasovskyBatch(Engine engine, double L0, std::size_t Count, const double* x,
                                 const double* y, double* B, double* L);

void Wgs84To2000Batch(Engine engine, double L0, std::size_t Count, const double* B, const double* L,
                      double* x, double* y);
void System2000ToWgs84Batch(Engine engine, std::size_t Count, const double* x, const double* y,
                            double* B, double* L);
void Wgs84To1992Batch(Engine engine, std::size_t Count, const double* B, const double* L, double* x,
                      double* y);
void System1992ToWgs84Batch(Engine engine, std::size_t Count, const double* x, const double* y,
                            double* B, double* L);

}  // namespace with_engine

}  // namespace zazozo
