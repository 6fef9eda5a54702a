// The local plane system: a fixed affine map (scale along each axis, rotation
// of about 33 arc-seconds, shift) to and from 1942 Gauss-Krueger coordinates of
// the 21-degree strip. Metres throughout, x the northing, y the easting. The
// inverse holds its own published constants and is not the exact algebraic
// inverse: the pair returns a point to within 0.1 mm at 100 km from the origin.
#include <cstddef>

#include "geodesy/kernels.h"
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

// The two directions in the working type (the constants rounded to it).
template <class Real>
void ToLocal(double x, double y, double& xl, double& yl) {
  const Real dx = static_cast<Real>(x) - kGaussKrugerX0;
  const Real dy = static_cast<Real>(y) - kGaussKrugerY0;
  const Real cosine = static_cast<Real>(kRotationCosine);
  const Real sine = static_cast<Real>(kRotationSineForward);
  xl =
      static_cast<double>(kLocalX1 + (cosine * kForwardScaleX) * dx - (sine * kForwardScaleY) * dy);
  yl =
      static_cast<double>(kLocalY1 + (cosine * kForwardScaleY) * dy + (sine * kForwardScaleX) * dx);
}

template <class Real>
void FromLocal(double xl, double yl, double& x, double& y) {
  const Real dX = static_cast<Real>(xl) - kLocalX1;
  const Real dY = static_cast<Real>(yl) - kLocalY1;
  const Real cosine = static_cast<Real>(kRotationCosine);
  const Real sine = static_cast<Real>(kRotationSineInverse);
  x = static_cast<double>(kGaussKrugerX0 + (cosine * kInverseScaleX) * dX +
                          (sine * kInverseScaleY) * dY);
  y = static_cast<double>(kGaussKrugerY0 + (cosine * kInverseScaleY) * dY -
                          (sine * kInverseScaleX) * dX);
}

}  // namespace

void GaussKrugerToLocal(double x, double y, double& xl, double& yl) {
  ToLocal<long double>(x, y, xl, yl);
}

void LocalToGaussKruger(double xl, double yl, double& x, double& y) {
  FromLocal<long double>(xl, yl, x, y);
}

namespace internal {

template <class Real>
void GaussKrugerToLocal(std::size_t Count, const double* x, const double* y, double* xl,
                        double* yl) {
  for (std::size_t i = 0; i < Count; ++i) ToLocal<Real>(x[i], y[i], xl[i], yl[i]);
}

template <class Real>
void LocalToGaussKruger(std::size_t Count, const double* xl, const double* yl, double* x,
                        double* y) {
  for (std::size_t i = 0; i < Count; ++i) FromLocal<Real>(xl[i], yl[i], x[i], y[i]);
}

// The two engines.
template void GaussKrugerToLocal<long double>(std::size_t, const double*, const double*, double*,
                                              double*);
template void GaussKrugerToLocal<double>(std::size_t, const double*, const double*, double*,
                                         double*);
template void LocalToGaussKruger<long double>(std::size_t, const double*, const double*, double*,
                                              double*);
template void LocalToGaussKruger<double>(std::size_t, const double*, const double*, double*,
                                         double*);

}  // namespace internal

}  // namespace zazozo
