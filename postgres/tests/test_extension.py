"""The SQL functions of the extension arkusz against the operations layer.

Every answer is compared with the Python module arkusz of the same build,
which calls the same operations layer: the same designations, zones, records,
outlines and transformed vertices, to the last bit, row for row.
"""

import arkusz
import psycopg2
import psycopg2.errors
import pytest

# ---------------------------------------------------------------- helpers


def points_of(sql, geometry_sql, parameters=None):
    """The vertices of a geometry as (x, y, z or None) in GIS order."""
    return [
        (x, y, z)
        for x, y, z in sql(
            f"SELECT ST_X(d.geom), ST_Y(d.geom), ST_Z(d.geom) "
            f"FROM ST_DumpPoints(({geometry_sql})) AS d ORDER BY d.path",
            parameters,
        )
    ]


def ring_of(sql, geometry_sql, parameters=None):
    """The outer ring as arkusz's (a, b) pairs: northing or latitude first."""
    return [(y, x) for x, y, _ in points_of(sql, geometry_sql, parameters)]


def record_of(row):
    return dict(zip((field.name for field in arkusz.SHEET_FIELDS), row))


# ---------------------------------------------------------------- the sheet of a point

# (x, y) in GIS order, SRID, scale, scheme, zone (None: detected).
POINTS = [
    (21.0122, 52.2297, 4326, 10000, "1992", None),
    (600000.0, 500000.0, 2180, 2500, "1992", None),
    (600000.0, 500000.0, 2180, 5000, "2000", None),
    (7463814.474604643, 5802733.046719261, 2178, 500, "2000", None),
    (3511601.0, 5965251.0, 2173, 500, "1965", None),
    (3511601.0, 5965251.0, 2173, 500, "1965", 3),
    (21.0122, 52.2297, 4326, 5000, "1965", None),
    (21.0122, 52.2297, 4326, 5000, "1965", 1),
    (19.02, 50.27, 4326, 1000, "1965", None),
    (17.0, 51.1, 4326, 100000, "1992", None),
    (14.2, 54.1, 4326, 2000, "2000", None),
    # Outside every grid: no sheet (NULL), as the module gives None.
    (40.0, 10.0, 4326, 10000, "1992", None),
    (0.0, 0.0, 2180, 10000, "2000", None),
]


@pytest.mark.parametrize("x, y, srid, scale, scheme, zone", POINTS)
def test_designation_of_point_as_the_module(sql, x, y, srid, scale, scheme, zone):
    [(got,)] = sql(
        "SELECT arkusz_godlo(ST_SetSRID(ST_Point(%s, %s), %s), %s, %s, %s)",
        (x, y, srid, scale, scheme, zone),
    )
    expected = arkusz.sheet_of(y, x, scale, scheme, zone, source=f"EPSG:{srid}")
    assert got == expected


def test_designation_defaults_to_1992(sql):
    [(got,)] = sql("SELECT arkusz_godlo('SRID=4326;POINT(21.0122 52.2297)'::geometry, 10000)")
    assert got == "N-34-139-A-c-1"


# (x, y) GIS order, SRID.
ZONE_POINTS = [
    (21.0122, 52.2297, 4326),
    (19.02, 50.27, 4326),
    (16.9, 51.1, 4326),
    (23.1, 53.1, 4326),
    (14.6, 53.4, 4326),
    (18.6, 54.35, 4326),
    (600000.0, 500000.0, 2180),
    (3511601.0, 5965251.0, 2173),
    (3511601.0, 5965251.0, 2174),
]


@pytest.mark.parametrize("x, y, srid", ZONE_POINTS)
def test_zone_1965_as_the_module(sql, x, y, srid):
    [(got,)] = sql("SELECT arkusz_strefa_1965(ST_SetSRID(ST_Point(%s, %s), %s))", (x, y, srid))
    expected = arkusz.zone_1965(y, x, source=f"EPSG:{srid}")
    assert (got or 0) == expected
    assert got is None or 1 <= got <= 5


