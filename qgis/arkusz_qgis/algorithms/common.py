"""What the algorithms share: the module, the CRS policy, reading
designations, the sheet fields and writing a sink.

Nothing here decides a rule of the module: the systems and their EPSG codes,
points, sheets, outlines and the fields of a sheet record all come from the
Python module ``arkusz``; QGIS only reprojects a layer in a foreign CRS into
WGS84 where an algorithm takes one (see ``AreaSystem``).
"""

import inspect
import json
import os
import re

from qgis.core import (
    QgsCoordinateReferenceSystem,
    QgsCoordinateTransform,
    QgsFeature,
    QgsFeatureSink,
    QgsField,
    QgsFields,
    QgsGeometry,
    QgsProcessingAlgorithm,
    QgsProcessingException,
    QgsProcessingOutputLayerDefinition,
    QgsProcessingUtils,
    QgsVectorFileWriter,
)
from qgis.PyQt.QtCore import QVariant

SCHEMES = ("1965", "2000", "1992")

# The codes of the layers the module takes as they are (the module's systems
# with an EPSG code, but the geocentric one), for the help and the messages;
# which code is which system the module alone decides (system_of_crs). The
# 1965 codes name the zones; our 1965 coordinates go with Refine unless asked
# otherwise, which the EPSG definitions (the rigorous projections) do not have.
ACCEPTED_CRS_TEXT = (
    "EPSG:4326 (WGS84), EPSG:2180 (1992), EPSG:2176–2179 (2000, strefy 5–8), "
    "EPSG:3120 i 2172–2175 (1965, strefy 1–5), EPSG:4179 (elipsoida Krasowskiego), "
    "EPSG:3333 i 3334 (1942, strefy 6-stopniowe, południki 15° i 21°), "
    "EPSG:3329–3332 (1942, pasy 3-stopniowe, południki 15°, 18°, 21° i 24°)"
)

CANCELLED = "Przerwano na żądanie; nic nie zapisano."

OUT_OF_MEMORY = (
    "Za mało pamięci na ten przebieg (za dużo arkuszy albo obiektów naraz); nic nie "
    "zapisano. Zmniejsz obszar, wybierz mniejszą skalę (większy mianownik) albo podziel "
    "warstwę na części.")

# The width of a designation field in the sheet layers (a designation is at
# most 19 characters); a field of several designations is as wide as needed.
DESIGNATION_WIDTH = 32

# The most sheets one run draws: every sheet is a feature held in memory
# with its outline until the end, so this bound keeps a run's memory within
# reach of a desktop; beyond it the run is refused before anything is drawn.
MAX_SHEETS = 500000


def module():
    """The Python module arkusz, or a Polish error when it cannot be loaded."""
    try:
        import arkusz
    except ImportError as error:
        raise QgsProcessingException(
            "Nie można wczytać modułu Pythona arkusz ({}). Zainstaluj wtyczkę z pliku ZIP "
            "zbudowanego z modułem albo dodaj katalog modułu do PYTHONPATH.".format(error))
    return arkusz


def call(function, *args, **kwargs):
    """Calls the module; its Polish error texts become Processing errors, its
    Cancelled a cancelled run."""
    cancelled = getattr(module(), "Cancelled", None)
    try:
        return function(*args, **kwargs)
    except Exception as error:  # noqa: BLE001 (sorted below, the rest raised as it is)
        if cancelled is not None and isinstance(error, cancelled):
            raise QgsProcessingException(CANCELLED) from None
        if isinstance(error, (ValueError, TypeError, RuntimeError)):
            raise QgsProcessingException(str(error)) from None
        raise


def takes_keyword(function, name):
    """Whether a function of the module takes the keyword `name` (the plugin
    works with modules from before `cancel` and `max_sheets` as well)."""
    try:
        return name in inspect.signature(function).parameters
    except (TypeError, ValueError):
        return False


def long_call(function, *args, feedback=None, **kwargs):
    """A call of the module that may take long (an index, an overlap, many
    points): QGIS's Cancel reaches the module through `cancel`, polled by it
    every block of work, where the module takes it."""
    if feedback is not None and takes_keyword(function, "cancel"):
        kwargs["cancel"] = feedback.isCanceled
    result = call(function, *args, **kwargs)
    check_cancel(feedback)
    return result


