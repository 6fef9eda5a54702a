"""The module as safe as the program: areas that are no clean polygons, long
calls stopped by Ctrl-C or cancel, bounded indexes, memory that is given back,
statuses of one call under threads, GDAL kept quiet, in-place arrays left
whole, masked arrays, bytes, and memory that runs out."""

import json
import os
import subprocess
import sys
import textwrap
import threading

import numpy
import pytest

import arkusz

shapely_geometry = pytest.importorskip("shapely.geometry")

WARSAW_BOX = (5965000, 7508000, 5975000, 7524000)  # 2000:7, four 1:10 000 sheets


def _run_python(code, timeout=600):
    """Runs code in a fresh interpreter with this module; returns its standard output."""
    result = subprocess.run(
        [sys.executable, "-c", textwrap.dedent(code)],
        capture_output=True, text=True, timeout=timeout, check=False,
        env=dict(os.environ),
    )
    assert result.returncode == 0, result.stdout + result.stderr
    assert result.stderr == "", result.stderr
    return result.stdout


def _designations(sheets):
    return [sheet.designation for sheet in sheets]


# ---------------------------------------------------------------- areas

BOW_TIE = {  # two triangles meeting at (21.025, 52.25), the ring crossing itself there
    "type": "Polygon",
    "coordinates": [
        [[20.95, 52.20], [21.10, 52.30], [21.10, 52.20], [20.95, 52.30], [20.95, 52.20]]
    ],
}
TRIANGLES = [
    {"type": "Polygon", "coordinates": [
        [[20.95, 52.20], [21.025, 52.25], [20.95, 52.30], [20.95, 52.20]]]},
    {"type": "Polygon", "coordinates": [
        [[21.10, 52.30], [21.025, 52.25], [21.10, 52.20], [21.10, 52.30]]]},
]


@pytest.mark.parametrize(
    "scheme,scale,zone", [("2000", 5000, None), ("1965", 10000, 2), ("1992", 10000, None)]
)
def test_a_ring_that_crosses_itself_gives_the_sheets_of_both_halves(scheme, scale, zone):
    got = arkusz.sheet_index(scheme, scale, BOW_TIE, zone=zone, area_system="wgs84")
    halves = set()
    for triangle in TRIANGLES:
        halves |= set(arkusz.sheet_index(scheme, scale, triangle, zone=zone, area_system="wgs84"))
    assert got and set(got) == halves and len(got) == len(halves)


def test_a_crossing_ring_gives_the_programs_sheets(tmp_path, cli):
    path = tmp_path / "kokarda.geojson"
    path.write_text(json.dumps({
        "type": "FeatureCollection",
        "features": [{"type": "Feature", "properties": {}, "geometry": BOW_TIE}],
    }))
    expected = [
        line.split("\t")[0]
        for line in cli("grid", "--scheme", "2000", "--scale", "5000", "--area", str(path))
        .splitlines()
    ]
    got = arkusz.sheet_index("2000", 5000, BOW_TIE, area_system="wgs84")
    assert _designations(got) == expected and expected
    # The same bow tie in the 2000 plane, by default in the zone its west edge shows.
    x, y = arkusz.Transformer("wgs84", "2000:7").transform(
        [52.20, 52.30, 52.20, 52.30, 52.20], [20.95, 21.10, 21.10, 20.95, 20.95]
    )
    plane = {"type": "Polygon", "coordinates": [[[b, a] for a, b in zip(x, y)]]}
    assert _designations(arkusz.sheet_index("2000", 5000, plane)) == expected


def test_an_unclosed_ring_is_closed_without_a_word(capfd):
    closed = arkusz.sheet_index("2000", 10000, shapely_geometry.box(7508000, 5965000, 7524000,
                                                                   5975000))
    ring = [[7508000, 5965000], [7524000, 5965000], [7524000, 5975000], [7508000, 5975000]]
    for area in (
        {"type": "Polygon", "coordinates": [ring]},
        {"type": "MultiPolygon", "coordinates": [[ring]]},
    ):
        assert arkusz.sheet_index("2000", 10000, area) == closed
    assert len(closed) == 4
    assert capfd.readouterr() == ("", "")


