"""Lines taken from one system into another with their edges densified.

A straight edge of the source system is a curve f in the target one. The
chord of a piece of length h leaves a smooth curve by at most h^2 |f''| / 8,
and the second difference f(t - h) - 2 f(t) + f(t + h) of the images is
h^2 f''(t) up to terms of third order. So each edge is sampled at a step of
at most SAMPLE_STEP_METRES (at least its midpoint), the largest second
difference is taken, doubled for safety, and the edge is cut into the fewest
equal pieces for which that bound stays within TOLERANCE_METRES. The
transformations between the Polish systems bend over tens of kilometres, far
beyond the sampling step, so the estimate does not miss a bend. Every point
is transformed by the module (two calls per line: the samples, then the
pieces); this file only decides where to cut.

Distances are measured on the ground in metres: in a plane system directly,
in a geodetic one with a degree of latitude as 111.32 km and of longitude as
that times the cosine of the latitude (good to 1 %, enough for a tolerance).
The module's geodetic results are unrounded degrees; a noise in the second
differences would only make the pieces shorter.

An edge is cut into at most MOST_PIECES pieces (as the library cuts the
outlines of sheets): an edge that would need more, one that runs far out of
the target system's area where its image bends without end, fails as a
point would, with a Polish reason, rather than filling the memory.
"""

import numpy

TOLERANCE_METRES = 0.01
SAMPLE_STEP_METRES = 5000.0
METRES_PER_DEGREE = 111320.0
MOST_PIECES = 1 << 16


def _ground_offsets(dx, dy, latitude, geodetic):
    """Lengths in metres of offsets (dx, dy) in GIS order (x easting or longitude)."""
    if not geodetic:
        return numpy.hypot(dx, dy)
    return METRES_PER_DEGREE * numpy.hypot(dx * numpy.cos(numpy.radians(latitude)), dy)


# The module's status of a point converted by the rigorous projection beyond
# the 1965 refinement's tables: a result.
UNREFINED_BEYOND = 13


class PointFailed(Exception):
    """A point the module could not transform: (x, y, reason) in GIS order."""


