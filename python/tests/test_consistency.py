"""The table every front end answers alike (consistency_cases.json), through
the module: sheets of points (the schemes' own planes named as sources,
grid lines, scales a scheme lacks), sheets by designation (and nonsense
designations of each scheme), points between systems (both engines, a
height through two paths, WGS84 geocentric coordinates, heights through
GUGiK's quasi-geoid and their refusals) and 1965 zones. The points between
systems go through the program too, which must print the module's numbers
to the last digit (and refuse what the module refuses), and the heights
through PROJ with the same grids where the table names its operation.

Each case names its question, its inputs as the program takes them (strings)
and the expected answer, or "refused": no answer, and a Polish reason that
holds the case's "reason" where it gives one.
"""

import json
import math
import os

import pytest

import arkusz

TABLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "consistency_cases.json")

with open(TABLE, encoding="utf-8") as _file:
    CASES = json.load(_file)["cases"]


def _numbers(text):
    return [float(value) for value in text.split()]


def _sheet_of(inputs):
    x, y = _numbers(inputs["point"])
    zone = int(inputs["zone"]) if "zone" in inputs else None
    designation = arkusz.sheet_of(
        x, y, int(inputs["scale"]), inputs["scheme"], zone=zone, source=inputs.get("from"),
        errcheck=True,
    )
    return {"designation": designation}


def _bounds(inputs):
    return arkusz.sheet_bounds(inputs["designation"], inputs.get("scheme")).record


def _steps(inputs):
    """(source, target, keywords) of each step: through "via" where named,
    the height systems' keywords on the first step's source and the last
    step's target."""
    systems = [inputs["from"]] + ([inputs["via"]] if "via" in inputs else []) + [inputs["to"]]
    steps = []
    for number, (source, target) in enumerate(zip(systems, systems[1:])):
        keywords = {"engine": inputs.get("engine", "extended")}
        if number == 0 and "from_height" in inputs:
            keywords["source_height"] = inputs["from_height"]
        if number == len(systems) - 2 and "to_height" in inputs:
            keywords["target_height"] = inputs["to_height"]
        steps.append((source, target, keywords))
    return steps


def _transform(inputs):
    values = _numbers(inputs["point"])
    point = tuple(values) if len(values) == 3 else (values[0], values[1], math.nan)
    for source, target, keywords in _steps(inputs):
        transformer = arkusz.Transformer(source, target, **keywords)
        point = transformer.transform(*point, errcheck=True)
    return {"point": list(point[: len(values)])}


def _of_another_system(inputs):
    """A point given in another system than the 1965 zones: its zone comes with
    the alternative."""
    return "from" in inputs and not inputs["from"].startswith("1965")


def _zone(inputs):
    x, y = _numbers(inputs["point"])
    if not _of_another_system(inputs):
        return {"zone": arkusz.zone_1965(x, y, source=inputs.get("from")) or None}
    zone, other = arkusz.zone_1965(x, y, source=inputs["from"], alternative=True)
    return {"zone": zone or None, "alternative": other or None}


QUESTIONS = {"sheet_of": _sheet_of, "bounds": _bounds, "transform": _transform, "zone": _zone}


def test_the_table_is_well_formed():
    ids = [case["id"] for case in CASES]
    assert len(ids) == len(set(ids))
    for case in CASES:
        assert case["question"] in QUESTIONS, case["id"]
        assert all(isinstance(value, str) for value in case["input"].values()), case["id"]
        assert case["expected"] == "refused" or isinstance(case["expected"], dict), case["id"]
    # Every question asked, and each one refused somewhere but the zone's.
    asked = {case["question"] for case in CASES}
    refused = {case["question"] for case in CASES if case["expected"] == "refused"}
    assert asked == set(QUESTIONS) and refused == {"sheet_of", "bounds", "transform"}


@pytest.mark.parametrize("case", CASES, ids=[case["id"] for case in CASES])
def test_the_module_answers_as_the_table(case):
    ask = QUESTIONS[case["question"]]
    expected = case["expected"]
    if expected == "refused":
        with pytest.raises(ValueError) as refusal:
            ask(case["input"])
        reason = str(refusal.value)
        assert reason and case.get("reason", "") in reason, reason
        return
    got = ask(case["input"])
    if case["question"] != "transform":
        assert got == expected
        return
    assert len(got["point"]) == len(expected["point"])
    for value, want, tolerance in zip(got["point"], expected["point"], expected["tolerance"]):
        assert abs(value - want) <= tolerance, (got["point"], expected["point"])


def test_the_geocentric_cases_hold_against_pyproj():
    pyproj = pytest.importorskip("pyproj")
    ellipsoid = "+a=6378137 +rf=298.2572236 +no_defs"
    oracle = pyproj.Transformer.from_crs(
        pyproj.CRS.from_proj4("+proj=longlat " + ellipsoid),
        pyproj.CRS.from_proj4("+proj=geocent +units=m " + ellipsoid),
        always_xy=True,
    )
    cases = [
        case for case in CASES
        if case["input"].get("to") == "wgs84-xyz" and case["input"]["from"] == "wgs84"
    ]
    assert cases
    for case in cases:
        lat, lon, h = _numbers(case["input"]["point"])
        for value, want in zip(oracle.transform(lon, lat, h), case["expected"]["point"]):
            assert abs(value - want) <= 1e-7, case["id"]


