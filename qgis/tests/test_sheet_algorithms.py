"""The sheet algorithms through processing.run on layers made here, against the
module and the command-line program for the same input."""

import os

import pytest
from helpers import (
    CollectingFeedback,
    cli_lines,
    features_by,
    memory_layer,
    open_layer,
    rings,
    run_cli,
    save_gpkg,
    table_layer,
)
from qgis.core import QgsProcessingException, QgsVectorLayer, QgsWkbTypes
from qgis.PyQt.QtCore import QVariant

SHEET_FIELDS = ["godlo", "uklad", "strefa", "skala", "xmin", "ymin", "xmax", "ymax"]

# The box of the command-line program's own example (2000 zone 7, X first):
# exactly four 1:10 000 sheets.
BOX_2000 = (5965000, 7508000, 5975000, 7524000)


def box_wkt(xmin, ymin, xmax, ymax):
    """A box given X (northing) first as a WKT polygon (x easting first)."""
    return "POLYGON(({y0} {x0},{y1} {x0},{y1} {x1},{y0} {x1},{y0} {x0}))".format(
        x0=xmin, y0=ymin, x1=xmax, y1=ymax)


def is_null(value):
    return value is None or value == QVariant()


def assert_record(feature, sheet):
    """The sheet fields of a feature hold the module's record of the sheet:
    strefa null for a 1992 sheet, whose bounds are its degrees."""
    for name, value in sheet.record.items():
        if value is None:
            assert is_null(feature[name]), (sheet, name, feature[name])
        else:
            assert feature[name] == value, (sheet, name, feature[name])


def assert_same_ring(ring, expected, tolerance=0.0):
    """A QGIS ring (x easting) against a module outline (X northing first)."""
    assert len(ring) == len(expected)
    for (x, y), (ex, ey) in zip(ring, expected):
        assert abs(x - ey) <= tolerance and abs(y - ex) <= tolerance, ((x, y), (ey, ex))


def test_provider_lists_the_algorithms_with_their_parameters(qgis_app):
    from qgis.core import QgsApplication

    expected = {
        "arkusz:sheetindex": {"INPUT", "SCHEME", "SCALE", "ZONE", "TARGET_CRS", "OUTPUT"},
        "arkusz:sheetoutlines": {"DESIGNATIONS", "INPUT", "FIELD", "TARGET_CRS", "OUTPUT"},
        "arkusz:pointdesignation": {"INPUT", "SCHEME", "SCALE", "OUTPUT"},
        "arkusz:sheetoverlap": {"DESIGNATIONS", "INPUT", "FIELD", "SCHEME", "SCALE",
                                "MIN_SHARE", "OUTPUT"},
        "arkusz:transformlayer": {"INPUT", "SOURCE", "TARGET", "REFINE", "OUTPUT"},
    }
    registry = QgsApplication.processingRegistry()
    for algorithm_id, names in expected.items():
        algorithm = registry.algorithmById(algorithm_id)
        assert algorithm is not None, algorithm_id
        assert names <= {p.name() for p in algorithm.parameterDefinitions()}
        assert algorithm.shortHelpString() and algorithm.displayName()
    scheme = registry.algorithmById("arkusz:sheetindex").parameterDefinition("SCHEME")
    assert scheme.options() == ["1965", "2000", "1992"]


# ---------------------------------------------------------------- sheetindex

def index_cases():
    """(name, layer factory, parameters, CLI grid arguments, output EPSG)."""
    return [
        ("2000 over a polygon in EPSG:2178",
         lambda: memory_layer("Polygon", 2178, [(box_wkt(*BOX_2000), [])]),
         {"SCHEME": 1, "SCALE": 10000},
         ["--scheme", "2000", "--scale", "10000", "--bbox", "5965000,7508000,5975000,7524000"],
         2178),
        ("1965 zone 3 detected from a layer in EPSG:2173",
         lambda: memory_layer("Polygon", 2173,
                              [(box_wkt(5964100, 3510100, 5967900, 3513900), [])]),
         {"SCHEME": 0, "SCALE": 10000, "ZONE": 0},
         ["--scheme", "1965", "--scale", "10000", "--bbox", "5964100,3510100,5967900,3513900",
          "--bbox-system", "1965:3"],
         2173),
        ("1992 over a WGS84 polygon, in degrees",
         lambda: memory_layer("Polygon", 4326, [(
             "POLYGON((19.1 49.45,19.3 49.45,19.3 49.55,19.1 49.55,19.1 49.45))", [])]),
         {"SCHEME": 2, "SCALE": 25000},
         ["--scheme", "1992", "--scale", "25000", "--bbox", "49.45,19.1,49.55,19.3",
          "--bbox-system", "wgs84"],
         4326),
    ]


@pytest.mark.parametrize("name,layer,parameters,grid,epsg", index_cases(),
                         ids=[c[0] for c in index_cases()])
