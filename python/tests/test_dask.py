"""The module across processes: transformers and sheets pickled into other
processes (concurrent.futures, a Dask cluster of two worker processes) answer
exactly as in this one."""

import concurrent.futures
import multiprocessing
import pickle

import numpy
import pandas
import pytest

import arkusz
import arkusz.dask

dd = pytest.importorskip("dask.dataframe")
distributed = pytest.importorskip("distributed")

# Transformers as users make them: every keyword that changes the answer.
TRANSFORMERS = [
    dict(source="1992", target="2000:7"),
    dict(source="1992", target="2000:7", engine="double"),
    dict(source="EPSG:2180", target="1965:3", refine=False),
    dict(source="1992", target="1965:1", refine_beyond="projection"),
    dict(source="wgs84", target="1992", angles="dms-packed"),
    dict(source="2000:7+kron86", target="1992", target_height="evrf2007"),
    dict(source=2180, target=4326),
]


def _points(n, seed=7):
    rng = numpy.random.default_rng(seed)
    frame = pandas.DataFrame(
        {
            "nr": numpy.arange(n),
            "x": rng.uniform(150_000, 780_000, n),
            "y": rng.uniform(150_000, 880_000, n),
            "h": rng.uniform(0, 500, n),
        },
        index=pandas.RangeIndex(1000, 1000 + n, name="punkt"),
    )
    # A missing value and points far outside anything: no result, no crash.
    frame.loc[1003, "x"] = numpy.nan
    frame.loc[1004, ["x", "y"]] = [1e12, -1e12]
    return frame


def _source_points(arguments, n=500):
    """Points in the transformer's source system."""
    plane = _points(n)
    t = arkusz.Transformer("1992", arguments["source"] if arguments["source"] != 2180 else "1992")
    x, y = t.transform(plane["x"].to_numpy(), plane["y"].to_numpy())
    if arguments.get("angles") == "dms-packed":
        t = arkusz.Transformer("1992", "wgs84", angles="dms-packed")
        x, y = t.transform(plane["x"].to_numpy(), plane["y"].to_numpy())
    return x, y, plane["h"].to_numpy()


@pytest.mark.parametrize("arguments", TRANSFORMERS, ids=lambda a: f"{a['source']}->{a['target']}")
def test_pickled_transformer_answers_as_the_original(arguments):
    original = arkusz.Transformer(**arguments)
    copy = pickle.loads(pickle.dumps(original))
    for name in (
        "source", "target", "source_height", "target_height", "refine", "refine_in_force",
        "angles", "engine", "refine_beyond", "height_assumption",
    ):
        assert getattr(copy, name) == getattr(original, name), name
    x, y, h = _source_points(arguments)
    expected = original.transform(x, y, h, return_status=True)
    got = copy.transform(x, y, h, return_status=True)
    for a, b in zip(expected, got):
        numpy.testing.assert_array_equal(a, b)


def test_pickling_leaves_the_status_of_calls_behind():
    t = arkusz.Transformer("1992", "2000:7")
    t.transform([1e12], [1e12])
    assert t.status is not None
    assert pickle.loads(pickle.dumps(t)).status is None


def test_sheets_pickle_by_designation():
    sheets = arkusz.sheet_bounds(["N-34-136-D-b-4-2-4", "7.171.12.3", "263.344"])
    assert pickle.loads(pickle.dumps(sheets)) == sheets


def _transform_chunk(transformer, x, y):
    return transformer.transform(x, y, return_status=True)


def test_process_pool_gives_the_results_of_one_process():
    t = arkusz.Transformer("1992", "1965:2", engine="double")
    frame = _points(20_000)
    x, y = frame["x"].to_numpy(), frame["y"].to_numpy()
    chunks = numpy.array_split(numpy.arange(len(x)), 4)
    context = multiprocessing.get_context("spawn")
    with concurrent.futures.ProcessPoolExecutor(2, mp_context=context) as pool:
        parts = list(
            pool.map(_transform_chunk, [t] * len(chunks), [x[c] for c in chunks],
                     [y[c] for c in chunks])
        )
    expected = t.transform(x, y, return_status=True)
    for i in range(3):
        numpy.testing.assert_array_equal(numpy.concatenate([p[i] for p in parts]), expected[i])


@pytest.fixture(scope="module")
def client():
    with distributed.LocalCluster(
        n_workers=2, threads_per_worker=1, processes=True, dashboard_address=None,
        scheduler_port=0, host="127.0.0.1",
    ) as cluster, distributed.Client(cluster) as client:
        yield client


# One table of work, run on a pandas frame in this process and on a dask
# frame of several partitions on the cluster.
WORK = [
    ("1992 -> 2000:7", lambda f: arkusz.dask.transform(
        f, arkusz.Transformer("1992", "2000:7"), columns=("x2000", "y2000"), status="status")),
    ("1992 -> 1965 zone 3, double, over x/y", lambda f: arkusz.dask.transform(
        f, arkusz.Transformer("1992", "1965:3", engine="double"))),
    ("heights into kron86", lambda f: arkusz.dask.transform(
        f, arkusz.Transformer("1992", "wgs84", target_height="kron86", source_height="ellipsoidal"),
        h="h", columns=("lat", "lon", "H"), status="s")),
    ("2000 sheets after a transformation", lambda f: arkusz.dask.sheets(
        arkusz.dask.transform(f, arkusz.Transformer("1992", "2000:6"), columns=("X", "Y")),
        5000, "X", "Y", scheme="2000")),
    ("1965 sheets, zone by area of use", lambda f: arkusz.dask.sheets(
        f, 10000, source="1992", column="arkusz_1965")),
    ("1992 sheets", lambda f: arkusz.dask.sheets(f, 2500, scheme="1992", source="1992")),
]


@pytest.mark.parametrize("work", [w for _, w in WORK], ids=[name for name, _ in WORK])
def test_cluster_gives_the_single_process_result(client, work):
    frame = _points(30_000)
    expected = work(frame)
    distributed_frame = dd.from_pandas(frame, npartitions=6)
    result = work(distributed_frame)
    # The metadata announced before the work is what the work gives.
    assert list(result.columns) == list(expected.columns)
    got = client.compute(result).result()
    pandas.testing.assert_frame_equal(got, expected, check_exact=True)
    # Partitions keep their order and their index.
    assert got.index.equals(frame.index)
    assert list(result.dtypes) == list(got.dtypes)


@pytest.mark.parametrize(
    "call, error, text",
    [
        (lambda f: arkusz.dask.transform(f, arkusz.Transformer("1992", "wgs84"), "X", "y"),
         ValueError, 'brak kolumn "X"'),
        (lambda f: arkusz.dask.transform(f, arkusz.Transformer("1992", "wgs84"), columns=("a",)),
         ValueError, "podaj 2 nazwy kolumn"),
        (lambda f: arkusz.dask.transform(f, "1992->wgs84"), TypeError, "arkusz.Transformer"),
        (lambda f: arkusz.dask.sheets(f, 12345, scheme="2000"), ValueError, "nie ma skali"),
        (lambda f: arkusz.dask.sheets(f, 10000, scheme="1970"), ValueError, "1970"),
        (lambda f: arkusz.dask.sheets(f, 10000, source="1993"), ValueError, "1993"),
    ],
)
@pytest.mark.parametrize("kind", ["pandas", "dask"])
def test_bad_arguments_are_refused_before_any_work(call, error, text, kind):
    frame = _points(10)
    if kind == "dask":
        frame = dd.from_pandas(frame, npartitions=2)
    with pytest.raises(error, match=text):
        call(frame)
