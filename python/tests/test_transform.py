"""Transformer: values against pyproj, the kinds of input and output,
inplace, bad input, threads, and silence."""

import math
import threading

import numpy
import pytest

import arkusz

pyproj = pytest.importorskip("pyproj")

# arkusz's order is the EPSG axis order of these systems: northing first,
# latitude first.
ORACLE_CASES = [
    ("1992", "2000:7", "EPSG:2180", "EPSG:2178", 0.001),
    ("wgs84", "1992", "EPSG:4326", "EPSG:2180", 0.001),
    ("wgs84", "2000:7", "EPSG:4326", "EPSG:2178", 0.001),
    # Geodetic results carry whole milliseconds of arc plus one (2.8e-7 degrees).
    ("2000:6", "wgs84", "EPSG:2177", "EPSG:4326", 6e-7),
    ("EPSG:2176", "EPSG:2180", "EPSG:2176", "EPSG:2180", 0.001),
]


def _points_in(system, rng, count):
    lat = rng.uniform(49.2, 54.7, count)
    lon = rng.uniform(14.3, 24.0, count)
    if system == "wgs84":
        return lat, lon
    if system in ("2000:6", "EPSG:2176", "2000:5"):
        east = 19.4 if system == "2000:6" else 16.4
        lon = rng.uniform(14.2, east, count)
    return arkusz.Transformer("wgs84", system).transform(lat, lon)


@pytest.mark.parametrize("source,target,oracle_source,oracle_target,tolerance", ORACLE_CASES)
def test_results_agree_with_pyproj(rng, source, target, oracle_source, oracle_target, tolerance):
    x, y = _points_in(source, rng, 500)
    a, b = arkusz.Transformer(source, target).transform(x, y)
    pa, pb = pyproj.Transformer.from_crs(oracle_source, oracle_target).transform(x, y)
    numpy.testing.assert_allclose(a, pa, rtol=0, atol=tolerance)
    numpy.testing.assert_allclose(b, pb, rtol=0, atol=tolerance)


def test_a_worked_point():
    x, y = arkusz.Transformer("1992", "2000:7").transform(500000.0, 600000.0)
    assert isinstance(x, float) and isinstance(y, float)
    px, py = pyproj.Transformer.from_crs("EPSG:2180", "EPSG:2178").transform(500000.0, 600000.0)
    assert abs(x - px) < 1e-3 and abs(y - py) < 1e-3


def test_results_come_back_in_the_kind_and_shape_given():
    t = arkusz.Transformer("1992", "2000:7")
    scalar = t.transform(500000, 600000)
    assert all(isinstance(v, float) for v in scalar)
    assert isinstance(t.status, int) and t.status == 0
    as_list = t.transform([500000, 510000], [600000, 610000])
    assert all(isinstance(v, list) and len(v) == 2 for v in as_list)
    as_tuple = t.transform((500000, 510000), (600000, 610000))
    assert all(isinstance(v, tuple) for v in as_tuple)
    grid = numpy.full((2, 3), 500000.0), numpy.full((2, 3), 600000.0)
    x, y = t.transform(*grid)
    assert x.shape == (2, 3) and y.shape == (2, 3) and t.status.shape == (2, 3)
    assert x[1, 2] == scalar[0] and as_list[0][0] == scalar[0] and as_tuple[1][0] == scalar[1]
    # float32 and integers are read as float64; results are float64.
    x32, _ = t.transform(numpy.array([500000], numpy.float32), numpy.array([600000], numpy.int64))
    assert x32.dtype == numpy.float64 and x32[0] == scalar[0]
    # A zero-dimensional array stays an array.
    x0, _ = t.transform(numpy.array(500000.0), numpy.array(600000.0))
    assert isinstance(x0, numpy.ndarray) and x0.shape == ()


def test_height_gives_a_third_result_and_none_counts_as_zero():
    t = arkusz.Transformer("wgs84", "wgs84-xyz")
    two = t.transform(52.0, 21.0)
    three = t.transform(52.0, 21.0, 0.0)
    assert len(two) == 2 and len(three) == 3 and two == three[:2]
    higher = t.transform(52.0, 21.0, 100.0)
    assert higher[2] != three[2]


