"""Output that is never lost: every algorithm's file output is written aside
and moved into place only when complete and read back (a real full disk, a
Cancel while writing, a directory that is not there), the old file stays
whole and nothing is left beside it; memory layers and tables in a database
keep QGIS's own sink."""

import os
import shutil
import stat
import subprocess
import threading

import pytest
from helpers import CollectingFeedback, memory_layer, open_layer
from qgis.core import QgsProcessingException

FORMATS = ["gpkg", "shp", "geojson"]

# An index of some 23 000 sheets (2000 scheme, 1:500): more than 2 MB in any
# format.
BIG_INDEX = {"EXTENT": "20,21,52,52.3 [EPSG:4326]", "SCHEME": 1, "SCALE": 500}
# 414 sheets: a GeoPackage of them fits in SQLite's cache, so a disk with
# little room left fails only at the final COMMIT.
SMALL_INDEX = {"EXTENT": "20,20.1,52,52.05 [EPSG:4326]", "SCHEME": 1, "SCALE": 500}


def snapshot(directory):
    """Every entry of a directory: its bytes (or a link's target) and mode."""
    entries = {}
    for name in os.listdir(directory):
        path = os.path.join(directory, name)
        if os.path.islink(path):
            entries[name] = ("link", os.readlink(path))
        else:
            with open(path, "rb") as handle:
                entries[name] = (handle.read(), stat.S_IMODE(os.stat(path).st_mode))
    return entries


def count(path, layer=None):
    """The features of a file as OGR reads it afresh (QGIS's provider keeps
    files it opened before open, and would show a replaced file's old data)."""
    from osgeo import gdal

    dataset = gdal.OpenEx(path, gdal.OF_VECTOR | gdal.OF_READONLY)
    assert dataset is not None, path
    found = (dataset.GetLayerByName(layer) if layer else dataset.GetLayer(0)).GetFeatureCount()
    dataset = None
    return found


def write_old_output(run, target):
    """A good earlier output at `target`: one sheet's outline."""
    run("arkusz:sheetoutlines", {"DESIGNATIONS": "343.441", "OUTPUT": target})
    assert count(target) == 1


@pytest.fixture
def small_disk(tmp_path):
    """A real 2 MB disk (a tmpfs mounted for the test; root only)."""
    where = tmp_path / "dysk"
    where.mkdir()
    if shutil.which("mount") is None:
        pytest.skip("brak programu mount")
    mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=2m", "tmpfs", str(where)],
                             capture_output=True, check=False)
    if mounted.returncode != 0:
        pytest.skip("nie można tu zamontować tmpfs (potrzebny root): {}".format(
            mounted.stderr.decode(errors="replace").strip()))
    try:
        yield str(where)
    finally:
        subprocess.run(["umount", "-l", str(where)], check=False)


def fill(directory, leave):
    """Fills a disk but for `leave` bytes."""
    stats = os.statvfs(directory)
    free = stats.f_bavail * stats.f_frsize
    with open(os.path.join(directory, "wypelnienie"), "wb") as handle:
        handle.write(b"\0" * max(free - leave, 0))


@pytest.mark.parametrize("extension,index,leave,old", [
    ("gpkg", BIG_INDEX, None, True),
    ("gpkg", BIG_INDEX, None, False),
    ("gpkg", SMALL_INDEX, 150 * 1024, True),  # the failed COMMIT, only logged by GDAL
    ("shp", BIG_INDEX, None, True),
    ("shp", BIG_INDEX, None, False),  # no .dbf, .shx, .prj or .cpg left
    ("geojson", BIG_INDEX, None, True),  # GDAL does not report the failed writes
    ("geojson", SMALL_INDEX, 150 * 1024, False),
], ids=["gpkg over old", "gpkg new", "gpkg commit over old", "shp over old", "shp new",
        "geojson over old", "geojson new, little room"])
