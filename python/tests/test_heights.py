"""Height systems in the module: their names and compound names, what a
Transformer takes and refuses, points outside a grid or on its empty cells,
the horizontal result untouched, the note of the rule without height
systems, and GUGiK's grids found in the package without configuration."""

import os
import shutil
import subprocess
import sys

import numpy
import pytest

import arkusz

# A benchmark in Warsaw: its ellipsoidal height and its normal heights
# (the values of docs/heights.md, which PROJ gives with the same grids).
W1 = (52.2297, 21.0122)
W1_ELLIPSOIDAL = 140.0
W1_EVRF2007 = 108.97026941947938  # PL-geoid-2021
W1_KRON86 = 108.81438993759156  # PL-geoid-2011


@pytest.mark.parametrize("name,canonical,epsg", [
    ("none", "none", None),
    ("Ellipsoidal", "ellipsoidal", None),
    ("evrf2007", "evrf2007", 9651),
    ("EVRF2007:2011", "evrf2007:2011", 9651),
    ("evrf2007:2021", "evrf2007:2021", 9651),
    ("kron86", "kron86", 9650),
    ("9651", "evrf2007", 9651),
    ("EPSG:9650", "kron86", 9650),
])
def test_height_systems_by_name_and_code(name, canonical, epsg):
    info = arkusz.height_system_info(name)
    assert (info.name, info.epsg) == (canonical, epsg)
    assert info.title
    assert "kron86" in arkusz.HEIGHT_SYSTEM_HELP and "evrf2007" in arkusz.HEIGHT_SYSTEM_HELP


@pytest.mark.parametrize("name,whole,epsg,system,height", [
    ("2000:7+kron86", "2000:7+kron86", None, "2000:7", "kron86"),
    ("2180+9651", "1992+evrf2007", None, "1992", "evrf2007"),
    ("EPSG:2177+EPSG:9650", "2000:6+kron86", None, "2000:6", "kron86"),
    ("wgs84+evrf2007:2011", "wgs84+evrf2007:2011", 9657, "wgs84", "evrf2007:2011"),
    ("9657", "wgs84+evrf2007", 9657, "wgs84", "evrf2007"),
    ("EPSG:9656", "wgs84+kron86", 9656, "wgs84", "kron86"),
    ("4979", "wgs84+ellipsoidal", 4979, "wgs84", "ellipsoidal"),
    ("9701", "wgs84+ellipsoidal", 4979, "wgs84", "ellipsoidal"),
    ("9702", "wgs84", 4326, "wgs84", None),
    ("1992", "1992", 2180, "1992", None),
    ("1965:3+ellipsoidal", "1965:3+ellipsoidal", None, "1965:3", "ellipsoidal"),
])
def test_compound_names(name, whole, epsg, system, height):
    info = arkusz.compound_info(name)
    assert (info.name, info.epsg, info.system.name) == (whole, epsg, system)
    assert info.system == arkusz.system_info(system)
    assert (info.height.name if info.height else None) == height
    if info.height:
        assert info.height == arkusz.height_system_info(height)


@pytest.mark.parametrize("name,text", [
    ("wgs84-xyz+ellipsoidal", "układ geocentryczny wgs84-xyz nie ma układu wysokości"),
    ("1992+kron68", 'nieznany układ wysokości "kron68"'),
    ("1942:18+kron86", "1942-3:18"),
    ("2000:7+", "nieznany układ wysokości"),
])
def test_compound_names_that_are_none_are_refused_in_polish(name, text):
    with pytest.raises(ValueError, match=text):
        arkusz.compound_info(name)


def test_system_info_sends_a_compound_name_to_compound_info():
    with pytest.raises(ValueError, match="2000:7 z układem wysokości kron86.*compound_info"):
        arkusz.system_info("2000:7+kron86")
    # EPSG:9702, ETRF2000-PL without a height (as QGIS gives the CRS of a
    # GeoPackage written in EPSG:9657), is wgs84.
    assert arkusz.system_info("EPSG:9702") == arkusz.system_info("wgs84")
    # A name that is nothing keeps its own refusal.
    with pytest.raises(ValueError, match="1942-3:18"):
        arkusz.system_info("1942:18")


