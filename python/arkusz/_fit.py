"""Fitting to control points: ``arkusz.fit``, ``FitResult``, ``FitTransformation``.

The rules are the operations layer's, the ones ``arkusz fit`` and ``arkusz
transform --fit`` follow: the global step before the local fit, points left
out by name, suspect points that hold the transformation back unless
accepted, and fits refused as degenerate. The report (text and JSON) and the
transformation file are the program's, byte for byte; the numbers of a
``FitResult`` are read from that JSON report, so they are the program's to
the last bit.
"""

import collections
import importlib
import json
import numbers
import os

import numpy

from . import _arkusz

__all__ = ["ExcludedPoint", "FitResult", "FitTransformation", "SearchStep", "fit", "load_fit"]

#: A point left out of the fit: its name, its index among the points given
#: (from 0), its residuals vx, vy and |v| against the fit without it (metres),
#: ``by`` ("user" for ``exclude``, "search" for the search for gross errors)
#: and ``step`` (the search's step that left it out, 0 for the user's).
ExcludedPoint = collections.namedtuple(
    "ExcludedPoint", ["name", "index", "vx", "vy", "v", "by", "step"]
)

#: One step of the search for gross errors: its number (from 1), the point
#: left out, its standardized residual w and |v| in the fit it was dropped
#: from, and m0 before and after (None where the redundancy leaves none).
SearchStep = collections.namedtuple(
    "SearchStep", ["step", "name", "w", "v", "m0_before", "m0_after"]
)


def _package():
    # The package's own helpers for arrays and files (this module is imported
    # at the end of the package's __init__, so they are looked up when used).
    return importlib.import_module(__package__)


def _real(value, name, positive=True, optional=False):
    if value is None and optional:
        return None
    if isinstance(value, bool) or not isinstance(value, (numbers.Real, numpy.floating)):
        raise TypeError(f"{name} to liczba{' albo None' if optional else ''}, nie {value!r}")
    value = float(value)
    if not numpy.isfinite(value) or (positive and value <= 0):
        raise ValueError(f"{name} musi być liczbą dodatnią, a jest {value!r}")
    return value


def _coordinates(points, side):
    """X and Y of the points of one side as two float64 arrays.

    A tuple of two arrays is (x, y); anything else is read as rows (n, 2),
    each X (northing), Y (easting).
    """
    what = f"punkty {side}"
    if isinstance(points, tuple) and len(points) == 2:
        try:
            x, y = numpy.asarray(points[0]), numpy.asarray(points[1])
        except ValueError:
            raise ValueError(f"{what}: x i y muszą być tablicami liczb") from None
        if x.ndim == 1 and y.ndim == 1:
            if len(x) != len(y):
                raise ValueError(
                    f"{what}: tablice x i y mają różne długości ({len(x)} i {len(y)})"
                )
            return _floats(x, what), _floats(y, what)
    try:
        rows = numpy.asarray(points)
    except ValueError:
        raise ValueError(f"{what} nie tworzą tablicy (n, 2) ani pary tablic x, y") from None
    if rows.ndim != 2 or rows.shape[1] != 2:
        raise ValueError(
            f"{what} to tablica (n, 2) wierszy X, Y albo para tablic (x, y); "
            f"podano kształt {rows.shape}"
        )
    return _floats(rows[:, 0], what), _floats(rows[:, 1], what)


def _floats(values, what):
    array = numpy.asarray(values)
    if array.dtype.kind not in "biuf":
        raise TypeError(
            f"{what}: współrzędne muszą być liczbami rzeczywistymi, a są typu {array.dtype}"
        )
    return numpy.ascontiguousarray(array, dtype=numpy.float64).reshape(-1)


def _names(names, count):
    if names is None:
        return [str(i + 1) for i in range(count)]
    if isinstance(names, (str, bytes)):
        raise TypeError("names to lista nazw punktów, po jednej na punkt, nie jeden tekst")
    names = list(names)
    if len(names) != count:
        raise ValueError(f"names: {len(names)} nazw na {count} punktów")
    for name in names:
        if not isinstance(name, str):
            raise TypeError(f"nazwa punktu musi być tekstem, nie {type(name).__name__}: {name!r}")
        if "\n" in name or "\r" in name:
            raise ValueError(f"nazwa punktu {name!r} zawiera koniec wiersza")
    return names


