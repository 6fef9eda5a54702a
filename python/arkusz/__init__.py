"""arkusz: Polish map sheets and plane coordinate systems, arrays in, arrays out.

Points are in arkusz's order everywhere: a plane point is X (the northing)
then Y (the easting), in metres; a geodetic point is latitude then longitude,
in decimal degrees. Only ``__geo_interface__`` uses GeoJSON's order (easting
then northing, longitude then latitude), as every GIS expects.

Systems are named as every front end of arkusz names them (``SYSTEM_HELP``
lists them, ``system_info`` reads one): ``wgs84`` (EPSG:4326), ``wgs84-xyz``
(EPSG:4978), ``krasovsky`` (EPSG:4179), the 1942 6-degree zones
``1942-6:15``, ``1942-6:21`` (also ``1942:15``, ``1942:21``; EPSG:3333, 3334)
and 3-degree strips ``1942-3:15``, ``1942-3:18``, ``1942-3:21``,
``1942-3:24`` (EPSG:3329-3332), ``1965:1`` .. ``1965:5`` (EPSG:3120,
2172-2175), ``1992`` (EPSG:2180), ``2000:5`` .. ``2000:8`` (EPSG:2176-2179;
plain ``2000`` takes the zone from the millions of Y as a source, from the
longitude as a target), ``local``; EPSG codes also as ``"EPSG:2180"``.

Bad input (an unknown system, scheme or scale, a designation that is no
designation, arrays of the wrong kind, an area that is no polygon or lies
outside its system) raises ``ValueError`` or ``TypeError`` with a Polish
message, the library's own where it has one; memory that runs out raises
``MemoryError`` with a Polish message. A point that cannot be transformed
never raises unless asked: it comes back as ``inf``, and the status says why.
Nothing is ever printed (GDAL's messages included).

The long calls (``Transformer.transform``, ``sheet_of``, ``zone_1965``,
``sheet_index``, ``overlap``) work in blocks and stop soon after Ctrl-C
(``KeyboardInterrupt``) or when the callable given as their ``cancel``
keyword answers true (``Cancelled``); nothing partial is returned and arrays
given with ``inplace=True`` are left as they were. A sheet index holds at
most ``max_sheets`` sheets (``MAX_SHEETS``, a million, by default).
"""

import collections
import json
import numbers
import os
import threading

import numpy

from . import _arkusz
from ._arkusz import Cancelled, Sheet

#: The folder of GUGiK's quasi-geoid grids that the package carries
#: (``heights`` beside this file, with their credit and licence,
#: ``LICENCE.md``: (c) Główny Urząd Geodezji i Kartografii, CC BY 4.0), or
#: None where it carries none. The module reads the grids from it unless
#: the environment variable ``ARKUSZ_HEIGHTS_DIR`` names another folder.
HEIGHT_GRID_DIRECTORY = os.path.join(os.path.dirname(os.path.abspath(__file__)), "heights")
if not os.path.isdir(HEIGHT_GRID_DIRECTORY):
    HEIGHT_GRID_DIRECTORY = None
elif not os.environ.get("ARKUSZ_HEIGHTS_DIR"):
    _arkusz._set_height_grid_directory(HEIGHT_GRID_DIRECTORY)

__all__ = [
    "Cancelled",
    "CompoundInfo",
    "ENGINES",
    "Family",
    "HEIGHT_GRID_DIRECTORY",
    "HEIGHT_SYSTEM_HELP",
    "HeightSystemInfo",
    "MAX_SHEETS",
    "SHEET_FIELDS",
    "STATUS_TEXTS",
    "SYSTEM_HELP",
    "Sheet",
    "SheetField",
    "SystemInfo",
    "Transformer",
    "compound_info",
    "family",
    "height_system_info",
    "layer_system",
    "outline",
    "output_file",
    "overlap",
    "scheme_scales",
    "sheet_bounds",
    "sheet_from_file_name",
    "sheet_index",
    "sheet_of",
    "system_info",
    "zone_1965",
]

#: Status codes of ``Transformer.status`` and the Polish text of each, the
#: one every front end gives for that reason: 0 a result (""); 1 a
#: conversion that does not converge; 2 a point outside the area of a
#: projection; 3 a 1965 zone that is not 1..5; 4 a result that is not a
#: finite number; 5 a 2000 point whose Y names another zone than the source
#: system; 6 another message of the library; 7 a latitude or longitude out
#: of range; 8 a point outside the 2000 system's zones 5-8; 9 a point
#: beyond the area where a 1965 zone's refinement tables hold; 10 a 2000
#: easting beyond its zone's strip; 11 a point outside the grid of the
#: quasi-geoid model; 12 a point in a cell of that grid without a value;
#: 13 a result, not a failure: a point beyond the 1965 refinement's area
#: converted by the rigorous projection without refinement, where
#: ``Transformer(..., refine_beyond="projection")`` asks for it (the text
#: says its accuracy).
#: ``Transformer.reason`` gives the text of a code on one pair of systems.
STATUS_TEXTS = dict(_arkusz.STATUS_TEXTS)
STATUS_UNREFINED_BEYOND = 13

#: The bound ``sheet_index`` and ``overlap`` put on the sheets of one call
#: unless told otherwise (``max_sheets``): a million, some 1:10 000 sheets
#: of the 2000 scheme over a country ten times Poland's size, and some
#: hundreds of megabytes of ``Sheet`` objects.
MAX_SHEETS = int(_arkusz.MAX_SHEETS)

#: The names the ``engine`` keyword of Transformer takes.
ENGINES = tuple(_arkusz.ENGINES)

#: The names and EPSG codes of the systems, as the program's help lists them
#: (Polish).
SYSTEM_HELP = str(_arkusz.SYSTEM_HELP)

#: One field of a sheet record: its name, its type ("text", "integer" or
#: "real") and what it holds (Polish).
SheetField = collections.namedtuple("SheetField", ["name", "type", "meaning"])