def test_zone_1965_of_a_point_far_away_is_null(sql):
    [(got,)] = sql("SELECT arkusz_strefa_1965('SRID=4326;POINT(-70 -30)'::geometry)")
    assert got is None
    assert arkusz.zone_1965(-30.0, -70.0, source="wgs84") == 0


# ---------------------------------------------------------------- sheets

SHEETS = [
    "343.441.254.2",
    "7.209.22.23.3.2",
    "6.125.30.20",
    "N-34-139-A-c-1",
    "M-34-87-C-b-1-1",
    "N-33-130-D-d-2-3",
    "524.23",
]


@pytest.mark.parametrize("designation", SHEETS)
def test_bounds_record_as_the_module(sql, designation):
    [row] = sql("SELECT (arkusz_granice(%s)).*", (designation,))
    assert record_of(row) == arkusz.Sheet(designation).record


def test_bounds_columns_are_the_record_fields(sql):
    rows = sql(
        "SELECT attname FROM pg_attribute WHERE attrelid = 'arkusz_arkusz'::regclass "
        "AND attnum > 0 ORDER BY attnum"
    )
    assert [name for (name,) in rows] == [field.name for field in arkusz.SHEET_FIELDS]


# 524.23 lies partly beyond the 1965 refinement's area: its outline in
# another system is an error (see ERRORS).
@pytest.mark.parametrize("designation", [s for s in SHEETS if s != "524.23"])
@pytest.mark.parametrize("srid", [None, 2180, 4326, 2176, 2177, 2178, 2179])
def test_outline_as_the_module(sql, designation, srid):
    check_outline(sql, designation, srid)


@pytest.mark.parametrize(
    "designation, srid",
    [("N-34-139-A-c-1", 2172), ("343.441.254.2", 2173), ("7.209.22.23.3.2", 2172),
     ("343.441.254.2", 3334), ("N-34-139-A-c-1", 3333)],
)
def test_outline_in_1965_and_1942_as_the_module(sql, designation, srid):
    check_outline(sql, designation, srid)


def check_outline(sql, designation, srid):
    sheet = arkusz.Sheet(designation)
    [(got_srid, kind)] = sql(
        "SELECT ST_SRID(g), GeometryType(g) FROM arkusz_obrys(%s, %s) AS g", (designation, srid)
    )
    assert got_srid == (srid or sheet.epsg)
    assert kind == "POLYGON"
    ring = ring_of(sql, "SELECT arkusz_obrys(%s, %s)", (designation, srid))
    expected = sheet.outline(None if srid is None else f"EPSG:{srid}")
    assert ring == [tuple(vertex) for vertex in expected.tolist()]


def test_outline_scheme_given_where_the_form_does_not_say(sql):
    [(text,)] = sql("SELECT ST_AsText(arkusz_obrys('N-34-139-A-c-1', NULL, '1992'))")
    [(same,)] = sql("SELECT ST_AsText(arkusz_obrys('N-34-139-A-c-1'))")
    assert text == same


# (area WKT, SRID, scheme, scale, zone)
AREAS = [
    ("POLYGON((600000 500000,603000 500000,603000 502500,600000 502500,600000 500000))",
     2180, "2000", 5000, None),
    ("POLYGON((600000 500000,603000 500000,603000 502500,600000 502500,600000 500000))",
     2180, "1992", 10000, None),
    ("POLYGON((20.9 52.2,21.1 52.2,21.0 52.3,20.9 52.2))", 4326, "1965", 10000, None),
    ("POLYGON((20.9 52.2,21.1 52.2,21.0 52.3,20.9 52.2))", 4326, "1965", 10000, 1),
    ("MULTIPOLYGON(((18.9 50.2,19.0 50.2,19.0 50.3,18.9 50.3,18.9 50.2)),"
     "((19.2 50.2,19.3 50.2,19.3 50.25,19.2 50.2)))", 4326, "2000", 10000, None),
    # A bow tie is made valid: both its halves.
    ("POLYGON((20.9 52.2,21.1 52.3,21.1 52.2,20.9 52.3,20.9 52.2))", 4326, "1992", 25000, None),
    ("POLYGON((3511000 5965000,3513000 5965000,3513000 5966000,3511000 5966000,"
     "3511000 5965000))", 2173, "1965", 1000, None),
]


