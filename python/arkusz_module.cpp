// _arkusz: the compiled part of the Python module arkusz. Every rule comes
// from the operations layer, as for every other front end: the systems by
// name, the point transformation (engine, refinement, heights, the reason a
// point has no result), the sheet questions and the fields of a sheet record;
// the sheet indexes and overlaps come from the GIS layer. The work runs with
// the interpreter lock released, in blocks: between two blocks (and every few
// hundredths of a second of an index) the call looks for Ctrl-C and asks the
// caller's cancel(), so a long call stops soon after either. The libraries'
// messages never reach the terminal: the operations layer collects those of
// its points, a sink installed at import drops any other, and GDAL's messages
// go to a quiet handler pushed for the calling thread around every GDAL call
// (never a process-wide one: QGIS hosts the module).
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>
#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/partitioner.h>
#include <tbb/task_arena.h>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <functional>
#include <limits>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <cpl_error.h>
#include <ogr_geometry.h>

#include "geodesy/zazozo.h"
#include "gis/sheet_gis.h"
#include "operations/designation.h"
#include "operations/heights.h"
#include "operations/interruption.h"
#include "operations/sheets.h"
#include "operations/systems.h"
#include "operations/transformation.h"
#include "platform/convert.h"
#include "platform/message_box.h"
#include "platform/output_file.h"
#include "python/fit_bindings.h"

namespace py = pybind11;

namespace {

// Errors of input found here, raised as ValueError with their Polish text
// (as the operations layer's own ops::Error).
class InputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The caller's cancel() answered true: arkusz.Cancelled.
class CancelledError : public std::runtime_error {
 public:
  CancelledError() : std::runtime_error("przerwano") {}
};

// How many points a block of Transformer.transform holds, and of the
// questions asked point by point (sheet_of, zone_1965): the work between two
// looks for Ctrl-C and cancel(), and all the memory a call takes besides its
// results.
constexpr std::size_t kTransformBlock = 65536;
// The points a thread takes at a time when a call is shared among threads.
constexpr std::size_t kThreadChunk = 4096;
constexpr std::size_t kPointBlock = 8192;

// GDAL's messages (warnings of an unclosed ring, errors of a geometry it
// cannot read) silenced for the calling thread while the object lives. GDAL
// keeps a stack of handlers per thread; a process-wide handler would silence
// the host (QGIS) too.
class QuietGdal {
 public:
  QuietGdal() { CPLPushErrorHandler(CPLQuietErrorHandler); }
  ~QuietGdal() { CPLPopErrorHandler(); }
  QuietGdal(const QuietGdal&) = delete;
  QuietGdal& operator=(const QuietGdal&) = delete;
};

// The ways a caller stops a long call: Ctrl-C (whatever the interpreter's
// signal handlers raise, KeyboardInterrupt by default) and a cancel()
// callable that answers true (arkusz.Cancelled).
class Stop {
 public:
  explicit Stop(py::object cancel) : cancel_(std::move(cancel)) {
    if (!cancel_.is_none() && !PyCallable_Check(cancel_.ptr())) {
      throw py::type_error("cancel musi być funkcją bez argumentów albo None");
    }
  }
  Stop(const Stop&) = delete;
  Stop& operator=(const Stop&) = delete;

  // With the interpreter lock: raises what a signal handler raised, or
  // Cancelled when cancel() answers true (or what cancel() raised).
  void Check() const {
    if (PyErr_CheckSignals() != 0) throw py::error_already_set();
    if (cancel_.is_none()) return;
    const py::object answer = cancel_();
    const int yes = PyObject_IsTrue(answer.ptr());
    if (yes < 0) throw py::error_already_set();
    if (yes != 0) throw CancelledError();
  }

  // The question the GIS layer asks without the interpreter lock (from any
  // thread): true stops it with ops::Interrupted; what stopped it is kept
  // for Raise.
  std::function<bool()> Question() {
    return [this] {
      if (stopped_) return true;
      py::gil_scoped_acquire gil;
      try {
        Check();
        return false;
      } catch (...) {
        stopped_ = std::current_exception();
        return true;
      }
    };
  }

  // After ops::Interrupted: raises what stopped the call.
  [[noreturn]] void Raise() const {
    if (stopped_) std::rethrow_exception(stopped_);
    throw CancelledError();
  }

