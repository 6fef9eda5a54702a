"""arkusz:transformlayer — a layer taken between the Polish systems by the module."""

from qgis.core import (
    QgsFeature,
    QgsGeometry,
    QgsGeometryCollection,
    QgsLineString,
    QgsPoint,
    QgsPolygon,
    QgsProcessing,
    QgsProcessingException,
    QgsProcessingParameterEnum,
    QgsProcessingParameterFeatureSink,
    QgsProcessingParameterFeatureSource,
    QgsProcessingParameterString,
    QgsWkbTypes,
)

from .common import (
    ACCEPTED_CRS_TEXT,
    ArkuszAlgorithm,
    SinkWriter,
    call,
    check_cancel,
    crs_name,
    crs_of_system,
    module,
    system_help,
    system_of_crs,
)
from .densify import LineTransformer, PointFailed

REFINE_OPTIONS = [
    "jak program arkusz (Refine w każdej drodze poza ze strefy 1965 do strefy 1965)",
    "z Refine",
    "bez Refine (ścisłe odwzorowania stref 1965)",
]
REFINE_VALUES = [None, True, False]


def system_of_text(arkusz, text, what):
    """The module's system of a name or EPSG code as the program takes them,
    one in which a layer can be drawn (a SystemInfo); the module's Polish
    refusal, naming the parameter, otherwise."""
    try:
        if arkusz.system_info(text).kind == "geocentric":
            raise QgsProcessingException(
                "{}: układ geocentryczny {} nie opisuje warstwy na mapie; wybierz wgs84.".format(
                    what, text))
        return arkusz.layer_system(text)
    except ValueError as error:
        raise QgsProcessingException("{}: {}.".format(what, error))


class TransformLayer(ArkuszAlgorithm):
    GROUP = "Układy współrzędnych"
    GROUP_ID = "systems"

    INPUT = "INPUT"
    SOURCE = "SOURCE"
    TARGET = "TARGET"
    REFINE = "REFINE"
    OUTPUT = "OUTPUT"

    def name(self):
        return "transformlayer"

    def displayName(self):  # noqa: N802
        return "Przelicz warstwę między polskimi układami"

    def shortHelpString(self):  # noqa: N802
        return (
            "Przelicza punkty, linie i poligony warstwy przekształceniami programu arkusz: "
            "każdy wierzchołek, a krawędzie zagęszczone tak, by leżały w granicach 1 cm od "
            "prawdziwego obrazu prostej krawędzi. Atrybuty zostają; wysokości (Z) są "
            "przeliczane jak w programie arkusz (wysokość elipsoidalna przechodzi przez "
            "przeliczenie), warstwa bez Z pozostaje płaska. Układ warstwy wynikowej to kod "
            "EPSG układu docelowego.\n\n"
            "<b>Warstwa</b> (INPUT): w jednym z układów: " + ACCEPTED_CRS_TEXT + ". Warstwy "
            "w innym układzie wtyczka nie przelicza (przeliczenie QGIS stref 1965 różni się "
            "od naszego o decymetry); przelicz ją najpierw narzędziem QGIS do WGS84.\n"
            "<b>Układ źródłowy</b> (SOURCE): nazwa układu albo kod EPSG, jak w programie "
            "arkusz: " + system_help() + "; bez układu geocentrycznego wgs84-xyz i bez samego "
            "2000 (warstwa ma jedną strefę); puste — z układu warstwy.\n"
            "<b>Układ docelowy</b> (TARGET): jak wyżej, np. 2000:6.\n"
            "<b>Refine</b> (REFINE): stopień Refine w strefach 1965: jak program arkusz, "
            "zawsze albo nigdy.\n\n"
            "Obiekt, którego punktu nie da się przeliczyć (np. poza strefą), jest zgłaszany "
            "w dzienniku i pomijany.\n\n"
            "Przykład: warstwa w EPSG:2173 (strefa 3 układu 1965), TARGET 2000:6 — wynik "
            "w EPSG:2177.")

    def initAlgorithm(self, config=None):  # noqa: N802
        self.addParameter(QgsProcessingParameterFeatureSource(
            self.INPUT, "Warstwa", [QgsProcessing.TypeVectorAnyGeometry]))
        self.addParameter(QgsProcessingParameterString(
            self.SOURCE, "Układ źródłowy (puste: z układu warstwy)", defaultValue="",
            optional=True))
        self.addParameter(QgsProcessingParameterString(
            self.TARGET, "Układ docelowy (np. 2000:6, 1992, wgs84)", defaultValue="1992"))
        self.addParameter(QgsProcessingParameterEnum(
            self.REFINE, "Refine w strefach 1965", options=REFINE_OPTIONS, defaultValue=0))
        self.addParameter(QgsProcessingParameterFeatureSink(
            self.OUTPUT, "Warstwa przeliczona", QgsProcessing.TypeVectorAnyGeometry))

    def _systems(self, arkusz, parameters, context, source, feedback):
        layer_crs = source.sourceCrs()
        layer_system = system_of_crs(layer_crs)
        given = (self.parameterAsString(parameters, self.SOURCE, context) or "").strip()
        target_text = (self.parameterAsString(parameters, self.TARGET, context) or "").strip()
        if not target_text:
            raise QgsProcessingException("Podaj układ docelowy (TARGET), np. 2000:6.")
        target = system_of_text(arkusz, target_text, "Układ docelowy (TARGET)").name

        if not given:
            if not layer_crs.isValid():
                raise QgsProcessingException(
                    "Warstwa nie ma układu współrzędnych: podaj układ źródłowy (SOURCE), "
                    "np. 1965:3.")
            if layer_system is None:
                raise QgsProcessingException(
                    "Warstwa ma układ {}, którego moduł arkusz nie przelicza; przyjmowane: {}. "
                    "Przelicz ją najpierw do jednego z nich narzędziem QGIS „Zmień "
                    "odwzorowanie”.".format(crs_name(layer_crs), ACCEPTED_CRS_TEXT))
            return layer_system, target
        source_info = system_of_text(arkusz, given, "Układ źródłowy (SOURCE)")
        if layer_crs.isValid():
            if layer_system is not None and layer_system != source_info.name:
                raise QgsProcessingException(
                    "Warstwa ma układ {} ({}), a układ źródłowy to {}; popraw SOURCE albo "
                    "zostaw je puste.".format(crs_name(layer_crs), layer_system, given))
            if layer_system is None and source_info.epsg is not None:
                raise QgsProcessingException(
                    "Warstwa ma układ {}, a układ źródłowy {} to EPSG:{}; przyjmowane: "
                    "{}.".format(crs_name(layer_crs), given, source_info.epsg,
                                 ACCEPTED_CRS_TEXT))
            if layer_system is None:
                feedback.pushWarning(
                    "Układ warstwy {} pominięty: współrzędne przyjęte jako {}.".format(
                        crs_name(layer_crs), given))
        return source_info.name, target

    def process(self, parameters, context, feedback):
        arkusz = module()
        source = self.parameterAsSource(parameters, self.INPUT, context)
        source_system, target = self._systems(arkusz, parameters, context, source, feedback)
        refine = REFINE_VALUES[self.parameterAsEnum(parameters, self.REFINE, context)]
        transformer = call(arkusz.Transformer, source_system, target, refine=refine)
        lines = LineTransformer(transformer)
        crs = crs_of_system(target)
        if not crs.isValid():
            feedback.pushWarning(
                "Układ {} nie ma kodu EPSG: warstwa wynikowa bez układu współrzędnych.".format(
                    target))

        wkb_type = QgsWkbTypes.linearType(source.wkbType())
        fields = source.fields()
        features = []
        failed = 0
        total = max(source.featureCount(), 1)
        for number, feature in enumerate(source.getFeatures()):
            check_cancel(feedback)
            copy = QgsFeature(fields)
            copy.setAttributes(feature.attributes())
            if feature.hasGeometry():
                whole = feature.geometry()  # kept alive while its parts are read
                geometry = whole.constGet()
                if QgsWkbTypes.isCurvedType(geometry.wkbType()):
                    geometry = geometry.segmentize()
                try:
                    copy.setGeometry(QgsGeometry(_transformed(geometry, lines)))
                except PointFailed as failure:
                    x, y, reason = failure.args
                    feedback.reportError(
                        "obiekt fid {}: punkt ({}, {}): {} — pominięty".format(
                            feature.id(), x, y, reason), False)
                    failed += 1
                    continue
            features.append(copy)
            if number % 100 == 0:
                feedback.setProgress(90 * number / total)
        if failed:
            feedback.pushWarning("Pominięte obiekty: {} z {}.".format(failed, failed + len(
                features)))
            if not features:
                raise QgsProcessingException(
                    "Żaden obiekt nie dał się przeliczyć z {} do {}; nic nie zapisano.".format(
                        source_system, target))
        dest = SinkWriter(self, parameters, context, feedback).write(
            fields, wkb_type, crs, features)
        return {self.OUTPUT: dest}


