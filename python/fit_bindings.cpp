// The compiled part of arkusz.fit: fitting to control points on the
// operations layer's rules (operations/fitting.h), the same as the program's
// `arkusz fit` and `arkusz transform --fit`. The fit's report (text and JSON)
// and its transformation file are the fit library's own, so the module gives
// the program's bytes; the Python layer (arkusz/_fit.py) reads the JSON
// report for the numbers and checks the arguments.
#include "python/fit_bindings.h"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "fit/fit.h"
#include "operations/fitting.h"
#include "operations/systems.h"

namespace py = pybind11;

namespace {

using DoubleArray = py::array_t<double, py::array::c_style | py::array::forcecast>;

// Points of one block of FittedTransformation::Apply: Ctrl-C is looked for
// between two.
constexpr std::size_t kFitBlock = 65536;

fit::Model ModelOf(const std::string& name) {
  if (name == "helmert") return fit::Model::kHelmert;
  if (name == "affine") return fit::Model::kAffine;
  throw ops::Error("nieznany model \"" + name + "\" (helmert albo affine)");
}

// A fit made: its result, the verdict, and the report's texts.
class Fit {
 public:
  explicit Fit(ops::FitOutcome outcome) : outcome_(std::move(outcome)) {}

  std::string Text(int precision, const std::string& decimal) const {
    if (precision < 0 || precision > 9) {
      throw ops::Error("precision: liczba miejsc po przecinku od 0 do 9");
    }
    if (decimal != "." && decimal != ",") throw ops::Error("decimal: znak dziesiętny '.' albo ','");
    fit::ReportContext context;
    context.precision = precision;
    context.decimal = decimal[0];
    return fit::TextReport(outcome_.result, context);
  }
  std::string Json() const { return fit::JsonReport(outcome_.result, fit::ReportContext{}); }
  bool held_back() const { return outcome_.verdict.held_back; }
  const std::string& advice() const { return outcome_.verdict.advice; }
  bool refused() const { return outcome_.verdict.refused; }
  const std::string& refusal() const { return outcome_.verdict.refusal; }
  // The transformation, whatever the verdict: the Python layer hands it out
  // only where the verdict allows.
  const fit::Transformation& transformation() const { return outcome_.result.transformation; }

 private:
  ops::FitOutcome outcome_;
};

Fit FitArrays(std::vector<std::string> names, DoubleArray sx, DoubleArray sy, DoubleArray tx,
              DoubleArray ty, const std::string& model, std::optional<bool> hausbrandt,
              std::optional<double> threshold, std::vector<std::string> exclude,
              bool search_gross_errors, double scale_limit, std::optional<double> rotation_limit,
              const std::string& source_system, const std::string& target_system,
              bool accept_suspects) {
  const auto count = static_cast<std::size_t>(sx.size());
  for (const py::ssize_t size : {sy.size(), tx.size(), ty.size()}) {
    if (static_cast<std::size_t>(size) != count) {
      throw ops::Error("tablice współrzędnych mają różne długości");
    }
  }
  if (names.size() != count) throw ops::Error("liczba nazw różni się od liczby punktów");
  ops::FitRequest request;
  request.points.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    fit::ControlPoint& point = request.points[i];
    point.name = std::move(names[i]);
    point.source_x = sx.data()[i];
    point.source_y = sy.data()[i];
    point.target_x = tx.data()[i];
    point.target_y = ty.data()[i];
  }
  request.from = source_system;
  request.to = target_system;
  request.exclude = std::move(exclude);
  request.accept_suspects = accept_suspects;
  request.options.model = ModelOf(model);
  request.options.hausbrandt = hausbrandt.value_or(request.options.model == fit::Model::kHelmert);
  request.options.suspect_threshold = threshold;
  request.options.search_gross_errors = search_gross_errors;
  request.options.scale_limit = scale_limit;
  request.options.rotation_limit = rotation_limit;
  ops::FitOutcome outcome;
  {
    py::gil_scoped_release release;
    outcome = ops::FitWithRules(std::move(request));
  }
  return Fit(std::move(outcome));
}