 private:
  py::object cancel_;
  std::exception_ptr stopped_;
};

// ------------------------------------------------------------------ systems

const char* KindOf(const ops::System& system) {
  if (ops::IsGeodetic(system)) return "geodetic";
  if (ops::IsGeocentric(system)) return "geocentric";
  return "plane";
}

// A system by name as every front end reads it: (canonical name, EPSG code
// or 0, kind). Raises ValueError for an unknown name.
py::tuple SystemInfo(const std::string& name) {
  const ops::System system = ops::ParseSystem(name);
  return py::make_tuple(ops::SystemName(system), ops::EpsgCode(system), KindOf(system));
}

// A system in which sheets can be drawn: not the geocentric one, and a 2000
// system with its zone (a layer has one system).
ops::System LayerSystem(const std::string& name) {
  const ops::System system = ops::ParseSystem(name);
  if (ops::IsGeocentric(system)) {
    throw InputError("układ geocentryczny \"" + name + "\" nie nadaje się na obrysy arkuszy");
  }
  if (system.system == zazozo::cs2000 && system.meridian == 0) {
    throw InputError("podaj strefę układu 2000, np. 2000:7");
  }
  return system;
}

std::optional<ops::System> SourceSystem(const std::optional<std::string>& name) {
  if (!name) return std::nullopt;
  return ops::ParseSystem(*name);
}

// ------------------------------------------------------------------ transformation

ops::TransformSettings Settings(std::optional<bool> refine, const std::string& angles,
                                const std::string& engine) {
  ops::TransformSettings settings;
  if (angles == "deg") {
    settings.angles = ops::AngleFormat::kDegrees;
  } else if (angles == "dms-packed") {
    settings.angles = ops::AngleFormat::kPackedDms;
  } else {
    throw InputError("nieznany zapis kątów \"" + angles + "\" (deg albo dms-packed)");
  }
  settings.engine = ops::ParseEngine(engine);
  settings.refine1965 = refine;
  return settings;
}

// A system with its height system: a compound name ("2000:7+kron86",
// "EPSG:9657"), or a name and its keyword (source_height, target_height),
// not both; as the program takes --from and --from-height.
ops::CompoundSystem Compound(const std::string& name, const std::optional<std::string>& height,
                             const char* what, const char* keyword) {
  ops::CompoundSystem system = ops::ParseCompoundSystem(name);
  if (!height) return system;
  if (system.height) {
    throw InputError(std::string(what) + " \"" + name +
                     "\" już nazywa układ wysokości; nie podawaj go też w " + keyword);
  }
  system.height = ops::ParseHeightSystem(*height);
  if (ops::IsGeocentric(system.horizontal)) {
    throw InputError("układ geocentryczny " + ops::SystemName(system.horizontal) +
                     " nie ma układu wysokości (jego Z nie jest wysokością): " + keyword + "=\"" +
                     *height + "\"");
  }
  return system;
}

// The EPSG code of a system with a height system where EPSG has one that
// names both (9656, 9657, 4979), 0 elsewhere: the compound codes the
// operations layer reads, matched against the system whatever its model.
int CompoundEpsg(const ops::CompoundSystem& system) {
  if (!system.height) return ops::EpsgCode(system.horizontal);
  for (const int code : {9656, 9657, 4979}) {
    const std::optional<ops::CompoundSystem> coded =
        ops::FindCompoundSystem("EPSG:" + std::to_string(code));
    if (coded && coded->height && coded->horizontal == system.horizontal &&
        coded->height->kind == system.height->kind) {
      return code;
    }
  }
  return 0;
}

// A name with or without a height system: (the name as the layer writes it,
// the system's canonical name, its EPSG code or 0, its kind, the height
// system's canonical name or None, its EPSG code or 0, its Polish title or
// None, the EPSG code of the whole or 0).
py::tuple CompoundInfo(const std::string& name) {
  const ops::CompoundSystem system = ops::ParseCompoundSystem(name);
  py::object height = py::none();
  py::object title = py::none();
  int height_epsg = 0;
  if (system.height) {
    height = py::str(ops::HeightSystemName(*system.height));
    title = py::str(ops::HeightSystemTitle(*system.height));
    height_epsg = ops::HeightEpsgCode(*system.height);
  }
  return py::make_tuple(ops::CompoundSystemName(system), ops::SystemName(system.horizontal),
                        ops::EpsgCode(system.horizontal), KindOf(system.horizontal), height,
                        height_epsg, title, CompoundEpsg(system));
}

// A height system by name: (canonical name, EPSG code or 0, Polish title).
py::tuple HeightSystemInfo(const std::string& name) {
  const ops::HeightSystem height = ops::ParseHeightSystem(name);
  return py::make_tuple(ops::HeightSystemName(height), ops::HeightEpsgCode(height),
                        ops::HeightSystemTitle(height));
}

std::optional<std::string> HeightName(const std::optional<ops::HeightSystem>& height) {
  if (!height) return std::nullopt;
  return ops::HeightSystemName(*height);
}

// The settings with what becomes of a point beyond the 1965 refinement's
// area: "refuse" (status 9) or "projection" (the rigorous projection, status 13).
ops::TransformSettings Beyond(ops::TransformSettings settings, const std::string& refine_beyond) {
  if (refine_beyond == "projection") {
    settings.beyondRefinement = ops::BeyondRefinement::kProjection;
  } else if (refine_beyond != "refuse") {
    throw InputError("nieznana wartość refine_beyond \"" + refine_beyond +
                     "\" (refuse albo projection)");
  }
  return settings;
}

class Transformation {
 public:
  // Reads the quasi-geoid grids the pair needs (ValueError naming the file
  // where one cannot be read) and refuses height systems the pair cannot take.
  Transformation(const std::string& source, const std::string& target, std::optional<bool> refine,
                 const std::string& angles, const std::string& engine,
                 const std::optional<std::string>& source_height,
                 const std::optional<std::string>& target_height, const std::string& refine_beyond)
      : transformation_(Compound(source, source_height, "source", "source_height"),
                        Compound(target, target_height, "target", "target_height"),
                        Beyond(Settings(refine, angles, engine), refine_beyond)) {}

