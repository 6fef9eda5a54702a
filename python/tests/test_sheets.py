"""Sheets: round trips at every scale of every scheme, the command line's
answers for the same questions, __geo_interface__ through shapely, and bad
input."""

import json

import numpy
import pytest

import arkusz

SCHEMES = ["1965", "2000", "1992"]


def _contains(sheet, a, b):
    """The edge rule of every scheme: south < a <= north, west <= b < east."""
    south, west, north, east = sheet.bounds
    return south < a <= north and west <= b < east


def _poland(rng, count):
    return rng.uniform(49.3, 54.6, count), rng.uniform(14.5, 23.8, count)


def _scheme_points(rng, scheme, count):
    """Points in the scheme's own plane (the 1965 points in zone 1..5 planes)."""
    lat, lon = _poland(rng, count)
    if scheme == "2000":
        return arkusz.Transformer("wgs84", "2000").transform(lat, lon)
    if scheme == "1992":
        return arkusz.Transformer("wgs84", "1992").transform(lat, lon)
    x, y = numpy.empty(count), numpy.empty(count)
    zones = rng.integers(1, 6, count)
    for zone in range(1, 6):
        chosen = zones == zone
        x[chosen], y[chosen] = arkusz.Transformer("wgs84", f"1965:{zone}").transform(
            lat[chosen], lon[chosen]
        )
    return x, y


@pytest.mark.parametrize(
    "scheme,scale",
    [(scheme, scale) for scheme in SCHEMES for scale in arkusz.scheme_scales(scheme)],
)
def test_round_trip_at_every_scale(rng, scheme, scale):
    x, y = _scheme_points(rng, scheme, 300)
    designations = arkusz.sheet_of(x, y, scale, scheme)
    found = [d is not None for d in designations]
    # Many 1965 points of a zone's plane lie beyond every zone's area.
    assert sum(found) >= 120, (scheme, scale)
    sheets = arkusz.sheet_bounds([d for d in designations if d is not None], scheme)
    for sheet, a, b in zip(sheets, numpy.asarray(x)[found], numpy.asarray(y)[found]):
        assert sheet.scale == scale
        assert sheet.scheme == scheme
        if scheme == "1992":
            lat, lon = arkusz.Transformer("1992", "wgs84").transform(a, b)
            # The geodetic results carry milliseconds of arc: compare away from the edges.
            south, west, north, east = sheet.bounds
            assert south - 1e-6 < lat <= north + 1e-6 and west - 1e-6 <= lon < east + 1e-6
        else:
            assert _contains(sheet, a, b), (sheet, a, b)
        # The sheet's designation is canonical: it decodes to itself.
        assert arkusz.sheet_bounds(sheet.designation) == sheet


@pytest.mark.parametrize("scale", arkusz.scheme_scales("1992"))
def test_1992_sheets_of_geodetic_points_hold_them(rng, scale):
    lat, lon = _poland(rng, 100)
    designations = arkusz.sheet_of(lat, lon, scale, "1992", source="wgs84")
    for designation, a, b in zip(designations, lat, lon):
        assert _contains(arkusz.sheet_bounds(designation), a, b)


@pytest.mark.parametrize("zone", [1, 2, 3, 4, 5])
def test_1965_sheets_in_a_given_zone_and_from_another_system(rng, zone):
    lat, lon = _poland(rng, 50)
    x, y = arkusz.Transformer("wgs84", f"1965:{zone}").transform(lat, lon)
    direct = arkusz.sheet_of(x, y, 10000, "1965", zone=zone)
    via_wgs84 = arkusz.sheet_of(lat, lon, 10000, "1965", zone=zone, source="wgs84")
    assert direct == via_wgs84
    for designation in direct:
        assert designation is None or designation.startswith(str(zone))


