"""arkusz:transformlayer through processing.run: vertices as the module and the
program transform them, edges within 1 cm of their true image, attributes
and heights kept, refusals."""

import os
import re

import numpy
import pytest
from helpers import CollectingFeedback, memory_layer, open_layer, run_cli, save_gpkg
from qgis.core import QgsGeometry, QgsPointXY, QgsProcessingException, QgsWkbTypes
from qgis.PyQt.QtCore import QVariant

# The outline is checked at this many points along every source edge.
SAMPLES_PER_EDGE = 16
# 1 cm, the promise, and a little for the reading of the densified polyline.
TOLERANCE = 0.0101

# A 1965 zone 3 polygon with 20 km edges and a hole, X first as in arkusz:
# (X, Y) pairs; the layer takes (Y, X).
OUTER_1965 = [(5950000, 3500000), (5950000, 3520000), (5970000, 3520000), (5970000, 3500000)]
HOLE_1965 = [(5955000, 3505000), (5960000, 3505000), (5960000, 3510000)]


def ring_wkt(pairs):
    closed = pairs + pairs[:1]
    return "({})".format(",".join("{} {}".format(y, x) for x, y in closed))


def lines_of(geometry):
    """Every linear part of a geometry as a list of (x, y)."""
    result = []
    abstract = geometry.constGet()
    parts = [abstract.geometryN(i) for i in range(abstract.numGeometries())] \
        if hasattr(abstract, "numGeometries") else [abstract]
    for part in parts:
        if hasattr(part, "exteriorRing"):
            rings = [part.exteriorRing()] + [part.interiorRing(i)
                                              for i in range(part.numInteriorRings())]
        else:
            rings = [part]
        result.extend([[(p.x(), p.y()) for p in ring.points()] for ring in rings])
    return result


def true_image_within_tolerance(arkusz, source, target, source_line, output_line, geodetic):
    """Largest distance (metres) of the module's image of points along the source
    edges from the output polyline."""
    transformer = arkusz.Transformer(source, target)
    polyline = QgsGeometry.fromPolylineXY([QgsPointXY(x, y) for x, y in output_line])
    worst = 0.0
    for (x0, y0), (x1, y1) in zip(source_line, source_line[1:]):
        t = numpy.linspace(0, 1, SAMPLES_PER_EDGE + 1)
        xs, ys = x0 + t * (x1 - x0), y0 + t * (y1 - y0)
        tx, ty = transformer.transform(ys, xs)  # X (northing or latitude) first
        for north, east in zip(tx, ty):
            distance = polyline.distance(QgsGeometry.fromPointXY(QgsPointXY(east, north)))
            if geodetic:  # degrees to metres on the ground, as the plugin measures
                distance *= 111320.0 * numpy.cos(numpy.radians(north))
            worst = max(worst, distance)
    return worst


@pytest.mark.parametrize("source_epsg,source,target,target_epsg,wkt", [
    (2173, "1965:3", "2000:6", 2177,
     "POLYGON({},{})".format(ring_wkt(OUTER_1965), ring_wkt(HOLE_1965))),
    (4326, "wgs84", "1992", 2180,
     "LINESTRING(17.0 50.0, 19.5 50.2, 19.6 52.9)"),
    (2180, "1992", "wgs84", 4326,
     "MULTILINESTRING((500000 300000, 700000 500000),(400000 400000, 420000 400000))"),
], ids=["1965:3 polygon with a hole to 2000:6", "WGS84 line to 1992", "1992 lines to WGS84"])
def test_transformlayer_edges_within_1_cm(run, arkusz_module, tmp_path, source_epsg, source,
                                          target, target_epsg, wkt):
    kind = QgsWkbTypes.displayString(QgsGeometry.fromWkt(wkt).wkbType())
    layer = memory_layer(kind, source_epsg, [(wkt, ["a", 1])],
                         [("nazwa", QVariant.String), ("numer", QVariant.Int)])
    gpkg = save_gpkg(layer, str(tmp_path / "wejscie.gpkg"))
    result, _ = run("arkusz:transformlayer", {"INPUT": gpkg, "TARGET": target,
                                              "OUTPUT": str(tmp_path / "wynik.gpkg")})
    out = open_layer(result["OUTPUT"])
    assert out.crs().authid() == "EPSG:{}".format(target_epsg)
    (feature,) = list(out.getFeatures())
    assert (feature["nazwa"], feature["numer"]) == ("a", 1)
    source_lines = lines_of(QgsGeometry.fromWkt(wkt))
    output_lines = lines_of(feature.geometry())
    assert len(source_lines) == len(output_lines)
    transformer = arkusz_module.Transformer(source, target)
    for source_line, output_line in zip(source_lines, output_lines):
        # Every source vertex is in the output as the module transforms it.
        xs = numpy.array([p[1] for p in source_line])
        ys = numpy.array([p[0] for p in source_line])
        tx, ty = transformer.transform(xs, ys)
        output_set = set(output_line)
        assert all((e, n) in output_set for n, e in zip(tx, ty))
        # Densified: more vertices than the source, within 1 cm of the true edges.
        assert len(output_line) > len(source_line)
        worst = true_image_within_tolerance(arkusz_module, source, target, source_line,
                                            output_line, target == "wgs84")
        # Geodetic results are unrounded degrees: the same promise on the ground.
        assert worst <= TOLERANCE


