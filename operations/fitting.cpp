/*
 * Carries control points through the rules shared by every caller of a fit. An optional global
 * step between two plane systems is parsed by ParseFitStep and run by RunFitStep, then the
 * exclusions are resolved to indices, the fit library fits the points, and JudgeFit gives the
 * verdict from the suspects and any gross error. FitWithRules chains these in that order on points
 * in memory and puts the step's system texts into the fit options. FittedTransformation reads the
 * global_from and global_to of a fit::Transformation back through ParseFitStep and runs that step
 * before the fitted correction. Errors from the fit library are rethrown as ops::Error with the
 * same text.
 */
#include "operations/fitting.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

#include <fmt/format.h>

#include "geodesy/zazozo.h"
#include "operations/transformation.h"

namespace ops {

namespace {

// With no `shown` function set, the text is copied unchanged.
std::string Shown(const ExclusionNaming& naming, std::string_view text) {
  return naming.shown ? naming.shown(text) : std::string(text);
}

// The names of the suspect points, comma-separated, as the advice gives them
// to --exclude.
std::string SuspectNames(const fit::FitResult& result) {
  // The indices in `suspects` point into the fitted transformation's control points and the names
  // are joined by commas, e.g. suspects 2 and 5 named A and B give "A,B".
  std::string names;
  for (const std::size_t i : result.suspects) {
    names += (names.empty() ? "" : ",") + result.transformation.control_points[i].name;
  }
  return names;
}

}  // namespace

FitStep ParseFitStep(const std::string& from, const std::string& to) {
  FitStep step;
  // Both texts empty gives an inactive step, which RunFitStep and Apply pass over without touching
  // the points.
  if (from.empty() && to.empty()) return step;
  if (from.empty() || to.empty()) {
    throw Error(
        "krok globalny wymaga obu opcji --from i --to (albo żadnej, gdy dopasowanie ma działać "
        "wprost na współrzędnych źródłowych)");
  }
  // ParseSystem raises for a name it does not know, before the plane check sees it.
  step.from = ParseSystem(from);
  step.to = ParseSystem(to);
  for (const System* system : {&step.from, &step.to}) {
    if (!IsPlane(*system)) {
      throw Error(fmt::format(
          "układ \"{}\": dopasowanie do punktów dostosowania działa na współrzędnych płaskich X, Y "
          "w metrach (1942, 1965, 1992, 2000, local)",
          SystemName(*system)));
    }
  }
  // Two 1942 systems are refused only when their meridians differ; a 1942 step on one meridian
  // passes.
  if (step.from.system == zazozo::cs1942 && step.to.system == zazozo::cs1942 &&
      step.from.meridian != step.to.meridian) {
    throw Error(
        "przeliczenie między pasami układu 1942 o różnych południkach osiowych nie jest "
        "obsługiwane");
  }
  // Reached only when every check above passed; `active` is what RunFitStep tests.
  step.active = true;
  return step;
}

void RunFitStep(const FitStep& step, std::size_t count, double* x, double* y,
                std::vector<std::string>& errors) {
  // Every point starts with an empty error, so callers can index errors[i] for each point even
  // when the step is inactive or there are no points.
  errors.assign(count, std::string());
  if (!step.active || count == 0) return;
  // Points without heights: the datum shift takes the mean height of the land.
  std::vector<double> heights(count, std::nan("")), out_x(count), out_y(count), out_h(count);
  std::vector<Status> statuses(count);
  // Results go to separate buffers, and x, y are overwritten only for points whose status is kOk;
  // a failed point keeps its input coordinates and gets the transformation's reason text.
  const PointTransformation transformation(step.from, step.to);
  transformation.Run(count, x, y, heights.data(), out_x.data(), out_y.data(), out_h.data(),
                     statuses.data());
  for (std::size_t i = 0; i < count; ++i) {
    if (statuses[i] != Status::kOk) {
      errors[i] = transformation.Reason(statuses[i]);
      continue;
    }
    x[i] = out_x[i];
    y[i] = out_y[i];
  }
}

std::vector<std::size_t> ExcludedIndices(const std::vector<std::string>& items,
                                         const std::vector<fit::ControlPoint>& points,
                                         const ExclusionNaming& naming) {
  // Items are read as "@N" only when the face supplies the file lines; otherwise an item beginning
  // with @ is looked up as a name, as is a lone "@" because of the size check.
  const bool by_line = naming.lines.has_value();
  std::vector<bool> chosen(points.size(), false);
  for (const std::string& item : items) {
    bool found = false;
    if (by_line && item.size() > 1 && item[0] == '@') {
      std::int64_t line = 0;
      const auto [end, error] = std::from_chars(item.data() + 1, item.data() + item.size(), line);
      if (error != std::errc() || end != item.data() + item.size() || line <= 0) {
        throw Error(fmt::format("{} \"{}\": po @ podaj numer wiersza pliku punktów dostosowania",
                                naming.option, item));
      }
      // Only points that have a recorded line are searched; every point on line N is chosen.
      for (std::size_t i = 0; i < points.size() && i < naming.lines->size(); ++i) {
        if ((*naming.lines)[i] == line) chosen[i] = found = true;
      }
      if (!found) {
        throw Error(
            fmt::format("{} {}: w wierszu {} nie ma punktu dostosowania (wiersze danych to te z "
                        "pięcioma polami lub czterema liczbami, bez komentarzy i nagłówka)",
                        naming.option, item, line));
      }
    } else {
      for (std::size_t i = 0; i < points.size(); ++i) {
        // Every point that bears the name is chosen, not just the first.
        if (points[i].name == item) chosen[i] = found = true;
      }
      if (!found) {
        throw Error(fmt::format("{}: nie ma punktu dostosowania o nazwie \"{}\"{}", naming.option,
                                Shown(naming, item), by_line ? " (wiersz podaj jako @N)" : ""));
      }
    }
  }
  // Flags rather than a list of hits, so a point named twice, or by both its name and its line,
  // comes out once, and the indices follow the points' order rather than the items'.
  std::vector<std::size_t> indices;
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (chosen[i]) indices.push_back(i);
  }
  return indices;
}