@pytest.mark.parametrize("wkt, srid, scheme, scale, zone", AREAS)
def test_index_as_the_module_row_for_row(sql, wkt, srid, scheme, scale, zone):
    rows = sql(
        "SELECT godlo, uklad, strefa, skala, xmin, ymin, xmax, ymax, ST_SRID(geom), "
        "ST_AsBinary(geom) FROM arkusz_skorowidz(ST_GeomFromText(%s, %s), %s, %s, %s)",
        (wkt, srid, scheme, scale, zone),
    )
    [(wkb,)] = sql("SELECT ST_AsBinary(ST_GeomFromText(%s))", (wkt,))
    expected = arkusz.sheet_index(
        scheme, scale, bytes(wkb), zone, area_system=f"EPSG:{srid}", max_sheets=None
    )
    assert expected, "an index that is not empty"
    assert [row[0] for row in rows] == [sheet.designation for sheet in expected]
    for row, sheet in zip(rows, expected):
        assert record_of(row[:8]) == sheet.record
        assert row[8] == srid
    # The outlines in the area's system, densified as the module densifies them.
    for sheet in expected[:5]:
        ring = ring_of(
            sql,
            "SELECT geom FROM arkusz_skorowidz(ST_GeomFromText(%s, %s), %s, %s, %s) "
            "WHERE godlo = %s",
            (wkt, srid, scheme, scale, zone, sheet.designation),
        )
        assert ring == [tuple(v) for v in sheet.outline(f"EPSG:{srid}").tolist()]


# (designation, scheme, scale, min share)
OVERLAPS = [
    ("N-34-139-A-c-1", "2000", 5000, 0.0),
    ("N-34-139-A-c-1", "1965", 10000, 0.0),
    ("7.209.22.23.3.2", "1992", 10000, 0.0),
    ("343.441.254.2", "1992", 5000, 0.0),
    ("N-34-139-A-c-1", "2000", 2000, 0.05),
]


@pytest.mark.parametrize("designation, scheme, scale, min_share", OVERLAPS)
def test_overlap_as_the_module(sql, designation, scheme, scale, min_share):
    rows = sql(
        "SELECT godlo, uklad, strefa, skala, xmin, ymin, xmax, ymax, udzial "
        "FROM arkusz_pokrycie(%s, %s, %s, min_udzial => %s)",
        (designation, scheme, scale, min_share),
    )
    expected = arkusz.overlap(designation, scheme, scale, min_share, max_sheets=None)
    assert expected
    assert [(row[0], row[8]) for row in rows] == [(s.designation, share) for s, share in expected]
    for row, (sheet, _) in zip(rows, expected):
        assert record_of(row[:8]) == sheet.record


# ---------------------------------------------------------------- transformations

