// Time to fit a transformation on 1 000 control points and to apply it with
// Hausbrandt's correction to 1 000 000 points (a thousand million point-to-
// control-point steps), on every core and on one; beside them, in the same
// run, the transformation without the correction and the correction written
// plainly from its definition (one sum at a time), as peers.
//
//   build-bench/tools/fit_bench/fit_bench
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "fit/fit.h"

namespace {

constexpr std::size_t kControlPoints = 1000;
constexpr std::size_t kPoints = 1000000;
// One thread and the plain loop take a tenth of the points: the rate is the
// same, the run shorter.
constexpr std::size_t kPointsOneThread = kPoints / 10;

// Control points over 30 × 30 km of a 2000 zone with centimetres of noise,
// and points over the same area.
std::vector<fit::ControlPoint> ControlPoints() {
  std::mt19937_64 random(1);
  std::uniform_real_distribution<double> offset(-15000, 15000);
  std::normal_distribution<double> noise(0, 0.02);
  const double a = 0.99996, b = 0.00012;
  std::vector<fit::ControlPoint> points;
  for (std::size_t i = 0; i < kControlPoints; ++i) {
    fit::ControlPoint p;
    p.source_x = 5965000 + offset(random);
    p.source_y = 3511000 + offset(random);
    p.target_x = -60000 + (a * p.source_x - b * p.source_y) + noise(random);
    p.target_y = 2930000 + (b * p.source_x + a * p.source_y) + noise(random);
    points.push_back(p);
  }
  return points;
}

struct Points {
  std::vector<double> x, y, X, Y;
  explicit Points(std::size_t count) : x(count), y(count), X(count), Y(count) {
    std::mt19937_64 random(2);
    std::uniform_real_distribution<double> offset(-16000, 16000);
    for (std::size_t i = 0; i < count; ++i) {
      x[i] = 5965000 + offset(random);
      y[i] = 3511000 + offset(random);
    }
  }
};

const fit::FitResult& Fitted() {
  static const fit::FitResult result = fit::FitControlPoints(ControlPoints(), {});
  return result;
}

void Fit(benchmark::State& state, fit::Model model) {
  const std::vector<fit::ControlPoint> points = ControlPoints();
  fit::FitOptions options;
  options.model = model;
  for (auto _ : state) benchmark::DoNotOptimize(fit::FitControlPoints(points, options));
  state.counters["control points"] = kControlPoints;
}

void FitHelmert(benchmark::State& state) {
  Fit(state, fit::Model::kHelmert);
}
void FitAffine(benchmark::State& state) {
  Fit(state, fit::Model::kAffine);
}

void Rate(benchmark::State& state, std::size_t count) {
  state.counters["points/s"] =
      benchmark::Counter(static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate);
}

void HausbrandtEveryCore(benchmark::State& state) {
  const fit::Applier applier(Fitted().transformation);
  Points points(kPoints);
  for (auto _ : state) {
    applier.ApplyParallel(kPoints, points.x.data(), points.y.data(), true, points.X.data(),
                          points.Y.data());
  }
  Rate(state, kPoints);
}

void HausbrandtOneThread(benchmark::State& state) {
  const fit::Applier applier(Fitted().transformation);
  Points points(kPointsOneThread);
  for (auto _ : state) {
    applier.Apply(kPointsOneThread, points.x.data(), points.y.data(), true, points.X.data(),
                  points.Y.data());
  }
  Rate(state, kPointsOneThread);
}

void WithoutCorrectionEveryCore(benchmark::State& state) {
  const fit::Applier applier(Fitted().transformation);
  Points points(kPoints);
  for (auto _ : state) {
    applier.ApplyParallel(kPoints, points.x.data(), points.y.data(), false, points.X.data(),
                          points.Y.data());
  }
  Rate(state, kPoints);
}

// The peer: the definition as one would first write it, one control point
// after another with one running sum, over the control points as structures.
void PlainCorrectionOneThread(benchmark::State& state) {
  const fit::FitResult& fitted = Fitted();
  const std::vector<fit::ControlPoint>& controls = fitted.transformation.control_points;
  Points points(kPointsOneThread);
  for (auto _ : state) {
    for (std::size_t i = 0; i < kPointsOneThread; ++i) {
      double sw = 0, sx = 0, sy = 0;
      for (std::size_t j = 0; j < controls.size(); ++j) {
        const double dx = points.x[i] - controls[j].source_x;
        const double dy = points.y[i] - controls[j].source_y;
        const double w = 1 / (dx * dx + dy * dy);
        sw += w;
        sx += w * fitted.residuals[j].vx;
        sy += w * fitted.residuals[j].vy;
      }
      points.X[i] = sx / sw;
      points.Y[i] = sy / sw;
    }
    benchmark::DoNotOptimize(points.X.data());
  }
  Rate(state, kPointsOneThread);
}

BENCHMARK(FitHelmert)->Unit(benchmark::kMillisecond);
BENCHMARK(FitAffine)->Unit(benchmark::kMillisecond);
BENCHMARK(HausbrandtEveryCore)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(HausbrandtOneThread)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(PlainCorrectionOneThread)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(WithoutCorrectionEveryCore)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
