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
// steps that cannot fail take no failure array.
void Wgs84GeodeticTo1942Geocentric(std::size_t Count, const double* B, const double* L,
                                   const double* H, double* X, double* Y, double* Z);
void KrasovskyGeodeticToWgs84Geocentric(std::size_t Count, const double* B, const double* L,
                                        const double* H, double* X, double* Y, double* Z);
void GeocentricToKrasovskyGeodetic(std::size_t Count, const double* X, const double* Y,
                                   const double* Z, double* B, double* L, double* H,
                                   Failure* failures);
void GeocentricToWgs84Geodetic(std::size_t Count, const double* X, const double* Y, const double* Z,
                               double* B, double* L, double* H, Failure* failures);
void KrasovskyToGaussKruger(double L0, std::size_t Count, const double* B, const double* L,
                            double* x, double* y, Failure* failures);
void GaussKrugerToKrasovsky(double L0, std::size_t Count, const double* x, const double* y,
                            double* B, double* L, Failure* failures);
void Wgs84To2000(double L0, std::size_t Count, const double* B, const double* L, double* x,
                 double* y, Failure* failures);
void System2000ToWgs84(std::size_t Count, const double* x, const double* y, double* B, double* L,
                       Failure* failures);
void Wgs84To1992(std::size_t Count, const double* B, const double* L, double* x, double* y,
                 Failure* failures);
void System1992ToWgs84(std::size_t Count, const double* x, const double* y, double* B, double* L,
                       Failure* failures);
// The 1965 steps point by point (the zone's failure is each point's own).
void Zone1965FromKrasovsky(std::int32_t Zone, std::size_t Count, const double* Latitude,
                           const double* Longitude, double* X, double* Y, bool Refine,
                           Failure* failures);
void KrasovskyFromZone1965(std::int32_t Zone, std::size_t Count, const double* X, const double* Y,
                           double* Latitude, double* Longitude, bool Refine, Failure* failures);

}  // namespace zazozo::internal
