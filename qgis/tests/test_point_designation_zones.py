"""arkusz:pointdesignation's druga_strefa: the other 1965 zone whose area of
use holds a point, as the module's zone_1965(alternative=True) and the
program's `zone --from` give it, where the zone is chosen by the areas."""

from helpers import cli_lines, memory_layer, open_layer
from qgis.PyQt.QtCore import QVariant

# Warsaw (the areas of zones 1 and 2), Gdańsk (zone 3's alone), a multipoint
# whose second point is Warsaw, and a feature without geometry, in EPSG:2180.
POINTS = [("POINT(639000 487000)", ["Warszawa"]), ("POINT(477000 721000)", ["Gdańsk"]),
          ("MULTIPOINT((477000 721000),(639000 487000))", ["oba"]), (None, ["brak"])]


def run_designation(run, layer, **more):
    parameters = {"INPUT": layer, "SCHEME": 0, "SCALE": 10000, "OUTPUT": "memory:"}
    parameters.update(more)
    result, feedback = run("arkusz:pointdesignation", parameters)
    return open_layer(result["OUTPUT"]), feedback


def test_the_second_zone_is_the_modules_and_the_programs(run, arkusz_module, cli):
    layer = memory_layer("MultiPoint", 2180, POINTS, [("nazwa", QVariant.String)])
    out, _ = run_designation(run, layer)
    assert [f.name() for f in out.fields()] == ["nazwa", "godlo", "druga_strefa"]
    rows = {f["nazwa"]: f["druga_strefa"] for f in out.getFeatures()}
    zones, others = arkusz_module.zone_1965([487000, 721000], [639000, 477000], source="1992",
                                            alternative=True)
    program = cli_lines(cli, "zone", "--from", "1992", "487000 639000", "721000 477000")
    assert [int(line[3]) if line[3] else 0 for line in program] == list(others) == [1, 0]
    assert rows["Warszawa"] == 1 and rows["oba"] == 1
    for name in ("Gdańsk", "brak"):
        assert rows[name] in (None, QVariant())


def test_no_second_zone_where_the_zone_is_not_chosen_by_the_areas(run, arkusz_module):
    layer = memory_layer("MultiPoint", 2180, POINTS[:2], [("nazwa", QVariant.String)])
    chosen, feedback = run_designation(run, layer, ZONE=1)
    assert [f.name() for f in chosen.fields()] == ["nazwa", "godlo"]
    in_zone = memory_layer("Point", 2173, [("POINT(3511601 5965251)", ["P1"])],
                           [("nazwa", QVariant.String)])
    own, _ = run_designation(run, in_zone)
    assert [f.name() for f in own.fields()] == ["nazwa", "godlo"]
    other_scheme, _ = run_designation(run, layer, SCHEME=1, SCALE=1000)
    assert [f.name() for f in other_scheme.fields()] == ["nazwa", "godlo"]


def test_a_field_of_that_name_is_kept(run, arkusz_module):
    layer = memory_layer("Point", 2180, [("POINT(639000 487000)", ["stare"])],
                         [("druga_strefa", QVariant.String)])
    out, feedback = run_designation(run, layer)
    assert [f.name() for f in out.fields()] == ["druga_strefa", "godlo", "druga_strefa_1"]
    (feature,) = out.getFeatures()
    assert feature["druga_strefa"] == "stare" and feature["druga_strefa_1"] == 1
    assert any("druga_strefa_1" in w for w in feedback.warnings)