# (geometry as EWKT, target, its SRID)
GEOMETRIES = [
    ("SRID=2180;POINT(600000 500000)", "2000:7", 2178),
    ("SRID=2180;POINT(600000 500000)", "EPSG:2178", 2178),
    ("SRID=2180;POINT Z (600000 500000 212.4)", "4326", 4326),
    ("SRID=2173;POINT Z (3511601 5965251 212.4)", "2000:6", 2177),
    ("SRID=2173;POINT(3511601 5965251)", "1992", 2180),
    ("SRID=4326;LINESTRING(21 52,21.1 52.05,21.2 52.1)", "1965:1", 3120),
    ("SRID=4326;LINESTRING Z (21 52 100,21.1 52.05 110)", "1992", 2180),
    ("SRID=2180;POLYGON((600000 500000,603000 500000,603000 502500,600000 502500,"
     "600000 500000),(601000 501000,601500 501000,601500 501500,601000 501000))", "2000:7", 2178),
    ("SRID=2180;MULTIPOINT((600000 500000),(610000 510000))", "1965:4", 2174),
    ("SRID=2180;MULTILINESTRING((600000 500000,603000 500000),(600000 502500,600000 500000))",
     "wgs84", 4326),
    ("SRID=2180;MULTIPOLYGON(((600000 500000,603000 500000,603000 502500,600000 500000)),"
     "((610000 510000,611000 510000,611000 511000,610000 510000)))", "2000:8", 2179),
    ("SRID=2180;GEOMETRYCOLLECTION(POINT(600000 500000),"
     "LINESTRING(600000 500000,603000 500000))", "1942-6:21", 3334),
    ("SRID=4326;POINT EMPTY", "1992", 2180),
]


@pytest.mark.parametrize("engine", ["extended", "double"])
@pytest.mark.parametrize("ewkt, target, srid", GEOMETRIES)
def test_transformation_keeps_the_type_and_gives_the_module_vertices(
    sql, ewkt, target, srid, engine
):
    [(kind, dims, got_srid, given_kind, given_dims)] = sql(
        "SELECT GeometryType(t), ST_NDims(t), ST_SRID(t), GeometryType(g), ST_NDims(g) "
        "FROM (SELECT %s::geometry AS g) s, LATERAL arkusz_przelicz(g, %s, %s) AS t",
        (ewkt, target, engine),
    )
    assert (kind, dims) == (given_kind, given_dims)
    assert got_srid == srid
    given = points_of(sql, "SELECT %s::geometry", (ewkt,))
    got = points_of(sql, "SELECT arkusz_przelicz(%s::geometry, %s, %s)", (ewkt, target, engine))
    assert len(got) == len(given)
    source = ewkt.split(";")[0].replace("SRID=", "EPSG:")
    transformer = arkusz.Transformer(source, target, engine=engine)
    for (x, y, z), (gx, gy, gz) in zip(given, got):
        if z is None:
            a, b = transformer.transform(y, x)
            assert gz is None
        else:
            a, b, h = transformer.transform(y, x, z)
            assert gz == h
        assert (gx, gy) == (b, a)


def test_transformation_of_many_rows_as_the_module_arrays(sql):
    rows = sql(
        "SELECT ST_X(p), ST_Y(p), ST_X(t), ST_Y(t) FROM ("
        " SELECT p, arkusz_przelicz(p, '2000:7') AS t FROM ("
        "  SELECT ST_SetSRID(ST_Point(560000 + i * 97.3, 480000 + i * 51.1), 2180) AS p"
        "  FROM generate_series(0, 999) AS i) a) b"
    )
    import numpy

    x = numpy.array([row[1] for row in rows])
    y = numpy.array([row[0] for row in rows])
    a, b = arkusz.Transformer("1992", "2000:7").transform(x, y)
    assert [row[3] for row in rows] == a.tolist()
    assert [row[2] for row in rows] == b.tolist()


# ---------------------------------------------------------------- NULLs

NULL_CALLS = [
    "SELECT arkusz_godlo(NULL::geometry, 10000)",
    "SELECT arkusz_godlo('SRID=4326;POINT(21 52)'::geometry, NULL)",
    "SELECT arkusz_godlo('SRID=4326;POINT(21 52)'::geometry, 10000, NULL)",
    "SELECT arkusz_godlo('SRID=4326;POINT EMPTY'::geometry, 10000)",
    "SELECT arkusz_strefa_1965(NULL::geometry)",
    "SELECT arkusz_strefa_1965('SRID=4326;POINT EMPTY'::geometry)",
    "SELECT arkusz_obrys(NULL)",
    "SELECT arkusz_granice(NULL)",
    "SELECT arkusz_przelicz(NULL::geometry, '1992')",
    "SELECT arkusz_przelicz('SRID=4326;POINT(21 52)'::geometry, NULL)",
    "SELECT arkusz_przelicz('SRID=4326;POINT(21 52)'::geometry, '1992', NULL)",
]


