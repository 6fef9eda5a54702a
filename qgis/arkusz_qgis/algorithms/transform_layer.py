"""arkusz:transformlayer — a layer taken between the Polish systems by the module."""

import numpy
from qgis.core import (
    QgsCoordinateReferenceSystem,
    QgsFeature,
    QgsGeometry,
    QgsGeometryCollection,
    QgsLineString,
    QgsPoint,
    QgsPolygon,
    QgsProcessing,
    QgsProcessingException,
    QgsProcessingParameterBoolean,
    QgsProcessingParameterEnum,
    QgsProcessingParameterFeatureSink,
    QgsProcessingParameterFeatureSource,
    QgsProcessingParameterFile,
    QgsProcessingParameterString,
    QgsWkbTypes,
)

from .common import (
    ACCEPTED_CRS_TEXT,
    CANCELLED,
    ArkuszAlgorithm,
    SinkWriter,
    call,
    check_cancel,
    crs_name,
    crs_of_system,
    module,
    system_help,
    system_of_crs,
    takes_keyword,
)
from .densify import LineTransformer, PointFailed

REFINE_OPTIONS = [
    "jak program arkusz (Refine w każdej drodze poza ze strefy 1965 do strefy 1965)",
    "z Refine",
    "bez Refine (ścisłe odwzorowania stref 1965)",
]
REFINE_VALUES = [None, True, False]


def _is_compound_code(arkusz, text):
    """Whether a name is an EPSG code of a system with its height system
    (9656, 9657, 4979, 9701) rather than of a system alone."""
    if not hasattr(arkusz, "compound_info"):
        return False
    try:
        arkusz.system_info(text)
        return False
    except ValueError:
        pass
    try:
        return arkusz.compound_info(text).height is not None
    except ValueError:
        return False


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


def height_help():
    """The module's list of the height systems' names and codes (Polish)."""
    try:
        import arkusz
    except ImportError:
        return "(lista układów wysokości w module arkusz, którego nie można wczytać)"
    return getattr(arkusz, "HEIGHT_SYSTEM_HELP", "(moduł arkusz bez układów wysokości)")


def compound_of_crs(arkusz, crs):
    """The module's CompoundInfo of a CRS whose EPSG code names a system with
    its height system (EPSG:9656, 9657, 4979, 9701), else None."""
    if crs is None or not crs.isValid() or not hasattr(arkusz, "compound_info"):
        return None
    authid = crs.authid()
    if not authid.upper().startswith("EPSG:") or not authid[5:].isdigit():
        return None
    try:
        info = arkusz.compound_info(authid)
    except ValueError:
        return None
    return info if info.height is not None else None


def height_kind(name):
    """A height system's name without its model (evrf2007:2011 is evrf2007)."""
    return None if name is None else name.split(":")[0]


class FitTransformer:
    """A transformation fitted to control points (a file of ``arkusz fit``)
    as LineTransformer takes a module Transformer: plane X, Y in and out,
    through the file's global step; heights pass unchanged, as in
    ``arkusz transform --fit``."""

    source_kind = "plane"
    target_kind = "plane"

    def __init__(self, fitted):
        self.fitted = fitted

    def transform(self, x, y, h=None, return_status=False, cancel=None):
        tx, ty = self.fitted.transform(numpy.asarray(x, dtype=float),
                                       numpy.asarray(y, dtype=float))
        tx, ty = numpy.asarray(tx, dtype=float), numpy.asarray(ty, dtype=float)
        status = numpy.where(numpy.isfinite(tx) & numpy.isfinite(ty), 0, 1).astype(numpy.int8)
        result = [tx, ty] + ([numpy.asarray(h, dtype=float)] if h is not None else [])
        if return_status:
            result.append(status)
        return tuple(result)

    @staticmethod
    def reason(code):
        return ("transformacja z pliku FIT nie daje tu wyniku (krok globalny nie przelicza "
                "punktu albo wynik nie jest liczbą skończoną)")