def _exclude(exclude):
    if exclude is None:
        return []
    if isinstance(exclude, str):
        return [exclude]
    items = list(exclude)
    for item in items:
        if not isinstance(item, str):
            raise TypeError(
                f"exclude to nazwy punktów (tekst albo lista tekstów), nie {item!r}"
            )
    return items


def fit(
    source, target, *, names=None, model="helmert", hausbrandt=None, threshold=None,
    exclude=None, search_gross_errors=False, scale_limit=0.01, rotation_limit=None,
    source_system=None, target_system=None, accept_suspects=False,
):
    """Fits a Helmert or affine transformation to control points (a ``FitResult``).

    As ``arkusz fit``, whose options the keywords follow, with the same rules
    and the same report.

    source, target: the control points in the source and the target system:
        an (n, 2) array (or list) of rows X (northing), Y (easting) in
        metres, or a tuple ``(x, y)`` of two arrays of n values.
    names: the points' names (n texts); None names them "1" .. "n".
    model: ``"helmert"`` (similarity, 4 parameters) or ``"affine"`` (6).
    hausbrandt: whether the transformation applies Hausbrandt's correction by
        default; None: yes for Helmert, no for the affine model.
    threshold: |v| in metres beyond which a point is suspect; None: 3·m0, or a
        standardized residual w > 3.
    exclude: names of points left out of the fit (a name or a list); every
        point of a name. They are reported with their residuals against the
        fit without them.
    search_gross_errors: while some point is suspect, leave out the one with
        the largest w and fit again, step by step (``search``).
    scale_limit: the bound of |scale − 1| beyond which the fit is refused as
        degenerate (0.01, 1 %, by default).
    rotation_limit: the bound of |rotation| in grads beyond which the fit is
        refused; None: 0.1 grad after a global step, none without one.
    source_system, target_system: the global step before the fit (both or
        neither), as ``arkusz fit --from --to``: the source points go from one
        plane system into the other through arkusz's formulas, and the fit
        corrects what remains; the transformation carries the step.
    accept_suspects: let a fit with suspect points give its transformation.

    A fit with suspect points, not accepted, is returned so that it can be
    looked at, but its ``transformation`` raises ValueError with the
    program's advice (``held_back`` and ``advice`` tell it beforehand). A fit
    that must not be used (a degenerate one: a scale or rotation no fit
    between the systems can have, residuals of kilometres, a mirror image)
    raises ValueError with the program's message; so does input that cannot
    make a fit (too few points, two in one place, nan, lengths that differ,
    an excluded name no point has, an unknown or non-plane system, a point
    the global step cannot take).
    """
    sx, sy = _coordinates(source, "źródłowe")
    tx, ty = _coordinates(target, "docelowe")
    if len(sx) != len(tx):
        raise ValueError(
            f"punkty źródłowe i docelowe: różna liczba punktów ({len(sx)} i {len(tx)})"
        )
    point_names = _names(names, len(sx))
    for i in range(len(sx)):
        if not all(numpy.isfinite(v) for v in (sx[i], sy[i], tx[i], ty[i])):
            raise ValueError(
                f'punkt dostosowania "{point_names[i]}": współrzędne muszą być liczbami '
                f"skończonymi (nie nan ani inf)"
            )
    if not isinstance(model, str):
        raise TypeError(f"model to tekst (helmert albo affine), nie {model!r}")
    if hausbrandt is not None and not isinstance(hausbrandt, (bool, numpy.bool_)):
        raise TypeError(f"hausbrandt to True, False albo None, nie {hausbrandt!r}")
    if (source_system is None) != (target_system is None):
        raise ValueError(
            "krok globalny wymaga obu układów, source_system i target_system (albo żadnego, "
            "gdy dopasowanie ma działać wprost na współrzędnych źródłowych)"
        )
    arguments = dict(
        names=point_names, sx=sx, sy=sy, tx=tx, ty=ty, model=model,
        hausbrandt=None if hausbrandt is None else bool(hausbrandt),
        threshold=_real(threshold, "threshold", optional=True),
        exclude=_exclude(exclude),
        search_gross_errors=bool(search_gross_errors),
        scale_limit=_real(scale_limit, "scale_limit"),
        rotation_limit=_real(rotation_limit, "rotation_limit", optional=True),
        source_system="" if source_system is None else str(source_system),
        target_system="" if target_system is None else str(target_system),
        accept_suspects=bool(accept_suspects),
    )
    return _made(arguments)


def _pair(point):
    return (point["x"], point["y"])


