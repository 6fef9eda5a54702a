"""Lines taken from one system into another with their edges densified.

A straight edge of the source system is a curve in the target one. The edge
is cut in halves until the image of each piece's midpoint lies within half the
tolerance of the midpoint of its chord: for a smooth image f the chord of a
piece of length h leaves the curve by h^2 |f''| / 8 at most, which is what the
midpoint measures, and halving the bound leaves room for the higher terms.
Pieces longer than MAX_PIECE_METRES are cut whatever their midpoint says, so
that a long edge whose midpoint happens to lie on its chord (an inflection)
is still followed; the transformations between the Polish systems bend over
tens of kilometres. Every point, vertex or midpoint, is transformed by the
module (one call per round of halving over every edge of a geometry); this
file only decides where to sample.

Distances are measured on the ground in metres: in a plane system directly,
in a geodetic one with a degree of latitude as 111.32 km and of longitude as
that times the cosine of the latitude (good to 1 %, enough for a tolerance).
"""

import numpy

TOLERANCE_METRES = 0.01
MAX_PIECE_METRES = 5000.0
MAX_ROUNDS = 30
METRES_PER_DEGREE = 111320.0


def _ground_distance(ax, ay, bx, by, geodetic):
    """Distance in metres between arrays of points in GIS order (x easting or longitude)."""
    if not geodetic:
        return numpy.hypot(bx - ax, by - ay)
    mean_lat = numpy.radians((ay + by) / 2)
    return METRES_PER_DEGREE * numpy.hypot((bx - ax) * numpy.cos(mean_lat), by - ay)


class LineTransformer:
    """Takes lines (arrays in GIS order, x easting or longitude) through a
    module Transformer, densifying their edges within TOLERANCE_METRES."""

    def __init__(self, arkusz, transformer, source_geodetic, target_geodetic):
        self.arkusz = arkusz
        self.transformer = transformer
        self.source_geodetic = source_geodetic
        self.target_geodetic = target_geodetic

    def points(self, xs, ys, zs=None):
        """Vertices only: returns (xs, ys, zs or None, statuses) in GIS order;
        a failed point comes back as inf, its status the module's message."""
        xs = numpy.asarray(xs, dtype=float)
        ys = numpy.asarray(ys, dtype=float)
        if zs is None:
            tx, ty, status = self.transformer.transform(ys, xs, return_status=True)
            tz = None
        else:
            zs = numpy.asarray(zs, dtype=float)
            tx, ty, tz, status = self.transformer.transform(ys, xs, zs, return_status=True)
            tz = numpy.asarray(tz, dtype=float)
        # The module answers X (northing or latitude) first.
        return numpy.asarray(ty, dtype=float), numpy.asarray(tx, dtype=float), tz, status


def densify_line(line_transformer, xs, ys, zs=None, ms=None):
    """The image of a polyline: (xs, ys, zs, ms, failure) in GIS order.

    zs (heights) go through the transformation; ms are interpolated along the
    edges. `failure` is None, or (x, y, status) of the first point that did
    not transform, and the arrays are then None.
    """
    xs = numpy.asarray(xs, dtype=float)
    ys = numpy.asarray(ys, dtype=float)
    n = len(xs)
    lt = line_transformer
    tx, ty, tz, status = lt.points(xs, ys, zs)
    bad = _first_failure(tx, ty, status)
    if bad is not None:
        return None, None, None, None, (xs[bad], ys[bad], status_text(lt.arkusz, status, bad))
    if n < 2:
        return tx, ty, tz, ms, None

    # Per edge: parameters t in [0, 1] and their images, starting with the ends.
    zs_src = None if zs is None else numpy.asarray(zs, dtype=float)
    ms_src = None if ms is None else numpy.asarray(ms, dtype=float)
    edges = [{0.0: (tx[i], ty[i], None if tz is None else tz[i]),
              1.0: (tx[i + 1], ty[i + 1], None if tz is None else tz[i + 1])}
             for i in range(n - 1)]
    pending = [(i, 0.0, 1.0) for i in range(n - 1)]
    for _ in range(MAX_ROUNDS):
        if not pending:
            break
        edge = numpy.array([p[0] for p in pending])
        t0 = numpy.array([p[1] for p in pending])
        t1 = numpy.array([p[2] for p in pending])
        tm = (t0 + t1) / 2
        mx = xs[edge] + tm * (xs[edge + 1] - xs[edge])
        my = ys[edge] + tm * (ys[edge + 1] - ys[edge])
        mz = None
        if zs_src is not None:
            mz = zs_src[edge] + tm * (zs_src[edge + 1] - zs_src[edge])
        fx, fy, fz, status = lt.points(mx, my, mz)
        bad = _first_failure(fx, fy, status)
        if bad is not None:
            return None, None, None, None, (mx[bad], my[bad], status_text(lt.arkusz, status, bad))
        a_img = numpy.array([edges[i][a][:2] for i, a, _ in pending])
        b_img = numpy.array([edges[i][b][:2] for i, _, b in pending])
        deviation = _ground_distance((a_img[:, 0] + b_img[:, 0]) / 2,
                                     (a_img[:, 1] + b_img[:, 1]) / 2, fx, fy,
                                     lt.target_geodetic)
        dx, dy = xs[edge + 1] - xs[edge], ys[edge + 1] - ys[edge]
        length = _ground_distance(xs[edge] + t0 * dx, ys[edge] + t0 * dy,
                                  xs[edge] + t1 * dx, ys[edge] + t1 * dy, lt.source_geodetic)
        split = (deviation > TOLERANCE_METRES / 2) | (length > MAX_PIECE_METRES)
        next_pending = []
        for k, (i, a, b) in enumerate(pending):
            if split[k]:
                m = (a + b) / 2
                edges[i][m] = (fx[k], fy[k], None if fz is None else fz[k])
                next_pending.append((i, a, m))
                next_pending.append((i, m, b))
        pending = next_pending

    out_x, out_y, out_z, out_m = [], [], [], []
    for i, images in enumerate(edges):
        ts = sorted(images)
        if i < n - 2:
            ts = ts[:-1]  # the end is the next edge's start
        for t in ts:
            x, y, z = images[t]
            out_x.append(x)
            out_y.append(y)
            if z is not None:
                out_z.append(z)
            if ms_src is not None:
                out_m.append(ms_src[i] + t * (ms_src[i + 1] - ms_src[i]))
    return (numpy.array(out_x), numpy.array(out_y),
            numpy.array(out_z) if tz is not None else None,
            numpy.array(out_m) if ms_src is not None else None, None)


def _first_failure(xs, ys, status):
    finite = numpy.isfinite(xs) & numpy.isfinite(ys)
    if finite.all():
        return None
    return int(numpy.argmin(finite))


def status_text(arkusz, status, index):
    """The module's text for the status of point `index`."""
    try:
        code = int(status[index])
    except (TypeError, IndexError, ValueError):
        code = -1
    return arkusz.STATUS_TEXTS.get(code, "punkt nie dał się przeliczyć")