// A fitted transformation as arrays take it.
class Fitted {
 public:
  explicit Fitted(ops::FittedTransformation fitted) : fitted_(std::move(fitted)) {}
  static Fitted FromText(const std::string& text) {
    return Fitted(ops::FittedTransformation::FromText(text));
  }
  static Fitted Of(const Fit& fit) {
    return Fitted(ops::FittedTransformation(fit.transformation()));
  }

  // The file's text, as `arkusz fit -o` writes it.
  std::string Text() const {
    try {
      return fit::WriteTransformation(fitted_.transformation());
    } catch (const fit::Error& error) {
      throw ops::Error(error.what());
    }
  }

  // The points through the global step and the transformation into out_x,
  // out_y (NaN where the global step gives no result); the reasons of the
  // points that failed, by index.
  py::dict Apply(DoubleArray x, DoubleArray y, std::optional<bool> hausbrandt, DoubleArray out_x,
                 DoubleArray out_y) const {
    const auto count = static_cast<std::size_t>(x.size());
    for (const py::ssize_t size : {y.size(), out_x.size(), out_y.size()}) {
      if (static_cast<std::size_t>(size) != count) {
        throw ops::Error("tablice współrzędnych mają różne długości");
      }
    }
    const bool correct = hausbrandt.value_or(fitted_.transformation().hausbrandt);
    const double* px = x.data();
    const double* py_ = y.data();
    double* ox = out_x.mutable_data();
    double* oy = out_y.mutable_data();
    py::dict reasons;
    std::vector<std::string> errors;
    for (std::size_t start = 0; start < count; start += kFitBlock) {
      const std::size_t n = std::min(kFitBlock, count - start);
      {
        py::gil_scoped_release release;
        fitted_.Apply(n, px + start, py_ + start, correct, ox + start, oy + start, errors);
      }
      for (std::size_t i = 0; i < n; ++i) {
        if (!errors[i].empty()) reasons[py::int_(start + i)] = errors[i];
      }
      if (PyErr_CheckSignals() != 0) throw py::error_already_set();
    }
    return reasons;
  }

  const fit::Transformation& t() const { return fitted_.transformation(); }

 private:
  ops::FittedTransformation fitted_;
};

}  // namespace

void RegisterFit(py::module_& m) {
  py::class_<Fit>(m, "_Fit")
      .def("text", &Fit::Text, py::arg("precision"), py::arg("decimal"))
      .def("json", &Fit::Json)
      .def_property_readonly("held_back", &Fit::held_back)
      .def_property_readonly("advice", &Fit::advice)
      .def_property_readonly("refused", &Fit::refused)
      .def_property_readonly("refusal", &Fit::refusal);
  m.def("_fit", &FitArrays, py::arg("names"), py::arg("sx"), py::arg("sy"), py::arg("tx"),
        py::arg("ty"), py::arg("model"), py::arg("hausbrandt").none(true),
        py::arg("threshold").none(true), py::arg("exclude"), py::arg("search_gross_errors"),
        py::arg("scale_limit"), py::arg("rotation_limit").none(true), py::arg("source_system"),
        py::arg("target_system"), py::arg("accept_suspects"));

  py::class_<Fitted>(m, "_Fitted")
      .def_static("from_text", &Fitted::FromText, py::arg("text"))
      .def_static("of", &Fitted::Of, py::arg("fit"))
      .def("text", &Fitted::Text)
      .def("apply", &Fitted::Apply, py::arg("x"), py::arg("y"), py::arg("hausbrandt").none(true),
           py::arg("out_x"), py::arg("out_y"))
      .def_property_readonly(
          "model", [](const Fitted& f) { return std::string(fit::ModelName(f.t().model)); })
      .def_property_readonly("hausbrandt", [](const Fitted& f) { return f.t().hausbrandt; })
      .def_property_readonly("source_system", [](const Fitted& f) { return f.t().global_from; })
      .def_property_readonly("target_system", [](const Fitted& f) { return f.t().global_to; })
      .def_property_readonly("control_points",
                             [](const Fitted& f) { return f.t().control_points.size(); })
      .def(py::pickle(
          [](const Fitted& f) { return py::make_tuple(f.Text()); },
          [](const py::tuple& state) { return Fitted::FromText(state[0].cast<std::string>()); }));
}
