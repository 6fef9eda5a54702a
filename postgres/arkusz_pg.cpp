// The PostgreSQL extension arkusz: the operations layer's sheet questions and
// transformations as SQL functions. Geometries cross as WKB (the SQL wrappers
// of arkusz--0.1.sql turn PostGIS geometries into WKB and back), so this
// library needs no PostGIS header.
//
// The discipline of every entry point: the arguments are read with the
// server's C calls first; the work in C++ runs inside Guarded(), which
// catches every exception and leaves a Failure (plain data) behind; once every
// C++ object is gone, the failure is raised with ereport(). So no exception
// crosses into the server and no longjmp skips a C++ destructor. The results
// a C++ call makes live in an object owned by the call's memory context (a
// reset callback deletes it), never in a local with a destructor.
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <cpl_error.h>
#include <ogr_geometry.h>
#include <ogr_spatialref.h>

#include "geodesy/zazozo.h"
#include "gis/sheet_gis.h"
#include "operations/designation.h"
#include "operations/sheets.h"
#include "operations/systems.h"
#include "operations/transformation.h"
#include "platform/message_box.h"

// The library is built with hidden visibility: the entry points the server
// looks up are the ones marked for export.
#define PGDLLEXPORT __attribute__((visibility("default")))

extern "C" {
#include <postgres.h>

#include <fmgr.h>
#include <funcapi.h>
#include <miscadmin.h>
#include <utils/builtins.h>
#include <utils/memutils.h>

PG_MODULE_MAGIC;

PGDLLEXPORT void _PG_init(void);
PG_FUNCTION_INFO_V1(arkusz_pg_godlo);
PG_FUNCTION_INFO_V1(arkusz_pg_strefa_1965);
PG_FUNCTION_INFO_V1(arkusz_pg_obrys);
PG_FUNCTION_INFO_V1(arkusz_pg_granice);
PG_FUNCTION_INFO_V1(arkusz_pg_skorowidz);
PG_FUNCTION_INFO_V1(arkusz_pg_pokrycie);
PG_FUNCTION_INFO_V1(arkusz_pg_przelicz);
}

namespace {

// ---------------------------------------------------------------- failures

// Why a C++ call gave no result: plain data, so that raising it may jump.
struct Failure {
  bool failed = false;
  bool interrupted = false;
  int sqlstate = 0;
  char message[1024] = {};
};

// Copies text into a fixed buffer, cut at a whole UTF-8 character where it is too long.
template <std::size_t N>
void CopyText(char (&buffer)[N], const char* text) {
  std::size_t length = std::strlen(text);
  if (length >= N) {
    length = N - 1;
    while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) --length;
  }
  std::memcpy(buffer, text, length);
  buffer[length] = '\0';
}

void Fail(Failure& failure, int sqlstate, const char* text) {
  failure.failed = true;
  failure.sqlstate = sqlstate;
  CopyText(failure.message, text);
}

// Runs `work`, turning whatever it throws into `failure`.
template <class Work>
void Guarded(Failure& failure, Work&& work) noexcept {
  try {
    work();
  } catch (const ops::Interrupted&) {
    failure.failed = true;
    failure.interrupted = true;
  } catch (const gis::TooManySheets& error) {
    Fail(failure, ERRCODE_PROGRAM_LIMIT_EXCEEDED, error.what());
  } catch (const ops::Error& error) {
    Fail(failure, ERRCODE_INVALID_PARAMETER_VALUE, error.what());
  } catch (const std::bad_alloc&) {
    Fail(failure, ERRCODE_OUT_OF_MEMORY, "brak pamięci");
  } catch (const std::exception& error) {
    Fail(failure, ERRCODE_INTERNAL_ERROR, error.what());
  } catch (...) {
    Fail(failure, ERRCODE_INTERNAL_ERROR, "nieznany błąd");
  }
}

// Raises the failure (no C++ object may be alive in the caller's frames).
void Raise(const Failure& failure) {
  if (!failure.failed) return;
  if (failure.interrupted) {
    // The cancel or termination the server has pending is raised here, with
    // every C++ frame unwound; if it is gone, the call still ends.
    CHECK_FOR_INTERRUPTS();
    ereport(ERROR, (errcode(ERRCODE_QUERY_CANCELED), errmsg("przerwano")));
  }
  ereport(ERROR, (errcode(failure.sqlstate), errmsg("%s", failure.message)));
}