@pytest.mark.parametrize(
    "area,kwargs,text",
    [
        # EPSG:2180 metres where the 1992 scheme takes degrees by default.
        (shapely_geometry.box(480000, 500000, 490000, 510000), {}, "area_system"),
        ({"type": "Polygon", "coordinates": [[[500000, 480000], [510000, 480000],
                                              [510000, 490000], [500000, 480000]]]},
         {}, "area_system"),
        # Named as degrees, and still no degrees.
        (shapely_geometry.box(480000, 500000, 490000, 510000), {"area_system": "wgs84"}, ""),
        (shapely_geometry.box(480000, 500000, 490000, 510000).wkb, {}, ""),
        (shapely_geometry.box(0, 0, 1e9, 1e9), {"area_system": "1992"}, ""),
        # A sliver 90 000 km long: refused at once, not densified for minutes.
        ({"type": "Polygon", "coordinates": [[[0, 0], [9e7, 0], [9e7, 1], [0, 1], [0, 0]]]},
         {"area_system": "1992", "max_sheets": None}, "2000 km"),
        (shapely_geometry.LineString([(21, 52), (22, 53)]), {}, "wielokąt"),
        ({"type": "Polygon", "coordinates": []}, {"area_system": "wgs84"}, ""),
        ({"type": "Polygon", "coordinates": [[["a", "b"]]]}, {}, "liczb"),
    ],
)
def test_areas_outside_their_system_or_no_polygons_are_refused(area, kwargs, text, capfd):
    with pytest.raises(ValueError, match=text) as raised:
        arkusz.sheet_index("1992", 10000, area, **kwargs)
    print(raised.value)
    assert capfd.readouterr().err == ""


@pytest.mark.parametrize("designation", ["343.441.254", "M-34-87-C", "7.209.22.23", "263.341"])
def test_a_sheet_as_an_area_is_taken_in_its_own_system(designation):
    sheet = arkusz.sheet_bounds(designation)
    children = arkusz.family(sheet).children
    scale = children[0].scale
    expected = {child for child in children if child.scale == scale}
    # A 1965 sheet needs no zone and no area_system: the sheet has its own.
    assert set(arkusz.sheet_index(sheet.scheme, scale, sheet)) == expected
    for other in ("wgs84", "1992", "2000:7"):
        # In another system the area is the sheet's outline there.
        by_outline = arkusz.sheet_index(sheet.scheme, scale, sheet, area_system=other)
        assert set(by_outline) == expected, other


# ---------------------------------------------------------------- western longitudes, huge lines


@pytest.mark.parametrize(
    "source,target,point,expected",
    [
        ("wgs84", "krasovsky", (40.7, -74.0), (40.7, -74.0)),
        ("krasovsky", "wgs84", (40.7, -74.0), (40.7, -74.0)),
        ("wgs84", "krasovsky", (-33.9, -151.2), (-33.9, -151.2)),
    ],
)
def test_western_longitudes_stay_western(source, target, point, expected):
    a, b = arkusz.Transformer(source, target).transform(*point)
    assert a == pytest.approx(expected[0], abs=0.01) and b == pytest.approx(expected[1], abs=0.01)
    back = arkusz.Transformer(target, source).transform(a, b)
    assert back == pytest.approx(point, abs=1e-6)