def test_sheetindex_agrees_with_the_module_and_the_program(
        run, arkusz_module, cli, tmp_path, name, layer, parameters, grid, epsg):
    output = str(tmp_path / "skorowidz.gpkg")
    result, _ = run("arkusz:sheetindex", dict(parameters, INPUT=layer(), OUTPUT=output))
    index = open_layer(result["OUTPUT"])
    assert index.crs().authid() == "EPSG:{}".format(epsg)
    assert [f.name() for f in index.fields()][1:] == SHEET_FIELDS  # after the GeoPackage fid
    assert QgsWkbTypes.geometryType(index.wkbType()) == QgsWkbTypes.PolygonGeometry
    expected = {line[0]: [float(v) for v in line[1:5]] for line in cli_lines(cli, "grid", *grid)}
    sheets = features_by(index)
    assert set(sheets) == set(expected)
    for designation, feature in sheets.items():
        sheet = arkusz_module.sheet_bounds(designation)
        assert feature["uklad"] == sheet.scheme and feature["skala"] == sheet.scale
        assert_same_ring(rings(feature.geometry()), arkusz_module.outline(sheet))
        assert_record(feature, sheet)
        # The program prints metres to 3 decimals, degrees to 9.
        bounds = [feature[n] for n in ("xmin", "ymin", "xmax", "ymax")]
        tolerance = 5e-10 if sheet.scheme == "1992" else 0.0005
        assert bounds == pytest.approx(expected[designation], abs=tolerance)


def test_sheetindex_1992_in_the_1992_plane_from_a_geopackage(run, arkusz_module, tmp_path):
    layer = memory_layer("Polygon", 4326, [(
        "POLYGON((19.1 49.45,19.3 49.45,19.3 49.55,19.1 49.55,19.1 49.45))", [])])
    area = save_gpkg(layer, str(tmp_path / "obszar.gpkg"))
    result, _ = run("arkusz:sheetindex", {"INPUT": area, "SCHEME": 2, "SCALE": 25000,
                                          "PLANE_1992": True,
                                          "OUTPUT": str(tmp_path / "s.gpkg")})
    index = open_layer(result["OUTPUT"])
    assert index.crs().authid() == "EPSG:2180"
    for designation, feature in features_by(index).items():
        # Densified within 1 cm into the plane, vertex for vertex the module's outline.
        assert_same_ring(rings(feature.geometry()), arkusz_module.outline(designation, "1992"))


def test_sheetindex_points_lines_and_the_whole_extent(run, arkusz_module):
    # Two points in opposite corners of the 2000 box: their own two sheets only.
    points = memory_layer("Point", 2178, [("POINT(7509000 5966000)", []),
                                          ("POINT(7523000 5974000)", [])])
    result, _ = run("arkusz:sheetindex", {"INPUT": points, "SCHEME": 1, "SCALE": 10000,
                                          "OUTPUT": "memory:"})
    expected = arkusz_module.sheet_of([5966000, 5974000], [7509000, 7523000], 10000, "2000")
    assert set(features_by(open_layer(result["OUTPUT"]))) == set(expected)
    # The same corners as the whole extent: all four sheets.
    result, _ = run("arkusz:sheetindex", {"INPUT": points, "SCHEME": 1, "SCALE": 10000,
                                          "COVER": 1, "OUTPUT": "memory:"})
    assert len(features_by(open_layer(result["OUTPUT"]))) == 4
    # A line from one corner to the other meets three of them.
    line = memory_layer("LineString", 2178, [("LINESTRING(7509000 5966000, 7523000 5966500,"
                                              " 7523000 5974000)", [])])
    result, _ = run("arkusz:sheetindex", {"INPUT": line, "SCHEME": 1, "SCALE": 10000,
                                          "OUTPUT": "memory:"})
    assert set(features_by(open_layer(result["OUTPUT"]))) == {"7.209.22", "7.209.23",
                                                              "7.210.23"}


def test_sheetindex_over_an_extent_and_a_foreign_crs(run, arkusz_module):
    result, _ = run("arkusz:sheetindex", {
        "EXTENT": "7508000,7524000,5965000,5975000 [EPSG:2178]", "SCHEME": 1, "SCALE": 10000,
        "OUTPUT": "memory:"})
    assert set(features_by(open_layer(result["OUTPUT"]))) == {
        "7.209.22", "7.209.23", "7.210.22", "7.210.23"}
    # A layer in Web Mercator is taken to WGS84 by QGIS first, and says so.
    mercator = memory_layer("Point", 3857, [("POINT(2226389.8 6446275.8)", [])])  # 20°E, 50°N
    result, feedback = run("arkusz:sheetindex", {"INPUT": mercator, "SCHEME": 1, "SCALE": 10000,
                                                 "OUTPUT": "memory:"})
    expected = arkusz_module.sheet_of(50.0, 20.0, 10000, "2000", source="wgs84")
    assert set(features_by(open_layer(result["OUTPUT"]))) == {expected}
    assert any("WGS84" in message for message in feedback.infos)