@pytest.mark.parametrize("source,target,keywords,source_height,target_height", [
    ("2000:7+evrf2007", "1992", {}, "evrf2007:2021", "evrf2007:2021"),
    ("9657", "9656", {}, "evrf2007:2011", "kron86"),
    ("1992", "wgs84-xyz", {"source_height": "kron86"}, "kron86", None),
    ("EPSG:2180+EPSG:9651", "wgs84", {"target_height": "ellipsoidal"}, "evrf2007:2021",
     "ellipsoidal"),
    ("1992", "1992", {"source_height": "9650", "target_height": "EPSG:9651"}, "kron86",
     "evrf2007:2011"),
    ("1992", "wgs84", {}, None, None),
])
def test_the_height_systems_in_force(source, target, keywords, source_height, target_height):
    t = arkusz.Transformer(source, target, **keywords)
    assert (t.source_height, t.target_height) == (source_height, target_height)
    assert t.source == arkusz.compound_info(source).system.name
    if source_height:
        assert f"source_height={source_height!r}" in repr(t)


@pytest.mark.parametrize("source,target,keywords,text", [
    ("2000:7+kron86", "1992", {"source_height": "evrf2007"},
     'source "2000:7\\+kron86" już nazywa układ wysokości; nie podawaj go też w source_height'),
    ("1992", "4979", {"target_height": "evrf2007"},
     'target "4979" już nazywa układ wysokości; nie podawaj go też w target_height'),
    ("1992", "wgs84-xyz", {"target_height": "ellipsoidal"},
     'układ geocentryczny wgs84-xyz nie ma układu wysokości .*target_height="ellipsoidal"'),
    ("wgs84-xyz+ellipsoidal", "wgs84", {}, "układ geocentryczny wgs84-xyz"),
    ("1992", "1992", {"source_height": "normal"}, 'nieznany układ wysokości "normal"'),
    ("1992", "1992", {"source_height": "none", "target_height": "kron86"}, "none -> kron86"),
    ("1992+none", "wgs84-xyz", {}, "geocentryczne"),
])
def test_height_systems_the_pair_cannot_take_are_refused_in_polish(source, target, keywords,
                                                                   text):
    with pytest.raises(ValueError, match=text):
        arkusz.Transformer(source, target, **keywords)


def test_the_statuses_of_the_grids_have_their_texts():
    assert "poza siatką modelu quasi-geoidy" in arkusz.STATUS_TEXTS[11]
    assert "bez wartości" in arkusz.STATUS_TEXTS[12]