// Read only, from C++: is a cancel or a termination pending?
bool CancelPending() {
  return InterruptPending && (QueryCancelPending || ProcDiePending);
}

// ---------------------------------------------------------------- results owned by a context

// An object deleted when `context` is reset or deleted.
template <class T>
struct Owned {
  T value;
  MemoryContextCallback callback;
};

template <class T>
void DeleteOwned(void* arg) {
  delete static_cast<Owned<T>*>(arg);
}

// Hands `owned` to `context` (no C++ call may fail after this point).
template <class T>
T& GiveTo(MemoryContext context, Owned<T>* owned) {
  owned->callback.func = &DeleteOwned<T>;
  owned->callback.arg = owned;
  MemoryContextRegisterResetCallback(context, &owned->callback);
  return owned->value;
}

// The object a call site keeps between rows (in fn_extra, deleted with the
// function's memory context): what the arguments that seldom change make,
// a transformation or a designation rule, made once per query.
template <class T>
T& CacheOf(FunctionCallInfo fcinfo) {
  if (!fcinfo->flinfo->fn_extra) {
    Failure failure;
    Owned<T>* made = nullptr;
    Guarded(failure, [&] { made = new Owned<T>(); });
    Raise(failure);
    GiveTo(fcinfo->flinfo->fn_mcxt, made);
    fcinfo->flinfo->fn_extra = made;
  }
  return static_cast<Owned<T>*>(fcinfo->flinfo->fn_extra)->value;
}

// ---------------------------------------------------------------- arguments

// The text argument as a C string in the call's memory (read before the C++ work).
const char* TextArg(FunctionCallInfo fcinfo, int n) {
  return text_to_cstring(PG_GETARG_TEXT_PP(n));
}

struct Bytes {
  const char* data;
  std::size_t size;
};

Bytes BytesArg(FunctionCallInfo fcinfo, int n) {
  bytea* value = PG_GETARG_BYTEA_PP(n);
  return {VARDATA_ANY(value), VARSIZE_ANY_EXHDR(value)};
}

bytea* ToBytea(const std::string& bytes) {
  bytea* result = static_cast<bytea*>(palloc(VARHDRSZ + bytes.size()));
  SET_VARSIZE(result, VARHDRSZ + bytes.size());
  std::memcpy(VARDATA(result), bytes.data(), bytes.size());
  return result;
}

// ---------------------------------------------------------------- systems and geometries

class QuietGdal {
 public:
  QuietGdal() { CPLPushErrorHandler(CPLQuietErrorHandler); }
  ~QuietGdal() { CPLPopErrorHandler(); }
  QuietGdal(const QuietGdal&) = delete;
  QuietGdal& operator=(const QuietGdal&) = delete;
};

// The system of a geometry's SRID.
ops::System SystemOfSrid(std::int32_t srid, const char* what) {
  if (srid == 0) {
    throw ops::Error(std::string(what) + " nie ma SRID (nadaj je funkcją ST_SetSRID)");
  }
  const std::optional<ops::System> system = ops::FindSystem("EPSG:" + std::to_string(srid));
  if (!system) {
    throw ops::Error("SRID " + std::to_string(srid) + " (" + what +
                     ") nie jest układem, który arkusz zna");
  }
  return *system;
}

// A system that a geometry can be in: plane or geodetic, with an EPSG code.
ops::System GeometrySystem(const std::string& name) {
  const ops::System system = ops::ParseSystem(name);
  if (ops::IsGeocentric(system)) {
    throw ops::Error("układ geocentryczny \"" + name + "\" nie nadaje się dla geometrii");
  }
  if (system.system == zazozo::cs2000 && system.meridian == 0) {
    throw ops::Error("podaj strefę układu 2000, np. 2000:7");
  }
  if (ops::EpsgCode(system) == 0) {
    throw ops::Error("układ \"" + name + "\" nie ma kodu EPSG, więc geometria nie miałaby SRID");
  }
  return system;
}