def test_sheetindex_refuses_an_empty_layer_and_writes_nothing(run, tmp_path):
    empty = memory_layer("Polygon", 2180, [])
    output = str(tmp_path / "pusty.gpkg")
    feedback = CollectingFeedback()
    with pytest.raises(QgsProcessingException):
        run("arkusz:sheetindex", {"INPUT": empty, "SCHEME": 1, "SCALE": 10000, "OUTPUT": output},
            feedback)
    assert any("pusta" in error for error in feedback.errors)
    assert not os.path.exists(output)


def test_sheetindex_refuses_a_layer_without_crs(run, tmp_path):
    layer = memory_layer("Polygon", None, [(box_wkt(*BOX_2000), [])])
    output = str(tmp_path / "bez_ukladu.gpkg")
    feedback = CollectingFeedback()
    with pytest.raises(QgsProcessingException):
        run("arkusz:sheetindex", {"INPUT": layer, "SCHEME": 1, "SCALE": 10000, "OUTPUT": output},
            feedback)
    assert any("nie ma układu" in e and "EPSG:2180" in e for e in feedback.errors)
    assert not os.path.exists(output)


def test_sheetindex_bad_scale_is_a_polish_message(run, tmp_path):
    layer = memory_layer("Polygon", 2178, [(box_wkt(*BOX_2000), [])])
    feedback = CollectingFeedback()
    output = str(tmp_path / "x.gpkg")
    with pytest.raises(QgsProcessingException):
        run("arkusz:sheetindex", {"INPUT": layer, "SCHEME": 1, "SCALE": 3000, "OUTPUT": output},
            feedback)
    assert feedback.errors and "3000" in " ".join(feedback.errors)
    assert not os.path.exists(output)


def test_sheetindex_cancelled_midway_writes_nothing(run, tmp_path):
    # Some 2000 sheets at 1:500 over 7 km by 7 km: long enough to cancel midway.
    layer = memory_layer("Polygon", 2178, [(box_wkt(5965000, 7508000, 5972000, 7515000), [])])
    output = str(tmp_path / "przerwany.gpkg")
    feedback = CollectingFeedback(cancel_at=30)
    with pytest.raises(QgsProcessingException):
        run("arkusz:sheetindex", {"INPUT": layer, "SCHEME": 1, "SCALE": 500, "OUTPUT": output},
            feedback)
    assert feedback.isCanceled()
    assert any("Przerwano" in error for error in feedback.errors)
    assert not os.path.exists(output)


# ---------------------------------------------------------------- sheetoutlines

def test_sheetoutlines_skips_a_bad_designation_and_agrees_with_the_program(
        run, arkusz_module, cli, tmp_path):
    output = str(tmp_path / "obrysy.gpkg")
    result, feedback = run("arkusz:sheetoutlines", {
        "DESIGNATIONS": "7.209.22\n343.441.25x.2\n\nM-34-87-C-b-1-1\n343.441.254.2\n",
        "TARGET_CRS": "EPSG:2180", "OUTPUT": output})
    layer = open_layer(result["OUTPUT"])
    assert layer.crs().authid() == "EPSG:2180"
    sheets = features_by(layer)
    assert set(sheets) == {"7.209.22", "M-34-87-C-b-1-1", "343.441.254.2"}
    assert len(feedback.errors) == 1 and feedback.errors[0].startswith("wiersz 2:")
    with pytest.raises(ValueError) as reason:  # the module's own Polish reason
        arkusz_module.sheet_bounds("343.441.25x.2")
    assert str(reason.value) in feedback.errors[0]

    # The program's own outlines of the good ones, read back with OGR.
    reference = str(tmp_path / "program.gpkg")
    completed = run_cli(cli, "outline", "7.209.22", "M-34-87-C-b-1-1", "343.441.254.2",
                        "--to", "1992", "-o", reference)
    assert completed.returncode == 0, completed.stderr
    for designation, feature in features_by(QgsVectorLayer(reference, "p", "ogr")).items():
        assert rings(sheets[designation].geometry()) == rings(feature.geometry())
        assert_same_ring(rings(feature.geometry()), arkusz_module.outline(designation, "1992"))
        # The same record as the program's layer, a 1992 sheet's degrees included.
        for name in SHEET_FIELDS:
            ours, program = sheets[designation][name], feature[name]
            assert ours == program or (is_null(ours) and is_null(program)), (designation, name)
        assert_record(sheets[designation], arkusz_module.sheet_bounds(designation))
    assert not is_null(sheets["M-34-87-C-b-1-1"]["xmin"])


