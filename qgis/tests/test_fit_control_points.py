"""arkusz:fitcontrolpoints and transformlayer's FIT through processing.run:
a fit from two point layers is arkusz.fit on the same points (report, file),
suspect points hold the file back unless accepted, bad fields and foreign
CRSs are refused in Polish, and transformlayer with the fit file gives the
module's coordinates."""

import numpy
import pytest
from helpers import memory_layer, open_layer
from qgis.core import QgsProcessingException
from qgis.PyQt.QtCore import QVariant

# Ten control points of a local grid in 1965 zone 3 (X northing, Y easting)
# and their 2000:6 positions: a similarity with centimetre noise.
SOURCE = numpy.array([
    (5965251.12, 3511601.34), (5968874.56, 3515422.87), (5961102.33, 3517010.45),
    (5959455.91, 3508122.68), (5966510.00, 3509750.00), (5963020.47, 3513388.19),
    (5967702.80, 3512240.66), (5960871.14, 3514560.03), (5964488.25, 3516205.72),
    (5962233.69, 3510044.51),
])
NAMES = ["P{}".format(i + 1) for i in range(len(SOURCE))]
NOISE = numpy.random.default_rng(7).normal(0, 0.01, SOURCE.shape)


def targets(arkusz, planted=0.0):
    """The points' 2000:6 positions through the program's formulas, moved by
    some centimetres; P5 by `planted` metres more in X."""
    x, y = arkusz.Transformer("1965:3", "2000:6").transform(SOURCE[:, 0], SOURCE[:, 1])
    points = numpy.column_stack((x + 0.1, y - 0.05)) + NOISE
    points[4, 0] += planted
    return points


def point_layer(epsg, points, names, field="nazwa", kind=QVariant.String):
    return memory_layer("Point", epsg, [
        ("POINT({!r} {!r})".format(y, x), [name]) for name, (x, y) in zip(names, points)
    ], [(field, kind)])


def parameters(source, target, tmp_path, **more):
    values = {
        "SOURCE": source, "SOURCE_FIELD": "nazwa", "TARGET": target, "TARGET_FIELD": "nazwa",
        "OUTPUT": str(tmp_path / "lokalna.fit"), "REPORT": str(tmp_path / "raport.txt"),
    }
    values.update(more)
    return values


def test_a_fit_of_two_layers_is_the_modules(run, arkusz_module, tmp_path):
    arkusz = arkusz_module
    goal = targets(arkusz)
    # The target layer in another order, with a point of its own and one
    # name given twice: matched by name, the rest reported and left out.
    order = list(reversed(range(10)))
    target = point_layer(2177, [goal[i] for i in order] + [(5900000.0, 6440000.0)] * 3,
                         [NAMES[i] for i in order] + ["X1", "X2", "X2"])
    result, feedback = run("arkusz:fitcontrolpoints", parameters(
        point_layer(2172 + 1, SOURCE, NAMES), target, tmp_path,
        RESIDUALS=str(tmp_path / "odchylki.gpkg")))
    module = arkusz.fit(SOURCE, goal, names=NAMES, source_system="1965:3",
                        target_system="2000:6")
    assert (tmp_path / "raport.txt").read_text(encoding="utf-8") == module.report()
    assert (tmp_path / "lokalna.fit").read_text(encoding="utf-8") == \
        module.transformation.to_text()
    assert result["OUTPUT"] == str(tmp_path / "lokalna.fit")
    log = " ".join(feedback.errors)
    assert "„X1” nie ma pary" in log and "„X2” powtarza się (2 razy)" in log
    residuals = {f["nazwa"]: f for f in open_layer(result["RESIDUALS"]).getFeatures()}
    assert set(residuals) == set(NAMES)
    assert residuals["P3"]["vx"] == module.vx[2] and residuals["P3"]["stan"] == "w dopasowaniu"


