"""arkusz:sheetoutlines — sheet outlines from designations."""

from qgis.core import (
    QgsProcessing,
    QgsProcessingException,
    QgsProcessingParameterCrs,
    QgsProcessingParameterFeatureSink,
    QgsProcessingParameterFeatureSource,
    QgsProcessingParameterField,
    QgsProcessingParameterString,
    QgsWkbTypes,
)

from .common import (
    ACCEPTED_CRS_TEXT,
    ArkuszAlgorithm,
    SinkWriter,
    crs_of_system,
    decode_designations,
    draw_sheets,
    module,
    own_system,
    read_designations,
    sheet_fields,
    target_system,
)


class SheetOutlines(ArkuszAlgorithm):
    DESIGNATIONS = "DESIGNATIONS"
    INPUT = "INPUT"
    FIELD = "FIELD"
    TARGET_CRS = "TARGET_CRS"
    OUTPUT = "OUTPUT"

    def name(self):
        return "sheetoutlines"

    def displayName(self):  # noqa: N802
        return "Obrysy arkuszy z godeł"

    def shortHelpString(self):  # noqa: N802
        return (
            "Rysuje arkusze o podanych godłach (układy 1965, 2000 i 1992, rozpoznane z postaci "
            "godła). Wynik to warstwa poligonów z polami godlo, uklad, strefa, skala, xmin, "
            "ymin, xmax, ymax. Poza układem arkusza krawędzie są zagęszczane tak, aby obrys "
            "leżał w granicach 1 cm od prawdziwego obrazu krawędzi.\n\n"
            "<b>Godła</b> (DESIGNATIONS): jedno godło w wierszu, np. 343.441.254.2.\n"
            "<b>Tabela lub warstwa z godłami</b> (INPUT) i jej <b>pole</b> (FIELD, domyślnie "
            "godlo) — zamiast listy albo obok niej.\n"
            "<b>Układ docelowy</b> (TARGET_CRS): " + ACCEPTED_CRS_TEXT + "; bez wyboru "
            "układ pierwszego arkusza (strefa 1965 lub 2000, EPSG:4326 dla arkuszy 1992).\n\n"
            "Błędne godło jest zgłaszane w dzienniku (wiersz lub obiekt i powód) i pomijane; "
            "pozostałe arkusze są rysowane. Tak samo arkusz, którego nie da się narysować "
            "w układzie docelowym (leży poza jego obszarem).\n\n"
            "Przykład: godła 7.209.22 i M-34-87-C-b-1-1, układ docelowy EPSG:2180.")

    def initAlgorithm(self, config=None):  # noqa: N802
        self.addParameter(QgsProcessingParameterString(
            self.DESIGNATIONS, "Godła (jedno w wierszu)", multiLine=True, optional=True))
        self.addParameter(QgsProcessingParameterFeatureSource(
            self.INPUT, "Tabela lub warstwa z godłami", [QgsProcessing.TypeVector],
            optional=True))
        self.addParameter(QgsProcessingParameterField(
            self.FIELD, "Pole z godłami", defaultValue="godlo",
            parentLayerParameterName=self.INPUT, type=QgsProcessingParameterField.String,
            optional=True))
        self.addParameter(QgsProcessingParameterCrs(
            self.TARGET_CRS, "Układ docelowy", optional=True))
        self.addParameter(QgsProcessingParameterFeatureSink(
            self.OUTPUT, "Arkusze", QgsProcessing.TypeVectorPolygon))

    def process(self, parameters, context, feedback):
        arkusz = module()
        items = read_designations(self, parameters, context)
        if not items:
            raise QgsProcessingException("Nie podano żadnego godła.")
        sheets = decode_designations(arkusz, items, feedback)
        if not sheets:
            raise QgsProcessingException(
                "Żadne z {} godeł nie jest poprawne; nic nie zapisano.".format(len(items)))
        system = target_system(self, parameters, context) or own_system(sheets[0][1])
        fields = sheet_fields()
        features = draw_sheets(arkusz, [(place, sheet, ()) for place, sheet in sheets], system,
                               fields, feedback, progress=(0, 90))
        dest = SinkWriter(self, parameters, context, feedback).write(
            fields, QgsWkbTypes.Polygon, crs_of_system(system), features)
        return {self.OUTPUT: dest}