def test_sheetoutlines_from_a_table_field(run, tmp_path):
    table = table_layer("arkusz", ["7.209.22", "nie-godło", "", "7.209.23"])
    gpkg = save_gpkg(table, str(tmp_path / "tabela.gpkg"))
    result, feedback = run("arkusz:sheetoutlines", {"INPUT": gpkg, "FIELD": "arkusz",
                                                    "OUTPUT": "memory:"})
    layer = open_layer(result["OUTPUT"])
    assert set(features_by(layer)) == {"7.209.22", "7.209.23"}
    assert layer.crs().authid() == "EPSG:2178"  # the first sheet's own zone
    assert [e.split(":")[0] for e in feedback.errors] == ["obiekt 2 (fid 2)", "obiekt 3 (fid 3)"]


@pytest.mark.parametrize("parameters,message", [
    ({"DESIGNATIONS": "zle\n1.2.3"}, "Żadne z 2 godeł"),
    ({"DESIGNATIONS": ""}, "Podaj godła"),
    ({"DESIGNATIONS": "7.209.22", "TARGET_CRS": "EPSG:3857"}, "EPSG:2180"),
], ids=["all bad", "none", "foreign target CRS"])
def test_sheetoutlines_refusals_write_nothing(run, tmp_path, parameters, message):
    output = str(tmp_path / "nic.gpkg")
    feedback = CollectingFeedback()
    with pytest.raises(QgsProcessingException):
        run("arkusz:sheetoutlines", dict(parameters, OUTPUT=output), feedback)
    assert any(message in error for error in feedback.errors), feedback.errors
    assert not os.path.exists(output)


def test_sheetoutlines_bad_field_names_the_fields(run):
    table = table_layer("nazwa", ["7.209.22"])
    feedback = CollectingFeedback()
    with pytest.raises(QgsProcessingException):
        run("arkusz:sheetoutlines", {"INPUT": table, "FIELD": "godlo", "OUTPUT": "memory:"},
            feedback)
    assert any("„godlo”" in e and "nazwa" in e for e in feedback.errors), feedback.errors


# ---------------------------------------------------------------- pointdesignation

def test_pointdesignation_copies_the_layer_and_adds_godlo(run, arkusz_module, cli, tmp_path):
    points = memory_layer(
        "Point", 2173,
        [("POINT(3511601 5965251)", ["P1", 7]), ("POINT(3520000 5972000)", ["P2", 8]),
         (None, ["bez geometrii", 9]), ("POINT(0 0)", ["daleko", 10])],
        [("nazwa", QVariant.String), ("numer", QVariant.Int)])
    gpkg = save_gpkg(points, str(tmp_path / "punkty.gpkg"))
    result, feedback = run("arkusz:pointdesignation", {"INPUT": gpkg, "SCHEME": 0, "SCALE": 500,
                                                       "OUTPUT": str(tmp_path / "g.gpkg")})
    layer = open_layer(result["OUTPUT"])
    assert layer.crs().authid() == "EPSG:2173"
    assert [f.name() for f in layer.fields()][1:] == ["nazwa", "numer", "godlo"]
    rows = {f["nazwa"]: f for f in layer.getFeatures()}
    assert rows["P1"]["godlo"] == "343.441.254.2"  # the program's worked example
    assert rows["P1"]["numer"] == 7
    program = cli_lines(cli, "sheet", "--scale", "500", "5972000 3520000")
    assert rows["P2"]["godlo"] == program[0][2]
    assert rows["P2"]["godlo"] == arkusz_module.sheet_of(5972000, 3520000, 500, "1965")
    assert rows["bez geometrii"]["godlo"] in (None, QVariant())
    assert rows["daleko"]["godlo"] in (None, QVariant())
    assert any("poza siatką" in w for w in feedback.warnings)


def test_pointdesignation_wgs84_points_into_the_1992_and_2000_schemes(run, arkusz_module):
    points = memory_layer("MultiPoint", 4326, [("MULTIPOINT((19.13 49.49))", []),
                                               ("MULTIPOINT((21.0 52.2),(21.0001 52.2001))", [])])
    for scheme, name, scale in ((1, "2000", 1000), (2, "1992", 5000)):
        result, _ = run("arkusz:pointdesignation", {"INPUT": points, "SCHEME": scheme,
                                                    "SCALE": scale, "OUTPUT": "memory:"})
        got = [f["godlo"] for f in open_layer(result["OUTPUT"]).getFeatures()]
        expected = arkusz_module.sheet_of([49.49, 52.2], [19.13, 21.0], scale, name,
                                          source="wgs84")
        assert got == expected