class Systems:
    """What a run transforms: the systems' names (with their height systems
    as compound names where named, for the module) and where each came from."""

    def __init__(self, source, target, source_height=None, target_height=None):
        self.source = source
        self.target = target
        self.source_height = source_height
        self.target_height = target_height


class TransformLayer(ArkuszAlgorithm):
    GROUP = "Układy współrzędnych"
    GROUP_ID = "systems"

    INPUT = "INPUT"
    SOURCE = "SOURCE"
    TARGET = "TARGET"
    REFINE = "REFINE"
    REFINE_BEYOND = "REFINE_BEYOND"
    SOURCE_HEIGHT = "SOURCE_HEIGHT"
    TARGET_HEIGHT = "TARGET_HEIGHT"
    FIT = "FIT"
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
            "przeliczane jak w programie arkusz: między nazwanymi układami wysokości "
            "(SOURCE_HEIGHT, TARGET_HEIGHT) przez model quasi-geoidy GUGiK, bez nich "
            "wysokość przechodzi bez zmian (albo jako elipsoidalna WGS84 tam, gdzie układ "
            "docelowy nie zna innej — dziennik to mówi); warstwa bez Z pozostaje płaska. "
            "Układ warstwy wynikowej to kod EPSG układu docelowego (z wysokościami "
            "EPSG:9656, 9657 albo 4979, gdy EPSG ma kod układu z tą wysokością).\n\n"
            "<b>Warstwa</b> (INPUT): w jednym z układów: " + ACCEPTED_CRS_TEXT + "; także "
            "EPSG:9656, 9657, 4979 i 9701 (ETRF2000-PL z wysokością KRON86, EVRF2007 albo "
            "elipsoidalną). Warstwy w innym układzie wtyczka nie przelicza (przeliczenie "
            "QGIS stref 1965 różni się od naszego o decymetry); przelicz ją najpierw "
            "narzędziem QGIS do WGS84.\n"
            "<b>Układ źródłowy</b> (SOURCE): nazwa układu albo kod EPSG, jak w programie "
            "arkusz: " + system_help() + "; bez układu geocentrycznego wgs84-xyz i bez samego "
            "2000 (warstwa ma jedną strefę); także z układem wysokości, np. 2000:7+kron86; "
            "puste — z układu warstwy.\n"
            "<b>Układ docelowy</b> (TARGET): jak wyżej, np. 2000:6 albo 1992+evrf2007.\n"
            "<b>Refine</b> (REFINE): stopień Refine w strefach 1965: jak program arkusz, "
            "zawsze albo nigdy.\n"
            "<b>Poza tablicami poprawek: odwzorowanie ścisłe</b> (REFINE_BEYOND): punkt "
            "poza obszarem tablic poprawek układu 1965 (strefa 1 dalej niż 215 km od "
            "początku) przeliczany odwzorowaniem ścisłym bez poprawek, z ostrzeżeniem o "
            "dokładności w dzienniku, jak arkusz transform --refine-beyond=projection; "
            "domyślnie obiekt z takim punktem jest pomijany.\n"
            "<b>Układ wysokości warstwy</b> (SOURCE_HEIGHT) i <b>wyniku</b> "
            "(TARGET_HEIGHT): " + height_help() + ". Puste: układ wysokości z nazwy układu "
            "(SOURCE, TARGET), a dla warstwy z jej układu (EPSG:9656, 9657, 4979, 9701); "
            "podany tylko po jednej stronie obowiązuje po obu. Układu wysokości nie podaje "
            "się dwa razy (w nazwie układu i tutaj).\n\n"
            "<b>Transformacja dopasowana</b> (FIT): plik algorytmu „Dopasuj transformację do "
            "punktów dostosowania” albo programu arkusz fit -o; podany — warstwa jest "
            "przeliczana tą transformacją (z jej krokiem globalnym i korektą Hausbrandta, "
            "jak zapisano), jak arkusz transform --fit, zamiast przeliczenia między "
            "układami: układ wyniku to układ docelowy kroku globalnego (bez kroku — układ "
            "TARGET), układ warstwy musi być źródłowym kroku; REFINE i układy wysokości nie "
            "mają wtedy zastosowania (wysokości przechodzą bez zmian).\n\n"
            "Obiekt, którego punktu nie da się przeliczyć (np. poza strefą albo poza siatką "
            "modelu quasi-geoidy), jest zgłaszany w dzienniku i pomijany.\n\n"
            "Przykład: warstwa w EPSG:2173 (strefa 3 układu 1965), TARGET 2000:6 — wynik "
            "w EPSG:2177. Warstwa PointZ w EPSG:2178 z wysokościami EVRF2007, "
            "SOURCE_HEIGHT evrf2007, TARGET 1992, TARGET_HEIGHT kron86 — wynik w EPSG:2180 "
            "z wysokościami KRON86.\n\n"
            "Modele quasi-geoidy: (c) Główny Urząd Geodezji i Kartografii, licencja CC BY "
            "4.0.")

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
        self.addParameter(QgsProcessingParameterBoolean(
            self.REFINE_BEYOND, "Poza tablicami poprawek 1965: odwzorowanie ścisłe",
            defaultValue=False, optional=True))
        self.addParameter(QgsProcessingParameterString(
            self.SOURCE_HEIGHT,
            "Układ wysokości warstwy (np. evrf2007, kron86, ellipsoidal; puste: z układu)",
            defaultValue="", optional=True))
        self.addParameter(QgsProcessingParameterString(
            self.TARGET_HEIGHT, "Układ wysokości wyniku (puste: jak warstwy)", defaultValue="",
            optional=True))
        self.addParameter(QgsProcessingParameterFile(
            self.FIT, "Transformacja dopasowana (plik arkusz fit; puste: między układami)",
            extension="fit", optional=True))
        self.addParameter(QgsProcessingParameterFeatureSink(
            self.OUTPUT, "Warstwa przeliczona", QgsProcessing.TypeVectorAnyGeometry))

    def _text(self, parameters, name, context):
        return (self.parameterAsString(parameters, name, context) or "").strip()

    def _height(self, arkusz, text, system, what, keyword):
        """The height system of a keyword (or None), refused where the
        system's name already names one."""
        if not text:
            return None
        if not hasattr(arkusz, "compound_info"):
            raise QgsProcessingException(
                "Moduł arkusz nie zna układów wysokości ({}); zainstaluj wtyczkę z pliku ZIP "
                "zbudowanego z nowszym modułem.".format(keyword))
        try:
            height = arkusz.height_system_info(text).name
        except ValueError as error:
            raise QgsProcessingException("{}: {}.".format(keyword, error))
        if system is not None and system.height is not None:
            raise QgsProcessingException(
                "{} „{}” już nazywa układ wysokości ({}); nie podawaj go też w {}.".format(
                    what, system.name, system.height.name, keyword))
        return height

    def _compound_text(self, arkusz, text, what):
        """(the module's system of a name that may carry a height system, its
        CompoundInfo or None where the module knows no height systems)."""
        if "+" in text or _is_compound_code(arkusz, text):
            if not hasattr(arkusz, "compound_info"):
                raise QgsProcessingException(
                    "{}: moduł arkusz nie zna układów wysokości ({}).".format(what, text))
            try:
                info = arkusz.compound_info(text)
            except ValueError as error:
                raise QgsProcessingException("{}: {}.".format(what, error))
            system = system_of_text(arkusz, info.system.name, what)
            return system, info
        return system_of_text(arkusz, text, what), None

    def _systems(self, arkusz, parameters, context, source, feedback):
        layer_crs = source.sourceCrs()
        layer_system = system_of_crs(layer_crs)
        layer_compound = compound_of_crs(arkusz, layer_crs)
        if layer_system is None and layer_compound is not None:
            layer_system = system_of_text(arkusz, layer_compound.system.name, "Warstwa").name
        layer_height = layer_compound.height.name if layer_compound is not None else None
        given = self._text(parameters, self.SOURCE, context)
        target_text = self._text(parameters, self.TARGET, context)
        if not target_text:
            raise QgsProcessingException("Podaj układ docelowy (TARGET), np. 2000:6.")
        target, target_compound = self._compound_text(
            arkusz, target_text, "Układ docelowy (TARGET)")
        target_height = self._height(
            arkusz, self._text(parameters, self.TARGET_HEIGHT, context), target_compound,
            "Układ docelowy (TARGET)", "TARGET_HEIGHT")
        if target_height is None and target_compound is not None:
            target_height = target_compound.height.name
        source_height_text = self._text(parameters, self.SOURCE_HEIGHT, context)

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
            source_height = self._height(arkusz, source_height_text, None, "Warstwa",
                                         "SOURCE_HEIGHT")
            source_height = self._layer_height(layer_crs, layer_height, source_height)
            return Systems(layer_system, target.name, source_height, target_height)
        source_info, source_compound = self._compound_text(
            arkusz, given, "Układ źródłowy (SOURCE)")
        source_height = self._height(arkusz, source_height_text, source_compound,
                                     "Układ źródłowy (SOURCE)", "SOURCE_HEIGHT")
        if source_height is None and source_compound is not None:
            source_height = source_compound.height.name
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
            source_height = self._layer_height(layer_crs, layer_height, source_height)
        return Systems(source_info.name, target.name, source_height, target_height)

    @staticmethod
    def _layer_height(layer_crs, layer_height, chosen):
        """The height system of the layer's points: the one chosen, else the
        layer CRS's; refused where the two name different height systems."""
        if layer_height is None:
            return chosen
        if chosen is None:
            return layer_height
        if height_kind(chosen) != height_kind(layer_height):
            raise QgsProcessingException(
                "Warstwa ma układ {} z wysokościami {}, a układ wysokości źródłowy to {}; "
                "popraw SOURCE_HEIGHT albo zostaw je puste.".format(
                    crs_name(layer_crs), layer_height, chosen))
        return chosen

    def _fitted(self, arkusz, path, parameters, context, source, feedback):
        """(the transformation of a fit file, the source and target systems'
        names) for FIT: the layer must be in the source system of the file's
        global step; without a step the coordinates are taken as they are and
        the result is labelled with TARGET."""
        if not hasattr(arkusz, "load_fit"):
            raise QgsProcessingException(
                "Moduł arkusz nie zna transformacji dopasowanych (FIT); zainstaluj wtyczkę z "
                "pliku ZIP zbudowanego z nowszym modułem.")
        try:
            fitted = call(arkusz.load_fit, path)
        except OSError as error:
            raise QgsProcessingException(str(error)) from None
        layer_system = system_of_crs(source.sourceCrs())
        given = self._text(parameters, self.SOURCE, context)
        if fitted.source_system is not None:
            step_source = system_of_text(arkusz, fitted.source_system, "FIT").name
            target = system_of_text(arkusz, fitted.target_system, "FIT").name
            for what, system in (("Warstwa ma układ", layer_system),
                                 ("Układ źródłowy (SOURCE) to", system_of_text(
                                     arkusz, given, "Układ źródłowy (SOURCE)").name
                                  if given else None)):
                if system is not None and system != step_source:
                    raise QgsProcessingException(
                        "{} {}, a transformacja z pliku FIT zaczyna się krokiem globalnym z "
                        "{} (do {}); przelicz warstwę najpierw do {} albo wybierz inny "
                        "plik.".format(what, system, step_source, target, step_source))
            feedback.pushInfo("Transformacja z pliku FIT: krok globalny {} → {}, potem "
                              "dopasowanie ({}).".format(step_source, target, fitted.model))
            return fitted, step_source, target
        target = system_of_text(arkusz, self._text(parameters, self.TARGET, context) or "1992",
                                "Układ docelowy (TARGET)").name
        feedback.pushInfo("Transformacja z pliku FIT bez kroku globalnego ({}): współrzędne "
                          "warstwy wprost, wynik opisany układem TARGET {}.".format(
                              fitted.model, target))
        return fitted, layer_system or given or "układ warstwy", target

    def process(self, parameters, context, feedback):
        arkusz = module()
        source = self.parameterAsSource(parameters, self.INPUT, context)
        fit_path = self.parameterAsFile(parameters, self.FIT, context)
        if fit_path:
            fitted, source_system, target = self._fitted(arkusz, fit_path, parameters, context,
                                                         source, feedback)
            transformer = FitTransformer(fitted)
        else:
            systems = self._systems(arkusz, parameters, context, source, feedback)
            source_system, target = systems.source, systems.target
            refine = REFINE_VALUES[self.parameterAsEnum(parameters, self.REFINE, context)]
            heights = {}
            if systems.source_height is not None:
                heights["source_height"] = systems.source_height
            if systems.target_height is not None:
                heights["target_height"] = systems.target_height
            if self.parameterAsBoolean(parameters, self.REFINE_BEYOND, context):
                heights["refine_beyond"] = "projection"
            transformer = call(arkusz.Transformer, source_system, target, refine=refine,
                               **heights)
        has_z = QgsWkbTypes.hasZ(source.wkbType())
        self._tell_heights(transformer, has_z, feedback)
        cancel = feedback.isCanceled if takes_keyword(transformer.transform, "cancel") else None
        lines = LineTransformer(transformer, cancel=cancel)
        crs = self._output_crs(arkusz, transformer, target, has_z)
        if not crs.isValid():
            feedback.pushWarning(
                "Układ {} nie ma kodu EPSG: warstwa wynikowa bez układu współrzędnych.".format(
                    target))

        cancelled = getattr(arkusz, "Cancelled", None)
        try:
            features, failed = self._features(source, lines, feedback)
        except Exception as error:  # noqa: BLE001 (only the module's Cancelled is sorted)
            if cancelled is not None and isinstance(error, cancelled):
                raise QgsProcessingException(CANCELLED) from None
            raise
        if lines.unrefined:
            feedback.pushWarning(
                "Punkty przeliczone bez tablic poprawek układu 1965 (poza ich obszarem): {}; "
                "{}".format(lines.unrefined, arkusz.STATUS_TEXTS.get(13, "")))
        if failed:
            feedback.pushWarning("Pominięte obiekty: {} z {}.".format(failed, failed + len(
                features)))
            if not features:
                raise QgsProcessingException(
                    "Żaden obiekt nie dał się przeliczyć z {} do {}; nic nie zapisano.".format(
                        source_system, target))
        wkb_type = QgsWkbTypes.linearType(source.wkbType())
        dest = SinkWriter(self, parameters, context, feedback).write(
            source.fields(), wkb_type, crs, features)
        return {self.OUTPUT: dest}

    @staticmethod
    def _tell_heights(transformer, has_z, feedback):
        """The height systems in force, and the note of the rule without them,
        in the log of a layer with heights."""
        source_height = getattr(transformer, "source_height", None)
        target_height = getattr(transformer, "target_height", None)
        if not has_z:
            if source_height is not None or target_height is not None:
                feedback.pushInfo("Warstwa nie ma wysokości (Z): układy wysokości pominięte.")
            return
        if source_height is not None or target_height is not None:
            feedback.pushInfo("Wysokości (Z): {} → {}.".format(
                source_height or "brak", target_height or "współrzędne geocentryczne"))
        note = getattr(transformer, "height_assumption", None)
        if note:
            feedback.pushInfo("Uwaga: {}; inny układ wysokości podaj w SOURCE_HEIGHT i "
                              "TARGET_HEIGHT.".format(note))

    @staticmethod
    def _output_crs(arkusz, transformer, target, has_z):
        """The target's CRS: the EPSG code of the system with its height system
        where EPSG has one and the layer has heights, else the system's."""
        target_height = getattr(transformer, "target_height", None)
        if has_z and target_height is not None:
            code = call(arkusz.compound_info, "{}+{}".format(target, target_height)).epsg
            if code is not None:
                return QgsCoordinateReferenceSystem("EPSG:{}".format(code))
        return crs_of_system(target)

    def _features(self, source, lines, feedback):
        """The transformed features and the count of those skipped."""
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
        return features, failed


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