def test_sheet_of_and_zone_agree_with_the_command_line(rng, cli):
    x, y = _scheme_points(rng, "1965", 40)
    lines = [f"{a:.3f} {b:.3f}" for a, b in zip(x, y)]
    x = numpy.array([float(line.split()[0]) for line in lines])
    y = numpy.array([float(line.split()[1]) for line in lines])
    for scale in (500, 10000):
        out = cli("sheet", "--scale", str(scale), *lines, lines_may_fail=True).splitlines()
        expected = [line.split()[-1] if len(line.split()) == 3 else None for line in out]
        assert len(out) == len(lines) and any(expected)
        assert arkusz.sheet_of(x, y, scale) == expected
    out = cli("zone", *lines, lines_may_fail=True).splitlines()
    expected = [int(line.split()[2]) if len(line.split()) == 3 else 0 for line in out]
    assert arkusz.zone_1965(x, y).tolist() == expected
    x2000, y2000 = _scheme_points(rng, "2000", 40)
    lines = [f"{a:.3f} {b:.3f}" for a, b in zip(x2000, y2000)]
    out = cli(
        "sheet", "--system", "2000", "--scale", "1000", *lines, lines_may_fail=True
    ).splitlines()
    x2000 = [float(line.split()[0]) for line in lines]
    y2000 = [float(line.split()[1]) for line in lines]
    assert arkusz.sheet_of(x2000, y2000, 1000, "2000") == [line.split()[-1] for line in out]


def test_zone_of_points_in_any_system(rng):
    lat, lon = _poland(rng, 30)
    zones = arkusz.zone_1965(lat, lon, source="wgs84")
    assert zones.dtype == numpy.int32 and ((zones >= 1) & (zones <= 5)).all()
    for zone, a, b in zip(zones, lat, lon):
        x, y = arkusz.Transformer("wgs84", f"1965:{zone}").transform(a, b)
        assert arkusz.zone_1965(x, y) <= zone
    assert arkusz.zone_1965(0.0, 0.0) == 0
    assert arkusz.zone_1965([0.0], [0.0]) == [0]
    with pytest.raises(ValueError, match="nie geocentrycznym"):
        arkusz.zone_1965(3673659.0, 1410185.0, source="wgs84-xyz")
    with pytest.raises(ValueError, match="nieznany układ"):
        arkusz.zone_1965(52.0, 21.0, source="wgs85")


def test_zone_with_its_alternative_in_every_shape():
    # Warsaw (areas of zones 1 and 2, zone 2's origin nearer) and Gdańsk
    # (zone 3's area alone); numbers of a 1965 zone have no alternative.
    lat, lon = [52.2297, 54.352], [21.0122, 18.6466]
    assert arkusz.zone_1965(lat, lon, source="wgs84", alternative=True) == ([2, 3], [1, 0])
    assert arkusz.zone_1965(52.2297, 21.0122, source="wgs84", alternative=True) == (2, 1)
    zones, others = arkusz.zone_1965(numpy.array(lat), numpy.array(lon), source="wgs84",
                                     alternative=True)
    assert zones.tolist() == [2, 3] and others.tolist() == [1, 0] and others.dtype == numpy.int32
    masked = numpy.ma.MaskedArray(lat, mask=[False, True])
    zones, others = arkusz.zone_1965(masked, numpy.array(lon), source="wgs84", alternative=True)
    assert zones.mask.tolist() == [False, True] and others.mask.tolist() == [False, True]
    assert zones[0] == 2 and others[0] == 1
    assert arkusz.zone_1965(487000.0, 639000.0, source="1992", alternative=True) == (2, 1)
    assert arkusz.zone_1965(5965251.0, 3511601.0, alternative=True) == (3, 0)
    # The sheet follows the zone; zone= overrides it.
    assert arkusz.sheet_of(487000.0, 639000.0, 10000, source="1992") == "263.344"
    assert arkusz.sheet_of(487000.0, 639000.0, 10000, zone=1, source="1992") == "104.342"


