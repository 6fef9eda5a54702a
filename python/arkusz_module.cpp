// _arkusz: the compiled part of the Python module arkusz. Arrays of points go
// through the geodetic library's batch entry point with the interpreter lock
// released; sheets go through the sheet service and the GIS layer. The library's
// messages never reach the terminal: a sink installed at import collects them
// per thread, and each call reads the ones its points showed.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <ogr_geometry.h>

#include "cli/batch.h"
#include "cli/coord_systems.h"
#include "cli/point_transformation.h"
#include "cli/transform_block.h"
#include "sheets/uklad65.h"
#include "geodesy/messages.h"
#include "geodesy/zazozo.h"
#include "geodesy/zazozo_batch.h"
#include "gis/sheet_gis.h"
#include "platform/convert.h"
#include "platform/message_box.h"
#include "sheets/sheet1992.h"
#include "sheets/uklad65.h"

namespace py = pybind11;

namespace {

// ------------------------------------------------------------------ messages

// The messages the library showed on this thread since the last Clear. The
// program's pipeline keeps the same per-thread list, and the block
// transformation with a chosen refinement counts into it.
std::vector<std::string>& Messages() {
  return cli::ThreadMessages();
}

void InstallMessageSink() {
  platform::SetMessageSink([](const std::string& text) { Messages().push_back(text); });
}

// Every failure of the library raised as ValueError with its own text.
class InputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// ------------------------------------------------------------------ status

// What became of a point: 0 a result, else why there is none.
enum Status : std::int8_t {
  kOk = 0,
  kConversionFailure = 1,  // kConversionFailureMessage
  kOutsideArea = 2,        // kOutsideAreaMessage
  kBadZone = 3,            // kZoneMessage (with or without its tail)
  kNotFinite = 4,          // the result is not a finite number
  kWrongZone2000 = 5,      // a 2000 point given in another zone than the system named
  kOtherMessage = 6,       // a message of the library not listed above
  kGeodeticRange = 7,      // kGeodeticRangeMessage: latitude or longitude out of range
  kZone2000 = 8,           // kZone2000Message or kZone2000EastingMessage
  kRefinementArea = 9,     // kRefinementAreaMessages: beyond the 1965 refinement's area
};

constexpr const char* kNotFiniteText = cli::kNotFiniteResultMessage;
constexpr const char* kWrongZone2000Text =
    "współrzędna Y nie leży w strefie układu 2000 podanej jako układ źródłowy (strefę wskazuje "
    "cyfra milionów Y)";

Status StatusOfMessage(std::string_view text) {
  if (text == zazozo::kConversionFailureMessage) return kConversionFailure;
  if (text == zazozo::kOutsideAreaMessage) return kOutsideArea;
  if (text == zazozo::kZoneMessage || text == zazozo::kForwardZoneMessage.data()) return kBadZone;
  if (text == zazozo::kGeodeticRangeMessage) return kGeodeticRange;
  if (text == zazozo::kZone2000Message || text == zazozo::kZone2000EastingMessage) {
    return kZone2000;
  }
  for (const char* area : zazozo::kRefinementAreaMessages) {
    if (text == area) return kRefinementArea;
  }
  return kOtherMessage;
}

py::dict StatusTexts() {
  py::dict texts;
  texts[py::int_(int{kOk})] = "";
  texts[py::int_(int{kConversionFailure})] = zazozo::kConversionFailureMessage;
  texts[py::int_(int{kOutsideArea})] = zazozo::kOutsideAreaMessage;
  texts[py::int_(int{kBadZone})] = zazozo::kZoneMessage;
  texts[py::int_(int{kNotFinite})] = kNotFiniteText;
  texts[py::int_(int{kWrongZone2000})] = kWrongZone2000Text;
  texts[py::int_(int{kOtherMessage})] = "inny komunikat biblioteki";
  texts[py::int_(int{kGeodeticRange})] = zazozo::kGeodeticRangeMessage;
  texts[py::int_(int{kZone2000})] = zazozo::kZone2000Message;
  texts[py::int_(int{kRefinementArea})] =
      "Punkt poza obszarem strefy układu 1965, na którym tablice poprawek zapewniają dokładność";
  return texts;
}

// ------------------------------------------------------------------ engines

// The arithmetic that carries a transformation. The extended engine is the
// library's reference (long double); every engine is named here once.
zazozo::Engine ParseEngine(const std::string& name) {
  if (name == "extended") return zazozo::Engine::Extended;
  if (name == "double") return zazozo::Engine::Double;
  throw InputError("nieznany silnik obliczeń \"" + name + "\" (extended albo double)");
}

std::vector<std::string> EngineNames() {
  return {"extended", "double"};
}

// ------------------------------------------------------------------ transformation

class Transformation {
 public:
  Transformation(const std::string& source, const std::string& target, std::optional<bool> refine,
                 const std::string& angles, const std::string& engine)
      : transformation_(MakeTransformation(source, target, refine, angles, engine)) {
    const bool library_refine =
        !(transformation_.source().code == zazozo::cs1965 &&
          transformation_.target().code == zazozo::cs1965);
    refine_ = refine.value_or(library_refine);
  }

