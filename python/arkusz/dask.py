"""Transformations and sheet designations over the partitions of a
``dask.dataframe``: the module's own functions run on every partition
(``map_partitions``), in whatever worker holds it.

``transform(frame, transformer, x="x", y="y", *, h=None, columns=None,
status=None)`` and ``sheets(frame, scale, x="x", y="y", *, column="godlo",
...)`` take a dask DataFrame (or a pandas one, for the same work in one
process) and give one with the new columns; the partitions keep their order,
their index and their other columns. A Transformer travels to the workers
pickled, as its arguments, and each worker makes it again: the results are
the ones one process gives, bit for bit.

    >>> import arkusz, arkusz.dask, dask.dataframe as dd
    >>> points = dd.read_csv("punkty_*.csv")            # columns x, y
    >>> t = arkusz.Transformer("1992", "2000:7", engine="double")
    >>> out = arkusz.dask.transform(points, t, columns=("x2000", "y2000"))
    >>> out = arkusz.dask.sheets(out, 10000, "x2000", "y2000", scheme="2000")
    >>> out.to_parquet("punkty_2000")

Needs Dask (Debian's ``python3-dask``; ``python3-distributed`` for a cluster)
and pandas; ``import arkusz`` works without them.
"""

import numpy
import pandas

import arkusz


def _is_dask(frame):
    return hasattr(frame, "map_partitions") and hasattr(frame, "_meta")


def _check_columns(frame, names):
    missing = [name for name in names if name not in frame.columns]
    if missing:
        raise ValueError(
            "brak kolumn " + ", ".join(f'"{name}"' for name in missing)
            + " (są: " + ", ".join(f'"{name}"' for name in frame.columns) + ")"
        )


def _floats(part, name):
    # Missing values (None, pandas' NA) are NaN: a point without a result.
    return part[name].to_numpy(dtype=numpy.float64, na_value=numpy.nan)


def _transformed(part, transformer, x, y, h, columns, status):
    given = [_floats(part, x), _floats(part, y)]
    if h is not None:
        given.append(_floats(part, h))
    results = transformer.transform(*given, return_status=True)
    part = part.copy()
    for name, values in zip(columns, results[:-1]):
        part[name] = values
    if status is not None:
        part[status] = results[-1]
    return part


def _with_sheets(part, scale, x, y, column, scheme, zone, source, refine):
    designations = arkusz.sheet_of(
        _floats(part, x), _floats(part, y), scale, scheme, zone, source, refine=refine
    )
    part = part.copy()
    part[column] = pandas.Series(designations, index=part.index, dtype=object)
    return part


def _apply(frame, function, meta_columns, *arguments):
    """function(part, *arguments) on a pandas frame, or on every partition of
    a dask one with the meta the new columns give."""
    if not _is_dask(frame):
        return function(frame, *arguments)
    meta = frame._meta.copy()
    for name, dtype in meta_columns:
        meta[name] = pandas.Series([], dtype=dtype, index=meta.index)
    return frame.map_partitions(function, *arguments, meta=meta)


def transform(frame, transformer, x="x", y="y", *, h=None, columns=None, status=None):
    """The points of columns x, y (and h) through ``transformer``.

    frame: a dask DataFrame, or a pandas one.
    transformer: an ``arkusz.Transformer`` (its engine, refinement and
        height systems hold as they do in ``Transformer.transform``).
    x, y, h: the names of the columns of the coordinates (and heights) given;
        h None for none.
    columns: the names of the result columns, two (three with h); None (the
        default) writes the results over x, y (and h).
    status: a column name for the status of every point (int8, 0 for a
        result, else ``arkusz.STATUS_TEXTS``' code), or None for none.

    A point without a result holds inf, as ``Transformer.transform`` gives
    it; a missing value (NaN, None) gives NaN. Raises ValueError (Polish) for
    a missing column or a wrong number of result names; TypeError for a
    transformer that is not an ``arkusz.Transformer``.
    """
    if not isinstance(transformer, arkusz.Transformer):
        raise TypeError(
            f"transformer musi być obiektem arkusz.Transformer (jest {type(transformer).__name__})"
        )
    given = [x, y] + ([h] if h is not None else [])
    _check_columns(frame, given)
    columns = tuple(given if columns is None else columns)
    if len(columns) != len(given):
        raise ValueError(
            f"columns: podaj {len(given)} nazwy kolumn wyników (podano {len(columns)})"
        )
    meta_columns = [(name, numpy.float64) for name in columns]
    if status is not None:
        meta_columns.append((status, numpy.int8))
    return _apply(frame, _transformed, meta_columns, transformer, x, y, h, columns, status)


def sheets(
    frame, scale, x="x", y="y", *, column="godlo", scheme="1965", zone=None, source=None,
    refine=True,
):
    """A column of the designations of the sheets that hold the points of
    columns x, y: ``arkusz.sheet_of`` on every partition, with its scale,
    scheme, zone, source and refine. None where no sheet holds a point.

    Raises ValueError for a missing column, and as ``sheet_of`` for an
    unknown scheme or system, a bad zone or a scale the scheme has not
    (before any partition is read).
    """
    _check_columns(frame, [x, y])
    # The arguments are checked here, once, not in the workers.
    arkusz.sheet_of(numpy.empty(0), numpy.empty(0), scale, scheme, zone, source, refine=refine)
    return _apply(
        frame, _with_sheets, [(column, object)], scale, x, y, column, scheme, zone, source,
        refine,
    )