  // Transforms count points: in1..in3 to out1..out3 (an output may be the
  // same array as its input; in3 NaN where a point has no height), the status
  // of each point. A point without a result gets inf in every output, as
  // pyproj gives it. Runs without the interpreter lock; the caller holds the
  // arrays.
  void Run(std::size_t count, const double* in1, const double* in2, const double* in3, double* out1,
           double* out2, double* out3, std::int8_t* status,
           std::vector<ops::Status>& states) const {
    states.assign(count, ops::Status::kOk);
    transformation_.Run(count, in1, in2, in3, out1, out2, out3, states.data());
    const double inf = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < count; ++i) {
      status[i] = static_cast<std::int8_t>(states[i]);
      if (!ops::HasResult(states[i])) {
        out1[i] = inf;
        out2[i] = inf;
        out3[i] = inf;
      }
    }
  }

  std::string source() const { return ops::SystemName(transformation_.source()); }
  std::string target() const { return ops::SystemName(transformation_.target()); }
  std::string source_kind() const { return KindOf(transformation_.source()); }
  std::string target_kind() const { return KindOf(transformation_.target()); }
  std::string engine() const { return ops::EngineName(transformation_.settings().engine); }
  bool refine() const { return transformation_.refine1965(); }
  // The height systems in force (carried over, the model chosen), None where
  // none is named and on a geocentric side.
  std::optional<std::string> source_height() const {
    return HeightName(transformation_.sourceHeight());
  }
  std::optional<std::string> target_height() const {
    return HeightName(transformation_.targetHeight());
  }
  // The Polish note of the rule without height systems where it reads a
  // plane height as the WGS84 ellipsoidal one; "" elsewhere.
  std::string height_assumption() const { return transformation_.HeightAssumption(); }
  // The Polish reason of a status on this pair (naming the 1965 zone whose
  // refinement area a point leaves).
  std::string reason(int code) const {
    const auto texts = ops::StatusTexts();
    if (code < 0 || static_cast<std::size_t>(code) >= texts.size()) {
      throw InputError("nieznany kod stanu punktu: " + std::to_string(code));
    }
    return transformation_.Reason(static_cast<ops::Status>(code));
  }

 private:
  ops::PointTransformation transformation_;
};

using DoubleArray = py::array_t<double, py::array::c_style>;
using StatusArray = py::array_t<std::int8_t, py::array::c_style>;

// The arrays of one call, all of `count` elements (checked by the caller in
// Python, checked again here since a wrong size would write out of bounds).
// The outputs are the call's own, never the caller's: the Python layer copies
// them into the caller's arrays (inplace) once the whole call has succeeded.
// Without heights (in3 None) every point has none; without out3 the third
// results are dropped. Block by block, each without the interpreter lock, so
// that the memory a call takes besides its results is a block's, and Ctrl-C
// and cancel() are looked for between blocks.
// Each block is shared among `threads` threads (0: every core) in chunks
// of kThreadChunk points; the results are those of one thread, bit for bit.
void TransformArrays(const Transformation& transformation, DoubleArray in1, DoubleArray in2,
                     std::optional<DoubleArray> in3, DoubleArray out1, DoubleArray out2,
                     std::optional<DoubleArray> out3, StatusArray status, py::object cancel,
                     int threads) {
  if (threads < 0) throw InputError("threads: podaj liczbę wątków (co najmniej 1) albo None");
  Stop stop(std::move(cancel));
  const auto count = static_cast<std::size_t>(in1.size());
  for (const py::ssize_t size :
       {in2.size(), out1.size(), out2.size(), status.size(), in3 ? in3->size() : in1.size(),
        out3 ? out3->size() : in1.size()}) {
    if (static_cast<std::size_t>(size) != count) {
      throw InputError("tablice współrzędnych mają różne długości");
    }
  }
  const double* p_in1 = in1.data();
  const double* p_in2 = in2.data();
  const double* p_in3 = in3 ? in3->data() : nullptr;
  double* p_out1 = out1.mutable_data();
  double* p_out2 = out2.mutable_data();
  double* p_out3 = out3 ? out3->mutable_data() : nullptr;
  std::int8_t* p_status = status.mutable_data();
  const std::size_t block = std::min(count, kTransformBlock);
  std::vector<double> no_heights(p_in3 ? 0 : block, std::numeric_limits<double>::quiet_NaN());
  std::vector<double> dropped(p_out3 ? 0 : block);
  // One chunk of the block [start, start + n): its points from `first` on.
  const auto run = [&](std::size_t start, std::size_t first, std::size_t n) {
    std::vector<ops::Status> states;
    const std::size_t at = start + first;
    transformation.Run(n, p_in1 + at, p_in2 + at, p_in3 ? p_in3 + at : no_heights.data() + first,
                       p_out1 + at, p_out2 + at, p_out3 ? p_out3 + at : dropped.data() + first,
                       p_status + at, states);
  };
  std::optional<tbb::task_arena> arena;
  if (threads != 1 && count > kThreadChunk) {
    arena.emplace(threads == 0 ? tbb::task_arena::automatic : threads);
  }
  stop.Check();
  for (std::size_t start = 0; start < count; start += block) {
    const std::size_t n = std::min(block, count - start);
    {
      py::gil_scoped_release release;
      if (!arena) {
        run(start, 0, n);
      } else {
        arena->execute([&] {
          tbb::parallel_for(
              tbb::blocked_range<std::size_t>(0, n, kThreadChunk),
              [&](const tbb::blocked_range<std::size_t>& chunk) {
                run(start, chunk.begin(), chunk.size());
              },
              tbb::simple_partitioner());
        });
      }
    }
    stop.Check();
  }
}

py::dict StatusTexts() {
  py::dict texts;
  for (const auto& [status, text] : ops::StatusTexts()) {
    texts[py::int_(static_cast<int>(status))] = text;
  }
  return texts;
}

