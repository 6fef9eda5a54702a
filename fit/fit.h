// Fitting to control points (punkty dostosowania), as surveyors move local
// data between plane coordinate systems: a Helmert similarity (four
// parameters: shift, rotation, scale) or an affine transformation (six) fitted
// by least squares on pairs of points known in both systems, then Hausbrandt's
// correction, which spreads the control points' residuals over the other
// points so that every control point lands exactly on its known position and
// its neighbourhood follows smoothly.
//
// Coordinates are plane X (northing), Y (easting) in metres, of any size (the
// 1965, 1992 and 2000 systems reach 7 million metres): the fit works on
// coordinates reduced to the centroids of the control points, so that nothing
// is lost to their size. The least squares are solved in extended precision
// (Eigen's column-pivoting QR on long double); the parameters are rounded to
// double once, and every transformed point, the control points' residuals
// included, is computed from those doubles in one order of operations.
//
// A first, global step (say 1965:3 → 2000:6 through the formulas of the
// geodetic library) belongs to the caller: the control points' source
// coordinates come here already taken through it, and its systems are only
// carried along (in Transformation::global_from/global_to) so that whoever
// applies the transformation takes the points through the same step first.
//
// Failures are fit::Error with a Polish message.
#pragma once

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fit {

class Error : public std::runtime_error {
  using std::runtime_error::runtime_error;
};

enum class Model {
  kHelmert,  // similarity: shift, rotation, scale (4 parameters)
  kAffine,   // affine: shift and a general 2 × 2 matrix (6 parameters)
};

// The number of parameters u of a model, and the fewest control points that
// determine it.
int ParameterCount(Model model);
std::size_t MinimumPoints(Model model);
// "helmert" or "affine", as in the transformation file and the JSON report.
std::string_view ModelName(Model model);

// A pair of positions of one point: in the source system (after the global
// step, when there is one) and in the target system, in metres.
struct ControlPoint {
  std::string name;
  double source_x = 0;
  double source_y = 0;
  double target_x = 0;
  double target_y = 0;
};

// The fitted transformation: with (dx, dy) = (x − source_centroid_x,
// y − source_centroid_y),
//   X = target_centroid_x + (a11·dx + a12·dy)
//   Y = target_centroid_y + (a21·dx + a22·dy)
// For Helmert a11 = a22 = a and a21 = −a12 = b (X = … + a·dx − b·dy, Y = … +
// b·dx + a·dy). The control points stay with it: Hausbrandt's correction needs
// them.
struct Transformation {
  Model model = Model::kHelmert;
  double source_centroid_x = 0;
  double source_centroid_y = 0;
  double target_centroid_x = 0;
  double target_centroid_y = 0;
  double a11 = 1, a12 = 0, a21 = 0, a22 = 1;
  std::vector<ControlPoint> control_points;
  bool hausbrandt = true;   // whether applying corrects by default
  std::string global_from;  // the global step's systems, as the user named
  std::string global_to;    // them; both empty when there is none
};

// Helmert's parameters as a surveyor reads them; for the affine model, the
// scale and rotation of each axis.
struct SimilarityTerms {
  double scale = 1;     // m = √(a² + b²); for an axis of the affine model, its own
  double rotation = 0;  // radians, from X towards Y
  // The shift of the uncentred form X = shift_x + a·x − b·y, Y = shift_y + b·x + a·y.
  double shift_x = 0;
  double shift_y = 0;
};
SimilarityTerms HelmertTerms(const Transformation& transformation);
// For the affine model: the images of the source X axis (first) and Y axis
// (second): their scales and their rotations from their own direction.
std::pair<SimilarityTerms, SimilarityTerms> AffineAxisTerms(const Transformation& transformation);

// v = target − transformed source (without the correction), in metres.
struct Residual {
  double vx = 0;
  double vy = 0;
  double length = 0;  // |v|
  bool suspect = false;
  // The standardized residual w = |v| / (m0·√(1 − h)), h the point's leverage
  // (the diagonal of the hat matrix, the same for its X and Y): what |v| is in
  // units of its own expected size. None without m0, or where 1 − h is nil
  // (a point that alone decides a parameter: its residual is zero by force).
  std::optional<double> standardized;
  double leverage = 0;
};

// The standardized residual beyond which the search for gross errors drops a
// point; w > 3 holds for every point with |v| > 3·m0.
inline constexpr double kStandardizedThreshold = 3;
// The default bound of |scale − 1| (for the affine model, of each axis's
// scale): a fit between metric systems that needs more than 1 % is no fit
// but a wrong number or a wrong unit.
inline constexpr double kDefaultScaleLimit = 0.01;
// With a global step, the fit corrects only what the formulas leave (micro-
// radians): a rotation beyond this (in grads) is refused unless the caller
// sets another limit.
inline constexpr double kGlobalStepRotationLimit = 0.1;

struct FitOptions {
  Model model = Model::kHelmert;
  bool hausbrandt = true;
  // |v| beyond which a control point is suspect; without it a point is
  // suspect by |v| > 3·m0 or by its standardized residual w > 3.
  std::optional<double> suspect_threshold;
  std::string global_from;
  std::string global_to;
  // Indices of points left out of the fit by the user; they are reported
  // with their residuals against the fit without them.
  std::vector<std::size_t> excluded;
  // The search for gross errors: while some point is suspect (by default
  // w > kStandardizedThreshold; by suspect_threshold when given), the suspect
  // point with the largest w is left out and the fit made again; it stops
  // where the redundancy would leave m0 undefined.
  bool search_gross_errors = false;
  // The bound of |scale − 1| beyond which the fit is refused as degenerate.
  double scale_limit = kDefaultScaleLimit;
  // The bound of |rotation| in grads beyond which the fit is refused; by
  // default kGlobalStepRotationLimit with a global step and none without one
  // (a local grid may be turned any way).
  std::optional<double> rotation_limit;
};

// The standard errors of the parameters (from m0 and the normal equations):
// the shifts of the uncentred form, the matrix elements, and the scale and
// rotation (for the affine model those of the x axis; y_axis of the y axis).
struct ParameterErrors {
  double shift_x = 0, shift_y = 0;  // metres
  double a11 = 0, a12 = 0, a21 = 0, a22 = 0;
  double scale = 0;     // as a ratio (×1e6 for ppm)
  double rotation = 0;  // radians
  double y_scale = 0;   // affine only
  double y_rotation = 0;
};

// A point left out: by the user (step 0) or by the search (its step, 1 on).
struct ExcludedPoint {
  std::size_t index = 0;  // among the points given to FitControlPoints
  ControlPoint point;
  Residual residual;  // against the final fit, which it is no part of
  int step = 0;
};

// One step of the search for gross errors: the point left out, its
// standardized residual and |v| in the fit it was dropped from, and m0 before
// and after.
struct SearchStep {
  std::string name;
  double standardized = 0;
  double length = 0;
  double m0_before = 0;
  std::optional<double> m0_after;
};

struct FitResult {
  Transformation transformation;
  std::vector<Residual> residuals;  // one per control point, in their order
  int redundancy = 0;               // 2n − u
  std::optional<double> m0;         // √(Σv²/(2n − u)) in metres; none when 2n = u
  std::optional<double> threshold;  // the suspect threshold used, if any
  std::vector<std::size_t> suspects;
  std::vector<std::string> warnings;  // Polish; the fit stands
  // Polish; set when the fit must not be used: residuals of kilometres, axes
  // that look swapped, a mirror image, a scale or rotation that no fit
  // between the systems can have (a degenerate fit).
  std::optional<std::string> gross_error;
  std::optional<ParameterErrors> errors;  // none without m0
  std::vector<ExcludedPoint> excluded;    // in the order they were left out
  std::vector<SearchStep> search;         // the steps of the search, if asked
  bool searched = false;                  // whether the search was asked for
  std::size_t given_points = 0;           // the control points given, excluded included
};

// Fits the model on the control points but those of options.excluded (and
// those the search leaves out). Throws Error when they cannot determine it:
// fewer than MinimumPoints, two of them in one place (in the source or the
// target system), or, for the affine model, all on one line, or an excluded
// index out of range.
FitResult FitControlPoints(std::vector<ControlPoint> points, const FitOptions& options);

// The transformation ready to apply: the parameters and the control points
// reduced and laid out for Hausbrandt's correction. Throws Error for a
// transformation whose control points cannot carry the correction (none, or
// two in one place).
class Applier {
 public:
  explicit Applier(const Transformation& transformation);

  // Hausbrandt's correction at the source point (x, y): Σ(v_i/d_i²) / Σ(1/d_i²),
  // d_i its distance from control point i in the source system. At a control
  // point it is that point's residual exactly.
  void Correction(double x, double y, double& vx, double& vy) const;
  // TransformPoint, then the correction when `hausbrandt`; a control point's own
  // source position gives its target position exactly.
  void Apply(double x, double y, bool hausbrandt, double& X, double& Y) const;
  // Count points at once on this thread; the outputs may be the inputs.
  void Apply(std::size_t count, const double* x, const double* y, bool hausbrandt, double* X,
             double* Y) const;
  // The same on every core (oneTBB); the same results as on one thread.
  void ApplyParallel(std::size_t count, const double* x, const double* y, bool hausbrandt,
                     double* X, double* Y) const;

  const Transformation& transformation() const { return transformation_; }

 private:
  // The correction at (dx, dy) from the source centroid; the index of the
  // control point that lies exactly there, if one does.
  std::optional<std::size_t> ReducedCorrection(double dx, double dy, double& vx, double& vy) const;

  Transformation transformation_;
  // Control points reduced to the source centroid, and their residuals,
  // array by array for the correction's loop.
  std::vector<double> control_dx_;
  std::vector<double> control_dy_;
  std::vector<double> residual_x_;
  std::vector<double> residual_y_;
};

// The transformation of one point, without the correction.
void TransformPoint(const Transformation& transformation, double x, double y, double& X, double& Y);

// The residuals of the control points under the transformation, without the
// correction, computed by TransformPoint as every other point.
std::vector<Residual> Residuals(const Transformation& transformation);

// The transformation as a text file (see transformation_file.cpp for the
// format) and back. The file ends with a checksum of its content, and
// ReadTransformation takes only a whole, unchanged file whose parameters are
// those that fitting its own control points gives again; it throws Error
// (naming the line at fault where there is one) for anything else: a file cut
// short at any byte, a keyword missing or given twice, a point count that
// does not agree, a sum that does not agree. WriteTransformation throws Error
// for a point name holding a line end.
std::string WriteTransformation(const Transformation& transformation);
Transformation ReadTransformation(std::string_view text);

// The report of a fit: what was done, the parameters, m0, every control
// point's residual and the suspects.
struct ReportContext {
  std::size_t skipped_lines = 0;  // bad lines of the control file, left out
  int precision = 3;              // decimals of metres
  char decimal = '.';             // the text report's decimal mark
};
// In Polish, as a text table.
std::string TextReport(const FitResult& result, const ReportContext& context);
// As JSON for programs (keys in English, numbers in metres, angles as stated).
std::string JsonReport(const FitResult& result, const ReportContext& context);

}  // namespace fit
