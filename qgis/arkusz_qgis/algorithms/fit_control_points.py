"""arkusz:fitcontrolpoints — a transformation fitted to control points of two
layers, as ``arkusz fit`` fits it (the module's ``arkusz.fit``)."""

from qgis.core import (
    QgsCoordinateReferenceSystem,
    QgsField,
    QgsFields,
    QgsGeometry,
    QgsPointXY,
    QgsProcessing,
    QgsProcessingException,
    QgsProcessingParameterBoolean,
    QgsProcessingParameterEnum,
    QgsProcessingParameterFeatureSink,
    QgsProcessingParameterFeatureSource,
    QgsProcessingParameterField,
    QgsProcessingParameterFileDestination,
    QgsProcessingParameterNumber,
    QgsProcessingParameterString,
    QgsWkbTypes,
)
from qgis.PyQt.QtCore import QVariant

from .common import (
    ArkuszAlgorithm,
    SinkWriter,
    call,
    check_cancel,
    crs_name,
    module,
    new_feature,
    system_of_crs,
)

MODELS = ["helmert", "affine"]
MODEL_OPTIONS = [
    "Helmerta (przez podobieństwo: przesunięcie, obrót, skala; 4 parametry)",
    "afiniczna (6 parametrów)",
]
HAUSBRANDT_OPTIONS = [
    "jak program arkusz (tak dla Helmerta, nie dla afinicznej)",
    "tak",
    "nie",
]
HAUSBRANDT_VALUES = [None, True, False]

PLANE_SYSTEMS_TEXT = (
    "płaskie układy programu arkusz: EPSG:2180 (1992), EPSG:2176–2179 (2000, strefy 5–8), "
    "EPSG:3120 i 2172–2175 (1965, strefy 1–5), EPSG:3333 i 3334 (1942, strefy 6-stopniowe), "
    "EPSG:3329–3332 (1942, pasy 3-stopniowe)"
)


def plane_system(layer, what):
    """The module's plane system of a layer's CRS; any other CRS refused in Polish."""
    crs = layer.sourceCrs()
    system = system_of_crs(crs)
    if system is None or call(module().system_info, system).kind != "plane":
        raise QgsProcessingException(
            "{} ma układ {}: dopasowanie działa na współrzędnych płaskich X, Y w metrach "
            "układu, który zna program arkusz; przyjmowane: {}.".format(
                what, crs_name(crs), PLANE_SYSTEMS_TEXT))
    return system


def field_index(layer, field, what):
    index = layer.fields().lookupField(field)
    if not field or index < 0:
        raise QgsProcessingException(
            "{} nie ma pola „{}” z nazwami punktów; pola warstwy: {}.".format(
                what, field, ", ".join(layer.fields().names()) or "brak"))
    return index


def key_text(value):
    """A key field's value as the name of a point (None for an empty one)."""
    if value is None or value == QVariant() or (hasattr(value, "isNull") and value.isNull()):
        return None
    if isinstance(value, float) and value.is_integer():
        value = int(value)
    text = str(value).strip()
    return text or None


def points_by_key(layer, index, what, feedback):
    """{key: (X northing, Y easting)} of a layer's points, in the layer's
    order; empty keys, geometries that are no single point and keys given
    twice are reported in the log and left out."""
    points, counts, order = {}, {}, []
    for feature in layer.getFeatures():
        check_cancel(feedback)
        key = key_text(feature.attributes()[index])
        if key is None:
            feedback.reportError("{}: obiekt fid {} bez nazwy punktu — pominięty".format(
                what, feature.id()), False)
            continue
        geometry = feature.geometry()
        vertices = list(geometry.vertices()) if feature.hasGeometry() else []
        if geometry.isNull() or len(vertices) != 1 or \
                QgsWkbTypes.geometryType(geometry.wkbType()) != QgsWkbTypes.PointGeometry:
            feedback.reportError("{}: punkt „{}” (fid {}) nie jest pojedynczym punktem — "
                                 "pominięty".format(what, key, feature.id()), False)
            continue
        counts[key] = counts.get(key, 0) + 1
        if key not in points:
            order.append(key)
        # The module takes X (northing) first; QGIS x is the easting.
        points[key] = (vertices[0].y(), vertices[0].x())
    for key, count in counts.items():
        if count > 1:
            feedback.reportError("{}: nazwa „{}” powtarza się ({} razy) — punkt "
                                 "pominięty".format(what, key, count), False)
    return {key: points[key] for key in order if counts[key] == 1}


