"""Transformer.transform shared among threads: the results, the statuses and
the failures of one thread, bit for bit, whatever the number of threads."""

import numpy
import pytest

import arkusz

PAIRS = [
    ("1992", "2000:7", "double"),
    ("1992", "2000:7", "extended"),
    ("wgs84", "1965:3", "double"),
    ("1965:2", "wgs84", "extended"),
    ("2000:6", "1942-6:21", "double"),
]


def _points(source, n, seed):
    rng = numpy.random.default_rng(seed)
    lat = rng.uniform(48.0, 56.0, n)
    lon = rng.uniform(13.0, 25.5, n)
    if source == "wgs84":
        x, y = lat, lon
    else:
        x, y = arkusz.Transformer("wgs84", source, refine_beyond="projection").transform(lat, lon)
    x, y = numpy.array(x), numpy.array(y)
    # Points without a result among them: not numbers, far away, infinite.
    x[::997] = numpy.nan
    y[5::1009] = 1e12
    x[7::1013] = numpy.inf
    return x, y


# Sizes around the chunk (4096) and the block (65 536) a call is cut into.
SIZES = [1, 4095, 4097, 65_535, 65_537, 200_003]


@pytest.mark.parametrize("source, target, engine", PAIRS)
@pytest.mark.parametrize("n", SIZES)
def test_threads_give_the_results_of_one_thread(source, target, engine, n):
    t = arkusz.Transformer(source, target, engine=engine)
    x, y = _points(source, n, seed=n)
    h = numpy.linspace(-50.0, 2500.0, n)
    one = t.transform(x, y, h, return_status=True, threads=1)
    for threads in (2, 3, None):
        many = t.transform(x, y, h, return_status=True, threads=threads)
        for a, b in zip(one, many):
            numpy.testing.assert_array_equal(a, b)


def test_inplace_and_cancel_with_threads():
    t = arkusz.Transformer("1992", "2000:7")
    x, y = _points("1992", 150_000, seed=1)
    expected = t.transform(x, y, threads=1)
    a, b = x.copy(), y.copy()
    t.transform(a, b, inplace=True, threads=2)
    numpy.testing.assert_array_equal(a, expected[0])
    numpy.testing.assert_array_equal(b, expected[1])
    # A cancel leaves the caller's arrays whole.
    a, b = x.copy(), y.copy()
    with pytest.raises(arkusz.Cancelled):
        t.transform(a, b, inplace=True, threads=2, cancel=lambda: True)
    numpy.testing.assert_array_equal(a, x)
    numpy.testing.assert_array_equal(b, y)


@pytest.mark.parametrize("threads", [0, -2, 1.5, True, "2", numpy.float64(2)])
def test_bad_thread_counts_are_refused(threads):
    with pytest.raises(ValueError, match="threads: podaj liczbę wątków"):
        arkusz.Transformer("1992", "2000:7").transform(500000.0, 600000.0, threads=threads)


def test_numpy_integers_are_thread_counts():
    t = arkusz.Transformer("1992", "2000:7")
    assert t.transform(500000.0, 600000.0, threads=numpy.int64(2)) == t.transform(
        500000.0, 600000.0
    )