  // Transforms count points: in1..in3 to out1..out3 (an output may be the
  // same array as its input; in3 NaN where a point has no height), status per
  // point. Runs without the interpreter lock; the caller holds the arrays.
  void Run(std::size_t count, const double* in1, const double* in2, const double* in3, double* out1,
           double* out2, double* out3, std::int8_t* status) const {
    // The 2000 points whose Y names another zone than the source system,
    // read before an in-place run overwrites the inputs.
    const std::vector<bool> wrong_zone_2000 = WrongZone2000(count, in2);
    std::vector<std::string>& messages = Messages();
    messages.clear();
    std::vector<std::int32_t> counts(count, 0);
    transformation_.Run(count, in1, in2, in3, out1, out2, out3, counts.data());
    const double inf = std::numeric_limits<double>::infinity();
    std::size_t message = 0;
    for (std::size_t i = 0; i < count; ++i) {
      Status code = kOk;
      if (counts[i] == cli::kNotFiniteResult) {
        code = kNotFinite;
      } else if (counts[i] > 0) {
        code = StatusOfMessage(messages[message]);
        message += static_cast<std::size_t>(counts[i]);
      }
      if (code == kOk && !wrong_zone_2000.empty() && wrong_zone_2000[i]) {
        code = kWrongZone2000;
      }
      status[i] = code;
      if (code != kOk) {
        out1[i] = inf;
        out2[i] = inf;
        out3[i] = inf;
      }
    }
    messages.clear();
  }

  bool source_geodetic() const { return transformation_.source().Geodetic(); }
  bool target_geodetic() const { return transformation_.target().Geodetic(); }
  bool target_geocentric() const { return transformation_.target().Geocentric(); }
  bool source_geocentric() const { return transformation_.source().Geocentric(); }
  bool refine() const { return refine_; }

 private:
  static cli::PointTransformation MakeTransformation(const std::string& source,
                                                     const std::string& target,
                                                     std::optional<bool> refine,
                                                     const std::string& angles,
                                                     const std::string& engine) {
    if (angles != "deg" && angles != "dms-packed") {
      throw InputError("nieznany zapis kątów \"" + angles + "\" (deg albo dms-packed)");
    }
    // The one place where the engine is chosen.
    return cli::PointTransformation(cli::ParseCoordSystem(source), cli::ParseCoordSystem(target),
                                    angles == "dms-packed", refine, ParseEngine(engine));
  }

  std::vector<bool> WrongZone2000(std::size_t count, const double* in2) const {
    std::vector<bool> wrong;
    const cli::CoordSystemChoice& source = transformation_.source();
    if (source.code != zazozo::cs2000 || source.meridian == 0) return wrong;
    wrong.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
      wrong[i] = std::trunc(in2[i] / 1000000) != source.meridian / 3;
    }
    return wrong;
  }

