"""The table every front end answers alike (consistency_cases.json), through
the module: sheets of points (the schemes' own planes named as sources,
grid lines, scales a scheme lacks), sheets by designation (and nonsense
designations of each scheme), points between systems (both engines, a
height through two paths, WGS84 geocentric coordinates) and 1965 zones.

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


def _transform(inputs):
    values = _numbers(inputs["point"])
    point = tuple(values) if len(values) == 3 else (values[0], values[1], math.nan)
    systems = [inputs["from"]] + ([inputs["via"]] if "via" in inputs else []) + [inputs["to"]]
    for source, target in zip(systems, systems[1:]):
        transformer = arkusz.Transformer(source, target, engine=inputs.get("engine", "extended"))
        point = transformer.transform(*point, errcheck=True)
    return {"point": list(point[: len(values)])}


def _zone(inputs):
    x, y = _numbers(inputs["point"])
    zone = arkusz.zone_1965(x, y, source=inputs.get("from"))
    return {"zone": zone or None}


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
    cases = [case for case in CASES if case["input"].get("to") == "wgs84-xyz"]
    assert cases
    for case in cases:
        lat, lon, h = _numbers(case["input"]["point"])
        for value, want in zip(oracle.transform(lon, lat, h), case["expected"]["point"]):
            assert abs(value - want) <= 1e-7, case["id"]
