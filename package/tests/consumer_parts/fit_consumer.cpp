// Uses the fitting library alone: a Helmert fit on four control points made
// by a known similarity (scale 1.0002, rotation 0.01 rad, a shift), which it
// must give back, and the fitted transformation applied to a fifth point.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "fit/fit.h"

int main() {
  const double a = 1.0002 * std::cos(0.01), b = 1.0002 * std::sin(0.01);
  const double shift_x = 1200.5, shift_y = -830.25;
  auto similarity = [&](double x, double y, double& X, double& Y) {
    X = shift_x + a * x - b * y;
    Y = shift_y + b * x + a * y;
  };
  std::vector<fit::ControlPoint> points;
  const double sources[4][2] = {
      {5800000, 7500000}, {5801000, 7500200}, {5800300, 7501500}, {5799200, 7499100}};
  for (int i = 0; i < 4; ++i) {
    fit::ControlPoint point;
    point.name = "P" + std::to_string(i + 1);
    point.source_x = sources[i][0];
    point.source_y = sources[i][1];
    similarity(point.source_x, point.source_y, point.target_x, point.target_y);
    points.push_back(point);
  }
  const fit::FitResult result = fit::FitControlPoints(points, fit::FitOptions{});
  const fit::Applier applier(result.transformation);
  double X = 0, Y = 0, expected_x = 0, expected_y = 0;
  applier.Apply(5800500, 7500700, true, X, Y);
  similarity(5800500, 7500700, expected_x, expected_y);
  const bool ok = result.m0 && *result.m0 < 1e-6 && std::fabs(X - expected_x) < 1e-6 &&
                  std::fabs(Y - expected_y) < 1e-6 && !result.gross_error;
  std::printf("%.4f %.4f m0 %.2e %s\n", X, Y, result.m0 ? *result.m0 : -1.0, ok ? "fit ok" : "wrong");
  return ok ? 0 : 1;
}
