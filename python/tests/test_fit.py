"""arkusz.fit against the program's `arkusz fit` and `arkusz transform --fit`:
one table of fits run through both must agree exactly (the report's text,
the JSON, the transformation file's bytes, the exit status against the
module's verdict); planted gross errors, exclusions, the search, degenerate
fits and bad input; files written by either face read by the other, and
files cut short or changed refused; and properties of the fitted
transformation on its own control points."""

import json
import os
import pickle
import subprocess

import numpy
import pytest

import arkusz

# A local grid near Kraków's 1965 zone 3 sheet 343.441.254: ten points over
# some 4 km, and their positions in 2000:6 by a Helmert similarity (a scale
# of +12 ppm, a rotation of 0.002 grad) with centimetre noise.
SOURCE = numpy.array([
    (5965251.12, 3511601.34), (5968874.56, 3515422.87), (5961102.33, 3517010.45),
    (5959455.91, 3508122.68), (5966510.00, 3509750.00), (5963020.47, 3513388.19),
    (5967702.80, 3512240.66), (5960871.14, 3514560.03), (5964488.25, 3516205.72),
    (5962233.69, 3510044.51),
])
NAMES = ["P{}".format(i + 1) for i in range(len(SOURCE))]
SCALE = 1 + 12e-6
ROTATION = 0.002 * numpy.pi / 200
SHIFT = (5905608.0 - 5965251.0, 6444335.0 - 3511601.0)


def helmert(points):
    a, b = SCALE * numpy.cos(ROTATION), SCALE * numpy.sin(ROTATION)
    x, y = points[:, 0] - 5965000.0, points[:, 1] - 3511000.0
    return numpy.column_stack((5965000.0 + SHIFT[0] + a * x - b * y,
                               3511000.0 + SHIFT[1] + b * x + a * y))


NOISE = numpy.random.default_rng(20261217).normal(0, 0.01, SOURCE.shape)
TARGET = helmert(SOURCE) + NOISE
# One point with half a metre in X: the gross error of a mistyped figure.
PLANTED = TARGET.copy()
PLANTED[4, 0] += 0.5
# One source X with an extra digit: a fit that only a degenerate scale meets.
DIGIT = SOURCE.copy()
DIGIT[2, 0] = 59611023.3


def global_targets():
    """The control points' 2000:6 positions through the program's formulas
    from 1965:3, moved by a few centimetres (what a local fit corrects)."""
    x, y = arkusz.Transformer("1965:3", "2000:6").transform(SOURCE[:, 0], SOURCE[:, 1])
    return numpy.column_stack((x + 0.1, y - 0.05)) + NOISE


def control_file(path, source, target, names):
    with open(path, "w", encoding="utf-8") as file:
        for name, (sx, sy), (tx, ty) in zip(names, source, target):
            file.write("{} {!r} {!r} {!r} {!r}\n".format(name, sx, sy, tx, ty))


# (name, module keywords, program options, source, target, the program's status)
CASES = [
    ("helmert", {}, [], SOURCE, TARGET, 0),
    ("affine", {"model": "affine"}, ["--model", "affine"], SOURCE, TARGET, 0),
    ("affine with Hausbrandt", {"model": "affine", "hausbrandt": True},
     ["--model", "affine", "--hausbrandt"], SOURCE, TARGET, 0),
    ("without Hausbrandt", {"hausbrandt": False}, ["--no-hausbrandt"], SOURCE, TARGET, 0),
    ("a threshold", {"threshold": 0.05}, ["--threshold", "0.05"], SOURCE, TARGET, 0),
    ("planted error held back", {}, [], SOURCE, PLANTED, 4),
    ("planted error accepted", {"accept_suspects": True}, ["--accept-suspects"], SOURCE,
     PLANTED, 0),
    ("planted error excluded", {"exclude": ["P5"]}, ["--exclude", "P5"], SOURCE, PLANTED, 0),
    ("two excluded", {"exclude": ["P5", "P1"]}, ["--exclude", "P5,P1"], SOURCE, PLANTED, 0),
    ("planted error searched", {"search_gross_errors": True}, ["--search-gross-errors"],
     SOURCE, PLANTED, 0),
    ("search, nothing found", {"search_gross_errors": True}, ["--search-gross-errors"],
     SOURCE, TARGET, 0),
    ("affine, planted error searched", {"model": "affine", "search_gross_errors": True},
     ["--model", "affine", "--search-gross-errors"], SOURCE, PLANTED, 0),
    ("a tight scale limit", {"scale_limit": 1e-6}, ["--scale-limit", "1e-06"], SOURCE, TARGET,
     2),
    ("a digit too many", {}, [], DIGIT, TARGET, 2),
    ("global step", {"source_system": "1965:3", "target_system": "2000:6"},
     ["--from", "1965:3", "--to", "2000:6"], SOURCE, None, 0),
    ("global step, tight rotation", {"source_system": "1965:3", "target_system": "2000:6",
                                     "rotation_limit": 1e-9},
     ["--from", "1965:3", "--to", "2000:6", "--rotation-limit", "1e-09"], SOURCE, None, 2),
]