def test_transformlayer_points_and_heights_as_the_program(run, arkusz_module, cli, tmp_path):
    # The program's worked example: P1 212.40 m in zone 3 keeps its normal height in 2000:6.
    layer = memory_layer("PointZ", 2173, [("POINT Z(3511601 5965251 212.40)", ["P1"]),
                                          ("POINT Z(3520000 5972000 0)", ["P2"])],
                         [("id", QVariant.String)])
    result, _ = run("arkusz:transformlayer", {"INPUT": layer, "SOURCE": "1965:3",
                                              "TARGET": "EPSG:2177", "OUTPUT": "memory:"})
    out = open_layer(result["OUTPUT"])
    assert QgsWkbTypes.hasZ(out.wkbType())
    got = {f["id"]: f.geometry().constGet() for f in out.getFeatures()}
    program = run_cli(cli, "transform", "--from", "1965:3", "--to", "2000:6", "--precision", "6",
                      input_text="5965251 3511601 212.40\n5972000 3520000 0\n")
    assert program.returncode == 0, program.stderr
    for name, line in zip(("P1", "P2"), program.stdout.splitlines()):
        x, y, h = (float(v) for v in line.split()[:3])
        point = got[name]
        assert (point.y(), point.x(), point.z()) == pytest.approx((x, y, h), abs=1e-6)
    assert got["P1"].z() == pytest.approx(212.4, abs=0.0005)


def test_transformlayer_refine_choice_moves_1965_points(run):
    layer = memory_layer("Point", 2173, [("POINT(3511601 5965251)", [])])
    positions = []
    for refine in (1, 2):
        result, _ = run("arkusz:transformlayer", {"INPUT": layer, "TARGET": "1992",
                                                  "REFINE": refine, "OUTPUT": "memory:"})
        (feature,) = list(open_layer(result["OUTPUT"]).getFeatures())
        positions.append(feature.geometry().asPoint())
    # The refinement is a smooth correction of up to some decimetres.
    assert 0 < positions[0].distance(positions[1]) < 1