std::unique_ptr<OGRGeometry> ReadWkb(Bytes wkb) {
  OGRGeometry* geometry = nullptr;
  OGRErr read = OGRERR_NONE;
  {
    const QuietGdal quiet;
    read = OGRGeometryFactory::createFromWkb(wkb.data, nullptr, &geometry, wkb.size);
  }
  std::unique_ptr<OGRGeometry> held(geometry);
  if (read != OGRERR_NONE || !held) throw ops::Error("geometria nie jest poprawna");
  return held;
}

std::string WriteWkb(const OGRGeometry& geometry) {
  std::string bytes(geometry.WkbSize(), '\0');
  if (geometry.exportToWkb(wkbNDR, reinterpret_cast<unsigned char*>(bytes.data()), wkbVariantIso) !=
      OGRERR_NONE) {
    throw ops::Error("nie udało się zapisać geometrii");
  }
  return bytes;
}

// A point as ST_AsBinary writes it on this machine (little-endian, a 2D
// point of type 1 or a point Z of type 1001): its x, y (and z); false for
// anything else, an empty point included, which goes through OGR.
bool SimplePoint(Bytes wkb, double (&xyz)[3], bool& threeD) {
  if constexpr (std::endian::native != std::endian::little) return false;
  if (wkb.size < 21 || wkb.data[0] != 1) return false;
  std::uint32_t type = 0;
  std::memcpy(&type, wkb.data + 1, 4);
  if (type == 1 && wkb.size == 21) {
    threeD = false;
  } else if (type == 1001 && wkb.size == 29) {
    threeD = true;
  } else {
    return false;
  }
  std::memcpy(xyz, wkb.data + 5, threeD ? 24 : 16);
  return !(std::isnan(xyz[0]) && std::isnan(xyz[1]));
}

// A point geometry as the operations layer holds it (a northing or
// latitude, b easting or longitude); nullopt for an empty point.
std::optional<ops::Point> PointOf(Bytes wkb, const char* what) {
  double xyz[3];
  bool threeD = false;
  if (SimplePoint(wkb, xyz, threeD)) return ops::Point{xyz[1], xyz[0]};
  const std::unique_ptr<OGRGeometry> geometry = ReadWkb(wkb);
  if (wkbFlatten(geometry->getGeometryType()) != wkbPoint) {
    throw ops::Error(std::string(what) + " musi być punktem, nie " + geometry->getGeometryName());
  }
  if (geometry->IsEmpty()) return std::nullopt;
  const OGRPoint& point = *geometry->toPoint();
  return ops::Point{point.getY(), point.getX()};
}

// WKB with the SRID of the system (PostGIS's extended form: the SRID flag on
// the geometry's type and the SRID after it); ops::Error where the system
// has no EPSG code.
std::string WithSrid(std::string wkb, const ops::System& system) {
  const std::int32_t srid = ops::EpsgCode(system);
  if (srid == 0) {
    throw ops::Error("układ " + ops::SystemName(system) +
                     " nie ma kodu EPSG, więc geometria nie miałaby SRID");
  }
  std::uint32_t type = 0;
  std::memcpy(&type, wkb.data() + 1, 4);  // little-endian, as WriteWkb writes it
  type |= 0x20000000u;
  std::memcpy(wkb.data() + 1, &type, 4);
  unsigned char code[4];
  for (int i = 0; i < 4; ++i)
    code[i] = static_cast<unsigned char>(static_cast<std::uint32_t>(srid) >> (8 * i));
  wkb.insert(5, reinterpret_cast<const char*>(code), 4);
  return wkb;
}

std::string RingWkb(const std::vector<ops::Point>& ring) {
  OGRLinearRing outer;
  outer.setNumPoints(static_cast<int>(ring.size()), FALSE);
  for (std::size_t i = 0; i < ring.size(); ++i) {
    outer.setPoint(static_cast<int>(i), ring[i].b, ring[i].a);
  }
  OGRPolygon polygon;
  polygon.addRing(&outer);
  return WriteWkb(polygon);
}

