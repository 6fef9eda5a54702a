"""arkusz export-proj through the tools that read PROJ pipelines.

Random points over each zone's grid area (fixed seed), every 1965 zone with
1992, 2000:5..8 and wgs84 in both directions: cct (PROJ's command line),
pyproj's Transformer.from_pipeline and ogr2ogr -ct on a real GeoPackage and
CSV reproduce `arkusz transform` within 1 cm; so do pyproj's from_crs and
cs2cs with the two CRSs of --crs-pair. Also the grid as GDAL reads
it, the grid by its full path, and the refusals.

Run by CTest with ARKUSZ_CLI naming the built program; pytest -s prints the
worst error per zone, tool and pair.
"""
import csv
import json
import os
import signal
import subprocess
import tempfile
import time
from concurrent.futures import ThreadPoolExecutor

import numpy as np
import pyproj
import pytest

ARKUSZ = os.environ.get("ARKUSZ_CLI", "arkusz")
ZONES = [1, 2, 3, 4, 5]
OTHERS = ["1992", "wgs84", "2000:5", "2000:6", "2000:7", "2000:8"]
POINTS = 2000
TOLERANCE = 0.01  # metres
METRES_PER_DEGREE = 111320.0
# Nodes of the grid beyond the zone's area on each side, and their spacing.
MARGIN_DEGREES = 3 / 30


def run(args, **kwargs):
    return subprocess.run(args, capture_output=True, text=True, **kwargs)


def arkusz_transform(source, target, points):
    """The program's result, NaN where it has none (point by point)."""
    text = "".join(f"{a!r} {b!r}\n" for a, b in points)
    done = run([ARKUSZ, "transform", "--from", source, "--to", target,
                "--precision", "10"], input=text)
    assert done.returncode in (0, 1), done.stderr
    out = []
    for line in done.stdout.splitlines():
        fields = line.split()
        out.append((float(fields[0]), float(fields[1])) if len(fields) >= 2
                   else (np.nan, np.nan))
    assert len(out) == len(points)
    return np.array(out)


def ground_error(system, expected, got):
    """Metres between the program's points and the tool's, program order."""
    da = expected[:, 0] - got[:, 0]
    db = expected[:, 1] - got[:, 1]
    if system == "wgs84":
        da = da * METRES_PER_DEGREE
        db = db * METRES_PER_DEGREE * np.cos(np.radians(expected[:, 0]))
    return np.hypot(da, db)


def grid_box(path):
    info = json.loads(run(["gdalinfo", "-json", path]).stdout)
    corners = info["cornerCoordinates"]
    west, north = corners["upperLeft"]
    east, south = corners["lowerRight"]
    return south, west, north, east


class Zone:
    """A zone's pipelines and grids in a directory, and its points."""

    def __init__(self, zone, directory):
        self.zone = zone
        self.directory = directory
        self.system = f"1965:{zone}"
        pairs = [pair for other in OTHERS
                 for pair in ((other, self.system), (self.system, other))]
        # The grids with the 1992 pipelines (both at once, into one
        # directory), the other pipelines after them with --no-grid.
        with ThreadPoolExecutor(max_workers=2) as pool:
            exports = list(pool.map(lambda pair: run(
                [ARKUSZ, "export-proj", "--from", pair[0], "--to", pair[1],
                 "--grid-dir", directory] + ([] if "1992" in pair else ["--no-grid"])),
                pairs[:2]))
            exports += pool.map(lambda pair: run(
                [ARKUSZ, "export-proj", "--from", pair[0], "--to", pair[1],
                 "--grid-dir", directory, "--no-grid"]), pairs[2:])
        self.pipelines = {}
        for pair, done in zip(pairs, exports):
            assert done.returncode == 0, done.stderr
            self.pipelines[pair] = done.stdout.strip()
        south, west, north, east = grid_box(
            os.path.join(directory, f"arkusz_1965_{zone}.tif"))
        rng = np.random.default_rng(1965 + zone)
        lat = rng.uniform(south + MARGIN_DEGREES, north - MARGIN_DEGREES, POINTS)
        lon = rng.uniform(west + MARGIN_DEGREES, east - MARGIN_DEGREES, POINTS)
        wgs84 = np.column_stack([lat, lon])
        # The zone's area: where the refined transformation has a result.
        refined = arkusz_transform("wgs84", self.system, wgs84)
        self.wgs84 = wgs84[~np.isnan(refined[:, 0])]
        self.sources = {"wgs84": self.wgs84}
        for other in OTHERS[:1] + OTHERS[2:] + [self.system]:
            self.sources[other] = arkusz_transform("wgs84", other, self.wgs84)
        with ThreadPoolExecutor(max_workers=2) as pool:
            self.cases = list(pool.map(self.case, sorted(self.pipelines)))

    def case(self, pair):
        """(source, target, points in the source, the program's result)."""
        source, target = pair
        points = self.sources[source]
        points = points[~np.isnan(points[:, 0])]
        expected = arkusz_transform(source, target, points)
        has = ~np.isnan(expected[:, 0])
        return source, target, points[has], expected[has]