// ------------------------------------------------------------------ sheets

ops::Scheme SchemeOf(const std::string& name) {
  const auto scheme = ops::ParseScheme(name);
  if (!scheme) throw InputError("nieznany układ arkuszy \"" + name + "\" (1965, 2000 albo 1992)");
  return *scheme;
}

ops::Sheet Decode(const std::string& designation, const std::optional<std::string>& scheme) {
  const std::optional<ops::Scheme> chosen =
      scheme ? std::optional<ops::Scheme>(SchemeOf(*scheme)) : ops::RecogniseScheme(designation);
  if (!chosen) {
    throw InputError("nie rozpoznano układu godła \"" + designation + "\" (podaj scheme)");
  }
  ops::DecodeResult result = ops::DecodeSheet(*chosen, designation);
  if (!result.ok) throw InputError(result.reason);
  return result.sheet;
}

// A designation as Python gives it: text only (bytes are refused, as by
// sheet_bounds).
std::string Text(const py::handle& value, const char* what) {
  if (!py::isinstance<py::str>(value)) {
    const std::string type = py::str(py::type::handle_of(value).attr("__name__"));
    throw py::type_error(std::string(what) + " musi być tekstem (str), nie " +
                         (py::isinstance<py::bytes>(value) ? std::string("bajtami") : type));
  }
  return value.cast<std::string>();
}

ops::Sheet DecodeText(const py::object& designation, const py::object& scheme) {
  std::optional<std::string> scheme_name;
  if (!scheme.is_none()) scheme_name = Text(scheme, "układ arkuszy");
  return Decode(Text(designation, "godło"), scheme_name);
}

std::vector<ops::Sheet> DecodeMany(const std::vector<std::string>& designations,
                                   const std::optional<std::string>& scheme) {
  std::vector<ops::Sheet> sheets;
  sheets.reserve(designations.size());
  for (const std::string& designation : designations) sheets.push_back(Decode(designation, scheme));
  return sheets;
}

ops::TransformOptions Options(bool refine) {
  ops::TransformOptions options;
  options.refine1965 = refine;
  return options;
}

// Points as an (n, 2) array in arkusz's order.
py::array_t<double> PointArray(const std::vector<ops::Point>& points) {
  py::array_t<double> array({static_cast<py::ssize_t>(points.size()), py::ssize_t{2}});
  auto view = array.mutable_unchecked<2>();
  for (std::size_t i = 0; i < points.size(); ++i) {
    view(static_cast<py::ssize_t>(i), 0) = points[i].a;
    view(static_cast<py::ssize_t>(i), 1) = points[i].b;
  }
  return array;
}

py::array_t<double> OutlineOf(const ops::Sheet& sheet, const std::optional<std::string>& target,
                              bool refine) {
  const ops::System to = target ? LayerSystem(*target) : ops::OwnSystem(sheet);
  std::vector<ops::Point> points;
  {
    const QuietGdal quiet;
    py::gil_scoped_release release;
    points = ops::Outline(sheet, to, Options(refine));
  }
  return PointArray(points);
}

const char* FieldTypeName(ops::FieldType type) {
  switch (type) {
    case ops::FieldType::kText:
      return "text";
    case ops::FieldType::kInteger:
      return "integer";
    case ops::FieldType::kReal:
      return "real";
  }
  return "text";
}

// The fields of a sheet record: (name, type, meaning) each.
py::tuple SheetFields() {
  py::list fields;
  for (const ops::RecordField& field : ops::SheetRecordFields()) {
    fields.append(py::make_tuple(field.name, FieldTypeName(field.type), field.meaning));
  }
  return py::tuple(fields);
}

// The record of a sheet: its fields' names to their values (None for null),
// in the fields' order.
py::dict Record(const ops::Sheet& sheet) {
  const std::vector<ops::RecordField>& fields = ops::SheetRecordFields();
  const std::vector<ops::FieldValue> values = ops::SheetRecord(sheet);
  py::dict record;
  for (std::size_t i = 0; i < fields.size() && i < values.size(); ++i) {
    const ops::FieldValue& value = values[i];
    py::object item = py::none();
    switch (value.kind) {
      case ops::FieldValue::Kind::kNull:
        break;
      case ops::FieldValue::Kind::kText:
        item = py::str(value.text);
        break;
      case ops::FieldValue::Kind::kInteger:
        item = py::int_(value.integer);
        break;
      case ops::FieldValue::Kind::kReal:
        item = py::float_(value.real);
        break;
    }
    record[py::str(fields[i].name)] = item;
  }
  return record;
}

// GeoJSON of the sheet in its own system, easting (or longitude) first: a
// Polygon, which every reader of __geo_interface__ takes as a geometry, that
// carries the foreign members "properties" (the sheet's record) and
// "geometry" (the polygon again) of a Feature, so that readers of features
// take it as well.
py::dict GeoInterface(const ops::Sheet& sheet) {
  py::list ring;
  const double corners[5][2] = {{sheet.ymin, sheet.xmin},
                                {sheet.ymax, sheet.xmin},
                                {sheet.ymax, sheet.xmax},
                                {sheet.ymin, sheet.xmax},
                                {sheet.ymin, sheet.xmin}};
  for (const auto& corner : corners) ring.append(py::make_tuple(corner[0], corner[1]));
  py::list rings;
  rings.append(py::tuple(ring));
  py::dict geometry;
  geometry["type"] = "Polygon";
  geometry["coordinates"] = py::tuple(rings);
  py::dict result;
  result["type"] = "Polygon";
  result["coordinates"] = geometry["coordinates"];
  result["bbox"] = py::make_tuple(sheet.ymin, sheet.xmin, sheet.ymax, sheet.xmax);
  result["geometry"] = geometry;
  result["properties"] = Record(sheet);
  return result;
}