def test_sheets_of_points_outside_every_grid_are_none():
    assert arkusz.sheet_of(0.0, 0.0, 1000, "2000") is None
    assert arkusz.sheet_of([numpy.nan, 0.0], [numpy.nan, 0.0], 1000) == [None, None]
    assert arkusz.sheet_of(numpy.array([]), numpy.array([]), 1000) == []
    assert arkusz.sheet_of(numpy.nan, 21.0, 5000, "1992", source="wgs84") is None


def test_a_sheet_carries_what_it_is():
    sheet = arkusz.sheet_bounds("7.209.22.23.3.2")
    assert sheet.designation == "7.209.22.23.3.2"
    assert (sheet.scheme, sheet.zone, sheet.scale) == ("2000", 7, 500)
    xmin, ymin, xmax, ymax = sheet.bounds
    assert xmin < xmax and ymin < ymax and 7e6 < ymin < 8e6
    assert sheet.system == "2000:7" and sheet.epsg == 2178
    assert str(sheet) == "7.209.22.23.3.2" and "7.209.22.23.3.2" in repr(sheet)
    assert sheet == arkusz.Sheet(" 7.209.22.23.3.2 ")
    assert hash(sheet) == hash(arkusz.Sheet(sheet.designation))
    import pickle

    assert pickle.loads(pickle.dumps(sheet)) == sheet
    m34 = arkusz.sheet_bounds("m-34-87-c-b-1-1")
    assert m34.designation == "M-34-87-C-b-1-1" and m34.scheme == "1992" and m34.system == "wgs84"
    many = arkusz.sheet_bounds(["343.441.254.2", "M-34"])
    assert [s.scheme for s in many] == ["1965", "1992"]
    assert arkusz.sheet_bounds(("343.441",), scheme="1965")[0].zone == 3


@pytest.mark.parametrize(
    "designations,scheme,error,text",
    [
        ("xyz", None, ValueError, "nie rozpoznano układu godła"),
        ("9.999.99", "2000", ValueError, "9.999.99"),
        ("343.441.254.9", None, ValueError, "343.441.254.9"),
        ("M-34", "1966", ValueError, "nieznany układ arkuszy"),
        (["343.441", 7], None, TypeError, "tekstem"),
        (42, None, TypeError, "tekstem"),
        (b"343.441", None, TypeError, "bajtami"),
        ("", None, ValueError, "nie rozpoznano"),
    ],
)
def test_bad_designations_raise_with_the_reason(designations, scheme, error, text):
    with pytest.raises(error, match=text):
        arkusz.sheet_bounds(designations, scheme)


@pytest.mark.parametrize(
    "kwargs,text",
    [
        (dict(scheme="1966"), "nieznany układ arkuszy"),
        (dict(scheme="2000", zone=3), "strefa dotyczy tylko układu arkuszy 1965"),
        (dict(zone=6), r"zła strefa układu 1965: 6 \(1-5\)"),
        (dict(zone=-1), r"zła strefa układu 1965: -1 \(1-5\)"),
        (dict(scheme="1992", scale=2000), r"układ 1992 nie ma skali 1:2000 \(są: 1000000, "),
        (dict(scale=0), "układ 1965 nie ma skali 1:0"),
        (dict(scale=300), r"układ 1965 nie ma skali 1:300 \(są: 100000, .*, 500\)"),
        (dict(scale=10**9), "układ 1965 nie ma skali 1:1000000000"),
        (dict(scheme="2000", scale=25000), "układ 2000 nie ma skali 1:25000"),
        (dict(scheme="1992", scale=500), "układ 1992 nie ma skali 1:500"),
        (dict(source="wgs84-xyz"), "nie geocentrycznym"),
        (dict(source="marsjański"), "nieznany układ"),
        (dict(source="1942:18"), "1942-3:18"),
    ],
)
def test_bad_sheet_questions_raise(kwargs, text):
    arguments = dict(scale=1000)
    arguments.update(kwargs)
    with pytest.raises(ValueError, match=text):
        arkusz.sheet_of(5800000.0, 5500000.0, **arguments)
    # Refused as a question, before any point.
    with pytest.raises(ValueError, match=text):
        arkusz.sheet_of([], [], **arguments)