def test_pointdesignation_1965_zone_by_the_areas_of_use_with_a_warning(run, arkusz_module):
    """Warsaw (the areas of zones 1 and 2, zone 2 nearer: 263.344 as in
    GUGiK's index) and Gdańsk (zone 3's area alone), in EPSG:2180: the
    module's zones, and a warning counting the point two areas hold; ZONE 1
    overrides without one."""
    points = memory_layer("Point", 2180, [("POINT(639000 487000)", []),
                                          ("POINT(477000 721000)", [])])
    result, feedback = run("arkusz:pointdesignation", {"INPUT": points, "SCHEME": 0,
                                                       "SCALE": 10000, "OUTPUT": "memory:"})
    got = [f["godlo"] for f in open_layer(result["OUTPUT"]).getFeatures()]
    assert got[0] == "263.344" and got[1].startswith("3")
    assert got == arkusz_module.sheet_of([487000, 721000], [639000, 477000], 10000,
                                         source="1992")
    warnings = [w for w in feedback.warnings if "dwóch stref" in w]
    assert len(warnings) == 1 and ": 1 (pierwszy: strefa 2, druga 1)" in warnings[0], warnings
    result, feedback = run("arkusz:pointdesignation", {"INPUT": points, "SCHEME": 0, "ZONE": 1,
                                                       "SCALE": 10000, "OUTPUT": "memory:"})
    assert [f["godlo"] for f in open_layer(result["OUTPUT"]).getFeatures()][0] == "104.342"
    assert not [w for w in feedback.warnings if "dwóch stref" in w]


@pytest.mark.parametrize("epsg,scheme,scale,points", [
    # Grid lines of the 2000 scheme (a sheet's north and west edges) in zone 6.
    (2177, 1, 10000, [(5890000, 6430000), (5885000, 6428000), (5890000.001, 6436000)]),
    (2178, 1, 500, [(5965000, 7508000), (5965251, 7511601)]),
    (2180, 2, 10000, [(486000, 637000), (400000, 500000)]),
    (2173, 0, 500, [(5965250, 3511600), (5965251, 3511601)]),
], ids=["2000 in EPSG:2177", "2000 in EPSG:2178", "1992 in EPSG:2180", "1965 in EPSG:2173"])
def test_pointdesignation_in_the_schemes_plane_agrees_with_sheet_of(
        run, arkusz_module, epsg, scheme, scale, points):
    layer = memory_layer("Point", epsg, [("POINT({!r} {!r})".format(y, x), []) for x, y in points])
    result, _ = run("arkusz:pointdesignation", {"INPUT": layer, "SCHEME": scheme, "SCALE": scale,
                                                "OUTPUT": "memory:"})
    got = [f["godlo"] for f in open_layer(result["OUTPUT"]).getFeatures()]
    name = ("1965", "2000", "1992")[scheme]
    zone = 3 if name == "1965" else None
    expected = arkusz_module.sheet_of([p[0] for p in points], [p[1] for p in points], scale,
                                      name, zone=zone)
    assert got == expected and all(expected)


@pytest.mark.parametrize("algorithm,parameters,message", [
    ("arkusz:pointdesignation", {"SCHEME": 0, "SCALE": 500, "ZONE": 6},
     "zła strefa układu 1965: 6 (1-5)"),
    ("arkusz:pointdesignation", {"SCHEME": 0, "SCALE": 500, "ZONE": -1},
     "zła strefa układu 1965: -1 (1-5)"),
    ("arkusz:pointdesignation", {"SCHEME": 1, "SCALE": 500, "ZONE": 3},
     "strefa dotyczy tylko układu arkuszy 1965"),
    ("arkusz:pointdesignation", {"SCHEME": 0, "SCALE": 300}, "układ 1965 nie ma skali 1:300"),
    ("arkusz:pointdesignation", {"SCHEME": 1, "SCALE": 25000}, "układ 2000 nie ma skali 1:25000"),
    ("arkusz:sheetindex", {"SCHEME": 0, "SCALE": 10000, "ZONE": 6},
     "zła strefa układu 1965: 6 (1-5)"),
    ("arkusz:sheetindex", {"SCHEME": 0, "SCALE": 10000, "ZONE": -2},
     "zła strefa układu 1965: -2 (1-5)"),
    ("arkusz:sheetindex", {"SCHEME": 2, "SCALE": 2000}, "układ 1992 nie ma skali 1:2000"),
], ids=["designation zone 6", "designation zone -1", "designation zone with 2000",
        "designation scale 300", "designation 2000 at 25000", "index zone 6", "index zone -2",
        "index 1992 at 2000"])
def test_a_refused_sheet_question_is_one_polish_message(run, tmp_path, algorithm, parameters,
                                                        message):
    kind = "Point" if algorithm.endswith("designation") else "Polygon"
    wkt = "POINT(3511601 5965251)" if kind == "Point" else box_wkt(5964100, 3510100, 5967900,
                                                                   3513900)
    layer = memory_layer(kind, 2173, [(wkt, [])])
    output = str(tmp_path / "nic.gpkg")
    feedback = CollectingFeedback()
    with pytest.raises(QgsProcessingException) as refusal:
        run(algorithm, dict(parameters, INPUT=layer, OUTPUT=output), feedback)
    assert message in str(refusal.value)
    assert feedback.errors == [str(refusal.value)]
    assert "Incorrect" not in str(refusal.value)
    assert not os.path.exists(output)