def check_cancel(feedback):
    if feedback is not None and feedback.isCanceled():
        raise QgsProcessingException(CANCELLED)


def too_many_sheets(count):
    return QgsProcessingException(
        "Za dużo arkuszy: {} (najwięcej {} w jednym przebiegu); nic nie zapisano. Zmniejsz "
        "obszar albo wybierz mniejszą skalę (większy mianownik).".format(count, MAX_SHEETS))


def bounded_call(function, *args, feedback=None, **kwargs):
    """A long call of the module that returns sheets (sheet_index, overlap),
    bounded by MAX_SHEETS where the module takes the bound (its Polish
    refusal then comes before the sheets are made) and checked here too."""
    if takes_keyword(function, "max_sheets"):
        kwargs["max_sheets"] = MAX_SHEETS
    sheets = long_call(function, *args, feedback=feedback, **kwargs)
    if len(sheets) > MAX_SHEETS:
        raise too_many_sheets(len(sheets))
    return sheets


def sheet_index(arkusz, scheme, scale, area, feedback, **kwargs):
    """The module's index, bounded and cancellable."""
    return bounded_call(arkusz.sheet_index, scheme, scale, area, feedback=feedback, **kwargs)


def system_help():
    """The module's list of the systems' names and codes (Polish)."""
    try:
        import arkusz
    except ImportError:
        return "(lista układów w module arkusz, którego nie można wczytać)"
    return arkusz.SYSTEM_HELP


def crs_of_system(system):
    """The QGIS CRS of a module system, invalid where EPSG has none."""
    code = call(module().system_info, system).epsg
    if code is None:
        return QgsCoordinateReferenceSystem()
    return QgsCoordinateReferenceSystem("EPSG:{}".format(code))


def system_of_crs(crs):
    """The module's canonical name of the system of a CRS whose EPSG code the
    module knows (not a geocentric one), else None."""
    if crs is None or not crs.isValid():
        return None
    authid = crs.authid()
    if not authid.upper().startswith("EPSG:") or not authid[5:].isdigit():
        return None
    try:
        info = module().system_info(authid)
    except ValueError:
        return None
    return None if info.kind == "geocentric" else info.name


def is_geodetic(system):
    """Whether a module system holds latitude and longitude (degrees)."""
    return call(module().system_info, system).kind == "geodetic"


def crs_name(crs):
    if crs is None or not crs.isValid():
        return "bez układu współrzędnych"
    return crs.authid() or crs.description()


class AreaSystem:
    """How the points of a layer reach the module.

    A layer in one of the accepted CRSs goes to the module as it is, in the
    module system of its EPSG code. A layer in any other valid CRS is first
    reprojected by QGIS into WGS84 (EPSG:4326); the module then takes it from
    there. That costs nothing that matters where only the choice of sheets
    depends on it (an index, designations of points), since the sheets
    themselves always come from the module. A layer without a CRS is refused.
    """

    def __init__(self, crs, context, feedback, what="Warstwa"):
        self.system = system_of_crs(crs)
        self.transform = None
        if self.system is not None:
            return
        if crs is None or not crs.isValid():
            raise QgsProcessingException(
                "{} nie ma układu współrzędnych; przyjmowane: {}.".format(what, ACCEPTED_CRS_TEXT))
        wgs84 = QgsCoordinateReferenceSystem("EPSG:4326")
        self.transform = QgsCoordinateTransform(crs, wgs84, context.transformContext())
        self.system = "wgs84"
        if feedback is not None:
            feedback.pushInfo(
                "{} ma układ {}, którego moduł arkusz nie zna: QGIS przelicza ją najpierw do "
                "WGS84 (EPSG:4326).".format(what, crs_name(crs)))

    def geometry(self, geometry):
        """A copy of the geometry in the module system (GIS order: x easting or longitude)."""
        result = QgsGeometry(geometry)
        if self.transform is not None:
            if result.transform(self.transform) != 0:
                raise QgsProcessingException("QGIS nie przeliczył geometrii do WGS84.")
        return result


def check_sheet_question(scheme, scale, zone):
    """Asks the module whether it answers sheet questions of this scheme, scale
    and 1965 zone (None: detected); its Polish refusal becomes a Processing
    error before anything is read or written."""
    call(module().sheet_of, [], [], scale, scheme, zone=zone)


