// _arkusz: the compiled part of the Python module arkusz. Every rule comes
// from the operations layer, as for every other front end: the systems by
// name, the point transformation (engine, refinement, heights, the reason a
// point has no result), the sheet questions and the fields of a sheet record;
// the sheet indexes and overlaps come from the GIS layer. The work runs with
// the interpreter lock released. The libraries' messages never reach the
// terminal: the operations layer collects those of its points, and a sink
// installed at import drops any other.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <ogr_geometry.h>

#include "geodesy/zazozo.h"
#include "gis/sheet_gis.h"
#include "operations/designation.h"
#include "operations/sheets.h"
#include "operations/systems.h"
#include "operations/transformation.h"
#include "platform/convert.h"
#include "platform/message_box.h"
#include "platform/output_file.h"

namespace py = pybind11;

namespace {

// Errors of input found here, raised as ValueError with their Polish text
// (as the operations layer's own ops::Error).
class InputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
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
  const std::optional<zazozo::Engine> found = ops::FindEngine(engine);
  if (!found) {
    std::string names;
    for (const std::string& name : ops::EngineNames()) {
      names += (names.empty() ? "" : " albo ") + name;
    }
    throw InputError("nieznany silnik obliczeń \"" + engine + "\" (" + names + ")");
  }
  settings.engine = *found;
  settings.refine1965 = refine;
  return settings;
}

class Transformation {
 public:
  Transformation(const std::string& source, const std::string& target, std::optional<bool> refine,
                 const std::string& angles, const std::string& engine)
      : transformation_(ops::ParseSystem(source), ops::ParseSystem(target),
                        Settings(refine, angles, engine)) {}

