"""Transformer against the operations layer's point transformation, bit for bit.

Every pair of systems of `arkusz transform`, random arrays that mix points
near Poland, points far outside every system and values that are no
coordinates at all, with both engines: the module must return the very bits
the transformation every front end runs returns, inf where it has no result,
and the same status.
"""

import itertools
import subprocess

import numpy
import pytest

import arkusz

SOURCES = [
    "wgs84", "wgs84-xyz", "krasovsky", "1942:15", "1942:21",
    "1942-3:15", "1942-3:18", "1942-3:21", "1942-3:24",
    "1965:1", "1965:2", "1965:3", "1965:4", "1965:5", "1992",
    "2000:5", "2000:6", "2000:7", "2000:8", "local",
]
TARGETS = SOURCES + ["2000"]
COUNT = 96


PAIRS = list(itertools.product(SOURCES, TARGETS))
# The refinement chosen against the library's on every pair through a 1965 zone.
REFINED = [
    (s, t, refine)
    for s, t in PAIRS
    if s.startswith("1965") or t.startswith("1965")
    for refine in (True, False)
]
# The double engine on every pair that leaves Poland's plane systems for
# another datum or projection, with the library's refinement.
DOUBLE_PAIRS = [
    (s, t)
    for s in ("wgs84", "wgs84-xyz", "krasovsky", "1942-3:21", "1965:3", "1992", "2000:7", "local")
    for t in ("wgs84", "krasovsky", "1942-6:15", "1965:1", "1992", "2000", "2000:6")
    if s != t
]


def _home_points(rng, source, count):
    """Points over Poland, given in the source system (WGS84 h up to 400 m)."""
    lat = rng.uniform(48.5, 55.5, count)
    lon = rng.uniform(13.5, 24.5, count)
    h = rng.uniform(-50, 400, count)
    x, y, z = arkusz.Transformer("wgs84", source).transform(lat, lon, h)
    return x, y, z


# Values that are no coordinates. The huge ones make the foot-point
# iterations run to their limit (900 000 passes, a tenth of a second a
# point), so they go into a few pairs only.
SPECIAL = [numpy.nan, numpy.inf, -numpy.inf, 0.0, -0.0, 5e-324, 1e7, -1e7]
HUGE = [1e300, 0.0, 52.0, 1e5, 1e7, 0.0, 52.0, -1e15]
HUGE_PAIRS = [
    (s, t)
    for s in ("wgs84", "wgs84-xyz", "1965:3", "1992", "2000:7", "local")
    for t in ("krasovsky", "1965:1", "2000")
]


def _inputs(rng, source, angles, huge=False):
    """COUNT points: near Poland, wild, and values that are no coordinates."""
    near = COUNT // 2
    x, y, h = _home_points(rng, source, near)
    if source in ("wgs84", "krasovsky") and angles == "dms-packed":
        x, y = numpy.trunc(x) + (x % 1) * 0.6, numpy.trunc(y) + (y % 1) * 0.6
    wild = COUNT - near - 8
    scale = {"wgs84": 200, "krasovsky": 200, "wgs84-xyz": 4e6}.get(source, 2e7)
    x = numpy.concatenate([x, rng.uniform(-scale, scale, wild)])
    y = numpy.concatenate([y, rng.uniform(-scale, scale, wild)])
    # Heights of a few kilometres: the foot-point iteration takes a pass per
    # 11 m or so above the ellipsoid, and the huge heights are tried below.
    if source == "wgs84-xyz":
        # Geocentric points anywhere near the surface, the northern half.
        h = numpy.concatenate([h, rng.uniform(3e6, 6e6, wild)])
    else:
        h = numpy.concatenate([h, rng.uniform(-1e3, 1e4, wild)])
    special = numpy.array(HUGE if huge else SPECIAL)
    x = numpy.concatenate([x, special])
    y = numpy.concatenate([y, numpy.array(SPECIAL)[::-1]])
    h = numpy.concatenate([h, numpy.roll(SPECIAL[:6] + [1e3, -1e3], 3)])
    # Some heights exactly 0 (the datum shift's substitute height).
    h[::7] = 0.0
    order = rng.permutation(COUNT)
    return x[order], y[order], h[order]