class LineTransformer:
    """Takes points and lines (GIS order, x easting or longitude) through a
    module Transformer."""

    def __init__(self, transformer, cancel=None):
        self.transformer = transformer
        # Asked by the module between blocks of points (QGIS's Cancel); None
        # for a module whose transform takes no cancel.
        self.cancel = cancel
        self.source_geodetic = transformer.source_kind == "geodetic"
        # Points converted without the 1965 refinement beyond its tables
        # (status 13, where the transformer's refine_beyond asks for it).
        self.unrefined = 0
        self.target_geodetic = transformer.target_kind == "geodetic"

    def points(self, xs, ys, zs=None):
        """(xs, ys, zs or None) in the target; raises PointFailed for the first
        point the module could not transform."""
        xs = numpy.asarray(xs, dtype=float)
        ys = numpy.asarray(ys, dtype=float)
        # The module takes and gives X (northing or latitude) first.
        keywords = {"return_status": True}
        if self.cancel is not None:
            keywords["cancel"] = self.cancel
        if zs is None:
            tx, ty, status = self.transformer.transform(ys, xs, **keywords)
            tz = None
        else:
            tx, ty, tz, status = self.transformer.transform(
                ys, xs, numpy.asarray(zs, dtype=float), **keywords)
        status = numpy.asarray(status).reshape(-1)
        unrefined = status == UNREFINED_BEYOND
        self.unrefined += int(unrefined.sum())
        failed = (status != 0) & ~unrefined
        if failed.any():
            index = int(numpy.flatnonzero(failed)[0])
            # The module's one Polish reason of that status on this pair.
            raise PointFailed(float(xs[index]), float(ys[index]),
                              self.transformer.reason(status[index]))
        return numpy.asarray(ty, dtype=float), numpy.asarray(tx, dtype=float), \
            None if tz is None else numpy.asarray(tz, dtype=float)

    def line(self, xs, ys, zs=None, ms=None):
        """The image of a polyline, its edges densified: (xs, ys, zs, ms).

        zs (heights) go through the transformation; ms are interpolated along
        the edges. Raises PointFailed."""
        xs = numpy.asarray(xs, dtype=float)
        ys = numpy.asarray(ys, dtype=float)
        if len(xs) < 2:
            tx, ty, tz = self.points(xs, ys, zs)
            return tx, ty, tz, None if ms is None else numpy.asarray(ms, dtype=float)
        samples = self._sample_counts(xs, ys)
        params = _edge_params(samples)
        sx, sy, _ = self.points(*_along(params, xs, ys))
        pieces = self._piece_counts(samples, sx, sy, xs, ys)
        params = _edge_params(pieces)
        extra = [None if v is None else numpy.asarray(v, dtype=float) for v in (zs, ms)]
        px, py, pz, pm = _along(params, xs, ys, *extra)
        tx, ty, tz = self.points(px, py, pz)
        return tx, ty, tz, pm

    def _sample_counts(self, xs, ys):
        """Steps per edge for the samples: at most SAMPLE_STEP_METRES, at least two."""
        lengths = _ground_offsets(numpy.diff(xs), numpy.diff(ys), (ys[:-1] + ys[1:]) / 2,
                                  self.source_geodetic)
        counts = numpy.ceil(lengths / SAMPLE_STEP_METRES)
        for edge in numpy.flatnonzero(~(counts <= MOST_PIECES)):
            raise _too_long(xs, ys, edge)
        return numpy.maximum(2, counts).astype(int)

    def _piece_counts(self, samples, sx, sy, xs, ys):
        """The fewest equal pieces per edge whose chords stay within the
        tolerance; (xs, ys) the source vertices, named by a failure."""
        pieces = numpy.ones(len(samples), dtype=int)
        start = 0
        for edge, steps in enumerate(samples):
            x = sx[start:start + steps + 1]
            y = sy[start:start + steps + 1]
            second = _ground_offsets(x[:-2] - 2 * x[1:-1] + x[2:],
                                     y[:-2] - 2 * y[1:-1] + y[2:], y[1:-1],
                                     self.target_geodetic)
            # Chord error of a piece of the sampling step: 2 * second / 8,
            # doubled for safety; it shrinks with the square of the piece.
            largest = float(second.max()) if len(second) else 0.0
            needed = steps * numpy.sqrt(largest / (4 * TOLERANCE_METRES))
            if not needed <= MOST_PIECES:
                raise _too_long(xs, ys, edge)
            pieces[edge] = max(1, int(numpy.ceil(needed)))
            start += steps
        return pieces


def _too_long(xs, ys, index):
    """The failure of an edge that needs more than MOST_PIECES pieces, named
    by its first vertex."""
    return PointFailed(float(xs[index]), float(ys[index]),
                       "krawędź od tego punktu wymagałaby ponad {} odcinków, by w układzie "
                       "docelowym trzymać się 1 cm prawdziwego obrazu (zbyt długa albo "
                       "wychodzi daleko poza obszar układu); podziel ją".format(MOST_PIECES))


def _edge_params(counts):
    """(edge index, t) of every point of edges cut into `counts` equal steps,
    each edge's end left to the next one's start, the last edge's end kept."""
    edges, ts = [], []
    for edge, count in enumerate(counts):
        edges.append(numpy.full(count, edge))
        ts.append(numpy.arange(count) / count)
    edges.append(numpy.array([len(counts) - 1]))
    ts.append(numpy.array([1.0]))
    return numpy.concatenate(edges), numpy.concatenate(ts)


def _along(params, *values):
    """Per-vertex arrays interpolated at (edge, t); None stays None."""
    edge, t = params
    result = []
    for v in values:
        if v is None:
            result.append(None)
        else:
            # The far end exactly: a + 1 * (b - a) need not round to b.
            inside = v[edge] + t * (v[edge + 1] - v[edge])
            result.append(numpy.where(t == 1.0, v[edge + 1], inside))
    return result