def test_status_names_the_reason_and_failed_points_are_inf():
    t = arkusz.Transformer("wgs84", "1992")
    lat = numpy.array([52.0, 52.0, numpy.nan, 52.0])
    lon = numpy.array([21.0, 30.0, 21.0, 21.0])
    x, y = t.transform(lat, lon)
    assert list(t.status) == [0, 2, t.status[2], 0]
    assert t.status[2] != 0
    assert numpy.isinf(x[1:3]).all() and numpy.isinf(y[1:3]).all()
    assert numpy.isfinite(x[[0, 3]]).all()
    assert arkusz.STATUS_TEXTS[2] == "współrzędne spoza obszaru odwzorowania"
    x2, y2, status = t.transform(lat, lon, return_status=True)
    numpy.testing.assert_array_equal(status, t.status)
    with pytest.raises(ValueError, match="punkt 1: współrzędne spoza obszaru odwzorowania"):
        t.transform(lat, lon, errcheck=True)


def test_every_reason_has_one_polish_text():
    codes = sorted(arkusz.STATUS_TEXTS)
    # The codes keep their numbers: 0 .. the last, none left out.
    assert codes == list(range(len(codes))) and len(codes) >= 10
    assert arkusz.STATUS_TEXTS[0] == ""
    texts = [arkusz.STATUS_TEXTS[code] for code in codes[1:]]
    assert len(set(texts)) == len(texts)
    for text in texts:
        # Polish with its letters, never the library's ASCII transliterations.
        assert text and not text.isascii(), text
    assert "strefy układu 1965" in arkusz.STATUS_TEXTS[3]
    assert "tablice poprawek" in arkusz.STATUS_TEXTS[9]


def test_a_2000_point_of_another_zone_than_the_source_is_refused():
    t = arkusz.Transformer("2000:7", "1992")
    x, y = t.transform([5800000.0, 5800000.0], [7500000.0, 6500000.0])
    assert list(t.status) == [0, 5]
    assert numpy.isinf(x[1]) and "strefie" in arkusz.STATUS_TEXTS[5]
    # The plain name takes the zone from Y.
    arkusz.Transformer("2000", "1992").transform([5800000.0], [6500000.0])


def test_inplace_writes_into_the_callers_arrays():
    x = numpy.array([500000.0, 510000.0])
    y = numpy.array([600000.0, 610000.0])
    expected = arkusz.Transformer("1992", "2000:7").transform(x, y)
    rx, ry = arkusz.Transformer("1992", "2000:7").transform(x, y, inplace=True)
    assert rx is x and ry is y
    numpy.testing.assert_array_equal(x, expected[0])
    numpy.testing.assert_array_equal(y, expected[1])
    h = numpy.array([0.0, 10.0])
    lat, lon = numpy.array([52.0, 99.0]), numpy.array([21.0, 21.0])
    t = arkusz.Transformer("wgs84", "wgs84-xyz")
    expected = t.transform(lat, lon, h)
    results = t.transform(lat, lon, h, inplace=True)
    assert results[2] is h
    for got, want in zip((lat, lon, h), expected):
        numpy.testing.assert_array_equal(got, want)


@pytest.mark.parametrize(
    "x",
    [
        [500000.0],
        numpy.array([500000.0], numpy.float32),
        numpy.arange(4.0)[::2],
        500000.0,
    ],
    ids=["list", "float32", "strided", "scalar"],
)
def test_inplace_refuses_what_it_cannot_write_into(x):
    with pytest.raises(TypeError, match="inplace=True"):
        arkusz.Transformer("1992", "2000:7").transform(x, numpy.array([600000.0]), inplace=True)
    readonly = numpy.array([500000.0])
    readonly.flags.writeable = False
    with pytest.raises(TypeError, match="inplace=True"):
        arkusz.Transformer("1992", "2000:7").transform(
            readonly, numpy.array([600000.0]), inplace=True
        )


def test_other_calls_leave_the_input_unchanged():
    x = numpy.array([500000.0, numpy.nan, 1e300])
    y = numpy.array([600000.0, 600000.0, 1e300])
    h = numpy.array([0.0, 1.0, 2.0])
    copies = x.copy(), y.copy(), h.copy()
    arkusz.Transformer("1992", "wgs84").transform(x, y, h)
    arkusz.Transformer("1992", "wgs84").transform(x, y, h, return_status=True)
    for a, b in zip((x, y, h), copies):
        numpy.testing.assert_array_equal(a, b)


