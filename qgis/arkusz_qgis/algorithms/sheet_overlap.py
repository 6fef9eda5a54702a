"""arkusz:sheetoverlap — the sheets of another scheme that cover given sheets."""

from qgis.core import (
    QgsProcessing,
    QgsProcessingException,
    QgsProcessingParameterCrs,
    QgsProcessingParameterEnum,
    QgsProcessingParameterFeatureSink,
    QgsProcessingParameterFeatureSource,
    QgsProcessingParameterField,
    QgsProcessingParameterNumber,
    QgsProcessingParameterString,
    QgsWkbTypes,
)

from .common import (
    MAX_SHEETS,
    SCHEMES,
    ArkuszAlgorithm,
    SinkWriter,
    bounded_call,
    check_cancel,
    crs_of_system,
    decode_designations,
    draw_sheets,
    module,
    own_system,
    read_designations,
    sheet_fields,
    target_system,
    too_many_sheets,
)

# Nothing left out unless asked: a share is of the source sheet, so any
# threshold above 0 hides every small sheet under a large one (a 1:500 sheet
# is 1/26 000 of a 1:100 000 one). The module gives no slivers where edges
# coincide, so 0 costs nothing there.
DEFAULT_MIN_SHARE = 0.0


class SheetOverlap(ArkuszAlgorithm):
    DESIGNATIONS = "DESIGNATIONS"
    INPUT = "INPUT"
    FIELD = "FIELD"
    SCHEME = "SCHEME"
    SCALE = "SCALE"
    MIN_SHARE = "MIN_SHARE"
    TARGET_CRS = "TARGET_CRS"
    OUTPUT = "OUTPUT"

    def name(self):
        return "sheetoverlap"

    def displayName(self):  # noqa: N802
        return "Arkusze innego układu pokrywające arkusze"

    def shortHelpString(self):  # noqa: N802
        return (
            "Dla każdego arkusza źródłowego podaje arkusze innego układu i skali, które go "
            "pokrywają, z udziałem powierzchni arkusza źródłowego, jaki każdy z nich zajmuje "
            "(od 0 do 1; udziały jednego arkusza sumują się do 1). Wynik to warstwa poligonów "
            "arkuszy docelowych z polami godlo, uklad, strefa, skala, xmin, ymin, xmax, ymax, "
            "zrodlo (godło arkusza źródłowego) i udzial; największy udział pierwszy.\n\n"
            "<b>Godła</b> (DESIGNATIONS): godła arkuszy źródłowych, jedno w wierszu.\n"
            "<b>Tabela lub warstwa</b> (INPUT) z <b>polem</b> godeł (FIELD, domyślnie godlo), "
            "np. skorowidz zrobiony tą wtyczką.\n"
            "<b>Układ docelowy</b> (SCHEME): 1965, 2000 albo 1992; <b>skala</b> (SCALE). "
            "Strefa arkuszy 1965 to pierwsza, która obejmuje środek arkusza źródłowego.\n"
            "<b>Najmniejszy udział</b> (MIN_SHARE): udział w powierzchni arkusza "
            "źródłowego, poniżej którego arkusz docelowy jest pomijany; domyślnie 0 — nic nie "
            "jest pomijane (próg 0,001 ukryłby każdy mały arkusz pod dużym: arkusz 1:500 to "
            "1/26 000 arkusza 1:100 000).\n"
            "<b>Układ warstwy</b> (TARGET_CRS): bez wyboru układ pierwszego arkusza "
            "docelowego.\n\n"
            "Błędne godło jest zgłaszane w dzienniku i pomijane; tak samo arkusz, którego nie "
            "da się narysować w układzie warstwy.\n\n"
            "Przykład: 343.441.254, układ 2000, skala 1000 — arkusze 6.197.14.21.1 "
            "(udział 0,656), 6.197.14.21.3, 6.197.13.25.2 i 6.197.13.25.4.")

    def initAlgorithm(self, config=None):  # noqa: N802
        self.addParameter(QgsProcessingParameterString(
            self.DESIGNATIONS, "Godła arkuszy źródłowych (jedno w wierszu)", multiLine=True,
            optional=True))
        self.addParameter(QgsProcessingParameterFeatureSource(
            self.INPUT, "Tabela lub warstwa z godłami", [QgsProcessing.TypeVector],
            optional=True))
        self.addParameter(QgsProcessingParameterField(
            self.FIELD, "Pole z godłami", defaultValue="godlo",
            parentLayerParameterName=self.INPUT, type=QgsProcessingParameterField.String,
            optional=True))
        self.addParameter(QgsProcessingParameterEnum(
            self.SCHEME, "Układ arkuszy docelowych", options=list(SCHEMES), defaultValue=1))
        self.addParameter(QgsProcessingParameterNumber(
            self.SCALE, "Skala arkuszy docelowych (mianownik)",
            QgsProcessingParameterNumber.Integer, defaultValue=1000, minValue=1))
        self.addParameter(QgsProcessingParameterNumber(
            self.MIN_SHARE, "Najmniejszy udział", QgsProcessingParameterNumber.Double,
            defaultValue=DEFAULT_MIN_SHARE, minValue=0, maxValue=1))
        self.addParameter(QgsProcessingParameterCrs(
            self.TARGET_CRS, "Układ warstwy wynikowej", optional=True))
        self.addParameter(QgsProcessingParameterFeatureSink(
            self.OUTPUT, "Arkusze pokrywające", QgsProcessing.TypeVectorPolygon))

    def process(self, parameters, context, feedback):
        arkusz = module()
        scheme = SCHEMES[self.parameterAsEnum(parameters, self.SCHEME, context)]
        scale = self.parameterAsInt(parameters, self.SCALE, context)
        min_share = self.parameterAsDouble(parameters, self.MIN_SHARE, context)
        chosen = target_system(self, parameters, context)
        items = read_designations(self, parameters, context)
        if not items:
            raise QgsProcessingException("Nie podano żadnego godła.")
        sources = decode_designations(arkusz, items, feedback)
        if not sources:
            raise QgsProcessingException(
                "Żadne z {} godeł nie jest poprawne; nic nie zapisano.".format(len(items)))

        pairs = []
        for number, (_, source) in enumerate(sources):
            check_cancel(feedback)
            for sheet, share in bounded_call(arkusz.overlap, source, scheme, scale,
                                             min_share=min_share, feedback=feedback):
                pairs.append((source, sheet, share))
            if len(pairs) > MAX_SHEETS:
                raise too_many_sheets(len(pairs))
            feedback.setProgress(50 * (number + 1) / len(sources))
        if not pairs:
            raise QgsProcessingException(
                "Żaden arkusz układu {} w skali 1:{} nie pokrywa podanych arkuszy{}.".format(
                    scheme, scale, " w udziale co najmniej {}".format(min_share)
                    if min_share > 0 else ""))

        system = chosen or own_system(pairs[0][1])
        fields = sheet_fields(overlap=True)
        features = draw_sheets(
            arkusz, [("zrodlo " + source.designation, sheet, (source.designation, float(share)))
                     for source, sheet, share in pairs], system, fields, feedback,
            progress=(50, 90))
        dest = SinkWriter(self, parameters, context, feedback).write(
            fields, QgsWkbTypes.Polygon, crs_of_system(system), features)
        return {self.OUTPUT: dest}
