"""What the algorithms share: the module, the CRS policy, reading
designations, the sheet fields and writing a sink.

Nothing here decides a rule of the module: the systems and their EPSG codes,
points, sheets, outlines and the fields of a sheet record all come from the
Python module ``arkusz``; QGIS only reprojects a layer in a foreign CRS into
WGS84 where an algorithm takes one (see ``AreaSystem``).
"""

import json
import os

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

DESIGNATION_WIDTH = 32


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
    """Calls the module; its Polish error texts become Processing errors."""
    try:
        return function(*args, **kwargs)
    except (ValueError, TypeError, RuntimeError) as error:
        raise QgsProcessingException(str(error))


def check_cancel(feedback):
    if feedback is not None and feedback.isCanceled():
        raise QgsProcessingException(CANCELLED)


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


def geo_mapping(geometry):
    """A QGIS geometry as a GeoJSON-like mapping (x easting or longitude first)."""
    return json.loads(geometry.asJson(17))


def own_system(sheet, plane_1992=False):
    """The system in which the sheet's edges are straight (its 1965 or 2000
    zone, WGS84 degrees for a 1992 sheet), or the 1992 plane when asked."""
    if sheet.scheme == "1992" and plane_1992:
        return "1992"
    return sheet.system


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


class SinkWriter:
    """Writes the features of a run at its end, so that a run that fails or is
    cancelled before leaves no output at all; a write that fails removes the
    file it created."""

    def __init__(self, algorithm, parameters, context, feedback):
        self.algorithm = algorithm
        self.parameters = parameters
        self.context = context
        self.feedback = feedback

    def write(self, fields, wkb_type, crs, features, name="OUTPUT"):
        check_cancel(self.feedback)
        destination = self.algorithm.parameterAsOutputLayer(self.parameters, name, self.context)
        existed = bool(destination) and os.path.exists(destination)
        sink, dest_id = self.algorithm.parameterAsSink(
            self.parameters, name, self.context, fields, wkb_type, crs)
        if sink is None:
            raise QgsProcessingException(
                self.algorithm.invalidSinkError(self.parameters, name))
        ok = True
        total = max(len(features), 1)
        step = 1000
        for start in range(0, len(features), step):
            if not sink.addFeatures(features[start:start + step], QgsFeatureSink.FastInsert):
                ok = False
                break
            self.feedback.setProgress(90 + 10 * min(start + step, total) / total)
        if not ok:
            message = sink.lastError() if hasattr(sink, "lastError") else ""
            del sink
            if destination and not existed and os.path.isfile(destination):
                os.remove(destination)
            raise QgsProcessingException(
                "Nie udało się zapisać warstwy wynikowej{}.".format(
                    ": " + message if message else ""))
        del sink
        return dest_id


def new_feature(fields, geometry, attributes):
    feature = QgsFeature(fields)
    feature.setGeometry(geometry)
    feature.setAttributes(attributes)
    return feature


class ArkuszAlgorithm(QgsProcessingAlgorithm):
    """The common frame: instances, groups and the help text."""

    GROUP = "Arkusze map"
    GROUP_ID = "sheets"

    def createInstance(self):  # noqa: N802 (QGIS's names)
        return type(self)()

    def group(self):
        return self.GROUP

    def groupId(self):  # noqa: N802
        return self.GROUP_ID
