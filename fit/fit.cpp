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
// A degenerate fit (its text, when there is one) comes first when it names the
// point at fault; otherwise after axes that look swapped, which explain it
// better, and before residuals of kilometres, which it explains.
std::optional<std::string> GrossError(const FitResult& result,
                                      const std::vector<ControlPoint>& points,
                                      const std::optional<std::string>& degenerate) {
  const bool culprit_named =
      degenerate && degenerate->find("winien jest punkt") != std::string::npos;
  if (culprit_named) return degenerate;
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
  if (degenerate) return degenerate;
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

namespace {

// The fit on the points as they are: the parameters, the residuals with
// their leverages and standardized values, m0, the suspects and the
// parameters' standard errors.
FitResult FitOnce(const std::vector<ControlPoint>& points, const FitOptions& options) {
  CheckCoincident(points, true);
  CheckCoincident(points, false);
  if (options.model == Model::kAffine) CheckNotCollinear(points);

  FitResult result;
  result.transformation = Solve(points, options.model);
  Transformation& t = result.transformation;
  t.hausbrandt = options.hausbrandt;
  t.global_from = options.global_from;
  t.global_to = options.global_to;
  result.residuals = Residuals(t);
  result.redundancy = static_cast<int>(2 * points.size()) - ParameterCount(options.model);

  // The normal equations of the reduced model: for Helmert S·I (S the sum of
  // squared distances from the centroid), for the affine model the same 2 × 2
  // matrix N for the X and the Y row.
  long double sxx = 0, syy = 0, sxy = 0;
  for (const ControlPoint& p : points) {
    const long double dx = p.source_x - t.source_centroid_x;
    const long double dy = p.source_y - t.source_centroid_y;
    sxx += dx * dx;
    syy += dy * dy;
    sxy += dx * dy;
  }
  const long double n = static_cast<long double>(points.size());
  const long double s = sxx + syy;
  const long double det = sxx * syy - sxy * sxy;
  const bool helmert = options.model == Model::kHelmert;
  // The inverse of N for the affine model.
  const long double i00 = det > 0 ? syy / det : 0, i11 = det > 0 ? sxx / det : 0,
                    i01 = det > 0 ? -sxy / det : 0;
  for (std::size_t k = 0; k < points.size(); ++k) {
    const long double dx = points[k].source_x - t.source_centroid_x;
    const long double dy = points[k].source_y - t.source_centroid_y;
    long double h = 1 / n;
    if (helmert) {
      if (s > 0) h += (dx * dx + dy * dy) / s;
    } else {
      h += dx * dx * i00 + 2 * dx * dy * i01 + dy * dy * i11;
    }
    result.residuals[k].leverage = static_cast<double>(std::min(h, 1.0L));
  }

  if (result.redundancy > 0) {
    long double squares = 0;
    for (const Residual& r : result.residuals) {
      squares += static_cast<long double>(r.vx) * r.vx + static_cast<long double>(r.vy) * r.vy;
    }
    result.m0 = static_cast<double>(std::sqrt(squares / result.redundancy));
    const long double m0 = *result.m0;
    for (Residual& r : result.residuals) {
      const long double free = 1 - static_cast<long double>(r.leverage);
      if (free > 1e-9L && m0 > 0) {
        r.standardized = static_cast<double>(r.length / (m0 * std::sqrt(free)));
      } else if (m0 == 0) {
        r.standardized = 0.0;
      }
    }
    ParameterErrors e;
    const long double xc = t.source_centroid_x, yc = t.source_centroid_y;
    if (helmert) {
      const long double scale = HelmertTerms(t).scale;
      const long double ab = s > 0 ? m0 / std::sqrt(s) : 0;
      e.a11 = e.a12 = e.a21 = e.a22 = static_cast<double>(ab);
      e.scale = static_cast<double>(ab);
      e.rotation = scale > 0 ? static_cast<double>(ab / scale) : 0;
      const long double shift = std::sqrt(m0 * m0 / n + (xc * xc + yc * yc) * ab * ab);
      e.shift_x = e.shift_y = static_cast<double>(shift);
    } else {
      const auto [x_axis, y_axis] = AffineAxisTerms(t);
      const long double ex = m0 * std::sqrt(i00), ey = m0 * std::sqrt(i11);
      e.a11 = e.a21 = static_cast<double>(ex);
      e.a12 = e.a22 = static_cast<double>(ey);
      e.scale = static_cast<double>(ex);
      e.rotation = x_axis.scale > 0 ? static_cast<double>(ex / x_axis.scale) : 0;
      e.y_scale = static_cast<double>(ey);
      e.y_rotation = y_axis.scale > 0 ? static_cast<double>(ey / y_axis.scale) : 0;
      const long double shift =
          m0 * std::sqrt(1 / n + xc * xc * i00 + 2 * xc * yc * i01 + yc * yc * i11);
      e.shift_x = e.shift_y = static_cast<double>(shift);
    }
    result.errors = e;
  }
  if (options.suspect_threshold) {
    result.threshold = *options.suspect_threshold;
  } else if (result.m0) {
    result.threshold = kSuspectFactor * *result.m0;
  }
  // By default a point is suspect by |v| > 3·m0 or by w > 3: a gross error
  // inflates m0 and can hide under 3·m0, not under its own standardized
  // residual. A threshold given in metres is the user's rule alone.
  for (std::size_t i = 0; i < result.residuals.size(); ++i) {
    Residual& r = result.residuals[i];
    const bool beyond = result.threshold && r.length > *result.threshold;
    const bool standardized =
        !options.suspect_threshold && r.standardized && *r.standardized > kStandardizedThreshold;
    if (beyond || standardized) {
      r.suspect = true;
      result.suspects.push_back(i);
    }
  }
  return result;
}

// What a fit does to the whole area: a scale (of either axis) beyond the
// limit, a rotation beyond its limit after a global step, parameters that are
// not numbers. The text names what is wrong; none when the fit is plausible.
std::optional<std::string> Implausible(const Transformation& t, const FitOptions& options) {
  if (!std::isfinite(t.a11) || !std::isfinite(t.a12) || !std::isfinite(t.a21) ||
      !std::isfinite(t.a22) || !std::isfinite(t.source_centroid_x) ||
      !std::isfinite(t.source_centroid_y)) {
    return std::string("parametry nie są liczbami skończonymi");
  }
  std::vector<std::pair<std::string, SimilarityTerms>> axes;
  if (t.model == Model::kHelmert) {
    axes.emplace_back("skala", HelmertTerms(t));
  } else {
    const auto [x_axis, y_axis] = AffineAxisTerms(t);
    axes.emplace_back("skala osi x", x_axis);
    axes.emplace_back("skala osi y", y_axis);
  }
  for (const auto& [label, terms] : axes) {
    if (!(std::fabs(terms.scale - 1) <= options.scale_limit)) {
      return fmt::format(
          "{} {:.7g} leży poza granicą 1 ± {:g} (--scale-limit): takie przekształcenie "
          "zmienia rozmiary całego obszaru, choć odchyłki punktów dostosowania mogą wyglądać "
          "dobrze",
          label, terms.scale, options.scale_limit);
    }
  }
  const std::optional<double> rotation_limit =
      options.rotation_limit  ? options.rotation_limit
      : t.global_from.empty() ? std::nullopt
                              : std::optional<double>(kGlobalStepRotationLimit);
  if (rotation_limit) {
    for (const auto& [label, terms] : axes) {
      const double grads = terms.rotation * 200 / std::numbers::pi;
      if (std::fabs(grads) > *rotation_limit) {
        return t.global_from.empty() || options.rotation_limit
                   ? fmt::format(
                         "obrót {:.4f} grad przekracza granicę {:g} grad (--rotation-limit)", grads,
                         *rotation_limit)
                   : fmt::format(
                         "obrót {:.4f} grad po kroku globalnym {} → {} przekracza {:g} grad "
                         "(--rotation-limit): wzory programu zostawiają obroty rzędu tysięcznych "
                         "grada, więc punkty nie odpowiadają sobie",
                         grads, t.global_from, t.global_to, *rotation_limit);
      }
    }
  }
  return std::nullopt;
}

// The point whose leaving out makes a degenerate fit plausible, if one does:
// the candidates are the points of the largest leverage (a wrong digit puts a
// point far from the others, where it alone decides the scale).
std::optional<std::string> Culprit(const std::vector<ControlPoint>& points, const FitResult& result,
                                   const FitOptions& options) {
  if (points.size() <= MinimumPoints(options.model)) return std::nullopt;
  std::vector<std::size_t> order(points.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return result.residuals[a].leverage > result.residuals[b].leverage;
  });
  constexpr std::size_t kCandidates = 3;
  for (std::size_t k = 0; k < std::min(kCandidates, order.size()); ++k) {
    std::vector<ControlPoint> rest;
    for (std::size_t i = 0; i < points.size(); ++i) {
      if (i != order[k]) rest.push_back(points[i]);
    }
    Transformation without = Solve(rest, options.model);
    without.global_from = options.global_from;
    without.global_to = options.global_to;
    if (!Implausible(without, options)) {
      const double scale = options.model == Model::kHelmert ? HelmertTerms(without).scale
                                                            : AffineAxisTerms(without).first.scale;
      return fmt::format(
          "zapewne winien jest punkt {} (bez niego skala wynosi {:.7f}): sprawdź jego "
          "współrzędne (np. dopisaną lub zgubioną cyfrę) albo wyłącz go (--exclude {})",
          points[order[k]].name, scale, points[order[k]].name);
    }
  }
  return std::nullopt;
}

std::string Number(double value) {
  return fmt::format("{:.3f}", value);
}

}  // namespace

