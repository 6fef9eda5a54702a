// Applying a fitted transformation with Hausbrandt's correction.
//
// The correction at a point is Σ(v_i/d_i²) / Σ(1/d_i²) over all m control
// points (Hausbrandt's weights 1/d²), so n points cost n·m steps: for a
// million points and a thousand control points, a thousand million. The loop
// keeps the control points reduced to their centroid in separate arrays and
// sums in four interleaved lanes, fixed in number and order (so that the
// result does not depend on the machine), kept in vector registers; the
// points are shared among the cores by oneTBB.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include <fmt/format.h>
#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include "fit/fit.h"

namespace fit {

namespace {

constexpr std::size_t kLanes = 4;  // the vector below spells out four
// Points per task of the parallel loop: with a thousand control points, a
// task of this size takes about a millisecond.
constexpr std::size_t kPointsPerTask = 512;

// The sums of the weights 1/d² and of the weighted residuals over the
// control points (`padded` of them, a multiple of four), each in four lanes:
// lane k sums the control points k, k + 4, k + 8, ... The four lanes are one
// vector of the compiler, and each lane does exactly the scalar operations in
// order, so the result is the same whatever the vector width. Built twice,
// for AVX2 and for any x86-64 (two SSE2 registers), and chosen at load time:
// the division that dominates goes three times faster with AVX2.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__SANITIZE_ADDRESS__)
__attribute__((target_clones("avx2", "default")))
#endif
void WeightSums(const double* cx, const double* cy, const double* rx, const double* ry,
                std::size_t padded, double dx, double dy, double* weight, double* weighted_x,
                double* weighted_y) {
  using Lanes = double __attribute__((vector_size(kLanes * sizeof(double))));
  const Lanes px = {dx, dx, dx, dx};
  const Lanes py = {dy, dy, dy, dy};
  const Lanes one = {1, 1, 1, 1};
  Lanes weights = {}, weights_x = {}, weights_y = {};
  for (std::size_t i = 0; i < padded; i += kLanes) {
    Lanes x, y, vx, vy;
    std::memcpy(&x, cx + i, sizeof x);
    std::memcpy(&y, cy + i, sizeof y);
    std::memcpy(&vx, rx + i, sizeof vx);
    std::memcpy(&vy, ry + i, sizeof vy);
    const Lanes ex = px - x;
    const Lanes ey = py - y;
    const Lanes w = one / (ex * ex + ey * ey);
    weights += w;
    weights_x += w * vx;
    weights_y += w * vy;
  }
  std::memcpy(weight, &weights, sizeof weights);
  std::memcpy(weighted_x, &weights_x, sizeof weights_x);
  std::memcpy(weighted_y, &weights_y, sizeof weights_y);
}

}  // namespace

Applier::Applier(const Transformation& transformation) : transformation_(transformation) {
  const std::vector<ControlPoint>& points = transformation_.control_points;
  if (points.empty()) {
    throw Error("transformacja nie ma punktów dostosowania, a korekta Hausbrandta ich wymaga");
  }
  const std::vector<Residual> residuals = Residuals(transformation_);
  // Padded to whole lanes with points that weigh nothing: infinitely far.
  const std::size_t padded = (points.size() + kLanes - 1) / kLanes * kLanes;
  const double far = std::numeric_limits<double>::infinity();
  control_dx_.assign(padded, far);
  control_dy_.assign(padded, far);
  residual_x_.assign(padded, 0);
  residual_y_.assign(padded, 0);
  for (std::size_t i = 0; i < points.size(); ++i) {
    control_dx_[i] = points[i].source_x - transformation_.source_centroid_x;
    control_dy_[i] = points[i].source_y - transformation_.source_centroid_y;
    residual_x_[i] = residuals[i].vx;
    residual_y_[i] = residuals[i].vy;
  }
  std::vector<std::size_t> order(points.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  auto place = [this](std::size_t i) { return std::pair(control_dx_[i], control_dy_[i]); };
  std::sort(order.begin(), order.end(),
            [&](std::size_t a, std::size_t b) { return place(a) < place(b); });
  for (std::size_t k = 1; k < order.size(); ++k) {
    if (place(order[k - 1]) == place(order[k])) {
      const std::size_t first = std::min(order[k - 1], order[k]);
      const std::size_t second = std::max(order[k - 1], order[k]);
      throw Error(fmt::format(
          "punkty dostosowania {} i {} leżą w jednym miejscu: korekta Hausbrandta byłaby w nim "
          "niejednoznaczna",
          points[first].name, points[second].name));
    }
  }
}

std::optional<std::size_t> Applier::ReducedCorrection(double dx, double dy, double& vx,
                                                      double& vy) const {
  double weight[kLanes], weighted_x[kLanes], weighted_y[kLanes];
  WeightSums(control_dx_.data(), control_dy_.data(), residual_x_.data(), residual_y_.data(),
             control_dx_.size(), dx, dy, weight, weighted_x, weighted_y);
  const double* cx = control_dx_.data();
  const double* cy = control_dy_.data();
  const double* rx = residual_x_.data();
  const double* ry = residual_y_.data();
  const double sum = (weight[0] + weight[1]) + (weight[2] + weight[3]);
  if (std::isfinite(sum)) {
    vx = ((weighted_x[0] + weighted_x[1]) + (weighted_x[2] + weighted_x[3])) / sum;
    vy = ((weighted_y[0] + weighted_y[1]) + (weighted_y[2] + weighted_y[3])) / sum;
    return std::nullopt;
  }
  // On a control point (a weight 1/0), or so near one that its weight
  // overflows: that point's residual. A point that is not a number stays one.
  std::size_t nearest = 0;
  double nearest_squared = std::numeric_limits<double>::infinity();
  const std::size_t count = transformation_.control_points.size();
  for (std::size_t i = 0; i < count; ++i) {
    const double ex = dx - cx[i];
    const double ey = dy - cy[i];
    const double squared = ex * ex + ey * ey;
    if (squared < nearest_squared) {
      nearest_squared = squared;
      nearest = i;
    }
  }
  if (!(nearest_squared < std::numeric_limits<double>::infinity())) {
    vx = vy = std::numeric_limits<double>::quiet_NaN();
    return std::nullopt;
  }
  vx = rx[nearest];
  vy = ry[nearest];
  if (nearest_squared == 0) return nearest;
  return std::nullopt;
}

void Applier::Correction(double x, double y, double& vx, double& vy) const {
  ReducedCorrection(x - transformation_.source_centroid_x, y - transformation_.source_centroid_y,
                    vx, vy);
}

void Applier::Apply(double x, double y, bool hausbrandt, double& X, double& Y) const {
  double tx = 0, ty = 0;
  TransformPoint(transformation_, x, y, tx, ty);
  if (!hausbrandt) {
    X = tx;
    Y = ty;
    return;
  }
  double vx = 0, vy = 0;
  const std::optional<std::size_t> exact = ReducedCorrection(
      x - transformation_.source_centroid_x, y - transformation_.source_centroid_y, vx, vy);
  if (exact) {
    // A control point's own source position: its target as given, not
    // (target − v) + v with its rounding.
    X = transformation_.control_points[*exact].target_x;
    Y = transformation_.control_points[*exact].target_y;
    return;
  }
  X = tx + vx;
  Y = ty + vy;
}

void Applier::Apply(std::size_t count, const double* x, const double* y, bool hausbrandt, double* X,
                    double* Y) const {
  for (std::size_t i = 0; i < count; ++i) {
    double out_x = 0, out_y = 0;
    Apply(x[i], y[i], hausbrandt, out_x, out_y);
    X[i] = out_x;
    Y[i] = out_y;
  }
}

void Applier::ApplyParallel(std::size_t count, const double* x, const double* y, bool hausbrandt,
                            double* X, double* Y) const {
  tbb::parallel_for(tbb::blocked_range<std::size_t>(0, count, kPointsPerTask),
                    [&](const tbb::blocked_range<std::size_t>& range) {
                      const std::size_t begin = range.begin();
                      Apply(range.size(), x + begin, y + begin, hausbrandt, X + begin, Y + begin);
                    });
}

}  // namespace fit