  // Transforms count points: in1..in3 to out1..out3 (an output may be the
  // same array as its input; in3 NaN where a point has no height), the status
  // of each point. A point without a result gets inf in every output, as
  // pyproj gives it. Runs without the interpreter lock; the caller holds the
  // arrays.
  void Run(std::size_t count, const double* in1, const double* in2, const double* in3, double* out1,
           double* out2, double* out3, std::int8_t* status) const {
    std::vector<ops::Status> states(count, ops::Status::kOk);
    transformation_.Run(count, in1, in2, in3, out1, out2, out3, states.data());
    const double inf = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < count; ++i) {
      status[i] = static_cast<std::int8_t>(states[i]);
      if (states[i] != ops::Status::kOk) {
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
void TransformArrays(const Transformation& transformation, DoubleArray in1, DoubleArray in2,
                     DoubleArray in3, DoubleArray out1, DoubleArray out2, DoubleArray out3,
                     StatusArray status) {
  const auto count = static_cast<std::size_t>(in1.size());
  for (const py::ssize_t size :
       {in2.size(), in3.size(), out1.size(), out2.size(), out3.size(), status.size()}) {
    if (static_cast<std::size_t>(size) != count) {
      throw InputError("tablice współrzędnych mają różne długości");
    }
  }
  const double* p_in1 = in1.data();
  const double* p_in2 = in2.data();
  const double* p_in3 = in3.data();
  double* p_out1 = out1.mutable_data();
  double* p_out2 = out2.mutable_data();
  double* p_out3 = out3.mutable_data();
  std::int8_t* p_status = status.mutable_data();
  py::gil_scoped_release release;
  transformation.Run(count, p_in1, p_in2, p_in3, p_out1, p_out2, p_out3, p_status);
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
                         const std::optional<std::string>& source, bool refine) {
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
  std::vector<ops::Designation> found(count);
  {
    py::gil_scoped_release release;
    for (std::size_t i = 0; i < count; ++i) found[i] = designation.Of({px[i], py_[i]});
  }
  py::list designations, reasons;
  for (const ops::Designation& item : found) {
    if (item.designation.empty()) {
      designations.append(py::none());
      reasons.append(py::str(item.reason));
    } else {
      designations.append(py::str(item.designation));
      reasons.append(py::none());
    }
  }
  return py::make_tuple(designations, reasons);
}

py::array_t<std::int32_t> ZonesOfPoints(PointArrayIn x, PointArrayIn y,
                                        const std::optional<std::string>& source, bool refine) {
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
  const double* px = x.data();
  const double* py_ = y.data();
  std::int32_t* out = zones.mutable_data();
  {
    py::gil_scoped_release release;
    for (std::size_t i = 0; i < count; ++i) {
      out[i] = ops::Zone1965OfPoint(from, {px[i], py_[i]}, settings).zone;
    }
  }
  return zones;
}

// ------------------------------------------------------------------ areas

gis::IndexRequest Request(const std::string& scheme, std::int32_t scale, std::int32_t zone,
                          bool refine) {
  gis::IndexRequest request;
  request.scheme = SchemeOf(scheme);
  request.scale = scale;
  request.zone = zone;
  request.options.refine1965 = refine;
  return request;
}

std::vector<ops::Sheet> IndexOver(gis::IndexRequest request, gis::Area area) {
  if (request.scheme == ops::Scheme::k1965 && request.zone == 0 &&
      area.system.system == zazozo::cs1965) {
    request.zone = area.system.zone;
  }
  py::gil_scoped_release release;
  return gis::SheetIndex(request, area);
}

std::vector<ops::Sheet> IndexBox(const std::string& scheme, std::int32_t scale, std::int32_t zone,
                                 const std::string& system, double a_min, double b_min,
                                 double a_max, double b_max, bool refine) {
  const ops::System ref = LayerSystem(system);
  return IndexOver(Request(scheme, scale, zone, refine),
                   gis::BoxArea(ref, a_min, b_min, a_max, b_max));
}

void CheckPolygons(const OGRGeometry& geometry) {
  const OGRwkbGeometryType type = wkbFlatten(geometry.getGeometryType());
  if (type != wkbPolygon && type != wkbMultiPolygon) {
    throw InputError("obszar musi być wielokątem albo wielokątem złożonym (Polygon, MultiPolygon)");
  }
  if (geometry.IsEmpty()) throw InputError("obszar jest pusty");
}

std::vector<ops::Sheet> IndexGeoJson(const std::string& scheme, std::int32_t scale,
                                     std::int32_t zone, const std::string& system,
                                     const std::string& geojson, bool refine) {
  gis::Area area;
  area.system = LayerSystem(system);
  area.geometry.reset(OGRGeometryFactory::createFromGeoJson(geojson.c_str()));
  if (!area.geometry) throw InputError("obszar nie jest poprawną geometrią GeoJSON");
  CheckPolygons(*area.geometry);
  return IndexOver(Request(scheme, scale, zone, refine), std::move(area));
}

std::vector<ops::Sheet> IndexWkb(const std::string& scheme, std::int32_t scale, std::int32_t zone,
                                 const std::string& system, const py::bytes& wkb, bool refine) {
  const std::string bytes = wkb;
  gis::Area area;
  area.system = LayerSystem(system);
  OGRGeometry* geometry = nullptr;
  if (OGRGeometryFactory::createFromWkb(bytes.data(), nullptr, &geometry, bytes.size()) !=
          OGRERR_NONE ||
      geometry == nullptr) {
    delete geometry;
    throw InputError("obszar nie jest poprawną geometrią WKB");
  }
  area.geometry.reset(geometry);
  CheckPolygons(*area.geometry);
  return IndexOver(Request(scheme, scale, zone, refine), std::move(area));
}

std::vector<std::pair<ops::Sheet, double>> OverlapOf(const ops::Sheet& sheet,
                                                     const std::string& scheme, std::int32_t scale,
                                                     std::int32_t zone, double min_share,
                                                     bool refine) {
  if (!(min_share >= 0 && min_share <= 1)) {
    throw InputError("najmniejszy udział to liczba od 0 do 1");
  }
  const gis::IndexRequest request = Request(scheme, scale, zone, refine);
  std::vector<gis::OverlapItem> items;
  {
    py::gil_scoped_release release;
    items = gis::Overlap(sheet, request, min_share);
  }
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
  py::register_exception_translator([](std::exception_ptr error) {
    try {
      if (error) std::rethrow_exception(error);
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
  m.attr("SHEET_FIELDS") = SheetFields();

  m.def("_system", &SystemInfo, py::arg("name"));

  py::class_<Transformation>(m, "_Transformation")
      .def(py::init<const std::string&, const std::string&, std::optional<bool>, const std::string&,
                    const std::string&>(),
           py::arg("source"), py::arg("target"), py::arg("refine"), py::arg("angles"),
           py::arg("engine"))
      .def_property_readonly("source", &Transformation::source)
      .def_property_readonly("target", &Transformation::target)
      .def_property_readonly("source_kind", &Transformation::source_kind)
      .def_property_readonly("target_kind", &Transformation::target_kind)
      .def_property_readonly("engine", &Transformation::engine)
      .def_property_readonly("refine", &Transformation::refine)
      .def("reason", &Transformation::reason, py::arg("code"));
  m.def("_transform", &TransformArrays, py::arg("transformation"), py::arg("in1"), py::arg("in2"),
        py::arg("in3"), py::arg("out1"), py::arg("out2"), py::arg("out3"), py::arg("status"));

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
      .def(py::init(&Decode), py::arg("designation"), py::arg("scheme") = py::none(),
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
  m.def("_scheme_scales",
        [](const std::string& scheme) { return ops::SchemeScales(SchemeOf(scheme)); });
  m.def("_sheets_of_points", &SheetsOfPoints, py::arg("x"), py::arg("y"), py::arg("scale"),
        py::arg("scheme"), py::arg("zone"), py::arg("source"), py::arg("refine"));
  m.def("_zones_of_points", &ZonesOfPoints, py::arg("x"), py::arg("y"), py::arg("source"),
        py::arg("refine"));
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
  m.def("_layer_system", [](const std::string& name) {
    const ops::System system = LayerSystem(name);
    return py::make_tuple(ops::SystemName(system), ops::EpsgCode(system), KindOf(system));
  });
}