@pytest.mark.parametrize("source,target,outside,code,names", [
    # North of the 2011 grids, in the Baltic: both grids of the pair named once.
    ("9657", "9656", (54.95, 18.4), 11,
     "PL-geoid-2011 (PL-EVRF2007-NH) i PL-geoid-2011 (PL-KRON86-NH), "
     "siatka 49,00°–54,88° N, 14,05°–24,20° E"),
    # North of the 2021 grid.
    ("4979", "9657", (56.5, 19.0), 11, "PL-geoid-2021 (PL-EVRF2007-NH), siatka 48,00°–56,00° N"),
    # Within the 2011 grid, in the sea it leaves empty.
    ("4979", "wgs84+evrf2007:2011", (54.8, 16.0), 12, "PL-geoid-2011 (PL-EVRF2007-NH)"),
    # Into a plane system: the grid is asked at the point's latitude and longitude.
    ("wgs84+kron86", "1992+ellipsoidal", (50.5, 14.5), 12, "PL-geoid-2011 (PL-KRON86-NH)"),
])
def test_a_point_outside_a_grid_fails_alone_with_the_grid_named(source, target, outside, code,
                                                              names):
    t = arkusz.Transformer(source, target)
    lat = numpy.array([W1[0], outside[0], outside[0], W1[0]])
    lon = numpy.array([W1[1], outside[1], outside[1], W1[1]])
    h = numpy.array([100.0, 100.0, numpy.nan, 101.0])
    x, y, z, status = t.transform(lat, lon, h, return_status=True)
    # The point without a height needs no grid and keeps an unknown height.
    assert status.tolist() == [0, code, 0, 0]
    assert numpy.isinf([x[1], y[1], z[1]]).all()
    assert numpy.isnan(z[2]) and numpy.isfinite([x[2], y[2]]).all()
    assert numpy.isfinite([x[0], y[0], z[0], x[3], y[3], z[3]]).all()
    reason = t.reason(code)
    # The status's text with the grid named.
    assert reason != arkusz.STATUS_TEXTS[code]
    assert names in reason and reason.endswith(": wysokości nie da się przeliczyć")
    with pytest.raises(ValueError, match="^punkt 1: " + reason.replace("(", r"\(").replace(
            ")", r"\)")):
        t.transform(lat, lon, h, errcheck=True)
    # Without the failing point errcheck passes.
    t.transform(lat[[0, 2, 3]], lon[[0, 2, 3]], h[[0, 2, 3]], errcheck=True)


@pytest.mark.parametrize("source,target,height,expected", [
    ("wgs84+ellipsoidal", "wgs84+evrf2007", W1_ELLIPSOIDAL, W1_EVRF2007),
    ("wgs84+evrf2007", "4979", W1_EVRF2007, W1_ELLIPSOIDAL),
    ("4979", "9656", W1_ELLIPSOIDAL, W1_KRON86),
    ("wgs84+evrf2007:2021", "wgs84+evrf2007:2021", W1_EVRF2007, W1_EVRF2007),
    ("wgs84+none", "wgs84+none", 12.5, 12.5),
])
def test_the_benchmark_in_warsaw(source, target, height, expected):
    lat, lon, h = arkusz.Transformer(source, target).transform(*W1, height)
    assert (lat, lon) == W1
    assert h == pytest.approx(expected, abs=1e-9)


def test_the_horizontal_result_does_not_depend_on_the_height_systems(rng):
    lat = rng.uniform(49.5, 54.5, 2000)
    lon = rng.uniform(14.5, 23.8, 2000)
    x, y = arkusz.Transformer("wgs84", "2000:7").transform(lat, lon)
    h = rng.uniform(-10.0, 1500.0, 2000)
    plain = arkusz.Transformer("2000:7", "1992").transform(x, y, h)
    named = arkusz.Transformer("2000:7+evrf2007", "1992+kron86")
    hx, hy, hh = named.transform(x, y, h)
    ok = named.status == 0
    # The 2011 grids leave out the sea and the neighbours: those points fail.
    assert 0.8 < ok.mean() < 1 and set(named.status[~ok].tolist()) == {12}
    numpy.testing.assert_array_equal(hx[ok], plain[0][ok])
    numpy.testing.assert_array_equal(hy[ok], plain[1][ok])
    # And the heights differ from the ones given by the two models' difference.
    assert (numpy.abs(hh[ok] - h[ok]) < 1.0).all() and (hh[ok] != h[ok]).any()


@pytest.mark.parametrize("height", ["evrf2007", "evrf2007:2011", "kron86", "ellipsoidal"])
def test_a_height_comes_back_from_a_round_trip(rng, height):
    lat = rng.uniform(49.5, 54.5, 1000)
    lon = rng.uniform(14.5, 23.8, 1000)
    h = rng.uniform(-10.0, 2500.0, 1000)
    there = arkusz.Transformer("4979", "1992", target_height=height)
    x, y, normal = there.transform(lat, lon, h)
    ok = there.status == 0
    back = arkusz.Transformer("1992", "wgs84", source_height=height, target_height="ellipsoidal")
    _, _, again = back.transform(x[ok], y[ok], normal[ok], errcheck=True)
    numpy.testing.assert_allclose(again, h[ok], rtol=0, atol=1e-6)