#: The fields of a sheet record, in order, the same in every layer arkusz
#: writes and in ``Sheet.record``: godlo, uklad, strefa (None for a 1992
#: sheet), skala, xmin, ymin, xmax, ymax (metres of the sheet's own plane;
#: for a 1992 sheet degrees: south, west, north, east).
SHEET_FIELDS = tuple(SheetField(*field) for field in _arkusz.SHEET_FIELDS)

#: A system as ``system_info`` reads it: its canonical name, its EPSG code
#: (None where EPSG has none that matches it) and its kind ("plane",
#: "geodetic" or "geocentric").
SystemInfo = collections.namedtuple("SystemInfo", ["name", "epsg", "kind"])

#: The names and EPSG codes of the height systems, as the program's help
#: lists them (Polish).
HEIGHT_SYSTEM_HELP = str(_arkusz.HEIGHT_SYSTEM_HELP)

#: A height system as ``height_system_info`` reads it: its canonical name
#: ("none", "ellipsoidal", "evrf2007", "evrf2007:2011", "evrf2007:2021",
#: "kron86"), its EPSG code (9651, 9650; None for the others) and its Polish
#: title as messages give it.
HeightSystemInfo = collections.namedtuple("HeightSystemInfo", ["name", "epsg", "title"])

#: A system with its height system as ``compound_info`` reads it: ``name``
#: the canonical name of the whole ("2000:7+kron86", or the system's name
#: where none is named), ``epsg`` the EPSG code of the whole where EPSG has
#: one (9656, 9657, 4979 for ``wgs84`` with a KRON86, EVRF2007 or
#: ellipsoidal height; the system's own code where no height system is
#: named; else None), ``system`` a ``SystemInfo`` of the system and
#: ``height`` a ``HeightSystemInfo``, None where none is named.
CompoundInfo = collections.namedtuple("CompoundInfo", ["name", "epsg", "system", "height"])


class output_file:
    """A file written the way arkusz writes every file: never lost.

    ``with arkusz.output_file(path) as where:`` gives the path at which a
    writer (GDAL, QGIS, anything that creates files by name, companions such
    as a Shapefile's ``.dbf`` included) should create the file: a temporary
    directory beside ``path``. When the block ends without an exception
    every file made there takes its place beside ``path`` at once, the old
    file staying whole until then; when it raises, or ``discard()`` was
    called, nothing is left behind and the old file is untouched. A
    symbolic link keeps pointing at the new file; a replaced file keeps its
    permissions. Raises ``OSError`` with a Polish message when the directory
    cannot be made or the files cannot be moved.
    """

    def __init__(self, path):
        self._path = str(path)
        self._output = None
        self._discarded = False

    def __enter__(self):
        self._output = _arkusz._OutputDirectory(self._path)
        return self._output.file

    def discard(self):
        """Leaves the old file as it is when the block ends."""
        self._discarded = True

    def __exit__(self, kind, value, traceback):
        output, self._output = self._output, None
        if kind is None and not self._discarded:
            output.commit()
        del output  # not committed: its directory goes with it
        return False


def system_info(name):
    """A system by name or EPSG code, as every front end reads it (a ``SystemInfo``).

    name: e.g. ``"1965:3"``, ``"EPSG:2177"``, ``2180``, ``"1942-3:21"``,
    ``"wgs84"``, ``"EPSG:9702"`` (ETRF2000-PL, ``wgs84``). Raises ValueError
    with a Polish text for a name no system has (``1942:18`` names the strip
    that replaces it), and for a name that also names a height system
    (``"2000:7+kron86"``, ``9657``), which ``compound_info`` reads.
    """
    try:
        canonical, epsg, kind = _arkusz._system(str(name))
    except ValueError as refusal:
        try:
            compound = compound_info(name)
        except ValueError:
            raise refusal from None
        if compound.height is None:
            # A code that names a system alone only as a compound one does (9702).
            return compound.system
        raise ValueError(
            f'"{name}" to układ {compound.system.name} z układem wysokości '
            f"{compound.height.name}; system_info czyta sam układ, a układ z wysokością "
            f"czyta compound_info"
        ) from None
    return SystemInfo(canonical, epsg or None, kind)


def height_system_info(name):
    """A height system by name or EPSG code (a ``HeightSystemInfo``).

    name: ``"none"``, ``"ellipsoidal"``, ``"evrf2007"`` (PL-EVRF2007-NH
    through PL-geoid-2021; ``"evrf2007:2011"``, ``"evrf2007:2021"`` choose
    the model), ``"kron86"`` (PL-KRON86-NH), or the codes ``9651``,
    ``"EPSG:9650"``; in any case. Raises ValueError with a Polish text for
    another name.
    """
    canonical, epsg, title = _arkusz._height_system(str(name))
    return HeightSystemInfo(canonical, epsg or None, title)


def compound_info(name):
    """A system with or without its height system (a ``CompoundInfo``).

    name: a system's name as ``system_info`` takes it, or joined by ``+``
    with a height system's (``"2000:7+kron86"``, ``"wgs84+evrf2007:2011"``,
    ``"2180+9651"``, ``"EPSG:2177+EPSG:9650"``), or an EPSG code of a
    compound or three-dimensional system: 9656 (``wgs84+kron86``), 9657
    (``wgs84+evrf2007``), 4979 and 9701 (``wgs84+ellipsoidal``), 9702
    (``wgs84``). Raises ValueError with a Polish text for a name no system
    has, and for a height system on the geocentric ``wgs84-xyz`` (its Z is no
    height).
    """
    whole, system, epsg, kind, height, height_epsg, title, whole_epsg = _arkusz._compound(
        str(name)
    )
    return CompoundInfo(
        whole,
        whole_epsg or None,
        SystemInfo(system, epsg or None, kind),
        None if height is None else HeightSystemInfo(height, height_epsg or None, title),
    )


def layer_system(name):
    """A system in which a layer of sheets or points can be drawn (a ``SystemInfo``).

    As ``system_info``, and as the program takes the system of its layers
    (outlines, indexes): not the geocentric one, and a 2000 system with its
    zone. Raises ValueError with a Polish text otherwise.
    """
    canonical, epsg, kind = _arkusz._layer_system(str(name))
    return SystemInfo(canonical, epsg or None, kind)


