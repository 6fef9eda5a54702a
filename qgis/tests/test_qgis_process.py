"""The plugin as a user's script reaches it: `qgis_process run arkusz:…` with
JSON output, from the source tree and from the installable ZIP in a clean
profile (without PYTHONPATH: the ZIP carries the module)."""

import json
import os
import shutil
import subprocess
import sys
import zipfile

import pytest
from helpers import memory_layer, save_gpkg

QGIS_PLUGIN_ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def qgis_process():
    # Debian's qgis_process script adds QGIS_OPTS (--noversioncheck), which the
    # 3.22 qgis_process refuses: call the program itself.
    for name in ("qgis_process.bin", "qgis_process"):
        path = shutil.which(name)
        if path:
            return path
    pytest.skip("qgis_process nie jest zainstalowany")


def run_qgis_process(profile, plugin_path, *args, pythonpath=True):
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", QGIS_CUSTOM_CONFIG_PATH=str(profile),
               LC_ALL="C.UTF-8")
    env.pop("QGIS_PLUGINPATH", None)
    if plugin_path:
        env["QGIS_PLUGINPATH"] = str(plugin_path)
    env.pop("QGIS_OPTS", None)
    if not pythonpath:
        env.pop("PYTHONPATH", None)
    return subprocess.run([qgis_process(), *args], capture_output=True, text=True, env=env,
                          timeout=300, check=False)


def enable_plugin(profile, plugin_path, **kwargs):
    completed = run_qgis_process(profile, plugin_path, "plugins", "enable", "arkusz_qgis",
                                 **kwargs)
    assert completed.returncode == 0, completed.stdout + completed.stderr


@pytest.fixture(scope="module")
def source_profile(qgis_app, arkusz_module, tmp_path_factory):
    """A clean profile with the plugin of the source tree enabled."""
    profile = tmp_path_factory.mktemp("profil")
    enable_plugin(profile, QGIS_PLUGIN_ROOT)
    return profile


def json_result(completed):
    assert completed.returncode == 0, completed.stdout + completed.stderr
    return json.loads(completed.stdout[completed.stdout.index("{"):])


def test_qgis_process_runs_sheetindex_with_json(source_profile, tmp_path):
    area = save_gpkg(memory_layer("Polygon", 2178, [(
        "POLYGON((7508000 5965000,7524000 5965000,7524000 5975000,7508000 5975000,"
        "7508000 5965000))", [])]), str(tmp_path / "obszar.gpkg"))
    output = str(tmp_path / "skorowidz.gpkg")
    result = json_result(run_qgis_process(
        source_profile, QGIS_PLUGIN_ROOT, "--json", "run", "arkusz:sheetindex", "--",
        "INPUT=" + area, "SCHEME=1", "SCALE=10000", "OUTPUT=" + output))
    assert result["algorithm_details"]["id"] == "arkusz:sheetindex"
    assert result["results"]["OUTPUT"] == output
    from qgis.core import QgsVectorLayer

    layer = QgsVectorLayer(output, "s", "ogr")
    assert layer.featureCount() == 4 and layer.crs().authid() == "EPSG:2178"


def test_qgis_process_reports_a_refusal(source_profile, tmp_path):
    area = save_gpkg(memory_layer("Point", 3857, [("POINT(2226389.8 6446275.8)", [])]),
                     str(tmp_path / "mercator.gpkg"))
    output = str(tmp_path / "nic.gpkg")
    completed = run_qgis_process(source_profile, QGIS_PLUGIN_ROOT, "run", "arkusz:transformlayer",
                                 "--", "INPUT=" + area, "TARGET=1992", "OUTPUT=" + output)
    assert completed.returncode != 0
    assert "EPSG:3857" in completed.stdout + completed.stderr
    assert not os.path.exists(output)