@pytest.mark.parametrize("epsg,parameters,message", [
    (3857, {"TARGET": "1992"}, "EPSG:3857"),
    (2180, {"SOURCE": "2000:6", "TARGET": "wgs84"}, "EPSG:2180"),
    (2180, {"TARGET": "2000"}, "podaj strefę układu 2000"),
    (2180, {"SOURCE": "2000", "TARGET": "1992"}, "podaj strefę układu 2000"),
    (2180, {"TARGET": "1942:18"}, "1942-3:18"),
    (2180, {"TARGET": "wgs84-xyz"}, "geocentryczny"),
    (2180, {"TARGET": "1965:9"}, "1965:9"),
    (2178, {"SOURCE": "2000:7+kron86", "SOURCE_HEIGHT": "evrf2007", "TARGET": "1992"},
     "Układ źródłowy (SOURCE) „2000:7+kron86” już nazywa układ wysokości (kron86); nie "
     "podawaj go też w SOURCE_HEIGHT"),
    (2180, {"TARGET": "9656", "TARGET_HEIGHT": "ellipsoidal"},
     "już nazywa układ wysokości (kron86); nie podawaj go też w TARGET_HEIGHT"),
    (2180, {"TARGET": "1992", "TARGET_HEIGHT": "kron68"},
     'TARGET_HEIGHT: nieznany układ wysokości "kron68"'),
    (2180, {"TARGET": "wgs84-xyz+ellipsoidal"}, "układ geocentryczny wgs84-xyz nie ma układu "
     "wysokości"),
    (9657, {"SOURCE_HEIGHT": "kron86", "TARGET": "1992"},
     "Warstwa ma układ EPSG:9657 z wysokościami evrf2007, a układ wysokości źródłowy to "
     "kron86"),
    (2180, {"SOURCE_HEIGHT": "none", "TARGET": "1992", "TARGET_HEIGHT": "kron86"},
     "none -> kron86"),
], ids=["foreign CRS", "source other than the layer's", "2000 without zone",
        "2000 source without zone", "1942:18", "geocentric", "unknown system",
        "source height twice", "target height twice", "unknown height system",
        "height system on geocentric", "height other than the layer's", "none against kron86"])
def test_transformlayer_refusals(run, tmp_path, epsg, parameters, message):
    layer = memory_layer("Point", epsg, [("POINT(500000 400000)", [])])
    output = str(tmp_path / "nic.gpkg")
    feedback = CollectingFeedback()
    with pytest.raises(QgsProcessingException):
        run("arkusz:transformlayer", dict(parameters, INPUT=layer, OUTPUT=output), feedback)
    assert any(message in error for error in feedback.errors), feedback.errors
    if epsg == 3857:
        assert "EPSG:2180" in feedback.errors[0]  # names what it takes
    assert not os.path.exists(output)


def test_transformlayer_skips_a_feature_that_fails_and_keeps_the_rest(run):
    # 1965 zone 1 with Refine refuses a point some 460 km from its origin.
    layer = memory_layer("Point", 3120, [("POINT(5067575 5645350)", ["daleko"]),
                                         ("POINT(4638303 5464251)", ["blisko"])],
                         [("id", QVariant.String)])
    result, feedback = run("arkusz:transformlayer", {"INPUT": layer, "TARGET": "wgs84",
                                                     "REFINE": 1, "OUTPUT": "memory:"})
    out = open_layer(result["OUTPUT"])
    assert [f["id"] for f in out.getFeatures()] == ["blisko"]
    assert len(feedback.errors) == 1 and "fid" in feedback.errors[0]
    # The module's reason on this pair, naming the zone.
    assert "punkt poza obszarem strefy 1 układu 1965" in feedback.errors[0]


def test_transformlayer_refine_beyond_gives_the_projection_with_a_warning(run, arkusz_module):
    """Zosin (218 km from zone 1's origin): skipped by default; REFINE_BEYOND
    gives the module's refine_beyond="projection" point (the --no-refine
    numbers) and says so with its accuracy in the log; a point inside keeps
    the refined result."""
    layer = memory_layer("Point", 4326, [("POINT(24.14 50.87)", ["Zosin"]),
                                         ("POINT(21.0 50.5)", ["blisko"])],
                         [("id", QVariant.String)])
    result, feedback = run("arkusz:transformlayer", {"INPUT": layer, "TARGET": "1965:1",
                                                     "OUTPUT": "memory:"})
    assert [f["id"] for f in open_layer(result["OUTPUT"]).getFeatures()] == ["blisko"]
    result, feedback = run("arkusz:transformlayer", {"INPUT": layer, "TARGET": "1965:1",
                                                     "REFINE_BEYOND": True, "OUTPUT": "memory:"})
    points = {f["id"]: f.geometry().asPoint() for f in open_layer(result["OUTPUT"]).getFeatures()}
    far = arkusz_module.Transformer("wgs84", "1965:1", refine=False).transform(50.87, 24.14)
    near = arkusz_module.Transformer("wgs84", "1965:1").transform(50.5, 21.0)
    assert (points["Zosin"].y(), points["Zosin"].x()) == pytest.approx(far, abs=1e-6)
    assert (points["blisko"].y(), points["blisko"].x()) == pytest.approx(near, abs=1e-6)
    warnings = [w for w in feedback.warnings if "bez tablic poprawek" in w]
    assert len(warnings) == 1 and ": 1;" in warnings[0] and "0,1 m" in warnings[0]
    assert not feedback.errors