def zone_of_layer(scheme, zone, area):
    """The 1965 zone to use: the one chosen, else the zone of a layer in a 1965
    zone's CRS (its coordinates belong to that zone's sheets), else None for
    detection by the module."""
    if scheme == "1965" and zone is None and area.system.startswith("1965:"):
        return int(area.system[5:])
    return zone


def warn_two_zones(arkusz, scheme, zone, area, xs, ys, feedback):
    """Where the module chooses the 1965 zone of points of another system, says
    how many lay in the areas of use of two zones (the module takes the zone
    of the nearer origin), and returns each point's other zone (0 where only
    one area holds it); None where the zone is not chosen so."""
    if scheme != "1965" or zone is not None or area.system.startswith("1965:"):
        return None
    if not xs:
        return []
    zones, others = long_call(arkusz.zone_1965, xs, ys, source=area.system, alternative=True,
                              feedback=feedback)
    pairs = [(z, o) for z, o in zip(zones, others) if o]
    if pairs:
        feedback.pushWarning(
            "Punkty w obszarach użytkowania (EPSG) dwóch stref układu 1965: {} (pierwszy: "
            "strefa {}, druga {}); przyjęto strefę o bliższym początku, inną wskaż w ZONE."
            .format(len(pairs), pairs[0][0], pairs[0][1]))
    return list(others)


def geo_mapping(geometry):
    """A QGIS geometry as a GeoJSON-like mapping (x easting or longitude first)."""
    return json.loads(geometry.asJson(17))


def own_system(sheet, plane_1992=False):
    """The system in which the sheet's edges are straight (its 1965 or 2000
    zone, WGS84 degrees for a 1992 sheet), or the 1992 plane when asked."""
    if sheet.scheme == "1992" and plane_1992:
        return "1992"
    return sheet.system


def target_system(algorithm, parameters, context, name="TARGET_CRS"):
    """The module system of the CRS chosen in `name`, None when none is chosen;
    a CRS the module does not know is refused."""
    if not parameters.get(name):
        return None
    crs = algorithm.parameterAsCrs(parameters, name, context)
    if not crs.isValid():
        return None
    system = system_of_crs(crs)
    if system is None:
        raise QgsProcessingException(
            "Układ docelowy {} nie jest układem modułu arkusz; przyjmowane: {}.".format(
                crs_name(crs), ACCEPTED_CRS_TEXT))
    return system


def _field(name, kind):
    if kind == "integer":
        return QgsField(name, QVariant.Int, "Integer")
    if kind == "real":
        # No precision: QGIS would round to it, and a 1992 sheet's bounds are
        # degrees whose every digit counts.
        return QgsField(name, QVariant.Double, "Real")
    return QgsField(name, QVariant.String, "String", DESIGNATION_WIDTH)


def sheet_fields(overlap=False):
    """The fields of a sheet record, as the module names them (the program's
    layers have the same); overlap adds the source designation and the share."""
    fields = QgsFields()
    for field in module().SHEET_FIELDS:
        fields.append(_field(field.name, field.type))
    if overlap:
        fields.append(QgsField("zrodlo", QVariant.String, "String", DESIGNATION_WIDTH))
        fields.append(QgsField("udzial", QVariant.Double, "Real", 12, 9))
    return fields


def sheet_attributes(sheet):
    """The values of a sheet's record in the order of its fields (strefa null
    for a 1992 sheet, whose bounds are degrees: south, west, north, east)."""
    return list(sheet.record.values())


def outline_geometry(arkusz, sheet, system):
    """The sheet's outline in a module system as a QGIS polygon (within 1 cm of
    the true image of its edges)."""
    ring = call(arkusz.outline, sheet, target=system)
    # The module gives X (northing or latitude) first; QGIS x is the easting.
    return QgsGeometry.fromWkt("POLYGON(({}))".format(
        ",".join("{!r} {!r}".format(float(y), float(x)) for x, y in ring)))


