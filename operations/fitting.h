// Fitting to control points as every front end fits them: the global step
// that may come before a local fit, points left out by name (or by the line
// of the control file), the decision that suspect points hold the
// transformation back unless the user accepts them, what makes a fit refused,
// and the fitted transformation applied with its global step. The program,
// the Python module and the QGIS plugin call these, so that one set of rules
// (and one set of Polish texts) holds in all of them.
//
// The fit itself, its report and its file are the fit library's (fit/fit.h).
// Errors of input are raised as ops::Error with a Polish text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fit/fit.h"
#include "operations/systems.h"

namespace ops {

// The first, global step of a fit: the points through the geodetic library
// from one plane system to another (e.g. 1965:3 → 2000:6), before the local
// transformation corrects what remains.
struct FitStep {
  bool active = false;
  System from;
  System to;
};

// Reads the systems of the global step (both or neither; the texts as the
// user named them, "" for none). Raises ops::Error for an unknown system, for
// one of the two alone, for a system that is not plane (a fit works on X, Y in
// metres) and for two 1942 strips on different meridians.
FitStep ParseFitStep(const std::string& from, const std::string& to);

// Takes `count` points through the step in place. `errors[i]` is left empty
// for a point that went through and gets the reason for one that did not (its
// coordinates are then not to be used).
void RunFitStep(const FitStep& step, std::size_t count, double* x, double* y,
                std::vector<std::string>& errors);

// How a face names the points left out and shows a text of the input in a
// message.
struct ExclusionNaming {
  std::string option = "--exclude";  // the option (or keyword) in messages
  // The control file's line of each point, where there is a file: an item
  // "@N" then names the point of line N. None: every item is a name.
  std::optional<std::vector<std::int64_t>> lines;
  // A text of the input as messages show it (escapes for control
  // characters); unchanged by default.
  std::function<std::string(std::string_view)> shown;
};

// The indices of the points that `items` name (every point of a name; the
// point of a line for "@N"), in the points' order. Raises ops::Error naming
// the item for a name no point has, a line without a point and a bad "@N".
std::vector<std::size_t> ExcludedIndices(const std::vector<std::string>& items,
                                         const std::vector<fit::ControlPoint>& points,
                                         const ExclusionNaming& naming);

// fit::FitControlPoints, its fit::Error raised as ops::Error with the same text.
fit::FitResult FitPoints(std::vector<fit::ControlPoint> points, const fit::FitOptions& options);

// What a fit allows: its transformation written and applied, held back by
// suspect points, or refused.
struct FitVerdict {
  // Suspect points and no acceptance: the transformation is neither written
  // nor applied; `advice` says what to do.
  bool held_back = false;
  std::string advice;
  // The fit must not be used (fit::FitResult::gross_error): `refusal` says so.
  bool refused = false;
  std::string refusal;
};

// Judges a fit: suspect points hold its transformation back unless
// `accept_suspects`; a gross error refuses it whatever is accepted. Adds the
// warning that says so to result.warnings (the advice, or that the suspects
// were accepted), as the reports show it.
FitVerdict JudgeFit(fit::FitResult& result, bool accept_suspects);

// The control points, the choices of the user and the verdict, as the module
// and the plugin fit them from points already in memory.
struct FitRequest {
  std::vector<fit::ControlPoint> points;  // source coordinates before the global step
  std::string from;                       // the global step's systems, or both ""
  std::string to;
  std::vector<std::string> exclude;  // names
  fit::FitOptions options;           // global_from, global_to and excluded are set here
  bool accept_suspects = false;
  std::string exclude_option = "exclude";  // how the face names it in messages
};

struct FitOutcome {
  fit::FitResult result;
  FitVerdict verdict;
};

// The whole workflow on points in memory: the global step (a point it cannot
// take raises ops::Error naming the point), the exclusions, the fit and the
// verdict. Raises ops::Error for input that cannot make a fit.
FitOutcome FitWithRules(FitRequest request);

// A fitted transformation ready to apply with its global step, as
// `arkusz transform --fit` applies it.
class FittedTransformation {
 public:
  // Raises ops::Error for a transformation whose control points cannot carry
  // the correction and, prefixed "krok globalny: ", for a global step that
  // cannot be read.
  explicit FittedTransformation(const fit::Transformation& transformation);
  // The transformation of a file (fit::ReadTransformation); its refusal as
  // ops::Error with the same text.
  static FittedTransformation FromText(std::string_view text);

  // Count points through the global step and the transformation (with
  // Hausbrandt's correction when `hausbrandt`); outputs may be the inputs.
  // errors[i] is the reason a point has no result from the global step
  // (empty otherwise); a point that fails or is not finite comes out NaN.
  void Apply(std::size_t count, const double* x, const double* y, bool hausbrandt, double* X,
             double* Y, std::vector<std::string>& errors) const;

  const fit::Transformation& transformation() const { return applier_->transformation(); }
  const FitStep& step() const { return step_; }

 private:
  std::shared_ptr<const fit::Applier> applier_;
  FitStep step_;
};

}  // namespace ops