@pytest.mark.parametrize("wkt,epsg,target,most_vertices", [
    # Across 160 degrees of longitude into a 6-degree zone: a bounded line
    # (it used to ask for 340 million pieces and end in a MemoryError).
    ("LINESTRING(-60 52, 100 52)", 4326, "1942-6:21", (1 << 16) + 1),
    # 1.4 km across Greenwich into the 1942 datum: a short line stays short
    # (longitudes on both sides of 0 are no longer a turn apart).
    ("LINESTRING(-0.01 51.48, 0.01 51.48)", 4326, "krasovsky", 10),
    ("LINESTRING(-74.01 40.7, -73.99 40.7)", 4326, "krasovsky", 10),
])
def test_transformlayer_far_and_western_lines(run, wkt, epsg, target, most_vertices):
    layer = memory_layer("LineString", epsg, [(wkt, ["linia"]), ("LINESTRING(20 52, 20.1 52)",
                                                                 ["w Polsce"])],
                         [("id", QVariant.String)])
    result, feedback = run("arkusz:transformlayer", {"INPUT": layer, "TARGET": target,
                                                     "OUTPUT": "memory:"})
    out = {f["id"]: f.geometry() for f in open_layer(result["OUTPUT"]).getFeatures()}
    assert set(out) == {"linia", "w Polsce"} and not feedback.errors
    line = lines_of(out["linia"])[0]
    assert len(line) <= most_vertices
    if target == "krasovsky":  # west stays west, within metres of the source
        source = QgsGeometry.fromWkt(wkt).asPolyline()
        assert abs(line[0][0] - source[0].x()) < 0.01
        assert abs(line[-1][0] - source[-1].x()) < 0.01


class _Bending:
    """A stand-in transformer whose image of a straight edge bends without end."""
    source_kind = target_kind = "plane"

    def transform(self, x, y, return_status=True):
        x = numpy.asarray(x, dtype=float)
        return x * x * 1e6, numpy.asarray(y, dtype=float), numpy.zeros(len(x), dtype=int)


def test_an_edge_that_needs_too_many_pieces_fails_as_a_point_would(qgis_app):
    from arkusz_qgis.algorithms.densify import LineTransformer, PointFailed
    with pytest.raises(PointFailed) as failure:
        LineTransformer(_Bending()).line([0.0, 1.0], [0.0, 1e6])
    x, y, reason = failure.value.args
    assert (x, y) == (0.0, 0.0) and "podziel ją" in reason


def test_transformlayer_empty_layer_gives_an_empty_layer(run):
    empty = memory_layer("LineString", 2180, [])
    result, _ = run("arkusz:transformlayer", {"INPUT": empty, "TARGET": "2000:7",
                                              "OUTPUT": "memory:"})
    out = open_layer(result["OUTPUT"])
    assert out.featureCount() == 0 and out.crs().authid() == "EPSG:2178"


def test_transformlayer_names_the_systems_the_module_knows(qgis_app, arkusz_module):
    from qgis.core import QgsApplication

    help_text = QgsApplication.processingRegistry().algorithmById(
        "arkusz:transformlayer").shortHelpString()
    for retired in ("1942:18", "1942:24", "1942:15|18|21|24"):
        assert retired not in help_text
    names = {"{}:{}".format(head, number)
             for head, numbers in re.findall(r"\b(1942-[36]|1942|1965|2000):(\d+(?:\|\d+)*)",
                                             help_text)
             for number in numbers.split("|")}
    assert {"1942-3:18", "1942-3:24", "1942-6:15", "1942-6:21", "2000:6"} <= names
    for name in names:
        arkusz_module.system_info(name)  # raises for a name the module does not know