def read_designations(algorithm, parameters, context, text_name="DESIGNATIONS",
                      layer_name="INPUT", field_name="FIELD"):
    """The designations typed (one a line) or read from a field of a table or
    layer, each with the place it came from for messages: [(place, text)]."""
    items = []
    text = algorithm.parameterAsString(parameters, text_name, context) or ""
    for number, line in enumerate(text.splitlines(), start=1):
        if line.strip():
            items.append(("wiersz {}".format(number), line.strip()))
    source = algorithm.parameterAsSource(parameters, layer_name, context)
    if source is not None:
        field = algorithm.parameterAsString(parameters, field_name, context) or "godlo"
        index = source.fields().lookupField(field)
        if index < 0:
            raise QgsProcessingException(
                "Warstwa nie ma pola „{}” z godłami; pola warstwy: {}.".format(
                    field, ", ".join(source.fields().names()) or "brak"))
        for number, feature in enumerate(source.getFeatures(), start=1):
            value = feature.attributes()[index]
            designation = "" if value is None or value == QVariant() else str(value).strip()
            items.append(("obiekt {} (fid {})".format(number, feature.id()), designation))
    if source is None and not items:
        raise QgsProcessingException(
            "Podaj godła: w polu DESIGNATIONS (jedno w wierszu) albo warstwę INPUT z polem FIELD.")
    return items


def decode_designations(arkusz, items, feedback):
    """The sheets of the designations; a bad one is reported with its place and
    the module's reason, and skipped."""
    sheets = []
    bad = 0
    for place, text in items:
        if not text:
            feedback.reportError("{}: puste godło — pominięte".format(place), False)
            bad += 1
            continue
        try:
            sheets.append((place, arkusz.sheet_bounds(text)))
        except (ValueError, TypeError) as error:
            feedback.reportError("{}: „{}”: {} — pominięte".format(place, text, error), False)
            bad += 1
    if bad:
        feedback.pushWarning("błędne godła: {} z {}".format(bad, len(items)))
    return sheets


def draw_sheets(arkusz, entries, system, fields, feedback, progress=(10, 90)):
    """The outlines of sheets in a module system as features: entries are
    (place, sheet, extra attributes). A sheet that cannot be drawn there (its
    outline leaves the system's area) is reported with the module's reason
    and left out; the rest are drawn. Progress runs over `progress`."""
    features = []
    failed = 0
    first, last = progress
    total = max(len(entries), 1)
    for number, (place, sheet, extra) in enumerate(entries):
        if number % 100 == 0:
            check_cancel(feedback)
            feedback.setProgress(first + (last - first) * number / total)
        try:
            geometry = outline_geometry(arkusz, sheet, system)
        except QgsProcessingException as error:
            feedback.reportError("{}arkusz {}: nie da się go narysować w układzie {}: {} — "
                                 "pominięty".format(place + ": " if place else "",
                                                    sheet.designation, system, error), False)
            failed += 1
            continue
        features.append(new_feature(fields, geometry, sheet_attributes(sheet) + list(extra)))
    if failed:
        feedback.pushWarning("Arkusze pominięte, bo nie dają się narysować w układzie {}: {} z "
                             "{}.".format(system, failed, len(entries)))
        if not features:
            raise QgsProcessingException(
                "Żaden z {} arkuszy nie daje się narysować w układzie {}; nic nie zapisano. "
                "Wybierz inny układ docelowy.".format(len(entries), system))
    return features


# A destination that QGIS reads as a provider's URI ("memory:", "ogr:dbname=…
# table=…", "postgres:…", "spatialite:…") starts with a provider key of three
# characters or more and a colon, as QGIS itself tells them from file names.
_PROVIDER_URI = re.compile(r"^[A-Za-z_][A-Za-z0-9_]{2,}:")

# Files of a Shapefile derived from the others: a replaced Shapefile must not
# keep the old one's (a stale spatial index, an old CRS or encoding).
_SHAPEFILE_COMPANIONS = (".shx", ".dbf", ".prj", ".cpg", ".qpj", ".qix", ".sbn", ".sbx",
                         ".idm", ".ind")


def is_file_destination(destination):
    """Whether a sink's destination (as parameterAsOutputLayer resolves it,
    TEMPORARY_OUTPUT being "memory:…") names a file, rather than a memory layer
    or a table in a database (a provider's URI)."""
    return bool(destination) and not _PROVIDER_URI.match(destination)


