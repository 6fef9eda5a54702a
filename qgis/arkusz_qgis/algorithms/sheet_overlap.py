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
    SCHEMES,
    ArkuszAlgorithm,
    SinkWriter,
    call,
    check_cancel,
    crs_of_system,
    decode_designations,
    module,
    new_feature,
    outline_geometry,
    read_designations,
    sheet_attributes,
    sheet_fields,
)
from .sheet_outlines import target_system

# As the command-line program: shares below a thousandth are slivers along
# shared edges.
DEFAULT_MIN_SHARE = 0.001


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
            "<b>Najmniejszy udział</b> (MIN_SHARE): mniejsze pomija (domyślnie 0,001).\n"
            "<b>Układ warstwy</b> (TARGET_CRS): bez wyboru układ pierwszego arkusza "
            "docelowego.\n\n"
            "Błędne godło jest zgłaszane w dzienniku i pomijane.\n\n"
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

    def processAlgorithm(self, parameters, context, feedback):  # noqa: N802
        arkusz = module()
        scheme = SCHEMES[self.parameterAsEnum(parameters, self.SCHEME, context)]
        scale = self.parameterAsInt(parameters, self.SCALE, context)
        min_share = self.parameterAsDouble(parameters, self.MIN_SHARE, context)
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
            for sheet, share in call(arkusz.overlap, source, scheme, scale,
                                     min_share=min_share):
                pairs.append((source, sheet, share))
            feedback.setProgress(50 * (number + 1) / len(sources))
        if not pairs:
            raise QgsProcessingException(
                "Żaden arkusz układu {} w skali 1:{} nie pokrywa podanych arkuszy.".format(
                    scheme, scale))

        system = target_system(self, parameters, context, pairs[0][1])
        fields = sheet_fields(overlap=True)
        features = []
        for number, (source, sheet, share) in enumerate(pairs):
            check_cancel(feedback)
            features.append(new_feature(
                fields, outline_geometry(arkusz, sheet, system),
                sheet_attributes(sheet) + [source.designation, float(share)]))
            feedback.setProgress(50 + 40 * (number + 1) / len(pairs))
        dest = SinkWriter(self, parameters, context, feedback).write(
            fields, QgsWkbTypes.Polygon, crs_of_system(system), features)
        return {self.OUTPUT: dest}
