// The rules of fitting every front end takes from the operations layer: the
// global step, points left out by name or line, the verdict on suspects and
// degenerate fits, and a fitted transformation applied with its step.
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "operations/fitting.h"
#include "operations/systems.h"
#include "operations/transformation.h"

namespace {

// Seven points of a site grid, their targets a similarity of them (turned by
// 35 grads, shifted into 2000 zone 6) with millimetres of noise; `planted`
// metres more in X of the fifth.
std::vector<fit::ControlPoint> SitePoints(double planted = 0) {
  const double source[7][2] = {{5171.952, 115.510}, {7498.264, 852.902}, {5414.361, 2773.945},
                               {3383.682, 620.689}, {5981.272, 971.058}, {6565.328, -1003.480},
                               {3447.438, 2638.834}};
  const double noise[7][2] = {{0.002, -0.001}, {-0.001, 0.002}, {0.000, -0.002}, {0.001, 0.001},
                              {-0.002, 0.000}, {0.001, -0.001}, {-0.001, 0.001}};
  // 35 grads in radians: a full turn is 400 grads, so one grad is pi/200 and the angle is about
  // 0.5498 rad.
  const double angle = 35 * std::numbers::pi / 200;
  std::vector<fit::ControlPoint> points;
  for (int i = 0; i < 7; ++i) {
    fit::ControlPoint p;
    p.name = "S" + std::to_string(i + 1);
    p.source_x = source[i][0];
    p.source_y = source[i][1];
    // Target X is the rotated source plus the shift, plus noise, and for the fifth point (i == 4,
    // named S5) the planted error as well.
    p.target_x = 5901259.3 + std::cos(angle) * p.source_x - std::sin(angle) * p.source_y +
                 noise[i][0] + (i == 4 ? planted : 0);
    p.target_y =
        6441534.9 + std::sin(angle) * p.source_x + std::cos(angle) * p.source_y + noise[i][1];
    points.push_back(p);
  }
  return points;
}

// Returns the text of the ops::Error that the call raises, or an empty string when it returns
// normally; any other exception passes through.
std::string ErrorOf(const auto& call) {
  try {
    call();
  } catch (const ops::Error& error) {
    return error.what();
  }
  return "";
}

TEST(FitStep, BothSystemsOrNeitherAndPlaneOnly) {
  // Two empty names give an inactive step; one name without the other is refused further down.
  EXPECT_FALSE(ops::ParseFitStep("", "").active);
  const ops::FitStep step = ops::ParseFitStep("1965:3", "2000:6");
  EXPECT_TRUE(step.active);
  EXPECT_EQ(ops::SystemName(step.from), "1965:3");
  EXPECT_EQ(ops::SystemName(step.to), "2000:6");
  struct Case {
    const char* from;
    const char* to;
    const char* message;
  };
  const Case cases[] = {
      {"1965:3", "", "krok globalny wymaga obu opcji --from i --to"},
      {"", "2000:6", "krok globalny wymaga obu opcji --from i --to"},
      {"1965:3", "wgs84", "układ \"wgs84\": dopasowanie do punktów dostosowania działa na"},
      {"1965:7", "2000:6", "1965:7"},
      {"1942-3:15", "1942-3:18", "pasami układu 1942 o różnych południkach"},
  };
  // Only a fragment of each message has to occur, so the texts around it may change without
  // breaking the case.
  for (const Case& c : cases) {
    EXPECT_NE(ErrorOf([&] { ops::ParseFitStep(c.from, c.to); }).find(c.message), std::string::npos)
        << c.from << " → " << c.to;
  }
}

TEST(FitStep, PointsGoThroughAsTheTransformationTakesThem) {
  const ops::FitStep step = ops::ParseFitStep("1965:3", "2000:6");
  // The second point at 1e12 has no image, so it shows how one point failing is reported without
  // stopping the others.
  std::vector<double> x = {5965251.0, 1e12}, y = {3511601.0, 1e12};
  std::vector<std::string> errors;
  ops::RunFitStep(step, 2, x.data(), y.data(), errors);
  ops::Point out{};
  // RunFitStep must give bit-identical results to TransformPoint, so the two are compared exactly
  // rather than within a tolerance.
  ASSERT_TRUE(ops::TransformPoint(step.from, step.to, {5965251.0, 3511601.0}, out));
  EXPECT_EQ(x[0], out.a);
  EXPECT_EQ(y[0], out.b);
  EXPECT_TRUE(errors[0].empty());
  EXPECT_FALSE(errors[1].empty());
  EXPECT_EQ(x[1], 1e12);  // left as it was
}

TEST(FitExclusions, NamesAndLines) {
  const std::vector<fit::ControlPoint> points = SitePoints();
  ops::ExclusionNaming names;
  // Indices come back in point order whatever order the names are given in: S5 and S1 give {0, 4}.
  EXPECT_EQ(ops::ExcludedIndices({"S5", "S1"}, points, names), (std::vector<std::size_t>{0, 4}));
  EXPECT_EQ(ErrorOf([&] { ops::ExcludedIndices({"S9"}, points, names); }),
            "--exclude: nie ma punktu dostosowania o nazwie \"S9\"");
  // Without lines "@3" is a name like any other.
  EXPECT_NE(ErrorOf([&] { ops::ExcludedIndices({"@3"}, points, names); }).find("\"@3\""),
            std::string::npos);
  // The option text and the shown formatter only change how the message is written, here with
  // "exclude" and no dashes.
  names.option = "exclude";
  names.shown = [](std::string_view text) { return "<" + std::string(text) + ">"; };
  EXPECT_EQ(ErrorOf([&] { ops::ExcludedIndices({"S\t9"}, points, names); }),
            "exclude: nie ma punktu dostosowania o nazwie \"<S\t9>\"");

  ops::ExclusionNaming lines;
  lines.lines = std::vector<std::int64_t>{2, 3, 5, 6, 7, 9, 10};
  EXPECT_EQ(ops::ExcludedIndices({"@5", "S7"}, points, lines), (std::vector<std::size_t>{2, 6}));
  EXPECT_NE(ErrorOf([&] {
              ops::ExcludedIndices({"@4"}, points, lines);
            }).find("--exclude @4: w wierszu 4 nie ma punktu dostosowania"),
            std::string::npos);
  EXPECT_EQ(ErrorOf([&] { ops::ExcludedIndices({"@x"}, points, lines); }),
            "--exclude \"@x\": po @ podaj numer wiersza pliku punktów dostosowania");
  EXPECT_NE(
      ErrorOf([&] { ops::ExcludedIndices({"S9"}, points, lines); }).find("(wiersz podaj jako @N)"),
      std::string::npos);
}

TEST(FitVerdict, SuspectsHoldBackUnlessAcceptedAndGrossErrorsRefuse) {
  fit::FitResult clean = ops::FitPoints(SitePoints(), {});
  const ops::FitVerdict good = ops::JudgeFit(clean, false);
  EXPECT_FALSE(good.held_back || good.refused);
  EXPECT_TRUE(clean.warnings.empty());

  // A 0.25 m error planted in S5 against millimetre noise makes it the only suspect.
  fit::FitResult held = ops::FitPoints(SitePoints(0.25), {});
  ASSERT_EQ(held.suspects, (std::vector<std::size_t>{4}));
  const ops::FitVerdict back = ops::JudgeFit(held, false);
  EXPECT_TRUE(back.held_back);
  EXPECT_FALSE(back.refused);
  EXPECT_EQ(back.advice.rfind("transformacja nie zapisana: są punkty podejrzane (S5)", 0), 0u);
  // JudgeFit adds its advice to the result's warnings, so the last warning is the advice itself.
  EXPECT_EQ(held.warnings.back(), back.advice);

  // A fresh fit, because the judgement above has already added a warning to `held`.
  fit::FitResult accepted = ops::FitPoints(SitePoints(0.25), {});
  const ops::FitVerdict taken = ops::JudgeFit(accepted, true);
  EXPECT_FALSE(taken.held_back || taken.refused);
  EXPECT_EQ(accepted.warnings.back().rfind("punkty podejrzane (S5) przyjęte", 0), 0u);

  // An extra digit in one source X: only a degenerate scale meets it.
  std::vector<fit::ControlPoint> digit = SitePoints();
  // One extra digit in S3's source X is a gross error: the fit is refused even though suspects are
  // accepted.
  digit[2].source_x *= 10;
  fit::FitResult degenerate = ops::FitPoints(digit, {});
  const ops::FitVerdict refused = ops::JudgeFit(degenerate, true);
  EXPECT_TRUE(refused.refused);
  EXPECT_FALSE(refused.held_back);
  EXPECT_EQ(refused.refusal,
            "dopasowanie odrzucone, transformacja nie zapisana: " + *degenerate.gross_error);

  // A single control point is refused as too few before any fit is made.
  EXPECT_NE(ErrorOf([] { ops::FitPoints({SitePoints()[0]}, {}); }).find("za mało punktów"),
            std::string::npos);
}

TEST(FitWithRules, TheWholeWorkflowOnPointsInMemory) {
  ops::FitRequest request;
  request.points = SitePoints(0.25);
  request.exclude = {"S5"};
  // Leaving out S5 removes the planted error, so nothing is held back, and the excluded point is
  // kept with its name.
  const ops::FitOutcome outcome = ops::FitWithRules(request);
  EXPECT_FALSE(outcome.verdict.held_back);
  ASSERT_EQ(outcome.result.excluded.size(), 1u);
  EXPECT_EQ(outcome.result.excluded[0].point.name, "S5");

  request.exclude = {"S9"};
  // The message from FitWithRules names the option as "exclude", without dashes.
  EXPECT_EQ(ErrorOf([&] { ops::FitWithRules(request); }),
            "exclude: nie ma punktu dostosowania o nazwie \"S9\"");

  // A control point the global step cannot take is named.
  ops::FitRequest far;
  far.points = SitePoints();
  far.from = "1965:3";
  far.to = "2000:6";
  EXPECT_NE(ErrorOf([&] {
              ops::FitWithRules(far);
            }).find("punkt dostosowania \"S1\": krok globalny 1965:3 → 2000:6: "),
            std::string::npos);
}

TEST(FittedTransformation, AppliesItsStepAndKeepsItsControlPoints) {
  // Control points in 1965 zone 3, targets their 2000:6 images moved by 10 cm.
  const ops::FitStep step = ops::ParseFitStep("1965:3", "2000:6");
  ops::FitRequest request;
  const double sources[5][2] = {{5965251.12, 3511601.34},
                                {5968874.56, 3515422.87},
                                {5961102.33, 3517010.45},
                                {5959455.91, 3508122.68},
                                {5966510.00, 3509750.00}};
  for (int i = 0; i < 5; ++i) {
    ops::Point out{};
    ASSERT_TRUE(ops::TransformPoint(step.from, step.to, {sources[i][0], sources[i][1]}, out));
    // Each target is the 2000:6 image moved by about 10 cm in X and -5 cm in Y, plus a small drift
    // of 3 mm and 2 mm per point.
    request.points.push_back({"K" + std::to_string(i + 1), sources[i][0], sources[i][1],
                              out.a + 0.1 + 0.003 * i, out.b - 0.05 - 0.002 * i});
  }
  request.from = "1965:3";
  request.to = "2000:6";
  const ops::FitOutcome outcome = ops::FitWithRules(request);
  ASSERT_FALSE(outcome.verdict.held_back || outcome.verdict.refused);

  // The transformation is written to text and read back, so the step and the control points must
  // survive that round trip.
  const ops::FittedTransformation fitted =
      ops::FittedTransformation::FromText(fit::WriteTransformation(outcome.result.transformation));
  EXPECT_TRUE(fitted.step().active);
  std::vector<double> x, y;
  for (const auto& source : sources) {
    x.push_back(source[0]);
    y.push_back(source[1]);
  }
  x.push_back(std::nan(""));
  y.push_back(3511601.0);
  std::vector<double> X(x.size()), Y(y.size());
  std::vector<std::string> errors;
  fitted.Apply(x.size(), x.data(), y.data(), true, X.data(), Y.data(), errors);
  for (int i = 0; i < 5; ++i) {
    // Each control point's source is expected to land exactly on its target, not merely within the
    // fit's residuals.
    EXPECT_EQ(X[i], request.points[i].target_x);
    EXPECT_EQ(Y[i], request.points[i].target_y);
  }
  // A NaN source gives NaN in both outputs and an error for that point alone.
  EXPECT_TRUE(std::isnan(X[5]) && std::isnan(Y[5]));
  EXPECT_FALSE(errors[5].empty());

  // Empty transformation text is refused with its own message.
  EXPECT_EQ(ErrorOf([] { ops::FittedTransformation::FromText(""); }),
            "plik transformacji jest pusty");
  fit::Transformation bad = outcome.result.transformation;
  bad.global_to = "wgs84";
  // A global step into wgs84 is refused when the object is built, not when it is applied.
  EXPECT_EQ(ErrorOf([&] { ops::FittedTransformation{bad}; }).rfind("krok globalny: układ ", 0), 0u);
}

}  // namespace
