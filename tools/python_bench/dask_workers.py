"""arkusz.dask on a cluster of worker processes against the same work in one
process, measured in the same run.

The work: 10 000 000 points of a pandas frame, 1992 -> 2000:7 (the double
engine) and the designations of their 1:10 000 sheets of the 2000 scheme.
One process runs it on the whole frame; the cluster (dask.distributed's
LocalCluster, one thread per worker) on partitions already held by its
workers (persisted first, as data read by the workers themselves would be),
its results left in the workers (as before writing them out where they are);
they are gathered afterwards, untimed, and compared with one process's.
Prints the wall times and the ratio (cluster / one process; below 1 is
faster). Run with the module on the path, e.g.
    PYTHONPATH=build/python /usr/bin/python3 tools/python_bench/dask_workers.py
"""

import argparse
import time

import dask.dataframe as dd
import distributed
import numpy
import pandas

import arkusz
import arkusz.dask


def work(frame):
    t = arkusz.Transformer("1992", "2000:7", engine="double")
    frame = arkusz.dask.transform(frame, t, columns=("x2000", "y2000"))
    return arkusz.dask.sheets(frame, 10000, "x2000", "y2000", scheme="2000")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--points", type=int, default=10_000_000)
    parser.add_argument("--workers", type=int, default=2)
    parser.add_argument("--partitions", type=int, default=20)
    args = parser.parse_args()

    rng = numpy.random.default_rng(1)
    lat = rng.uniform(49.5, 54.5, args.points)
    lon = rng.uniform(19.6, 22.4, args.points)
    x, y = arkusz.Transformer("wgs84", "1992", engine="double").transform(lat, lon)
    frame = pandas.DataFrame({"x": x, "y": y})

    start = time.perf_counter()
    single = work(frame)
    one_process = time.perf_counter() - start

    with distributed.LocalCluster(
        n_workers=args.workers, threads_per_worker=1, processes=True,
        dashboard_address=None, host="127.0.0.1",
    ) as cluster, distributed.Client(cluster) as client:
        held = dd.from_pandas(frame, npartitions=args.partitions).persist()
        distributed.wait(held)
        start = time.perf_counter()
        done = work(held).persist()
        distributed.wait(done)
        on_cluster = time.perf_counter() - start
        result = done.compute()

    pandas.testing.assert_frame_equal(result, single, check_exact=True)
    print(f"{args.points} punktów: 1992 -> 2000:7 (double) i arkusze 1:10 000 układu 2000")
    print(f"jeden proces          {one_process:8.2f} s")
    print(f"{args.workers} procesy robocze     {on_cluster:8.2f} s")
    print(f"stosunek              {on_cluster / one_process:8.2f}")


if __name__ == "__main__":
    main()