def _made(arguments):
    core = _arkusz._fit(**arguments)
    if core.refused:
        error = ValueError(core.refusal)
        error.report = core.text(3, ".")
        raise error
    return FitResult(core, arguments)


class FitResult:
    """A fit to control points, as ``arkusz.fit`` made it.

    Numbers are those of the program's JSON report (``to_json``), in metres;
    angles in grads.

    model: "helmert" or "affine"; hausbrandt: the transformation's default.
    source_system, target_system: the global step's systems, None without one.
    source_centroid, target_centroid: (x, y) of the control points used.
    matrix: the 2 × 2 array (a11, a12; a21, a22) acting on coordinates
        reduced to the centroids.
    shift, tx, ty: the shift of the uncentred form (X = tx + …, Y = ty + …).
    scale, scale_ppm, rotation: the Helmert similarity's scale, (scale − 1)
        in millionths and rotation in grads (None for the affine model).
    axes: for the affine model, {"x": (scale, rotation), "y": (scale,
        rotation)} of the images of the source axes (rotation in grads); None
        for Helmert.
    parameters, standard_errors: the JSON report's objects as dicts
        (standard_errors None without m0).
    m0, redundancy, threshold: the mean error of unit weight (None when
        2n = u), 2n − u, the suspect threshold in force (None where none).
    names: the control points in the fit, in the order given (excluded ones
        left out); vx, vy, v, w, leverage, suspect: numpy arrays of theirs
        (w nan where it is not defined).
    suspects: the suspect points' names; excluded: ``ExcludedPoint``s; search:
        the ``SearchStep``s, None when the search was not asked for.
    warnings: the report's warnings (Polish).
    held_back, advice: whether suspect points hold the transformation back
        (no ``accept_suspects``) and the program's advice then.
    """

    def __init__(self, core, arguments):
        self._core = core
        self._arguments = arguments
        self._json = core.json()
        report = json.loads(self._json)
        step = report["global_step"]
        parameters = report["parameters"]
        self.model = report["model"]
        self.hausbrandt = report["hausbrandt"]
        self.source_system = step["from"] if step else None
        self.target_system = step["to"] if step else None
        self.parameters = parameters
        self.source_centroid = _pair(parameters["source_centroid"])
        self.target_centroid = _pair(parameters["target_centroid"])
        self.matrix = numpy.array(parameters["matrix"], dtype=numpy.float64)
        self.shift = _pair(parameters["shift"])
        self.tx, self.ty = self.shift
        if self.model == "helmert":
            self.scale = parameters["scale"]
            self.scale_ppm = parameters["scale_ppm"]
            self.rotation = parameters["rotation"]["grad"]
            self.axes = None
        else:
            self.scale = self.scale_ppm = self.rotation = None
            self.axes = {
                axis: (terms["scale"], terms["rotation"]["grad"])
                for axis, terms in (("x", parameters["x_axis"]), ("y", parameters["y_axis"]))
            }
        self.standard_errors = report["standard_errors"]
        self.m0 = report["m0"]
        self.redundancy = report["redundancy"]
        self.threshold = report["threshold"]
        residuals = report["residuals"]

        def column(key, dtype=numpy.float64):
            return numpy.array(
                [numpy.nan if r[key] is None else r[key] for r in residuals], dtype=dtype
            )

        self.names = [r["name"] for r in residuals]
        self.vx, self.vy, self.v = column("vx"), column("vy"), column("v")
        self.w = column("standardized")
        self.leverage = column("leverage")
        self.suspect = numpy.array([r["suspect"] for r in residuals], dtype=bool)
        self.suspects = list(report["suspects"])
        self.excluded = [
            ExcludedPoint(e["name"], e["index"] - 1, e["vx"], e["vy"], e["v"], e["by"],
                          e.get("step", 0))
            for e in report["excluded"]
        ]
        self.search = None if report["search"] is None else [
            SearchStep(s["step"], s["name"], s["standardized"], s["v"], s["m0_before"],
                       s["m0_after"])
            for s in report["search"]
        ]
        self.warnings = list(report["warnings"])
        self.held_back = bool(core.held_back)
        self.advice = core.advice or None

    def report(self, precision=3, decimal="."):
        """The program's text report (Polish), as ``arkusz fit`` prints it
        (``--precision``, ``--decimal``)."""
        return self._core.text(int(precision), str(decimal))

    def to_json(self):
        """The program's JSON report, as ``arkusz fit --json`` prints it."""
        return self._json

    @property
    def transformation(self):
        """The fitted transformation (a ``FitTransformation``).

        Raises ValueError with the program's advice while suspect points hold
        it back (fit again with ``exclude``, ``search_gross_errors`` or
        ``accept_suspects``)."""
        if self.held_back:
            raise ValueError(self.advice)
        return FitTransformation(_arkusz._Fitted.of(self._core))

    def __reduce__(self):
        # Fitting is deterministic: the same arguments give the same fit.
        return (_made, (self._arguments,))

    def __repr__(self):
        m0 = "None" if self.m0 is None else f"{self.m0:.4f}"
        return (
            f"<FitResult {self.model}, {len(self.names)} punktów, m0={m0}, "
            f"podejrzane={self.suspects!r}{', wstrzymana' if self.held_back else ''}>"
        )