# ---------------------------------------------------------------- arrays


def _kind(value):
    if isinstance(value, numpy.ndarray):
        return "array"
    if isinstance(value, list):
        return "list"
    if isinstance(value, tuple):
        return "tuple"
    if isinstance(value, (numbers.Number, numpy.generic)):
        return "scalar"
    return "array"


def _as_float_array(value, name):
    """The values as a float64 array (the caller's own where it already is one)."""
    if value is None:
        raise TypeError(f"brak współrzędnych {name}")
    try:
        array = numpy.asarray(value)
    except ValueError as error:
        raise ValueError(
            f"współrzędne {name} nie tworzą tablicy liczb o równych wierszach"
        ) from error
    if array.dtype.kind not in "biuf":
        raise TypeError(
            f"współrzędne {name} muszą być liczbami rzeczywistymi, "
            f"a są typu {array.dtype}"
        )
    return numpy.asarray(array, dtype=numpy.float64, order="C")


def _returned(array, kind, shape, mask=None):
    if mask is not None:
        return numpy.ma.MaskedArray(array.reshape(shape), mask=mask.reshape(shape))
    if kind == "scalar":
        return array.reshape(-1)[0].item()
    if kind == "list":
        return array.reshape(shape).tolist()
    if kind == "tuple":
        return tuple(array.reshape(shape).tolist())
    return array.reshape(shape)


def _mask(*values):
    """The points masked in any of the values (a bool array), None when none is masked."""
    masks = [numpy.ma.getmaskarray(v) for v in values if numpy.ma.isMaskedArray(v)]
    if not masks:
        return None
    mask = masks[0]
    for other in masks[1:]:
        if other.shape != mask.shape:
            raise ValueError(
                f"maski współrzędnych muszą mieć ten sam kształt (są {mask.shape} i {other.shape})"
            )
        mask = mask | other
    return mask


def _empty(shape, dtype=numpy.float64, make=numpy.empty):
    """A new array for results; MemoryError with a Polish text when memory runs out."""
    try:
        return make(shape, dtype=dtype)
    except MemoryError:
        count = int(numpy.prod(shape, dtype=numpy.int64))
        raise MemoryError(
            f"brak pamięci na wyniki {count} punktów (podziel dane na mniejsze części)"
        ) from None


def _check_inplace(value, name):
    if not (
        isinstance(value, numpy.ndarray)
        and value.dtype == numpy.float64
        and value.flags.c_contiguous
        and value.flags.writeable
    ):
        raise TypeError(
            f"inplace=True wymaga tablicy numpy float64, ciągłej i zapisywalnej "
            f"(współrzędne {name})"
        )


def _check_apart(named):
    """Arrays written in place must not share memory: each result would overwrite another's."""
    for i, (first, a) in enumerate(named):
        for second, b in named[i + 1:]:
            if numpy.may_share_memory(a, b):
                raise ValueError(
                    f"inplace=True: tablice {first} i {second} zajmują tę samą pamięć "
                    f"(widoki jednej tablicy); wyniki nadpisałyby się nawzajem, "
                    f"podaj osobne tablice"
                )


# ---------------------------------------------------------------- transformation


