// Conformal polynomial transformation and its complex primitives.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "geodesy/zazozo.h"

namespace zazozo {
namespace {

struct TransformCase {
  const char* source;
  double XIn, YIn;
  double X, Y;
  double tolerance;  // metres: half the last published digit
};

TEST(ConformalPolynomial, PublishedValues) {
  // Source: the published worked values of the transformation.
  const TransformCase cases[] = {
      {"worked: z = 0 gives C0 plus the output offsets", -1842.61381, -9483.65276,
       5719435.129408252, 4560071.994057611, 0.5e-9},
      {"worked: input origin", 0, 0, 5721212.780, 4569566.462, 0.5e-3},
      {"worked: 10 km along the first axis", 10000, 0, 5731210.863, 4569634.576, 0.5e-3},
      {"worked: 10 km along the second axis", 0, 10000, 5721144.743, 4579564.578, 0.5e-3},
  };
  for (const TransformCase& c : cases) {
    SCOPED_TRACE(c.source);
    double X, Y;
    ConformalPolynomialTransform(X, Y, c.XIn, c.YIn);
    EXPECT_NEAR(X, c.X, c.tolerance);
    EXPECT_NEAR(Y, c.Y, c.tolerance);
  }
}

TEST(ConformalPolynomial, LocallyASimilarityOfScale099984226) {
  // Property: a conformal map scales every short step by the same factor; near
  // the input origin the factor is that of the linear term, 0.99984226, and the
  // higher terms move it by under 1e-4 within 20 km.
  std::mt19937_64 generator(3);
  std::uniform_real_distribution<double> coordinate(-20000, 20000), direction(0, 6.283185307179586);
  for (int i = 0; i < 100; ++i) {
    const double x = coordinate(generator), y = coordinate(generator), a = direction(generator);
    double X0, Y0, X1, Y1;
    ConformalPolynomialTransform(X0, Y0, x, y);
    ConformalPolynomialTransform(X1, Y1, x + std::cos(a), y + std::sin(a));
    EXPECT_NEAR(std::hypot(X1 - X0, Y1 - Y0), 0.99984226, 1e-4) << x << " " << y;
  }
}

TEST(Complex, Primitives) {
  Complex r{};
  ComplexMultiply({0, 1}, {0, 1}, r);  // worked: i * i = -1
  EXPECT_EQ(r.Re, -1);
  EXPECT_EQ(r.Im, 0);
  ComplexAdd({1, 2}, {3, -4}, r);  // worked
  EXPECT_EQ(r.Re, 4);
  EXPECT_EQ(r.Im, -2);
  // The result may be one of the operands: both are copied before R is written.
  Complex a{2, 3};
  ComplexMultiply(a, a, a);
  EXPECT_EQ(a.Re, -5);
  EXPECT_EQ(a.Im, 12);
}

}  // namespace
}  // namespace zazozo