def run_program(cli_path, *args):
    return subprocess.run([cli_path, *args], capture_output=True, text=True, check=False,
                          env=dict(os.environ, LC_ALL="C.UTF-8"))


@pytest.fixture(scope="module")
def cli_path():
    path = os.environ.get("ARKUSZ_CLI")
    if not path or not os.path.exists(path):
        pytest.skip("ARKUSZ_CLI nie wskazuje zbudowanego programu")
    return path


@pytest.mark.parametrize("case", CASES, ids=[case[0] for case in CASES])
def test_module_and_program_agree(case, cli_path, tmp_path):
    _, keywords, options, source, target, status = case
    if target is None:
        target = global_targets()
    control_file(tmp_path / "punkty.txt", source, target, NAMES)
    done = run_program(cli_path, "fit", "-i", str(tmp_path / "punkty.txt"), "-o",
                       str(tmp_path / "program.fit"), "--json-file",
                       str(tmp_path / "program.json"), *options)
    assert done.returncode == status, done.stderr

    if status == 2:
        with pytest.raises(ValueError) as refusal:
            arkusz.fit(source, target, names=NAMES, **keywords)
        assert "arkusz: {}\n".format(refusal.value) == done.stderr
        assert refusal.value.report == done.stdout
        assert not (tmp_path / "program.fit").exists()
        return

    result = arkusz.fit(source, target, names=NAMES, **keywords)
    assert result.report() == done.stdout
    assert result.to_json() == (tmp_path / "program.json").read_text(encoding="utf-8")
    report = json.loads(result.to_json())
    assert result.names == [r["name"] for r in report["residuals"]]
    assert result.suspects == report["suspects"]
    assert result.m0 == report["m0"]
    assert result.redundancy == report["redundancy"]
    for key, array in (("vx", result.vx), ("vy", result.vy), ("v", result.v)):
        assert array.tolist() == [r[key] for r in report["residuals"]]
    assert result.matrix.tolist() == report["parameters"]["matrix"]
    assert (result.tx, result.ty) == (report["parameters"]["shift"]["x"],
                                      report["parameters"]["shift"]["y"])
    if status == 4:
        assert result.held_back
        assert done.stderr.endswith("arkusz: {}\n".format(result.advice))
        assert result.advice in result.warnings
        with pytest.raises(ValueError) as held:
            result.transformation
        assert str(held.value) == result.advice
        assert not (tmp_path / "program.fit").exists()
        return
    assert not result.held_back
    written = (tmp_path / "program.fit").read_bytes()
    assert result.transformation.to_text().encode("utf-8") == written
    result.transformation.save(tmp_path / "module.fit")
    assert (tmp_path / "module.fit").read_bytes() == written


def test_a_planted_gross_error_is_found_and_its_neighbours_kept(tmp_path):
    held = arkusz.fit(SOURCE, PLANTED, names=NAMES)
    assert held.suspects == ["P5"] and held.held_back
    assert "--exclude P5" in held.advice
    excluded = arkusz.fit(SOURCE, PLANTED, names=NAMES, exclude="P5")
    searched = arkusz.fit(SOURCE, PLANTED, names=NAMES, search_gross_errors=True)
    for result, by, step in ((excluded, "user", 0), (searched, "search", 1)):
        assert result.suspects == [] and not result.held_back
        assert "P5" not in result.names
        (point,) = result.excluded
        assert (point.name, point.index, point.by, point.step) == ("P5", 4, by, step)
        # Its residual against the fit without it is the planted half metre.
        assert point.vx == pytest.approx(0.5 + NOISE[4, 0] - 0.0, abs=0.05)
    assert [s.name for s in searched.search] == ["P5"]
    assert searched.search[0].m0_after < searched.search[0].m0_before
    # The search and the exclusion leave out the same point: the same fit.
    assert searched.matrix.tolist() == excluded.matrix.tolist()
    assert searched.transformation.to_text() == excluded.transformation.to_text()
    # Applied, the transformation without the error keeps the neighbours within noise.
    x, y = searched.transformation.transform(SOURCE[:, 0], SOURCE[:, 1])
    truth = helmert(SOURCE)
    assert numpy.hypot(x - truth[:, 0], y - truth[:, 1])[numpy.arange(10) != 4].max() < 0.05