@pytest.mark.parametrize("query", NULL_CALLS)
def test_null_in_null_out(sql, query):
    assert sql(query) == [(None,)]


@pytest.mark.parametrize(
    "query",
    [
        "SELECT * FROM arkusz_skorowidz(NULL::geometry, '2000', 5000)",
        "SELECT * FROM arkusz_skorowidz('SRID=4326;POLYGON((21 52,21.1 52,21 52.1,21 52))'"
        "::geometry, NULL, 5000)",
        "SELECT * FROM arkusz_pokrycie(NULL, '2000', 5000)",
        "SELECT * FROM arkusz_pokrycie('N-34-139-A-c-1', '2000', NULL)",
    ],
)
def test_null_in_no_rows_out(sql, query):
    assert sql(query) == []


def test_zone_null_detects_it(sql):
    [(detected, given)] = sql(
        "SELECT arkusz_godlo(p, 5000, '1965', NULL), arkusz_godlo(p, 5000, '1965', 1) "
        "FROM (SELECT 'SRID=4326;POINT(21.0122 52.2297)'::geometry AS p) s"
    )
    assert detected == arkusz.sheet_of(52.2297, 21.0122, 5000, "1965", source="wgs84")
    assert given == arkusz.sheet_of(52.2297, 21.0122, 5000, "1965", 1, source="wgs84")
    assert detected != given


# ---------------------------------------------------------------- errors

# (query, SQLSTATE, a piece of the Polish message)
ERRORS = [
    ("SELECT arkusz_godlo('SRID=4326;POINT(21 52)'::geometry, 300)", "22023", "skali"),
    ("SELECT arkusz_godlo('SRID=4326;POINT(21 52)'::geometry, 10000, '1980')", "22023",
     "nieznany układ arkuszy"),
    ("SELECT arkusz_godlo('SRID=4326;POINT(21 52)'::geometry, 5000, '1965', 7)", "22023",
     "od 1 do 5"),
    ("SELECT arkusz_godlo('SRID=4326;POINT(21 52)'::geometry, 5000, '2000', 3)", "22023",
     "tylko dla układu 1965"),
    ("SELECT arkusz_godlo('POINT(21 52)'::geometry, 10000)", "22023", "nie ma SRID"),
    ("SELECT arkusz_godlo('SRID=3857;POINT(21 52)'::geometry, 10000)", "22023",
     "nie jest układem"),
    ("SELECT arkusz_godlo('SRID=4326;LINESTRING(21 52,22 53)'::geometry, 10000)", "22023",
     "musi być punktem"),
    ("SELECT arkusz_strefa_1965('SRID=4978;POINT(3000000 1000000)'::geometry)", "22023",
     "geocentrycznym"),
    ("SELECT arkusz_obrys('Z-99-999')", "22023", "„Z”"),
    ("SELECT arkusz_obrys('524.23', 4326)", "22023", "strefy 5"),
    ("SELECT arkusz_obrys('N-34-139-A-c-9')", "22023", ""),
    ("SELECT arkusz_obrys('N-34-139-A-c-1', 3857)", "22023", "nie jest układem"),
    ("SELECT arkusz_obrys('N-34-139-A-c-1', 4978)", "22023", "geocentrycznym"),
    ("SELECT arkusz_obrys('N-34-139-A-c-1', NULL, '2001')", "22023", "nieznany układ arkuszy"),
    ("SELECT arkusz_granice('ala ma kota')", "22023", "godła"),
    ("SELECT * FROM arkusz_skorowidz('SRID=4326;POINT(21 52)'::geometry, '2000', 5000)",
     "22023", ""),
    ("SELECT * FROM arkusz_skorowidz('SRID=4326;POLYGON((21 52,21.1 52,21 52.1,21 52))'"
     "::geometry, '2000', 300)", "22023", "skali"),
    ("SELECT * FROM arkusz_skorowidz('SRID=4326;POLYGON((21 52,181 52,21 52.1,21 52))'"
     "::geometry, '2000', 5000)", "22023", ""),
    ("SELECT * FROM arkusz_skorowidz('SRID=4326;POLYGON((14 49,24 49,24 55,14 55,14 49))'"
     "::geometry, '2000', 500)", "54000", ""),
    ("SELECT * FROM arkusz_pokrycie('N-34-139-A-c-1', '2000', 5000, min_udzial => 2)", "22023",
     "udział"),
    ("SELECT * FROM arkusz_pokrycie('N-34-139-A-c-1', '2000', 333)", "22023", "skali"),
    ("SELECT arkusz_przelicz('SRID=2180;POINT(600000 500000)'::geometry, 'mars')", "22023", ""),
    ("SELECT arkusz_przelicz('SRID=2180;POINT(600000 500000)'::geometry, '2000')", "22023",
     "strefę"),
    ("SELECT arkusz_przelicz('SRID=2180;POINT(600000 500000)'::geometry, 'wgs84-xyz')", "22023",
     "geocentryczny"),
    ("SELECT arkusz_przelicz('SRID=2180;POINT(600000 500000)'::geometry, 'local')", "22023",
     "EPSG"),
    ("SELECT arkusz_przelicz('SRID=4326;LINESTRING(21 52,100 10)'::geometry, '1965:1')",
     "22023", "nie przeliczono"),
    ("SELECT arkusz_przelicz('POINT(600000 500000)'::geometry, '1992')", "22023", "SRID"),
    ("SELECT arkusz_przelicz('SRID=2180;POINT(600000 500000)'::geometry, '1992', 'quad')",
     "22023", 'nieznany silnik obliczeń "quad" (extended albo double)'),
]