@pytest.fixture(scope="module")
def zones():
    with tempfile.TemporaryDirectory() as directory:
        yield {z: Zone(z, directory) for z in ZONES}, directory


def report(tool, zone, source, target, points, errors):
    worst = int(np.argmax(errors))
    print(f"{tool}: strefa {zone}, {source} -> {target}: {len(errors)} punktów, "
          f"najwięcej {errors[worst]:.4f} m w {points[worst][0]:.6f} "
          f"{points[worst][1]:.6f}")
    assert errors[worst] <= TOLERANCE, (tool, source, target, points[worst])


def swapped(points):
    return points[:, ::-1]


@pytest.mark.parametrize("zone", ZONES)
def test_cct_reproduces_the_program(zones, zone):
    z, directory = zones[0][zone], zones[1]
    env = dict(os.environ, PROJ_DATA=directory + os.pathsep +
               pyproj.datadir.get_data_dir())
    for source, target, points, expected in z.cases:
        text = "".join(f"{a!r} {b!r}\n" for a, b in swapped(points))
        done = run(["cct", "-d", "10", "-z", "0"] + z.pipelines[(source, target)].split(),
                   input=text, env=env)
        assert done.returncode == 0, done.stderr
        got = np.array([[float(v) for v in line.split()[:2]]
                        for line in done.stdout.splitlines()])
        assert got.shape == points.shape, done.stdout[:500]
        report("cct", zone, source, target, points,
               ground_error(target, expected, swapped(got)))


@pytest.mark.parametrize("zone", ZONES)
def test_pyproj_reproduces_the_program(zones, zone):
    z, directory = zones[0][zone], zones[1]
    pyproj.datadir.append_data_dir(directory)
    for source, target, points, expected in z.cases:
        transformer = pyproj.Transformer.from_pipeline(z.pipelines[(source, target)])
        x, y = transformer.transform(points[:, 1], points[:, 0], errcheck=True)
        got = np.column_stack([y, x])
        report("pyproj", zone, source, target, points,
               ground_error(target, expected, got))


def ogr_points(path):
    """X, Y of a layer's points in GIS order, as ogr2ogr writes them to CSV."""
    done = run(["ogr2ogr", "-f", "CSV", "/vsistdout/", path,
                "-lco", "GEOMETRY=AS_XY"])
    assert done.returncode == 0, done.stderr
    rows = list(csv.reader(done.stdout.splitlines()))[1:]
    return np.array([[float(row[0]), float(row[1])] for row in rows])


EPSG = {"1992": 2180, "wgs84": 4326, "1965:1": 3120, "1965:2": 2172,
        "1965:3": 2173, "1965:4": 2174, "1965:5": 2175}


