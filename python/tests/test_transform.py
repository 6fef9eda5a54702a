"""Transformer: values against pyproj, the kinds of input and output,
inplace, bad input, threads, and silence."""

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
    assert arkusz.STATUS_TEXTS[2] == "wspolrzedne z poza obszaru odwzorowania"
    x2, y2, status = t.transform(lat, lon, return_status=True)
    numpy.testing.assert_array_equal(status, t.status)
    with pytest.raises(ValueError, match="punkt 1: wspolrzedne z poza obszaru odwzorowania"):
        t.transform(lat, lon, errcheck=True)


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
    assert "1992" in repr(arkusz.Transformer("1992", "2000:7"))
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