@pytest.mark.parametrize("query, sqlstate, text", ERRORS)
def test_bad_arguments_raise_polish_errors(db, query, sqlstate, text):
    with pytest.raises(psycopg2.Error) as raised:
        with db.cursor() as cursor:
            cursor.execute(query)
            cursor.fetchall()
    assert raised.value.pgcode == sqlstate
    message = raised.value.diag.message_primary
    assert text in message
    assert message, "a message"
    # The backend lives on.
    with db.cursor() as cursor:
        cursor.execute("SELECT 1")
        assert cursor.fetchall() == [(1,)]


def test_the_modules_reasons_are_the_servers(db):
    for designation in ["Z-99-999", "N-34-139-A-c-9", "7.209.22.23.3.9"]:
        with pytest.raises(ValueError) as module:
            arkusz.Sheet(designation)
        with pytest.raises(psycopg2.Error) as server:
            with db.cursor() as cursor:
                cursor.execute("SELECT arkusz_granice(%s)", (designation,))
        assert server.value.diag.message_primary in str(module.value)


# ---------------------------------------------------------------- bad rows


def test_a_table_of_bad_rows_does_not_crash_the_backend(db):
    rows = [
        "SRID=4326;POINT(21.0122 52.2297)",
        "SRID=4326;POINT EMPTY",
        "SRID=4326;POINT(1e300 1e300)",
        "SRID=4326;POINT(NaN 52)",
        "SRID=4326;POINT(-200 95)",
        "SRID=2180;POINT(1e308 -1e308)",
        "SRID=2180;POINT(0 0)",
        "SRID=2180;POINT(-1e7 -1e7)",
        None,
    ]
    with db.cursor() as cursor:
        cursor.execute("CREATE TEMP TABLE zle (id serial, g geometry)")
        cursor.executemany("INSERT INTO zle (g) VALUES (%s::geometry)", [(r,) for r in rows])
        cursor.execute(
            "SELECT id, arkusz_godlo(g, 10000), arkusz_godlo(g, 5000, '1965'),"
            " arkusz_godlo(g, 5000, '2000'), arkusz_strefa_1965(g) FROM zle ORDER BY id"
        )
        got = cursor.fetchall()
    assert got[0][1] == "N-34-139-A-c-1"
    assert all(row[1] is None for row in got[1:])
    # Transformations of the same rows: an error for a point without a
    # result, never a crash.
    for index, row in enumerate(rows, start=1):
        try:
            with db.cursor() as cursor:
                cursor.execute("SELECT arkusz_przelicz(g, '2000:7') FROM zle WHERE id = %s",
                               (index,))
                cursor.fetchall()
        except psycopg2.Error as error:
            assert error.pgcode == "22023", (row, error)
    with db.cursor() as cursor:
        cursor.execute("SELECT 1")
        assert cursor.fetchall() == [(1,)]


