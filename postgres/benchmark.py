"""Benchmark of the extension (not a test): 1 000 000 points of the 1992
system into 2000:7 with arkusz_przelicz against PostGIS's ST_Transform to
EPSG:2178, and the 1:10 000 designation of the same points, serial and with
2 parallel workers, in one run of a throwaway cluster (as the tests start
it, see tests/run.py).

    /usr/bin/python3 postgres/benchmark.py --library build/postgres/arkusz.so \\
        --sql postgres/arkusz--0.1.sql --control postgres/arkusz.control.in \\
        --bindir "$(pg_config --bindir)" --sharedir "$(pg_config --sharedir)" [ROWS]

Prints each time (the best of three) and the ratio to ST_Transform's.
"""

import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "tests"))

import psycopg2  # noqa: E402
from run import Unavailable, parse, throwaway_cluster  # noqa: E402

QUERIES = {
    "arkusz_przelicz 1992 -> 2000:7": "SELECT count(arkusz_przelicz(p, '2000:7')) FROM punkty",
    "the same, silnik => 'double'":
        "SELECT count(arkusz_przelicz(p, '2000:7', 'double')) FROM punkty",
    "ST_Transform 2180 -> 2178": "SELECT count(ST_Transform(p, 2178)) FROM punkty",
    "arkusz_godlo 1992 1:10 000": "SELECT count(arkusz_godlo(p, 10000)) FROM punkty",
}


def best_of(cursor, query, runs=3):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        cursor.execute(query)
        cursor.fetchall()
        times.append(time.perf_counter() - start)
    return min(times)


def main():
    args = parse(description=__doc__)
    rows = int(args.rest[0]) if args.rest else 1000000
    with throwaway_cluster(args) as root:
        connection = psycopg2.connect(host=root, port=5432, user="postgres", dbname="postgres")
        connection.autocommit = True
        cursor = connection.cursor()
        cursor.execute("CREATE EXTENSION postgis")
        cursor.execute("CREATE EXTENSION arkusz")
        # Points over Poland's 1992 plane (X 140..780 km, Y 170..870 km).
        cursor.execute(
            "CREATE TABLE punkty AS SELECT i, ST_SetSRID(ST_Point("
            " 170000 + random() * 700000, 140000 + random() * 640000), 2180) AS p"
            " FROM generate_series(1, %s) AS i",
            (rows,),
        )
        cursor.execute("VACUUM ANALYZE punkty")
        print(f"{rows} points, PostgreSQL {connection.server_version}")
        for label, settings in [
            ("serial", ["max_parallel_workers_per_gather = 0"]),
            ("2 parallel workers", [
                "max_parallel_workers_per_gather = 2", "parallel_setup_cost = 0",
                "parallel_tuple_cost = 0", "min_parallel_table_scan_size = 0",
            ]),
        ]:
            for setting in settings:
                cursor.execute("SET " + setting)
            times = {name: best_of(cursor, query) for name, query in QUERIES.items()}
            reference = times["ST_Transform 2180 -> 2178"]
            print(f"{label}:")
            for name, seconds in times.items():
                print(f"  {name:34s} {seconds:7.3f} s  ({seconds / reference:.2f} x ST_Transform)")
        connection.close()
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except Unavailable as error:
        print(error)
        sys.exit(77)