def file_target(destination):
    """The file a destination makes and its OGR driver: QGIS adds its default
    extension (gpkg) to a name without a known one, and so does this."""
    extensions = {e.lower() for e in QgsVectorFileWriter.supportedFormatExtensions()}
    extension = os.path.splitext(destination)[1][1:].lower()
    if extension not in extensions:
        extension = QgsProcessingUtils.defaultVectorExtension()
        destination = "{}.{}".format(destination, extension)
    return destination, QgsVectorFileWriter.driverForExtension(extension)


def _features_read_back(path, driver):
    """The number of features OGR reads from a file just written, None where
    the driver cannot read its own files, -1 where the file does not open."""
    from osgeo import gdal

    handle = gdal.GetDriverByName(driver) if driver else None
    if handle is None or handle.GetMetadataItem(gdal.DCAP_OPEN) != "YES":
        return None
    gdal.PushErrorHandler("CPLQuietErrorHandler")
    try:
        dataset = gdal.OpenEx(path, gdal.OF_VECTOR | gdal.OF_READONLY, allowed_drivers=[driver])
        if dataset is None or dataset.GetLayerCount() < 1:
            return -1
        count = dataset.GetLayer(0).GetFeatureCount(True)
        dataset = None
        return count
    finally:
        gdal.PopErrorHandler()


class _GdalErrors:
    """GDAL's errors raised in this thread while the block runs (a failed
    COMMIT of a GeoPackage is only logged), kept for the run's log."""

    def __init__(self):
        self.messages = []

    def _handler(self, level, number, message):
        from osgeo import gdal

        if level >= gdal.CE_Failure and len(self.messages) < 20:
            self.messages.append(message)

    def __enter__(self):
        from osgeo import gdal

        gdal.PushErrorHandler(self._handler)
        return self

    def __exit__(self, *exception):
        from osgeo import gdal

        gdal.PopErrorHandler()
        return False

    def text(self):
        return "; ".join(self.messages)


def _gdal_error():
    from osgeo import gdal

    return gdal.GetLastErrorMsg() if gdal.GetLastErrorType() >= gdal.CE_Failure else ""


def _disk_full(directory, detail):
    if "disk is full" in detail or "No space left" in detail:
        return True
    try:
        stats = os.statvfs(directory)
    except OSError:
        return False
    return stats.f_bavail * stats.f_frsize < 64 * 1024