def test_sheetindex_over_a_layer_in_a_1942_strip(run, arkusz_module):
    # A 1942 3-degree strip is a system of the module: no reprojection by QGIS.
    lat, lon = 52.2297, 21.0122
    x, y = arkusz_module.Transformer("wgs84", "1942-3:21").transform(lat, lon)
    wkt = box_wkt(x - 3000, y - 3000, x + 3000, y + 3000)
    layer = memory_layer("Polygon", 3331, [(wkt, [])])
    result, feedback = run("arkusz:sheetindex", {"INPUT": layer, "SCHEME": 1, "SCALE": 10000,
                                                 "OUTPUT": "memory:"})
    assert not any("WGS84" in message for message in feedback.infos)
    got = set(features_by(open_layer(result["OUTPUT"])))
    polygon = {"type": "Polygon", "coordinates": [[
        [y - 3000, x - 3000], [y + 3000, x - 3000], [y + 3000, x + 3000], [y - 3000, x + 3000],
        [y - 3000, x - 3000]]]}
    expected = arkusz_module.sheet_index("2000", 10000, polygon, area_system="1942-3:21")
    assert got == {s.designation for s in expected}
    assert arkusz_module.sheet_of(lat, lon, 10000, "2000", source="wgs84") in got


# ---------------------------------------------------------------- sheetoverlap

def test_sheetoverlap_agrees_with_the_program(run, arkusz_module, cli, tmp_path):
    result, _ = run("arkusz:sheetoverlap", {"DESIGNATIONS": "343.441.254", "SCHEME": 1,
                                            "SCALE": 1000, "OUTPUT": str(tmp_path / "o.gpkg")})
    layer = open_layer(result["OUTPUT"])
    assert [f.name() for f in layer.fields()][1:] == SHEET_FIELDS + ["zrodlo", "udzial"]
    assert layer.crs().authid() == "EPSG:2177"
    got = [(f["zrodlo"], f["godlo"], f["udzial"]) for f in layer.getFeatures()]
    program = cli_lines(cli, "overlap", "--to-scheme", "2000", "--to-scale", "1000",
                        "343.441.254")
    assert [(g[0], g[1]) for g in got] == [(p[0], p[1]) for p in program]
    for (_, _, share), line in zip(got, program):
        assert share == pytest.approx(float(line[6]), abs=5e-7)
    module = arkusz_module.overlap("343.441.254", "2000", 1000, min_share=0.001)
    assert [s.designation for s, _ in module] == [g[1] for g in got]


def test_sheetoverlap_from_a_layer_made_by_sheetindex(run, arkusz_module):
    layer = memory_layer("Polygon", 2178, [(box_wkt(*BOX_2000), [])])
    index, _ = run("arkusz:sheetindex", {"INPUT": layer, "SCHEME": 1, "SCALE": 10000,
                                         "OUTPUT": "memory:"})
    result, _ = run("arkusz:sheetoverlap", {"INPUT": index["OUTPUT"], "SCHEME": 2,
                                            "SCALE": 50000, "MIN_SHARE": 0,
                                            "OUTPUT": "memory:"})
    overlap = open_layer(result["OUTPUT"])
    assert overlap.crs().authid() == "EPSG:4326"
    shares = {}
    for feature in overlap.getFeatures():
        assert_record(feature, arkusz_module.sheet_bounds(feature["godlo"]))
        shares[feature["zrodlo"]] = shares.get(feature["zrodlo"], 0) + feature["udzial"]
    assert set(shares) == {"7.209.22", "7.209.23", "7.210.22", "7.210.23"}
    assert all(total == pytest.approx(1, abs=1e-6) for total in shares.values())


# ---------------------------------------------------------------- sheets of several zones

def test_sheetindex_over_all_of_poland_in_several_zones(run, arkusz_module):
    # The 2000 scheme at 1:10 000 over Poland's box: sheets of all four zones,
    # drawn in the 1992 plane, which holds them all.
    result, feedback = run("arkusz:sheetindex", {
        "EXTENT": "14.1,24.2,49.0,54.9 [EPSG:4326]", "SCHEME": 1, "SCALE": 10000,
        "OUTPUT": "memory:"})
    layer = open_layer(result["OUTPUT"])
    expected = arkusz_module.sheet_index("2000", 10000, (49.0, 14.1, 54.9, 24.2),
                                         area_system="wgs84")
    assert {s.system for s in expected} == {"2000:5", "2000:6", "2000:7", "2000:8"}
    assert layer.crs().authid() == "EPSG:2180"
    sheets = features_by(layer)
    assert set(sheets) == {s.designation for s in expected}
    assert any("1992" in w and "TARGET_CRS" in w for w in feedback.warnings)
    for sheet in expected[::997]:
        assert_same_ring(rings(sheets[sheet.designation].geometry()),
                         arkusz_module.outline(sheet, "1992"))
        assert_record(sheets[sheet.designation], sheet)