std::string Repr(const ops::Sheet& sheet) {
  return "Sheet('" + sheet.designation + "', scheme='" + ops::SchemeName(sheet.scheme) +
         "', zone=" + std::to_string(sheet.zone) + ", scale=" + std::to_string(sheet.scale) + ")";
}

// ------------------------------------------------------------------ points to sheets

using PointArrayIn = py::array_t<double, py::array::c_style | py::array::forcecast>;

void CheckSameSize(const PointArrayIn& x, const PointArrayIn& y) {
  if (x.size() != y.size()) throw InputError("tablice x i y mają różne długości");
}

// The designation of the sheet holding each point (None where there is
// none) and the reason where there is none (None where there is one). The
// request is checked before any point: a scale the scheme lacks, a bad zone
// or source raise ValueError even for no points.
py::tuple SheetsOfPoints(PointArrayIn x, PointArrayIn y, std::int32_t scale,
                         const std::string& scheme, std::int32_t zone,
                         const std::optional<std::string>& source, bool refine, py::object cancel) {
  Stop stop(std::move(cancel));
  CheckSameSize(x, y);
  ops::DesignationRequest request;
  request.scheme = SchemeOf(scheme);
  request.scale = scale;
  request.zone = zone;
  request.source = SourceSystem(source);
  request.settings.refine1965 = refine;
  const ops::PointDesignation designation(request);
  const auto count = static_cast<std::size_t>(x.size());
  const double* px = x.data();
  const double* py_ = y.data();
  py::list designations(count), reasons(count);
  std::vector<ops::Designation> found;
  stop.Check();
  for (std::size_t start = 0; start < count; start += kPointBlock) {
    const std::size_t n = std::min(kPointBlock, count - start);
    found.assign(n, {});
    {
      py::gil_scoped_release release;
      for (std::size_t i = 0; i < n; ++i) {
        found[i] = designation.Of({px[start + i], py_[start + i]});
      }
    }
    for (std::size_t i = 0; i < n; ++i) {
      const ops::Designation& item = found[i];
      const bool none = item.designation.empty();
      designations[start + i] = none ? py::object(py::none()) : py::str(item.designation);
      reasons[start + i] = none ? py::object(py::str(item.reason)) : py::none();
    }
    stop.Check();
  }
  return py::make_tuple(designations, reasons);
}

// The zones of the points and, for each, another zone whose area of use
// holds it too (0: none), as ops::Zone1965OfPoint chooses them.
py::tuple ZonesOfPoints(PointArrayIn x, PointArrayIn y, const std::optional<std::string>& source,
                        bool refine, py::object cancel) {
  Stop stop(std::move(cancel));
  CheckSameSize(x, y);
  const std::optional<ops::System> from = SourceSystem(source);
  if (from) {
    // The source a sheet question takes (not a geocentric one), as the
    // designation of a 1965 sheet checks it.
    ops::DesignationRequest request;
    request.scale = ops::SchemeScales(ops::Scheme::k1965).front();
    request.source = from;
    const ops::PointDesignation check(request);
  }
  ops::TransformSettings settings;
  settings.refine1965 = refine;
  const auto count = static_cast<std::size_t>(x.size());
  py::array_t<std::int32_t> zones(static_cast<py::ssize_t>(count));
  py::array_t<std::int32_t> alternatives(static_cast<py::ssize_t>(count));
  const double* px = x.data();
  const double* py_ = y.data();
  std::int32_t* out = zones.mutable_data();
  std::int32_t* other = alternatives.mutable_data();
  stop.Check();
  for (std::size_t start = 0; start < count; start += kPointBlock) {
    const std::size_t end = std::min(count, start + kPointBlock);
    {
      py::gil_scoped_release release;
      for (std::size_t i = start; i < end; ++i) {
        const ops::Zone1965Choice choice = ops::Zone1965OfPoint(from, {px[i], py_[i]}, settings);
        out[i] = choice.zone;
        other[i] = choice.alternative;
      }
    }
    stop.Check();
  }
  return py::make_tuple(zones, alternatives);
}

// ------------------------------------------------------------------ areas

// The bound on the sheets of one call (max_sheets; None is no bound).
std::size_t MaxSheets(const std::optional<std::int64_t>& max_sheets) {
  if (!max_sheets) return 0;
  if (*max_sheets <= 0) {
    throw InputError("max_sheets to dodatnia liczba arkuszy albo None (bez ograniczenia), nie " +
                     std::to_string(*max_sheets));
  }
  return static_cast<std::size_t>(*max_sheets);
}

gis::IndexRequest Request(const std::string& scheme, std::int32_t scale, std::int32_t zone,
                          bool refine, const std::optional<std::int64_t>& max_sheets) {
  gis::IndexRequest request;
  request.scheme = SchemeOf(scheme);
  request.scale = scale;
  request.zone = zone;
  request.options.refine1965 = refine;
  request.maxSheets = MaxSheets(max_sheets);
  return request;
}