def _transformed(geometry, lines):
    """A copy of an abstract geometry (points, lines, polygons and collections of
    them) in the target system."""
    if isinstance(geometry, QgsPoint):
        return _point(geometry, lines)
    if isinstance(geometry, QgsLineString):
        return _line(geometry, lines)
    if isinstance(geometry, QgsPolygon):
        result = QgsPolygon()
        result.setExteriorRing(_line(geometry.exteriorRing(), lines))
        for i in range(geometry.numInteriorRings()):
            result.addInteriorRing(_line(geometry.interiorRing(i), lines))
        return result
    if isinstance(geometry, QgsGeometryCollection):
        result = geometry.createEmptyWithSameType()
        for i in range(geometry.numGeometries()):
            result.addGeometry(_transformed(geometry.geometryN(i), lines))
        return result
    raise QgsProcessingException(
        "Nieobsługiwany rodzaj geometrii: {}.".format(QgsWkbTypes.displayString(
            geometry.wkbType())))


def _point(point, lines):
    tx, ty, tz = lines.points([point.x()], [point.y()], [point.z()] if point.is3D() else None)
    result = point.clone()
    result.setX(float(tx[0]))
    result.setY(float(ty[0]))
    if tz is not None:
        result.setZ(float(tz[0]))
    return result


def _line(line, lines):
    points = line.points()
    xs = [p.x() for p in points]
    ys = [p.y() for p in points]
    zs = [p.z() for p in points] if line.is3D() else None
    ms = [p.m() for p in points] if line.isMeasure() else None
    tx, ty, tz, tm = lines.line(xs, ys, zs, ms)
    return QgsLineString(tx.tolist(), ty.tolist(), [] if tz is None else tz.tolist(),
                         [] if tm is None else tm.tolist())
