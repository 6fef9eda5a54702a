"""sheet_of(..., alternative=True): each point's sheet in the other 1965 zone
whose area of use holds it, as zone_1965(..., alternative=True) names the zone
and `arkusz sheet --zone` gives the sheet."""

import numpy
import pytest

import arkusz

# Warsaw and Toruń (two zones' areas), Gdańsk (one), in the 1992 plane.
X = [487000.0, 575000.0, 721000.0]
Y = [639000.0, 465000.0, 477000.0]


def test_the_other_zones_sheet_is_the_programs(cli):
    sheets, others = arkusz.sheet_of(X, Y, 10000, source="1992", alternative=True)
    assert sheets == arkusz.sheet_of(X, Y, 10000, source="1992")
    zones, second = arkusz.zone_1965(X, Y, source="1992", alternative=True)
    for x, y, other, sheet in zip(X, Y, second, others):
        if other == 0:
            assert sheet is None
            continue
        line = cli("sheet", "--scale", "10000", "--zone", str(other), "--from", "1992",
                   f"{x} {y}")
        assert sheet == line.split("\t")[2].strip()
        assert sheet == arkusz.sheet_of(x, y, 10000, zone=other, source="1992")
    assert others[0] == "104.342" and others[2] is None


@pytest.mark.parametrize("keywords", [
    {"zone": 2, "source": "1992"},              # a zone given: nothing else asked
    {"scheme": "2000", "source": "1992"},       # another scheme
])
def test_no_alternative_where_the_zone_is_not_chosen_by_the_areas(keywords):
    scale = 1000 if keywords.get("scheme") == "2000" else 10000
    sheets, others = arkusz.sheet_of(X, Y, scale, alternative=True, **keywords)
    assert sheets == arkusz.sheet_of(X, Y, scale, **keywords)
    assert others == [None, None, None]


def test_kinds_shapes_and_masks():
    sheet, other = arkusz.sheet_of(X[0], Y[0], 10000, source="1992", alternative=True)
    assert (sheet, other) == ("263.344", "104.342")
    grid = numpy.array([X[:2], X[:2]]), numpy.array([Y[:2], Y[:2]])
    sheets, others = arkusz.sheet_of(*grid, 10000, source="1992", alternative=True)
    assert numpy.array(others, dtype=object).shape == (2, 2)
    masked = numpy.ma.MaskedArray(X, mask=[True, False, False])
    sheets, others = arkusz.sheet_of(masked, Y, 10000, source="1992", alternative=True)
    assert sheets[0] is None and others[0] is None and others[1] is not None
