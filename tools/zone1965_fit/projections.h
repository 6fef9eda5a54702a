// The rigorous projections of the five 1965 zones on the Krasovsky ellipsoid,
// in extended precision, as the reference that the zone polynomials are fitted
// to: zones 1 to 4 the oblique stereographic projection through the Gauss
// conformal sphere ("double stereographic"), zone 5 the transverse Mercator
// projection (Krueger series to sixth order in n, accurate to nanometres
// within 1000 km of the central meridian). Angles in radians, plane
// coordinates in metres, X northing and Y easting.
#pragma once

#include <variant>

namespace zone1965_fit {

struct PlanePoint {
  long double X;  // northing, metres
  long double Y;  // easting, metres
};

struct GeodeticPoint {
  long double Latitude;   // radians
  long double Longitude;  // radians, east
};

// Oblique stereographic projection of the conformal sphere (Gauss), tangent
// at the origin's conformal latitude, scaled by ScaleAtOrigin there.
class DoubleStereographic {
 public:
  DoubleStereographic(long double latitude0, long double longitude0, long double scale_at_origin,
                      long double false_northing, long double false_easting);
  PlanePoint Forward(GeodeticPoint point) const;

 private:
  long double longitude0_, false_northing_, false_easting_;
  long double sphere_exponent_;  // C: conformal longitude = C * longitude difference
  long double sphere_factor_;    // K of the conformal latitude
  long double ratio_exponent_;   // C * e / 2
  long double diameter_;         // 2 R k0 a, R the sphere radius in units of a
  long double sin_chi0_, cos_chi0_;
  long double ConformalLatitude(long double latitude) const;
};

// Transverse Mercator with latitude of origin 0.
class TransverseMercator {
 public:
  TransverseMercator(long double central_meridian, long double scale, long double false_northing,
                     long double false_easting);
  PlanePoint Forward(GeodeticPoint point) const;

 private:
  long double central_meridian_, scale_, false_northing_, false_easting_;
  long double rectifying_radius_;  // A
  long double alpha_[6];           // Krueger's alpha_1..alpha_6
};

using ZoneProjection = std::variant<DoubleStereographic, TransverseMercator>;

PlanePoint Project(const ZoneProjection& projection, GeodeticPoint point);

// The geodetic point that the projection maps to target, by Newton's method
// from first_guess; converges to well below a nanometre inside a zone.
GeodeticPoint Unproject(const ZoneProjection& projection, PlanePoint target,
                        GeodeticPoint first_guess);

// Krasovsky meridian and prime-vertical radii of curvature at a latitude.
long double MeridianRadius(long double latitude);
long double PrimeVerticalRadius(long double latitude);

}  // namespace zone1965_fit
