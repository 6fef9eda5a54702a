// Conformal transformation between two plane systems by a complex polynomial of
// degree 4 in Horner form. The input point (metres, X northing as the real
// part, Y easting as the imaginary part) is shifted and scaled to a normalised
// complex value z (|z| = 1 at about 55 km from the centre), w = C0 + z(C1 +
// z(C2 + z(C3 + z C4))) is evaluated, and the output offsets are added. The
// linear term is close to a similarity (scale 0.99984226, rotation 0.3908
// degrees); the results lie in zone 2 of the 1965 system. Every intermediate
// complex value is rounded to double, in the order of the Horner scheme.
#include "geodesy/zazozo.h"

namespace zazozo {

namespace {

// Offset added to the first input coordinate before normalising, metres.
constexpr long double kInputOffsetX = 1842.61381L;
// Offset added to the second input coordinate before normalising, metres.
constexpr long double kInputOffsetY = 9483.65276L;
// Normalising factor, 1/metres.
constexpr long double kNormalisingFactor = 1.81843788142297e-5L;
// Offset added to the real part of the result, metres.
constexpr long double kOutputOffsetX = 5719435.1836L;
// Offset added to the imaginary part of the result, metres.
constexpr long double kOutputOffsetY = 4560072.00643L;

// Polynomial coefficients C0..C4.
constexpr Complex kCoefficients[] = {
    {-0.054191747666407, -0.0123723893531243}, {54982.3018964264, 375.010218070956},
    {-1.68452311036343, 0.438218895438575},    {0.266405085621886, 0.0684420246242408},
    {0.0364317081931616, -0.0199333304380028},
};
static_assert(sizeof(kCoefficients) / sizeof(kCoefficients[0]) == 5, "degree 4: C0..C4");

}  // namespace

void ComplexAdd(Complex A, Complex B, Complex& R) {
  R.Re = static_cast<double>(static_cast<long double>(A.Re) + B.Re);
  R.Im = static_cast<double>(static_cast<long double>(A.Im) + B.Im);
}

void ComplexMultiply(Complex A, Complex B, Complex& R) {
  const long double aRe = A.Re, aIm = A.Im, bRe = B.Re, bIm = B.Im;
  R.Re = static_cast<double>(aRe * bRe - aIm * bIm);
  R.Im = static_cast<double>(aRe * bIm + bRe * aIm);
}

void ConformalPolynomialTransform(double& X, double& Y, double XIn, double YIn) {
  const Complex z = {static_cast<double>((XIn + kInputOffsetX) * kNormalisingFactor),
                     static_cast<double>((YIn + kInputOffsetY) * kNormalisingFactor)};
  Complex t{};
  ComplexMultiply(kCoefficients[4], z, t);
  for (int k = 3; k >= 1; --k) {
    ComplexAdd(kCoefficients[k], t, t);
    ComplexMultiply(t, z, t);
  }
  Complex w{};
  ComplexAdd(kCoefficients[0], t, w);
  X = static_cast<double>(w.Re + kOutputOffsetX);
  Y = static_cast<double>(w.Im + kOutputOffsetY);
}

}  // namespace zazozo