@pytest.mark.parametrize("zone", ZONES)
def test_ogr2ogr_reproduces_the_program(zones, zone, tmp_path):
    """A GeoPackage whose CRS is an EPSG code (the pipeline in EPSG's axis
    order, --axis-order epsg), and a CSV without a CRS (GIS order)."""
    z, directory = zones[0][zone], zones[1]
    env = dict(os.environ, PROJ_DATA=directory + os.pathsep +
               pyproj.datadir.get_data_dir())
    cases = {(s, t): (p, e) for s, t, p, e in z.cases}
    for (source, target), layer in (
            (("1992", z.system), "GPKG"), ((z.system, "wgs84"), "GPKG"),
            (("wgs84", z.system), "CSV"), ((z.system, "1992"), "CSV")):
        points, expected = cases[(source, target)]
        table = tmp_path / f"{source.replace(':', '_')}.csv"
        with open(table, "w") as f:
            f.write("id,x,y\n")
            for i, (a, b) in enumerate(points):
                f.write(f"{i},{b!r},{a!r}\n")
        read = ["-oo", "X_POSSIBLE_NAMES=x", "-oo", "Y_POSSIBLE_NAMES=y"]
        if layer == "CSV":
            out_csv = tmp_path / f"wynik_{source.replace(':', '_')}.csv"
            done = run(["ogr2ogr", "-f", "CSV", str(out_csv), str(table),
                        "-lco", "GEOMETRY=AS_XY", "-ct",
                        z.pipelines[(source, target)]] + read, env=env)
            assert done.returncode == 0, done.stderr
            report("ogr2ogr CSV", zone, source, target, points,
                   ground_error(target, expected, swapped(ogr_points(out_csv))))
            continue
        gpkg = tmp_path / "zrodlo.gpkg"
        done = run(["ogr2ogr", "-overwrite", "-f", "GPKG", str(gpkg), str(table),
                    "-a_srs", f"EPSG:{EPSG[source]}", "-nln", "punkty"] + read)
        assert done.returncode == 0, done.stderr
        epsg_order = run([ARKUSZ, "export-proj", "--from", source, "--to", target,
                          "--grid-dir", directory, "--no-grid", "--grid-path",
                          "--axis-order", "epsg"])
        assert epsg_order.returncode == 0, epsg_order.stderr
        out = tmp_path / "wynik.gpkg"
        done = run(["ogr2ogr", "-overwrite", "-f", "GPKG", str(out), str(gpkg),
                    "-ct", epsg_order.stdout.strip(),
                    "-t_srs", f"EPSG:{EPSG[target]}"], env=env)
        assert done.returncode == 0, done.stderr
        report("ogr2ogr GPKG", zone, source, target, points,
               ground_error(target, expected, swapped(ogr_points(out))))


def test_grids_are_what_proj_reads(zones):
    directory = zones[1]
    for zone in ZONES:
        for name, nodes in ((f"arkusz_1965_{zone}.tif", "ETRS89"),
                            (f"arkusz_1965_{zone}_inv.tif", "Pulkovo 1942(58)")):
            info = json.loads(run(["gdalinfo", "-json", "-mdd", "all",
                                   os.path.join(directory, name)]).stdout)
            bands = info["bands"]
            assert [b["description"] for b in bands] == [
                "latitude_offset", "longitude_offset"]
            assert all(b["type"] == "Float32" for b in bands)
            assert all(b["unit"] == "arc-second" for b in bands)
            assert bands[1]["metadata"][""]["positive_value"] == "east"
            assert info["metadata"][""]["TYPE"] == "HORIZONTAL_OFFSET"
            assert nodes in info["coordinateSystem"]["wkt"]
            # The zone's area of use inside the grid (EPSG's boxes).
            south, west, north, east = grid_box(os.path.join(directory, name))
            area = pyproj.CRS.from_epsg(EPSG[f"1965:{zone}"]).area_of_use
            assert south < area.south and north > area.north
            assert west < area.west and east > area.east
    # PROJ's own reading of a pipeline with the grid.
    text = zones[0][3].pipelines[("1992", "1965:3")]
    env = dict(os.environ, PROJ_DATA=directory + os.pathsep +
               pyproj.datadir.get_data_dir())
    done = run(["projinfo", text], env=env)
    assert done.returncode == 0 and "hgridshift" in done.stdout, done.stderr