class Transformer:
    """Points from one coordinate system into another, whole arrays at a time.

    ``Transformer(source, target, refine=None, *, angles="deg",
    engine="extended", source_height=None, target_height=None,
    refine_beyond="refuse")``

    source, target: system names or EPSG codes as ``arkusz transform`` takes
        them (see the module's help), e.g. ``"1965:3"``, ``"2000:7"``,
        ``"EPSG:2180"``, ``"wgs84"``; or with their height system
        (``compound_info``): ``"2000:7+kron86"``, ``"wgs84+ellipsoidal"``,
        ``"2180+9651"``, ``"EPSG:9657"``, ``4979``.
    source_height, target_height: the height system of the heights given and
        wanted, as ``arkusz transform --from-height`` and ``--to-height``
        take them (``HEIGHT_SYSTEM_HELP``, ``height_system_info``): ``"none"``,
        ``"ellipsoidal"``, ``"evrf2007"`` (PL-EVRF2007-NH through
        PL-geoid-2021; ``"evrf2007:2011"``), ``"kron86"`` (PL-KRON86-NH),
        ``9651``, ``"EPSG:9650"``. None (the default): the one the system's
        name gives, if any. A height system named both in the system's name
        and here is refused, as is one on the geocentric ``wgs84-xyz``. Named
        on one side only, the other side carries the same. See ``transform``
        for what the heights then become.
    refine: the refinement of the 1965 zones. None (the default) does what
        the library does: with the refinement on every path into or out of a
        1965 zone, without it between two 1965 zones. True or False applies
        it, or not, on every step through a 1965 zone.
    refine_beyond: a point beyond the area of the refinement tables (zone 1
        more than 215 km from its origin, zone 5 outside its tables' box) on
        a refined step: ``"refuse"`` (the default) gives no result, status
        9; ``"projection"`` gives the rigorous projection without
        refinement, status 13 (a result; ``STATUS_TEXTS[13]`` says its
        accuracy), as ``arkusz transform --refine-beyond=projection``.
    angles: ``"deg"`` (the default): geodetic angles in and out are decimal
        degrees; ``"dms-packed"``: packed D.MMSS (``52.1345`` is 52°13'45"),
        the library's own form.
    engine: the arithmetic that carries the transformation; ``ENGINES``
        lists them. ``"extended"`` (the default) is the reference, in 80-bit
        extended precision; ``"double"`` is faster and agrees with it within
        1 micrometre and 1e-11 degree, on every path and with every choice
        of the refinement.

    Raises ValueError (a Polish message) for an unknown system, height
    system, angle form or engine, for height systems the pair cannot take
    (``"none"`` against another, one named twice, one on ``wgs84-xyz``), and
    for a quasi-geoid grid that cannot be read (the file named). The grids
    are GUGiK's (PL-geoid-2011, PL-geoid-2021), carried by the package
    (``HEIGHT_GRID_DIRECTORY``).

    Results follow ``arkusz transform``: geodetic results in decimal degrees
    at full precision (packed D.MMSS, with its millisecond resolution, only
    with ``angles="dms-packed"``); heights as described under ``transform``.

    Attributes: ``source`` and ``target`` (the canonical names of the
    systems, e.g. ``"2000:6"`` for ``"EPSG:2177"``), ``source_kind`` and
    ``target_kind`` ("plane", "geodetic" or "geocentric"), ``refine`` (as
    given), ``refine_in_force`` (the refinement of this pair's 1965 steps),
    ``angles`` and ``engine`` (the engine that runs); ``source_height`` and
    ``target_height``, the canonical names of the height systems in force
    (carried over from the other side, the EVRF2007 model chosen, e.g.
    ``"evrf2007:2021"``), None where none is named and on a geocentric side;
    ``height_assumption``: where no height system is named and the rule reads
    a plane point's height as the WGS84 ellipsoidal height (into or out of
    ``krasovsky`` and ``wgs84-xyz``), the Polish note saying so (the program
    prints it on standard error; the module never prints), else None.
    """

    def __init__(
        self, source, target, refine=None, *, angles="deg", engine="extended",
        source_height=None, target_height=None, refine_beyond="refuse",
    ):
        self._core = _arkusz._Transformation(
            str(source), str(target), refine, angles, engine,
            None if source_height is None else str(source_height),
            None if target_height is None else str(target_height),
            str(refine_beyond),
        )
        self.refine_beyond = str(refine_beyond)
        self.source = self._core.source
        self.target = self._core.target
        self.source_height = self._core.source_height
        self.target_height = self._core.target_height
        self.height_assumption = self._core.height_assumption or None
        self.source_kind = self._core.source_kind
        self.target_kind = self._core.target_kind
        self.refine = refine
        self.refine_in_force = self._core.refine
        self.angles = angles
        self.engine = self._core.engine
        self._calls = threading.local()
        # What it was made from, as given: a pickled transformer is made
        # again from these in the process that unpickles it.
        self._arguments = dict(
            source=source, target=target, refine=refine, angles=angles, engine=engine,
            source_height=source_height, target_height=target_height,
            refine_beyond=refine_beyond,
        )

    def __getstate__(self):
        """Pickling (multiprocessing, concurrent.futures, Dask) carries the
        arguments; the other process makes the transformer again from them,
        so it answers as this one does. The status of calls stays behind."""
        return dict(self._arguments)

    def __setstate__(self, state):
        self.__init__(**state)

    @property
    def status(self):
        """The status per point of the last ``transform`` that this thread made
        with this transformer (None before the first): an int8 array shaped as
        its input (0 = a result; see STATUS_TEXTS), an int for scalar input.
        Each thread sees its own calls only; ``return_status=True`` gives the
        status of the call itself."""
        return getattr(self._calls, "status", None)

    def reason(self, code):
        """The Polish reason of a status code on this pair: ``STATUS_TEXTS[code]``,
        naming the 1965 zone whose refinement area a point leaves (code 9) and
        the quasi-geoid model and its grid's extent for a point outside the
        grid (11) or on its cells without values (12)."""
        return self._core.reason(int(code))

    def __repr__(self):
        heights = "".join(
            f", {name}={value!r}"
            for name, value in (
                ("source_height", self.source_height), ("target_height", self.target_height)
            )
            if value is not None
        )
        return (
            f"Transformer({self.source!r}, {self.target!r}, refine={self.refine!r}, "
            f"angles={self.angles!r}, engine={self._core.engine!r}{heights})"
        )

    def transform(
        self, x, y, h=None, *, inplace=False, return_status=False, errcheck=False, cancel=None,
        threads=None,
    ):
        """Transforms points; returns ``(x, y)``, or ``(x, y, h)`` when h is given.

        x, y: the first and second coordinates: X (northing) and Y (easting)
            in metres for a plane system, latitude and longitude in degrees
            (see ``angles``) for a geodetic one, geocentric X, Y in metres.
            numpy arrays of any shape, anything ``numpy.asarray`` takes, or
            scalars; the results are of the same kind (array, list, tuple or
            float) and shape.
        h: heights in metres (geocentric Z), of the same shape; None gives
            no third result. One rule on every path: a height given with a
            plane point (1942, 1965, 1992, 2000, local) passes unchanged
            between plane systems and is taken as the height above the WGS84
            ellipsoid into or out of a geodetic or geocentric system (so
            1965:2 -> wgs84 gives the height 1965:2 -> 1992 -> wgs84 gives);
            inside, it serves as the approximate ellipsoidal height of the
            datum step (NaN: the mean height of the land, 150 m). A geodetic
            or geocentric point's height is its ellipsoidal height on its own
            datum, converted exactly. A height that is not known (a plane
            point without one sent into a geodetic system) comes back NaN.
            That rule holds where no height system is named; with height
            systems (``source_height``, ``"2000:7+kron86"``) the height goes
            from one into the other: unchanged between equal ones and with
            ``"none"``, else through the ellipsoidal height on GRS80 at the
            point's latitude and longitude, a normal height through GUGiK's
            quasi-geoid (H = h - zeta, zeta interpolated bilinearly in the
            model's grid); the horizontal result stays what it is without
            them. A point outside the grid, or on its cells without values,
            has no result (status 11 or 12, ``reason`` names the model and
            its grid); a NaN height needs no grid and stays NaN.
        inplace: write the results into the caller's arrays x, y (and h),
            which must then be C-contiguous writable float64 numpy arrays
            that share no memory (ValueError for views of one array). They
            are written only once the whole call has succeeded: a call that
            raises (errcheck, Ctrl-C, cancel) leaves them as they were.
            Otherwise the input is never changed.
        return_status: also return the status of this call's points (the
            last element).
        errcheck: raise ValueError for the first point without a result.
        cancel: None, or a callable without arguments asked between blocks
            of points (QGIS: ``feedback.isCanceled``); when it answers true
            the call raises ``Cancelled``.
        threads: how many threads share the work: None (the default) every
            core, 1 this thread alone, n at most n. The results are the same,
            bit for bit, whatever the number.

        A point that cannot be transformed comes back as ``inf`` in every
        coordinate; its status (int8, shaped as x) is 0 for a result or the
        code of the reason (``STATUS_TEXTS``). Masked arrays
        (``numpy.ma``): a point masked in any of x, y, h is not transformed;
        it comes back masked in every result (with the data given) and its
        status masked too, and errcheck passes it by. Wrong shapes or types
        raise ValueError or TypeError. The work runs in C++ without the
        interpreter lock, in blocks of 65 536 points (each shared among the
        threads), Ctrl-C and cancel looked for between them.
        """
        kind = _kind(x)
        mask = _mask(x, y, h)
        if inplace:
            named = [("x", x), ("y", y)] + ([("h", h)] if h is not None else [])
            for name, value in named:
                _check_inplace(value, name)
            _check_apart(named)
            in1, in2 = numpy.asarray(x), numpy.asarray(y)
        else:
            in1 = _as_float_array(x, "x")
            in2 = _as_float_array(y, "y")
        shape = in1.shape
        if in2.shape != shape:
            raise ValueError(
                f"współrzędne x i y muszą mieć ten sam kształt "
                f"(są {in1.shape} i {in2.shape})"
            )
        in3 = None
        if h is not None:
            in3 = numpy.asarray(h) if inplace else _as_float_array(h, "h")
            if in3.shape != shape:
                raise ValueError(
                    f"wysokości h muszą mieć kształt współrzędnych x, y "
                    f"(są {in3.shape} i {shape})"
                )
        if mask is not None and mask.shape != shape:
            raise ValueError(
                f"maska współrzędnych musi mieć ich kształt (jest {mask.shape}, a ma być {shape})"
            )
        out1, out2 = _empty(shape), _empty(shape)
        out3 = _empty(shape) if in3 is not None else None
        if threads is not None and (
            isinstance(threads, bool) or not isinstance(threads, numbers.Integral) or threads < 1
        ):
            raise ValueError(
                f"threads: podaj liczbę wątków (co najmniej 1) albo None (jest {threads!r})"
            )
        status = _empty(shape, numpy.int8, numpy.zeros)
        _arkusz._transform(
            self._core,
            in1.reshape(-1),
            in2.reshape(-1),
            None if in3 is None else in3.reshape(-1),
            out1.reshape(-1),
            out2.reshape(-1),
            None if out3 is None else out3.reshape(-1),
            status.reshape(-1),
            cancel,
            0 if threads is None else int(threads),
        )
        results = [(out1, in1), (out2, in2)] + ([(out3, in3)] if in3 is not None else [])
        if mask is not None:
            # Masked points are given back as they came, untransformed.
            for out, given in results:
                numpy.copyto(out, given, where=mask)
            status[mask] = 0
        # Status 13 (refine_beyond="projection") is a result.
        failed = (status != 0) & (status != STATUS_UNREFINED_BEYOND)
        if errcheck and failed.any():
            index = int(numpy.flatnonzero(failed.reshape(-1))[0])
            code = int(status.reshape(-1)[index])
            raise ValueError(f"punkt {index}: {self.reason(code)}")
        if inplace:
            for out, given in results:
                numpy.copyto(given, out)
            returned = [x, y] + ([h] if h is not None else [])
        else:
            returned = [_returned(out, kind, shape, mask) for out, _ in results]
        if mask is not None:
            status = numpy.ma.MaskedArray(status, mask=mask)
        elif kind == "scalar":
            status = status.reshape(-1)[0].item()
        self._calls.status = status
        if return_status:
            returned.append(status)
        return tuple(returned)


