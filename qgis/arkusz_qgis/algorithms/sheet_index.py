"""arkusz:sheetindex — the sheets of one scheme and scale over a layer or an extent."""

from qgis.core import (
    QgsGeometry,
    QgsProcessing,
    QgsProcessingException,
    QgsProcessingParameterBoolean,
    QgsProcessingParameterEnum,
    QgsProcessingParameterExtent,
    QgsProcessingParameterFeatureSink,
    QgsProcessingParameterFeatureSource,
    QgsProcessingParameterNumber,
    QgsRectangle,
    QgsWkbTypes,
)

from .common import (
    SCHEMES,
    ArkuszAlgorithm,
    AreaSystem,
    SinkWriter,
    call,
    check_cancel,
    check_sheet_question,
    crs_of_system,
    geo_mapping,
    is_geodetic,
    module,
    new_feature,
    outline_geometry,
    own_system,
    sheet_attributes,
    sheet_fields,
    zone_of_layer,
)

COVER_FEATURES, COVER_EXTENT = 0, 1

# A foreign CRS is reprojected by QGIS vertex by vertex: edges are first cut
# into this many pieces of the area's extent, so that the reprojected area
# follows the straight edges of the layer's own CRS.
FOREIGN_EDGE_PIECES = 500


class SheetIndex(ArkuszAlgorithm):
    INPUT = "INPUT"
    EXTENT = "EXTENT"
    SCHEME = "SCHEME"
    SCALE = "SCALE"
    ZONE = "ZONE"
    COVER = "COVER"
    PLANE_1992 = "PLANE_1992"
    OUTPUT = "OUTPUT"

    def name(self):
        return "sheetindex"

    def displayName(self):  # noqa: N802
        return "Skorowidz arkuszy nad warstwą"

    def shortHelpString(self):  # noqa: N802
        return (
            "Układa skorowidz: wszystkie arkusze jednego układu i skali nad obiektami warstwy "
            "albo nad zasięgiem. Wynik to warstwa poligonów, jeden obiekt na arkusz, z polami "
            "takimi, jakie zapisuje program arkusz: godlo, uklad, strefa, skala, xmin, ymin, "
            "xmax, ymax (granice w układzie arkusza, dla układu 1992 w stopniach: południe, "
            "zachód, północ, wschód; strefa pusta dla układu 1992).\n\n"
            "<b>Warstwa</b> (INPUT): obiekty, nad którymi ma leżeć skorowidz; zamiast niej "
            "można podać <b>zasięg</b> (EXTENT).\n"
            "<b>Układ arkuszy</b> (SCHEME): 1965, 2000 albo 1992.\n"
            "<b>Skala</b> (SCALE): mianownik skali, np. 10000. Układ 1965: 100000 … 500; "
            "układ 2000: 10000, 5000, 2000, 1000, 500; układ 1992: 1000000 … 5000.\n"
            "<b>Strefa układu 1965</b> (ZONE): 1–5, albo 0, aby wykryć ją ze środka obszaru "
            "(warstwa w strefie układu 1965 wybiera swoją strefę); w innych układach "
            "pomijana.\n"
            "<b>Zakres</b> (COVER): tylko arkusze, które mają część wspólną z obiektami, albo "
            "wszystkie arkusze prostokąta zasięgu warstwy.\n"
            "<b>Arkusze 1992 w układzie 1992</b> (PLANE_1992): warstwa 1992 w EPSG:2180 "
            "zamiast w stopniach (EPSG:4326).\n\n"
            "Warstwa wynikowa jest w układzie arkuszy: strefa 1965 (EPSG:3120, 2172–2175), "
            "strefa 2000 (EPSG:2176–2179; nad granicą stref w strefie pierwszego arkusza), "
            "EPSG:4326 albo EPSG:2180 dla arkuszy 1992. Warstwa w układzie, którego arkusz "
            "nie zna, jest najpierw przeliczana przez QGIS do WGS84.\n\n"
            "Przykład: warstwa gminy w EPSG:2180, układ 2000, skala 10000 — arkusze "
            "7.209.22, 7.209.23, … w EPSG:2178.")

    def initAlgorithm(self, config=None):  # noqa: N802
        self.addParameter(QgsProcessingParameterFeatureSource(
            self.INPUT, "Warstwa", [QgsProcessing.TypeVectorAnyGeometry], optional=True))
        self.addParameter(QgsProcessingParameterExtent(
            self.EXTENT, "Zasięg (gdy nie ma warstwy)", optional=True))
        self.addParameter(QgsProcessingParameterEnum(
            self.SCHEME, "Układ arkuszy", options=list(SCHEMES), defaultValue=1))
        self.addParameter(QgsProcessingParameterNumber(
            self.SCALE, "Skala (mianownik)", QgsProcessingParameterNumber.Integer,
            defaultValue=10000, minValue=1))
        # No bounds here: the module judges the zone, in Polish.
        self.addParameter(QgsProcessingParameterNumber(
            self.ZONE, "Strefa układu 1965 (0: wykryj)", QgsProcessingParameterNumber.Integer,
            defaultValue=0))
        self.addParameter(QgsProcessingParameterEnum(
            self.COVER, "Zakres",
            options=["tylko arkusze, które mają część wspólną z obiektami",
                     "cały prostokąt zasięgu"],
            defaultValue=COVER_FEATURES))
        self.addParameter(QgsProcessingParameterBoolean(
            self.PLANE_1992, "Arkusze 1992 w układzie 1992 (EPSG:2180)", defaultValue=False))
        self.addParameter(QgsProcessingParameterFeatureSink(
            self.OUTPUT, "Skorowidz", QgsProcessing.TypeVectorPolygon))

    def _question(self, parameters, context):
        scheme = SCHEMES[self.parameterAsEnum(parameters, self.SCHEME, context)]
        scale = self.parameterAsInt(parameters, self.SCALE, context)
        zone = self.parameterAsInt(parameters, self.ZONE, context) or None
        return scheme, scale, zone

    def processAlgorithm(self, parameters, context, feedback):  # noqa: N802
        arkusz = module()
        scheme, scale, zone = self._question(parameters, context)
        # An index takes the zone of the 1965 scheme only, as the program's grid.
        check_sheet_question(scheme, scale, zone if scheme == "1965" else None)
        if zone is not None and scheme != "1965":
            feedback.pushWarning("Strefa (ZONE) dotyczy tylko układu 1965; pominięta.")
            zone = None
        cover = self.parameterAsEnum(parameters, self.COVER, context)
        plane_1992 = self.parameterAsBoolean(parameters, self.PLANE_1992, context)

        feedback.setProgressText("Szukanie arkuszy")
        sheets = self._sheets(arkusz, parameters, context, feedback, scheme, scale, zone, cover)
        if not sheets:
            raise QgsProcessingException(
                "Nad tym obszarem nie ma żadnego arkusza układu {} w skali 1:{}.".format(
                    scheme, scale))
        feedback.pushInfo("Arkuszy: {}".format(len(sheets)))
        feedback.setProgress(10)

        system = own_system(sheets[0], plane_1992)
        fields = sheet_fields()
        features = []
        feedback.setProgressText("Obrysy arkuszy")
        for number, sheet in enumerate(sheets):
            check_cancel(feedback)
            features.append(new_feature(
                fields, outline_geometry(arkusz, sheet, system), sheet_attributes(sheet)))
            if number % 100 == 0:
                feedback.setProgress(10 + 80 * number / len(sheets))
        feedback.setProgressText("Zapis")
        dest = SinkWriter(self, parameters, context, feedback).write(
            fields, QgsWkbTypes.Polygon, crs_of_system(system), features)
        return {self.OUTPUT: dest}

    def _sheets(self, arkusz, parameters, context, feedback, scheme, scale, zone, cover):
        source = self.parameterAsSource(parameters, self.INPUT, context)
        if source is None:
            if not parameters.get(self.EXTENT):
                raise QgsProcessingException(
                    "Podaj warstwę (INPUT) albo zasięg (EXTENT), nad którym ułożyć skorowidz.")
            crs = self.parameterAsExtentCrs(parameters, self.EXTENT, context)
            area = AreaSystem(crs, context, feedback, "Zasięg")
            geometry = self.parameterAsExtentGeometry(parameters, self.EXTENT, context, crs)
            return self._index(arkusz, scheme, scale, zone, area, geometry)

        area = AreaSystem(source.sourceCrs(), context, feedback)
        if source.featureCount() == 0:
            raise QgsProcessingException(
                "Warstwa jest pusta: nie ma obiektów, nad którymi ułożyć skorowidz.")
        if cover == COVER_EXTENT:
            extent = source.sourceExtent()
            return self._index(arkusz, scheme, scale, zone, area, QgsGeometry.fromRect(extent))

        geometries = []
        for feature in source.getFeatures():
            check_cancel(feedback)
            if feature.hasGeometry():
                geometries.append(feature.geometry())
        if not geometries:
            raise QgsProcessingException("Żaden obiekt warstwy nie ma geometrii.")
        kind = QgsWkbTypes.geometryType(source.wkbType())
        if kind == QgsWkbTypes.PointGeometry:
            return self._sheets_of_points(arkusz, scheme, scale, zone, area, geometries)
        union = QgsGeometry.unaryUnion(geometries)
        if kind == QgsWkbTypes.PolygonGeometry:
            return self._index(arkusz, scheme, scale, zone, area, union)
        return self._sheets_meeting(arkusz, scheme, scale, zone, area, union)

    def _in_area_system(self, area, geometry):
        if area.transform is not None:
            box = geometry.boundingBox()
            step = max(box.width(), box.height()) / FOREIGN_EDGE_PIECES
            if step > 0:
                geometry = geometry.densifyByDistance(step)
        return area.geometry(geometry)

    def _index(self, arkusz, scheme, scale, zone, area, geometry):
        mapping = geo_mapping(self._in_area_system(area, geometry))
        return call(arkusz.sheet_index, scheme, scale, mapping, zone=zone,
                    area_system=area.system)

    def _sheets_of_points(self, arkusz, scheme, scale, zone, area, geometries):
        zone = zone_of_layer(scheme, zone, area)
        xs, ys = [], []
        for geometry in geometries:
            in_system = area.geometry(geometry)  # kept alive while its vertices are read
            for point in in_system.vertices():
                xs.append(point.y())  # X northing (or latitude) first
                ys.append(point.x())
        designations = call(arkusz.sheet_of, xs, ys, scale, scheme=scheme, zone=zone,
                            source=area.system)
        unique = list(dict.fromkeys(d for d in designations if d))
        if not unique:
            return []
        return call(arkusz.sheet_bounds, unique, scheme)

    def _sheets_meeting(self, arkusz, scheme, scale, zone, area, lines):
        """Sheets that lines meet: the index over the lines' box (widened so that a
        straight line still has an area), then each sheet's outline tested."""
        lines = self._in_area_system(area, lines)
        box = lines.boundingBox()
        margin = 1e-5 if is_geodetic(area.system) else 1.0
        box = QgsRectangle(box.xMinimum() - margin, box.yMinimum() - margin,
                           box.xMaximum() + margin, box.yMaximum() + margin)
        candidates = call(arkusz.sheet_index, scheme, scale,
                          geo_mapping(QgsGeometry.fromRect(box)), zone=zone,
                          area_system=area.system)
        engine = QgsGeometry.createGeometryEngine(lines.constGet())
        engine.prepareGeometry()
        meeting = []
        for sheet in candidates:
            outline = outline_geometry(arkusz, sheet, area.system)  # kept alive for the engine
            if engine.intersects(outline.constGet()):
                meeting.append(sheet)
        return meeting