def test_suspects_hold_the_file_back_unless_accepted(run, arkusz_module, tmp_path):
    arkusz = arkusz_module
    goal = targets(arkusz, planted=0.5)
    source, target = point_layer(2173, SOURCE, NAMES), point_layer(2177, goal, NAMES)
    (tmp_path / "lokalna.fit").write_bytes(b"stara\n")
    with pytest.raises(QgsProcessingException) as held:
        run("arkusz:fitcontrolpoints", parameters(source, target, tmp_path))
    assert "punkty podejrzane (P5)" in str(held.value)
    assert (tmp_path / "lokalna.fit").read_bytes() == b"stara\n"
    assert "podejrzany" in (tmp_path / "raport.txt").read_text(encoding="utf-8")

    for more, names in (({"ACCEPT_SUSPECTS": True}, {}),
                        ({"EXCLUDE": " P5 "}, {"exclude": ["P5"]}),
                        ({"SEARCH_GROSS_ERRORS": True}, {"search_gross_errors": True})):
        run("arkusz:fitcontrolpoints", parameters(source, target, tmp_path, **more))
        module = arkusz.fit(SOURCE, goal, names=NAMES, source_system="1965:3",
                            target_system="2000:6",
                            accept_suspects="ACCEPT_SUSPECTS" in more, **names)
        assert (tmp_path / "lokalna.fit").read_text(encoding="utf-8") == \
            module.transformation.to_text()


@pytest.mark.parametrize("change,message", [
    ({"SOURCE_FIELD": "brak"}, "nie ma pola „brak”"),
    ({"EXCLUDE": "P99"}, 'nie ma punktu dostosowania o nazwie "P99"'),
    ({"SOURCE": "foreign"}, "EPSG:3857: dopasowanie działa na współrzędnych płaskich"),
    ({"TARGET": "wgs84"}, "EPSG:4326: dopasowanie działa na współrzędnych płaskich"),
    ({"TARGET": "two"}, "za mało"),
    ({"TARGET": "nothing"}, "Żadna nazwa punktu nie występuje w obu warstwach"),
])
def test_refusals_are_polish_and_write_nothing(run, arkusz_module, tmp_path, change, message):
    goal = targets(arkusz_module)
    layers = {
        "foreign": point_layer(3857, SOURCE, NAMES),
        "wgs84": point_layer(4326, [(52.0, 19.0)] * 10, NAMES),
        "two": point_layer(2177, goal[:1], NAMES[:1]),
        "nothing": point_layer(2177, goal, ["Q{}".format(i) for i in range(10)]),
    }
    values = parameters(point_layer(2173, SOURCE, NAMES), point_layer(2177, goal, NAMES),
                        tmp_path)
    values.update({k: layers.get(v, v) for k, v in change.items()})
    with pytest.raises(QgsProcessingException) as refused:
        run("arkusz:fitcontrolpoints", values)
    assert message in str(refused.value)
    assert not (tmp_path / "lokalna.fit").exists()


def test_transformlayer_applies_the_fit_file(run, arkusz_module, tmp_path):
    arkusz = arkusz_module
    goal = targets(arkusz)
    fitted = arkusz.fit(SOURCE, goal, names=NAMES, source_system="1965:3",
                        target_system="2000:6")
    fitted.transformation.save(tmp_path / "lokalna.fit")
    points = SOURCE + numpy.array([150.0, -220.0])
    layer = point_layer(2173, points, NAMES, field="id")
    result, feedback = run("arkusz:transformlayer", {
        "INPUT": layer, "FIT": str(tmp_path / "lokalna.fit"), "OUTPUT": "TEMPORARY_OUTPUT"})
    out = open_layer(result["OUTPUT"])
    assert out.crs().authid() == "EPSG:2177"
    x, y = fitted.transformation.transform(points[:, 0], points[:, 1])
    got = {f["id"]: f.geometry().asPoint() for f in out.getFeatures()}
    for i, name in enumerate(NAMES):
        assert (got[name].y(), got[name].x()) == (x[i], y[i])

    # A layer in another system than the step's source is refused.
    with pytest.raises(QgsProcessingException) as refused:
        run("arkusz:transformlayer", {
            "INPUT": point_layer(2177, goal, NAMES), "FIT": str(tmp_path / "lokalna.fit"),
            "OUTPUT": "TEMPORARY_OUTPUT"})
    assert "zaczyna się krokiem globalnym z 1965:3" in str(refused.value)
    # A file changed by hand is refused, naming it.
    text = (tmp_path / "lokalna.fit").read_bytes()
    (tmp_path / "zmieniona.fit").write_bytes(text[:-5])
    with pytest.raises(QgsProcessingException) as changed:
        run("arkusz:transformlayer", {
            "INPUT": layer, "FIT": str(tmp_path / "zmieniona.fit"),
            "OUTPUT": "TEMPORARY_OUTPUT"})
    assert "zmieniona.fit" in str(changed.value)