# ---------------------------------------------------------------- sheets


def _designations(designations):
    if isinstance(designations, (str, bytes)):
        return None
    try:
        items = list(designations)
    except TypeError:
        raise TypeError(
            f"godło musi być tekstem albo listą tekstów, nie {type(designations).__name__}"
        ) from None
    for item in items:
        if not isinstance(item, str):
            raise TypeError(f"godło musi być tekstem, nie {type(item).__name__}: {item!r}")
    return items


def sheet_bounds(designations, scheme=None):
    """Decodes designations into ``Sheet`` objects (with their bounds).

    designations: one designation (a str) or an iterable of them, e.g.
        ``"343.441.254.2"`` (1965), ``"7.209.22.23.3.2"`` (2000),
        ``"M-34-87-C-b-1-1"`` (1992); surrounding blanks are ignored.
    scheme: ``"1965"``, ``"2000"`` or ``"1992"``; None recognises each
        designation's scheme from its form.

    Returns one ``Sheet`` for a str, a list of them otherwise. Each Sheet's
    ``bounds`` are (Xmin, Ymin, Xmax, Ymax) in metres of its own plane, X
    the northing, or (south, west, north, east) in degrees for the 1992
    scheme. Raises ValueError with the library's reason (and the text) for a
    text that is no designation of the scheme.
    """
    items = _designations(designations)
    if items is None:
        if isinstance(designations, bytes):
            raise TypeError("godło musi być tekstem (str), nie bajtami")
        return Sheet(designations, scheme)
    return _arkusz._decode(items, scheme)


def sheet_from_file_name(path):
    """The 1992 sheet a file's name carries, as GUGiK names its tiles.

    path: a file's name or path (str or os.PathLike), e.g.
        ``"75026_1096632_M-33-45-D-c-1-3-1-2.laz"`` (LiDAR, 1:1250) or
        ``"nmt/N-34-130-D-d-2-3-2.asc"`` (1:2500). Folders are left out; the
        name is read as words of letters, digits and "-", and the one word
        that is a 1992 designation names the sheet.

    Returns the ``Sheet``. Raises ValueError with the reason in Polish when
    the name carries no 1992 designation, a bad one, or two different ones.
    """
    if isinstance(path, os.PathLike):
        path = os.fspath(path)
    if not isinstance(path, str):
        raise TypeError(f"nazwa pliku musi być tekstem, nie {type(path).__name__}")
    return _arkusz._sheet_from_file_name(path)