def test_outlines_of_far_sheets_are_bounded_or_refused():
    # Sheets far from the target's area: each edge is cut into at most 65 536
    # pieces, or the outline is refused in Polish; never memory without end
    # (a child interpreter under a memory limit, so a runaway fails the test).
    out = _run_python("""
        import resource, arkusz
        with open("/proc/self/status") as status:
            size = next(int(l.split()[1]) for l in status if l.startswith("VmSize:")) * 1024
        resource.setrlimit(resource.RLIMIT_AS, (size + 2**30, resource.RLIM_INFINITY))
        for sheet in ("U-60", "A-1", "M-60", "V-30", "M-34"):
            for target in ("1942-3:15", "2000:5", "1965:1", "1992", "krasovsky", "local"):
                try:
                    print(sheet, target, len(arkusz.outline(sheet, target)))
                except ValueError as error:
                    print(sheet, target, "ValueError", str(error).replace(" ", "_"))
    """)
    for line in out.splitlines():
        sheet, target, result, *reason = line.split()
        if result == "ValueError":
            assert any(letter in reason[0] for letter in "ąćęłńóśźżĄĆĘŁŃÓŚŹŻ"), line
        else:
            assert 5 <= int(result) <= 4 * 65536 + 1, line


# ---------------------------------------------------------------- bounded indexes


def test_an_index_beyond_the_default_bound_is_refused_naming_it():
    assert arkusz.MAX_SHEETS == 1000000
    with pytest.raises(ValueError, match=r"1000000.*max_sheets") as raised:
        arkusz.sheet_index("1992", 5000, (-89, -179, 89, 179), area_system="wgs84")
    assert "max_sheets=None" in str(raised.value)


@pytest.mark.parametrize(
    "max_sheets,outcome",
    [
        (3, ValueError), (4, 4), (None, 4), (10**12, 4),
        (0, ValueError), (-1, ValueError), (2.5, TypeError), ("10", TypeError), (True, TypeError),
    ],
)
def test_max_sheets_bounds_an_index(max_sheets, outcome):
    if isinstance(outcome, int):
        assert len(arkusz.sheet_index("2000", 10000, WARSAW_BOX, max_sheets=max_sheets)) == outcome
    else:
        with pytest.raises(outcome, match="max_sheets"):
            arkusz.sheet_index("2000", 10000, WARSAW_BOX, max_sheets=max_sheets)


def test_max_sheets_bounds_an_overlap():
    assert len(arkusz.overlap("343.441.254", "2000", 1000, max_sheets=None)) > 3
    with pytest.raises(ValueError, match="max_sheets=3"):
        arkusz.overlap("343.441.254", "2000", 1000, max_sheets=3)


# ---------------------------------------------------------------- cancel and Ctrl-C


def _asker(after):
    """A cancel() that answers True from its call number `after` on, counting its calls."""
    calls = []

    def cancel():
        calls.append(1)
        return len(calls) >= after

    return cancel, calls


LONG_CALLS = {
    "transform": lambda cancel: arkusz.Transformer("1992", "2000:7").transform(
        numpy.full(300000, 500000.0), numpy.full(300000, 600000.0), cancel=cancel),
    "sheet_of": lambda cancel: arkusz.sheet_of(
        numpy.full(30000, 5965251.0), numpy.full(30000, 3511601.0), 500, cancel=cancel),
    "zone_1965": lambda cancel: arkusz.zone_1965(
        numpy.full(30000, 5965251.0), numpy.full(30000, 3511601.0), cancel=cancel),
    "sheet_index": lambda cancel: arkusz.sheet_index(
        "1992", 5000, (-89, -179, 89, 179), area_system="wgs84", max_sheets=None,
        cancel=cancel),
    "overlap": lambda cancel: arkusz.overlap("N-34", "2000", 500, max_sheets=None, cancel=cancel),
}


@pytest.mark.parametrize("call", sorted(LONG_CALLS))
@pytest.mark.parametrize("after", [1, 3])
def test_cancel_stops_a_long_call_with_cancelled(call, after):
    cancel, calls = _asker(after)
    with pytest.raises(arkusz.Cancelled, match="^przerwano$"):
        LONG_CALLS[call](cancel)
    # Asked again and again while the work went on, and never after it said stop.
    assert len(calls) == after


def test_cancelled_is_its_own_exception():
    assert issubclass(arkusz.Cancelled, Exception)
    assert not issubclass(arkusz.Cancelled, (ValueError, KeyboardInterrupt))
    assert arkusz.Cancelled.__module__ == "arkusz"