def test_plugin_zip_installs_into_a_clean_profile_and_runs(qgis_app, tmp_path):
    archive = os.environ.get("ARKUSZ_QGIS_ZIP")
    if not archive or not os.path.exists(archive):
        pytest.skip("plik ZIP wtyczki nie jest zbudowany (ARKUSZ_QGIS_ZIP)")
    # As QGIS's "Install from ZIP": the archive unpacked into the profile's plugins.
    profile = tmp_path / "profil"
    plugins = profile / "profiles" / "default" / "python" / "plugins"
    plugins.mkdir(parents=True)
    with zipfile.ZipFile(archive) as zipped:
        names = zipped.namelist()
        assert "arkusz_qgis/metadata.txt" in names
        assert any(n.startswith("arkusz_qgis/ext/arkusz/_arkusz") and n.endswith(".so")
                   for n in names)
        # GUGiK's quasi-geoid grids with their credit and licence travel with the module.
        for name in ("pl_gugik_geoid2011-PL-EVRF2007-NH.grid",
                     "pl_gugik_geoid2011-PL-KRON86-NH.grid",
                     "pl_gugik_geoid2021-PL-EVRF2007-NH.grid", "LICENCE.md",
                     "pl_gugik_README.txt"):
            assert "arkusz_qgis/ext/arkusz/heights/" + name in names
        licence = zipped.read("arkusz_qgis/ext/arkusz/heights/LICENCE.md").decode("utf-8")
        assert "Główny Urząd Geodezji i Kartografii" in licence
        zipped.extractall(plugins)
    enable_plugin(profile, None, pythonpath=False)
    listing = run_qgis_process(profile, None, "list", pythonpath=False)
    for name in ("sheetindex", "sheetoutlines", "pointdesignation", "sheetoverlap",
                 "transformlayer"):
        assert "arkusz:" + name in listing.stdout
    output = str(tmp_path / "arkusz.geojson")
    result = json_result(run_qgis_process(
        profile, None, "--json", "run", "arkusz:sheetoutlines", "--",
        "DESIGNATIONS=343.441.254.2", "TARGET_CRS=EPSG:2180", "OUTPUT=" + output,
        pythonpath=False))
    assert result["results"]["OUTPUT"] == output
    with open(output, encoding="utf-8") as handle:
        features = json.load(handle)["features"]
    assert [f["properties"]["godlo"] for f in features] == ["343.441.254.2"]

    # Heights through the grids the ZIP carries, found without configuration.
    env = {key: value for key, value in os.environ.items()
           if key not in ("PYTHONPATH", "ARKUSZ_HEIGHTS_DIR")}
    module_dir = plugins / "arkusz_qgis" / "ext"
    found = subprocess.run(
        [sys.executable, "-c", "import arkusz; print(arkusz._arkusz._height_grid_directory())"],
        capture_output=True, text=True, env=dict(env, PYTHONPATH=str(module_dir)), check=False)
    assert found.stdout.strip() == str(module_dir / "arkusz" / "heights"), found.stderr
    # A GeoPackage keeps EPSG:9657's horizontal part only (EPSG:9702): the
    # height system is named.
    points = save_gpkg(memory_layer("PointZ", 9657, [("POINT Z(21.0122 52.2297 108.97)", []),
                                                      ("POINT Z(18.4 54.95 100)", [])]),
                       str(tmp_path / "reper.gpkg"))
    output = str(tmp_path / "reper_kron86.geojson")
    completed = run_qgis_process(
        profile, None, "--json", "run", "arkusz:transformlayer", "--", "INPUT=" + points,
        "SOURCE_HEIGHT=evrf2007", "TARGET=9656", "OUTPUT=" + output, pythonpath=False)
    result = json_result(completed)
    with open(output, encoding="utf-8") as handle:
        (feature,) = json.load(handle)["features"]
    assert feature["geometry"]["coordinates"][2] == pytest.approx(108.79013325386046, abs=1e-6)
    assert "poza siatką modelu quasi-geoidy" in completed.stdout + completed.stderr