  cli::PointTransformation transformation_;
  bool refine_ = true;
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

// ------------------------------------------------------------------ systems and schemes

gis::Scheme SchemeOf(const std::string& name) {
  const auto scheme = gis::ParseScheme(name);
  if (!scheme) throw InputError("nieznany układ arkuszy \"" + name + "\" (1965, 2000 albo 1992)");
  return *scheme;
}

// A system of the command line in which sheets can be drawn (not the
// geocentric one, and a 2000 system with its zone).
gis::CoordRef LayerSystem(const std::string& name) {
  const cli::CoordSystemChoice choice = cli::ParseCoordSystem(name);
  if (choice.Geocentric()) {
    throw InputError("układ geocentryczny \"" + name + "\" nie nadaje się na obrysy arkuszy");
  }
  if (choice.code == zazozo::cs2000 && choice.meridian == 0) {
    throw InputError("podaj strefę układu 2000, np. 2000:7");
  }
  return gis::CoordRef{choice.code, choice.zone, choice.meridian};
}

gis::TransformOptions Options(bool refine) {
  gis::TransformOptions options;
  options.refine1965 = refine;
  return options;
}

gis::Sheet Decode(const std::string& designation, const std::optional<std::string>& scheme) {
  std::optional<gis::Scheme> chosen =
      scheme ? std::optional<gis::Scheme>(SchemeOf(*scheme)) : gis::RecogniseScheme(designation);
  if (!chosen) {
    throw InputError("nie rozpoznano układu godła \"" + designation + "\" (podaj scheme)");
  }
  gis::DecodeResult result = gis::DecodeSheet(*chosen, designation);
  if (!result.ok) throw InputError(result.reason);
  return result.sheet;
}

std::vector<gis::Sheet> DecodeMany(const std::vector<std::string>& designations,
                                   const std::optional<std::string>& scheme) {
  std::vector<gis::Sheet> sheets;
  sheets.reserve(designations.size());
  for (const std::string& designation : designations) sheets.push_back(Decode(designation, scheme));
  return sheets;
}

// Points as an (n, 2) array in arkusz's order.
py::array_t<double> PointArray(const std::vector<gis::Point>& points) {
  py::array_t<double> array({static_cast<py::ssize_t>(points.size()), py::ssize_t{2}});
  auto view = array.mutable_unchecked<2>();
  for (std::size_t i = 0; i < points.size(); ++i) {
    view(static_cast<py::ssize_t>(i), 0) = points[i].a;
    view(static_cast<py::ssize_t>(i), 1) = points[i].b;
  }
  return array;
}

py::array_t<double> OutlineOf(const gis::Sheet& sheet, const std::optional<std::string>& target,
                              bool refine) {
  const gis::CoordRef to = target ? LayerSystem(*target) : gis::OwnSystem(sheet);
  std::vector<gis::Point> points;
  {
    py::gil_scoped_release release;
    points = gis::Outline(sheet, to, Options(refine));
    Messages().clear();
  }
  return PointArray(points);
}

// GeoJSON of the sheet in its own system, easting (or longitude) first: a
// Polygon, which every reader of __geo_interface__ takes as a geometry, that
// carries the foreign members "properties" and "geometry" (the polygon again)
// of a Feature, so that readers of features take it as well.
py::dict GeoInterface(const gis::Sheet& sheet) {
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
  py::dict properties;
  properties["godlo"] = sheet.designation;
  properties["uklad"] = gis::SchemeName(sheet.scheme);
  properties["strefa"] = sheet.zone;
  properties["skala"] = sheet.scale;
  py::dict result;
  result["type"] = "Polygon";
  result["coordinates"] = geometry["coordinates"];
  result["bbox"] = py::make_tuple(sheet.ymin, sheet.xmin, sheet.ymax, sheet.xmax);
  result["geometry"] = geometry;
  result["properties"] = properties;
  return result;
}

std::string Repr(const gis::Sheet& sheet) {
  return "Sheet('" + sheet.designation + "', scheme='" + gis::SchemeName(sheet.scheme) +
         "', zone=" + std::to_string(sheet.zone) + ", scale=" + std::to_string(sheet.scale) + ")";
}

// ------------------------------------------------------------------ points to sheets

using PointArrayIn = py::array_t<double, py::array::c_style | py::array::forcecast>;

void CheckSameSize(const PointArrayIn& x, const PointArrayIn& y) {
  if (x.size() != y.size()) throw InputError("tablice x i y mają różne długości");
}

// The designation (empty where none) of the sheet holding each point.
std::vector<std::optional<std::string>> SheetsOfPoints(
    PointArrayIn x, PointArrayIn y, std::int32_t scale, const std::string& scheme_name,
    std::optional<std::int32_t> zone, const std::optional<std::string>& source, bool refine) {
  CheckSameSize(x, y);
  const gis::Scheme scheme = SchemeOf(scheme_name);
  if (zone && scheme != gis::Scheme::k1965) throw InputError("strefa dotyczy tylko układu 1965");
  if (zone && (*zone < 1 || *zone > 5)) {
    throw InputError("strefa układu 1965 to liczba od 1 do 5");
  }
  if (scale <= 0) throw InputError("skala to dodatni mianownik, np. 10000");
  if (scheme == gis::Scheme::k1992 && !uklad65::IsScale1992(scale)) {
    throw InputError(
        "w układzie 1992 skala to 1000000, 500000, 100000, 50000, 25000, 10000 albo 5000");
  }
  std::optional<gis::CoordRef> from;
  if (source) from = LayerSystem(*source);
  const auto count = static_cast<std::size_t>(x.size());
  const double* px = x.data();
  const double* py_ = y.data();
  std::vector<std::string> designations(count);
  std::vector<bool> found(count, false);
  {
    py::gil_scoped_release release;
    const gis::TransformOptions options = Options(refine);
    for (std::size_t i = 0; i < count; ++i) {
      const gis::Point point{px[i], py_[i]};
      std::string designation;
      gis::Point p = point;
      bool ok = true;
      switch (scheme) {
        case gis::Scheme::k1965: {
          std::int32_t z = zone.value_or(0);
          if (z == 0)
            z = from ? gis::Zone1965Of(*from, point, options) : uklad65::ZoneOfPoint1965(p.a, p.b);
          if (z == 0) break;
          if (from)
            ok = gis::TransformPoint(*from, gis::CoordRef{zazozo::cs1965, z}, point, p, options);
          if (ok) designation = uklad65::DesignationFromPoint(z, scale, p.a, p.b);
          break;
        }
        case gis::Scheme::k2000:
          if (from)
            ok = gis::TransformPoint(*from, gis::CoordRef{zazozo::cs2000}, point, p, options);
          if (ok) designation = uklad65::DesignationFromPoint(7, scale, p.a, p.b);
          break;
        case gis::Scheme::k1992:
          if (from && from->system == zazozo::csWgs84Geodetic) {
            designation = uklad65::DesignationFromGeodetic1992(scale, p.a, p.b);
            break;
          }
          if (from)
            ok = gis::TransformPoint(*from, gis::CoordRef{zazozo::cs1992}, point, p, options);
          if (ok) designation = uklad65::DesignationFromPoint1992(scale, p.a, p.b);
          break;
      }
      found[i] = ok && !designation.empty();
      designations[i] = std::move(designation);
    }
    Messages().clear();
  }
  std::vector<std::optional<std::string>> result(count);
  for (std::size_t i = 0; i < count; ++i) {
    if (found[i]) result[i] = std::move(designations[i]);
  }
  return result;
}

py::array_t<std::int32_t> ZonesOfPoints(PointArrayIn x, PointArrayIn y,
                                        const std::optional<std::string>& source, bool refine) {
  CheckSameSize(x, y);
  std::optional<gis::CoordRef> from;
  if (source) from = LayerSystem(*source);
  const auto count = static_cast<std::size_t>(x.size());
  py::array_t<std::int32_t> zones(static_cast<py::ssize_t>(count));
  const double* px = x.data();
  const double* py_ = y.data();
  std::int32_t* out = zones.mutable_data();
  {
    py::gil_scoped_release release;
    const gis::TransformOptions options = Options(refine);
    for (std::size_t i = 0; i < count; ++i) {
      out[i] = from ? gis::Zone1965Of(*from, gis::Point{px[i], py_[i]}, options)
                    : uklad65::ZoneOfPoint1965(px[i], py_[i]);
    }
    Messages().clear();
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

std::vector<gis::Sheet> IndexOver(gis::IndexRequest request, gis::Area area) {
  if (request.scheme == gis::Scheme::k1965 && request.zone == 0 &&
      area.system.system == zazozo::cs1965) {
    request.zone = area.system.zone;
  }
  py::gil_scoped_release release;
  std::vector<gis::Sheet> sheets = gis::SheetIndex(request, area);
  Messages().clear();
  return sheets;
}

std::vector<gis::Sheet> IndexBox(const std::string& scheme, std::int32_t scale, std::int32_t zone,
                                 const std::string& system, double a_min, double b_min,
                                 double a_max, double b_max, bool refine) {
  const gis::CoordRef ref = LayerSystem(system);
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

std::vector<gis::Sheet> IndexGeoJson(const std::string& scheme, std::int32_t scale,
                                     std::int32_t zone, const std::string& system,
                                     const std::string& geojson, bool refine) {
  gis::Area area;
  area.system = LayerSystem(system);
  area.geometry.reset(OGRGeometryFactory::createFromGeoJson(geojson.c_str()));
  if (!area.geometry) throw InputError("obszar nie jest poprawną geometrią GeoJSON");
  CheckPolygons(*area.geometry);
  return IndexOver(Request(scheme, scale, zone, refine), std::move(area));
}

std::vector<gis::Sheet> IndexWkb(const std::string& scheme, std::int32_t scale, std::int32_t zone,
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

std::vector<std::pair<gis::Sheet, double>> OverlapOf(const gis::Sheet& sheet,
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
    Messages().clear();
  }
  std::vector<std::pair<gis::Sheet, double>> result;
  result.reserve(items.size());
  for (gis::OverlapItem& item : items) result.emplace_back(std::move(item.sheet), item.share);
  return result;
}

py::tuple FamilyOf(const gis::Sheet& sheet) {
  gis::Family family = gis::FamilyOf(sheet);
  py::object parent = family.parent ? py::cast(*family.parent) : py::none();
  return py::make_tuple(parent, py::cast(family.children), py::cast(family.neighbours));
}

}  // namespace

PYBIND11_MODULE(_arkusz, m) {
  m.doc() = "Część skompilowana modułu arkusz (biblioteki geodezyjna i arkuszy, warstwa GIS).";
  InstallMessageSink();

  // The library's and the layer's errors of input, and our own, as
  // ValueError with their Polish text.
  py::register_exception_translator([](std::exception_ptr error) {
    try {
      if (error) std::rethrow_exception(error);
    } catch (const InputError& e) {
      PyErr_SetString(PyExc_ValueError, e.what());
    } catch (const cli::UsageError& e) {
      PyErr_SetString(PyExc_ValueError, e.what());
    } catch (const gis::Error& e) {
      PyErr_SetString(PyExc_ValueError, e.what());
    } catch (const platform::ConvertError& e) {
      PyErr_SetString(PyExc_ValueError, e.what());
    }
  });

  m.attr("STATUS_TEXTS") = StatusTexts();
  m.attr("ENGINES") = py::tuple(py::cast(EngineNames()));

  py::class_<Transformation>(m, "_Transformation")
      .def(py::init<const std::string&, const std::string&, std::optional<bool>, const std::string&,
                    const std::string&>(),
           py::arg("source"), py::arg("target"), py::arg("refine"), py::arg("angles"),
           py::arg("engine"))
      .def_property_readonly("source_geodetic", &Transformation::source_geodetic)
      .def_property_readonly("source_geocentric", &Transformation::source_geocentric)
      .def_property_readonly("target_geodetic", &Transformation::target_geodetic)
      .def_property_readonly("target_geocentric", &Transformation::target_geocentric)
      .def_property_readonly("refine", &Transformation::refine);
  m.def("_transform", &TransformArrays, py::arg("transformation"), py::arg("in1"), py::arg("in2"),
        py::arg("in3"), py::arg("out1"), py::arg("out2"), py::arg("out3"), py::arg("status"));

  py::class_<gis::Sheet>(m, "Sheet", R"doc(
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
    __geo_interface__: the sheet's rectangle in its own system as a GeoJSON
        Polygon, in GeoJSON's order (easting then northing, longitude then
        latitude), counter-clockwise from the south-west corner; it also
        carries a Feature's members "geometry" (the same polygon) and
        "properties" (godlo, uklad, strefa, skala, as in the layers arkusz
        writes), so shapely.geometry.shape(sheet) and
        geopandas.GeoDataFrame.from_features(sheets) both take it.
)doc")
      .def(py::init(&Decode), py::arg("designation"), py::arg("scheme") = py::none(),
           "Sheet(designation, scheme=None): decodes one designation (see sheet_bounds); raises "
           "ValueError with the reason.")
      .def_property_readonly(
          "designation", [](const gis::Sheet& s) { return s.designation; },
          "Canonical designation.")
      .def_property_readonly(
          "scheme", [](const gis::Sheet& s) { return gis::SchemeName(s.scheme); },
          "\"1965\", \"2000\" or \"1992\".")
      .def_property_readonly(
          "zone", [](const gis::Sheet& s) { return s.zone; },
          "1965 zone 1..5, 2000 zone 5..8, 0 for the 1992 scheme.")
      .def_property_readonly(
          "scale", [](const gis::Sheet& s) { return s.scale; }, "Scale denominator.")
      .def_property_readonly(
          "bounds",
          [](const gis::Sheet& s) { return py::make_tuple(s.xmin, s.ymin, s.xmax, s.ymax); },
          "(Xmin, Ymin, Xmax, Ymax) in metres, X the northing; 1992: (south, west, north, east) "
          "in degrees.")
      .def_property_readonly(
          "system", [](const gis::Sheet& s) { return gis::CoordRefName(gis::OwnSystem(s)); },
          "Name of the system in which the sheet's edges are straight.")
      .def_property_readonly(
          "epsg", [](const gis::Sheet& s) { return gis::EpsgCode(gis::OwnSystem(s)); },
          "EPSG code of the sheet's own system.")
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
      .def("__str__", [](const gis::Sheet& s) { return s.designation; })
      .def("__eq__",
           [](const gis::Sheet& a, const py::object& b) {
             if (!py::isinstance<gis::Sheet>(b)) return false;
             const auto& other = b.cast<const gis::Sheet&>();
             return a.scheme == other.scheme && a.designation == other.designation;
           })
      .def("__hash__",
           [](const gis::Sheet& s) {
             return py::hash(py::make_tuple(gis::SchemeName(s.scheme), s.designation));
           })
      .def(py::pickle(
          [](const gis::Sheet& s) {
            return py::make_tuple(s.designation, gis::SchemeName(s.scheme));
          },
          [](const py::tuple& t) {
            return Decode(t[0].cast<std::string>(), t[1].cast<std::string>());
          }));

  m.def("_decode", &DecodeMany, py::arg("designations"), py::arg("scheme"));
  m.def("_scheme_scales",
        [](const std::string& scheme) { return gis::SchemeScales(SchemeOf(scheme)); });
  m.def("_sheets_of_points", &SheetsOfPoints, py::arg("x"), py::arg("y"), py::arg("scale"),
        py::arg("scheme"), py::arg("zone"), py::arg("source"), py::arg("refine"));
  m.def("_zones_of_points", &ZonesOfPoints, py::arg("x"), py::arg("y"), py::arg("source"),
        py::arg("refine"));
  m.def("_index_box", &IndexBox);
  m.def("_index_geojson", &IndexGeoJson);
  m.def("_index_wkb", &IndexWkb);
  m.def("_overlap", &OverlapOf);
  m.def("_family", &FamilyOf);
  m.def("_check_system", [](const std::string& name) {
    const gis::CoordRef ref = LayerSystem(name);
    return gis::CoordRefName(ref);
  });
}