def _sheet(designation, scheme=None):
    if isinstance(designation, Sheet):
        return designation
    if not isinstance(designation, str):
        raise TypeError(f"godło musi być tekstem albo Sheet, nie {type(designation).__name__}")
    return Sheet(designation, scheme)


def scheme_scales(scheme):
    """The scale denominators of a scheme (``"1965"``, ``"2000"``, ``"1992"``), coarsest first."""
    return list(_arkusz._scheme_scales(str(scheme)))


def _points(x, y):
    kind = _kind(x)
    mask = _mask(x, y)
    ax = _as_float_array(x, "x")
    ay = _as_float_array(y, "y")
    if ax.shape != ay.shape:
        raise ValueError(
            f"współrzędne x i y muszą mieć ten sam kształt (są {ax.shape} i {ay.shape})"
        )
    if mask is not None and mask.shape != ax.shape:
        raise ValueError(
            f"maska współrzędnych musi mieć ich kształt (jest {mask.shape}, a ma być {ax.shape})"
        )
    # A zero-dimensional array is one point, answered as a scalar is.
    if ax.ndim == 0 and kind == "array":
        kind = "scalar"
    return kind, ax, ay, mask


def sheet_of(
    x, y, scale, scheme="1965", zone=None, source=None, *, refine=True, errcheck=False,
    cancel=None, alternative=False,
):
    """The designation of the sheet of a scale that holds each point.

    x, y: X (northing) and Y (easting) in metres, or latitude and longitude
        in degrees where ``source`` is geodetic; scalars, lists or arrays.
    scale: the scale denominator (500 for 1:500), one of the scheme's
        (``scheme_scales``); another raises ValueError, as the program
        refuses it.
    scheme: ``"1965"`` (the default), ``"2000"`` or ``"1992"``.
    zone: the 1965 zone 1..5 (for the 1965 scheme only); None (or 0)
        chooses each point's zone as ``zone_1965`` does (a point of another
        system than the 1965 zones by the zones' areas of use).
    source: the system the points are given in (a name as Transformer takes
        it); None for the scheme's own plane: the 1965 zone's plane, the
        2000 plane (the zone from the millions of Y), the 1992 plane. A
        source that is the scheme's own plane (``"2000:6"`` for the 2000
        scheme) changes nothing; any other 2000 point goes into the zone of
        its longitude.
    refine: the 1965 refinement on steps through a 1965 zone.
    errcheck: raise ValueError with the reason (Polish) for the first point
        that no sheet holds, instead of giving None.
    cancel: None, or a callable without arguments asked between blocks of
        points; when it answers true the call raises ``Cancelled``.
    alternative: also return, for each point, its sheet in the other 1965
        zone whose area of use holds it (``zone_1965(..., alternative=True)``),
        None where no other zone's area holds it, for another scheme, and
        where ``zone`` is given: the call then returns a pair (designations,
        alternatives) of the same kind.

    A point on a grid line belongs to the sheet the scheme gives it
    (south < X <= north, west <= Y < east). Returns a str (or None) for a
    scalar or a zero-dimensional array, else a list (shaped as the input) of
    str, with None where no sheet holds the point (outside every zone or the
    grid, or a point the transformation cannot reach) and where the point is
    masked (``numpy.ma``; errcheck passes it by). Raises ValueError for an
    unknown scheme or system, a bad zone or a scale the scheme does not have.
    """
    kind, ax, ay, mask = _points(x, y)
    result, reasons = _arkusz._sheets_of_points(
        ax.reshape(-1), ay.reshape(-1), int(scale), str(scheme),
        0 if zone is None else int(zone),
        None if source is None else str(source), bool(refine), cancel,
    )
    if mask is not None:
        for index in numpy.flatnonzero(mask.reshape(-1)):
            result[index] = reasons[index] = None
    if errcheck:
        for index, reason in enumerate(reasons):
            if reason is not None:
                raise ValueError(f"punkt {index}: {reason}")

    def shaped(values):
        if kind == "scalar":
            return values[0]
        if ax.ndim <= 1:
            return values
        return numpy.array(values, dtype=object).reshape(ax.shape).tolist()

    if not alternative:
        return shaped(result)
    others = [None] * len(result)
    if str(scheme) == "1965" and not zone:
        _, zones = zone_1965(ax.reshape(-1), ay.reshape(-1), source, refine=refine,
                             cancel=cancel, alternative=True)
        if mask is not None:
            zones[mask.reshape(-1)] = 0
        for other in numpy.unique(zones[zones != 0]):
            where = numpy.flatnonzero(zones == other)
            found, _ = _arkusz._sheets_of_points(
                ax.reshape(-1)[where], ay.reshape(-1)[where], int(scale), "1965", int(other),
                None if source is None else str(source), bool(refine), cancel,
            )
            for index, designation in zip(where, found):
                others[index] = designation
    return shaped(result), shaped(others)