class FitTransformation:
    """A fitted transformation: applied to arrays, saved and loaded.

    Made by ``FitResult.transformation`` and ``load_fit``. The file is the
    one ``arkusz fit -o`` writes and ``arkusz transform --fit`` reads, the
    same bytes either way.

    Attributes: model, hausbrandt (the default of ``transform``),
    source_system and target_system (the global step, None without one),
    control_points (their number).
    """

    def __init__(self, core):
        self._core = core
        self.model = core.model
        self.hausbrandt = core.hausbrandt
        self.source_system = core.source_system or None
        self.target_system = core.target_system or None
        self.control_points = core.control_points

    @classmethod
    def load(cls, path):
        """The transformation of a file written by ``save`` or ``arkusz fit -o``.

        Raises ValueError (naming the file, and the line at fault where there
        is one) for a file cut short, changed by hand or not self-consistent,
        OSError for one that cannot be read.
        """
        name = os.fspath(path)
        if os.path.isdir(name):
            raise ValueError(f'"{name}" jest katalogiem, nie plikiem transformacji')
        try:
            with open(name, "rb") as file:
                text = file.read()
        except OSError as error:
            raise OSError(
                error.errno, f'nie można otworzyć pliku transformacji "{name}": {error.strerror}'
            ) from None
        try:
            return cls(_arkusz._Fitted.from_text(text))
        except ValueError as error:
            raise ValueError(f'"{name}": {error}') from None

    def to_text(self):
        """The file's text, as ``save`` writes it."""
        return self._core.text()

    def save(self, path):
        """Writes the transformation to a file, as ``arkusz fit -o`` writes it:
        complete or not at all (``arkusz.output_file``), the old file whole
        until the new one takes its place."""
        text = self.to_text().encode("utf-8")
        with _package().output_file(path) as where:
            with open(where, "wb") as file:
                file.write(text)

    def transform(self, x, y, hausbrandt=None):
        """Transforms points; returns ``(X, Y)``, as ``arkusz transform --fit``.

        x, y: X (northing), Y (easting) in metres of the source system (of
            the global step's source, when there is one); arrays of any
            shape, lists, tuples or scalars; the results are of the same kind
            and shape, masked points (``numpy.ma``) masked.
        hausbrandt: with Hausbrandt's correction or not; None: the
            transformation's own default.

        The points go through the global step first, then the fitted
        transformation. A point without a result (nan given, or one the
        global step cannot take) comes back nan.
        """
        package = _package()
        kind, ax, ay, mask = package._points(x, y)
        shape = ax.shape
        out_x, out_y = package._empty(shape), package._empty(shape)
        self._core.apply(
            ax.reshape(-1), ay.reshape(-1),
            None if hausbrandt is None else bool(hausbrandt),
            out_x.reshape(-1), out_y.reshape(-1),
        )
        if mask is not None:
            numpy.copyto(out_x, ax, where=mask)
            numpy.copyto(out_y, ay, where=mask)
        return (
            package._returned(out_x, kind, shape, mask),
            package._returned(out_y, kind, shape, mask),
        )

    def __repr__(self):
        step = (
            f", {self.source_system} → {self.target_system}" if self.source_system else ""
        )
        return (
            f"<FitTransformation {self.model}, {self.control_points} punktów dostosowania"
            f"{step}, hausbrandt={self.hausbrandt}>"
        )


def load_fit(path):
    """The transformation of a file written by ``arkusz fit -o`` or
    ``FitTransformation.save`` (``FitTransformation.load``)."""
    return FitTransformation.load(path)