def test_sheet_of_with_errcheck_names_the_reason():
    with pytest.raises(ValueError, match="punkt 1: punkt nie leży w żadnej strefie układu 1965"):
        arkusz.sheet_of([5965251.0, 0.0], [3511601.0, 0.0], 500, errcheck=True)
    with pytest.raises(ValueError, match="punkt 0: .*układu 2000"):
        arkusz.sheet_of(0.0, 0.0, 1000, "2000", errcheck=True)
    with pytest.raises(ValueError, match="punkt 0: .*skończonymi"):
        arkusz.sheet_of(numpy.nan, 21.0, 5000, "1992", source="wgs84", errcheck=True)
    assert arkusz.sheet_of(5965251.0, 3511601.0, 500, errcheck=True) == "343.441.254.2"


# Points given in the scheme's own plane, once without a source and once
# with that plane named: the same sheet, also on the grid's lines.
IDENTITY_SOURCES = [
    ("2000", None, "2000:6", 5890000.0, 6430000.0, 10000),
    ("2000", None, "2000", 5890000.0, 6430000.0, 10000),
    ("2000", None, "EPSG:2178", 5965000.0, 7508000.0, 500),
    ("1992", None, "1992", 400000.0, 500000.0, 10000),
    ("1992", None, "EPSG:2180", 486000.0, 637000.0, 5000),
    ("1965", 3, "1965:3", 5965251.0, 3511601.0, 500),
    ("1965", 3, "EPSG:2173", 5966000.0, 3512000.0, 1000),
]


@pytest.mark.parametrize("scheme,zone,source,x,y,scale", IDENTITY_SOURCES)
def test_a_source_that_is_the_schemes_plane_changes_nothing(scheme, zone, source, x, y, scale):
    plain = arkusz.sheet_of(x, y, scale, scheme, zone=zone)
    named = arkusz.sheet_of(x, y, scale, scheme, zone=zone, source=source)
    assert plain is not None and named == plain


def test_grid_lines_belong_to_the_sheet_south_and_east():
    # The south-west corner of a sheet belongs to the sheet south of it (X
    # on its north edge) and to the sheet's own column (Y on its west edge).
    for designation, zone in (("343.441.254.2", 3), ("6.193.12.13", None), ("7.209.22", None)):
        sheet = arkusz.sheet_bounds(designation)
        south = arkusz.family(sheet).neighbours["S"]
        xmin, ymin, xmax, ymax = sheet.bounds
        scheme = sheet.scheme
        assert arkusz.sheet_of(xmin, ymin, sheet.scale, scheme, zone=zone) == south.designation
        assert arkusz.sheet_of(xmax, ymin, sheet.scale, scheme, zone=zone) == designation
        east = arkusz.family(sheet).neighbours["E"]
        assert arkusz.sheet_of(xmax, ymax, sheet.scale, scheme, zone=zone) == east.designation
    m34 = arkusz.sheet_bounds("M-34-87-C-b-1-1")
    south, west, north, east = m34.bounds
    assert arkusz.sheet_of(north, west, 5000, "1992", source="wgs84") == m34.designation
    assert arkusz.sheet_of(south, west, 5000, "1992", source="wgs84") == (
        arkusz.family(m34).neighbours["S"].designation
    )