# ---------------------------------------------------------------- parallel plans


@pytest.fixture(scope="module")
def points_table(database):
    from conftest import connect

    connection = connect(database)
    connection.autocommit = True
    with connection.cursor() as cursor:
        cursor.execute("DROP TABLE IF EXISTS punkty")
        cursor.execute(
            "CREATE TABLE punkty AS SELECT i, ST_SetSRID(ST_Point("
            " 14.2 + (i % 997) * 0.00985, 49.1 + (i / 997) * 0.0054), 4326) AS p"
            " FROM generate_series(0, 99999) AS i"
        )
        cursor.execute("ANALYZE punkty")
    connection.close()
    return "punkty"


PARALLEL_QUERIES = [
    "SELECT i, arkusz_godlo(p, 10000) FROM punkty",
    "SELECT i, arkusz_godlo(p, 2000, '2000') FROM punkty",
    "SELECT i, arkusz_godlo(p, 5000, '1965'), arkusz_strefa_1965(p) FROM punkty",
    "SELECT i, ST_AsBinary(arkusz_przelicz(p, '1992')) FROM punkty",
]


def run_with(db, query, parallel):
    with db.cursor() as cursor:
        if parallel:
            for setting in [
                "max_parallel_workers_per_gather = 2", "parallel_setup_cost = 0",
                "parallel_tuple_cost = 0", "min_parallel_table_scan_size = 0",
                "max_parallel_workers = 8",
            ]:
                cursor.execute(f"SET {setting}")
        else:
            cursor.execute("SET max_parallel_workers_per_gather = 0")
        cursor.execute("EXPLAIN (ANALYZE, FORMAT JSON) " + query)
        plan = cursor.fetchone()[0][0]["Plan"]
        cursor.execute(query + " ORDER BY i")
        return plan, cursor.fetchall()


@pytest.mark.parametrize("query", PARALLEL_QUERIES)
def test_parallel_plan_gives_the_serial_rows(db, points_table, query):
    serial_plan, serial = run_with(db, query, parallel=False)
    parallel_plan, parallel = run_with(db, query, parallel=True)
    assert "Gather" not in serial_plan["Node Type"]
    assert parallel_plan["Node Type"] == "Gather"
    assert parallel_plan["Workers Launched"] == 2
    assert len(serial) == 100000
    assert parallel == serial


def test_the_serial_rows_are_the_modules(db, points_table):
    with db.cursor() as cursor:
        cursor.execute("SELECT ST_Y(p), ST_X(p), arkusz_godlo(p, 10000) FROM punkty ORDER BY i")
        rows = cursor.fetchall()
    import numpy

    lat = numpy.array([row[0] for row in rows])
    lon = numpy.array([row[1] for row in rows])
    expected = arkusz.sheet_of(lat, lon, 10000, "1992", source="wgs84")
    assert [row[2] for row in rows] == expected


# ---------------------------------------------------------------- query cancel

BIG_INDEX = (
    "SELECT count(*) FROM arkusz_skorowidz("
    "ST_Buffer('SRID=2180;POINT(600000 500000)'::geometry, 60000, 256), '2000', 500)"
)


