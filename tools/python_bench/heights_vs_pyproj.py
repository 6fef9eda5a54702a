"""Heights through GUGiK's quasi-geoid: arkusz's operations layer against pyproj.

1 000 000 points of the 2000:7 zone with EVRF2007 normal heights into WGS84
(ETRF2000-PL) latitude, longitude and ellipsoidal height, in the same run,
best of a few repeats each, both engines of arkusz: arkusz by tools/height_bench (the arrays in
memory, as pyproj's are), pyproj with the three grids on its data path. Two
rows: the 2021 model (arkusz's default for evrf2007; pyproj through a
vgridshift pipeline on its grid) and the 2011 model (pyproj from EPSG's
compound system 2178+9651 to 9701). Prints the time per point, the ratio
(arkusz / pyproj; below 1 is faster) and the largest difference.

    /usr/bin/python3 tools/python_bench/heights_vs_pyproj.py --build build-sheets
"""

import argparse
import os
import subprocess
import tempfile
import time

import numpy

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
HEIGHTS = os.path.join(ROOT, "data", "heights")
os.environ["PROJ_DATA"] = HEIGHTS + os.pathsep + "/usr/share/proj"
import pyproj  # noqa: E402  (after PROJ_DATA)

TMERC_2000_7 = ("+proj=tmerc +lat_0=0 +lon_0=21 +k=0.999923 +x_0=7500000 +y_0=0 "
                "+ellps=GRS80")
PIPELINE_2021 = (
    "+proj=pipeline +step +proj=axisswap +order=2,1 +step +inv " + TMERC_2000_7 +
    " +step +proj=vgridshift +grids=pl_gugik_geoid2021-PL-EVRF2007-NH.tif +multiplier=1"
    " +step +proj=unitconvert +xy_in=rad +xy_out=deg +step +proj=axisswap +order=2,1")

ROWS = [
    # name, arkusz from, to, pyproj transformer
    ("2000:7+evrf2007 -> wgs84 (2021)", "2000:7+evrf2007", "wgs84+ellipsoidal",
     lambda: pyproj.Transformer.from_pipeline(PIPELINE_2021)),
    ("2000:7+evrf2007 -> wgs84 (2011)", "2000:7+evrf2007:2011", "wgs84+ellipsoidal",
     lambda: pyproj.Transformer.from_crs("EPSG:2178+9651", "EPSG:9701")),
]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--points", type=int, default=1_000_000)
    parser.add_argument("--repeats", type=int, default=3)
    args = parser.parse_args()
    bench = os.path.join(args.build, "tools", "height_bench", "height_bench")
    rng = numpy.random.default_rng(25)
    lat = rng.uniform(49.3, 54.3, args.points)
    lon = rng.uniform(19.6, 22.4, args.points)
    to_plane = pyproj.Transformer.from_pipeline(
        "+proj=pipeline +step +proj=axisswap +order=2,1 +step +proj=unitconvert +xy_in=deg "
        "+xy_out=rad +step " + TMERC_2000_7 + " +step +proj=axisswap +order=2,1")
    x, y = to_plane.transform(lat, lon)
    h = rng.uniform(0.0, 1500.0, args.points)
    print(f"{args.points} punktów, najlepszy z {args.repeats} pomiarów")
    print(f"{'operacja':<34}{'silnik':<10}{'arkusz ns/pkt':>15}{'pyproj ns/pkt':>15}"
          f"{'arkusz/pyproj':>15}")
    with tempfile.TemporaryDirectory() as work:
        source = os.path.join(work, "in.bin")
        numpy.concatenate([x, y, h]).astype("<f8").tofile(source)
        for (name, ours_from, ours_to, theirs_of), engine in (
                (row, engine) for row in ROWS for engine in ("extended", "double")):
            theirs = theirs_of()
            t_ours = t_theirs = float("inf")
            for _ in range(args.repeats):
                result = os.path.join(work, "out.bin")
                line = subprocess.run([bench, ours_from, ours_to, source, result, "1", engine],
                                      check=True, capture_output=True, text=True).stdout
                t_ours = min(t_ours, float(line.split()[0]))
                start = time.perf_counter()
                pa, pb, ph = theirs.transform(x, y, h)
                t_theirs = min(t_theirs, time.perf_counter() - start)
            ours = numpy.fromfile(result, dtype="<f8").reshape(3, -1)
            good = numpy.isfinite(ours[2]) & numpy.isfinite(ph) & (ph != h)
            difference = numpy.abs(ours[2][good] - ph[good]).max()
            print(f"{name:<34}{engine:<10}{t_ours / args.points * 1e9:>15.1f}"
                  f"{t_theirs / args.points * 1e9:>15.1f}{t_ours / t_theirs:>15.2f}"
                  f"   (największa różnica wysokości {difference * 1000:.4f} mm, "
                  f"porównano {good.sum()})")


if __name__ == "__main__":
    main()
