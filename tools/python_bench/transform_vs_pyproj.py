"""Transformer.transform of arkusz against pyproj's Transformer.transform.

The same 1 000 000-point arrays, the same operations (1992 -> 2000:7,
WGS84 -> 1992, WGS84 -> 2000:7), both measured in the same run, best of a
few repeats each, interleaved so that a busy machine hurts both alike.
Prints one line per operation, engine and thread count (one thread, every
core; pyproj runs on one) with the time per point and the ratio
(arkusz / pyproj; below 1 is faster than pyproj).

Run with the module on the path, e.g.
    PYTHONPATH=build/python /usr/bin/python3 tools/python_bench/transform_vs_pyproj.py
"""

import argparse
import time

import numpy
import pyproj

import arkusz

OPERATIONS = [
    # name, arkusz source, target, pyproj source, target
    ("1992 -> 2000:7", "1992", "2000:7", "EPSG:2180", "EPSG:2178"),
    ("WGS84 -> 1992", "wgs84", "1992", "EPSG:4326", "EPSG:2180"),
    ("WGS84 -> 2000:7", "wgs84", "2000:7", "EPSG:4326", "EPSG:2178"),
]


def points(source, count, rng):
    """Points over the 2000:7 zone (19.5-22.5 E), in the source system."""
    lat = rng.uniform(49.5, 54.5, count)
    lon = rng.uniform(19.6, 22.4, count)
    if source == "wgs84":
        return lat, lon
    return arkusz.Transformer("wgs84", source).transform(lat, lon)


def best_time(function, repeats):
    best = float("inf")
    for _ in range(repeats):
        start = time.perf_counter()
        function()
        best = min(best, time.perf_counter() - start)
    return best


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--points", type=int, default=1_000_000)
    parser.add_argument("--repeats", type=int, default=3)
    parser.add_argument(
        "--engine", action="append", choices=arkusz.ENGINES,
        help="silnik arkusza (można podać kilka razy; domyślnie wszystkie)",
    )
    args = parser.parse_args()
    engines = args.engine or list(arkusz.ENGINES)
    rng = numpy.random.default_rng(1)
    print(f"{args.points} punktów, najlepszy z {args.repeats} pomiarów")
    print(
        f"{'operacja':<18}{'silnik':<10}{'wątki':<7}{'arkusz ns/pkt':>15}{'pyproj ns/pkt':>15}"
        f"{'arkusz/pyproj':>15}"
    )
    for (name, source, target, oracle_source, oracle_target), engine in (
        (operation, engine) for operation in OPERATIONS for engine in engines
    ):
        x, y = points(source, args.points, rng)
        ours = arkusz.Transformer(source, target, engine=engine)
        theirs = pyproj.Transformer.from_crs(oracle_source, oracle_target)
        a, b = ours.transform(x, y)
        pa, pb = theirs.transform(x, y)
        assert not ours.status.any()
        difference = max(numpy.abs(a - pa).max(), numpy.abs(b - pb).max())
        # pyproj on one thread against ours on one and on every core.
        t_ours = {1: float("inf"), None: float("inf")}
        t_theirs = float("inf")
        for _ in range(args.repeats):
            for threads in t_ours:
                t_ours[threads] = min(
                    t_ours[threads], best_time(lambda: ours.transform(x, y, threads=threads), 1)
                )
            t_theirs = min(t_theirs, best_time(lambda: theirs.transform(x, y), 1))
        for threads, seconds in t_ours.items():
            print(
                f"{name:<18}{engine:<10}{'1' if threads else 'wszystkie':<7}"
                f"{seconds / args.points * 1e9:>15.1f}"
                f"{t_theirs / args.points * 1e9:>15.1f}"
                f"{seconds / t_theirs:>15.2f}   (największa różnica {difference * 1000:.4f} mm)"
            )


if __name__ == "__main__":
    main()