FitResult FitControlPoints(std::vector<ControlPoint> points, const FitOptions& options) {
  for (const ControlPoint& p : points) {
    if (!std::isfinite(p.source_x) || !std::isfinite(p.source_y) || !std::isfinite(p.target_x) ||
        !std::isfinite(p.target_y)) {
      throw Error(fmt::format("punkt dostosowania {} ma współrzędne nieskończone lub nieokreślone",
                              p.name));
    }
  }
  std::vector<bool> left_out(points.size(), false);
  for (const std::size_t index : options.excluded) {
    if (index >= points.size()) {
      throw Error(fmt::format("nie ma punktu dostosowania numer {} do wyłączenia", index + 1));
    }
    left_out[index] = true;
  }
  std::vector<ControlPoint> active;
  std::vector<std::size_t> active_index;  // the index among `points` of each active point
  std::vector<ExcludedPoint> excluded;
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (left_out[i]) {
      ExcludedPoint e;
      e.index = i;
      e.point = points[i];
      excluded.push_back(std::move(e));
    } else {
      active.push_back(points[i]);
      active_index.push_back(i);
    }
  }
  const std::size_t needed = MinimumPoints(options.model);
  if (active.size() < needed) {
    throw Error(fmt::format(
        "za mało punktów dostosowania: {}{}; model {} potrzebuje co najmniej {} (a do oceny "
        "dokładności m0 co najmniej {})",
        active.size(),
        excluded.empty() ? std::string() : fmt::format(" (wyłączone: {})", excluded.size()),
        options.model == Model::kHelmert ? "Helmerta" : "afiniczny", needed, needed + 1));
  }

  FitResult result = FitOnce(active, options);
  std::optional<std::string> implausible = Implausible(result.transformation, options);
  result.searched = options.search_gross_errors;
  std::string search_end;
  if (options.search_gross_errors && !implausible) {
    while (true) {
      std::optional<std::size_t> worst;
      for (std::size_t k = 0; k < result.residuals.size(); ++k) {
        const Residual& r = result.residuals[k];
        if (!r.standardized) continue;
        if (!r.suspect) continue;
        if (!worst || *r.standardized > *result.residuals[*worst].standardized) worst = k;
      }
      if (!worst) break;
      if (active.size() < needed + 2) {
        search_end = fmt::format(
            "wyszukiwanie błędów grubych zatrzymane: po wyłączeniu punktu {} zostałoby za mało "
            "punktów, by ocenić m0; punkty podejrzane zostają w dopasowaniu",
            active[*worst].name);
        break;
      }
      SearchStep step;
      step.name = active[*worst].name;
      step.standardized = *result.residuals[*worst].standardized;
      step.length = result.residuals[*worst].length;
      step.m0_before = result.m0.value_or(0);
      ExcludedPoint e;
      e.index = active_index[*worst];
      e.point = active[*worst];
      e.step = static_cast<int>(result.search.size()) + 1;
      excluded.push_back(std::move(e));
      active.erase(active.begin() + static_cast<std::ptrdiff_t>(*worst));
      active_index.erase(active_index.begin() + static_cast<std::ptrdiff_t>(*worst));
      std::vector<SearchStep> steps = std::move(result.search);
      result = FitOnce(active, options);
      step.m0_after = result.m0;
      steps.push_back(std::move(step));
      result.search = std::move(steps);
      result.searched = true;
    }
    implausible = Implausible(result.transformation, options);
  }
  result.given_points = points.size();

  // The points left out, against the fit without them.
  for (ExcludedPoint& e : excluded) {
    double X = 0, Y = 0;
    TransformPoint(result.transformation, e.point.source_x, e.point.source_y, X, Y);
    e.residual.vx = e.point.target_x - X;
    e.residual.vy = e.point.target_y - Y;
    e.residual.length = std::hypot(e.residual.vx, e.residual.vy);
    e.residual.suspect = result.threshold && e.residual.length > *result.threshold;
  }
  result.excluded = std::move(excluded);

  if (result.redundancy <= 0) {
    result.warnings.push_back(
        "brak obserwacji nadliczbowych (punktów tyle, ile wymaga model): błąd średni m0 "
        "nieokreślony, odchyłki zerowe z konieczności; dodaj punkty dostosowania, by ocenić "
        "dopasowanie");
  }
  if (!search_end.empty()) result.warnings.push_back(search_end);
  for (const std::size_t i : result.suspects) {
    const Residual& r = result.residuals[i];
    result.warnings.push_back(fmt::format(
        "punkt {} podejrzany: |v| = {} m{}{}; sprawdź go, a jeśli ma błąd gruby, wyłącz go z "
        "dopasowania",
        active[i].name, Number(r.length),
        r.standardized ? fmt::format(", w = {:.2f}", *r.standardized) : std::string(),
        result.threshold && r.length > *result.threshold
            ? fmt::format(" (ponad próg {} m)", Number(*result.threshold))
            : fmt::format(" (w ponad {:g})", kStandardizedThreshold)));
  }
  std::vector<std::string_view> names;
  for (const ControlPoint& p : active) {
    if (!p.name.empty()) names.push_back(p.name);
  }
  std::sort(names.begin(), names.end());
  const auto repeated = std::adjacent_find(names.begin(), names.end());
  if (repeated != names.end()) {
    result.warnings.push_back(fmt::format("nazwa punktu {} występuje więcej niż raz", *repeated));
  }
  std::optional<std::string> degenerate;
  if (implausible) {
    degenerate = "dopasowanie zdegenerowane: " + *implausible;
    if (const auto culprit = Culprit(active, result, options)) *degenerate += "; " + *culprit;
  }
  result.gross_error = GrossError(result, active, degenerate);
  return result;
}

}  // namespace fit