@pytest.mark.parametrize("source,target,keywords,noted", [
    ("1965:3", "krasovsky", {}, True),
    ("wgs84-xyz", "1992", {}, True),
    ("1965:3", "wgs84", {}, False),
    # Named on one side, carried to the other: said as well.
    ("1965:3+ellipsoidal", "krasovsky", {}, True),
    ("wgs84", "1992", {"target_height": "kron86"}, True),
    ("1965:3+ellipsoidal", "krasovsky+ellipsoidal", {}, False),
    ("1992", "wgs84-xyz", {"source_height": "evrf2007"}, False),
])
def test_the_note_of_the_rule_without_height_systems_is_an_attribute(capfd, source, target,
                                                                     keywords, noted):
    t = arkusz.Transformer(source, target, **keywords)
    if noted:
        assert t.height_assumption.startswith("nie nazwano układu wysokości")
    else:
        assert t.height_assumption is None
    t.transform(5965251.0, 3511601.0, 212.4)
    captured = capfd.readouterr()
    assert captured.out == "" and captured.err == ""


def test_the_package_carries_the_grids_with_their_credit_and_licence():
    folder = arkusz.HEIGHT_GRID_DIRECTORY
    assert folder and os.path.isdir(folder)
    names = set(os.listdir(folder))
    for stem in ("pl_gugik_geoid2011-PL-EVRF2007-NH", "pl_gugik_geoid2011-PL-KRON86-NH",
                 "pl_gugik_geoid2021-PL-EVRF2007-NH"):
        assert stem + ".grid" in names
    with open(os.path.join(folder, "LICENCE.md"), encoding="utf-8") as licence:
        text = licence.read()
    assert "Główny Urząd Geodezji i Kartografii" in text and "4.0" in text
    if not os.environ.get("ARKUSZ_HEIGHTS_DIR"):
        assert arkusz._arkusz._height_grid_directory() == folder


def _run_copy(tmp_path, environment, code):
    """Runs code in a new interpreter that imports a copy of the package
    lying elsewhere than the build tree."""
    package = os.path.dirname(arkusz.__file__)
    shutil.copytree(package, tmp_path / "arkusz", ignore=shutil.ignore_patterns("__pycache__"))
    env = {key: value for key, value in os.environ.items()
           if key not in ("PYTHONPATH", "ARKUSZ_HEIGHTS_DIR")}
    env.update(environment, PYTHONPATH=str(tmp_path), PYTHONDONTWRITEBYTECODE="1")
    result = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True,
                            env=env, cwd=tmp_path, check=False)
    assert result.returncode == 0, result.stderr
    return result.stdout.splitlines()


def test_a_copy_of_the_package_reads_its_own_grids(tmp_path):
    out = _run_copy(tmp_path, {}, (
        "import arkusz\n"
        "print(arkusz.__file__)\n"
        "print(arkusz._arkusz._height_grid_directory())\n"
        "print(arkusz.Transformer('4979', '9656').transform(52.2297, 21.0122, 140.0)[2])\n"))
    assert out[0] == str(tmp_path / "arkusz" / "__init__.py")
    assert out[1] == str(tmp_path / "arkusz" / "heights")
    assert float(out[2]) == pytest.approx(W1_KRON86, abs=1e-9)


def test_arkusz_heights_dir_comes_before_the_packages_grids(tmp_path):
    empty = tmp_path / "empty"
    empty.mkdir()
    out = _run_copy(tmp_path, {"ARKUSZ_HEIGHTS_DIR": str(empty)}, (
        "import arkusz\n"
        "print(arkusz._arkusz._height_grid_directory())\n"
        "try:\n"
        "    arkusz.Transformer('4979', '9656')\n"
        "except ValueError as error:\n"
        "    print(error)\n"))
    assert out[0] == str(empty)
    assert "pl_gugik_geoid2011-PL-KRON86-NH.grid" in out[1]