def _epsg_codes(text):
    """Every EPSG code of a text: "EPSG:3120 i 2172–2175", "EPSG:3329..3332", lists."""
    codes = set()
    for group in re.findall(r"EPSG:([\d.,–\s]+(?:i\s+[\d.,–]+)?)", text):
        for part in re.split(r",|\bi\b", group):
            bounds = [int(b) for b in re.split(r"\.\.|–", part.strip()) if b.strip()]
            if bounds:
                codes.update(range(bounds[0], bounds[-1] + 1))
    return codes


def test_the_accepted_codes_are_the_modules(arkusz_module):
    from arkusz_qgis.algorithms.common import ACCEPTED_CRS_TEXT

    accepted = _epsg_codes(ACCEPTED_CRS_TEXT)
    known = {code for code in _epsg_codes(arkusz_module.SYSTEM_HELP)
             if arkusz_module.system_info(code).kind != "geocentric"}
    assert accepted == known and 3331 in accepted and 4978 not in accepted
    for code in accepted:
        assert arkusz_module.system_info("EPSG:{}".format(code)).epsg == code


def test_transformlayer_from_a_1942_strip_as_the_module(run, arkusz_module):
    x, y = arkusz_module.Transformer("wgs84", "1942-3:21").transform(52.2297, 21.0122)
    layer = memory_layer("PointZ", 3331, [("POINT Z({!r} {!r} 100)".format(y, x), ["a"])],
                         [("id", QVariant.String)])
    result, _ = run("arkusz:transformlayer", {"INPUT": layer, "TARGET": "1992",
                                              "OUTPUT": "memory:"})
    out = open_layer(result["OUTPUT"])
    assert out.crs().authid() == "EPSG:2180"
    (feature,) = list(out.getFeatures())
    point = feature.geometry().constGet()
    ex, ey, eh = arkusz_module.Transformer("1942-3:21", "1992").transform(x, y, 100.0)
    assert (point.y(), point.x(), point.z()) == (ex, ey, eh) and eh == 100.0


# A benchmark in Warsaw (docs/heights.md) and a point off Władysławowo,
# north of the 2011 grids.
W1 = "21.0122 52.2297"
OFF_THE_COAST = "18.4 54.95"


@pytest.mark.parametrize("epsg,wkt,parameters,options,crs", [
    # A 2000 zone 7 layer with EVRF2007 heights into 1992 with KRON86 heights:
    # by the height parameters and by compound names.
    (2178, "POINT Z(7501000 5789000 100)",
     {"SOURCE_HEIGHT": "evrf2007", "TARGET": "1992", "TARGET_HEIGHT": "kron86"},
     ["--from", "2000:7", "--from-height", "evrf2007", "--to", "1992", "--to-height", "kron86"],
     "EPSG:2180"),
    (2178, "POINT Z(7501000 5789000 100)",
     {"SOURCE": "2000:7+evrf2007", "TARGET": "1992+kron86"},
     ["--from", "2000:7+evrf2007", "--to", "1992+kron86"], "EPSG:2180"),
    # The layer's compound CRS gives its height system; EPSG names the result's.
    (9657, "POINT Z({} 108.97)".format(W1), {"TARGET": "wgs84", "TARGET_HEIGHT": "ellipsoidal"},
     ["--from", "9657", "--to", "4979"], "EPSG:4979"),
    (4979, "POINT Z({} 140)".format(W1), {"TARGET": "9656"}, ["--from", "4979", "--to", "9656"],
     "EPSG:9656"),
    # A line: its vertices and the points that densify it take their heights.
    (9657, "LINESTRING Z(21.0122 52.2297 100, 21.1 52.3 120)",
     {"TARGET": "2000:7", "TARGET_HEIGHT": "ellipsoidal"},
     ["--from", "9657", "--to", "2000:7+ellipsoidal"], "EPSG:2178"),
], ids=["2000:7 evrf2007 to 1992 kron86", "by compound names", "a 9657 layer to 4979",
        "a 4979 layer to 9656", "a line"])
