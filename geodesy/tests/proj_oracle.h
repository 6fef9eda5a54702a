// PROJ as the oracle of the geodesy tests: one wrapper of a PROJ operation
// (radians in and out for angles, metres for everything else), and the
// definitions of the projections the library's systems stand for. Tests only:
// no library links PROJ.
#pragma once

#include <gtest/gtest.h>
#include <proj.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace zazozo::testing {

// One PROJ operation given by its definition string.
class ProjOperation {
 public:
  explicit ProjOperation(const std::string& definition)
      : pj_(proj_create(PJ_DEFAULT_CTX, definition.c_str()), &proj_destroy) {
    EXPECT_NE(pj_.get(), nullptr) << definition;
  }
  // The operation's own axis order: (longitude, latitude, height) into
  // (easting, northing, height) for a projection, into (X, Y, Z) for cart.
  PJ_COORD Forward(double a, double b, double c = 0) const {
    return proj_trans(pj_.get(), PJ_FWD, proj_coord(a, b, c, 0));
  }
  PJ_COORD Inverse(double a, double b, double c = 0) const {
    return proj_trans(pj_.get(), PJ_INV, proj_coord(a, b, c, 0));
  }
  // A projection in the library's order: latitude, longitude (radians) to
  // X northing, Y easting (metres), and back.
  void Project(double latitude, double longitude, double& X, double& Y) const {
    const PJ_COORD c = Forward(longitude, latitude);
    X = c.enu.n;
    Y = c.enu.e;
  }
  void Unproject(double X, double Y, double& latitude, double& longitude) const {
    const PJ_COORD c = Inverse(Y, X);
    latitude = c.lp.phi;
    longitude = c.lp.lam;
  }

 private:
  std::unique_ptr<PJ, decltype(&proj_destroy)> pj_;
};

// Transverse Mercator with latitude of origin 0; L0 in degrees.
inline std::string TransverseMercator(const char* ellipsoid, double L0, double k, double FE,
                                      double FN) {
  char text[200];
  std::snprintf(text, sizeof text,
                "+proj=tmerc +ellps=%s +lat_0=0 +lon_0=%.15g +k=%.15g +x_0=%.15g +y_0=%.15g "
                "+units=m",
                ellipsoid, L0, k, FE, FN);
  return text;
}

// The 1942 Gauss-Krueger strip of central meridian L0 (degrees): scale 1, false
// easting (L0 + 3) 10^6 / 6 + 500 000.
inline std::string GaussKruger1942(double L0) {
  return TransverseMercator("krass", L0, 1, (L0 + 3) * 1e6 / 6 + 500000, 0);
}

// The rigorous projection of a 1965 zone on the Krasovsky ellipsoid: double
// stereographic (sterea) with scale 0.9998 at the zone's centre in zones 1 to
// 4, transverse Mercator with scale 0.999983 on 18 57'30" E in zone 5.
inline std::string Zone1965Projection(std::int32_t zone, double latitude_seconds,
                                      double longitude_seconds, double X0, double Y0) {
  if (zone == 5) {
    return "+proj=tmerc +lat_0=0 +lon_0=18.9583333333333 +k=0.999983 +x_0=237000 "
           "+y_0=-4700000 +ellps=krass";
  }
  char text[200];
  std::snprintf(text, sizeof text,
                "+proj=sterea +lat_0=%.15g +lon_0=%.15g +k=0.9998 +x_0=%.0f +y_0=%.0f "
                "+ellps=krass",
                latitude_seconds / 3600, longitude_seconds / 3600, Y0, X0);
  return text;
}

}  // namespace zazozo::testing