@pytest.mark.parametrize("algorithm,parameters,drawn,skipped", [
    # Sheets far east of zone 5 have no outline in it (their edges leave the
    # zone's strip).
    ("arkusz:sheetoutlines", {"DESIGNATIONS": "7.209.22\n8.100.1", "TARGET_CRS": "EPSG:2176"},
     1, 1),
    ("arkusz:sheetindex", {"EXTENT": "20.0,24.0,50.5,50.52 [EPSG:4326]", "SCHEME": 1,
                           "SCALE": 10000, "TARGET_CRS": "EPSG:2176"}, 18, 19),
    ("arkusz:sheetoverlap", {"DESIGNATIONS": "7.209.22\n8.100.1", "SCHEME": 1, "SCALE": 5000,
                             "TARGET_CRS": "EPSG:2176"}, 7, 6),
], ids=["outlines", "index", "overlap"])
def test_a_sheet_that_cannot_be_drawn_is_reported_and_the_rest_drawn(
        run, arkusz_module, algorithm, parameters, drawn, skipped):
    result, feedback = run(algorithm, dict(parameters, OUTPUT="memory:"))
    layer = open_layer(result["OUTPUT"])
    assert layer.featureCount() == drawn and layer.crs().authid() == "EPSG:2176"
    for feature in layer.getFeatures():
        assert_same_ring(rings(feature.geometry()),
                         arkusz_module.outline(feature["godlo"], "2000:5"))
    assert len(feedback.errors) == skipped
    assert all("nie da się go narysować w układzie 2000:5" in e for e in feedback.errors)
    assert any("pominięte" in w and "{} z {}".format(skipped, drawn + skipped) in w
               for w in feedback.warnings), feedback.warnings


def test_no_sheet_drawable_in_the_chosen_system_is_a_refusal(run, tmp_path):
    output = str(tmp_path / "nic.gpkg")
    with pytest.raises(QgsProcessingException) as refusal:
        run("arkusz:sheetoutlines", {"DESIGNATIONS": "8.100.1", "TARGET_CRS": "EPSG:2176",
                                     "OUTPUT": output})
    assert "Żaden z 1 arkuszy" in str(refusal.value)
    assert not os.path.exists(output)


# ---------------------------------------------------------------- degenerate areas

@pytest.mark.parametrize("kind,wkt", [
    ("Point", "POINT(7509000 5966000)"),
    ("LineString", "LINESTRING(7509000 5966000, 7523000 5966000)"),  # along an axis
    ("LineString", "LINESTRING(7509000 5966000, 7509000 5974000)"),
], ids=["one point", "east-west line", "north-south line"])
def test_sheetindex_whole_extent_of_a_point_or_a_line(run, kind, wkt):
    layer = memory_layer(kind, 2178, [(wkt, [])])
    by_features, _ = run("arkusz:sheetindex", {"INPUT": layer, "SCHEME": 1, "SCALE": 10000,
                                               "OUTPUT": "memory:"})
    by_extent, _ = run("arkusz:sheetindex", {"INPUT": layer, "SCHEME": 1, "SCALE": 10000,
                                             "COVER": 1, "OUTPUT": "memory:"})
    expected = set(features_by(open_layer(by_features["OUTPUT"])))
    assert expected and set(features_by(open_layer(by_extent["OUTPUT"]))) == expected


def test_sheetindex_reports_points_outside_and_empty_geometries(run, arkusz_module):
    layer = memory_layer("Point", 2178, [("POINT(7509000 5966000)", []),
                                         ("POINT(0 0)", []),  # outside every zone
                                         ("POINT EMPTY", []),
                                         (None, [])])
    result, feedback = run("arkusz:sheetindex", {"INPUT": layer, "SCHEME": 1, "SCALE": 10000,
                                                 "OUTPUT": "memory:"})
    assert set(features_by(open_layer(result["OUTPUT"]))) == {
        arkusz_module.sheet_of(5966000, 7509000, 10000, "2000")}
    assert any("poza siatką" in w and "1 z 2" in w for w in feedback.warnings), feedback.warnings
    assert any("pustą geometrią" in w and ": 1" in w for w in feedback.warnings)
    assert any("bez geometrii: 1" in w for w in feedback.warnings)


# ---------------------------------------------------------------- designation fields

