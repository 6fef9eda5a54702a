// The geodetic transformation library: points between WGS84 geodetic and
// geocentric coordinates, Krasovsky geodetic coordinates (1942 datum), the 1942
// Gauss-Krueger plane, the five 1965 zones, the 1992 and 2000 systems and a
// local plane system.
//
// Conventions of every operation below unless it says otherwise:
// - angles are radians (latitude B north-positive, longitude L east-positive);
//   a central meridian passed as a parameter (L0) is a plain number of
//   degrees, such as 15, 18, 21 or 24;
// - plane coordinates are metres, x/X the northing and y/Y the easting;
// - results go to caller-owned output references, which the operation writes
//   only when it succeeds (an output may be the same variable as an input
//   only where the operation says so);
// - an operation that cannot compute shows one fixed Polish text through
//   platform::ShowMessage, returns normally and writes none of its outputs,
//   which keep what the caller put in them. The texts are
//     "Przeliczenie niemożliwe (punkt spoza strefy?)" (conversion failure),
//     "wspolrzedne z poza obszaru odwzorowania" (outside the projection's area),
//     "Bledny numer strefy. Nalezy podac liczbe z przedzialu (1-5)" (1965 zone);
// - every operation is a pure function of its arguments and constant tables,
//   reentrant, with no state between calls.
//
// Accuracy figures are the largest differences measured against PROJ 9.1.1
// (its exact transverse Mercator, sterea, cart and helmert operations) over
// Poland, 49-55 N and 14-24.2 E, unless an operation states another area. The
// README's section on accuracy gives the same figures, and the oracle tests
// check them.
#pragma once

#include <cstdint>