def test_statement_timeout_stops_a_big_index_and_the_backend_lives(db):
    with db.cursor() as cursor:
        cursor.execute("SELECT pg_backend_pid()")
        [(pid,)] = cursor.fetchall()
        cursor.execute("SET statement_timeout = '300ms'")
        with pytest.raises(psycopg2.errors.QueryCanceled):
            cursor.execute(BIG_INDEX)
        cursor.execute("RESET statement_timeout")
        cursor.execute("SELECT pg_backend_pid(), 1")
        assert cursor.fetchall() == [(pid, 1)]


def test_cancel_from_another_session_stops_a_big_index(db, database):
    import threading

    from conftest import connect

    with db.cursor() as cursor:
        cursor.execute("SELECT pg_backend_pid()")
        [(pid,)] = cursor.fetchall()
    other = connect(database)
    other.autocommit = True

    def cancel():
        with other.cursor() as cursor:
            for _ in range(200):
                cursor.execute(
                    "SELECT count(*) FROM pg_stat_activity WHERE pid = %s AND state = 'active'",
                    (pid,),
                )
                if cursor.fetchone()[0]:
                    cursor.execute("SELECT pg_sleep(0.2), pg_cancel_backend(%s)", (pid,))
                    return
                cursor.execute("SELECT pg_sleep(0.05)")

    thread = threading.Thread(target=cancel)
    thread.start()
    try:
        with pytest.raises(psycopg2.errors.QueryCanceled):
            with db.cursor() as cursor:
                cursor.execute(BIG_INDEX)
    finally:
        thread.join()
        other.close()
    with db.cursor() as cursor:
        cursor.execute("SELECT pg_backend_pid()")
        assert cursor.fetchall() == [(pid,)]


def test_the_extension_reinstalls(db):
    with db.cursor() as cursor:
        cursor.execute("DROP EXTENSION arkusz")
        cursor.execute("CREATE EXTENSION arkusz")
        cursor.execute("SELECT arkusz_godlo('SRID=4326;POINT(21.0122 52.2297)'::geometry, 10000)")
        assert cursor.fetchall() == [("N-34-139-A-c-1",)]


@pytest.mark.parametrize(
    "name, volatility, strict, parallel",
    [
        ("arkusz_godlo", "i", False, "s"),
        ("arkusz_strefa_1965", "i", True, "s"),
        ("arkusz_obrys", "i", False, "s"),
        ("arkusz_granice", "i", False, "s"),
        ("arkusz_skorowidz", "i", False, "s"),
        ("arkusz_pokrycie", "i", False, "s"),
        ("arkusz_przelicz", "i", True, "s"),
    ],
)
def test_function_markings(sql, name, volatility, strict, parallel):
    rows = sql(
        "SELECT provolatile, proisstrict, proparallel FROM pg_proc WHERE proname = %s", (name,)
    )
    assert rows == [(volatility, strict, parallel)]


@pytest.mark.parametrize(
    "point, target",
    [
        ("POINT(600000 500000)", "2000:7"),
        ("POINT Z (600000 500000 212.4)", "2000:7"),
        ("POINT Z (600000 500000 212.4)", "wgs84"),
        ("POINT(600000 500000)", "1965:2"),
        ("POINT Z (600000 500000 95)", "1942-3:21"),
    ],
)
def test_a_point_alone_and_in_a_multipoint_transform_alike(sql, point, target):
    # A point alone takes a shorter way than the parts of other geometries.
    coordinates = point.split("(")[1]
    [(alone, part)] = sql(
        "SELECT ST_AsEWKB(arkusz_przelicz(%s::geometry, %s)), "
        "ST_AsEWKB(ST_GeometryN(arkusz_przelicz(%s::geometry, %s), 1))",
        (f"SRID=2180;{point}", target,
         f"SRID=2180;MULTIPOINT{' Z' if ' Z ' in point else ''}(({coordinates})", target),
    )
    assert bytes(alone) == bytes(part)