@pytest.mark.parametrize("fields,values,field,warning", [
    ([], [], "godlo", None),
    ([("godlo", QVariant.String)], ["stare"], "godlo", "zastąpione"),
    ([("godlo", QVariant.Int)], [7], "godlo_1", "godlo_1"),
    ([("godlo", QVariant.Double), ("godlo_1", QVariant.Int)], [1.5, 2], "godlo_2", "godlo_2"),
], ids=["new field", "text godlo replaced", "integer godlo kept", "godlo_1 taken too"])
@pytest.mark.parametrize("extension", ["gpkg", "shp", "geojson"])
def test_pointdesignation_long_values_and_an_existing_godlo(
        run, arkusz_module, tmp_path, fields, values, field, warning, extension):
    # A multipoint in three 1:500 sheets: three designations, 41 characters.
    xs, ys = [5965251, 5965751, 5966251], [3511601, 3512101, 3512601]
    wkt = "MULTIPOINT({})".format(",".join("({} {})".format(y, x) for x, y in zip(xs, ys)))
    layer = memory_layer("MultiPoint", 2173, [(wkt, values)], fields)
    output = str(tmp_path / ("godla." + extension))
    result, feedback = run("arkusz:pointdesignation", {"INPUT": layer, "SCHEME": 0,
                                                       "SCALE": 500, "OUTPUT": output})
    out = open_layer(result["OUTPUT"])
    expected = ", ".join(dict.fromkeys(arkusz_module.sheet_of(xs, ys, 500, "1965", zone=3)))
    assert len(expected) > 32 and expected.count(",") == 2
    row = next(out.getFeatures())
    assert row[field] == expected
    for (name, _), value in zip(fields, values):
        if name != field:  # a field of another type keeps its values
            assert row[name] == value
    if warning:
        assert any(warning in w for w in feedback.warnings), feedback.warnings


def test_pointdesignation_reports_empty_geometries_as_empty(run):
    layer = memory_layer("Point", 2173,
                         [("POINT(3511601 5965251)", ["a"]), ("POINT EMPTY", ["b"])],
                         [("nazwa", QVariant.String)])
    result, feedback = run("arkusz:pointdesignation", {"INPUT": layer, "SCHEME": 0,
                                                       "SCALE": 500, "OUTPUT": "memory:"})
    rows = {f["nazwa"]: f["godlo"] for f in open_layer(result["OUTPUT"]).getFeatures()}
    assert rows["a"] == "343.441.254.2" and is_null(rows["b"])
    assert any("pustą geometrią (EMPTY): 1" in w for w in feedback.warnings)
    assert not any("poza siatką" in w for w in feedback.warnings)


# ---------------------------------------------------------------- overlap shares

@pytest.mark.parametrize("min_share,found", [
    (None, True),  # the default hides nothing
    (0.001, False),  # a share of the source sheet: every 1:500 sheet is 1/6 500 of it
], ids=["default", "0.001"])
def test_sheetoverlap_default_keeps_small_sheets(run, arkusz_module, min_share, found):
    parameters = {"DESIGNATIONS": "343.4", "SCHEME": 1, "SCALE": 500, "OUTPUT": "memory:"}
    if min_share is not None:
        parameters["MIN_SHARE"] = min_share
    if not found:
        with pytest.raises(QgsProcessingException) as refusal:
            run("arkusz:sheetoverlap", parameters)
        assert "w udziale co najmniej 0.001" in str(refusal.value)
        return
    result, _ = run("arkusz:sheetoverlap", parameters)
    expected = arkusz_module.overlap("343.4", "2000", 500)
    got = [(f["godlo"], f["udzial"]) for f in open_layer(result["OUTPUT"]).getFeatures()]
    assert [g for g, _ in got] == [s.designation for s, _ in expected]
    assert len(got) > 6000 and max(share for _, share in got) < 0.001


# ---------------------------------------------------------------- 1942 targets

@pytest.mark.parametrize("algorithm,parameters,epsg", [
    ("arkusz:transformlayer", {"TARGET": "1942:15"}, 3333),
    ("arkusz:transformlayer", {"TARGET": "1942-3:21"}, 3331),
    ("arkusz:transformlayer", {"TARGET": "krasovsky"}, 4179),
    ("arkusz:sheetoutlines", {"DESIGNATIONS": "7.209.22", "TARGET_CRS": "EPSG:3334"}, 3334),
    ("arkusz:sheetindex", {"EXTENT": "7508000,7524000,5965000,5975000 [EPSG:2178]",
                           "SCHEME": 1, "SCALE": 10000, "TARGET_CRS": "EPSG:3332"}, 3332),
], ids=["transform 1942:15", "transform 1942-3:21", "transform krasovsky",
        "outlines EPSG:3334", "index EPSG:3332"])
@pytest.mark.parametrize("extension", ["gpkg", "shp"])
def test_1942_targets_carry_their_crs(run, tmp_path, algorithm, parameters, epsg, extension):
    if algorithm == "arkusz:transformlayer":
        parameters = dict(parameters, INPUT=memory_layer("Point", 2180,
                                                         [("POINT(500000 500000)", [])]))
    output = str(tmp_path / ("wynik." + extension))
    result, feedback = run(algorithm, dict(parameters, OUTPUT=output))
    assert open_layer(result["OUTPUT"]).crs().authid() == "EPSG:{}".format(epsg)
    assert not any("bez układu" in w for w in feedback.warnings)
