// The least-squares fit of the Helmert and affine models on control points,
// their residuals, m0, the suspects, and the checks that tell a fit which
// cannot be used.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>

#include <fmt/format.h>
#include <Eigen/Dense>

#include "fit/fit.h"

namespace fit {

namespace {

// Two control points closer than this (in either system) are one place twice.
constexpr double kCoincidence = 0.001;  // metres
// Affine: control points within this of one line (root mean square distance),
// absolutely or as a share of the spread along the line, leave it undetermined.
constexpr double kCollinearDistance = 0.001;  // metres
constexpr double kCollinearShare = 1e-6;
// Residuals this large are no fit but data that do not belong together.
constexpr double kGrossResidual = 1000;  // metres
// Residuals over this that fall a hundredfold once the target X and Y are
// exchanged mean that one of the two files has its axes the other way round.
constexpr double kSwapCheckResidual = 1;  // metres
constexpr double kSwapImprovement = 100;
// A scale this far from 1 is rarely a fit between metric systems.
constexpr double kScaleWarning = 0.01;
// The default suspect threshold in units of m0.
constexpr double kSuspectFactor = 3;

using Matrix = Eigen::Matrix<long double, Eigen::Dynamic, Eigen::Dynamic>;
using Vector = Eigen::Matrix<long double, Eigen::Dynamic, 1>;

struct Centroids {
  double source_x, source_y, target_x, target_y;
};

Centroids CentroidsOf(const std::vector<ControlPoint>& points) {
  long double sx = 0, sy = 0, tx = 0, ty = 0;
  for (const ControlPoint& p : points) {
    sx += p.source_x;
    sy += p.source_y;
    tx += p.target_x;
    ty += p.target_y;
  }
  const long double n = static_cast<long double>(points.size());
  return {static_cast<double>(sx / n), static_cast<double>(sy / n), static_cast<double>(tx / n),
          static_cast<double>(ty / n)};
}

// The least-squares parameters on coordinates reduced to the centroids. The
// shift of the full model is then exactly the difference of the centroids, so
// only the matrix is estimated; the redundancy still counts all u parameters.
Transformation Solve(const std::vector<ControlPoint>& points, Model model) {
  const Centroids c = CentroidsOf(points);
  const Eigen::Index n = static_cast<Eigen::Index>(points.size());
  const Eigen::Index unknowns = model == Model::kHelmert ? 2 : 4;
  Matrix design = Matrix::Zero(2 * n, unknowns);
  Vector observed(2 * n);
  for (Eigen::Index i = 0; i < n; ++i) {
    const ControlPoint& p = points[static_cast<std::size_t>(i)];
    const long double dx = p.source_x - c.source_x;
    const long double dy = p.source_y - c.source_y;
    observed(2 * i) = static_cast<long double>(p.target_x - c.target_x);
    observed(2 * i + 1) = static_cast<long double>(p.target_y - c.target_y);
    if (model == Model::kHelmert) {
      // X: a·dx − b·dy; Y: b·dx + a·dy.
      design(2 * i, 0) = dx;
      design(2 * i, 1) = -dy;
      design(2 * i + 1, 0) = dy;
      design(2 * i + 1, 1) = dx;
    } else {
      design(2 * i, 0) = dx;
      design(2 * i, 1) = dy;
      design(2 * i + 1, 2) = dx;
      design(2 * i + 1, 3) = dy;
    }
  }
  const Vector solution = design.colPivHouseholderQr().solve(observed);
  Transformation t;
  t.model = model;
  t.source_centroid_x = c.source_x;
  t.source_centroid_y = c.source_y;
  t.target_centroid_x = c.target_x;
  t.target_centroid_y = c.target_y;
  if (model == Model::kHelmert) {
    const double a = static_cast<double>(solution(0));
    const double b = static_cast<double>(solution(1));
    t.a11 = a;
    t.a12 = -b;
    t.a21 = b;
    t.a22 = a;
  } else {
    t.a11 = static_cast<double>(solution(0));
    t.a12 = static_cast<double>(solution(1));
    t.a21 = static_cast<double>(solution(2));
    t.a22 = static_cast<double>(solution(3));
  }
  t.control_points = points;
  return t;
}

double LargestResidual(const std::vector<Residual>& residuals) {
  double largest = 0;
  for (const Residual& r : residuals) largest = std::max(largest, r.length);
  return largest;
}

// Two points of one system in one place: found by sorting along X, so that a
// file of many thousand control points is checked quickly.
void CheckCoincident(const std::vector<ControlPoint>& points, bool source) {
  auto x = [source](const ControlPoint& p) { return source ? p.source_x : p.target_x; };
  auto y = [source](const ControlPoint& p) { return source ? p.source_y : p.target_y; };
  std::vector<std::size_t> order(points.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::sort(order.begin(), order.end(),
            [&](std::size_t a, std::size_t b) { return x(points[a]) < x(points[b]); });
  for (std::size_t k = 0; k < order.size(); ++k) {
    const ControlPoint& a = points[order[k]];
    for (std::size_t j = k + 1; j < order.size(); ++j) {
      const ControlPoint& b = points[order[j]];
      if (x(b) - x(a) >= kCoincidence) break;
      const double distance = std::hypot(x(b) - x(a), y(b) - y(a));
      if (distance < kCoincidence) {
        const ControlPoint& first = order[k] < order[j] ? a : b;
        const ControlPoint& second = order[k] < order[j] ? b : a;
        throw Error(fmt::format(
            "punkty dostosowania {} i {} mają te same współrzędne {} ({:.3f}, {:.3f}): jeden "
            "punkt nie może być dwoma punktami dostosowania",
            first.name, second.name, source ? "źródłowe" : "docelowe", x(first), y(first)));
      }
    }
  }
}

// The affine model needs control points that span the plane.
void CheckNotCollinear(const std::vector<ControlPoint>& points) {
  const Centroids c = CentroidsOf(points);
  long double sxx = 0, syy = 0, sxy = 0;
  for (const ControlPoint& p : points) {
    const long double dx = p.source_x - c.source_x;
    const long double dy = p.source_y - c.source_y;
    sxx += dx * dx;
    syy += dy * dy;
    sxy += dx * dy;
  }
  const long double n = static_cast<long double>(points.size());
  const long double half_sum = (sxx + syy) / 2;
  const long double root = std::hypot((sxx - syy) / 2, sxy);
  const long double across = std::sqrt(std::max(0.0L, half_sum - root) / n);
  const long double along = std::sqrt((half_sum + root) / n);
  if (across < kCollinearDistance || across < kCollinearShare * along) {
    throw Error(fmt::format(
        "punkty dostosowania leżą na jednej prostej (średnia odległość od niej {:.4f} m): model "
        "afiniczny jest wtedy nieoznaczony; dodaj punkty poza tą prostą albo użyj modelu Helmerta",
        static_cast<double>(across)));
  }
}

std::string Metres(double value) {
  return value >= 1000 ? fmt::format("{:.1f} km", value / 1000) : fmt::format("{:.3f} m", value);
}

// Whether the fit describes data that belong together at all.
std::optional<std::string> GrossError(const FitResult& result,
                                      const std::vector<ControlPoint>& points) {
  const Transformation& t = result.transformation;
  const double largest = LargestResidual(result.residuals);
  const double determinant = t.a11 * t.a22 - t.a12 * t.a21;
  const bool mirror = t.model == Model::kAffine && determinant < 0;
  if (largest >= kSwapCheckResidual || mirror) {
    std::vector<ControlPoint> swapped = points;
    for (ControlPoint& p : swapped) std::swap(p.target_x, p.target_y);
    const double swapped_largest = LargestResidual(Residuals(Solve(swapped, t.model)));
    if (mirror || swapped_largest * kSwapImprovement <= largest) {
      return fmt::format(
          "kolejność osi X, Y jest zapewne zamieniona we współrzędnych źródłowych albo "
          "docelowych: {}; sprawdź --order i --columns",
          mirror ? "dopasowane przekształcenie afiniczne odbija płaszczyznę (ujemny wyznacznik)"
                 : fmt::format("największa odchyłka {} spadłaby po zamianie X i Y do {}",
                               Metres(largest), Metres(swapped_largest)));
    }
  }
  if (largest >= kGrossResidual) {
    return fmt::format(
        "odchyłki sięgają kilometrów (największa {}): współrzędne źródłowe i docelowe nie "
        "należą do tych samych punktów; sprawdź kolejność osi (--order), kolumny (--columns), "
        "układy (--from, --to) i kolejność punktów",
        Metres(largest));
  }
  if (t.model == Model::kAffine && std::fabs(determinant) < kCollinearShare) {
    return "dopasowane przekształcenie afiniczne jest zdegenerowane (wyznacznik bliski zera): "
           "punkty docelowe leżą na jednej prostej";
  }
  return std::nullopt;
}

}  // namespace

int ParameterCount(Model model) {
  return model == Model::kHelmert ? 4 : 6;
}

std::size_t MinimumPoints(Model model) {
  return model == Model::kHelmert ? 2 : 3;
}

std::string_view ModelName(Model model) {
  return model == Model::kHelmert ? "helmert" : "affine";
}

SimilarityTerms HelmertTerms(const Transformation& t) {
  SimilarityTerms terms;
  const double a = t.a11, b = t.a21;
  terms.scale = std::hypot(a, b);
  terms.rotation = std::atan2(b, a);
  terms.shift_x = t.target_centroid_x - (a * t.source_centroid_x - b * t.source_centroid_y);
  terms.shift_y = t.target_centroid_y - (b * t.source_centroid_x + a * t.source_centroid_y);
  return terms;
}

std::pair<SimilarityTerms, SimilarityTerms> AffineAxisTerms(const Transformation& t) {
  SimilarityTerms x_axis, y_axis;
  x_axis.scale = std::hypot(t.a11, t.a21);
  x_axis.rotation = std::atan2(t.a21, t.a11);
  y_axis.scale = std::hypot(t.a12, t.a22);
  // The Y axis (0, 1) goes to (a12, a22); its own direction is 90° from X.
  y_axis.rotation = std::atan2(-t.a12, t.a22);
  const double shift_x =
      t.target_centroid_x - (t.a11 * t.source_centroid_x + t.a12 * t.source_centroid_y);
  const double shift_y =
      t.target_centroid_y - (t.a21 * t.source_centroid_x + t.a22 * t.source_centroid_y);
  x_axis.shift_x = y_axis.shift_x = shift_x;
  x_axis.shift_y = y_axis.shift_y = shift_y;
  return {x_axis, y_axis};
}

void TransformPoint(const Transformation& t, double x, double y, double& X, double& Y) {
  const double dx = x - t.source_centroid_x;
  const double dy = y - t.source_centroid_y;
  X = t.target_centroid_x + (t.a11 * dx + t.a12 * dy);
  Y = t.target_centroid_y + (t.a21 * dx + t.a22 * dy);
}

std::vector<Residual> Residuals(const Transformation& transformation) {
  std::vector<Residual> residuals;
  residuals.reserve(transformation.control_points.size());
  for (const ControlPoint& p : transformation.control_points) {
    double X = 0, Y = 0;
    TransformPoint(transformation, p.source_x, p.source_y, X, Y);
    Residual r;
    r.vx = p.target_x - X;
    r.vy = p.target_y - Y;
    r.length = std::hypot(r.vx, r.vy);
    residuals.push_back(r);
  }
  return residuals;
}

FitResult FitControlPoints(std::vector<ControlPoint> points, const FitOptions& options) {
  const std::size_t needed = MinimumPoints(options.model);
  if (points.size() < needed) {
    throw Error(fmt::format(
        "za mało punktów dostosowania: {}; model {} potrzebuje co najmniej {} (a do oceny "
        "dokładności m0 co najmniej {})",
        points.size(), options.model == Model::kHelmert ? "Helmerta" : "afiniczny", needed,
        needed + 1));
  }
  for (const ControlPoint& p : points) {
    if (!std::isfinite(p.source_x) || !std::isfinite(p.source_y) || !std::isfinite(p.target_x) ||
        !std::isfinite(p.target_y)) {
      throw Error(fmt::format("punkt dostosowania {} ma współrzędne nieskończone lub nieokreślone",
                              p.name));
    }
  }
  CheckCoincident(points, true);
  CheckCoincident(points, false);
  if (options.model == Model::kAffine) CheckNotCollinear(points);

  FitResult result;
  result.transformation = Solve(points, options.model);
  result.transformation.hausbrandt = options.hausbrandt;
  result.transformation.global_from = options.global_from;
  result.transformation.global_to = options.global_to;
  result.residuals = Residuals(result.transformation);
  result.redundancy = static_cast<int>(2 * points.size()) - ParameterCount(options.model);

  if (result.redundancy > 0) {
    long double squares = 0;
    for (const Residual& r : result.residuals) {
      squares += static_cast<long double>(r.vx) * r.vx + static_cast<long double>(r.vy) * r.vy;
    }
    result.m0 = static_cast<double>(std::sqrt(squares / result.redundancy));
  } else {
    result.warnings.push_back(
        "brak obserwacji nadliczbowych (punktów tyle, ile wymaga model): błąd średni m0 "
        "nieokreślony, odchyłki zerowe z konieczności; dodaj punkty dostosowania, by ocenić "
        "dopasowanie");
  }
  if (options.suspect_threshold) {
    result.threshold = *options.suspect_threshold;
  } else if (result.m0) {
    result.threshold = kSuspectFactor * *result.m0;
  }
  if (result.threshold) {
    for (std::size_t i = 0; i < result.residuals.size(); ++i) {
      if (result.residuals[i].length > *result.threshold) {
        result.residuals[i].suspect = true;
        result.suspects.push_back(i);
      }
    }
  }

  const double scale =
      options.model == Model::kHelmert
          ? HelmertTerms(result.transformation).scale
          : std::sqrt(std::fabs(result.transformation.a11 * result.transformation.a22 -
                                result.transformation.a12 * result.transformation.a21));
  if (std::fabs(scale - 1) > kScaleWarning) {
    result.warnings.push_back(fmt::format(
        "skala {:.6f} odbiega od 1 o więcej niż {:.0f}%: sprawdź, czy oba układy są w metrach "
        "i czy punkty odpowiadają sobie",
        scale, kScaleWarning * 100));
  }
  std::vector<std::string_view> names;
  for (const ControlPoint& p : points) {
    if (!p.name.empty()) names.push_back(p.name);
  }
  std::sort(names.begin(), names.end());
  const auto repeated = std::adjacent_find(names.begin(), names.end());
  if (repeated != names.end()) {
    result.warnings.push_back(fmt::format("nazwa punktu {} występuje więcej niż raz", *repeated));
  }
  result.gross_error = GrossError(result, points);
  return result;
}

}  // namespace fit