@pytest.mark.parametrize("call", sorted(LONG_CALLS))
def test_an_exception_raised_by_cancel_stops_the_call(call):
    def cancel():
        raise LookupError("z cancel")

    with pytest.raises(LookupError, match="z cancel"):
        LONG_CALLS[call](cancel)


@pytest.mark.parametrize("call", sorted(LONG_CALLS))
def test_a_cancel_that_is_no_function_is_refused(call):
    with pytest.raises(TypeError, match="cancel"):
        LONG_CALLS[call](True)


def test_a_call_that_is_not_cancelled_gives_every_result():
    cancel, calls = _asker(10**9)
    x, y = arkusz.Transformer("1992", "2000:7").transform(
        numpy.full(300000, 500000.0), numpy.full(300000, 600000.0), cancel=cancel)
    assert numpy.isfinite(x).all() and len(calls) == 1 + (300000 + 65535) // 65536
    assert len(arkusz.sheet_index("2000", 10000, WARSAW_BOX, cancel=cancel)) == 4


def test_a_cancelled_inplace_call_leaves_the_arrays_whole():
    x, y, h = numpy.full(300000, 500000.0), numpy.full(300000, 600000.0), numpy.zeros(300000)
    cancel, _ = _asker(3)
    with pytest.raises(arkusz.Cancelled):
        arkusz.Transformer("1992", "wgs84").transform(x, y, h, inplace=True, cancel=cancel)
    assert (x == 500000.0).all() and (y == 600000.0).all() and (h == 0).all()


@pytest.mark.parametrize(
    "call",
    [
        "arkusz.Transformer('1965:3', 'wgs84').transform(x, y, inplace=True, cancel=signal_once)",
        "arkusz.sheet_of(x[:200000], y[:200000], 500, cancel=signal_once)",
        "arkusz.sheet_index('1992', 5000, (-89, -179, 89, 179), area_system='wgs84', "
        "max_sheets=None, cancel=signal_once)",
    ],
)
def test_ctrl_c_raises_keyboard_interrupt_at_the_next_block(call):
    # A real SIGINT, sent from inside the call (by the cancel it asks first),
    # reaches the interpreter's handler at the next look between blocks.
    out = _run_python(f"""
        import os, signal, numpy, arkusz
        x = numpy.full(3000000, 5965251.0)
        y = numpy.full(3000000, 3511601.0)
        asked = []
        def signal_once():
            asked.append(1)
            if len(asked) == 1:
                os.kill(os.getpid(), signal.SIGINT)
            return False
        try:
            {call}
            print("skończone")
        except KeyboardInterrupt:
            print("KeyboardInterrupt", len(asked), (x == 5965251.0).all(), (y == 3511601.0).all())
    """)
    assert out.split() == ["KeyboardInterrupt", "1", "True", "True"]


# ---------------------------------------------------------------- memory


def test_memory_of_many_failing_points_is_bounded_and_given_back():
    # Points outside the 1992 system, transformed on a thread (whose memory
    # arena kept everything the call had used). The call may take its
    # results and a block's worth besides; after the results are deleted,
    # next to nothing.
    out = _run_python("""
        import gc, threading, numpy, arkusz
        def kib(field):
            with open("/proc/self/status") as status:
                for line in status:
                    if line.startswith(field):
                        return int(line.split()[1])
        count = 3000000
        lat, lon = numpy.full(count, 10.0), numpy.full(count, 100.0)
        t = arkusz.Transformer("wgs84", "1992")
        gc.collect()
        before = kib("VmRSS:")
        def work():
            x, y, status = t.transform(lat, lon, return_status=True)
            assert (status == 2).all() and numpy.isinf(x).all()
            del x, y, status
        thread = threading.Thread(target=work)
        thread.start()
        thread.join()
        gc.collect()
        print(kib("VmHWM:") - before, kib("VmRSS:") - before, count * 17 // 1024)
    """)
    peak, held, results = (int(v) for v in out.split())
    assert peak < results + 64 * 1024, (peak, results)
    assert held < 32 * 1024, held