// Runs a walk of the GIS layer without the interpreter lock, GDAL quiet,
// stopped by Ctrl-C or cancel(): raises what stopped it, nothing partial
// returned. The bound on the sheets is named as the Python caller sets it.
template <typename Walk>
auto Walked(gis::IndexRequest& request, py::object cancel, Walk walk) {
  Stop stop(std::move(cancel));
  stop.Check();
  // The question refers to `stop`: it leaves the request with it.
  struct Forget {
    gis::IndexRequest& request;
    ~Forget() { request.interrupted = nullptr; }
  } forget{request};
  request.interrupted = stop.Question();
  try {
    const QuietGdal quiet;
    py::gil_scoped_release release;
    return walk();
  } catch (const ops::Interrupted&) {
    stop.Raise();
  } catch (const gis::TooManySheets& error) {
    // The GIS layer's refusal of an index beyond maxSheets.
    throw InputError(std::string(error.what()) +
                     " (albo podnieś ograniczenie max_sheets=" + std::to_string(error.most()) +
                     ": podaj większe max_sheets, a max_sheets=None znosi je)");
  }
}

std::vector<ops::Sheet> IndexOver(gis::IndexRequest request, const gis::Area& area,
                                  py::object cancel) {
  if (request.scheme == ops::Scheme::k1965 && request.zone == 0 &&
      area.system.system == zazozo::cs1965) {
    request.zone = area.system.zone;
  }
  return Walked(request, std::move(cancel), [&] { return gis::SheetIndex(request, area); });
}

std::vector<ops::Sheet> IndexBox(const std::string& scheme, std::int32_t scale, std::int32_t zone,
                                 const std::string& system, double a_min, double b_min,
                                 double a_max, double b_max, bool refine,
                                 std::optional<std::int64_t> max_sheets, py::object cancel) {
  const ops::System ref = LayerSystem(system);
  gis::IndexRequest request = Request(scheme, scale, zone, refine, max_sheets);
  return IndexOver(std::move(request), gis::BoxArea(ref, a_min, b_min, a_max, b_max),
                   std::move(cancel));
}

// A geometry the caller gave as an area: polygons only, rings closed, a ring
// that crosses itself made valid, coordinates within the system's range (the
// GIS layer's rules, as for the program's --area).
gis::Area AreaFrom(const ops::System& system, std::unique_ptr<OGRGeometry> geometry) {
  const QuietGdal quiet;
  return gis::AreaOf(system, std::move(geometry), "obszar");
}

std::vector<ops::Sheet> IndexGeoJson(const std::string& scheme, std::int32_t scale,
                                     std::int32_t zone, const std::string& system,
                                     const std::string& geojson, bool refine,
                                     std::optional<std::int64_t> max_sheets, py::object cancel) {
  const ops::System ref = LayerSystem(system);
  gis::IndexRequest request = Request(scheme, scale, zone, refine, max_sheets);
  std::unique_ptr<OGRGeometry> geometry;
  {
    const QuietGdal quiet;
    geometry.reset(OGRGeometryFactory::createFromGeoJson(geojson.c_str()));
  }
  if (!geometry) throw InputError("obszar nie jest poprawną geometrią GeoJSON");
  return IndexOver(std::move(request), AreaFrom(ref, std::move(geometry)), std::move(cancel));
}

std::vector<ops::Sheet> IndexWkb(const std::string& scheme, std::int32_t scale, std::int32_t zone,
                                 const std::string& system, const py::bytes& wkb, bool refine,
                                 std::optional<std::int64_t> max_sheets, py::object cancel) {
  const ops::System ref = LayerSystem(system);
  gis::IndexRequest request = Request(scheme, scale, zone, refine, max_sheets);
  const std::string bytes = wkb;
  OGRGeometry* geometry = nullptr;
  OGRErr read = OGRERR_NONE;
  {
    const QuietGdal quiet;
    read = OGRGeometryFactory::createFromWkb(bytes.data(), nullptr, &geometry, bytes.size());
  }
  std::unique_ptr<OGRGeometry> held(geometry);
  if (read != OGRERR_NONE || !held) throw InputError("obszar nie jest poprawną geometrią WKB");
  return IndexOver(std::move(request), AreaFrom(ref, std::move(held)), std::move(cancel));
}

std::vector<std::pair<ops::Sheet, double>> OverlapOf(
    const ops::Sheet& sheet, const std::string& scheme, std::int32_t scale, std::int32_t zone,
    double min_share, bool refine, std::optional<std::int64_t> max_sheets, py::object cancel) {
  if (!(min_share >= 0 && min_share <= 1)) {
    throw InputError("najmniejszy udział to liczba od 0 do 1");
  }
  gis::IndexRequest request = Request(scheme, scale, zone, refine, max_sheets);
  std::vector<gis::OverlapItem> items =
      Walked(request, std::move(cancel), [&] { return gis::Overlap(sheet, request, min_share); });
  std::vector<std::pair<ops::Sheet, double>> result;
  result.reserve(items.size());
  for (gis::OverlapItem& item : items) result.emplace_back(std::move(item.sheet), item.share);
  return result;
}

// (parent or None, children, neighbours, the direction of each neighbour).
py::tuple FamilyOf(const ops::Sheet& sheet) {
  ops::Family family = ops::FamilyOf(sheet);
  py::object parent = family.parent ? py::cast(*family.parent) : py::none();
  return py::make_tuple(parent, py::cast(family.children), py::cast(family.neighbours),
                        py::cast(family.directions));
}

}  // namespace

