"""arkusz:sheetindex — the sheets of one scheme and scale over a layer or an extent."""

from qgis.core import (
    QgsGeometry,
    QgsPointXY,
    QgsProcessing,
    QgsProcessingException,
    QgsProcessingParameterBoolean,
    QgsProcessingParameterCrs,
    QgsProcessingParameterEnum,
    QgsProcessingParameterExtent,
    QgsProcessingParameterFeatureSink,
    QgsProcessingParameterFeatureSource,
    QgsProcessingParameterNumber,
    QgsRectangle,
    QgsWkbTypes,
)

from .common import (
    ACCEPTED_CRS_TEXT,
    MAX_SHEETS,
    SCHEMES,
    ArkuszAlgorithm,
    AreaSystem,
    SinkWriter,
    call,
    check_cancel,
    check_sheet_question,
    crs_of_system,
    draw_sheets,
    geo_mapping,
    is_geodetic,
    long_call,
    module,
    outline_geometry,
    own_system,
    sheet_fields,
    sheet_index,
    target_system,
    too_many_sheets,
    warn_two_zones,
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
    TARGET_CRS = "TARGET_CRS"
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
            "układ 2000: 10000, 5000, 2000, 1000, 500; układ 1992: 1000000 … 1250.\n"
            "<b>Strefa układu 1965</b> (ZONE): 1–5, albo 0, aby wykryć ją ze środka obszaru "
            "(warstwa w strefie układu 1965 wybiera swoją strefę); w innych układach "
            "pomijana.\n"
            "<b>Zakres</b> (COVER): tylko arkusze, które mają część wspólną z obiektami, albo "
            "wszystkie arkusze prostokąta zasięgu warstwy.\n"
            "<b>Arkusze 1992 w układzie 1992</b> (PLANE_1992): warstwa 1992 w EPSG:2180 "
            "zamiast w stopniach (EPSG:4326).\n"
            "<b>Układ warstwy wynikowej</b> (TARGET_CRS): " + ACCEPTED_CRS_TEXT + "; "
            "arkusz, którego nie da się w nim narysować, jest zgłaszany i pomijany.\n\n"
            "Bez wyboru warstwa wynikowa jest w układzie arkuszy: strefa 1965 (EPSG:3120, "
            "2172–2175), strefa 2000 (EPSG:2176–2179), EPSG:4326 albo EPSG:2180 dla arkuszy "
            "1992. Arkusze z kilku stref (np. cała Polska w układzie 2000) nie mają "
            "wspólnej strefy: wtedy warstwa jest w układzie 1992 (EPSG:2180), a dziennik to "
            "mówi. Warstwa w układzie, którego arkusz nie zna, jest najpierw przeliczana "
            "przez QGIS do WGS84.\n\n"
            "Jeden przebieg rysuje najwyżej " + "{:,}".format(MAX_SHEETS).replace(",", " ") +
            " arkuszy; większy skorowidz jest odrzucany, zanim cokolwiek zapisze.\n\n"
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
        self.addParameter(QgsProcessingParameterCrs(
            self.TARGET_CRS, "Układ warstwy wynikowej (puste: układ arkuszy)", optional=True))
        self.addParameter(QgsProcessingParameterFeatureSink(
            self.OUTPUT, "Skorowidz", QgsProcessing.TypeVectorPolygon))

    def _question(self, parameters, context):
        scheme = SCHEMES[self.parameterAsEnum(parameters, self.SCHEME, context)]
        scale = self.parameterAsInt(parameters, self.SCALE, context)
        zone = self.parameterAsInt(parameters, self.ZONE, context) or None
        return scheme, scale, zone

    def process(self, parameters, context, feedback):
        arkusz = module()
        scheme, scale, zone = self._question(parameters, context)
        # An index takes the zone of the 1965 scheme only, as the program's grid.
        check_sheet_question(scheme, scale, zone if scheme == "1965" else None)
        if zone is not None and scheme != "1965":
            feedback.pushWarning("Strefa (ZONE) dotyczy tylko układu 1965; pominięta.")
            zone = None
        cover = self.parameterAsEnum(parameters, self.COVER, context)
        plane_1992 = self.parameterAsBoolean(parameters, self.PLANE_1992, context)
        chosen = target_system(self, parameters, context, self.TARGET_CRS)

        feedback.setProgressText("Szukanie arkuszy")
        sheets = self._sheets(arkusz, parameters, context, feedback, scheme, scale, zone, cover)
        if not sheets:
            raise QgsProcessingException(
                "Nad tym obszarem nie ma żadnego arkusza układu {} w skali 1:{}.".format(
                    scheme, scale))
        feedback.pushInfo("Arkuszy: {}".format(len(sheets)))
        feedback.setProgress(10)

        system = chosen or self._own_system(feedback, sheets, plane_1992)
        fields = sheet_fields()
        feedback.setProgressText("Obrysy arkuszy")
        features = draw_sheets(arkusz, [("", sheet, ()) for sheet in sheets], system, fields,
                               feedback)
        feedback.setProgressText("Zapis")
        dest = SinkWriter(self, parameters, context, feedback).write(
            fields, QgsWkbTypes.Polygon, crs_of_system(system), features)
        return {self.OUTPUT: dest}

    @staticmethod
    def _own_system(feedback, sheets, plane_1992):
        """The system of the output layer when none is chosen: the sheets' own
        when they share it, else the 1992 plane, which holds them all."""
        systems = list(dict.fromkeys(own_system(sheet, plane_1992) for sheet in sheets))
        if len(systems) == 1:
            return systems[0]
        feedback.pushWarning(
            "Arkusze leżą w {} strefach ({}), a warstwa ma jeden układ: obrysy są w układzie "
            "1992 (EPSG:2180). Inny układ wybierz parametrem TARGET_CRS.".format(
                len(systems), ", ".join(systems)))
        return "1992"

    def _sheets(self, arkusz, parameters, context, feedback, scheme, scale, zone, cover):
        source = self.parameterAsSource(parameters, self.INPUT, context)
        if source is None:
            if not parameters.get(self.EXTENT):
                raise QgsProcessingException(
                    "Podaj warstwę (INPUT) albo zasięg (EXTENT), nad którym ułożyć skorowidz.")
            crs = self.parameterAsExtentCrs(parameters, self.EXTENT, context)
            area = AreaSystem(crs, context, feedback, "Zasięg")
            extent = self.parameterAsExtent(parameters, self.EXTENT, context, crs)
            return self._over_rectangle(arkusz, scheme, scale, zone, area, extent, feedback)

        area = AreaSystem(source.sourceCrs(), context, feedback)
        if source.featureCount() == 0:
            raise QgsProcessingException(
                "Warstwa jest pusta: nie ma obiektów, nad którymi ułożyć skorowidz.")
        if cover == COVER_EXTENT:
            return self._over_rectangle(arkusz, scheme, scale, zone, area,
                                        source.sourceExtent(), feedback)

        geometries = []
        missing = empty = 0
        for number, feature in enumerate(source.getFeatures()):
            if number % 1000 == 0:
                check_cancel(feedback)
            if not feature.hasGeometry():
                missing += 1
            elif feature.geometry().isEmpty():
                empty += 1
            else:
                geometries.append(feature.geometry())
        if missing:
            feedback.pushWarning("Obiekty bez geometrii: {} — pominięte.".format(missing))
        if empty:
            feedback.pushWarning(
                "Obiekty z pustą geometrią (EMPTY): {} — pominięte.".format(empty))
        if not geometries:
            raise QgsProcessingException("Żaden obiekt warstwy nie ma geometrii.")
        kind = QgsWkbTypes.geometryType(source.wkbType())
        if kind == QgsWkbTypes.PointGeometry:
            return self._sheets_of_points(arkusz, scheme, scale, zone, area, geometries,
                                          feedback)
        union = QgsGeometry.unaryUnion(geometries)
        if kind == QgsWkbTypes.PolygonGeometry:
            return self._index(arkusz, scheme, scale, zone, area, union, feedback)
        return self._sheets_meeting(arkusz, scheme, scale, zone, area, union, feedback)

    def _over_rectangle(self, arkusz, scheme, scale, zone, area, extent, feedback):
        """The sheets over a rectangle; a rectangle without area (the extent of
        one point, or of a line along an axis) is that point or line, and its
        sheets are those holding it."""
        if extent.isNull() or extent.width() < 0 or extent.height() < 0:
            raise QgsProcessingException("Zasięg jest pusty: nie ma nad czym ułożyć skorowidza.")
        corner = QgsPointXY(extent.xMinimum(), extent.yMinimum())
        if extent.width() == 0 and extent.height() == 0:
            return self._sheets_of_points(arkusz, scheme, scale, zone, area,
                                          [QgsGeometry.fromPointXY(corner)], feedback)
        if extent.width() == 0 or extent.height() == 0:
            line = QgsGeometry.fromPolylineXY(
                [corner, QgsPointXY(extent.xMaximum(), extent.yMaximum())])
            return self._sheets_meeting(arkusz, scheme, scale, zone, area, line, feedback)
        return self._index(arkusz, scheme, scale, zone, area, QgsGeometry.fromRect(extent),
                           feedback)

    def _in_area_system(self, area, geometry):
        if area.transform is not None:
            box = geometry.boundingBox()
            step = max(box.width(), box.height()) / FOREIGN_EDGE_PIECES
            if step > 0:
                geometry = geometry.densifyByDistance(step)
        return area.geometry(geometry)

    def _index(self, arkusz, scheme, scale, zone, area, geometry, feedback):
        mapping = geo_mapping(self._in_area_system(area, geometry))
        return sheet_index(arkusz, scheme, scale, mapping, feedback, zone=zone,
                           area_system=area.system)

    def _sheets_of_points(self, arkusz, scheme, scale, zone, area, geometries, feedback):
        zone = zone_of_layer(scheme, zone, area)
        xs, ys = [], []
        for geometry in geometries:
            in_system = area.geometry(geometry)  # kept alive while its vertices are read
            for point in in_system.vertices():
                xs.append(point.y())  # X northing (or latitude) first
                ys.append(point.x())
        designations = long_call(arkusz.sheet_of, xs, ys, scale, scheme=scheme, zone=zone,
                                 source=area.system, feedback=feedback)
        warn_two_zones(arkusz, scheme, zone, area, xs, ys, feedback)
        outside = sum(1 for d in designations if not d)
        if outside:
            feedback.pushWarning(
                "Punkty poza siatką układu {} w skali 1:{}: {} z {} — pominięte.".format(
                    scheme, scale, outside, len(designations)))
        unique = list(dict.fromkeys(d for d in designations if d))
        if len(unique) > MAX_SHEETS:
            raise too_many_sheets(len(unique))
        if not unique:
            return []
        return call(arkusz.sheet_bounds, unique, scheme)

    def _sheets_meeting(self, arkusz, scheme, scale, zone, area, lines, feedback):
        """Sheets that lines meet: the index over the lines' box (widened so that a
        straight line still has an area), then each sheet's outline tested."""
        lines = self._in_area_system(area, lines)
        box = lines.boundingBox()
        margin = 1e-5 if is_geodetic(area.system) else 1.0
        box = QgsRectangle(box.xMinimum() - margin, box.yMinimum() - margin,
                           box.xMaximum() + margin, box.yMaximum() + margin)
        candidates = sheet_index(arkusz, scheme, scale, geo_mapping(QgsGeometry.fromRect(box)),
                                 feedback, zone=zone, area_system=area.system)
        engine = QgsGeometry.createGeometryEngine(lines.constGet())
        engine.prepareGeometry()
        meeting = []
        for number, sheet in enumerate(candidates):
            if number % 100 == 0:
                check_cancel(feedback)
            outline = outline_geometry(arkusz, sheet, area.system)  # kept alive for the engine
            if engine.intersects(outline.constGet()):
                meeting.append(sheet)
        return meeting
