"""arkusz:pointdesignation — the designation of the sheet holding each point."""

from qgis.core import (
    QgsFeature,
    QgsField,
    QgsFields,
    QgsProcessing,
    QgsProcessingParameterEnum,
    QgsProcessingParameterFeatureSink,
    QgsProcessingParameterFeatureSource,
    QgsProcessingParameterNumber,
)
from qgis.PyQt.QtCore import QVariant

from .common import (
    DESIGNATION_WIDTH,
    SCHEMES,
    ArkuszAlgorithm,
    AreaSystem,
    SinkWriter,
    check_cancel,
    check_sheet_question,
    long_call,
    module,
    warn_two_zones,
    zone_of_layer,
)

FIELD_NAME = "godlo"
# The other 1965 zone whose area of use holds a point, as `arkusz zone --from`
# names it; added where the module chooses the zone by the areas of use.
SECOND_ZONE_NAME = "druga_strefa"


class PointDesignation(ArkuszAlgorithm):
    INPUT = "INPUT"
    SCHEME = "SCHEME"
    SCALE = "SCALE"
    ZONE = "ZONE"
    OUTPUT = "OUTPUT"

    def name(self):
        return "pointdesignation"

    def displayName(self):  # noqa: N802
        return "Godła arkuszy dla punktów"

    def shortHelpString(self):  # noqa: N802
        return (
            "Kopiuje warstwę punktów i dodaje pole godlo: godło arkusza danego układu i skali, "
            "w którym leży punkt. Punkt jest przeliczany z układu warstwy do układu arkuszy "
            "przez moduł arkusz (warstwa w układzie, którego arkusz nie zna, najpierw przez "
            "QGIS do WGS84). Punkt na linii siatki należy do arkusza na południe lub na wschód "
            "od niej. Punkt poza siatką układu dostaje puste godło; obiekt wielopunktowy — "
            "godła swoich punktów rozdzielone przecinkami, gdy leżą w różnych arkuszach. "
            "Istniejące pole godlo zostaje zastąpione.\n\n"
            "<b>Warstwa punktów</b> (INPUT).\n"
            "<b>Układ arkuszy</b> (SCHEME): 1965, 2000 albo 1992.\n"
            "<b>Skala</b> (SCALE): mianownik skali, np. 500.\n"
            "<b>Strefa układu 1965</b> (ZONE): 1–5 (tylko dla układu 1965), albo 0: warstwa "
            "w strefie układu 1965 bierze swoją strefę, inna — strefę każdego punktu: tę, "
            "której obszar użytkowania (EPSG) go obejmuje, a gdy obejmują go obszary dwóch "
            "stref — tę o bliższym początku (z ostrzeżeniem w dzienniku), a drugą podaje "
            "pole druga_strefa (puste, gdy obszar jednej strefy), jak arkusz zone --from.\n\n"
            "Skala, której układ nie ma, albo zła strefa — algorytm odmawia, jak program "
            "arkusz, zanim cokolwiek zapisze.\n\n"
            "Przykład: punkt X = 5965251, Y = 3511601 w EPSG:2173 (strefa 3), układ 1965, "
            "skala 500 — godło 343.441.254.2.")

    def initAlgorithm(self, config=None):  # noqa: N802
        self.addParameter(QgsProcessingParameterFeatureSource(
            self.INPUT, "Warstwa punktów", [QgsProcessing.TypeVectorPoint]))
        self.addParameter(QgsProcessingParameterEnum(
            self.SCHEME, "Układ arkuszy", options=list(SCHEMES), defaultValue=1))
        self.addParameter(QgsProcessingParameterNumber(
            self.SCALE, "Skala (mianownik)", QgsProcessingParameterNumber.Integer,
            defaultValue=10000, minValue=1))
        # No bounds here: the module judges the zone, in Polish.
        self.addParameter(QgsProcessingParameterNumber(
            self.ZONE, "Strefa układu 1965 (0: wykryj)", QgsProcessingParameterNumber.Integer,
            defaultValue=0))
        self.addParameter(QgsProcessingParameterFeatureSink(
            self.OUTPUT, "Punkty z godłami", QgsProcessing.TypeVectorPoint))

    def _question(self, parameters, context):
        scheme = SCHEMES[self.parameterAsEnum(parameters, self.SCHEME, context)]
        scale = self.parameterAsInt(parameters, self.SCALE, context)
        zone = self.parameterAsInt(parameters, self.ZONE, context) or None
        return scheme, scale, zone

    def process(self, parameters, context, feedback):
        arkusz = module()
        scheme, scale, zone = self._question(parameters, context)
        check_sheet_question(scheme, scale, zone)
        source = self.parameterAsSource(parameters, self.INPUT, context)
        area = AreaSystem(source.sourceCrs(), context, feedback)
        zone = zone_of_layer(scheme, zone, area)

        # Every point of every feature in one array, in the module's order
        # (X northing or latitude first); owners[i] is the feature of point i.
        features, xs, ys, owners = [], [], [], []
        total = max(source.featureCount(), 1)
        for number, feature in enumerate(source.getFeatures()):
            check_cancel(feedback)
            features.append(feature)
            if feature.hasGeometry():
                in_system = area.geometry(feature.geometry())  # alive while read
                for point in in_system.vertices():
                    xs.append(point.y())
                    ys.append(point.x())
                    owners.append(number)
            if number % 1000 == 0:
                feedback.setProgress(30 * number / total)

        designations = long_call(arkusz.sheet_of, xs, ys, scale, scheme=scheme, zone=zone,
                                 source=area.system, feedback=feedback) if xs else []
        others = warn_two_zones(arkusz, scheme, zone, area, xs, ys, feedback)
        feedback.setProgress(50)
        per_feature = [[] for _ in features]
        for owner, designation in zip(owners, designations):
            if designation and designation not in per_feature[owner]:
                per_feature[owner].append(designation)
        values = [", ".join(names) if names else None for names in per_feature]
        # The other zone of a feature: that of its first point two areas hold.
        second = [None] * len(features)
        for owner, other in zip(owners, others or []):
            if other and second[owner] is None:
                second[owner] = int(other)

        fields, index = self._fields(source.fields(), values, feedback)
        second_index = None
        if others is not None:
            second_index = self._second_zone_field(fields, feedback)
        outside = empty = 0
        out = []
        for number, (feature, value) in enumerate(zip(features, values)):
            if number % 1000 == 0:
                check_cancel(feedback)
            copy = QgsFeature(fields)
            copy.setGeometry(feature.geometry())
            attributes = feature.attributes()
            attributes += [None] * (fields.count() - len(attributes))
            attributes[index] = value
            if second_index is not None:
                attributes[second_index] = second[number]
            if feature.hasGeometry() and feature.geometry().isEmpty():
                empty += 1
            elif feature.hasGeometry() and value is None:
                outside += 1
            copy.setAttributes(attributes)
            out.append(copy)
        if empty:
            feedback.pushWarning(
                "Obiekty z pustą geometrią (EMPTY): {} (puste godło).".format(empty))
        if outside:
            feedback.pushWarning(
                "Punkty poza siatką układu {} w skali 1:{}: {} (puste godło).".format(
                    scheme, scale, outside))
        dest = SinkWriter(self, parameters, context, feedback).write(
            fields, source.wkbType(), source.sourceCrs(), out)
        return {self.OUTPUT: dest}

    @staticmethod
    def _second_zone_field(fields, feedback):
        """Appends an integer field for the other zone (druga_strefa, or the
        first free druga_strefa_N beside a field of that name) and returns
        its index."""
        name = SECOND_ZONE_NAME
        taken = {n.lower() for n in fields.names()}
        number = 0
        while name in taken:
            number += 1
            name = "{}_{}".format(SECOND_ZONE_NAME, number)
        if name != SECOND_ZONE_NAME:
            feedback.pushWarning(
                "Warstwa ma już pole druga_strefa: zostaje, a druga strefa jest w nowym polu "
                "{}.".format(name))
        fields.append(QgsField(name, QVariant.Int, "Integer"))
        return fields.count() - 1

    @staticmethod
    def _fields(fields, values, feedback):
        """The layer's fields with a text field for the designations, as wide as
        the longest value (a multipoint in several sheets has several): an
        existing text field godlo is replaced, one of another type kept and
        the designations go to godlo_1 (or the first free godlo_N)."""
        width = max([DESIGNATION_WIDTH] + [len(v) for v in values if v])
        result = QgsFields()
        index = -1
        for i in range(fields.count()):
            field = fields.at(i)
            if field.name().lower() == FIELD_NAME and field.type() == QVariant.String:
                result.append(QgsField(FIELD_NAME, QVariant.String, "String", width))
                index = i
                feedback.pushWarning(
                    "Warstwa ma już pole tekstowe godlo: jego wartości zostają zastąpione.")
            else:
                result.append(field)
        if index >= 0:
            return result, index
        name = FIELD_NAME
        taken = {n.lower() for n in fields.names()}
        number = 0
        while name in taken:
            number += 1
            name = "{}_{}".format(FIELD_NAME, number)
        if name != FIELD_NAME:
            feedback.pushWarning(
                "Warstwa ma już pole godlo typu {}: zostaje, a godła są w nowym polu {}.".format(
                    fields.at(fields.lookupField(FIELD_NAME)).typeName(), name))
        result.append(QgsField(name, QVariant.String, "String", width))
        return result, result.count() - 1