namespace zazozo {

// The coordinate systems of TransformCoordinates, and what its three values
// In1/Out1, In2/Out2, In3/Out3 mean in each.
enum CoordSystem : std::int32_t {
  csWgs84Geodetic = 0,  // latitude, longitude (packed D.MMSS), ellipsoidal height (m), WGS84
  csWgs84Geocentric,    // geocentric X, Y, Z (m), WGS84
  csKrasovskyGeodetic,  // latitude, longitude (packed D.MMSS), height (m), Krasovsky
  cs1942,               // Gauss-Krueger x, y (m) for CentralMeridian1942; height (m)
  cs1965,               // X, Y (m) in the zone SourceZone/TargetZone (1..5); height (m)
  cs1992,               // X, Y (m); height (m)
  cs2000,               // X, Y (m); height (m); CentralMeridian2000 when it is the target
  csLocal               // local x, y (m), tied to the 21-degree strip of 1942; height (m)
};

// TransformCoordinates: one point from the system Source to the system Target
// (CoordSystem codes), through WGS84 and Krasovsky geodetic coordinates as
// hubs, with the datum shift where the chain changes datum.
//   Source, Target        in   CoordSystem codes; a code outside 0..7 runs no
//                              chain (the outputs are the inputs, angles still
//                              converted where Source or Target is 0 or 2).
//   SourceZone            in   1965 zone of the input, read only for Source 4.
//   In1, In2, In3         in   the point in Source: angles of codes 0 and 2 as
//                              packed D.MMSS, +-(D + M/100 + S/10000), or as
//                              decimal degrees when AnglesInDegrees is true;
//                              everything else in metres.
//   CentralMeridian1942   in   degrees, read when Source or Target is 3
//                              (ignored on the pair 3-7, which uses 21).
//   CentralMeridian2000   in   degrees, read when Target is 6; 0 chooses the
//                              zone of the point (the nearest multiple of 3).
//   TargetZone            in   1965 zone of the output, read only for Target 4.
//   AnglesInDegrees       in   whether input angles are decimal degrees.
//   Out1, Out2, Out3      out  the point in Target; angles always packed D.MMSS.
// The height passes unchanged where no step needs it; a 1965 or 2000 source
// point with height 0 enters the datum shift at 150 m and reports height 0
// (Out3 is Z all the same for a geocentric target).
// Failure: the router has none of its own and tests no result. A step that
// fails shows its message (conversion failure, outside the area, zone; a step
// whose result would be no point, such as a 1942 northing past the pole or a
// 1965 inverse beyond a pole, fails with the conversion failure) and the
// chain goes on, from zeros where that step should have written an
// intermediate value; a failed last step leaves the outputs as copies of the
// input. Either way the outputs then carry no meaningful point.
// Accuracy: that of the steps, plus the packed output, which is the angle
// truncated to the millisecond of arc plus one millisecond (up to 3 cm on the
// ground); packed input reads up to 0.06 milliseconds high.
void TransformCoordinates(std::int32_t Source, std::int32_t Target, std::int32_t SourceZone,
                          double In1, double In2, double In3, double CentralMeridian1942,
                          double CentralMeridian2000, std::int32_t TargetZone, bool AnglesInDegrees,
                          double& Out1, double& Out2, double& Out3);

// PackedDmsToRadians: an interface angle to radians.
//   AnglesInDegrees  in  true: value is decimal degrees; false: packed D.MMSS.
//   value            in  the angle; its sign is the angle's sign.
// Returns radians, with the interface's degrees per radian 57.29577951308 (not
// 180/pi). A packed value reads up to 0.06 milliseconds of arc high (its
// minute and second parts are scaled by 100.000001). No failure; no range check.
double PackedDmsToRadians(bool AnglesInDegrees, double value);
// RadiansToPackedDms: radians to packed D.MMSS, the angle truncated to whole
// milliseconds of arc plus one millisecond (0 gives 0.0000001), with the same
// degrees per radian. No failure; no range check.
double RadiansToPackedDms(double angle);

// The datum shift, as two pairs: WGS84 -> 1942 is Wgs84GeodeticTo1942Geocentric
// then GeocentricToKrasovskyGeodetic; 1942 -> WGS84 is
// KrasovskyGeodeticToWgs84Geocentric then GeocentricToWgs84Geodetic.

// Wgs84GeodeticTo1942Geocentric: WGS84 geodetic to geocentric coordinates of the
// 1942 datum (seven-parameter shift, coordinate-frame rotation).
//   B, L     in   radians, WGS84.
//   H        in   ellipsoidal height, metres.
//   X, Y, Z  out  geocentric, metres, 1942 datum (X to 0 N 0 E, Z to the pole).
// No failure; any input gives coordinates. Accuracy: within 0.03 mm of PROJ's
// cart and helmert pipeline (PROJ also scales the rotation terms).
void Wgs84GeodeticTo1942Geocentric(double B, double L, double H, double& X, double& Y, double& Z);
// GeocentricToKrasovskyGeodetic: geocentric coordinates to geodetic ones on the
// Krasovsky ellipsoid, by a foot-point iteration to 0.01 m.
//   X, Y, Z  in   metres.
//   B, L, H  out  latitude and longitude in radians, L in [0, 2 pi) less
//                 2.7e-8 rad per quarter turn (a west longitude comes back
//                 near 2 pi); height in metres, negative below the ellipsoid.
// Failure: a point where the iteration does not end within 900 000 passes
// (10 000 km up) or meets a value that is not finite shows the conversion
// failure and writes none of B, L, H.
// Accuracy: B, L within 0.01 mm on the ground; H is the distance measured in
// the last pass, up to 0.9 mm above the exact height at heights to 150 m and
// 5.5 mm at 1000 m.
void GeocentricToKrasovskyGeodetic(double X, double Y, double Z, double& B, double& L, double& H);
// KrasovskyGeodeticToWgs84Geocentric: Krasovsky geodetic coordinates to WGS84
// geocentric ones (the 1942 -> WGS84 parameter set).
//   B, L     in   radians, Krasovsky.
//   H        in   ellipsoidal height, metres.
//   X, Y, Z  out  geocentric, metres, WGS84.
// No failure. Accuracy: within 0.03 mm of PROJ's cart and helmert pipeline.
void KrasovskyGeodeticToWgs84Geocentric(double B, double L, double H, double& X, double& Y,
                                        double& Z);
// GeocentricToWgs84Geodetic: as GeocentricToKrasovskyGeodetic, on the WGS84
// ellipsoid; same outputs, failure and accuracy.
void GeocentricToWgs84Geodetic(double X, double Y, double Z, double& B, double& L, double& H);

// KrasovskyToGaussKruger: the 1942 Gauss-Krueger projection (scale 1 on the
// central meridian, no false northing, false easting (L0 + 3) 10^6 / 6 +
// 500 000, so 4 500 000 for L0 = 21).
//   L0    in   central meridian, degrees.
//   B, L  in   radians, Krasovsky.
//   x, y  out  metres.
// No failure and no range check. Accuracy against PROJ's exact transverse
// Mercator, by distance from the central meridian: 0.004 mm within 2 degrees,
// 0.021 mm at 3, 0.15 mm at 4, 0.70 mm at 5, 2.5 mm at 6, 7.3 mm at 7 and
// 88 mm at 10 (the series is of sixth order in the longitude difference).
void KrasovskyToGaussKruger(double L0, double B, double L, double& x, double& y);
// GaussKrugerToKrasovsky: the inverse, with an iterated foot-point latitude.
//   L0    in   central meridian, degrees.
//   x, y  in   metres.
//   B, L  out  radians, Krasovsky.
// Failure: it shows the conversion failure and writes neither B nor L when the
// northing lies beyond the meridian arc from the equator to the pole
// (|x| > 10 002 137.50 m, refused before the iteration: the foot point would
// lie past the pole), when the foot-point iteration meets a value that is not
// finite or does not end within 900 000 steps, or when the latitude is not
// within +-90 degrees (a far easting) or the longitude is not finite.
// Accuracy of forward then inverse, on the ground: 0.03 mm within 2 degrees of
// the central meridian, 0.6 mm at 3.2 degrees, 2.9 mm at 4, 14 mm at 5, 49 mm at
// 6, 145 mm at 7 and 1.8 m at 10.
void GaussKrugerToKrasovsky(double L0, double x, double y, double& B, double& L);
// GaussKrugerToLocal: 1942 coordinates of the 21-degree strip to the local
// system (a fixed scale, rotation and shift).
//   x, y    in   metres, 1942, central meridian 21.
//   xl, yl  out  metres, local.
// No failure. LocalToGaussKruger is the reverse with its own published
// constants; the pair returns a point within 0.1 mm at 100 km from the local
// origin.
void GaussKrugerToLocal(double x, double y, double& xl, double& yl);
void LocalToGaussKruger(double xl, double yl, double& x, double& y);

// Zone1965FromKrasovsky: Krasovsky geodetic coordinates to the 1965 zone, by a
// polynomial of degree 5 in the arc-second differences from the zone's centre.
//   Zone       in   1..5.
//   X, Y       out  metres.
//   Latitude   in   radians.
//   Longitude  in   radians.
//   Refine     in   true: the result passes through Zone1965Refinement,
//                   direction 1 (the final 1965 coordinates).
// Failure: a zone outside 1..5 shows the zone message followed by the two
// characters backslash and n, and writes nothing; X or Y that would not be
// finite (angles far beyond any zone, or not finite) shows the conversion
// failure and writes nothing.
// Accuracy without Refine, against the rigorous projection (PROJ's sterea with
// scale 0.9998 at the centre in zones 1 to 4, tmerc on 18 57'30" E with scale
// 0.999983 in zone 5): 0.1 mm within 100 km of the origin, 1 mm over the
// working area (200 km about the origin in zones 1 to 4; eastings 77-397 km,
// northings 700-1100 km in zone 5); docs/zone1965_accuracy.md by zone. Points
// outside the working area are not refused for that.
void Zone1965FromKrasovsky(std::int32_t Zone, double& X, double& Y, double Latitude,
                           double Longitude, bool Refine);
// KrasovskyFromZone1965: the reverse, by a polynomial of degree 5 in the metre
// differences from the zone's origin.
//   Zone       in   1..5.
//   Latitude   out  radians.
//   Longitude  out  radians.
//   X, Y       in   metres.
//   Refine     in   true: X, Y first pass through Zone1965Refinement,
//                   direction 2.
// Failure: a zone outside 1..5 shows the zone message (without a tail) and
// writes nothing. A latitude not within +-90 degrees or a longitude that is not
// finite shows the conversion failure (the point lies far outside the zone) and
// writes nothing: with Refine from some 460 km out of zone 1's origin and
// 750 km out of zone 5's, otherwise from 4 200 to 4 600 km. Nearer points are
// not refused, however far outside the working area.
// Accuracy without Refine, where the rigorous projection puts the result:
// 1 mm within 100 km of the origin, 7.5 mm over the working area. With Refine
// both ways, a plane point returns within 1 mm within 50 km of the origin.
void KrasovskyFromZone1965(std::int32_t Zone, double& Latitude, double& Longitude, double X,
                           double Y, bool Refine);
// Zone1965Refinement: the refinement of 1965 plane coordinates, a polynomial of
// degree 16 (12 in zone 5) in normalised coordinates.
//   X, Y       out  metres; may be the same variables as XIn, YIn (both
//                   inputs are read before either output is written).
//   Zone       in   1..5.
//   XIn, YIn   in   metres.
//   Direction  in   1: from the polynomial's plane to the final coordinates;
//                   2: back.
// No message: a zone or direction without a set leaves X and Y unwritten.
// Within 50 km of the origin it moves points by 0.05 to 0.55 m; direction 2
// undoes direction 1 within 0.25 mm over the working area. The sets hold the
// published coefficients and are otherwise a fit, so refined coordinates may
// differ by a few decimetres from software that holds the complete official
// sets; outside the working area nothing bounds the correction.
void Zone1965Refinement(double& X, double& Y, std::int32_t Zone, double XIn, double YIn,
                        std::int32_t Direction);

// The 1992 and 2000 systems: transverse Mercator on GRS80 (Krueger series to
// the fourth power of the third flattening). Accuracy of all four against
// PROJ's exact transverse Mercator, over a 0.05-degree grid of Poland (2000:
// within 3 degrees of the central meridian): forward within 0.0002 mm, inverse
// within 0.0015 mm on the ground.

// Wgs84To2000: WGS84 to the 2000 system (scale 0.999923, false easting
// zone 10^6 + 500 000, central meridian 3 zone degrees).
//   B, L  in   radians, WGS84.
//   L0    in   central meridian, degrees; 0 chooses the nearest multiple of 3
//              to L (a longitude halfway goes east). A given L0 that is not a
//              multiple of 3 keeps its value; the false easting then comes
//              from the truncated L0 / 3.
//   x, y  out  metres.
// Failure: a point where the projection has no finite value (on the equator a
// quarter turn from the central meridian) or an input that is not finite shows
// "wspolrzedne z poza obszaru odwzorowania" and writes neither x nor y. Any
// other longitude is projected, however far from L0.
void Wgs84To2000(double B, double L, double L0, double& x, double& y);
// System2000ToWgs84: the inverse; the zone is the millions digit of y (an
// easting below 1 000 000 gives zone 0 and central meridian 0).
//   x, y  in   metres.
//   B, L  out  radians, WGS84.
// Failure: a result that is not finite shows the outside-area text and writes
// neither B nor L.
void System2000ToWgs84(double x, double y, double& B, double& L);
// Wgs84To1992: WGS84 to the 1992 system (scale 0.9993 on 19 E, false easting
// 500 000, false northing -5 300 000).
//   B, L  in   radians, WGS84; L within 6 degrees of 19 E.
//   x, y  out  metres.
// Failure: a longitude more than 6 degrees from 19 E (no latitude limit), or a
// result that is not finite, shows "wspolrzedne z poza obszaru odwzorowania"
// and writes neither x nor y.
void Wgs84To1992(double B, double L, double& x, double& y);
// System1992ToWgs84: the inverse.
//   x, y  in   metres.
//   B, L  out  radians, WGS84.
// Failure: as System2000ToWgs84.
void System1992ToWgs84(double x, double y, double& B, double& L);

// Numeric helpers, in extended precision; none checks its domain.
// Cosh, Sinh: the hyperbolic functions, as (e^X +- e^-X) / 2 for every X.
long double Cosh(long double X);
long double Sinh(long double X);
// IntegerPower: Base^Exponent by repeated squaring; Exponent 0 gives 1 for
// every Base, a negative Exponent the reciprocal.
long double IntegerPower(long double Base, std::int32_t Exponent);
// RealPower: Base^Exponent with these rules, in this order: Exponent 0 gives 1
// (also for Base 0); Base 0 with Exponent > 0 gives 0; an integral Exponent of
// magnitude up to 2^31 - 1 goes to IntegerPower (so negative bases work);
// otherwise e^(Exponent ln Base) (no negative Base there).
long double RealPower(long double Base, long double Exponent);
// Tangent: sin X / cos X in extended precision, rounded to double. X in radians.
double Tangent(double X);
// UnitSign: 1.0 when X >= 0 (also for -0), -1.0 when X < 0; never 0.
double UnitSign(double X);
// QuadrantArcTan: the angle of the ratio Y / X in radians, in [-pi/2, 3 pi/2):
// arctan(Y / X) for X > 0, UnitSign(Y) pi/2 for X = 0 (so pi/2 for 0, 0), and
// arctan(Y / X) + pi for X < 0 (not the range of the usual atan2).
long double QuadrantArcTan(long double Y, long double X);
// ArcSine: QuadrantArcTan(X, sqrt(1 - X^2)), radians; X within [-1, 1].
long double ArcSine(long double X);

// A complex number of two doubles, passed by value.
struct Complex {
  double Re;
  double Im;
};
// ComplexAdd, ComplexMultiply: R = A + B and R = A B, each part formed in
// extended precision and rounded to double. R may be the same variable as A or B.
void ComplexAdd(Complex A, Complex B, Complex& R);
void ComplexMultiply(Complex A, Complex B, Complex& R);
// ConformalPolynomialTransform: a conformal map between two plane systems by a
// complex polynomial of degree 4 (close to a similarity: scale 0.99984226,
// rotation 0.3908 degrees); its results lie in zone 2 of the 1965 system.
//   X, Y      out  metres, output system (X the real part).
//   XIn, YIn  in   metres, input system.
// No failure and no range check; every intermediate is rounded to double in
// the order of the Horner scheme.
void ConformalPolynomialTransform(double& X, double& Y, double XIn, double YIn);

}  // namespace zazozo