def test_grid_by_its_full_path(tmp_path):
    """--grid-path: the pipeline names the grid's absolute path, so no
    PROJ_DATA is needed; a worked point of the docs' examples."""
    done = run([ARKUSZ, "export-proj", "--from", "1992", "--to", "1965:3",
                "--grid-path", "--grid-dir", "."], cwd=tmp_path)
    assert done.returncode == 0, done.stderr
    text = done.stdout.strip()
    assert f"+grids={tmp_path}/arkusz_1965_3.tif" in text
    env = {k: v for k, v in os.environ.items() if k not in ("PROJ_DATA", "PROJ_LIB")}
    expected = arkusz_transform("1965:3", "1992", [(5965251.0, 3511601.0)])[0]
    done = run(["cct", "-d", "4", "-z", "0"] + text.split(),
               input=f"{expected[1]!r} {expected[0]!r}\n", env=env)
    assert done.returncode == 0, done.stderr
    easting, northing = (float(v) for v in done.stdout.split()[:2])
    program = arkusz_transform("1992", "1965:3", [tuple(expected)])[0]
    assert abs(northing - program[0]) < 1e-3 and abs(easting - program[1]) < 1e-3


BAD = [
    # args, status, text in the message
    (["--from", "1992", "--to", "1965:9"], 2, "nieznany układ współrzędnych \"1965:9\""),
    (["--from", "abc", "--to", "1965:3"], 2, "nieznany układ współrzędnych \"abc\""),
    (["--from", "1965:1", "--to", "1965:2"], 2, "nie 1965:1 → 1965:2"),
    (["--from", "1992", "--to", "2000:6"], 2, "potok PROJ łączy strefę układu 1965"),
    (["--from", "1965:3", "--to", "krasovsky"], 2, "potok PROJ łączy strefę układu 1965"),
    (["--from", "1965:3", "--to", "local"], 2, "potok PROJ łączy strefę układu 1965"),
    (["--from", "2000", "--to", "1965:3"], 2, "podaj strefę układu 2000"),
    (["--from", "1992", "--to", "1965:3", "--axis-order", "xy"], 2, "--axis-order"),
    (["--from", "1992"], 2, "--to"),
    (["--from", "1992", "--to", "1965:3", "--grid-dir", "brak/katalogu"], 3,
     "nie można zapisać pliku"),
    (["--from", "1992", "--to", "1965:3", "-o", "brak/potok.txt"], 3,
     "nie można zapisać pliku"),
]


@pytest.mark.parametrize("args,status,message", BAD)
def test_bad_input_writes_nothing(tmp_path, args, status, message):
    done = run([ARKUSZ, "export-proj"] + args, cwd=tmp_path)
    assert done.returncode == status, done.stderr
    assert message in done.stderr
    assert done.stderr.startswith("arkusz: ")
    assert done.stdout == ""
    assert list(tmp_path.iterdir()) == []


def test_no_grid_writes_the_pipeline_alone(tmp_path):
    done = run([ARKUSZ, "export-proj", "--from", "2000:7", "--to", "1965:2",
                "--no-grid", "-o", "potok.txt"], cwd=tmp_path)
    assert done.returncode == 0, done.stderr
    assert [p.name for p in tmp_path.iterdir()] == ["potok.txt"]
    assert "+grids=arkusz_1965_2.tif" in (tmp_path / "potok.txt").read_text()


