// The local plane system: a fixed affine map (scale along each axis, rotation
// of about 33 arc-seconds, shift) to and from 1942 Gauss-Krueger coordinates of
// the 21-degree strip. Metres throughout, x the northing, y the easting. The
// inverse holds its own published constants and is not the exact algebraic
// inverse: the pair returns a point to within 0.1 mm at 100 km from the origin.
#include "geodesy/zazozo.h"

namespace zazozo {

namespace {

// 1942 point (strip 21 degrees) that becomes the local point (kLocalX1, kLocalY1).
constexpr double kGaussKrugerX0 = 5790971.6899;
constexpr double kGaussKrugerY0 = 4500989.5507;
// Local coordinates of that point.
constexpr double kLocalX1 = 948.17;
constexpr double kLocalY1 = 82.3731;
// Cosine of the rotation, both directions.
constexpr long double kRotationCosine = 0.9999999869L;
// Sine of the rotation, forward direction.
constexpr long double kRotationSineForward = 0.00016183907L;
// Sine of the rotation, inverse direction.
constexpr long double kRotationSineInverse = 0.00016183895L;
// Forward scale factors along x and along y.
constexpr double kForwardScaleX = 1.0000138808;
constexpr double kForwardScaleY = 1.0000157019;
// Inverse scale factors along x and along y.
constexpr double kInverseScaleX = 0.9999861189;
constexpr double kInverseScaleY = 0.9999842989;

}  // namespace

void GaussKrugerToLocal(double x, double y, double& xl, double& yl) {
  const long double dx = static_cast<long double>(x) - kGaussKrugerX0;
  const long double dy = static_cast<long double>(y) - kGaussKrugerY0;
  xl = static_cast<double>(kLocalX1 + (kRotationCosine * kForwardScaleX) * dx -
                           (kRotationSineForward * kForwardScaleY) * dy);
  yl = static_cast<double>(kLocalY1 + (kRotationCosine * kForwardScaleY) * dy +
                           (kRotationSineForward * kForwardScaleX) * dx);
}

void LocalToGaussKruger(double xl, double yl, double& x, double& y) {
  const long double dX = static_cast<long double>(xl) - kLocalX1;
  const long double dY = static_cast<long double>(yl) - kLocalY1;
  x = static_cast<double>(kGaussKrugerX0 + (kRotationCosine * kInverseScaleX) * dX +
                          (kRotationSineInverse * kInverseScaleY) * dY);
  y = static_cast<double>(kGaussKrugerY0 + (kRotationCosine * kInverseScaleY) * dY -
                          (kRotationSineInverse * kInverseScaleX) * dX);
}

}  // namespace zazozo