ops::Scheme SchemeArg(const std::string& name) {
  const std::optional<ops::Scheme> scheme = ops::ParseScheme(name);
  if (!scheme) throw ops::Error("nieznany układ arkuszy \"" + name + "\" (są: 1965, 2000, 1992)");
  return *scheme;
}

ops::Sheet SheetArg(const std::string& designation, const std::optional<std::string>& scheme) {
  std::optional<ops::Scheme> which;
  if (scheme) {
    which = SchemeArg(*scheme);
  } else {
    which = ops::RecogniseScheme(designation);
    if (!which) {
      throw ops::Error("nie rozpoznano układu godła \"" + designation +
                       "\" (podaj układ: 1965, 2000 albo 1992)");
    }
  }
  return ops::SheetOrThrow(*which, designation);
}

// Points of a geometry from one system into another, as OGR asks a
// coordinate transformation (x easting or longitude, y northing or latitude).
class Transformation final : public OGRCoordinateTransformation {
 public:
  // threeD: the geometry has heights (OGR passes a z of 0 for a 2D one too).
  Transformation(const ops::PointTransformation& points, bool threeD)
      : points_(points), threeD_(threeD) {}

  OGRSpatialReference* GetSourceCS() override { return nullptr; }
  OGRSpatialReference* GetTargetCS() override { return nullptr; }
  OGRCoordinateTransformation* Clone() const override { return nullptr; }
  OGRCoordinateTransformation* GetInverse() const override { return nullptr; }

  int Transform(int count, double* x, double* y, double* z, double* /*t*/, int* success) override {
    const std::size_t n = static_cast<std::size_t>(count);
    if (!threeD_) z = nullptr;
    heights_.assign(n, std::nan(""));
    if (z) heights_.assign(z, z + n);
    status_.assign(n, ops::Status::kOk);
    // In place: y is the northing or latitude, x the easting or longitude.
    points_.Run(n, y, x, heights_.data(), y, x, heights_.data(), status_.data());
    bool all = true;
    for (std::size_t i = 0; i < n; ++i) {
      const bool ok = status_[i] == ops::Status::kOk;
      if (success) success[i] = ok;
      if (!ok && all) {
        all = false;
        if (reason_.empty()) reason_ = points_.Reason(status_[i]);
      }
      if (z && ok) z[i] = heights_[i];
    }
    return all;
  }

  const std::string& reason() const { return reason_; }

 private:
  const ops::PointTransformation& points_;
  bool threeD_;
  std::vector<double> heights_;
  std::vector<ops::Status> status_;
  std::string reason_;
};

// ---------------------------------------------------------------- rows

// The fields of a record as the server's values, in the order of ops::SheetRecordFields().
void RecordDatums(const std::vector<ops::FieldValue>& fields, Datum* values, bool* nulls) {
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const ops::FieldValue& field = fields[i];
    nulls[i] = field.kind == ops::FieldValue::Kind::kNull;
    switch (field.kind) {
      case ops::FieldValue::Kind::kNull:
        values[i] = 0;
        break;
      case ops::FieldValue::Kind::kText:
        values[i] = PointerGetDatum(
            cstring_to_text_with_len(field.text.data(), static_cast<int>(field.text.size())));
        break;
      case ops::FieldValue::Kind::kInteger:
        values[i] = Int32GetDatum(static_cast<std::int32_t>(field.integer));
        break;
      case ops::FieldValue::Kind::kReal:
        values[i] = Float8GetDatum(field.real);
        break;
    }
  }
}

struct IndexRows {
  std::vector<std::vector<ops::FieldValue>> records;
  std::vector<std::string> outlines;
  std::vector<double> shares;
};

// Fills a materialized set of rows: the record's fields, then (outline WKB
// or share) in the last column.
void ReturnRows(FunctionCallInfo fcinfo, const IndexRows& rows, bool withOutline) {
  InitMaterializedSRF(fcinfo, 0);
  ReturnSetInfo* info = reinterpret_cast<ReturnSetInfo*>(fcinfo->resultinfo);
  const int columns = info->setDesc->natts;
  Datum* values = static_cast<Datum*>(palloc(sizeof(Datum) * columns));
  bool* nulls = static_cast<bool*>(palloc(sizeof(bool) * columns));
  for (std::size_t r = 0; r < rows.records.size(); ++r) {
    RecordDatums(rows.records[r], values, nulls);
    const int last = columns - 1;
    nulls[last] = false;
    values[last] =
        withOutline ? PointerGetDatum(ToBytea(rows.outlines[r])) : Float8GetDatum(rows.shares[r]);
    tuplestore_putvalues(info->setResult, info->setDesc, values, nulls);
  }
}

}  // namespace