def test_transformlayer_converts_heights_as_the_program(run, cli, epsg, wkt, parameters,
                                                        options, crs):
    kind = wkt.split("(")[0].replace(" ", "")
    layer = memory_layer(kind, epsg, [(wkt, ["A"])], [("id", QVariant.String)])
    result, feedback = run("arkusz:transformlayer", dict(parameters, INPUT=layer,
                                                         OUTPUT="memory:"))
    out = open_layer(result["OUTPUT"])
    assert out.crs().authid() == crs
    assert QgsWkbTypes.hasZ(out.wkbType())
    (feature,) = list(out.getFeatures())
    vertices = list(feature.geometry().vertices())
    text = "".join("{} {} {}\n".format(v.y(), v.x(), v.z()) for v in [
        layer.getFeature(1).geometry().vertexAt(0)])
    program = run_cli(cli, "transform", *options, "--precision", "9", input_text=text)
    assert program.returncode == 0, program.stderr
    x, y, h = (float(v) for v in program.stdout.split()[:3])
    first = vertices[0]
    assert (first.y(), first.x(), first.z()) == pytest.approx((x, y, h), abs=1e-8)
    # A normal height differs from the ellipsoidal one by some 30 m in Poland.
    assert all(abs(v.z() - 110) < 45 for v in vertices)
    assert any("Wysokości (Z)" in info for info in feedback.infos), feedback.infos


def test_transformlayer_skips_a_point_outside_the_grid_naming_it(run):
    layer = memory_layer("PointZ", 9657, [("POINT Z({} 100)".format(OFF_THE_COAST), ["morze"]),
                                          ("POINT Z({} 100)".format(W1), ["W1"])],
                         [("id", QVariant.String)])
    result, feedback = run("arkusz:transformlayer", {"INPUT": layer, "TARGET": "9656",
                                                     "OUTPUT": "memory:"})
    out = open_layer(result["OUTPUT"])
    assert [f["id"] for f in out.getFeatures()] == ["W1"]
    assert len(feedback.errors) == 1 and "fid" in feedback.errors[0]
    assert ("punkt poza siatką modelu quasi-geoidy PL-geoid-2011 (PL-EVRF2007-NH) i "
            "PL-geoid-2011 (PL-KRON86-NH)") in feedback.errors[0]
    assert any("Pominięte obiekty: 1 z 2" in w for w in feedback.warnings)


@pytest.mark.parametrize("kind,wkt,target,noted", [
    ("PointZ", "POINT Z(3511601 5965251 212.4)", "krasovsky", True),
    ("Point", "POINT(3511601 5965251)", "krasovsky", False),
    ("PointZ", "POINT Z(3511601 5965251 212.4)", "wgs84", False),
])
def test_transformlayer_tells_the_rule_without_height_systems(run, kind, wkt, target, noted):
    layer = memory_layer(kind, 2173, [(wkt, [])])
    _, feedback = run("arkusz:transformlayer", {"INPUT": layer, "TARGET": target,
                                                "OUTPUT": "memory:"})
    notes = [info for info in feedback.infos if "nie nazwano układu wysokości" in info]
    assert len(notes) == (1 if noted else 0), feedback.infos
    if noted:
        assert "SOURCE_HEIGHT i TARGET_HEIGHT" in notes[0]


class _CancelInTheModule(CollectingFeedback):
    """Answers "cancel" only when the module asks (from Transformer.transform),
    so the run can stop nowhere else."""

    def isCanceled(self):  # noqa: N802 (QGIS's name)
        import sys

        return sys._getframe(1).f_code.co_name == "transform"


def test_transformlayer_passes_qgis_cancel_to_the_module(run):
    layer = memory_layer("PointZ", 2178, [("POINT Z(7501000 5789000 100)", [])])
    feedback = _CancelInTheModule()
    with pytest.raises(QgsProcessingException):
        run("arkusz:transformlayer", {"INPUT": layer, "SOURCE_HEIGHT": "evrf2007",
                                      "TARGET": "1992", "OUTPUT": "memory:"}, feedback)
    assert feedback.errors == ["Przerwano na żądanie; nic nie zapisano."]