def test_points_in_the_1942_strips(rng):
    lat, lon = rng.uniform(49.5, 54.3, 40), rng.uniform(19.6, 22.4, 40)
    x, y = arkusz.Transformer("wgs84", "1942-3:21").transform(lat, lon)
    assert ((y > 7e6) & (y < 8e6)).all()  # the strip's false easting
    for scheme, scale in (("1965", 5000), ("2000", 10000), ("1992", 10000)):
        by_strip = arkusz.sheet_of(x, y, scale, scheme, source="1942-3:21")
        by_degrees = arkusz.sheet_of(lat, lon, scale, scheme, source="wgs84")
        assert by_strip == by_degrees and all(by_strip), scheme
    numpy.testing.assert_array_equal(
        arkusz.zone_1965(x, y, source="1942-3:21"), arkusz.zone_1965(lat, lon, source="wgs84")
    )
    box = (float(x[0]) - 3000, float(y[0]) - 3000, float(x[0]) + 3000, float(y[0]) + 3000)
    index = arkusz.sheet_index("2000", 10000, box, area_system="1942-3:21")
    assert arkusz.sheet_of(x[0], y[0], 10000, "2000", source="1942-3:21") in [
        s.designation for s in index
    ]


def test_geo_interface_is_read_by_shapely():
    shapely_geometry = pytest.importorskip("shapely.geometry")
    for designation in ("7.209.22.23.3.2", "343.441.254.2", "M-34-87-C-b-1-1"):
        sheet = arkusz.sheet_bounds(designation)
        polygon = shapely_geometry.shape(sheet)
        xmin, ymin, xmax, ymax = sheet.bounds
        # GeoJSON order: easting (longitude) first.
        assert polygon.bounds == (ymin, xmin, ymax, xmax)
        assert polygon.area == pytest.approx((xmax - xmin) * (ymax - ymin))
        assert polygon.exterior.is_ccw
        feature = sheet.__geo_interface__
        assert feature["properties"] == sheet.record
        assert shapely_geometry.shape(feature["geometry"]).equals(polygon)
        json.dumps(feature)


@pytest.mark.parametrize("designation,zone", [
    ("7.209.22.23.3.2", 7), ("343.441.254.2", 3), ("M-34-87-C-b-1-1", None), ("M-34", None),
])
def test_the_record_of_a_sheet(designation, zone):
    sheet = arkusz.sheet_bounds(designation)
    assert [field.name for field in arkusz.SHEET_FIELDS] == [
        "godlo", "uklad", "strefa", "skala", "xmin", "ymin", "xmax", "ymax"]
    assert [field.type for field in arkusz.SHEET_FIELDS] == [
        "text", "text", "integer", "integer", "real", "real", "real", "real"]
    assert all(field.meaning for field in arkusz.SHEET_FIELDS)
    record = sheet.record
    assert list(record) == [field.name for field in arkusz.SHEET_FIELDS]
    # A 1992 sheet has no zone (null, not 0), and its bounds in degrees.
    assert record["strefa"] == zone
    assert (record["godlo"], record["uklad"], record["skala"]) == (
        sheet.designation, sheet.scheme, sheet.scale)
    assert [record[n] for n in ("xmin", "ymin", "xmax", "ymax")] == list(sheet.bounds)
    assert json.loads(json.dumps(sheet.__geo_interface__))["properties"]["strefa"] == zone


def test_sheets_read_as_features():
    """What GeoDataFrame.from_features does with each item, with GeoPandas when present."""
    sheets = arkusz.sheet_index("2000", 1000, (5800000, 7500000, 5801000, 7501000))
    try:
        import geopandas
    except ImportError:
        shapely_geometry = pytest.importorskip("shapely.geometry")
        rows = []
        for item in sheets:
            feature = item.__geo_interface__
            row = {"geometry": shapely_geometry.shape(feature["geometry"])}
            row.update(feature["properties"])
            rows.append(row)
        assert [row["godlo"] for row in rows] == [s.designation for s in sheets]
        return
    frame = geopandas.GeoDataFrame.from_features(sheets)
    assert list(frame["godlo"]) == [s.designation for s in sheets]