@pytest.mark.parametrize(
    "arguments,error,text",
    [
        (("xyz", "1992"), ValueError, 'nieznany układ współrzędnych "xyz"'),
        (("1992", "EPSG:9999"), ValueError, "nieznany układ współrzędnych"),
        (("1965:6", "1992"), ValueError, "nieznany układ"),
        (("1942:18", "1992"), ValueError, "1942-3:18"),
        (("1992", "1942:24"), ValueError, "1942-3:24"),
    ],
)
def test_unknown_systems_raise_with_the_polish_text(arguments, error, text):
    with pytest.raises(error, match=text):
        arkusz.Transformer(*arguments)


def test_unknown_engine_and_angles_raise():
    with pytest.raises(ValueError, match="nieznany silnik obliczeń"):
        arkusz.Transformer("1992", "2000:7", engine="quad")
    with pytest.raises(ValueError, match="nieznany zapis kątów"):
        arkusz.Transformer("wgs84", "1992", angles="grad")
    assert "extended" in arkusz.ENGINES
    assert arkusz.Transformer("1992", "2000:7", engine="extended").transform(5e5, 6e5)


@pytest.mark.parametrize(
    "x,y,error,text",
    [
        ([1.0, 2.0], [1.0], ValueError, "ten sam kształt"),
        (numpy.zeros((2, 2)), numpy.zeros(4), ValueError, "ten sam kształt"),
        (["a", "b"], [1.0, 2.0], TypeError, "liczbami"),
        ([1 + 2j], [1.0], TypeError, "liczbami"),
        ([[1.0, 2.0], [3.0]], [[1.0, 2.0], [3.0]], ValueError, "równych wierszach"),
        (None, [1.0], TypeError, "brak współrzędnych"),
        ("500000", "600000", TypeError, "liczbami"),
    ],
)
def test_wrong_shapes_and_types_raise(x, y, error, text):
    with pytest.raises(error, match=text):
        arkusz.Transformer("1992", "2000:7").transform(x, y)


def test_heights_of_another_shape_raise():
    with pytest.raises(ValueError, match="kształt"):
        arkusz.Transformer("1992", "wgs84").transform([1.0, 2.0], [1.0, 2.0], [0.0])


def test_empty_arrays_give_empty_arrays():
    t = arkusz.Transformer("1992", "2000:7")
    x, y = t.transform(numpy.array([]), numpy.array([]))
    assert x.shape == (0,) and y.shape == (0,) and t.status.shape == (0,)
    assert t.transform([], []) == ([], [])


def test_nan_and_inf_give_inf_without_a_message_printed(capfd):
    t = arkusz.Transformer("1992", "wgs84")
    x, y = t.transform([numpy.nan, numpy.inf, 1e308], [600000.0, 600000.0, 1e308])
    assert numpy.isinf(x).all() and numpy.isinf(y).all()
    assert (t.status != 0).all()
    captured = capfd.readouterr()
    assert captured.out == "" and captured.err == ""


def test_the_refinement_choice_changes_1965_results():
    lat, lon = 52.2, 21.0
    library = arkusz.Transformer("wgs84", "1965:1").transform(lat, lon)
    refined = arkusz.Transformer("wgs84", "1965:1", True).transform(lat, lon)
    rigorous = arkusz.Transformer("wgs84", "1965:1", False).transform(lat, lon)
    assert library == refined and library != rigorous
    assert 0.01 < abs(library[0] - rigorous[0]) + abs(library[1] - rigorous[1]) < 5


