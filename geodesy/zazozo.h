// The geodetic transformation library: points between WGS84 geodetic and
// geocentric coordinates, Krasovsky geodetic coordinates (1942 datum), the 1942
// Gauss-Krueger plane, the five 1965 zones, the 1992 and 2000 systems and a
// local plane system. Angles are radians inside the library (latitude north,
// longitude east positive); plane coordinates are metres, x/X northing and
// y/Y easting. Operations that cannot compute report a fixed Polish text
// through platform::ShowMessage and leave their outputs as documented.
#pragma once

#include <cstdint>

namespace zazozo {

enum CoordSystem : std::int32_t {
  csWgs84Geodetic = 0,
  csWgs84Geocentric,
  csKrasovskyGeodetic,
  cs1942,
  cs1965,
  cs1992,
  cs2000,
  csLocal
};

void TransformCoordinates(std::int32_t Source, std::int32_t Target, std::int32_t SourceZone,
                          double In1, double In2, double In3, double CentralMeridian1942,
                          double CentralMeridian2000, std::int32_t TargetZone,
                          bool AnglesInDegrees, double& Out1, double& Out2, double& Out3);
double PackedDmsToRadians(bool AnglesInDegrees, double value);
double RadiansToPackedDms(double angle);

void Wgs84GeodeticTo1942Geocentric(double B, double L, double H, double& X, double& Y, double& Z);
void GeocentricToKrasovskyGeodetic(double X, double Y, double Z, double& B, double& L, double& H);
void KrasovskyGeodeticToWgs84Geocentric(double B, double L, double H, double& X, double& Y,
                                        double& Z);
void GeocentricToWgs84Geodetic(double X, double Y, double Z, double& B, double& L, double& H);

void KrasovskyToGaussKruger(double L0, double B, double L, double& x, double& y);
void GaussKrugerToKrasovsky(double L0, double x, double y, double& B, double& L);
void GaussKrugerToLocal(double x, double y, double& xl, double& yl);
void LocalToGaussKruger(double xl, double yl, double& x, double& y);

void Zone1965FromKrasovsky(std::int32_t Zone, double& X, double& Y, double Latitude,
                           double Longitude, bool Refine);
void KrasovskyFromZone1965(std::int32_t Zone, double& Latitude, double& Longitude, double X,
                           double Y, bool Refine);
void Zone1965Refinement(double& X, double& Y, std::int32_t Zone, double XIn, double YIn,
                        std::int32_t Direction);

void Wgs84To2000(double B, double L, double L0, double& x, double& y);
void System2000ToWgs84(double x, double y, double& B, double& L);
void Wgs84To1992(double B, double L, double& x, double& y);
void System1992ToWgs84(double x, double y, double& B, double& L);

long double Cosh(long double X);
long double Sinh(long double X);
long double IntegerPower(long double Base, std::int32_t Exponent);
long double RealPower(long double Base, long double Exponent);
double Tangent(double X);
double UnitSign(double X);
long double QuadrantArcTan(long double Y, long double X);
long double ArcSine(long double X);

struct Complex {
  double Re;
  double Im;
};
void ComplexAdd(Complex A, Complex B, Complex& R);
void ComplexMultiply(Complex A, Complex B, Complex& R);
void ConformalPolynomialTransform(double& X, double& Y, double XIn, double YIn);

}  // namespace zazozo