@pytest.fixture(scope="module")
def reference_runs(batch_reference, tmp_path_factory):
    """Runs every job of the module's tests through the reference program once."""
    directory = tmp_path_factory.mktemp("batch")
    rng = numpy.random.default_rng(4242)
    jobs = []
    for source, target in PAIRS:
        for angles in ("deg", "dms-packed"):
            jobs.append((source, target, None, angles, "extended"))
    for source, target, refine in REFINED:
        jobs.append((source, target, refine, "deg", "extended"))
    for source, target in HUGE_PAIRS:
        jobs.append((source, target, "huge", "deg", "extended"))
    for source, target in DOUBLE_PAIRS:
        jobs.append((source, target, None, "deg", "double"))
    lines = []
    inputs = {}
    for number, (source, target, refine, angles, engine) in enumerate(jobs):
        x, y, h = _inputs(rng, source, angles, huge=refine == "huge")
        path = directory / f"in{number}"
        numpy.concatenate([x, y, h]).astype(numpy.float64).tofile(path)
        refine_name = "none" if refine in (None, "huge") else str(refine).lower()
        lines.append(
            f"{source} {target} {refine_name} {angles} {engine} {COUNT} {path} "
            f"{directory / f'out{number}'}"
        )
        inputs[number] = (x, y, h)
    subprocess.run(
        [batch_reference], input="\n".join(lines) + "\n", text=True, check=True
    )
    results = {}
    for number, job in enumerate(jobs):
        raw = numpy.fromfile(directory / f"out{number}", dtype=numpy.uint8)
        values = raw[: 3 * COUNT * 8].view(numpy.float64).reshape(3, COUNT)
        status = raw[3 * COUNT * 8 :].view(numpy.int8)
        results[job] = (inputs[number], values, status)
    return results


def _check(job, run):
    source, target, refine, angles, engine = job
    inputs, values, expected = run
    x, y, h = (a.copy() for a in inputs)
    refine = None if refine == "huge" else refine
    transformer = arkusz.Transformer(source, target, refine, angles=angles, engine=engine)
    out = transformer.transform(x, y, h)
    status = transformer.status
    numpy.testing.assert_array_equal(status, expected, err_msg=str(job))
    assert set(numpy.unique(status)) <= set(arkusz.STATUS_TEXTS), job
    failed = status != 0
    for k in range(3):
        assert numpy.isinf(out[k][failed]).all(), job
        assert numpy.isnan(values[k][failed]).all(), job
        # Bit for bit: the same float64 patterns (NaN where a height is not known).
        numpy.testing.assert_array_equal(
            out[k][~failed].view(numpy.int64), values[k][~failed].view(numpy.int64),
            err_msg=f"{job} coordinate {k}",
        )
    # The input is left as it was.
    for a, b in zip((x, y, h), inputs):
        numpy.testing.assert_array_equal(a.view(numpy.int64), b.view(numpy.int64))


@pytest.mark.parametrize("source,target", PAIRS)
def test_every_pair_matches_the_point_transformation(reference_runs, source, target):
    for angles in ("dms-packed", "deg"):
        job = (source, target, None, angles, "extended")
        _check(job, reference_runs[job])


@pytest.mark.parametrize("source,target,refine", REFINED)
def test_a_chosen_refinement_matches_the_point_transformation(
    reference_runs, source, target, refine
):
    job = (source, target, refine, "deg", "extended")
    _check(job, reference_runs[job])


@pytest.mark.parametrize("source,target", HUGE_PAIRS)
def test_huge_values_fail_as_in_the_point_transformation(reference_runs, source, target):
    job = (source, target, "huge", "deg", "extended")
    _check(job, reference_runs[job])


@pytest.mark.parametrize("source,target", DOUBLE_PAIRS)
def test_the_double_engine_matches_the_point_transformation(reference_runs, source, target):
    job = (source, target, None, "deg", "double")
    _check(job, reference_runs[job])


def _degrees(packed):
    """A packed D.MMSSsss value of whole milliseconds of arc in degrees."""
    units = round(abs(packed) * 1e7)
    value = units // 10**7 + (units // 10**5 % 100) / 60 + (units % 10**5) / 3600000
    return -value if packed < 0 else value


def test_degrees_out_are_unrounded_within_the_millisecond_below_the_packed_values(
    reference_runs,
):
    # The packed form is the angle truncated to the millisecond of arc plus
    # one millisecond; degrees come out at full precision, so each lies in
    # the millisecond below its packed value (up to the packed value's own
    # rounding to double).
    millisecond = 1 / 3600000
    for target in ("wgs84", "krasovsky"):
        job = ("1992", target, None, "dms-packed", "extended")
        inputs, values, status = reference_runs[job]
        near = (numpy.abs(inputs[0] - 5e5) < 4e5) & (numpy.abs(inputs[1] - 5e5) < 4e5)
        ok = (status == 0) & near
        lat, lon, _ = arkusz.Transformer("1992", target).transform(
            inputs[0][ok], inputs[1][ok], inputs[2][ok]
        )
        for degrees, packed in ((lat, values[0][ok]), (lon, values[1][ok])):
            expected = numpy.array([_degrees(v) for v in packed])
            below = numpy.where(expected >= 0, expected - degrees, degrees - expected)
            assert (below >= -1e-12).all() and (below <= millisecond + 1e-12).all(), target