@pytest.mark.parametrize("source,target,keywords,error,text", [
    (SOURCE[:1], TARGET[:1], {}, ValueError, "za mało"),
    (SOURCE[:2], TARGET[:2], {"model": "affine"}, ValueError, "za mało"),
    (SOURCE, TARGET[:9], {}, ValueError, "różna liczba punktów (10 i 9)"),
    (numpy.where(numpy.arange(20).reshape(10, 2) == 5, numpy.nan, SOURCE), TARGET, {},
     ValueError, 'punkt dostosowania "P3": współrzędne muszą być liczbami skończonymi'),
    (SOURCE, TARGET, {"exclude": ["P11"]}, ValueError,
     'exclude: nie ma punktu dostosowania o nazwie "P11"'),
    (SOURCE, TARGET, {"source_system": "1965:9", "target_system": "2000:6"}, ValueError,
     "1965:9"),
    (SOURCE, TARGET, {"source_system": "1965:3", "target_system": "wgs84"}, ValueError,
     "współrzędnych płaskich"),
    (SOURCE, TARGET, {"source_system": "1965:3"}, ValueError, "obu układów"),
    (SOURCE, TARGET, {"model": "similarity"}, ValueError, 'nieznany model "similarity"'),
    (SOURCE, TARGET, {"threshold": -1}, ValueError, "threshold musi być liczbą dodatnią"),
    (SOURCE, TARGET, {"scale_limit": "0.01"}, TypeError, "scale_limit to liczba"),
    (SOURCE, TARGET, {"names": NAMES[:9]}, ValueError, "names: 9 nazw na 10 punktów"),
    (SOURCE, TARGET, {"names": list(range(10))}, TypeError, "nazwa punktu musi być tekstem"),
    (SOURCE, TARGET, {"names": ["P\n1"] + NAMES[1:]}, ValueError, "koniec wiersza"),
    (SOURCE.reshape(5, 4), TARGET, {}, ValueError, "tablica (n, 2)"),
    ((SOURCE[:, 0], SOURCE[:9, 1]), TARGET, {}, ValueError, "różne długości (10 i 9)"),
    (SOURCE.astype(str), TARGET, {}, TypeError, "liczbami rzeczywistymi"),
    (numpy.repeat(SOURCE[:1], 10, axis=0), TARGET, {}, ValueError,
     "P1 i P2 mają te same współrzędne źródłowe"),
])
def test_bad_input_is_refused_in_polish(source, target, keywords, error, text):
    arguments = dict({"names": NAMES[:len(numpy.asarray(target))]}, **keywords)
    with pytest.raises(error) as raised:
        arkusz.fit(source, target, **arguments)
    assert text in str(raised.value)


def test_bad_input_gives_the_programs_message(cli_path, tmp_path):
    """What the fit library refuses reads the same in both faces."""
    for count, model in ((1, "helmert"), (2, "affine")):
        control_file(tmp_path / "punkty.txt", SOURCE[:count], TARGET[:count], NAMES)
        done = run_program(cli_path, "fit", "--model", model, "-i", str(tmp_path / "punkty.txt"))
        assert done.returncode == 2
        with pytest.raises(ValueError) as raised:
            arkusz.fit(SOURCE[:count], TARGET[:count], names=NAMES[:count], model=model)
        assert done.stderr == "arkusz: {}\n".format(raised.value)


def test_inputs_as_rows_pairs_and_lists_and_default_names():
    rows = arkusz.fit(SOURCE, TARGET)
    assert rows.names == [str(i + 1) for i in range(10)]
    pairs = arkusz.fit((SOURCE[:, 0], SOURCE[:, 1]), (list(TARGET[:, 0]), tuple(TARGET[:, 1])))
    lists = arkusz.fit(SOURCE.tolist(), [tuple(p) for p in TARGET])
    assert rows.to_json() == pairs.to_json() == lists.to_json()


