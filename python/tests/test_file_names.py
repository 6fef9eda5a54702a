"""Sheets from the names of GUGiK's tiles: arkusz.sheet_from_file_name gives
the 1992 sheet a file's name carries (LiDAR 1:1250, orthophoto and elevation
modules 1:2500, any level of the scheme), the same sheet the program's
``bounds --from-file-name`` prints, and refuses in Polish a name that carries
none, a bad one or two different ones.
"""

import os
import pathlib
import subprocess

import pytest

import arkusz

NAMES = [
    ("75026_1096632_M-33-45-D-c-1-3-1-2.laz", "M-33-45-D-c-1-3-1-2", 1250),
    ("73233_1005452_N-34-130-D-d-2-3-2.asc", "N-34-130-D-d-2-3-2", 2500),
    ("/dane/ortofoto/N-34-130-D-d-2-3_RGB.tif", "N-34-130-D-d-2-3", 5000),
    ("C:\\kafle\\m-34-a-A.tif.aux.xml", "M-34-A-a", 250000),
]


@pytest.mark.parametrize("name,designation,scale", NAMES)
def test_the_sheet_a_name_carries(name, designation, scale):
    sheet = arkusz.sheet_from_file_name(name)
    assert sheet == arkusz.sheet_bounds(designation)
    assert sheet.designation == designation
    assert sheet.scale == scale


def test_a_path_object():
    path = pathlib.Path("lidar") / "75026_1096632_M-33-45-D-c-1-3-1-2.laz"
    assert arkusz.sheet_from_file_name(path).designation == "M-33-45-D-c-1-3-1-2"


@pytest.mark.parametrize(
    "name,reason",
    [
        ("75026_1096632.laz", 'w nazwie pliku "75026_1096632.laz" nie ma godła arkusza układu 1992'),
        ("M-33-45-D-c-1-3-1-9.laz", "Cyfra „9” spoza zakresu 1–4 (arkusz 1:1 250)"),
        ("M-34-A-e.tif", "Litera „e” spoza zakresu a–d (arkusz 1:250 000)"),
        ("N-34-130-D-d-2-3-2_N-34-130-D-d-2-3-1.asc", "ma dwa godła układu 1992"),
    ],
)
def test_names_without_one_sheet_are_refused(name, reason):
    with pytest.raises(ValueError) as error:
        arkusz.sheet_from_file_name(name)
    assert reason in str(error.value)


@pytest.mark.parametrize("value", [b"M-34-A-a.tif", 12, None])
def test_only_text_is_a_name(value):
    with pytest.raises(TypeError):
        arkusz.sheet_from_file_name(value)


def test_the_program_prints_the_same_sheets():
    program = os.environ.get("ARKUSZ_CLI")
    if not program:
        pytest.skip("ARKUSZ_CLI not set")
    names = [name for name, _, _ in NAMES]
    run = subprocess.run(
        [program, "bounds", "--from-file-name", "--precision", "12"],
        input="\n".join(names) + "\n",
        capture_output=True,
        text=True,
        check=False,
    )
    assert run.returncode == 0, run.stderr
    for line, name in zip(run.stdout.splitlines(), names):
        fields = line.split("\t")
        sheet = arkusz.sheet_from_file_name(name)
        assert fields[0] == name
        assert fields[1] == sheet.designation
        bounds = [float(value) for value in fields[2:6]]
        assert bounds == pytest.approx(list(sheet.bounds), abs=1e-12)
        assert int(fields[6]) == sheet.scale