@pytest.mark.parametrize(
    "setup,call",
    [
        ("", "arkusz.sheet_index('1992', 5000, (-89, -179, 89, 179), area_system='wgs84', "
         "max_sheets=None)"),
        ("x = numpy.zeros(30000000)", "arkusz.Transformer('1992', '2000:7').transform(x, x)"),
    ],
)
def test_memory_that_runs_out_raises_memory_error_in_polish(setup, call):
    out = _run_python(f"""
        import resource, numpy, arkusz
        {setup}
        with open("/proc/self/status") as status:
            size = next(int(l.split()[1]) for l in status if l.startswith("VmSize:")) * 1024
        resource.setrlimit(resource.RLIMIT_AS, (size + 400 * 2**20, resource.RLIM_INFINITY))
        try:
            {call}
            print("bez błędu")
        except MemoryError as error:
            print("MemoryError:", error)
    """)
    assert out.startswith("MemoryError: brak pamięci"), out


# ---------------------------------------------------------------- statuses under threads


def test_each_call_gets_its_own_statuses_under_eight_threads():
    t = arkusz.Transformer("wgs84", "1992")
    inputs, expected = [], []
    for number in range(8):
        lat = numpy.full(40, 52.0)
        lat[number::8] = 100.0  # each thread's points fail in their own places
        inputs.append(lat)
        expected.append(numpy.where(lat == 100.0, 7, 0).astype(numpy.int8))
    wrong = []
    start = threading.Barrier(8)

    def work(number):
        start.wait()
        for _ in range(3000):  # 24 000 calls in all
            x, _, status = t.transform(inputs[number], numpy.full(40, 21.0), return_status=True)
            if not (
                numpy.array_equal(status, expected[number])
                and numpy.array_equal(t.status, expected[number])
                and numpy.array_equal(numpy.isinf(x), expected[number] != 0)
            ):
                wrong.append(number)

    threads = [threading.Thread(target=work, args=(number,)) for number in range(8)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert not wrong
    # The status is this thread's: none here yet on a transformer used elsewhere only.
    assert t.status is None


# ---------------------------------------------------------------- in place


def test_inplace_with_errcheck_leaves_the_arrays_whole_when_it_raises():
    x = numpy.array([500000.0, numpy.nan, 510000.0])
    y = numpy.array([600000.0, 600000.0, 610000.0])
    h = numpy.array([1.0, 2.0, 3.0])
    copies = [a.copy() for a in (x, y, h)]
    with pytest.raises(ValueError, match="punkt 1"):
        arkusz.Transformer("1992", "wgs84").transform(x, y, h, inplace=True, errcheck=True)
    for array, copy in zip((x, y, h), copies):
        assert numpy.array_equal(array, copy, equal_nan=True)


@pytest.mark.parametrize(
    "views",
    [
        lambda a: (a[:-1], a[1:], None),
        lambda a: (a[:4], a[:4], None),
        lambda a: (a[:4], a[4:8], a[2:6]),
        lambda a: (a[:4], a[4:8], a[:4]),
    ],
)
def test_inplace_refuses_arrays_that_share_memory(views):
    a = numpy.full(12, 500000.0)
    x, y, h = views(a)
    with pytest.raises(ValueError, match="tę samą pamięć"):
        arkusz.Transformer("1992", "2000:7").transform(x, y, h, inplace=True)
    assert (a == 500000.0).all()
    # Apart, the same views are fine.
    x, y, h = a[:4], a[4:8], a[8:12]
    arkusz.Transformer("1992", "2000:7").transform(x, y, h, inplace=True)
    assert (x != 500000.0).all() and (h == 500000.0).all()


# ---------------------------------------------------------------- masked arrays


def test_masked_points_come_back_masked_and_untransformed():
    t = arkusz.Transformer("1992", "wgs84")
    x = numpy.ma.array([500000.0, numpy.nan, 510000.0, 520000.0], mask=[0, 1, 0, 0])
    y = numpy.ma.array([600000.0, 600000.0, 610000.0, 620000.0], mask=[0, 0, 1, 0])
    a, b, status = t.transform(x, y, return_status=True, errcheck=True)
    plain_a, plain_b = t.transform(x.data, y.data)
    mask = [False, True, True, False]
    for result, plain, given in ((a, plain_a, x), (b, plain_b, y)):
        assert isinstance(result, numpy.ma.MaskedArray)
        assert list(numpy.ma.getmaskarray(result)) == mask
        assert result[0] == plain[0] and result[3] == plain[3]
        assert numpy.array_equal(result.data[1:3], given.data[1:3], equal_nan=True)
    assert isinstance(status, numpy.ma.MaskedArray) and list(status.mask) == mask
    assert list(status.filled(-1)) == [0, -1, -1, 0]
    # In place: the masked points keep their data, the others are transformed.
    h = numpy.ma.array([1.0, 2.0, 3.0, 4.0], mask=[0, 0, 0, 1])
    xs, ys = x.copy(), y.copy()
    t.transform(xs, ys, h, inplace=True)
    assert xs[0] == plain_a[0] and numpy.isnan(xs.data[1]) and xs.data[3] == 520000.0
    assert list(h.data[3:]) == [4.0]


def test_masked_points_have_no_sheet_and_no_zone():
    x = numpy.ma.array([5965251.0, 5965251.0], mask=[0, 1])
    y = numpy.ma.array([3511601.0, 3511601.0], mask=[0, 0])
    assert arkusz.sheet_of(x, y, 500, errcheck=True) == ["343.441.254.2", None]
    zones = arkusz.zone_1965(x, y)
    assert isinstance(zones, numpy.ma.MaskedArray) and list(zones.filled(-1)) == [3, -1]


# ---------------------------------------------------------------- kinds of input


def test_a_zero_dimensional_array_is_answered_as_a_scalar():
    x, y = numpy.array(5965251.0), numpy.array(3511601.0)
    assert arkusz.sheet_of(x, y, 500) == "343.441.254.2"
    assert arkusz.sheet_of(numpy.array(0.0), numpy.array(0.0), 500) is None
    assert arkusz.zone_1965(x, y) == 3 and isinstance(arkusz.zone_1965(x, y), int)


@pytest.mark.parametrize(
    "call",
    [
        lambda: arkusz.Sheet(b"343.441"),
        lambda: arkusz.Sheet("343.441", b"1965"),
        lambda: arkusz.Sheet(343441),
        lambda: arkusz.sheet_bounds(b"343.441"),
        lambda: arkusz.sheet_bounds([b"343.441"]),
        lambda: arkusz.outline(b"343.441"),
    ],
)
def test_bytes_are_no_designation_anywhere(call):
    with pytest.raises(TypeError, match="tekstem"):
        call()


# ---------------------------------------------------------------- GDAL


def test_gdal_is_quiet_for_the_module_only(capfd):
    gdal = pytest.importorskip("osgeo.gdal")
    unclosed = {"type": "Polygon", "coordinates": [[[21, 52], [21.1, 52], [21.1, 52.1]]]}
    arkusz.sheet_index("1992", 10000, unclosed)
    for bad in ('{"type": "Polygon", "coordinates": [[[21, 52], [21.1]]]}', b"\x01\x03\x00"):
        with pytest.raises(ValueError):
            arkusz.sheet_index("1992", 10000, json.loads(bad) if isinstance(bad, str) else bad,
                               area_system="wgs84")
    assert capfd.readouterr() == ("", "")
    # The host's own GDAL messages still reach it: no handler of the whole process.
    gdal.Error(gdal.CE_Warning, 1, "komunikat gospodarza")
    assert "komunikat gospodarza" in capfd.readouterr().err