def test_files_of_either_face_are_read_by_the_other(cli_path, tmp_path):
    targets = global_targets()
    control_file(tmp_path / "punkty.txt", SOURCE, targets, NAMES)
    done = run_program(cli_path, "fit", "--from", "1965:3", "--to", "2000:6", "-i",
                       str(tmp_path / "punkty.txt"), "-o", str(tmp_path / "program.fit"))
    assert done.returncode == 0, done.stderr
    loaded = arkusz.load_fit(tmp_path / "program.fit")
    assert (loaded.source_system, loaded.target_system) == ("1965:3", "2000:6")
    assert loaded.to_text().encode("utf-8") == (tmp_path / "program.fit").read_bytes()

    made = arkusz.fit(SOURCE, targets, names=NAMES, source_system="1965:3",
                      target_system="2000:6", hausbrandt=True)
    made.transformation.save(tmp_path / "module.fit")
    points = numpy.array([(5963000.0, 3513000.0), (5970500.5, 3506000.25),
                          (5958000.0, 3519000.0), (5965251.12, 3511601.34)])
    for path, transformation in (("program.fit", loaded),
                                 ("module.fit", arkusz.load_fit(tmp_path / "module.fit"))):
        for flag in ([], ["--no-hausbrandt"]):
            out = run_program(cli_path, "transform", "--fit", str(tmp_path / path),
                              "--precision", "9", *flag,
                              *["{!r} {!r}".format(x, y) for x, y in points])
            assert out.returncode == 0, out.stderr
            program = numpy.array([[float(v) for v in line.split("\t")]
                                   for line in out.stdout.splitlines()])
            x, y = transformation.transform(points[:, 0], points[:, 1],
                                            hausbrandt=False if flag else None)
            assert numpy.abs(program - numpy.column_stack((x, y))).max() <= 1e-8