def test_full_disk_fails_the_run_and_keeps_the_old_output(run, small_disk, extension, index,
                                                         leave, old):
    target = os.path.join(small_disk, "skorowidz." + extension)
    if old:
        write_old_output(run, target)
    if leave is not None:
        fill(small_disk, leave)
    before = snapshot(small_disk)
    feedback = CollectingFeedback()
    with pytest.raises(QgsProcessingException) as failure:
        run("arkusz:sheetindex", dict(index, OUTPUT=target), feedback)
    message = str(failure.value)
    assert "Nie udało się zapisać warstwy" in message and "brak miejsca na dysku" in message, \
        message
    assert snapshot(small_disk) == before  # the old file whole, nothing beside it
    if old:
        assert count(target) == 1


@pytest.mark.parametrize("extension", FORMATS)
@pytest.mark.parametrize("algorithm,parameters", [
    ("arkusz:sheetindex", {"EXTENT": "7508000,7524000,5965000,5975000 [EPSG:2178]",
                           "SCHEME": 1, "SCALE": 1000}),
    ("arkusz:sheetoverlap", {"DESIGNATIONS": "343.441", "SCHEME": 1, "SCALE": 1000}),
    ("arkusz:transformlayer", {"TARGET": "2000:7"}),
], ids=["sheetindex", "sheetoverlap", "transformlayer"])
def test_cancel_while_writing_keeps_the_old_output(run, tmp_path, algorithm, parameters,
                                                   extension):
    target = str(tmp_path / ("wynik." + extension))
    write_old_output(run, target)
    if algorithm == "arkusz:transformlayer":
        parameters = dict(parameters, INPUT=memory_layer(
            "Point", 2180, [("POINT({} {})".format(500000 + i, 600000 + i), [])
                            for i in range(3000)]))
    before = snapshot(str(tmp_path))
    feedback = CollectingFeedback(cancel_at=95)  # in the writing, past 90 %
    with pytest.raises(QgsProcessingException) as failure:
        run(algorithm, dict(parameters, OUTPUT=target), feedback)
    assert "Przerwano" in str(failure.value)
    assert snapshot(str(tmp_path)) == before


def test_real_cancel_from_another_thread_stops_a_long_index(run, tmp_path):
    # Some 116 000 sheets: QGIS's Cancel button sets the flag from the GUI
    # thread while the run draws or indexes.
    feedback = CollectingFeedback()
    timer = threading.Timer(0.5, feedback.cancel)
    timer.start()
    try:
        with pytest.raises(QgsProcessingException) as failure:
            run("arkusz:sheetindex", {"EXTENT": "19,20.5,51.5,52.5 [EPSG:4326]", "SCHEME": 1,
                                      "SCALE": 500, "OUTPUT": str(tmp_path / "s.gpkg")},
                feedback)
    finally:
        timer.cancel()
    assert "Przerwano" in str(failure.value)
    assert os.listdir(str(tmp_path)) == []


@pytest.mark.parametrize("target,message", [
    ("brak/wynik.gpkg", "katalog nie istnieje"),
    ("brak/wynik.shp", "katalog nie istnieje"),
], ids=["gpkg", "shp"])
def test_a_missing_directory_is_a_polish_refusal(run, tmp_path, target, message):
    feedback = CollectingFeedback()
    with pytest.raises(QgsProcessingException) as failure:
        run("arkusz:sheetoutlines", {"DESIGNATIONS": "343.441",
                                     "OUTPUT": str(tmp_path / target)}, feedback)
    assert message in str(failure.value) and "Plik docelowy" in str(failure.value)
    assert os.listdir(str(tmp_path)) == []