def zone_1965(x, y, source=None, *, refine=True, cancel=None, alternative=False):
    """The 1965 zone (1..5) of each point, 0 where none takes it.

    x, y: X (northing), Y (easting) in metres of a 1965 zone when ``source``
    is None (the plain numbers, in any zone); otherwise coordinates in
    ``source`` (latitude, longitude in degrees for a geodetic one; not a
    geocentric one).

    The rule is the operations layer's, the same in every face. Numbers of a
    1965 zone (``source`` None or a 1965 zone) say which zone: among the zones
    whose distortion test accepts the point, the first whose sheet grid holds
    it (else the first that accepts it), as ``arkusz zone`` finds it. A point
    of another system gets the zone whose area of use (EPSG's, for EPSG:3120
    and 2172-2175) holds it; where two or more hold it, the one whose origin
    is nearest (distance in the zone's plane); outside every area, the
    nearest origin of the zones that accept it.

    alternative: also return, for each point, another zone whose area of use
        holds it (the next nearest origin), 0 where none does: the call then
        returns a pair (zones, alternatives) of the same kind.

    Returns an int for a scalar or a zero-dimensional array, a list for a
    list or tuple, else an int32 array of the input's shape (a masked array
    for masked input, masked points masked). cancel: as for ``sheet_of``.
    """
    kind, ax, ay, mask = _points(x, y)
    zones, others = _arkusz._zones_of_points(
        ax.reshape(-1), ay.reshape(-1), None if source is None else str(source), bool(refine),
        cancel,
    )

    def shaped(values):
        values = values.reshape(ax.shape)
        if mask is not None:
            values[mask] = 0
            return numpy.ma.MaskedArray(values, mask=mask)
        if kind == "scalar":
            return int(values.reshape(-1)[0])
        return values.tolist() if kind in ("list", "tuple") else values

    if alternative:
        return shaped(zones), shaped(others)
    return shaped(zones)


#: The family of a sheet: ``parent`` (a Sheet, None for the coarsest
#: scale), ``children`` (every division, row by row from the north-west) and
#: ``neighbours`` (a dict from "N", "NE", "E", "SE", "S", "SW", "W", "NW" to
#: the Sheet there, in that order; those outside the grid left out). Each
#: neighbour's side is the step that reached it, so a 1992 neighbour across
#: 180 degrees of longitude keeps its side.
Family = collections.namedtuple("Family", ["parent", "children", "neighbours"])


def family(designation, scheme=None):
    """The parent, the children and the neighbours of a sheet (a ``Family``).

    designation: a designation (str, scheme recognised from its form unless
    ``scheme`` is given) or a Sheet. Raises ValueError for a text that is no
    designation.
    """
    sheet = _sheet(designation, scheme)
    parent, children, neighbours, directions = _arkusz._family(sheet)
    return Family(parent, children, dict(zip(directions, neighbours)))


def outline(designation, target=None, *, scheme=None, refine=True):
    """The closed outline of a sheet as an (n, 2) float64 array, arkusz's order.

    designation: a designation (str) or a Sheet. target: the system of the
    outline (a name as Transformer takes it, not geocentric, a 2000 system
    with its zone); None for the sheet's own system. The vertices run
    south-west, south-east, north-east, north-west and back to the first;
    each row is X (northing), Y (easting) in metres, or latitude, longitude
    in degrees. In another system than the sheet's own, the edges are
    densified to lie within 1 cm of their true image. Raises ValueError for
    a bad designation or system.
    """
    return _sheet(designation, scheme).outline(target, refine)