fit::FitResult FitPoints(std::vector<fit::ControlPoint> points, const fit::FitOptions& options) {
  try {
    // The points are moved into the fit library; only its own error type is translated, and other
    // exceptions pass through.
    return fit::FitControlPoints(std::move(points), options);
  } catch (const fit::Error& error) {
    throw Error(error.what());
  }
}

FitVerdict JudgeFit(fit::FitResult& result, bool accept_suspects) {
  FitVerdict verdict;
  // A gross error refuses the fit before suspects are looked at, and no warning is added for it.
  if (result.gross_error) {
    verdict.refused = true;
    verdict.refusal = "dopasowanie odrzucone, transformacja nie zapisana: " + *result.gross_error;
    return verdict;
  }
  // No suspects: the default verdict, neither held back nor refused, and no warning.
  if (result.suspects.empty()) return verdict;
  const std::string names = SuspectNames(result);
  if (!accept_suspects) {
    verdict.held_back = true;
    verdict.advice = fmt::format(
        "transformacja nie zapisana: są punkty podejrzane ({}); sprawdź je w terenie i w "
        "dokumentacji, po czym wyłącz błędne (--exclude {}), poszukaj błędów grubych "
        "(--search-gross-errors) albo, jeśli odchyłki są dopuszczalne, przyjmij je "
        "(--accept-suspects)",
        names, names);
    // The advice goes both into the verdict and into the result's warnings, so reports show it
    // too.
    result.warnings.push_back(verdict.advice);
  } else {
    // Accepted suspects do not hold the transformation back, but the warning still records them.
    result.warnings.push_back(fmt::format(
        "punkty podejrzane ({}) przyjęte w dopasowaniu na życzenie (--accept-suspects); korekta "
        "Hausbrandta rozniesie ich odchyłki na sąsiedztwo",
        names));
  }
  return verdict;
}

FitOutcome FitWithRules(FitRequest request) {
  const FitStep step = ParseFitStep(request.from, request.to);
  fit::FitOptions options = request.options;
  // Empty texts for an inactive step, the user's texts otherwise; FittedTransformation parses the
  // same two fields of a fit::Transformation with ParseFitStep.
  options.global_from = step.active ? request.from : std::string();
  options.global_to = step.active ? request.to : std::string();

  std::vector<fit::ControlPoint>& points = request.points;
  // The step runs on copies of the source coordinates. A point it cannot take raises, naming the
  // point, before exclusions are resolved, so even a point the user meant to exclude must pass the
  // step.
  std::vector<double> xs, ys;
  for (const fit::ControlPoint& point : points) {
    xs.push_back(point.source_x);
    ys.push_back(point.source_y);
  }
  std::vector<std::string> errors;
  RunFitStep(step, points.size(), xs.data(), ys.data(), errors);
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (!errors[i].empty()) {
      throw Error(fmt::format("punkt dostosowania \"{}\": krok globalny {} → {}: {}",
                              points[i].name, request.from, request.to, errors[i]));
    }
    points[i].source_x = xs[i];
    points[i].source_y = ys[i];
  }

  ExclusionNaming naming;
  // No file lines are given here, so every exclusion item is matched as a name; the computed
  // indices replace whatever options.excluded held.
  naming.option = request.exclude_option;
  options.excluded = ExcludedIndices(request.exclude, points, naming);

  FitOutcome outcome;
  outcome.result = FitPoints(std::move(points), options);
  // JudgeFit may append a warning to the result it is given, so it runs on the stored result.
  outcome.verdict = JudgeFit(outcome.result, request.accept_suspects);
  return outcome;
}

FittedTransformation::FittedTransformation(const fit::Transformation& transformation) {
  try {
    // The applier is built first; its failure is reported without the "krok globalny: " prefix,
    // which only a failed step gets.
    applier_ = std::make_shared<const fit::Applier>(transformation);
  } catch (const fit::Error& error) {
    throw Error(error.what());
  }
  try {
    step_ = ParseFitStep(transformation.global_from, transformation.global_to);
  } catch (const Error& error) {
    throw Error(std::string("krok globalny: ") + error.what());
  }
}

FittedTransformation FittedTransformation::FromText(std::string_view text) {
  fit::Transformation transformation;
  try {
    transformation = fit::ReadTransformation(text);
  } catch (const fit::Error& error) {
    throw Error(error.what());
  }
  return FittedTransformation(transformation);
}

void FittedTransformation::Apply(std::size_t count, const double* x, const double* y,
                                 bool hausbrandt, double* X, double* Y,
                                 std::vector<std::string>& errors) const {
  // Inputs are copied only when the outputs are other buffers, so X == x works in place.
  if (X != x) std::copy(x, x + count, X);
  if (Y != y) std::copy(y, y + count, Y);
  // The step writes over X and Y, and the applier then runs in place on them. A point the step
  // failed keeps its unconverted coordinates through the applier and is set to NaN afterwards, so
  // its errors entry and its NaN output agree.
  RunFitStep(step_, count, X, Y, errors);
  applier_->Apply(count, X, Y, hausbrandt, X, Y);
  for (std::size_t i = 0; i < count; ++i) {
    if (!errors[i].empty()) X[i] = Y[i] = std::nan("");
  }
}

}  // namespace ops