def test_a_file_cut_short_or_changed_is_refused(tmp_path):
    text = arkusz.fit(SOURCE, TARGET, names=NAMES).transformation.to_text().encode("utf-8")
    for cut in (0, 1, len(text) // 3, len(text) // 2, len(text) - 1):
        (tmp_path / "cut.fit").write_bytes(text[:cut])
        with pytest.raises(ValueError) as raised:
            arkusz.load_fit(tmp_path / "cut.fit")
        assert str(raised.value).startswith('"{}": '.format(tmp_path / "cut.fit"))
    changed = text.replace(b" P3\n", b" P3x\n", 1)
    assert changed != text
    (tmp_path / "changed.fit").write_bytes(changed)
    with pytest.raises(ValueError):
        arkusz.load_fit(tmp_path / "changed.fit")
    digits = bytearray(text)
    digits[text.index(b"\npoint ") + 9] ^= 1  # one figure of a control point
    (tmp_path / "digit.fit").write_bytes(bytes(digits))
    with pytest.raises(ValueError):
        arkusz.load_fit(tmp_path / "digit.fit")
    with pytest.raises(OSError) as missing:
        arkusz.load_fit(tmp_path / "none.fit")
    assert "nie można otworzyć pliku transformacji" in str(missing.value)
    with pytest.raises(ValueError) as directory:
        arkusz.load_fit(tmp_path)
    assert "jest katalogiem" in str(directory.value)


def test_save_replaces_whole_or_not_at_all(tmp_path):
    target = tmp_path / "lokalna.fit"
    target.write_bytes(b"stara transformacja\n")
    transformation = arkusz.fit(SOURCE, TARGET, names=NAMES).transformation
    with pytest.raises(OSError):
        transformation.save(tmp_path / "brak" / "lokalna.fit")
    assert os.listdir(tmp_path) == ["lokalna.fit"]
    held = arkusz.fit(SOURCE, PLANTED, names=NAMES)
    with pytest.raises(ValueError):
        held.transformation.save(target)
    assert target.read_bytes() == b"stara transformacja\n"
    transformation.save(str(target))
    assert target.read_bytes() == transformation.to_text().encode("utf-8")
    assert sorted(os.listdir(tmp_path)) == ["lokalna.fit"]


@pytest.mark.parametrize("model", ["helmert", "affine"])
@pytest.mark.parametrize("step", [False, True])
def test_control_points_go_to_their_targets(model, step, rng):
    """With Hausbrandt's correction every control point lands on its target
    exactly; without it, on target − v."""
    for _ in range(5):
        count = int(rng.integers(4, 30))
        source = numpy.column_stack((rng.uniform(5955000, 5975000, count),
                                     rng.uniform(3500000, 3520000, count)))
        keywords = {"model": model, "hausbrandt": True, "accept_suspects": True}
        if step:
            x, y = arkusz.Transformer("1965:3", "2000:6").transform(source[:, 0], source[:, 1])
            target = numpy.column_stack((x, y)) + rng.normal(0, 0.02, source.shape)
            keywords.update(source_system="1965:3", target_system="2000:6")
        else:
            target = helmert(source) + rng.normal(0, 0.02, source.shape)
        result = arkusz.fit(source, target, **keywords)
        transformation = result.transformation
        x, y = transformation.transform(source[:, 0], source[:, 1])
        assert x.tolist() == target[:, 0].tolist() and y.tolist() == target[:, 1].tolist()
        x, y = transformation.transform(source[:, 0], source[:, 1], hausbrandt=False)
        assert numpy.abs(x - (target[:, 0] - result.vx)).max() < 1e-8
        assert numpy.abs(y - (target[:, 1] - result.vy)).max() < 1e-8


def test_transform_keeps_shapes_kinds_nan_and_masks():
    transformation = arkusz.fit(SOURCE, TARGET, names=NAMES).transformation
    x, y = transformation.transform(SOURCE[:, 0].reshape(2, 5), SOURCE[:, 1].reshape(2, 5))
    assert x.shape == (2, 5) and y.shape == (2, 5)
    assert numpy.array_equal(x.reshape(-1), TARGET[:, 0])
    sx, sy = transformation.transform(float(SOURCE[0, 0]), float(SOURCE[0, 1]))
    assert isinstance(sx, float) and (sx, sy) == tuple(TARGET[0])
    lx, _ = transformation.transform(list(SOURCE[:3, 0]), list(SOURCE[:3, 1]))
    assert isinstance(lx, list) and lx == TARGET[:3, 0].tolist()
    nx, ny = transformation.transform([numpy.nan, SOURCE[1, 0]], [SOURCE[0, 1], SOURCE[1, 1]])
    assert numpy.isnan(nx[0]) and numpy.isnan(ny[0]) and nx[1] == TARGET[1, 0]
    masked = numpy.ma.MaskedArray(SOURCE[:3, 0], mask=[False, True, False])
    mx, _ = transformation.transform(masked, SOURCE[:3, 1])
    assert mx.mask.tolist() == [False, True, False] and mx[0] == TARGET[0, 0]
    with pytest.raises(ValueError):
        transformation.transform(SOURCE[:3, 0], SOURCE[:2, 1])


def test_a_point_the_global_step_cannot_take():
    result = arkusz.fit(SOURCE, global_targets(), names=NAMES, source_system="1965:3",
                        target_system="2000:6")
    x, y = result.transformation.transform([SOURCE[0, 0], 1e12], [SOURCE[0, 1], 1e12])
    assert numpy.isfinite(x[0]) and numpy.isnan(x[1]) and numpy.isnan(y[1])
    far = SOURCE.copy()
    far[3] = (1e12, 1e12)
    with pytest.raises(ValueError) as raised:
        arkusz.fit(far, global_targets(), names=NAMES, source_system="1965:3",
                   target_system="2000:6")
    assert 'punkt dostosowania "P4": krok globalny 1965:3 → 2000:6' in str(raised.value)


def test_results_and_transformations_pickle():
    result = arkusz.fit(SOURCE, PLANTED, names=NAMES, search_gross_errors=True)
    again = pickle.loads(pickle.dumps(result))
    assert again.to_json() == result.to_json() and again.report() == result.report()
    held = pickle.loads(pickle.dumps(arkusz.fit(SOURCE, PLANTED, names=NAMES)))
    assert held.held_back
    transformation = pickle.loads(pickle.dumps(result.transformation))
    assert transformation.to_text() == result.transformation.to_text()
    assert transformation.transform(5963000.0, 3513000.0) == \
        result.transformation.transform(5963000.0, 3513000.0)


def test_report_options_and_attributes():
    result = arkusz.fit(SOURCE, TARGET, names=NAMES)
    assert "0,0" in result.report(precision=4, decimal=",")
    with pytest.raises(ValueError):
        result.report(precision=12)
    assert result.model == "helmert" and result.hausbrandt
    assert result.source_system is None and result.axes is None
    assert result.scale == pytest.approx(SCALE, abs=2e-6)
    assert result.rotation == pytest.approx(0.002, abs=5e-4)
    assert result.redundancy == 2 * 10 - 4
    assert result.standard_errors["scale_ppm"] > 0
    assert numpy.all(result.w >= 0) and result.leverage.shape == (10,)
    affine = arkusz.fit(SOURCE, TARGET, names=NAMES, model="affine")
    assert affine.scale is None and set(affine.axes) == {"x", "y"}
    assert not affine.hausbrandt
    assert "FitResult" in repr(result) and "FitTransformation" in repr(result.transformation)
