// The fit on synthetic control points made by known transformations (with
// and without noise, at 5-7 million metres), the properties of Hausbrandt's
// correction, the bad inputs, and the transformation file.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "fit/fit.h"

namespace {

using fit::ControlPoint;
using fit::Model;

// A known transformation of the plane: X = X0 + (m11·x + m12·y), Y = Y0 +
// (m21·x + m22·y), written out here, not through the code under test.
struct Known {
  double m11, m12, m21, m22, shift_x, shift_y;

  void Apply(double x, double y, double& X, double& Y) const {
    const long double lx = x, ly = y;
    X = static_cast<double>(shift_x + (m11 * lx + m12 * ly));
    Y = static_cast<double>(shift_y + (m21 * lx + m22 * ly));
  }
};

Known Similarity(double scale, double rotation, double shift_x, double shift_y) {
  const double a = scale * std::cos(rotation), b = scale * std::sin(rotation);
  return {a, -b, b, a, shift_x, shift_y};
}

// Control points spread over a square of `side` metres around (x, y), taken
// by `known`, with normal noise of `sigma` metres on the targets.
std::vector<ControlPoint> MakePoints(const Known& known, double x, double y, double side,
                                     std::size_t count, double sigma, std::uint64_t seed) {
  std::mt19937_64 random(seed);
  std::uniform_real_distribution<double> offset(-side / 2, side / 2);
  std::normal_distribution<double> noise(0, sigma);
  std::vector<ControlPoint> points;
  for (std::size_t i = 0; i < count; ++i) {
    ControlPoint p;
    p.name = "P" + std::to_string(i + 1);
    p.source_x = x + offset(random);
    p.source_y = y + offset(random);
    known.Apply(p.source_x, p.source_y, p.target_x, p.target_y);
    if (sigma > 0) {
      p.target_x += noise(random);
      p.target_y += noise(random);
    }
    points.push_back(p);
  }
  return points;
}

fit::FitOptions Options(Model model) {
  fit::FitOptions options;
  options.model = model;
  return options;
}

// ---------------------------------------------------------------- recovery

struct RecoveryCase {
  const char* name;
  Model model;
  Known known;
  double x, y, side;  // where the control points lie, metres
  std::size_t count;
  double sigma;  // noise of the targets, metres
};

void PrintTo(const RecoveryCase& c, std::ostream* os) {
  *os << c.name;
}

class Recovery : public testing::TestWithParam<RecoveryCase> {};

// The fit returns the transformation that made the points: without noise to
// the rounding of the coordinates (the points carry about 1e-9 m at 7e6 m,
// so over a side of s metres the matrix is known to about 1e-9/s; the
// tolerance allows ten times that), with noise within four standard errors
// of the least squares (σ/√(Σd²) for each matrix element, Σd² the spread of
// the points about their centroid), and m0 within a tenth of σ for hundreds
// of points (its relative standard error is 1/√(2(2n − u))).
TEST_P(Recovery, RecoversTheTransformationAndM0) {
  const RecoveryCase& c = GetParam();
  const std::vector<ControlPoint> points =
      MakePoints(c.known, c.x, c.y, c.side, c.count, c.sigma, 7);
  const fit::FitResult result = fit::FitControlPoints(points, Options(c.model));
  ASSERT_FALSE(result.gross_error) << *result.gross_error;
  const fit::Transformation& t = result.transformation;
  double spread = 0;
  for (const ControlPoint& p : points) {
    spread += std::pow(p.source_x - t.source_centroid_x, 2) +
              std::pow(p.source_y - t.source_centroid_y, 2);
  }
  const double tolerance = c.sigma > 0 ? 4 * c.sigma / std::sqrt(spread / 2) : 1e-8 / c.side;
  EXPECT_NEAR(t.a11, c.known.m11, tolerance);
  EXPECT_NEAR(t.a12, c.known.m12, tolerance);
  EXPECT_NEAR(t.a21, c.known.m21, tolerance);
  EXPECT_NEAR(t.a22, c.known.m22, tolerance);
  // A point a kilometre outside the control points goes where the known
  // transformation takes it.
  double X = 0, Y = 0, known_X = 0, known_Y = 0;
  const double far_x = c.x + c.side / 2 + 1000, far_y = c.y - c.side / 2 - 1000;
  fit::TransformPoint(t, far_x, far_y, X, Y);
  c.known.Apply(far_x, far_y, known_X, known_Y);
  const double position_tolerance = c.sigma > 0 ? 4 * c.sigma : 1e-6;
  EXPECT_NEAR(X, known_X, position_tolerance);
  EXPECT_NEAR(Y, known_Y, position_tolerance);
  EXPECT_EQ(result.redundancy, static_cast<int>(2 * c.count) - fit::ParameterCount(c.model));
  if (result.redundancy == 0) {
    // As many points as the model needs: they are met exactly and m0 is undefined.
    EXPECT_FALSE(result.m0);
    for (const fit::Residual& r : result.residuals) EXPECT_LT(r.length, 1e-8);
    return;
  }
  ASSERT_TRUE(result.m0);
  if (c.sigma > 0) {
    EXPECT_NEAR(*result.m0, c.sigma, 0.1 * c.sigma);
  } else {
    EXPECT_LT(*result.m0, 1e-6);
  }
  // No point of a clean fit is suspect at 3·m0 unless the noise makes it so:
  // at most a few in a thousand beyond three standard deviations.
  EXPECT_LE(result.suspects.size(), c.count / 50 + 1);
}

const RecoveryCase kRecoveryCases[] = {
    // 1965 zone 3 to 2000 zone 6 sizes: scale −40 ppm, rotation 1.2 grad.
    {"HelmertExactIn2000Zone6", Model::kHelmert,
     Similarity(1 - 40e-6, 1.2 * std::numbers::pi / 200, -59642.9, 2932734.1), 5965000, 3511000,
     4000, 12, 0},
    {"HelmertNoisyCentimetres", Model::kHelmert, Similarity(1 + 120e-6, -0.0031, 120.5, -87.25),
     5500000, 7500000, 10000, 400, 0.02},
    {"HelmertNoisyAt7Million", Model::kHelmert, Similarity(0.9993, 0.4, 1e5, -2e5), 6990000,
     6999000, 2000, 300, 0.005},
    {"HelmertTwoPointsOnly", Model::kHelmert, Similarity(1.0002, 0.01, 3.5, -4.25), 5900000,
     6450000, 800, 2, 0},
    {"AffineExact",
     Model::kAffine,
     {1.0001, -0.0002, 0.00015, 0.9998, 25.0, -12.0},
     5800000,
     5500000,
     3000,
     10,
     0},
    {"AffineNoisy",
     Model::kAffine,
     {0.99995, 0.0004, -0.0003, 1.00007, -340.0, 510.0},
     6100000,
     8500000,
     6000,
     500,
     0.01},
    {"AffineThreePointsOnly",
     Model::kAffine,
     {1.0, 0.001, -0.001, 1.0, 0, 0},
     5000000,
     5000000,
     500,
     3,
     0},
};

INSTANTIATE_TEST_SUITE_P(Fit, Recovery, testing::ValuesIn(kRecoveryCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Over many random transformations and point sets (2 to 60 points over 50 m
// to 50 km, anywhere from 5 to 7 million metres): without noise the fit
// gives the transformation back to the coordinates' rounding, and with noise
// the residuals sum to zero in each coordinate (the shift absorbs their
// mean) while every control point still lands exactly with the correction.
TEST(Fit, RandomTransformationsComeBack) {
  std::mt19937_64 random(2024);
  std::uniform_real_distribution<double> unit(0, 1);
  for (int k = 0; k < 300; ++k) {
    const Model model = k % 2 == 0 ? Model::kHelmert : Model::kAffine;
    const double side = 50 * std::pow(1000.0, unit(random));
    const double x = 5e6 + 2e6 * unit(random), y = 5e6 + 2e6 * unit(random);
    const std::size_t count =
        fit::MinimumPoints(model) + static_cast<std::size_t>(58 * unit(random));
    const Known known =
        model == Model::kHelmert
            ? Similarity(1 + 1e-3 * (unit(random) - 0.5), 6.3 * unit(random),
                         1e5 * (unit(random) - 0.5), 1e5 * (unit(random) - 0.5))
            : Known{1 + 1e-3 * (unit(random) - 0.5), 1e-3 * (unit(random) - 0.5),
                    1e-3 * (unit(random) - 0.5),     1 + 1e-3 * (unit(random) - 0.5),
                    1e3 * (unit(random) - 0.5),      1e3 * (unit(random) - 0.5)};
    const std::uint64_t seed = random();
    SCOPED_TRACE(fmt::format("case {}: {} points over {:.0f} m", k, count, side));
    const fit::FitResult exact =
        fit::FitControlPoints(MakePoints(known, x, y, side, count, 0, seed), Options(model));
    const double tolerance = 1e-8 / side;
    EXPECT_NEAR(exact.transformation.a11, known.m11, tolerance);
    EXPECT_NEAR(exact.transformation.a12, known.m12, tolerance);
    EXPECT_NEAR(exact.transformation.a21, known.m21, tolerance);
    EXPECT_NEAR(exact.transformation.a22, known.m22, tolerance);

    const std::vector<ControlPoint> noisy = MakePoints(known, x, y, side, count, 0.02, seed);
    const fit::FitResult result = fit::FitControlPoints(noisy, Options(model));
    double sum_x = 0, sum_y = 0;
    for (const fit::Residual& r : result.residuals) {
      sum_x += r.vx;
      sum_y += r.vy;
    }
    EXPECT_NEAR(sum_x, 0, 1e-8 * static_cast<double>(count));
    EXPECT_NEAR(sum_y, 0, 1e-8 * static_cast<double>(count));
    const fit::Applier applier(result.transformation);
    for (const ControlPoint& p : noisy) {
      double X = 0, Y = 0;
      applier.Apply(p.source_x, p.source_y, true, X, Y);
      EXPECT_EQ(X, p.target_x);
      EXPECT_EQ(Y, p.target_y);
    }
  }
}

// With residuals built to be orthogonal to everything the model can absorb,
// the fit must return the known transformation exactly, the residuals must be
// those built, and m0 = √(Σe²/(2n − u)) exactly as computed here in extended
// precision (Gram-Schmidt of the design's columns, independent of the fit's QR).
TEST(Fit, ResidualsOrthogonalToTheModelGiveM0Exactly) {
  for (const Model model : {Model::kHelmert, Model::kAffine}) {
    const Known known = model == Model::kHelmert ? Similarity(1 - 25e-6, 0.002, 40.0, -30.0)
                                                 : Known{1.0001, 0.0003, -0.0002, 0.9999, 5, 7};
    std::vector<ControlPoint> points = MakePoints(known, 5700000, 6500000, 3000, 15, 0, 11);
    const std::size_t n = points.size();
    long double cx = 0, cy = 0;
    for (const ControlPoint& p : points) {
      cx += p.source_x;
      cy += p.source_y;
    }
    cx /= n;
    cy /= n;
    // The columns of the full model (with the shifts) over the 2n observations.
    std::vector<std::vector<long double>> columns;
    auto column = [&](auto fx, auto fy) {
      std::vector<long double> c(2 * n);
      for (std::size_t i = 0; i < n; ++i) {
        c[2 * i] = fx(points[i].source_x - cx, points[i].source_y - cy);
        c[2 * i + 1] = fy(points[i].source_x - cx, points[i].source_y - cy);
      }
      columns.push_back(c);
    };
    column([](long double, long double) { return 1.0L; },
           [](long double, long double) { return 0.0L; });
    column([](long double, long double) { return 0.0L; },
           [](long double, long double) { return 1.0L; });
    if (model == Model::kHelmert) {
      column([](long double x, long double) { return x; },
             [](long double, long double y) { return y; });
      column([](long double, long double y) { return -y; },
             [](long double x, long double) { return x; });
    } else {
      column([](long double x, long double) { return x; },
             [](long double, long double) { return 0.0L; });
      column([](long double, long double y) { return y; },
             [](long double, long double) { return 0.0L; });
      column([](long double, long double) { return 0.0L; },
             [](long double x, long double) { return x; });
      column([](long double, long double) { return 0.0L; },
             [](long double, long double y) { return y; });
    }
    for (std::size_t k = 0; k < columns.size(); ++k) {
      for (std::size_t j = 0; j < k; ++j) {
        long double dot = 0;
        for (std::size_t r = 0; r < 2 * n; ++r) dot += columns[k][r] * columns[j][r];
        for (std::size_t r = 0; r < 2 * n; ++r) columns[k][r] -= dot * columns[j][r];
      }
      long double norm = 0;
      for (const long double v : columns[k]) norm += v * v;
      for (long double& v : columns[k]) v /= std::sqrt(norm);
    }
    std::mt19937_64 random(5);
    std::uniform_real_distribution<double> draw(-0.05, 0.05);
    std::vector<long double> e(2 * n);
    for (long double& v : e) v = draw(random);
    for (const auto& q : columns) {
      long double dot = 0;
      for (std::size_t r = 0; r < 2 * n; ++r) dot += e[r] * q[r];
      for (std::size_t r = 0; r < 2 * n; ++r) e[r] -= dot * q[r];
    }
    long double squares = 0;
    for (std::size_t i = 0; i < n; ++i) {
      // Snap to millimetre-exact doubles is not needed: e is added as it rounds.
      points[i].target_x += static_cast<double>(e[2 * i]);
      points[i].target_y += static_cast<double>(e[2 * i + 1]);
      squares += e[2 * i] * e[2 * i] + e[2 * i + 1] * e[2 * i + 1];
    }
    const fit::FitResult result = fit::FitControlPoints(points, Options(model));
    const int redundancy = static_cast<int>(2 * n) - fit::ParameterCount(model);
    const double expected_m0 = static_cast<double>(std::sqrt(squares / redundancy));
    ASSERT_TRUE(result.m0);
    // The targets carry 1e-9 m of rounding at these sizes.
    EXPECT_NEAR(*result.m0, expected_m0, 1e-8) << fit::ModelName(model);
    for (std::size_t i = 0; i < n; ++i) {
      EXPECT_NEAR(result.residuals[i].vx, static_cast<double>(e[2 * i]), 1e-8);
      EXPECT_NEAR(result.residuals[i].vy, static_cast<double>(e[2 * i + 1]), 1e-8);
    }
    EXPECT_NEAR(result.transformation.a11, known.m11, 1e-12);
    EXPECT_NEAR(result.transformation.a21, known.m21, 1e-12);
  }
}

// A point that does not fit stands out: a 30 cm blunder among points with
// 1 cm of noise is the one suspect, and a given threshold is used as given.
TEST(Fit, FlagsTheBlunderAsSuspect) {
  std::vector<ControlPoint> points =
      MakePoints(Similarity(1.00001, 0.001, 10, 20), 5965000, 3511000, 3000, 12, 0.01, 3);
  points[4].target_y += 0.30;
  const fit::FitResult result = fit::FitControlPoints(points, Options(Model::kHelmert));
  ASSERT_EQ(result.suspects.size(), 1u);
  EXPECT_EQ(result.suspects[0], 4u);
  EXPECT_TRUE(result.residuals[4].suspect);
  EXPECT_DOUBLE_EQ(*result.threshold, 3 * *result.m0);

  fit::FitOptions options = Options(Model::kHelmert);
  options.suspect_threshold = 10.0;
  const fit::FitResult lenient = fit::FitControlPoints(points, options);
  EXPECT_TRUE(lenient.suspects.empty());
  EXPECT_EQ(*lenient.threshold, 10.0);
}

// ---------------------------------------------------------------- gross errors

// Control points with gross errors planted in their targets: one in the
// middle of the points, one at their edge, two at once, for both models.
// The search leaves out exactly the planted points, each reported with its
// residual against the fit without it (the planted error, within the noise),
// and the fit that remains is the fit of the other points alone; without the
// search the worst planted point is suspect. numpy repeats these cases in
// gross_errors.py.
struct PlantedCase {
  const char* name;
  Model model;
  std::size_t count;
  std::uint64_t seed;
  // The planted errors: where (kMiddle, kEdge or an index) and dX, dY.
  struct Error {
    long where;
    double dx, dy;
  };
  std::vector<Error> errors;
};
constexpr long kMiddle = -1;
constexpr long kEdge = -2;

void PrintTo(const PlantedCase& c, std::ostream* os) {
  *os << c.name;
}

class Planted : public testing::TestWithParam<PlantedCase> {};

TEST_P(Planted, SearchLeavesOutThePlantedPointsAndNoOther) {
  const PlantedCase& c = GetParam();
  std::vector<ControlPoint> points =
      MakePoints(Similarity(1 - 41.7e-6, -0.8 * std::numbers::pi / 200, -59642.9, 2932734.1),
                 5965000, 3511000, 4000, c.count, 0.01, c.seed);
  double cx = 0, cy = 0;
  for (const ControlPoint& p : points) {
    cx += p.source_x / static_cast<double>(points.size());
    cy += p.source_y / static_cast<double>(points.size());
  }
  auto distance = [&](std::size_t i) {
    return std::hypot(points[i].source_x - cx, points[i].source_y - cy);
  };
  std::vector<std::size_t> planted;
  std::vector<double> sizes;
  for (const PlantedCase::Error& e : c.errors) {
    std::size_t index = static_cast<std::size_t>(e.where);
    if (e.where < 0) {
      index = 0;
      for (std::size_t i = 1; i < points.size(); ++i) {
        if ((e.where == kMiddle) == (distance(i) < distance(index))) index = i;
      }
    }
    points[index].target_x += e.dx;
    points[index].target_y += e.dy;
    planted.push_back(index);
    sizes.push_back(std::hypot(e.dx, e.dy));
  }

  const fit::FitResult plain = fit::FitControlPoints(points, Options(c.model));
  ASSERT_FALSE(plain.gross_error) << *plain.gross_error;
  ASSERT_FALSE(plain.suspects.empty());
  std::size_t worst = 0;
  for (std::size_t i = 1; i < plain.residuals.size(); ++i) {
    if (*plain.residuals[i].standardized > *plain.residuals[worst].standardized) worst = i;
  }
  EXPECT_NE(std::find(planted.begin(), planted.end(), worst), planted.end());
  EXPECT_TRUE(plain.residuals[worst].suspect);

  fit::FitOptions options = Options(c.model);
  options.search_gross_errors = true;
  const fit::FitResult searched = fit::FitControlPoints(points, options);
  ASSERT_FALSE(searched.gross_error) << *searched.gross_error;
  EXPECT_TRUE(searched.suspects.empty());
  ASSERT_EQ(searched.search.size(), planted.size());
  ASSERT_EQ(searched.excluded.size(), planted.size());
  std::vector<ControlPoint> rest;
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (std::find(planted.begin(), planted.end(), i) == planted.end()) rest.push_back(points[i]);
  }
  for (std::size_t k = 0; k < searched.excluded.size(); ++k) {
    const fit::ExcludedPoint& e = searched.excluded[k];
    const auto at = std::find(planted.begin(), planted.end(), e.index);
    ASSERT_NE(at, planted.end()) << e.point.name;
    EXPECT_EQ(e.step, static_cast<int>(k) + 1);
    EXPECT_EQ(searched.search[k].name, e.point.name);
    EXPECT_GT(searched.search[k].standardized, fit::kStandardizedThreshold);
    EXPECT_NEAR(e.residual.length, sizes[static_cast<std::size_t>(at - planted.begin())], 0.05);
  }
  // The same as fitting the other points alone, and as excluding the planted
  // points by hand.
  const fit::FitResult alone = fit::FitControlPoints(rest, Options(c.model));
  EXPECT_EQ(searched.transformation.a11, alone.transformation.a11);
  EXPECT_EQ(searched.transformation.a21, alone.transformation.a21);
  EXPECT_EQ(searched.transformation.target_centroid_x, alone.transformation.target_centroid_x);
  EXPECT_EQ(*searched.m0, *alone.m0);
  fit::FitOptions by_hand = Options(c.model);
  by_hand.excluded = planted;
  std::sort(by_hand.excluded.begin(), by_hand.excluded.end());
  const fit::FitResult excluded = fit::FitControlPoints(points, by_hand);
  EXPECT_EQ(excluded.transformation.a11, alone.transformation.a11);
  EXPECT_EQ(excluded.given_points, points.size());
  for (const fit::ExcludedPoint& e : excluded.excluded) {
    EXPECT_EQ(e.step, 0);
    double X = 0, Y = 0;
    fit::TransformPoint(alone.transformation, e.point.source_x, e.point.source_y, X, Y);
    EXPECT_EQ(e.residual.vx, e.point.target_x - X);
    EXPECT_EQ(e.residual.vy, e.point.target_y - Y);
  }
}

const PlantedCase kPlantedCases[] = {
    {"HelmertOneInTheMiddle", Model::kHelmert, 10, 21, {{kMiddle, 0.5, 0}}},
    {"HelmertOneAtTheEdge", Model::kHelmert, 10, 22, {{kEdge, 0, -0.6}}},
    {"HelmertTwo", Model::kHelmert, 12, 23, {{2, 0.8, 0}, {7, -0.3, 0.5}}},
    {"HelmertTwoAtTheEdgeAndInTheMiddle",
     Model::kHelmert,
     15,
     24,
     {{kEdge, 0.4, 0.4}, {kMiddle, -0.5, 0}}},
    {"AffineOneAtTheEdge", Model::kAffine, 12, 25, {{kEdge, 0.7, 0}}},
    {"AffineTwo", Model::kAffine, 16, 26, {{3, 0, 0.6}, {kMiddle, 0.5, -0.5}}},
};

INSTANTIATE_TEST_SUITE_P(Fit, Planted, testing::ValuesIn(kPlantedCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The search stops where leaving out another point would leave m0
// undefined, says so, and keeps the point in the fit, suspect.
TEST(Fit, SearchStopsBeforeTheRedundancyRunsOut) {
  // Three points, the second 1 m off in X: each |v| is 0.3 to 0.46 m.
  const std::vector<ControlPoint> points = {
      {"A", 5965000, 3511000, 5965010, 3511020},
      {"B", 5966000, 3511500, 5966011, 3511520},
      {"C", 5965500, 3512200, 5965510, 3512220},
  };
  fit::FitOptions options = Options(Model::kHelmert);
  options.search_gross_errors = true;
  options.suspect_threshold = 0.1;
  const fit::FitResult result = fit::FitControlPoints(points, options);
  EXPECT_TRUE(result.search.empty());
  EXPECT_TRUE(result.excluded.empty());
  EXPECT_FALSE(result.suspects.empty());
  bool said = false;
  for (const std::string& w : result.warnings) said |= w.find("zatrzymane") != std::string::npos;
  EXPECT_TRUE(said);
}

// Degenerate fits: what one wrong number does to the whole area. Each is
// refused, naming the point whose leaving out makes the fit plausible; a
// limit that allows the scale lets a fit of another unit through.
struct DegenerateCase {
  const char* name;
  Model model;
  std::size_t index;  // the point spoilt
  double source_x;    // its new source X
  std::string message;
};

void PrintTo(const DegenerateCase& c, std::ostream* os) {
  *os << c.name;
}

class Degenerate : public testing::TestWithParam<DegenerateCase> {};

TEST_P(Degenerate, IsRefusedNamingThePoint) {
  const DegenerateCase& c = GetParam();
  std::vector<ControlPoint> points =
      MakePoints(Similarity(1 + 20e-6, 0.0003, 120, -80), 5965000, 3511000, 3000, 10, 0.01, 9);
  points[c.index].source_x = c.source_x;
  const fit::FitResult result = fit::FitControlPoints(points, Options(c.model));
  ASSERT_TRUE(result.gross_error);
  EXPECT_NE(result.gross_error->find(c.message), std::string::npos) << *result.gross_error;
  EXPECT_NE(
      result.gross_error->find(fmt::format("zapewne winien jest punkt {} ", points[c.index].name)),
      std::string::npos)
      << *result.gross_error;
}

const DegenerateCase kDegenerateCases[] = {
    // 5 965 200 typed as 59 652 000: a scale of about 1e-4, residuals of mm.
    {"ExtraDigit", Model::kHelmert, 3, 59652000.0, "dopasowanie zdegenerowane: skala "},
    {"ExtraDigitAffine", Model::kAffine, 5, 59652000.0, "dopasowanie zdegenerowane: skala osi x "},
    {"LostDigit", Model::kHelmert, 0, 596520.0, "dopasowanie zdegenerowane: skala "},
    {"Huge", Model::kHelmert, 7, 1e308, "dopasowanie zdegenerowane: "},
};

INSTANTIATE_TEST_SUITE_P(Fit, Degenerate, testing::ValuesIn(kDegenerateCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A rotation after a global step is bounded (0.1 grad, or as asked); without
// a global step it is not, since a local grid may be turned any way.
TEST(Fit, RotationIsBoundedAfterAGlobalStepOnly) {
  const std::vector<ControlPoint> points = MakePoints(
      Similarity(1, 0.5 * std::numbers::pi / 200, 0, 0), 5965000, 3511000, 3000, 8, 0.005, 10);
  EXPECT_FALSE(fit::FitControlPoints(points, Options(Model::kHelmert)).gross_error);
  fit::FitOptions global = Options(Model::kHelmert);
  global.global_from = "1965:3";
  global.global_to = "2000:6";
  const fit::FitResult refused = fit::FitControlPoints(points, global);
  ASSERT_TRUE(refused.gross_error);
  EXPECT_NE(
      refused.gross_error->find("grad po kroku globalnym 1965:3 → 2000:6 przekracza 0.1 grad"),
      std::string::npos)
      << *refused.gross_error;
  global.rotation_limit = 1.0;
  EXPECT_FALSE(fit::FitControlPoints(points, global).gross_error);
  fit::FitOptions local = Options(Model::kHelmert);
  local.rotation_limit = 0.2;
  EXPECT_TRUE(fit::FitControlPoints(points, local).gross_error);
}

// The standard errors by the formulas of a textbook, computed here from the
// points directly: for Helmert m_a = m_b = m0/√Σ(dx² + dy²), the scale's the
// same, the rotation's that over the scale, the shift's m0·√(1/n + (x0² +
// y0²)/Σ(dx² + dy²)); numpy checks them too (gross_errors.py).
TEST(Fit, StandardErrorsOfHelmert) {
  const std::vector<ControlPoint> points =
      MakePoints(Similarity(1 + 5e-6, 0.002, 30, -40), 5800000, 6500000, 2500, 9, 0.02, 12);
  const fit::FitResult result = fit::FitControlPoints(points, Options(Model::kHelmert));
  ASSERT_TRUE(result.errors);
  double cx = 0, cy = 0;
  for (const ControlPoint& p : points) {
    cx += p.source_x / 9;
    cy += p.source_y / 9;
  }
  double spread = 0;
  for (const ControlPoint& p : points) {
    spread += std::pow(p.source_x - cx, 2) + std::pow(p.source_y - cy, 2);
  }
  const double m0 = *result.m0;
  EXPECT_NEAR(result.errors->a11, m0 / std::sqrt(spread), 1e-15);
  EXPECT_NEAR(result.errors->scale, m0 / std::sqrt(spread), 1e-15);
  EXPECT_NEAR(result.errors->rotation,
              m0 / std::sqrt(spread) / fit::HelmertTerms(result.transformation).scale, 1e-15);
  EXPECT_NEAR(result.errors->shift_x, m0 * std::sqrt(1.0 / 9 + (cx * cx + cy * cy) / spread), 1e-6);
  EXPECT_EQ(result.redundancy, 14);
  for (std::size_t i = 0; i < points.size(); ++i) {
    const double h =
        1.0 / 9 +
        (std::pow(points[i].source_x - cx, 2) + std::pow(points[i].source_y - cy, 2)) / spread;
    EXPECT_NEAR(result.residuals[i].leverage, h, 1e-9);
    EXPECT_NEAR(*result.residuals[i].standardized,
                result.residuals[i].length / (m0 * std::sqrt(1 - h)), 1e-6);
  }
}

// ---------------------------------------------------------------- worked example

// Six control points of a 1965 zone 3 survey with their 2000 zone 6
// positions, in millimetres as a surveyor has them.
const std::vector<ControlPoint> kWorkedControl = {
    {"P1", 5965251.120, 3511601.340, 5905608.394, 6444335.542},
    {"P2", 5966874.560, 3513422.870, 5907254.500, 6446136.465},
    {"P3", 5964102.330, 3514010.450, 5904490.008, 6446758.823},
    {"P4", 5963455.910, 3511122.680, 5903807.370, 6443879.494},
    {"P5", 5965510.000, 3512750.000, 5905881.685, 6445480.815},
    {"P6", 5967020.250, 3511350.700, 5907374.140, 6444062.723},
};

struct WorkedCase {
  Model model;
  double a11, a12, a21, a22;  // the matrix
  double shift_x, shift_y;    // X = shift + matrix·(x, y)
  double m0;
  double residuals[6][2];  // vx, vy of P1..P6
  // Hausbrandt: (5965000, 3512500) inside the control points and
  // (5970000, 3520000) outside them.
  double inside_x, inside_y, outside_x, outside_y;
};

// From fit/tests/worked_example.py: numpy.linalg.lstsq on the full models
// (shifts included) in coordinates reduced by round constants, and the
// correction computed from its definition (numpy 1.24.2). The same script
// checks the built program against numpy in CTest.
const WorkedCase kWorked[] = {
    {Model::kHelmert,
     0.999879673938848,
     0.0125643970902729,
     -0.0125643970902729,
     0.999879673938848,
     -103046.113874,
     3008106.532672,
     0.0140588,
     {{0.009387, -0.009700},
      {-0.015697, 0.000023},
      {0.006143, 0.017325},
      {-0.006549, -0.011026},
      {0.019317, -0.005815},
      {-0.012600, 0.009193}},
     5905368.598439,
     6445237.254060,
     5910462.216693,
     6452673.535347},
    {Model::kAffine,
     0.999875896979713,
     0.0125666450398679,
     -0.0125631518007688,
     0.999884952365813,
     -103031.478564,
     3008080.564239,
     0.0140542,
     {{0.010684, -0.005462},
      {-0.012363, -0.007376},
      {-0.002315, 0.010277},
      {-0.010957, -0.002027},
      {0.019009, -0.007963},
      {-0.004058, 0.012551}},
     5905368.599941,
     6445237.253670,
     5910462.216580,
     6452673.579949},
};

// Tolerances: numpy solves in double on coordinates of thousands of metres
// beside a column of ones, a problem whose condition of about 1e4 leaves
// its matrix good to a few 1e-13 (ours is solved in extended precision on
// centred coordinates); the table's 6 decimals of metres elsewhere, 7 for m0.
TEST(Fit, WorkedExampleAgreesWithAnIndependentLeastSquares) {
  for (const WorkedCase& c : kWorked) {
    const fit::FitResult result = fit::FitControlPoints(kWorkedControl, Options(c.model));
    const fit::Transformation& t = result.transformation;
    SCOPED_TRACE(std::string(fit::ModelName(c.model)));
    EXPECT_NEAR(t.a11, c.a11, 5e-13);
    EXPECT_NEAR(t.a12, c.a12, 5e-13);
    EXPECT_NEAR(t.a21, c.a21, 5e-13);
    EXPECT_NEAR(t.a22, c.a22, 5e-13);
    const double shift_x = c.model == Model::kHelmert ? fit::HelmertTerms(t).shift_x
                                                      : fit::AffineAxisTerms(t).first.shift_x;
    const double shift_y = c.model == Model::kHelmert ? fit::HelmertTerms(t).shift_y
                                                      : fit::AffineAxisTerms(t).first.shift_y;
    // The shift is a difference of millions: its last digits are rounding.
    EXPECT_NEAR(shift_x, c.shift_x, 2e-6);
    EXPECT_NEAR(shift_y, c.shift_y, 2e-6);
    ASSERT_TRUE(result.m0);
    EXPECT_NEAR(*result.m0, c.m0, 1e-7);
    for (std::size_t i = 0; i < 6; ++i) {
      EXPECT_NEAR(result.residuals[i].vx, c.residuals[i][0], 1e-6) << kWorkedControl[i].name;
      EXPECT_NEAR(result.residuals[i].vy, c.residuals[i][1], 1e-6) << kWorkedControl[i].name;
    }
    EXPECT_TRUE(result.suspects.empty());
    const fit::Applier applier(t);
    double X = 0, Y = 0;
    applier.Apply(5965000, 3512500, true, X, Y);
    EXPECT_NEAR(X, c.inside_x, 1e-6);
    EXPECT_NEAR(Y, c.inside_y, 1e-6);
    applier.Apply(5970000, 3520000, true, X, Y);
    EXPECT_NEAR(X, c.outside_x, 1e-6);
    EXPECT_NEAR(Y, c.outside_y, 1e-6);
  }
}

// The Helmert parameters in a surveyor's terms: scale 1 − 41.7 ppm and
// rotation −0.8 grad made the data; the fit gives them back to the noise.
TEST(Fit, WorkedExampleScaleAndRotation) {
  const fit::FitResult result = fit::FitControlPoints(kWorkedControl, Options(Model::kHelmert));
  const fit::SimilarityTerms terms = fit::HelmertTerms(result.transformation);
  EXPECT_NEAR((terms.scale - 1) * 1e6, -41.7, 3);
  EXPECT_NEAR(terms.rotation * 200 / std::numbers::pi, -0.8, 0.001);
}

// ---------------------------------------------------------------- Hausbrandt

// The correction written out from its definition, in extended precision.
void ReferenceCorrection(const fit::FitResult& result, double x, double y, long double& vx,
                         long double& vy) {
  long double sw = 0, sx = 0, sy = 0;
  const auto& points = result.transformation.control_points;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const long double dx = static_cast<long double>(x) - points[i].source_x;
    const long double dy = static_cast<long double>(y) - points[i].source_y;
    const long double w = 1 / (dx * dx + dy * dy);
    sw += w;
    sx += w * result.residuals[i].vx;
    sy += w * result.residuals[i].vy;
  }
  vx = sx / sw;
  vy = sy / sw;
}

class Hausbrandt : public testing::Test {
 protected:
  Hausbrandt()
      : points_(MakePoints(Similarity(1 - 30e-6, 0.004, -60000, 2930000), 5965000, 3511000, 5000,
                           37, 0.03, 21)),
        result_(fit::FitControlPoints(points_, Options(Model::kHelmert))),
        applier_(result_.transformation) {}

  std::vector<ControlPoint> points_;
  fit::FitResult result_;
  fit::Applier applier_;
};

TEST_F(Hausbrandt, EveryControlPointLandsExactlyOnItsTarget) {
  for (const ControlPoint& p : points_) {
    double X = 0, Y = 0;
    applier_.Apply(p.source_x, p.source_y, true, X, Y);
    EXPECT_EQ(X, p.target_x) << p.name;
    EXPECT_EQ(Y, p.target_y) << p.name;
  }
}

// Over random points in and around the control points: the correction is
// the definition's, and Apply is the transformation plus it.
TEST_F(Hausbrandt, IsTheWeightedMeanOfTheResiduals) {
  std::mt19937_64 random(99);
  std::uniform_real_distribution<double> x(5965000 - 4000, 5965000 + 4000);
  std::uniform_real_distribution<double> y(3511000 - 4000, 3511000 + 4000);
  for (int k = 0; k < 2000; ++k) {
    const double px = x(random), py = y(random);
    double vx = 0, vy = 0;
    applier_.Correction(px, py, vx, vy);
    long double rx = 0, ry = 0;
    ReferenceCorrection(result_, px, py, rx, ry);
    // The residuals are centimetres; the sums lose a few units of 1e-16 of them.
    EXPECT_NEAR(vx, static_cast<double>(rx), 1e-12);
    EXPECT_NEAR(vy, static_cast<double>(ry), 1e-12);
    double X = 0, Y = 0, tx = 0, ty = 0;
    applier_.Apply(px, py, true, X, Y);
    fit::TransformPoint(result_.transformation, px, py, tx, ty);
    EXPECT_EQ(X, tx + vx);
    EXPECT_EQ(Y, ty + vy);
  }
}

// Near a control point the correction tends to its residual: at distance h
// it differs from it by at most h²·Σ_j |v_j − v_i|/(d_j − h)², and it moves
// continuously: between two points h apart it changes by at most
// 2·D·h/(d − h), D the spread of the residuals and d the distance to the
// nearest control point (a bound of its gradient).
TEST_F(Hausbrandt, TendsToTheResidualNearAControlPointAndIsContinuous) {
  for (std::size_t i = 0; i < points_.size(); ++i) {
    for (const double h : {1.0, 0.01, 1e-4}) {
      double vx = 0, vy = 0;
      applier_.Correction(points_[i].source_x + h * 0.6, points_[i].source_y - h * 0.8, vx, vy);
      double bound = 0;
      for (std::size_t j = 0; j < points_.size(); ++j) {
        if (j == i) continue;
        const double d = std::hypot(points_[j].source_x - points_[i].source_x,
                                    points_[j].source_y - points_[i].source_y);
        bound += h * h *
                 std::hypot(result_.residuals[j].vx - result_.residuals[i].vx,
                            result_.residuals[j].vy - result_.residuals[i].vy) /
                 ((d - h) * (d - h));
      }
      EXPECT_LE(std::hypot(vx - result_.residuals[i].vx, vy - result_.residuals[i].vy),
                bound + 1e-12)
          << points_[i].name << " h = " << h;
    }
  }
  double spread = 0;
  for (const fit::Residual& a : result_.residuals) {
    for (const fit::Residual& b : result_.residuals) {
      spread = std::max(spread, std::hypot(a.vx - b.vx, a.vy - b.vy));
    }
  }
  std::mt19937_64 random(4);
  std::uniform_real_distribution<double> x(5965000 - 3000, 5965000 + 3000);
  std::uniform_real_distribution<double> y(3511000 - 3000, 3511000 + 3000);
  std::uniform_real_distribution<double> angle(0, 2 * std::numbers::pi);
  for (int k = 0; k < 2000; ++k) {
    const double px = x(random), py = y(random), a = angle(random);
    double nearest = INFINITY;
    for (const ControlPoint& p : points_) {
      nearest = std::min(nearest, std::hypot(px - p.source_x, py - p.source_y));
    }
    for (const double h : {0.5, 0.001}) {
      if (nearest <= 2 * h) continue;
      double vx0 = 0, vy0 = 0, vx1 = 0, vy1 = 0;
      applier_.Correction(px, py, vx0, vy0);
      applier_.Correction(px + h * std::cos(a), py + h * std::sin(a), vx1, vy1);
      EXPECT_LE(std::hypot(vx1 - vx0, vy1 - vy0), 2 * spread * h / (nearest - h) + 1e-12);
    }
  }
}

// Far from every control point all weights become alike: the correction
// tends to the plain mean of the residuals, which for a least-squares fit
// with a shift is zero. At distance R from points spread over r, the weights
// differ by about 2r/R, so the correction is within 2·(r/R)·max|v| of it.
TEST_F(Hausbrandt, TendsToTheMeanResidualFarAway) {
  double mean_x = 0, mean_y = 0, largest = 0;
  for (const fit::Residual& r : result_.residuals) {
    mean_x += r.vx / static_cast<double>(result_.residuals.size());
    mean_y += r.vy / static_cast<double>(result_.residuals.size());
    largest = std::max(largest, r.length);
  }
  EXPECT_NEAR(mean_x, 0, 1e-9);
  EXPECT_NEAR(mean_y, 0, 1e-9);
  const double r = 3600;  // the farthest control point from the centroid, at most
  for (const double distance : {1e5, 1e6, 1e7}) {
    for (const double direction : {0.3, 2.0, 4.4}) {
      double vx = 0, vy = 0;
      applier_.Correction(5965000 + distance * std::cos(direction),
                          3511000 + distance * std::sin(direction), vx, vy);
      EXPECT_LE(std::hypot(vx - mean_x, vy - mean_y), 2 * r / distance * largest) << distance;
    }
  }
}

TEST_F(Hausbrandt, ParallelGivesWhatOneThreadGives) {
  const std::size_t count = 20000;
  std::vector<double> x(count), y(count), X1(count), Y1(count), X2(count), Y2(count);
  std::mt19937_64 random(8);
  std::uniform_real_distribution<double> dx(-3000, 3000);
  for (std::size_t i = 0; i < count; ++i) {
    x[i] = 5965000 + dx(random);
    y[i] = 3511000 + dx(random);
  }
  x[17] = points_[3].source_x;
  y[17] = points_[3].source_y;
  applier_.Apply(count, x.data(), y.data(), true, X1.data(), Y1.data());
  applier_.ApplyParallel(count, x.data(), y.data(), true, X2.data(), Y2.data());
  EXPECT_EQ(X1, X2);
  EXPECT_EQ(Y1, Y2);
  EXPECT_EQ(X1[17], points_[3].target_x);
  // In place.
  applier_.ApplyParallel(count, x.data(), y.data(), true, x.data(), y.data());
  EXPECT_EQ(x, X1);
  EXPECT_EQ(y, Y1);
}

TEST_F(Hausbrandt, WithoutCorrectionIsThePlainTransformation) {
  double X = 0, Y = 0, tx = 0, ty = 0;
  applier_.Apply(points_[0].source_x, points_[0].source_y, false, X, Y);
  fit::TransformPoint(result_.transformation, points_[0].source_x, points_[0].source_y, tx, ty);
  EXPECT_EQ(X, tx);
  EXPECT_EQ(Y, ty);
  EXPECT_NE(X, points_[0].target_x);
}

// ---------------------------------------------------------------- bad input

struct BadCase {
  const char* name;
  Model model;
  std::vector<ControlPoint> points;
  const char* message;  // a part of the message
};

void PrintTo(const BadCase& c, std::ostream* os) {
  *os << c.name;
}

class BadInput : public testing::TestWithParam<BadCase> {};

TEST_P(BadInput, IsRefusedWithItsMessage) {
  const BadCase& c = GetParam();
  try {
    fit::FitControlPoints(c.points, Options(c.model));
    FAIL() << "no error";
  } catch (const fit::Error& error) {
    EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
  }
}

const BadCase kBadCases[] = {
    {"NoPoints",
     Model::kHelmert,
     {},
     "za mało punktów dostosowania: 0; model Helmerta potrzebuje co najmniej 2"},
    {"OnePointForHelmert",
     Model::kHelmert,
     {{"A", 5965000, 3511000, 5905000, 6444000}},
     "za mało punktów dostosowania: 1"},
    {"TwoPointsForAffine",
     Model::kAffine,
     {{"A", 5965000, 3511000, 5905000, 6444000}, {"B", 5966000, 3512000, 5906000, 6445000}},
     "model afiniczny potrzebuje co najmniej 3"},
    {"SameSourceTwice",
     Model::kHelmert,
     {{"A", 5965000, 3511000, 5905000, 6444000},
      {"B", 5966000, 3512000, 5906000, 6445000},
      {"C", 5965000.0004, 3511000, 5905100, 6444000}},
     "punkty dostosowania A i C mają te same współrzędne źródłowe"},
    {"SameTargetTwice",
     Model::kHelmert,
     {{"A", 5965000, 3511000, 5905000, 6444000},
      {"B", 5966000, 3512000, 5906000, 6445000},
      {"C", 5967000, 3511000, 5906000, 6445000}},
     "punkty dostosowania B i C mają te same współrzędne docelowe"},
    {"CollinearForAffine",
     Model::kAffine,
     {{"A", 5965000, 3511000, 5905000, 6444000},
      {"B", 5966000, 3512000, 5906000, 6445000},
      {"C", 5967000, 3513000, 5907000, 6446000},
      {"D", 5969000, 3515000, 5909000, 6448000}},
     "leżą na jednej prostej"},
    {"NotANumber",
     Model::kHelmert,
     {{"A", 5965000, 3511000, 5905000, 6444000}, {"B", NAN, 3512000, 5906000, 6445000}},
     "punkt dostosowania B ma współrzędne nieskończone"},
};

INSTANTIATE_TEST_SUITE_P(Fit, BadInput, testing::ValuesIn(kBadCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Collinear points determine a similarity: Helmert takes them.
TEST(Fit, HelmertTakesCollinearPoints) {
  const Known known = Similarity(1.0001, 0.01, 5, 5);
  std::vector<ControlPoint> points;
  for (int i = 0; i < 4; ++i) {
    ControlPoint p{"L" + std::to_string(i), 5965000.0 + 100 * i, 3511000.0 + 50 * i, 0, 0};
    known.Apply(p.source_x, p.source_y, p.target_x, p.target_y);
    points.push_back(p);
  }
  const fit::FitResult result = fit::FitControlPoints(points, Options(Model::kHelmert));
  EXPECT_FALSE(result.gross_error);
  EXPECT_NEAR(result.transformation.a11, known.m11, 1e-9);
}

// The axes of one file the other way round: for Helmert the residuals are
// kilometres and the message says the axes look swapped; the affine model
// fits such points with a mirror image, which it names. Points of two
// different places give kilometres without a better order.
TEST(Fit, SwappedAxesAndForeignPointsAreGrossErrors) {
  std::vector<ControlPoint> swapped = MakePoints(Similarity(1 - 40e-6, 0.02, -59642.9, 2932734.1),
                                                 5965000, 3511000, 4000, 8, 0.01, 2);
  for (ControlPoint& p : swapped) std::swap(p.target_x, p.target_y);
  const fit::FitResult helmert = fit::FitControlPoints(swapped, Options(Model::kHelmert));
  ASSERT_TRUE(helmert.gross_error);
  EXPECT_NE(helmert.gross_error->find("kolejność osi X, Y jest zapewne zamieniona"),
            std::string::npos)
      << *helmert.gross_error;
  EXPECT_NE(helmert.gross_error->find(" km spadłaby po zamianie X i Y do "), std::string::npos)
      << *helmert.gross_error;
  const fit::FitResult affine = fit::FitControlPoints(swapped, Options(Model::kAffine));
  ASSERT_TRUE(affine.gross_error);
  EXPECT_NE(affine.gross_error->find("odbija płaszczyznę"), std::string::npos)
      << *affine.gross_error;

  std::vector<ControlPoint> foreign = swapped;
  for (std::size_t i = 0; i < foreign.size(); ++i) {
    std::swap(foreign[i].target_x, foreign[i].target_y);
    // Targets taken from another part of the sheet, in another order.
    foreign[i].target_x += (i % 3 == 0 ? 3000.0 : -1500.0) * static_cast<double>(i % 4);
  }
  const fit::FitResult mixed = fit::FitControlPoints(foreign, Options(Model::kHelmert));
  ASSERT_TRUE(mixed.gross_error);
  EXPECT_NE(mixed.gross_error->find("odchyłki sięgają kilometrów"), std::string::npos)
      << *mixed.gross_error;
}

// A scale far from 1 is refused as degenerate unless the limit allows it
// (a system in other units); two points alone give no m0 and say so.
TEST(Fit, RefusesAScaleBeyondTheLimitAndWarnsOfNoRedundancy) {
  const std::vector<ControlPoint> points =
      MakePoints(Similarity(0.001, 0.1, 5965000, 3511000), 5965000, 3511000, 4000, 2, 0, 1);
  const fit::FitResult refused = fit::FitControlPoints(points, Options(Model::kHelmert));
  ASSERT_TRUE(refused.gross_error);
  EXPECT_NE(refused.gross_error->find("dopasowanie zdegenerowane: skala 0.001 leży poza granicą "
                                      "1 ± 0.01"),
            std::string::npos)
      << *refused.gross_error;
  fit::FitOptions wide = Options(Model::kHelmert);
  wide.scale_limit = 1;
  const fit::FitResult result = fit::FitControlPoints(points, wide);
  EXPECT_FALSE(result.gross_error);
  ASSERT_EQ(result.warnings.size(), 1u);
  EXPECT_NE(result.warnings[0].find("brak obserwacji nadliczbowych"), std::string::npos);
  EXPECT_FALSE(result.m0);
  EXPECT_FALSE(result.threshold);
  EXPECT_FALSE(result.errors);
}

// ---------------------------------------------------------------- the file

TEST(TransformationFile, ReadsBackExactlyWhatWasWritten) {
  for (const Model model : {Model::kHelmert, Model::kAffine}) {
    std::vector<ControlPoint> points =
        MakePoints(Similarity(1.00003, 0.3, 1234.5, -678.9), 6500000, 7400000, 2000, 9, 0.02, 17);
    points[2].name = "słup 12 (granica)";
    points[5].name = "";
    fit::FitOptions options = Options(model);
    options.hausbrandt = model == Model::kHelmert;
    options.global_from = "1965:3";
    options.global_to = "2000:6";
    const fit::Transformation written = fit::FitControlPoints(points, options).transformation;
    const fit::Transformation read = fit::ReadTransformation(fit::WriteTransformation(written));
    EXPECT_EQ(read.model, written.model);
    EXPECT_EQ(read.hausbrandt, written.hausbrandt);
    EXPECT_EQ(read.global_from, "1965:3");
    EXPECT_EQ(read.global_to, "2000:6");
    EXPECT_EQ(read.source_centroid_x, written.source_centroid_x);
    EXPECT_EQ(read.source_centroid_y, written.source_centroid_y);
    EXPECT_EQ(read.target_centroid_x, written.target_centroid_x);
    EXPECT_EQ(read.target_centroid_y, written.target_centroid_y);
    EXPECT_EQ(read.a11, written.a11);
    EXPECT_EQ(read.a12, written.a12);
    EXPECT_EQ(read.a21, written.a21);
    EXPECT_EQ(read.a22, written.a22);
    ASSERT_EQ(read.control_points.size(), written.control_points.size());
    for (std::size_t i = 0; i < read.control_points.size(); ++i) {
      EXPECT_EQ(read.control_points[i].name, written.control_points[i].name);
      EXPECT_EQ(read.control_points[i].source_x, written.control_points[i].source_x);
      EXPECT_EQ(read.control_points[i].target_y, written.control_points[i].target_y);
    }
  }
}

struct BadFileCase {
  const char* name;
  const char* text;
  const char* message;
};

const BadFileCase kBadFiles[] = {
    {"Empty", "", "plik transformacji jest pusty"},
    {"OnlyComments", "# nic\n\n", "brak wiersza \"arkusz-fit 2\""},
    {"NotOurs", "X Y\n1 2\n", "wiersz 1: to nie jest plik transformacji"},
    {"NewerVersion", "arkusz-fit 3\n", "wiersz 1: nieznana wersja formatu 3"},
    {"UnknownModel", "arkusz-fit 1\nmodel polynomial\n", "wiersz 2: nieznany model \"polynomial\""},
    {"BadNumber",
     "# comment\narkusz-fit 1\nmodel helmert\nhausbrandt yes\nsource-centroid 1 2\n"
     "target-centroid 3 x\n",
     "wiersz 6: zła liczba \"x\" (Y0)"},
    {"MissingMatrix",
     "arkusz-fit 1\nmodel helmert\nglobal none\nhausbrandt yes\nsource-centroid 1 "
     "2\ntarget-centroid 3 4\n"
     "point 1 2 3 4 A\n",
     "brak wiersza \"matrix\""},
    {"HelmertNotSimilar",
     "arkusz-fit 1\nmodel helmert\nglobal none\nhausbrandt no\nsource-centroid 1 "
     "2\ntarget-centroid 3 4\n"
     "matrix 1 0.1 0.2 1\npoint 1 2 3 4 A\n",
     "a11 = a22, a12 = −a21"},
    {"NoPoints",
     "arkusz-fit 1\nmodel affine\nglobal none\nhausbrandt no\nsource-centroid 1 2\ntarget-centroid "
     "3 4\n"
     "matrix 1 0 0 1\n",
     "nie ma punktów dostosowania"},
    {"ExtraValue", "arkusz-fit 1\nmodel affine extra\n", "wiersz 2: nadmiarowe wartości \"extra\""},
    {"UnknownKeyword", "arkusz-fit 1\nshift 1 2\n", "wiersz 2: nieznane słowo \"shift\""},
    {"HausbrandtMaybe", "arkusz-fit 1\nhausbrandt maybe\n", "\"maybe\" zamiast yes albo no"},
};

TEST(TransformationFile, RefusesBadFilesNamingTheLine) {
  for (const BadFileCase& c : kBadFiles) {
    try {
      fit::ReadTransformation(c.text);
      ADD_FAILURE() << c.name << ": no error";
    } catch (const fit::Error& error) {
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos)
          << c.name << ": " << error.what();
    }
  }
}

// Two control points in one place would make the correction there
// ambiguous: a file with such points (edited by hand) is refused.
TEST(TransformationFile, ApplierRefusesTwoControlPointsInOnePlace) {
  fit::Transformation t;
  t.control_points = {{"A", 1, 2, 1, 2}, {"B", 5, 5, 5, 5}, {"C", 1, 2, 1.5, 2}};
  try {
    fit::Applier applier(t);
    FAIL() << "no error";
  } catch (const fit::Error& error) {
    EXPECT_NE(std::string(error.what()).find("punkty dostosowania A i C leżą w jednym miejscu"),
              std::string::npos)
        << error.what();
  }
}

// ---------------------------------------------------------------- the file's integrity

// CRC-32 bit by bit, as zlib's crc32 computes it, written here independently
// of the reader's table.
std::uint32_t ReferenceCrc32(std::string_view text) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (const char c : text) {
    crc ^= static_cast<unsigned char>(c);
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

TEST(TransformationFile, ReferenceChecksumIsCrc32) {
  EXPECT_EQ(ReferenceCrc32("123456789"), 0xCBF43926u);
}

// Everything before the last line (the checksum line) of a written file.
std::string Body(const std::string& file) {
  const std::size_t last = file.rfind('\n', file.size() - 2);
  return file.substr(0, last + 1);
}

// `body` with a checksum line of its own, as the writer makes it.
std::string Signed(const std::string& body) {
  std::string counted;
  for (std::size_t i = 0; i < body.size(); ++i) {
    if (body[i] == '\r' && i + 1 < body.size() && body[i + 1] == '\n') continue;
    counted += body[i];
  }
  return body + fmt::format("checksum crc32 {:08x}\n", ReferenceCrc32(counted));
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// A written file of seven control points after a global step (Helmert), or
// of nine (affine).
std::string WrittenFile(Model model) {
  std::vector<ControlPoint> points =
      MakePoints(Similarity(1.00003, 0.3, 1234.5, -678.9), 5900000, 6440000, 3000,
                 model == Model::kHelmert ? 7 : 9, 0.02, 5);
  points[1].name = "słup 12 (granica)";
  fit::FitOptions options = Options(model);
  if (model == Model::kHelmert) {
    options.global_from = "1965:3";
    options.global_to = "2000:6";
  }
  return fit::WriteTransformation(fit::FitControlPoints(points, options).transformation);
}

// The error of reading `text`, or "" when it is read.
std::string ReadError(const std::string& text) {
  try {
    fit::ReadTransformation(text);
    return "";
  } catch (const fit::Error& error) {
    return error.what();
  }
}

TEST(TransformationFile, WrittenFileEndsWithItsCrc32) {
  for (const Model model : {Model::kHelmert, Model::kAffine}) {
    const std::string file = WrittenFile(model);
    EXPECT_NE(file.find("\narkusz-fit 2\n"), std::string::npos) << file;
    EXPECT_NE(file.find(model == Model::kHelmert ? "\npoints 7\n" : "\npoints 9\n"),
              std::string::npos)
        << file;
    EXPECT_EQ(Signed(Body(file)), file);
    EXPECT_EQ(ReadError(file), "");
  }
}

// A file cut at any byte is refused; only the whole file is read.
TEST(TransformationFile, EveryTruncationIsRefused) {
  for (const Model model : {Model::kHelmert, Model::kAffine}) {
    const std::string file = WrittenFile(model);
    for (std::size_t length = 0; length < file.size(); ++length) {
      const std::string error = ReadError(file.substr(0, length));
      EXPECT_NE(error.find("plik transformacji"), std::string::npos)
          << "cut at " << length << ": \"" << error << "\"";
    }
  }
}

// Any one byte before the checksum line changed (the checksum's own digits
// too) is refused.
TEST(TransformationFile, EveryChangedByteIsRefused) {
  const std::string file = WrittenFile(Model::kHelmert);
  for (std::size_t at = 0; at < file.size() - 1; ++at) {
    for (const char replacement : {'7', ' ', '#'}) {
      if (file[at] == replacement) continue;
      std::string changed = file;
      changed[at] = replacement;
      if (changed.compare(file.rfind('\n', file.size() - 2) + 1, 15, "checksum crc32 ") == 0 &&
          at < file.rfind(' ') && at > file.rfind('\n', file.size() - 2)) {
        continue;  // a blank for a blank between the last line's words
      }
      EXPECT_NE(ReadError(changed), "") << "byte " << at << " made '" << replacement << "'";
    }
  }
}

struct SignedCase {
  const char* name;
  std::string from;            // a part of the Helmert file's body ...
  std::string to;              // ... replaced by this, and the file signed again
  const char* message;         // a part of the error
  std::string also_from = "";  // a second replacement, when not empty
  std::string also_to = "";
};

// Files whose sum agrees with their content but whose content does not
// stand: every keyword once, the points counted, the parameters those of the
// points.
TEST(TransformationFile, RefusesWhatTheChecksumCannotCatch) {
  const std::string file = WrittenFile(Model::kHelmert);
  const std::string body = Body(file);
  const std::size_t matrix = body.find("matrix ");
  const std::string matrix_line = body.substr(matrix, body.find('\n', matrix) + 1 - matrix);
  const std::size_t point = body.find("point ");
  const std::string point_line = body.substr(point, body.find('\n', point) + 1 - point);
  const SignedCase cases[] = {
      {"MatrixTwice", matrix_line, matrix_line + matrix_line,
       "drugi wiersz \"matrix\" (pierwszy w wierszu"},
      {"SecondMatrixOverriding", matrix_line, matrix_line + "matrix 1 0 0 1\n",
       "drugi wiersz \"matrix\""},
      {"ModelTwice", "model helmert\n", "model helmert\nmodel affine\n", "drugi wiersz \"model\""},
      {"VersionTwice", "model helmert\n", "model helmert\narkusz-fit 2\n",
       "drugi wiersz \"arkusz-fit\""},
      {"NoGlobal", "global 1965:3 2000:6\n", "", "brak wiersza \"global\""},
      {"NoHausbrandt", "hausbrandt yes\n", "", "brak wiersza \"hausbrandt\""},
      {"NoMatrix", matrix_line, "", "brak wiersza \"matrix\""},
      {"NoPointCount", "points 7\n", "", "brak wiersza \"points\""},
      {"PointMissing", point_line, "",
       "zapowiada 7 punktów dostosowania, a wierszy \"point\" jest 6"},
      {"PointAdded", point_line, point_line + "point 1 2 3 4 X\n", "jest 8"},
      {"BadPointCount", "points 7\n", "points siedem\n", "zła liczba punktów \"siedem\""},
      {"ChecksumInside", "points 7\n", "points 7\nchecksum crc32 00000000\n",
       "może być tylko ostatnim wierszem"},
      {"EditedPoint", point_line, Replaced(point_line, " ", " 1"),
       "nie zgadza się ze swoimi punktami dostosowania: source-centroid x0"},
      {"EditedMatrix", matrix_line, "matrix 1 0 0 1\n",
       "nie zgadza się ze swoimi punktami dostosowania: matrix a11"},
      {"TwoPointsInOnePlace", point_line, point_line + point_line,
       "punktów dostosowania nie można dopasować", "points 7\n", "points 8\n"},
      {"UnknownKeyword", "points 7\n", "points 7\nshift 1 2\n", "nieznane słowo \"shift\""},
  };
  for (const SignedCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string edited = Replaced(body, c.from, c.to);
    if (!c.also_from.empty()) edited = Replaced(edited, c.also_from, c.also_to);
    const std::string error = ReadError(Signed(edited));
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}

TEST(TransformationFile, ChecksumLineMustBeWholeAndLast) {
  const std::string file = WrittenFile(Model::kAffine);
  const std::string body = Body(file);
  const std::string last = file.substr(body.size());
  std::string upper = last;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const std::string sum = last.substr(15, 8);
  const std::string cases[][2] = {
      {file + "\n", "ostatnim wierszem musi być \"checksum crc32 …\""},
      {file + "# dopisek\n", "ostatnim wierszem musi być"},
      {body + "checksum crc32 " + sum, "niepełny (ucięty?)"},
      {body + "checksum md5 " + sum + "\n", "nieznany rodzaj sumy kontrolnej \"md5\""},
      {body + "checksum crc32 0x" + sum.substr(2) + "\n", "zła suma kontrolna"},
      {body + "checksum crc32 " + sum + "0\n", "zła suma kontrolna"},
      {body + "checksum crc32 " + sum + " 1\n", "nadmiarowe wartości"},
      {body + "checksum crc32\n", "brak wartości: suma kontrolna"},
      {body + "checksum crc32 00000000\n", "suma kontrolna 00000000 nie zgadza się"},
  };
  for (const auto& [text, message] : cases) {
    SCOPED_TRACE(text.substr(body.size()));
    const std::string error = ReadError(text);
    EXPECT_NE(error.find(message), std::string::npos) << error;
  }
  // Upper-case digits are another way of writing the sum, and are refused
  // where they are not digits: the writer writes lower case.
  if (sum.find_first_of("abcdef") != std::string::npos) {
    EXPECT_NE(ReadError(body + "checksum crc32 " + upper.substr(15)), "");
  }
}

// A file whose line ends were made CR LF on the way (a copy through another
// system) is still the same file.
TEST(TransformationFile, CrLfLineEndsReadAsTheSameFile) {
  const std::string file = WrittenFile(Model::kHelmert);
  std::string crlf;
  for (const char c : file) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  EXPECT_EQ(ReadError(crlf), "");
  EXPECT_NE(ReadError(crlf.substr(0, crlf.size() - 1)), "");
}

// Files written before the checksum (version 1) are read when the refit of
// their points gives their parameters; the rules of keywords hold for them
// too.
TEST(TransformationFile, VersionOneIsVerifiedByRefitting) {
  const std::string file = WrittenFile(Model::kHelmert);
  std::string old = Replaced(Body(file), "arkusz-fit 2\n", "arkusz-fit 1\n");
  old = Replaced(old, "points 7\n", "");
  const fit::Transformation read = fit::ReadTransformation(old);
  const fit::Transformation current = fit::ReadTransformation(file);
  EXPECT_EQ(read.a11, current.a11);
  EXPECT_EQ(read.target_centroid_y, current.target_centroid_y);
  EXPECT_EQ(read.global_from, "1965:3");
  ASSERT_EQ(read.control_points.size(), 7u);

  const std::size_t last_point = old.rfind("point ");
  const std::size_t matrix = old.find("matrix ");
  const std::string matrix_line = old.substr(matrix, old.find('\n', matrix) + 1 - matrix);
  const std::string target_y = old.substr(old.rfind(' ', old.rfind(' ', old.size() - 2) - 1) + 1);
  const std::string cases[][2] = {
      // The last point line gone, and one cut inside a target Y.
      {old.substr(0, last_point), "nie zgadza się ze swoimi punktami dostosowania"},
      {old.substr(0, old.size() - target_y.size() + 1), "nie zgadza się ze swoimi punktami"},
      {Replaced(old, matrix_line, matrix_line + "matrix 1 0 0 1\n"), "drugi wiersz \"matrix\""},
      {Replaced(old, "global 1965:3 2000:6\n", ""), "brak wiersza \"global\""},
      {Replaced(old, "hausbrandt yes\n", "points 7\nhausbrandt yes\n"),
       "nieznane słowo \"points\""},
      {old + "checksum crc32 00000000\n", "nieznane słowo \"checksum\""},
  };
  for (const auto& [text, message] : cases) {
    const std::string error = ReadError(text);
    EXPECT_NE(error.find(message), std::string::npos) << error;
  }
}

TEST(TransformationFile, NameWithALineEndIsNotWritten) {
  fit::Transformation t;
  t.control_points = {{"A\nmatrix 1 0 0 1", 1, 2, 1, 2}};
  EXPECT_THROW(fit::WriteTransformation(t), fit::Error);
}

}  // namespace