extern "C" {

PGDLLEXPORT void _PG_init(void) {
  // Messages the libraries would show go nowhere: every answer and every
  // reason reaches the caller as a result or an error.
  platform::SetMessageSink([](const std::string&) {});
}

// _arkusz_godlo(wkb bytea, srid integer, skala integer, uklad text, strefa integer):
// the designation of the sheet that holds the point, NULL where none does.
PGDLLEXPORT Datum arkusz_pg_godlo(PG_FUNCTION_ARGS) {
  if (PG_ARGISNULL(0) || PG_ARGISNULL(1) || PG_ARGISNULL(2) || PG_ARGISNULL(3)) PG_RETURN_NULL();
  const Bytes wkb = BytesArg(fcinfo, 0);
  const std::int32_t srid = PG_GETARG_INT32(1);
  const std::int32_t scale = PG_GETARG_INT32(2);
  const char* scheme = TextArg(fcinfo, 3);
  const std::int32_t zone = PG_ARGISNULL(4) ? 0 : PG_GETARG_INT32(4);
  const bool zoneGiven = !PG_ARGISNULL(4);
  // NULL (detect the zone) is another rule than any zone given.
  const std::int64_t zoneKey = zoneGiven ? zone : -1;

  struct Rule {
    bool made = false;
    std::int32_t srid = 0, scale = 0;
    std::int64_t zone = 0;
    std::string scheme;
    std::optional<ops::PointDesignation> designations;
  };
  Rule& rule = CacheOf<Rule>(fcinfo);
  Failure failure;
  char designation[64] = {};
  Guarded(failure, [&] {
    if (!rule.made || rule.srid != srid || rule.scale != scale || rule.zone != zoneKey ||
        rule.scheme != scheme) {
      rule.made = false;
      rule.designations.reset();
      ops::DesignationRequest request;
      request.scheme = SchemeArg(scheme);
      request.scale = scale;
      if (zoneGiven && (request.scheme != ops::Scheme::k1965 || zone < 1 || zone > 5)) {
        throw ops::Error(request.scheme == ops::Scheme::k1965
                             ? "strefa układu 1965 to liczba od 1 do 5, nie " + std::to_string(zone)
                             : "strefę podaje się tylko dla układu 1965");
      }
      request.zone = zone;
      request.source = SystemOfSrid(srid, "punkt");
      rule.designations.emplace(request);
      rule.srid = srid;
      rule.scale = scale;
      rule.zone = zoneKey;
      rule.scheme = scheme;
      rule.made = true;
    }
    const std::optional<ops::Point> point = PointOf(wkb, "geometria");
    if (!point) return;
    const ops::Designation found = rule.designations->Of(*point);
    CopyText(designation, found.designation.c_str());
  });
  Raise(failure);
  if (designation[0] == '\0') PG_RETURN_NULL();
  PG_RETURN_TEXT_P(cstring_to_text(designation));
}

// _arkusz_strefa_1965(wkb bytea, srid integer): the 1965 zone, NULL where none.
PGDLLEXPORT Datum arkusz_pg_strefa_1965(PG_FUNCTION_ARGS) {
  const Bytes wkb = BytesArg(fcinfo, 0);
  const std::int32_t srid = PG_GETARG_INT32(1);
  Failure failure;
  std::int32_t zone = 0;
  Guarded(failure, [&] {
    const ops::System system = SystemOfSrid(srid, "punkt");
    if (ops::IsGeocentric(system)) throw ops::Error("punkt nie może być w układzie geocentrycznym");
    const std::optional<ops::Point> point = PointOf(wkb, "geometria");
    if (point) zone = gis::Zone1965Of(system, *point);
  });
  Raise(failure);
  if (zone == 0) PG_RETURN_NULL();
  PG_RETURN_INT32(zone);
}

// _arkusz_obrys(godlo text, uklad text, srid integer): the outline as EWKB,
// densified; srid NULL: the sheet's own system.
PGDLLEXPORT Datum arkusz_pg_obrys(PG_FUNCTION_ARGS) {
  if (PG_ARGISNULL(0)) PG_RETURN_NULL();
  const char* designation = TextArg(fcinfo, 0);
  const char* scheme = PG_ARGISNULL(1) ? nullptr : TextArg(fcinfo, 1);
  const bool sridGiven = !PG_ARGISNULL(2);
  const std::int32_t srid = sridGiven ? PG_GETARG_INT32(2) : 0;
  Failure failure;
  Owned<std::string>* owned = nullptr;
  Guarded(failure, [&] {
    const ops::Sheet sheet =
        SheetArg(designation, scheme ? std::optional<std::string>(scheme) : std::nullopt);
    const ops::System to = sridGiven ? SystemOfSrid(srid, "obrys") : ops::OwnSystem(sheet);
    if (ops::IsGeocentric(to)) throw ops::Error("obrys nie może być w układzie geocentrycznym");
    auto made = std::make_unique<Owned<std::string>>();
    made->value = WithSrid(RingWkb(ops::Outline(sheet, to)), to);
    owned = made.release();
  });
  Raise(failure);
  const std::string& wkb = GiveTo(CurrentMemoryContext, owned);
  PG_RETURN_BYTEA_P(ToBytea(wkb));
}

// _arkusz_granice(godlo text, uklad text): the sheet's record.
PGDLLEXPORT Datum arkusz_pg_granice(PG_FUNCTION_ARGS) {
  if (PG_ARGISNULL(0)) PG_RETURN_NULL();
  const char* designation = TextArg(fcinfo, 0);
  const char* scheme = PG_ARGISNULL(1) ? nullptr : TextArg(fcinfo, 1);
  TupleDesc desc;
  if (get_call_result_type(fcinfo, nullptr, &desc) != TYPEFUNC_COMPOSITE) {
    ereport(ERROR, (errcode(ERRCODE_FEATURE_NOT_SUPPORTED),
                    errmsg("funkcja musi zwracać rekord arkusza")));
  }
  desc = BlessTupleDesc(desc);
  Failure failure;
  Owned<std::vector<ops::FieldValue>>* owned = nullptr;
  Guarded(failure, [&] {
    const ops::Sheet sheet =
        SheetArg(designation, scheme ? std::optional<std::string>(scheme) : std::nullopt);
    auto made = std::make_unique<Owned<std::vector<ops::FieldValue>>>();
    made->value = ops::SheetRecord(sheet);
    owned = made.release();
  });
  Raise(failure);
  const std::vector<ops::FieldValue>& fields = GiveTo(CurrentMemoryContext, owned);
  if (static_cast<int>(fields.size()) != desc->natts) {
    ereport(ERROR, (errcode(ERRCODE_DATATYPE_MISMATCH),
                    errmsg("rekord arkusza ma %d pól, a typ wyniku %d",
                           static_cast<int>(fields.size()), desc->natts)));
  }
  Datum* values = static_cast<Datum*>(palloc(sizeof(Datum) * desc->natts));
  bool* nulls = static_cast<bool*>(palloc(sizeof(bool) * desc->natts));
  RecordDatums(fields, values, nulls);
  PG_RETURN_DATUM(HeapTupleGetDatum(heap_form_tuple(desc, values, nulls)));
}

// _arkusz_skorowidz(wkb bytea, srid integer, uklad text, skala integer,
// strefa integer): the sheets over an area, their records and outlines (WKB,
// in the area's system).
PGDLLEXPORT Datum arkusz_pg_skorowidz(PG_FUNCTION_ARGS) {
  if (PG_ARGISNULL(0) || PG_ARGISNULL(1) || PG_ARGISNULL(2) || PG_ARGISNULL(3)) {
    InitMaterializedSRF(fcinfo, 0);
    PG_RETURN_NULL();
  }
  const Bytes wkb = BytesArg(fcinfo, 0);
  const std::int32_t srid = PG_GETARG_INT32(1);
  const char* scheme = TextArg(fcinfo, 2);
  const std::int32_t scale = PG_GETARG_INT32(3);
  const std::int32_t zone = PG_ARGISNULL(4) ? 0 : PG_GETARG_INT32(4);
  Failure failure;
  Owned<IndexRows>* owned = nullptr;
  Guarded(failure, [&] {
    gis::IndexRequest request;
    request.scheme = SchemeArg(scheme);
    ops::CheckScale(request.scheme, scale);
    request.scale = scale;
    if (zone != 0 && (request.scheme != ops::Scheme::k1965 || zone < 1 || zone > 5)) {
      throw ops::Error(request.scheme == ops::Scheme::k1965
                           ? "strefa układu 1965 to liczba od 1 do 5, nie " + std::to_string(zone)
                           : "strefę podaje się tylko dla układu 1965");
    }
    request.zone = zone;
    request.maxSheets = gis::kMaxSheetsInMemory;
    request.interrupted = &CancelPending;
    const ops::System system = SystemOfSrid(srid, "obszar");
    if (ops::IsGeocentric(system))
      throw ops::Error("obszar nie może być w układzie geocentrycznym");
    if (request.scheme == ops::Scheme::k1965 && request.zone == 0 &&
        system.system == zazozo::cs1965) {
      request.zone = system.zone;
    }
    gis::Area area;
    {
      std::unique_ptr<OGRGeometry> geometry = ReadWkb(wkb);
      const QuietGdal quiet;
      area = gis::AreaOf(system, std::move(geometry), "obszar");
    }
    auto made = std::make_unique<Owned<IndexRows>>();
    gis::SheetIndex(request, area, [&](const ops::Sheet& sheet) {
      made->value.records.push_back(ops::SheetRecord(sheet));
      made->value.outlines.push_back(WithSrid(RingWkb(ops::Outline(sheet, system)), system));
      if (CancelPending()) throw ops::Interrupted();
    });
    owned = made.release();
  });
  Raise(failure);
  const IndexRows& rows = GiveTo(CurrentMemoryContext, owned);
  ReturnRows(fcinfo, rows, true);
  return static_cast<Datum>(0);
}

// _arkusz_pokrycie(godlo text, uklad text, skala integer, strefa integer,
// min_udzial double precision, uklad_godla text): the sheets of another
// scheme over a sheet, with the share of its area each covers.
PGDLLEXPORT Datum arkusz_pg_pokrycie(PG_FUNCTION_ARGS) {
  if (PG_ARGISNULL(0) || PG_ARGISNULL(1) || PG_ARGISNULL(2) || PG_ARGISNULL(4)) {
    InitMaterializedSRF(fcinfo, 0);
    PG_RETURN_NULL();
  }
  const char* designation = TextArg(fcinfo, 0);
  const char* scheme = TextArg(fcinfo, 1);
  const std::int32_t scale = PG_GETARG_INT32(2);
  const std::int32_t zone = PG_ARGISNULL(3) ? 0 : PG_GETARG_INT32(3);
  const double minShare = PG_GETARG_FLOAT8(4);
  const char* sourceScheme = PG_ARGISNULL(5) ? nullptr : TextArg(fcinfo, 5);
  Failure failure;
  Owned<IndexRows>* owned = nullptr;
  Guarded(failure, [&] {
    const ops::Sheet sheet = SheetArg(
        designation, sourceScheme ? std::optional<std::string>(sourceScheme) : std::nullopt);
    if (!(minShare >= 0 && minShare <= 1)) {
      throw ops::Error("najmniejszy udział to liczba od 0 do 1");
    }
    gis::IndexRequest request;
    request.scheme = SchemeArg(scheme);
    ops::CheckScale(request.scheme, scale);
    request.scale = scale;
    if (zone != 0 && (request.scheme != ops::Scheme::k1965 || zone < 1 || zone > 5)) {
      throw ops::Error(request.scheme == ops::Scheme::k1965
                           ? "strefa układu 1965 to liczba od 1 do 5, nie " + std::to_string(zone)
                           : "strefę podaje się tylko dla układu 1965");
    }
    request.zone = zone;
    request.maxSheets = gis::kMaxSheetsInMemory;
    request.interrupted = &CancelPending;
    auto made = std::make_unique<Owned<IndexRows>>();
    for (const gis::OverlapItem& item : gis::Overlap(sheet, request, minShare)) {
      made->value.records.push_back(ops::SheetRecord(item.sheet));
      made->value.shares.push_back(item.share);
    }
    owned = made.release();
  });
  Raise(failure);
  const IndexRows& rows = GiveTo(CurrentMemoryContext, owned);
  ReturnRows(fcinfo, rows, false);
  return static_cast<Datum>(0);
}

// _arkusz_przelicz(wkb bytea, srid integer, cel text, silnik text): the
// geometry's vertices in the target system (WKB, the same type and
// dimensions), by the engine named.
PGDLLEXPORT Datum arkusz_pg_przelicz(PG_FUNCTION_ARGS) {
  const Bytes wkb = BytesArg(fcinfo, 0);
  const std::int32_t srid = PG_GETARG_INT32(1);
  const char* target = TextArg(fcinfo, 2);
  const char* engine = TextArg(fcinfo, 3);
  struct Pair {
    bool made = false;
    std::int32_t srid = 0;
    std::string target;
    std::string engine;
    ops::System to;
    std::optional<ops::PointTransformation> points;
  };
  Pair& pair = CacheOf<Pair>(fcinfo);
  Failure failure;
  Owned<std::string>* owned = nullptr;
  Guarded(failure, [&] {
    if (!pair.made || pair.srid != srid || pair.target != target || pair.engine != engine) {
      pair.made = false;
      pair.points.reset();
      const ops::System from = SystemOfSrid(srid, "geometria");
      if (ops::IsGeocentric(from)) {
        throw ops::Error("geometria nie może być w układzie geocentrycznym");
      }
      pair.to = GeometrySystem(target);
      ops::TransformSettings settings;
      settings.engine = ops::ParseEngine(engine);
      pair.points.emplace(from, pair.to, settings);
      pair.srid = srid;
      pair.target = target;
      pair.engine = engine;
      pair.made = true;
    }
    const ops::System& to = pair.to;
    double xyz[3];
    bool threeD = false;
    if (SimplePoint(wkb, xyz, threeD)) {
      // One point: without OGR, the same bytes as the way through it.
      double height = threeD ? xyz[2] : std::nan("");
      ops::Status status = ops::Status::kOk;
      pair.points->Run(1, &xyz[1], &xyz[0], &height, &xyz[1], &xyz[0], &height, &status);
      if (status != ops::Status::kOk) {
        throw ops::Error("nie przeliczono geometrii do układu " + ops::SystemName(to) + ": " +
                         pair.points->Reason(status));
      }
      xyz[2] = height;
      std::string bytes(threeD ? 29 : 21, '\0');
      bytes[0] = 1;
      const std::uint32_t type = threeD ? 1001 : 1;
      std::memcpy(bytes.data() + 1, &type, 4);
      std::memcpy(bytes.data() + 5, xyz, threeD ? 24 : 16);
      auto made = std::make_unique<Owned<std::string>>();
      made->value = WithSrid(std::move(bytes), to);
      owned = made.release();
      return;
    }
    std::unique_ptr<OGRGeometry> geometry = ReadWkb(wkb);
    Transformation transformation(*pair.points, geometry->Is3D());
    OGRErr done = OGRERR_NONE;
    if (!geometry->IsEmpty()) {
      const QuietGdal quiet;
      done = geometry->transform(&transformation);
    }
    if (done != OGRERR_NONE) {
      throw ops::Error("nie przeliczono geometrii do układu " + ops::SystemName(to) + ": " +
                       (transformation.reason().empty() ? std::string("błąd przeliczenia")
                                                        : transformation.reason()));
    }
    auto made = std::make_unique<Owned<std::string>>();
    made->value = WithSrid(WriteWkb(*geometry), to);
    owned = made.release();
  });
  Raise(failure);
  const std::string& result = GiveTo(CurrentMemoryContext, owned);
  PG_RETURN_BYTEA_P(ToBytea(result));
}

}  // extern "C"