PYBIND11_MODULE(_arkusz, m) {
  m.doc() = "Część skompilowana modułu arkusz (warstwa operacji i warstwa GIS).";
  // The operations layer collects the messages of its points; anything else
  // the libraries would show is dropped rather than printed.
  platform::SetMessageSink([](const std::string&) {});

  // The layers' errors of input, and our own, as ValueError with their
  // Polish text.
  // arkusz.Cancelled: a long call stopped by its cancel(); nothing partial
  // is returned.
  static py::exception<CancelledError> cancelled(m, "Cancelled", PyExc_Exception);
  cancelled.attr("__module__") = "arkusz";
  cancelled.attr("__doc__") =
      "Długie wywołanie przerwane, bo funkcja cancel() odpowiedziała True (\"przerwano\").";

  py::register_exception_translator([](std::exception_ptr error) {
    try {
      if (error) std::rethrow_exception(error);
    } catch (const CancelledError& e) {
      PyErr_SetString(cancelled.ptr(), e.what());
    } catch (const std::bad_alloc&) {
      PyErr_SetString(PyExc_MemoryError,
                      "brak pamięci: za dużo danych naraz (podziel je na mniejsze części)");
    } catch (const InputError& e) {
      PyErr_SetString(PyExc_ValueError, e.what());
    } catch (const ops::Error& e) {
      PyErr_SetString(PyExc_ValueError, e.what());
    } catch (const platform::ConvertError& e) {
      PyErr_SetString(PyExc_ValueError, e.what());
    } catch (const platform::OutputError& e) {
      PyErr_SetString(PyExc_OSError, e.what());
    }
  });

  m.attr("STATUS_TEXTS") = StatusTexts();
  m.attr("ENGINES") = py::tuple(py::cast(ops::EngineNames()));
  m.attr("SYSTEM_HELP") = py::str(ops::kSystemHelp);
  m.attr("HEIGHT_SYSTEM_HELP") = py::str(ops::kHeightSystemHelp);
  m.attr("SHEET_FIELDS") = SheetFields();
  m.attr("MAX_SHEETS") = py::int_(gis::kMaxSheetsInMemory);

  m.def("_system", &SystemInfo, py::arg("name"));
  m.def("_compound", &CompoundInfo, py::arg("name"));
  m.def("_height_system", &HeightSystemInfo, py::arg("name"));
  // Where the quasi-geoid grids are read from: the package's own folder,
  // set at import; "" restores the operations layer's search.
  m.def("_set_height_grid_directory", &ops::SetHeightGridDirectory, py::arg("path"));
  m.def("_height_grid_directory", &ops::HeightGridDirectory);

  py::class_<Transformation>(m, "_Transformation")
      .def(py::init<const std::string&, const std::string&, std::optional<bool>, const std::string&,
                    const std::string&, const std::optional<std::string>&,
                    const std::optional<std::string>&, const std::string&>(),
           py::arg("source"), py::arg("target"), py::arg("refine"), py::arg("angles"),
           py::arg("engine"), py::arg("source_height").none(true),
           py::arg("target_height").none(true), py::arg("refine_beyond"))
      .def_property_readonly("source", &Transformation::source)
      .def_property_readonly("target", &Transformation::target)
      .def_property_readonly("source_kind", &Transformation::source_kind)
      .def_property_readonly("target_kind", &Transformation::target_kind)
      .def_property_readonly("engine", &Transformation::engine)
      .def_property_readonly("refine", &Transformation::refine)
      .def_property_readonly("source_height", &Transformation::source_height)
      .def_property_readonly("target_height", &Transformation::target_height)
      .def_property_readonly("height_assumption", &Transformation::height_assumption)
      .def("reason", &Transformation::reason, py::arg("code"));
  m.def("_transform", &TransformArrays, py::arg("transformation"), py::arg("in1"), py::arg("in2"),
        py::arg("in3").none(true), py::arg("out1"), py::arg("out2"), py::arg("out3").none(true),
        py::arg("status"), py::arg("cancel").none(true), py::arg("threads") = 1);

  py::class_<ops::Sheet>(m, "Sheet", R"doc(
Arkusz mapy (a map sheet) of the 1965, 2000 or 1992 scheme.

Made by sheet_bounds(), sheet_index(), overlap() and family(), or directly as
Sheet(designation, scheme=None); immutable.

Attributes:
    designation: the canonical designation, e.g. "7.209.22.23.3.2".
    scheme: "1965", "2000" or "1992".
    zone: the 1965 zone 1..5, the 2000 zone 5..8, 0 for a 1992 sheet.
    scale: the scale denominator (500 for 1:500).
    bounds: (Xmin, Ymin, Xmax, Ymax) in metres of the sheet's own plane, X the
        northing; for a 1992 sheet (south, west, north, east) in degrees of
        latitude and longitude.
    system: the name of the sheet's own system ("1965:3", "2000:7", "wgs84").
    record: the sheet's record as every layer arkusz writes holds it: a dict
        of the fields SHEET_FIELDS names (godlo, uklad, strefa, skala, xmin,
        ymin, xmax, ymax), strefa None for a 1992 sheet.
    __geo_interface__: the sheet's rectangle in its own system as a GeoJSON
        Polygon, in GeoJSON's order (easting then northing, longitude then
        latitude), counter-clockwise from the south-west corner; it also
        carries a Feature's members "geometry" (the same polygon) and
        "properties" (the record), so shapely.geometry.shape(sheet) and
        geopandas.GeoDataFrame.from_features(sheets) both take it.
)doc")
      .def(py::init(&DecodeText), py::arg("designation"), py::arg("scheme") = py::none(),
           "Sheet(designation, scheme=None): decodes one designation (see sheet_bounds); raises "
           "ValueError with the reason.")
      .def_property_readonly(
          "designation", [](const ops::Sheet& s) { return s.designation; },
          "Canonical designation.")
      .def_property_readonly(
          "scheme", [](const ops::Sheet& s) { return ops::SchemeName(s.scheme); },
          "\"1965\", \"2000\" or \"1992\".")
      .def_property_readonly(
          "zone", [](const ops::Sheet& s) { return s.zone; },
          "1965 zone 1..5, 2000 zone 5..8, 0 for the 1992 scheme.")
      .def_property_readonly(
          "scale", [](const ops::Sheet& s) { return s.scale; }, "Scale denominator.")
      .def_property_readonly(
          "bounds",
          [](const ops::Sheet& s) { return py::make_tuple(s.xmin, s.ymin, s.xmax, s.ymax); },
          "(Xmin, Ymin, Xmax, Ymax) in metres, X the northing; 1992: (south, west, north, east) "
          "in degrees.")
      .def_property_readonly(
          "system", [](const ops::Sheet& s) { return ops::SystemName(ops::OwnSystem(s)); },
          "Name of the system in which the sheet's edges are straight.")
      .def_property_readonly(
          "epsg", [](const ops::Sheet& s) { return ops::EpsgCode(ops::OwnSystem(s)); },
          "EPSG code of the sheet's own system.")
      .def_property_readonly("record", &Record,
                             "The sheet's record: SHEET_FIELDS' names to their values (strefa "
                             "None for a 1992 sheet).")
      .def_property_readonly(
          "__geo_interface__", &GeoInterface,
          "GeoJSON Polygon with the members of a Feature, easting (longitude) first.")
      .def("outline", &OutlineOf, py::arg("target") = py::none(), py::arg("refine") = true,
           R"doc(
The closed outline (first vertex repeated last: south-west, south-east,
north-east, north-west) as an (n, 2) float64 array in arkusz's order: X
(northing) then Y (easting) in metres, or latitude then longitude in degrees.

target: a system name as Transformer takes it (not geocentric; a 2000 system
    with its zone); None for the sheet's own system (4 corners + 1).
    Elsewhere the edges are densified to lie within 1 cm of their true image.
refine: the 1965 refinement on steps through a 1965 zone (default True).
Raises ValueError for an unknown system.
)doc")
      .def("__repr__", &Repr)
      .def("__str__", [](const ops::Sheet& s) { return s.designation; })
      .def("__eq__",
           [](const ops::Sheet& a, const py::object& b) {
             if (!py::isinstance<ops::Sheet>(b)) return false;
             const auto& other = b.cast<const ops::Sheet&>();
             return a.scheme == other.scheme && a.designation == other.designation;
           })
      .def("__hash__",
           [](const ops::Sheet& s) {
             return py::hash(py::make_tuple(ops::SchemeName(s.scheme), s.designation));
           })
      .def(py::pickle(
          [](const ops::Sheet& s) {
            return py::make_tuple(s.designation, ops::SchemeName(s.scheme));
          },
          [](const py::tuple& t) {
            return Decode(t[0].cast<std::string>(), t[1].cast<std::string>());
          }));

  m.def("_decode", &DecodeMany, py::arg("designations"), py::arg("scheme"));
  m.def(
      "_sheet_from_file_name",
      [](const std::string& path) {
        ops::DecodeResult found = ops::DesignationInFileName(path);
        if (!found.ok) throw InputError(found.reason);
        return found.sheet;
      },
      py::arg("path"));
  m.def("_scheme_scales",
        [](const std::string& scheme) { return ops::SchemeScales(SchemeOf(scheme)); });
  m.def("_sheets_of_points", &SheetsOfPoints, py::arg("x"), py::arg("y"), py::arg("scale"),
        py::arg("scheme"), py::arg("zone"), py::arg("source"), py::arg("refine"),
        py::arg("cancel").none(true));
  m.def("_zones_of_points", &ZonesOfPoints, py::arg("x"), py::arg("y"), py::arg("source"),
        py::arg("refine"), py::arg("cancel").none(true));
  m.def("_index_box", &IndexBox);
  m.def("_index_geojson", &IndexGeoJson);
  m.def("_index_wkb", &IndexWkb);
  m.def("_overlap", &OverlapOf);
  m.def("_family", &FamilyOf);
  // The program's own discipline for files that must never be lost: a
  // temporary directory beside the target, where a writer (GDAL, QGIS)
  // creates the file and its companions; commit() moves them into place once
  // they are complete, and an output never committed leaves nothing behind.
  py::class_<platform::OutputDirectory>(m, "_OutputDirectory")
      .def(py::init<const std::string&>(), py::arg("path"))
      .def_property_readonly("file", &platform::OutputDirectory::file)
      .def("commit", &platform::OutputDirectory::Commit);
  RegisterFit(m);  // arkusz.fit: fitting to control points (python/fit_bindings.cpp)
  m.def("_layer_system", [](const std::string& name) {
    const ops::System system = LayerSystem(name);
    return py::make_tuple(ops::SystemName(system), ops::EpsgCode(system), KindOf(system));
  });
}