def test_a_replaced_output_keeps_its_link_and_mode_and_no_stale_shapefile_files(run, tmp_path):
    real = tmp_path / "dane"
    real.mkdir()
    gpkg = str(real / "arkusze.gpkg")
    write_old_output(run, gpkg)
    os.chmod(gpkg, 0o600)
    link = str(tmp_path / "link.gpkg")
    os.symlink(gpkg, link)
    result, _ = run("arkusz:sheetoutlines", {"DESIGNATIONS": "343.441.253\n343.441.254",
                                             "OUTPUT": link})
    assert os.path.islink(link) and os.readlink(link) == gpkg
    assert stat.S_IMODE(os.stat(gpkg).st_mode) == 0o600
    assert count(link) == 2
    assert sorted(os.listdir(str(real))) == ["arkusze.gpkg"]

    shp = str(tmp_path / "arkusze.shp")
    write_old_output(run, shp)
    for stale in ("arkusze.qix", "arkusze.sbn", "arkusze.qpj"):  # an old index and CRS
        (tmp_path / stale).write_bytes(b"stare")
    run("arkusz:sheetoutlines", {"DESIGNATIONS": "343.441.253\n343.441.254", "OUTPUT": shp})
    assert count(shp) == 2
    left = {name for name in os.listdir(str(tmp_path)) if name.startswith("arkusze.")}
    assert {"arkusze.shp", "arkusze.shx", "arkusze.dbf", "arkusze.prj"} <= left
    assert left <= {"arkusze.shp", "arkusze.shx", "arkusze.dbf", "arkusze.prj", "arkusze.cpg"}


def test_a_name_without_extension_becomes_a_geopackage(run, tmp_path):
    result, _ = run("arkusz:sheetoutlines", {"DESIGNATIONS": "343.441",
                                             "OUTPUT": str(tmp_path / "arkusze")})
    assert result["OUTPUT"] == str(tmp_path / "arkusze.gpkg")
    assert os.listdir(str(tmp_path)) == ["arkusze.gpkg"]
    assert count(result["OUTPUT"]) == 1


def test_memory_and_database_destinations_keep_qgis_sink(run, tmp_path):
    # TEMPORARY_OUTPUT is a memory layer.
    result, _ = run("arkusz:sheetoutlines", {"DESIGNATIONS": "343.441",
                                             "OUTPUT": "TEMPORARY_OUTPUT"})
    assert open_layer(result["OUTPUT"]).providerType() == "memory"
    assert open_layer(result["OUTPUT"]).featureCount() == 1
    # A new table in an existing GeoPackage: the database keeps its other table.
    gpkg = str(tmp_path / "baza.gpkg")
    write_old_output(run, gpkg)
    uri = "ogr:dbname='{}' table=\"obrysy\" (geom)".format(gpkg)
    run("arkusz:sheetoutlines", {"DESIGNATIONS": "343.441.253\n343.441.254", "OUTPUT": uri})
    assert count(gpkg, "baza") == 1 and count(gpkg, "obrysy") == 2
    assert os.listdir(str(tmp_path)) == ["baza.gpkg"]


def test_out_of_memory_is_a_polish_message_and_writes_nothing(run, arkusz_module, tmp_path,
                                                              monkeypatch):
    # The module's allocation failing inside an index.
    def no_memory(*args, **kwargs):
        raise MemoryError()

    monkeypatch.setattr(arkusz_module, "sheet_index", no_memory)
    target = str(tmp_path / "s.gpkg")
    with pytest.raises(QgsProcessingException) as failure:
        run("arkusz:sheetindex", {"EXTENT": "7508000,7524000,5965000,5975000 [EPSG:2178]",
                                  "SCHEME": 1, "SCALE": 10000, "OUTPUT": target})
    assert "Za mało pamięci" in str(failure.value)
    assert os.listdir(str(tmp_path)) == []


def test_an_index_over_the_bound_is_refused(run, tmp_path, monkeypatch):
    from arkusz_qgis.algorithms import common

    monkeypatch.setattr(common, "MAX_SHEETS", 100)  # an index of 414 sheets
    with pytest.raises(QgsProcessingException) as failure:
        run("arkusz:sheetindex", dict(SMALL_INDEX, OUTPUT=str(tmp_path / "s.gpkg")))
    assert "100" in str(failure.value)
    assert os.listdir(str(tmp_path)) == []