TRANSFORM_CASES = [case for case in CASES if case["question"] == "transform"]

# The program prints every coordinate with this many decimals: enough for
# the text to give back the very double.
PRECISION = 17

PROGRAM_OPTIONS = {"engine": "--engine", "source_height": "--from-height",
                   "target_height": "--to-height"}


@pytest.mark.parametrize("case", TRANSFORM_CASES, ids=[case["id"] for case in TRANSFORM_CASES])
def test_the_program_prints_the_modules_numbers(case, program):
    """Step by step (through "via" as well), the program's text of each
    coordinate is the module's value printed with the same decimals; what the
    module refuses the program refuses with the same reason."""
    inputs = case["input"]
    values = _numbers(inputs["point"])
    point = " ".join(inputs["point"].split())
    module_point = tuple(values) if len(values) == 3 else (values[0], values[1], math.nan)
    refused = case["expected"] == "refused"
    for source, target, keywords in _steps(inputs):
        options = ["--from", source, "--to", target, "--precision", str(PRECISION)]
        for keyword, value in keywords.items():
            options += [PROGRAM_OPTIONS[keyword], value]
        result = program("transform", *options, point)
        try:
            transformer = arkusz.Transformer(source, target, **keywords)
            module_point = transformer.transform(*module_point, errcheck=True)
        except ValueError as refusal:
            assert refused, refusal
            assert result.returncode != 0 and not result.stdout.strip(), result.stdout
            assert case.get("reason", "") in result.stderr, result.stderr
            assert case.get("reason", "") in str(refusal)
            return
        assert result.returncode == 0, result.stderr
        printed = result.stdout.rstrip("\n").split("\t")[: len(values)]
        assert printed == [f"{value:.{PRECISION}f}" for value in module_point[: len(values)]]
        point = " ".join(printed)
    assert not refused, "the module and the program gave a result"


ZONE_CASES = [case for case in CASES if case["question"] in ("zone", "sheet_of")
              and case["expected"] != "refused"]


@pytest.mark.parametrize("case", ZONE_CASES, ids=[case["id"] for case in ZONE_CASES])
def test_the_program_answers_zones_and_sheets_as_the_table(case, program):
    """arkusz zone (with druga_strefa for a point of another system) and
    arkusz sheet give the table's answers; a point that two zones' areas hold
    gets the program's warning."""
    inputs = case["input"]
    point = " ".join(inputs["point"].split())
    options = ["--from", inputs["from"]] if "from" in inputs else []
    if case["question"] == "zone":
        result = program("zone", *options, point)
        fields = result.stdout.rstrip("\n").split("\t")[2:]
        got = {"zone": int(fields[0]) if fields[0] else None}
        if _of_another_system(inputs):
            got["alternative"] = int(fields[1]) if fields[1] else None
    else:
        options += ["--system", inputs["scheme"], "--scale", inputs["scale"]]
        if "zone" in inputs:
            options += ["--zone", inputs["zone"]]
        result = program("sheet", *options, point)
        got = {"designation": result.stdout.rstrip("\n").split("\t")[-1]}
    assert result.returncode == 0, result.stderr
    assert got == case["expected"]
    two = case["question"] == "zone" and (got.get("alternative") is not None)
    if two:
        assert "dwóch stref układu 1965" in result.stderr, result.stderr


PROJ_CASES = [case for case in CASES if "proj" in case]


@pytest.mark.parametrize("case", PROJ_CASES, ids=[case["id"] for case in PROJ_CASES])
def test_the_height_cases_hold_against_proj(case):
    """PROJ with GUGiK's GeoTIFFs (data/heights) gives the table's heights
    within 0.1 mm: the EPSG operations of the 2011 models, vgridshift on the
    2021 grid."""
    pyproj = pytest.importorskip("pyproj")
    grids = os.path.join(os.path.dirname(TABLE), os.pardir, os.pardir, "data", "heights")
    if not os.path.isdir(grids):
        pytest.skip("brak katalogu data/heights z siatkami GeoTIFF")
    pyproj.datadir.append_data_dir(os.path.abspath(grids))
    pyproj.network.set_network_enabled(False)
    operation = case["proj"]
    if "pipeline" in operation:
        oracle = pyproj.Transformer.from_pipeline(operation["pipeline"])
        lat, lon, h = _numbers(case["input"]["point"])
        got = oracle.transform(lat, lon, h)[2]
    else:
        oracle = pyproj.Transformer.from_crs(operation["from"], operation["to"], always_xy=True)
        lat, lon, h = _numbers(case["input"]["point"])
        got = oracle.transform(lon, lat, h)[2]
    assert abs(got - case["expected"]["point"][2]) <= 1e-4, got