def _box_system(scheme, zone, box):
    """The system a box is taken in when none is named (as ``arkusz grid`` does)."""
    if scheme not in ("1965", "2000", "1992"):
        raise ValueError(f'nieznany układ arkuszy "{scheme}" (1965, 2000 albo 1992)')
    if scheme == "1965":
        if zone is None:
            raise ValueError("podaj układ obszaru ze strefą, np. area_system=\"1965:3\"")
        return f"1965:{int(zone)}"
    if scheme == "2000":
        zone_2000 = int(box[1] // 1000000) if numpy.isfinite(box[1]) else 0
        if not 5 <= zone_2000 <= 8:
            raise ValueError(
                "Ymin obszaru nie leży w żadnej strefie układu 2000; podaj area_system"
            )
        return f"2000:{zone_2000}"
    return "wgs84"


def _geometry_bounds(coordinates):
    """Xmin, Ymin, Xmax, Ymax (arkusz's order) of GeoJSON coordinates."""
    try:
        array = numpy.asarray(_flatten(coordinates), dtype=float).reshape(-1, 2)
    except (TypeError, ValueError):
        raise ValueError("współrzędne obszaru GeoJSON muszą być parami liczb") from None
    if not len(array):
        raise ValueError("obszar jest pusty")
    return (array[:, 1].min(), array[:, 0].min(), array[:, 1].max(), array[:, 0].max())


def _flatten(coordinates):
    if isinstance(coordinates, (list, tuple)) and coordinates and isinstance(
        coordinates[0], numbers.Number
    ):
        return [list(coordinates[:2])]
    if not isinstance(coordinates, (list, tuple)):
        raise TypeError("współrzędne obszaru GeoJSON muszą być listami")
    points = []
    for item in coordinates:
        points.extend(_flatten(item))
    return points


def _as_mapping(area):
    if hasattr(area, "__geo_interface__"):
        area = area.__geo_interface__
    if isinstance(area, dict) and area.get("type") == "Feature":
        area = area.get("geometry")
    return area


def _check_default_range(scheme, area_system, bounds):
    """An area in degrees by default must lie in degrees: coordinates of a
    plane (EPSG:2180 metres) would otherwise be read as far-off longitudes."""
    if area_system != "wgs84":
        return
    south, west, north, east = bounds
    if -90 <= south <= north <= 90 and -180 <= west <= east <= 180:
        return
    raise ValueError(
        f"współrzędne obszaru (x od {west:g} do {east:g}, y od {south:g} do {north:g}) "
        f"leżą poza zakresem stopni układu wgs84, w którym układ arkuszy {scheme} bierze "
        f"obszar bez podanego area_system; podaj area_system, np. area_system=\"1992\" "
        f"dla metrów EPSG:2180"
    )


def _max_sheets(value):
    if value is None:
        return None
    if isinstance(value, bool) or not isinstance(value, numbers.Integral):
        raise TypeError(
            f"max_sheets to liczba całkowita albo None, nie {type(value).__name__}"
        )
    return int(value)


def _sheet_area(sheet, area_system, refine):
    """A sheet as an area: its rectangle in its own system, or its outline
    (densified) in another system named by ``area_system``."""
    own = sheet.system
    if area_system is None or system_info(area_system).name == own:
        return sheet.__geo_interface__, own
    ring = sheet.outline(str(area_system), bool(refine))
    return {"type": "Polygon", "coordinates": [ring[:, ::-1].tolist()]}, str(area_system)


def sheet_index(
    scheme, scale, area, zone=None, area_system=None, *, refine=True,
    max_sheets=MAX_SHEETS, cancel=None,
):
    """Every sheet of one scheme and scale over an area, as a list of ``Sheet``.

    scheme: ``"1965"``, ``"2000"`` or ``"1992"``; scale: a denominator of
        the scheme (``scheme_scales``).
    area: a box ``(Xmin, Ymin, Xmax, Ymax)`` in arkusz's order, X the
        northing (as ``arkusz grid --bbox`` takes it; in a geodetic system
        ``(south, west, north, east)`` in degrees); or a polygon or
        multipolygon: a GeoJSON-like mapping (GeoJSON order, easting or
        longitude first), an object with ``__geo_interface__`` (a shapely
        or GeoPandas geometry), or WKB bytes; or a ``Sheet``, taken in its
        own system (its outline in ``area_system`` when that names another).
        A polygon is read as the program reads ``--area``: an unclosed ring
        is closed, a ring that crosses itself is made valid (a bow tie
        gives both its halves), and coordinates beyond the system's range
        (degrees beyond -90..90, -180..180; metres beyond 1e8) raise
        ValueError.
    zone: the 1965 zone of the sheets; None takes it from a 1965 Sheet
        given as the area or a 1965 ``area_system``, else the zone whose
        sheet grid holds the largest share of the area.
    area_system: the system of the area (a name as Transformer takes it);
        None: the scheme's own, i.e. a 1965 zone (``zone`` must then be
        given), the 2000 zone whose millions the area's west edge shows, or
        WGS84 degrees for the 1992 scheme (an area whose coordinates are no
        degrees, e.g. EPSG:2180 metres, raises ValueError asking for it).
    max_sheets: the most sheets the index may hold (``MAX_SHEETS``, a
        million, by default); an index that would hold more raises
        ValueError naming the bound, before the sheets are made where that
        is known. None: no bound.
    cancel: None, or a callable without arguments asked every few
        hundredths of a second (QGIS: ``feedback.isCanceled``); when it
        answers true the call raises ``Cancelled``. Ctrl-C stops the call
        too (``KeyboardInterrupt``).

    A sheet that only touches the area is left out; 2000 sheets are taken
    in the strip of their zone. The same sheets as ``arkusz grid``, in its
    order. Raises ValueError for a bad scheme, scale, system, box or
    geometry.
    """
    scheme = str(scheme)
    scale = int(scale)
    if zone is None and scheme == "1965" and isinstance(area, Sheet) and area.scheme == "1965":
        zone = area.zone
    zone_arg = 0 if zone is None else int(zone)
    most = _max_sheets(max_sheets)
    if isinstance(area, (bytes, bytearray, memoryview)):
        if area_system is None:
            if scheme == "2000":
                raise ValueError("podaj area_system obszaru WKB w układzie 2000")
            area_system = _box_system(scheme, zone, None)
        return _arkusz._index_wkb(
            scheme, scale, zone_arg, str(area_system), bytes(area), refine, most, cancel
        )
    if isinstance(area, Sheet):
        mapping, area_system = _sheet_area(area, area_system, refine)
    else:
        mapping = _as_mapping(area)
    if isinstance(mapping, dict):
        if "coordinates" not in mapping or "type" not in mapping:
            raise ValueError("obszar GeoJSON musi mieć pola type i coordinates")
        if area_system is None:
            bounds = _geometry_bounds(mapping["coordinates"])
            area_system = _box_system(scheme, zone, bounds)
            _check_default_range(scheme, area_system, bounds)
        text = json.dumps({"type": mapping["type"], "coordinates": mapping["coordinates"]})
        return _arkusz._index_geojson(
            scheme, scale, zone_arg, str(area_system), text, refine, most, cancel
        )
    try:
        box = [float(value) for value in area]
    except (TypeError, ValueError):
        raise TypeError(
            "obszar to prostokąt (Xmin, Ymin, Xmax, Ymax), geometria GeoJSON, obiekt z "
            "__geo_interface__, Sheet albo WKB"
        ) from None
    if len(box) != 4:
        raise ValueError(
            f"prostokąt obszaru to cztery liczby (Xmin, Ymin, Xmax, Ymax), nie {len(box)}"
        )
    if area_system is None:
        area_system = _box_system(scheme, zone, box)
    return _arkusz._index_box(
        scheme, scale, zone_arg, str(area_system), *box, refine, most, cancel
    )


def overlap(
    designation, scheme, scale, min_share=0, *, zone=None, source_scheme=None, refine=True,
    max_sheets=MAX_SHEETS, cancel=None,
):
    """The sheets of another scheme and scale that overlap a sheet, with shares.

    designation: a designation (str; its scheme recognised from its form
        unless ``source_scheme`` is given) or a Sheet.
    scheme, scale: the scheme and scale of the sheets sought.
    min_share: leave out sheets covering less than this share (0..1) of the
        sheet's area.
    zone: the 1965 zone of the sheets sought; None takes it from the
        sheet's centre.
    max_sheets, cancel: as for ``sheet_index`` (the bound is on the sheets
        sought that the source sheet meets).

    Returns a list of ``(Sheet, share)``, the largest share first; shares
    are of the source sheet's area, measured in its own plane (the 1992
    plane for a 1992 sheet). Raises ValueError for bad input.
    """
    sheet = _sheet(designation, source_scheme)
    zone = 0 if zone is None else int(zone)
    return _arkusz._overlap(
        sheet, str(scheme), int(scale), zone, float(min_share), bool(refine),
        _max_sheets(max_sheets), cancel,
    )


# Fitting to control points (arkusz/_fit.py).
from ._fit import (  # noqa: E402
    ExcludedPoint, FitResult, FitTransformation, SearchStep, fit, load_fit,
)

__all__ += ["ExcludedPoint", "FitResult", "FitTransformation", "SearchStep", "fit", "load_fit"]