class SinkWriter:
    """Writes the features of a run at its end, so that a run that fails or is
    cancelled before leaves no output at all.

    A file destination is written the way the program arkusz writes every
    file (arkusz.output_file): QGIS's own sink creates the layer in a
    temporary directory beside the target, the sink is closed, OGR reads the
    file back and must find every feature written (a failed final commit of
    a GeoPackage, a GeoJSON cut short by a full disk), and only then does the
    file, with every companion of a Shapefile, take the target's place. On
    any failure or Cancel the target keeps what it held and nothing is left
    beside it. A memory layer (TEMPORARY_OUTPUT) or a table in a database
    (ogr:…, postgres:…, spatialite:…) is written through QGIS's sink as it
    is: nothing there is a file to replace."""

    def __init__(self, algorithm, parameters, context, feedback):
        self.algorithm = algorithm
        self.parameters = parameters
        self.context = context
        self.feedback = feedback

    def write(self, fields, wkb_type, crs, features, name="OUTPUT"):
        check_cancel(self.feedback)
        destination = self.algorithm.parameterAsOutputLayer(self.parameters, name, self.context)
        if is_file_destination(destination):
            return self._write_file(destination, fields, wkb_type, crs, features, name)
        sink, dest_id = self.algorithm.parameterAsSink(
            self.parameters, name, self.context, fields, wkb_type, crs)
        if sink is None:
            raise QgsProcessingException(
                self.algorithm.invalidSinkError(self.parameters, name))
        try:
            self._add(sink, features, dest_id)
        finally:
            del sink
        return dest_id

    def _add(self, sink, features, where):
        total = max(len(features), 1)
        step = 1000
        for start in range(0, len(features), step):
            check_cancel(self.feedback)
            if not sink.addFeatures(features[start:start + step], QgsFeatureSink.FastInsert):
                detail = sink.lastError() if hasattr(sink, "lastError") else ""
                raise QgsProcessingException(self._failure(where, "błąd zapisu obiektów",
                                                           detail or _gdal_error()))
            self.feedback.setProgress(90 + 9 * min(start + step, total) / total)

    def _failure(self, target, reason, detail=""):
        """The Polish message of a failed write; the writer's own (English)
        text goes to the log."""
        if detail:
            self.feedback.pushInfo("Komunikat GDAL/QGIS: {}".format(detail.strip()))
        if _disk_full(os.path.dirname(os.path.abspath(target)), detail):
            reason = "brak miejsca na dysku ({})".format(reason)
        return ("Nie udało się zapisać warstwy „{}”: {}. Plik docelowy został taki, jaki "
                "był; nic nie zapisano.".format(target, reason))

    def _write_file(self, destination, fields, wkb_type, crs, features, name):
        target, driver = file_target(destination)
        try:
            with module().output_file(target) as aside:
                with _GdalErrors() as errors:
                    self._write_aside(aside, target, fields, wkb_type, crs, features, name)
                detail = errors.text()
                check_cancel(self.feedback)
                found = _features_read_back(aside, driver)
                if found is not None and found != len(features):
                    raise QgsProcessingException(self._failure(
                        target, "plik po zapisie nie daje się odczytać" if found < 0 else
                        "po zapisie plik ma {} obiektów z {}".format(found, len(features)),
                        detail))
                made = set(os.listdir(os.path.dirname(aside)))
        except OSError as error:  # the module's Polish message
            raise QgsProcessingException("{}. Plik docelowy został taki, jaki był.".format(
                str(error).rstrip("."))) from None
        self._remove_stale_companions(target, made)
        self._load_on_completion(destination, target)
        self.feedback.setProgress(100)
        return target

    def _write_aside(self, aside, target, fields, wkb_type, crs, features, name):
        definition = QgsProcessingOutputLayerDefinition(aside)
        original = self.parameters.get(name)
        if isinstance(original, QgsProcessingOutputLayerDefinition):
            definition.createOptions = original.createOptions
        parameters = dict(self.parameters)
        parameters[name] = definition
        sink, _ = self.algorithm.parameterAsSink(
            parameters, name, self.context, fields, wkb_type, crs)
        if sink is None:
            raise QgsProcessingException(self._failure(target, "QGIS nie utworzył pliku"))
        try:
            self._add(sink, features, target)
        finally:
            del sink  # closes the file: a GeoPackage commits here

    def _remove_stale_companions(self, target, made):
        stem, extension = os.path.splitext(target)
        if extension.lower() != ".shp":
            return
        for companion in _SHAPEFILE_COMPANIONS:
            for path in (stem + companion, stem + companion.upper()):
                if os.path.basename(path) not in made and os.path.lexists(path):
                    try:
                        os.remove(path)
                    except OSError as error:
                        self.feedback.pushWarning(
                            "Nie usunięto starego pliku Shapefile „{}”: {}.".format(
                                path, error.strerror))

    def _load_on_completion(self, destination, target):
        """QGIS loads the layer the run made under the name of the file made
        (QGIS's own sink would register that name, with its extension)."""
        if destination == target or not self.context.willLoadLayerOnCompletion(destination):
            return
        layers = self.context.layersToLoadOnCompletion()
        layers[target] = layers.pop(destination)
        self.context.setLayersToLoadOnCompletion(layers)


def new_feature(fields, geometry, attributes):
    feature = QgsFeature(fields)
    feature.setGeometry(geometry)
    feature.setAttributes(attributes)
    return feature


class ArkuszAlgorithm(QgsProcessingAlgorithm):
    """The common frame: instances, groups, the help text, and a run that
    runs out of memory ending in a Polish message (the output, written only
    at the end, is then not touched)."""

    GROUP = "Arkusze map"
    GROUP_ID = "sheets"

    def createInstance(self):  # noqa: N802 (QGIS's names)
        return type(self)()

    def group(self):
        return self.GROUP

    def groupId(self):  # noqa: N802
        return self.GROUP_ID

    def processAlgorithm(self, parameters, context, feedback):  # noqa: N802
        try:
            return self.process(parameters, context, feedback)
        except MemoryError:
            raise QgsProcessingException(OUT_OF_MEMORY) from None

    def process(self, parameters, context, feedback):
        raise NotImplementedError
