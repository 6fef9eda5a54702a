// Internal forms of the geodetic library's steps that can fail, shared by the
// single calls of zazozo.h and the batches of zazozo_batch.h: they return the
// message of a failure instead of showing it, so that a batch can show the
// messages of its points in point order and count them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zazozo::internal {

// The message of a failed step (one of the texts of messages.h), or nullptr
// when the step succeeded and wrote its outputs. A failed step writes nothing.
using Failure = const char*;

// One point, as the single calls of the same names, the message returned.
Failure GeocentricToKrasovskyGeodetic(double X, double Y, double Z, double& B, double& L,
                                      double& H);
Failure GeocentricToWgs84Geodetic(double X, double Y, double Z, double& B, double& L, double& H);
Failure KrasovskyToGaussKruger(double L0, double B, double L, double& x, double& y);
Failure GaussKrugerToKrasovsky(double L0, double x, double y, double& B, double& L);
Failure Wgs84To2000(double B, double L, double L0, double& x, double& y);
Failure System2000ToWgs84(double x, double y, double& B, double& L);
Failure Wgs84To1992(double B, double L, double& x, double& y);
Failure System1992ToWgs84(double x, double y, double& B, double& L);
Failure Zone1965FromKrasovsky(std::int32_t Zone, double& X, double& Y, double Latitude,
                              double Longitude, bool Refine);
Failure KrasovskyFromZone1965(std::int32_t Zone, double& Latitude, double& Longitude, double X,
                              double Y, bool Refine);

// Count points, arrays as in zazozo_batch.h (an output may be the very same
// array as an input); failures[i] receives point i's message or nullptr. The
// steps that cannot fail take no failure array. Real is the working type: long
// double, the reference, or double, the double engine (the same code in double
// precision, within 1 µm and 1e-11 degrees of the reference, failing where it
// fails); both are instantiated.
template <class Real = long double>
void Wgs84GeodeticTo1942Geocentric(std::size_t Count, const double* B, const double* L,
                                   const double* H, double* X, double* Y, double* Z);
// WGS84 geodetic to WGS84 geocentric coordinates: one datum, no shift.
template <class Real = long double>
void Wgs84GeodeticToWgs84Geocentric(std::size_t Count, const double* B, const double* L,
                                    const double* H, double* X, double* Y, double* Z);
template <class Real = long double>
void KrasovskyGeodeticToWgs84Geocentric(std::size_t Count, const double* B, const double* L,
                                        const double* H, double* X, double* Y, double* Z);
// trueTurns: longitudes within (-pi, pi] by true half and full turns, where
// the historical quadrant rule gives [0, 4T) (see datum.cpp).
template <class Real = long double>
void GeocentricToKrasovskyGeodetic(std::size_t Count, const double* X, const double* Y,
                                   const double* Z, double* B, double* L, double* H,
                                   Failure* failures, bool trueTurns = false);
template <class Real = long double>
void GeocentricToWgs84Geodetic(std::size_t Count, const double* X, const double* Y, const double* Z,
                               double* B, double* L, double* H, Failure* failures,
                               bool trueTurns = false);
template <class Real = long double>
void KrasovskyToGaussKruger(double L0, std::size_t Count, const double* B, const double* L,
                            double* x, double* y, Failure* failures);
template <class Real = long double>
void GaussKrugerToKrasovsky(double L0, std::size_t Count, const double* x, const double* y,
                            double* B, double* L, Failure* failures);
template <class Real = long double>
void Wgs84To2000(double L0, std::size_t Count, const double* B, const double* L, double* x,
                 double* y, Failure* failures);
template <class Real = long double>
void System2000ToWgs84(std::size_t Count, const double* x, const double* y, double* B, double* L,
                       Failure* failures);
template <class Real = long double>
void Wgs84To1992(std::size_t Count, const double* B, const double* L, double* x, double* y,
                 Failure* failures);
template <class Real = long double>
void System1992ToWgs84(std::size_t Count, const double* x, const double* y, double* B, double* L,
                       Failure* failures);
// The 1965 steps point by point (the zone's failure is each point's own).
template <class Real = long double>
void Zone1965FromKrasovsky(std::int32_t Zone, std::size_t Count, const double* Latitude,
                           const double* Longitude, double* X, double* Y, bool Refine,
                           Failure* failures);
template <class Real = long double>
void KrasovskyFromZone1965(std::int32_t Zone, std::size_t Count, const double* X, const double* Y,
                           double* Latitude, double* Longitude, bool Refine, Failure* failures);
// The local plane system (cannot fail).
template <class Real = long double>
void GaussKrugerToLocal(std::size_t Count, const double* x, const double* y, double* xl,
                        double* yl);
template <class Real = long double>
void LocalToGaussKruger(std::size_t Count, const double* xl, const double* yl, double* x,
                        double* y);
// An interface angle to radians (PackedDmsToRadians); the double engine
// divides decimal degrees in double and reads packed values as the reference
// does. Both engines give packed output by RadiansToPackedDms.
template <class Real = long double>
double PackedDmsToRadians(bool AnglesInDegrees, double value);

}  // namespace zazozo::internal