def test_outline_in_the_own_system_and_in_wgs84():
    sheet = arkusz.sheet_bounds("7.209.22")
    own = arkusz.outline(sheet)
    xmin, ymin, xmax, ymax = sheet.bounds
    numpy.testing.assert_array_equal(
        own, [[xmin, ymin], [xmin, ymax], [xmax, ymax], [xmax, ymin], [xmin, ymin]]
    )
    ring = arkusz.outline("7.209.22", "wgs84")
    assert ring.shape[1] == 2 and ring.shape[0] >= 5 and (ring[0] == ring[-1]).all()
    corners = arkusz.Transformer("2000:7", "wgs84").transform(own[:4, 0], own[:4, 1])
    for corner in zip(*corners):
        # Every corner is a vertex, within the library's milliseconds of arc.
        assert numpy.min(numpy.hypot(*(ring - corner).T)) < 1e-6
    assert (numpy.abs(ring[:, 0] - 52) < 3).all()
    with pytest.raises(ValueError, match="podaj strefę układu 2000"):
        arkusz.outline(sheet, "2000")
    with pytest.raises(ValueError, match="geocentryczny"):
        arkusz.outline(sheet, "wgs84-xyz")


@pytest.mark.parametrize("strip", ["1942-3:15", "1942-3:18", "1942-3:21", "1942-3:24",
                                   "1942-6:15", "1942-6:21", "EPSG:3331"])
def test_outline_in_the_1942_systems_agrees_with_the_transformer(strip):
    sheet = arkusz.sheet_bounds("343.441.254.2")
    ring = arkusz.outline(sheet, strip)
    own = arkusz.outline(sheet)
    x, y = arkusz.Transformer(sheet.system, strip).transform(own[:, 0], own[:, 1])
    for corner in zip(x, y):
        assert numpy.min(numpy.hypot(*(ring - corner).T)) < 1e-6, strip
    assert (ring[0] == ring[-1]).all()


def test_family_of_a_sheet():
    sheet = arkusz.sheet_bounds("7.209.22.23")
    fam = arkusz.family(sheet)
    assert fam.parent == arkusz.sheet_bounds("7.209.22")
    assert [c.scale for c in fam.children] == [1000] * 4
    assert set(fam.neighbours) == {"N", "NE", "E", "SE", "S", "SW", "W", "NW"}
    north = fam.neighbours["N"].bounds
    assert north[0] == sheet.bounds[2]
    assert arkusz.family("M-34").parent is None


def test_neighbours_across_180_degrees_keep_their_side():
    fam = arkusz.family("A-1-1")
    assert list(fam.neighbours) == ["N", "NE", "E", "SE", "S", "SW", "W", "NW"]
    sheet = arkusz.sheet_bounds("A-1-1")
    # West of the first column of the first zone lies the last of the sixtieth.
    for side in ("W", "SW", "NW"):
        assert fam.neighbours[side].designation.startswith(("A-60-", "B-60-"))
        assert fam.neighbours[side].bounds[3] == 180.0 and sheet.bounds[1] == -180.0
    assert fam.neighbours["E"].designation == "A-1-2"
    assert fam.neighbours["N"].bounds[0] == sheet.bounds[2]


def _cli_designations(text):
    return [line.split("\t")[0] for line in text.splitlines() if line]


def test_index_over_a_polygon_equals_the_command_lines_grid(tmp_path, cli):
    polygon = {
        "type": "Polygon",
        "coordinates": [
            [[20.95, 52.20], [21.06, 52.18], [21.10, 52.27], [21.00, 52.30], [20.95, 52.20]]
        ],
    }
    path = tmp_path / "obszar.geojson"
    path.write_text(json.dumps({
        "type": "FeatureCollection",
        "features": [{"type": "Feature", "properties": {}, "geometry": polygon}],
    }))
    for scheme, scale in (("2000", 5000), ("1965", 10000), ("1992", 10000)):
        expected = _cli_designations(
            cli("grid", "--scheme", scheme, "--scale", str(scale), "--area", str(path))
        )
        got = arkusz.sheet_index(scheme, scale, polygon, area_system="wgs84")
        assert [s.designation for s in got] == expected, scheme
        assert expected
    shapely_geometry = pytest.importorskip("shapely.geometry")
    shape = shapely_geometry.shape(polygon)
    by_shape = arkusz.sheet_index("2000", 5000, shape, area_system="wgs84")
    by_wkb = arkusz.sheet_index("2000", 5000, shape.wkb, area_system="wgs84")
    assert by_shape == by_wkb == arkusz.sheet_index("2000", 5000, polygon, area_system="wgs84")