def test_threads_share_a_transformer_and_get_their_own_statuses():
    rng = numpy.random.default_rng(7)
    lat = rng.uniform(48, 56, 20000)
    lon = rng.uniform(10, 30, 20000)  # many outside the 1992 band
    t = arkusz.Transformer("wgs84", "1992")
    expected_x, expected_y, expected_status = t.transform(lat, lon, return_status=True)
    failures = []

    def work():
        for _ in range(5):
            x, y, status = t.transform(lat, lon, return_status=True)
            if not (
                numpy.array_equal(x, expected_x)
                and numpy.array_equal(y, expected_y)
                and numpy.array_equal(status, expected_status)
            ):
                failures.append(1)

    threads = [threading.Thread(target=work) for _ in range(4)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert not failures
    assert (expected_status == 2).any() and (expected_status == 0).any()


def test_repr_and_docstrings():
    assert repr(arkusz.Transformer("EPSG:2180", "2000:21")) == (
        "Transformer('1992', '2000:7', refine=None, angles='deg', engine='extended')"
    )
    for item in (
        arkusz.Transformer, arkusz.Transformer.transform, arkusz.sheet_bounds, arkusz.sheet_of,
        arkusz.zone_1965, arkusz.family, arkusz.outline, arkusz.sheet_index, arkusz.overlap,
        arkusz.Sheet, arkusz.Sheet.outline, arkusz,
    ):
        assert item.__doc__ and len(item.__doc__) > 40, item


@pytest.mark.parametrize(
    "source,target",
    [("1992", "2000:7"), ("wgs84", "1992"), ("wgs84", "2000:7"), ("1965:3", "2000:6"),
     ("2000:6", "wgs84"), ("1942-3:18", "1992"), ("1992", "krasovsky")],
)
def test_the_double_engine_agrees_with_the_reference_and_fails_where_it_fails(
    rng, source, target
):
    # Points over Poland and a few far beyond, given in the source system.
    lat = numpy.concatenate([rng.uniform(49, 55, 400), rng.uniform(-89, 89, 40)])
    lon = numpy.concatenate([rng.uniform(14, 24, 400), rng.uniform(-179, 179, 40)])
    x, y = arkusz.Transformer("wgs84", source).transform(lat, lon)
    usable = numpy.isfinite(x)
    x, y = x[usable], y[usable]
    reference = arkusz.Transformer(source, target)
    double = arkusz.Transformer(source, target, engine="double")
    rx, ry = reference.transform(x, y)
    dx, dy = double.transform(x, y)
    numpy.testing.assert_array_equal(reference.status, double.status)
    ok = reference.status == 0
    bound = 1e-11 if target in ("wgs84", "krasovsky") else 1e-6
    assert numpy.abs(rx[ok] - dx[ok]).max() <= bound
    assert numpy.abs(ry[ok] - dy[ok]).max() <= bound


@pytest.mark.parametrize("refine", [None, True, False])
@pytest.mark.parametrize(
    "source,target",
    [("wgs84", "1965:1"), ("1965:3", "1965:1"), ("1965:3", "1992"), ("1992", "wgs84"),
     ("wgs84", "2000:7"), ("1942-3:21", "1965:4")],
)
def test_the_double_engine_runs_on_every_path_and_refinement(rng, source, target, refine):
    lat, lon = rng.uniform(49.5, 54.5, 200), rng.uniform(14.5, 23.5, 200)
    x, y = arkusz.Transformer("wgs84", source).transform(lat, lon)
    reference = arkusz.Transformer(source, target, refine)
    double = arkusz.Transformer(source, target, refine, engine="double")
    assert double.engine == "double" and "engine='double'" in repr(double)
    assert reference.engine == "extended"
    rx, ry = reference.transform(x, y)
    dx, dy = double.transform(x, y)
    numpy.testing.assert_array_equal(reference.status, double.status)
    ok = reference.status == 0
    assert ok.sum() > 20
    # Another arithmetic: not the reference's bits, within the engine's bound.
    assert (rx[ok] != dx[ok]).any() or (ry[ok] != dy[ok]).any()
    bound = 1e-11 if target == "wgs84" else 1e-6
    assert numpy.abs(rx[ok] - dx[ok]).max() <= bound
    assert numpy.abs(ry[ok] - dy[ok]).max() <= bound


# A plane point's height by one rule: the same through any plane system on
# the way (exact into WGS84, where it is the ellipsoidal height itself).
HEIGHT_PATHS = [
    ("1965:2", "1992", "wgs84", 0.0),
    ("1965:2", "2000:7", "wgs84", 0.0),
    ("2000:6", "1965:1", "wgs84", 0.0),
    ("1942-3:18", "1992", "wgs84", 0.0),
    ("1965:2", "1992", "krasovsky", 1e-6),
    ("1965:2", "1992", "wgs84-xyz", 1e-6),
    ("1992", "1942-6:21", "krasovsky", 1e-6),
]


@pytest.mark.parametrize("source,via,target,tolerance", HEIGHT_PATHS)
def test_a_height_is_the_same_on_every_path(rng, source, via, target, tolerance):
    lat, lon = rng.uniform(49.8, 51.5, 50), rng.uniform(18.5, 21.5, 50)
    x, y = arkusz.Transformer("wgs84", source).transform(lat, lon)
    h = rng.uniform(-20, 900, 50)
    direct = arkusz.Transformer(source, target).transform(x, y, h)
    first = arkusz.Transformer(source, via)
    second = arkusz.Transformer(via, target)
    through = second.transform(*first.transform(x, y, h))
    assert (first.status == 0).all() and (second.status == 0).all()
    # The height between plane systems passes through as it is.
    numpy.testing.assert_array_equal(first.transform(x, y, h)[2], h)
    if target == "wgs84":
        numpy.testing.assert_array_equal(direct[2], h)
        numpy.testing.assert_array_equal(through[2], h)
    else:
        numpy.testing.assert_allclose(direct[2], through[2], rtol=0, atol=tolerance)


def test_a_height_of_100_from_1965_zone_2_to_wgs84_stays_100():
    x, y = 5500000.0, 4500000.0
    lat, lon, h = arkusz.Transformer("1965:2", "wgs84").transform(x, y, 100.0)
    assert h == 100.0
    via = arkusz.Transformer("1992", "wgs84").transform(
        *arkusz.Transformer("1965:2", "1992").transform(x, y, 100.0)
    )
    assert via[2] == 100.0
    assert abs(via[0] - lat) < 1e-9 and abs(via[1] - lon) < 1e-9
    # Without a height given, none comes back.
    assert numpy.isnan(arkusz.Transformer("1965:2", "wgs84").transform(x, y, numpy.nan)[2])


def _geodetic_points(rng):
    lat = numpy.concatenate([rng.uniform(-90, 90, 400), [90.0, -90.0, 0.0, 52.0]])
    lon = numpy.concatenate([rng.uniform(-180, 180, 400), [0.0, 180.0, -180.0, 21.0]])
    h = numpy.concatenate([rng.uniform(-500, 9000, 400), [0.0, 10.0, 1e5, -100.0]])
    return lat, lon, h


# The geodetic library's WGS84 ellipsoid: a = 6378137 m, 1/f = 298.2572236.
LIBRARY_WGS84 = "+a=6378137 +rf=298.2572236 +no_defs"


def test_wgs84_geocentric_coordinates_are_exact_on_the_librarys_ellipsoid(rng):
    lat, lon, h = _geodetic_points(rng)
    oracle = pyproj.Transformer.from_crs(
        pyproj.CRS.from_proj4("+proj=longlat " + LIBRARY_WGS84),
        pyproj.CRS.from_proj4("+proj=geocent +units=m " + LIBRARY_WGS84),
        always_xy=True,
    )
    px, py, pz = oracle.transform(lon, lat, h)
    x, y, z = arkusz.Transformer("wgs84", "wgs84-xyz").transform(lat, lon, h)
    for got, want in ((x, px), (y, py), (z, pz)):
        numpy.testing.assert_allclose(got, want, rtol=0, atol=1e-8)


@pytest.mark.xfail(
    strict=True,
    reason="the geodetic library's WGS84 flattening is 1/298.2572236, EPSG's 1/298.257223563: "
    "up to 3 micrometres apart",
)
def test_wgs84_geocentric_coordinates_agree_with_epsg_4978(rng):
    lat, lon, h = _geodetic_points(rng)
    oracle = pyproj.Transformer.from_crs("EPSG:4326", "EPSG:4978")
    px, py, pz = oracle.transform(lat, lon, h)
    x, y, z = arkusz.Transformer("wgs84", "wgs84-xyz").transform(lat, lon, h)
    for got, want in ((x, px), (y, py), (z, pz)):
        numpy.testing.assert_allclose(got, want, rtol=0, atol=1e-6)


@pytest.mark.parametrize(
    "name,canonical,epsg,kind",
    [
        ("wgs84", "wgs84", 4326, "geodetic"),
        ("EPSG:4978", "wgs84-xyz", 4978, "geocentric"),
        ("4179", "krasovsky", 4179, "geodetic"),
        ("1942:15", "1942-6:15", 3333, "plane"),
        ("1942-3:21", "1942-3:21", 3331, "plane"),
        ("EPSG:3330", "1942-3:18", 3330, "plane"),
        ("epsg:3120", "1965:1", 3120, "plane"),
        ("2180", "1992", 2180, "plane"),
        ("2000:21", "2000:7", 2178, "plane"),
        ("EPSG:2177", "2000:6", 2177, "plane"),
        ("2000", "2000", None, "plane"),
        ("LOCAL", "local", None, "plane"),
    ],
)
def test_systems_by_name_and_code(name, canonical, epsg, kind):
    assert arkusz.system_info(name) == (canonical, epsg, kind)
    transformer = arkusz.Transformer(name, "1992")
    assert transformer.source == canonical and transformer.source_kind == kind
    assert arkusz.system_info(canonical).name == canonical


@pytest.mark.parametrize("name,text", [
    ("1942:18", "1942-3:18"), ("1942:24", "1942-3:24"), ("2000:9", "nieznany układ"),
    ("EPSG:3857", "nieznany układ"), ("", "nieznany układ"),
])
def test_systems_that_are_none_are_refused(name, text):
    with pytest.raises(ValueError, match=text):
        arkusz.system_info(name)


def test_the_refinement_in_force_is_told():
    assert arkusz.Transformer("1965:1", "1965:2").refine_in_force is False
    assert arkusz.Transformer("1965:1", "1992").refine_in_force is True
    assert arkusz.Transformer("1965:1", "1965:2", True).refine_in_force is True
    assert arkusz.Transformer("1992", "wgs84").target_kind == "geodetic"


def test_the_reason_of_a_status_names_the_pairs_zone():
    t = arkusz.Transformer("1965:1", "wgs84", True)
    x, y, status = t.transform([5645350.0, 5464251.0], [5067575.0, 4638303.0], return_status=True)
    assert list(status) == [9, 0] and numpy.isinf(x[0]) and numpy.isfinite(x[1])
    assert t.reason(9).startswith("punkt poza obszarem strefy 1 układu 1965")
    assert t.reason(2) == arkusz.STATUS_TEXTS[2] and t.reason(0) == ""
    with pytest.raises(ValueError, match="punkt 0: punkt poza obszarem strefy 1 układu 1965"):
        t.transform([5645350.0], [5067575.0], errcheck=True)
    with pytest.raises(ValueError, match="nieznany kod stanu punktu"):
        t.reason(len(arkusz.STATUS_TEXTS))


@pytest.mark.parametrize("name,answer", [
    ("2000:7", "2000:7"), ("EPSG:3331", "1942-3:21"), ("wgs84", "wgs84"), ("local", "local"),
    ("2000", ValueError("podaj strefę układu 2000")),
    ("wgs84-xyz", ValueError("układ geocentryczny")),
    ("1942:18", ValueError("1942-3:18")),
])
def test_the_systems_of_layers(name, answer):
    if isinstance(answer, ValueError):
        with pytest.raises(ValueError, match=str(answer)):
            arkusz.layer_system(name)
    else:
        assert arkusz.layer_system(name) == arkusz.system_info(answer)


def test_refine_beyond_gives_the_projection_with_its_own_status():
    """Zosin, 218 km from zone 1's origin: refused by default (status 9);
    refine_beyond="projection" gives the numbers of refine=False with status
    13, which errcheck takes as a result; a point inside keeps the refined
    one; the program gives the same."""
    lat, lon = [50.87, 50.5], [24.14, 21.0]
    refused = arkusz.Transformer("wgs84", "1965:1")
    x, y, status = refused.transform(lat, lon, return_status=True)
    assert status.tolist() == [9, 0] and math.isinf(x[0])
    asked = arkusz.Transformer("wgs84", "1965:1", refine_beyond="projection")
    assert asked.refine_beyond == "projection"
    fx, fy, status = asked.transform(lat, lon, return_status=True)
    assert status.tolist() == [arkusz.STATUS_UNREFINED_BEYOND, 0]
    rx, ry = arkusz.Transformer("wgs84", "1965:1", refine=False).transform(lat[0], lon[0])
    assert (fx[0], fy[0]) == (rx, ry) and (fx[1], fy[1]) == (x[1], y[1])
    assert asked.transform(lat[0], lon[0], errcheck=True) == (rx, ry)
    with pytest.raises(ValueError, match="215 km"):
        refused.transform(lat[0], lon[0], errcheck=True)
    assert "0,1 m" in arkusz.STATUS_TEXTS[13]
    with pytest.raises(ValueError, match="refine_beyond"):
        arkusz.Transformer("wgs84", "1965:1", refine_beyond="zawsze")