class FitControlPoints(ArkuszAlgorithm):
    GROUP = "Układy współrzędnych"
    GROUP_ID = "systems"

    SOURCE = "SOURCE"
    SOURCE_FIELD = "SOURCE_FIELD"
    TARGET = "TARGET"
    TARGET_FIELD = "TARGET_FIELD"
    MODEL = "MODEL"
    HAUSBRANDT = "HAUSBRANDT"
    THRESHOLD = "THRESHOLD"
    EXCLUDE = "EXCLUDE"
    SEARCH_GROSS_ERRORS = "SEARCH_GROSS_ERRORS"
    ACCEPT_SUSPECTS = "ACCEPT_SUSPECTS"
    SCALE_LIMIT = "SCALE_LIMIT"
    ROTATION_LIMIT = "ROTATION_LIMIT"
    OUTPUT = "OUTPUT"
    REPORT = "REPORT"
    RESIDUALS = "RESIDUALS"

    def name(self):
        return "fitcontrolpoints"

    def displayName(self):  # noqa: N802
        return "Dopasuj transformację do punktów dostosowania"

    def shortHelpString(self):  # noqa: N802
        return (
            "Dopasowuje transformację Helmerta albo afiniczną do punktów dostosowania znanych "
            "w dwóch warstwach (metodą najmniejszych kwadratów, z korektą Hausbrandta), jak "
            "program arkusz fit: te same reguły, ten sam raport i ten sam plik transformacji, "
            "który przyjmuje algorytm „Przelicz warstwę między polskimi układami” (FIT) i "
            "arkusz transform --fit.\n\n"
            "<b>Punkty w układzie źródłowym</b> (SOURCE) z polem nazw (SOURCE_FIELD) i "
            "<b>punkty w układzie docelowym</b> (TARGET) z polem nazw (TARGET_FIELD): punkty "
            "o tej samej nazwie to jeden punkt dostosowania. Układ każdej warstwy to jeden z "
            "układów: " + PLANE_SYSTEMS_TEXT + ". Gdy układy warstw są różne, punkty "
            "źródłowe przechodzą najpierw krok globalny wzorami programu (jak arkusz fit "
            "--from --to), a dopasowanie poprawia resztę; plik transformacji niesie ten "
            "krok. Nazwy bez pary w drugiej warstwie, powtórzone albo puste są zgłaszane w "
            "dzienniku i pomijane.\n"
            "<b>Model</b> (MODEL), <b>korekta Hausbrandta</b> (HAUSBRANDT).\n"
            "<b>Próg odchyłki</b> (THRESHOLD): |v| w metrach, ponad którym punkt jest "
            "podejrzany; 0: 3·m0 albo odchyłka standaryzowana w > 3.\n"
            "<b>Wyłącz punkty</b> (EXCLUDE): nazwy rozdzielone przecinkami; raport podaje "
            "ich odchyłki względem dopasowania bez nich.\n"
            "<b>Wyszukaj błędy grube</b> (SEARCH_GROSS_ERRORS): dopóki któryś punkt jest "
            "podejrzany, wyłączany jest podejrzany o największym w, krok po kroku.\n"
            "<b>Przyjmij punkty podejrzane</b> (ACCEPT_SUSPECTS): bez tego dopasowanie z "
            "punktem podejrzanym nie zapisuje pliku transformacji i kończy się błędem "
            "(raport zostaje zapisany).\n"
            "<b>Granica skali</b> (SCALE_LIMIT) i <b>obrotu</b> (ROTATION_LIMIT, grady; 0: "
            "0.1 grad po kroku globalnym, bez granicy bez niego): dopasowanie poza nimi jest "
            "odrzucane jako zdegenerowane.\n"
            "<b>Plik transformacji</b> (OUTPUT), <b>raport</b> (REPORT, tekst programu "
            "arkusz fit, także w dzienniku), <b>odchyłki</b> (RESIDUALS, opcjonalnie: "
            "warstwa punktów docelowych z vx, vy, |v|, w i stanem punktu).")

    def initAlgorithm(self, config=None):  # noqa: N802
        self.addParameter(QgsProcessingParameterFeatureSource(
            self.SOURCE, "Punkty w układzie źródłowym", [QgsProcessing.TypeVectorPoint]))
        self.addParameter(QgsProcessingParameterField(
            self.SOURCE_FIELD, "Pole nazw punktów źródłowych",
            parentLayerParameterName=self.SOURCE))
        self.addParameter(QgsProcessingParameterFeatureSource(
            self.TARGET, "Punkty w układzie docelowym", [QgsProcessing.TypeVectorPoint]))
        self.addParameter(QgsProcessingParameterField(
            self.TARGET_FIELD, "Pole nazw punktów docelowych",
            parentLayerParameterName=self.TARGET))
        self.addParameter(QgsProcessingParameterEnum(
            self.MODEL, "Model", options=MODEL_OPTIONS, defaultValue=0))
        self.addParameter(QgsProcessingParameterEnum(
            self.HAUSBRANDT, "Korekta Hausbrandta", options=HAUSBRANDT_OPTIONS, defaultValue=0))
        self.addParameter(QgsProcessingParameterNumber(
            self.THRESHOLD, "Próg odchyłki |v| w metrach (0: 3·m0 albo w > 3)",
            QgsProcessingParameterNumber.Double, defaultValue=0, minValue=0))
        self.addParameter(QgsProcessingParameterString(
            self.EXCLUDE, "Wyłącz punkty (nazwy rozdzielone przecinkami)", defaultValue="",
            optional=True))
        self.addParameter(QgsProcessingParameterBoolean(
            self.SEARCH_GROSS_ERRORS, "Wyszukaj błędy grube", defaultValue=False))
        self.addParameter(QgsProcessingParameterBoolean(
            self.ACCEPT_SUSPECTS, "Przyjmij punkty podejrzane", defaultValue=False))
        self.addParameter(QgsProcessingParameterNumber(
            self.SCALE_LIMIT, "Granica |skala − 1|", QgsProcessingParameterNumber.Double,
            defaultValue=0.01, minValue=0))
        self.addParameter(QgsProcessingParameterNumber(
            self.ROTATION_LIMIT, "Granica |obrotu| w gradach (0: jak program arkusz)",
            QgsProcessingParameterNumber.Double, defaultValue=0, minValue=0))
        self.addParameter(QgsProcessingParameterFileDestination(
            self.OUTPUT, "Plik transformacji", "Transformacja arkusz (*.fit)"))
        self.addParameter(QgsProcessingParameterFileDestination(
            self.REPORT, "Raport", "Tekst (*.txt)", optional=True, createByDefault=False))
        self.addParameter(QgsProcessingParameterFeatureSink(
            self.RESIDUALS, "Odchyłki punktów dostosowania", QgsProcessing.TypeVectorPoint,
            optional=True, createByDefault=False))

    def _number(self, parameters, name, context):
        value = self.parameterAsDouble(parameters, name, context)
        return value if value > 0 else None

    def process(self, parameters, context, feedback):
        arkusz = module()
        source = self.parameterAsSource(parameters, self.SOURCE, context)
        target = self.parameterAsSource(parameters, self.TARGET, context)
        source_system = plane_system(source, "Warstwa punktów źródłowych")
        target_system = plane_system(target, "Warstwa punktów docelowych")
        source_index = field_index(source, self.parameterAsString(
            parameters, self.SOURCE_FIELD, context), "Warstwa punktów źródłowych")
        target_index = field_index(target, self.parameterAsString(
            parameters, self.TARGET_FIELD, context), "Warstwa punktów docelowych")

        sources = points_by_key(source, source_index, "Warstwa punktów źródłowych", feedback)
        targets = points_by_key(target, target_index, "Warstwa punktów docelowych", feedback)
        names = [key for key in sources if key in targets]
        for key in sources:
            if key not in targets:
                feedback.reportError("punkt „{}” nie ma pary w warstwie punktów docelowych — "
                                     "pominięty".format(key), False)
        for key in targets:
            if key not in sources:
                feedback.reportError("punkt „{}” nie ma pary w warstwie punktów źródłowych — "
                                     "pominięty".format(key), False)
        if not names:
            raise QgsProcessingException(
                "Żadna nazwa punktu nie występuje w obu warstwach; sprawdź pola nazw "
                "(SOURCE_FIELD, TARGET_FIELD).")
        feedback.setProgress(30)

        step = {}
        if source_system != target_system:
            step = {"source_system": source_system, "target_system": target_system}
            feedback.pushInfo("Krok globalny przed dopasowaniem: {} → {}.".format(
                source_system, target_system))
        exclude = [item.strip() for item in (self.parameterAsString(
            parameters, self.EXCLUDE, context) or "").split(",") if item.strip()]
        result = call(
            arkusz.fit, [sources[k] for k in names], [targets[k] for k in names], names=names,
            model=MODELS[self.parameterAsEnum(parameters, self.MODEL, context)],
            hausbrandt=HAUSBRANDT_VALUES[self.parameterAsEnum(parameters, self.HAUSBRANDT,
                                                              context)],
            threshold=self._number(parameters, self.THRESHOLD, context),
            exclude=exclude,
            search_gross_errors=self.parameterAsBoolean(parameters, self.SEARCH_GROSS_ERRORS,
                                                        context),
            scale_limit=self._number(parameters, self.SCALE_LIMIT, context) or 0.01,
            rotation_limit=self._number(parameters, self.ROTATION_LIMIT, context),
            accept_suspects=self.parameterAsBoolean(parameters, self.ACCEPT_SUSPECTS, context),
            **step)
        check_cancel(feedback)
        feedback.setProgress(60)

        report = result.report()
        feedback.pushInfo(report)
        outputs = {}
        report_path = self.parameterAsFileOutput(parameters, self.REPORT, context)
        if report_path:
            self._write_text(arkusz, report_path, report)
            outputs[self.REPORT] = report_path
        if parameters.get(self.RESIDUALS) is not None:
            outputs[self.RESIDUALS] = self._residuals(
                parameters, context, feedback, result, names, targets,
                target.sourceCrs())
        for warning in result.warnings:
            feedback.pushWarning(warning)
        if result.held_back:
            raise QgsProcessingException(
                "{} (we wtyczce: EXCLUDE, SEARCH_GROSS_ERRORS, ACCEPT_SUSPECTS); raport "
                "zapisany, plik transformacji nie.".format(result.advice))
        fit_path = self.parameterAsFileOutput(parameters, self.OUTPUT, context)
        try:
            result.transformation.save(fit_path)
        except OSError as error:
            raise QgsProcessingException("{}. Plik docelowy został taki, jaki był.".format(
                str(error).rstrip("."))) from None
        outputs[self.OUTPUT] = fit_path
        feedback.setProgress(100)
        return outputs

    @staticmethod
    def _write_text(arkusz, path, text):
        try:
            with arkusz.output_file(path) as where:
                with open(where, "w", encoding="utf-8", newline="\n") as file:
                    file.write(text)
        except OSError as error:
            raise QgsProcessingException("{}. Plik docelowy został taki, jaki był.".format(
                str(error).rstrip("."))) from None

    def _residuals(self, parameters, context, feedback, result, names, targets, crs):
        """The target points with their residuals: those in the fit and those
        left out (against the fit without them)."""
        fields = QgsFields()
        fields.append(QgsField("nazwa", QVariant.String, "String", 64))
        for name in ("vx", "vy", "v", "w"):
            fields.append(QgsField(name, QVariant.Double, "Real"))
        fields.append(QgsField("stan", QVariant.String, "String", 64))
        features = []

        def add(name, vx, vy, v, w, state):
            x_north, y_east = targets[name]
            geometry = QgsGeometry.fromPointXY(QgsPointXY(y_east, x_north))
            features.append(new_feature(fields, geometry, [
                name, float(vx), float(vy), float(v),
                None if w is None or w != w else float(w), state]))

        for i, name in enumerate(result.names):
            add(name, result.vx[i], result.vy[i], result.v[i], result.w[i],
                "podejrzany" if result.suspect[i] else "w dopasowaniu")
        for point in result.excluded:
            add(point.name, point.vx, point.vy, point.v, None,
                "wyłączony przez użytkownika" if point.step == 0 else
                "wyłączony w kroku {} wyszukiwania".format(point.step))
        return SinkWriter(self, parameters, context, feedback).write(
            fields, QgsWkbTypes.Point, QgsCoordinateReferenceSystem(crs), features,
            name=self.RESIDUALS)