def test_files_written_whole_and_replaced(tmp_path):
    """A grid directory that does not exist: status 3 and no pipeline file
    either; once it exists both files appear, and a second run replaces them."""
    args = [ARKUSZ, "export-proj", "--from", "1965:5", "--to", "wgs84",
            "-o", "potok.txt", "--grid-dir", "siatki"]
    done = run(args, cwd=tmp_path)
    assert done.returncode == 3, done.stderr
    assert list(tmp_path.iterdir()) == []
    (tmp_path / "siatki").mkdir()
    for _ in range(2):
        done = run(args, cwd=tmp_path)
        assert done.returncode == 0, done.stderr
        assert done.stdout == ""
    assert sorted(p.name for p in tmp_path.iterdir()) == ["potok.txt", "siatki"]
    assert [p.name for p in (tmp_path / "siatki").iterdir()] == ["arkusz_1965_5_inv.tif"]
    text = (tmp_path / "potok.txt").read_text()
    assert text.startswith("+proj=pipeline +step +inv +proj=tmerc") and text.endswith("\n")
    assert text.count("\n") == 1
    assert "+proj=hgridshift +grids=arkusz_1965_5_inv.tif" in text
    assert text.rstrip().endswith("+proj=unitconvert +xy_in=rad +xy_out=deg")


@pytest.mark.parametrize("zone", ZONES)
def test_crs_pair_reproduces_the_program(zones, zone):
    """--crs-pair: the source CRS bound to the grid, the target unshifted;
    PROJ's route between them (pyproj.Transformer.from_crs, as PostGIS 3.3's
    ST_Transform(geom, from_proj, to_proj) takes it, and cs2cs) is the
    pipeline's."""
    z = zones[0][zone]
    cases = {(s, t): (p, e) for s, t, p, e in z.cases}
    for source, target in (("1992", z.system), (z.system, "1992"),
                           ("wgs84", z.system), (z.system, "wgs84")):
        points, expected = cases[(source, target)]
        done = run([ARKUSZ, "export-proj", "--from", source, "--to", target,
                    "--crs-pair", "--grid-path", "--grid-dir", zones[1], "--no-grid"])
        assert done.returncode == 0, done.stderr
        lines = done.stdout.splitlines()
        assert len(lines) == 2 and "+nadgrids=@null" in lines[1]
        transformer = pyproj.Transformer.from_crs(lines[0], lines[1], always_xy=True)
        x, y = transformer.transform(points[:, 1], points[:, 0], errcheck=True)
        report("pyproj from_crs", zone, source, target, points,
               ground_error(target, expected, np.column_stack([y, x])))
        # cs2cs takes the same two CRSs (PROJ 9.1's cs2cs takes no pipeline).
        text = "".join(f"{a!r} {b!r}\n" for a, b in swapped(points))
        done = run(["cs2cs", "-f", "%.10f", lines[0], "+to", lines[1]], input=text)
        assert done.returncode == 0, done.stderr
        got = np.array([[float(v) for v in line.split()[:2]]
                        for line in done.stdout.splitlines()])
        report("cs2cs", zone, source, target, points,
               ground_error(target, expected, swapped(got)))


@pytest.mark.parametrize("delay", [0.05, 0.15, 0.3])
def test_interrupted_run_leaves_nothing_half_written(tmp_path, delay):
    """SIGTERM while the grid is computed or written: status 143 and no file
    at all (no temporary either), or, if the run ended first, both files
    whole. Either way nothing half-written."""
    process = subprocess.Popen(
        [ARKUSZ, "export-proj", "--from", "1992", "--to", "1965:1",
         "-o", "potok.txt"], cwd=tmp_path, stdout=subprocess.PIPE,
        stderr=subprocess.PIPE)
    time.sleep(delay)
    process.send_signal(signal.SIGTERM)
    process.communicate()
    names = sorted(p.name for p in tmp_path.iterdir())
    if process.returncode == 0:
        assert names == ["arkusz_1965_1.tif", "potok.txt"]
        info = run(["gdalinfo", "-json", str(tmp_path / "arkusz_1965_1.tif")])
        assert info.returncode == 0, info.stderr
    else:
        # 143 from the program's handler; -15 where the signal came before
        # the program set it (then nothing was made yet).
        assert process.returncode in (143, -signal.SIGTERM)
        assert names == []