def test_index_over_a_box_equals_the_command_lines_grid(cli):
    box = (5965000, 7508000, 5975000, 7524000)
    expected = _cli_designations(
        cli("grid", "--scheme", "2000", "--scale", "10000", "--bbox", ",".join(map(str, box)))
    )
    assert [s.designation for s in arkusz.sheet_index("2000", 10000, box)] == expected
    box65 = (5965000, 3504000, 5966000, 3512000)
    expected = _cli_designations(cli(
        "grid", "--scheme", "1965", "--scale", "1000", "--bbox", ",".join(map(str, box65)),
        "--bbox-system", "1965:3",
    ))
    assert [s.designation for s in arkusz.sheet_index("1965", 1000, box65, zone=3)] == expected
    by_system = arkusz.sheet_index("1965", 1000, box65, area_system="1965:3")
    assert [s.designation for s in by_system] == expected


def test_index_over_a_sheet_gives_its_children():
    sheet = arkusz.sheet_bounds("7.209.22.23")
    index = arkusz.sheet_index("2000", 1000, sheet, area_system=sheet.system)
    assert sorted(index, key=str) == sorted(arkusz.family(sheet).children, key=str)


@pytest.mark.parametrize(
    "area,kwargs,error,text",
    [
        ((1, 2, 3), {}, ValueError, "cztery liczby"),
        ((5975000, 7508000, 5965000, 7524000), {}, ValueError, ""),
        ((5965000, 1, 5975000, 2), {}, ValueError, "strefie układu 2000"),
        ("abc", {}, TypeError, "obszar"),
        (
            {"type": "Point", "coordinates": [21, 52]},
            {"area_system": "wgs84"}, ValueError, "wielokątem",
        ),
        ({"type": "Polygon"}, {"area_system": "wgs84"}, ValueError, "coordinates"),
        (b"\x00\x01", {"area_system": "wgs84"}, ValueError, "WKB"),
        (
            (5965000, 7508000, 5975000, 7524000),
            {"area_system": "nigdzie"}, ValueError, "nieznany układ",
        ),
    ],
)
def test_bad_areas_raise(area, kwargs, error, text):
    with pytest.raises(error, match=text):
        arkusz.sheet_index("2000", 10000, area, **kwargs)


def test_bad_index_requests_raise():
    box = (5965000, 7508000, 5975000, 7524000)
    with pytest.raises(ValueError, match="nieznany układ arkuszy"):
        arkusz.sheet_index("2001", 10000, box)
    with pytest.raises(ValueError):
        arkusz.sheet_index("2000", 1234, box)
    with pytest.raises(ValueError, match="strefą"):
        arkusz.sheet_index("1965", 1000, box)


def test_overlap_equals_the_command_line(cli):
    got = arkusz.overlap("343.441.254", "2000", 1000)
    out = cli("overlap", "--to-scheme", "2000", "--to-scale", "1000", "343.441.254")
    expected = [(line.split("\t")[1], float(line.split("\t")[-1])) for line in out.splitlines()]
    assert [(s.designation, round(share, 6)) for s, share in got] == expected
    shares = [share for _, share in got]
    assert shares == sorted(shares, reverse=True) and sum(shares) == pytest.approx(1, abs=1e-6)
    big = arkusz.overlap("343.441.254", "2000", 1000, min_share=0.2)
    assert all(share >= 0.2 for _, share in big) and len(big) < len(got)
    with pytest.raises(ValueError, match="od 0 do 1"):
        arkusz.overlap("343.441.254", "2000", 1000, min_share=2)
