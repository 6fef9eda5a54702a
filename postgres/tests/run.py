"""Runs the extension's tests in a throwaway PostgreSQL cluster.

The cluster lives in a temporary directory: initdb as the user ``postgres``
(the current user when not run as root), a Unix socket in that directory
only (``listen_addresses=''``), stopped and removed afterwards, also when a
test fails or the run is interrupted.

PostgreSQL 15 reads an extension's control file from its share directory
only, so the run writes ``arkusz.control`` there for its duration (under a
lock, so that two runs on one machine take turns): it names the library and
the SQL script copied into the temporary directory, and is removed (or the
file that was there before put back) at the end. That needs write access to
the share directory: as root it has it (our builds and CI run as root);
otherwise the run is skipped with a message, as it is where PostgreSQL,
PostGIS, psycopg2 or pytest are missing (exit status 77).
"""

import argparse
import contextlib
import fcntl
import os
import pwd
import shutil
import signal
import subprocess
import sys
import tempfile

SKIP = 77
LOCK = "/tmp/arkusz-postgres-tests.lock"


def skip(reason):
    print(f"SKIP: {reason}")
    sys.exit(SKIP)


def as_user(user, command):
    if user is None:
        return command
    return ["runuser", "-u", user, "--"] + command


class Unavailable(Exception):
    """PostgreSQL, PostGIS or the rights to run a cluster are missing."""


def parse(argv=None, description=None):
    parser = argparse.ArgumentParser(description=description)
    parser.add_argument("--library", required=True)
    parser.add_argument("--sql", required=True)
    parser.add_argument("--control", required=True)
    parser.add_argument("--bindir", required=True)
    parser.add_argument("--sharedir", required=True)
    parser.add_argument("rest", nargs="*")
    return parser.parse_args(argv)


@contextlib.contextmanager
def throwaway_cluster(args):
    """Starts a cluster with the extension installable; yields the socket's
    directory (port 5432 there). Raises Unavailable where it cannot."""
    initdb = os.path.join(args.bindir, "initdb")
    pg_ctl = os.path.join(args.bindir, "pg_ctl")
    if not (os.access(initdb, os.X_OK) and os.access(pg_ctl, os.X_OK)):
        raise Unavailable(f"no PostgreSQL server programs in {args.bindir} (package postgresql-15)")
    extensions = os.path.join(args.sharedir, "extension")
    if not os.path.exists(os.path.join(extensions, "postgis.control")):
        raise Unavailable(f"no PostGIS in {extensions} (package postgresql-15-postgis-3)")
    if not os.access(extensions, os.W_OK):
        raise Unavailable(f"{extensions} is not writable: CREATE EXTENSION in PostgreSQL 15 "
                          "reads control files from there only; run as root")
    user = None
    owner = None
    if os.geteuid() == 0:
        try:
            owner = pwd.getpwnam("postgres")
        except KeyError:
            raise Unavailable("running as root without the user postgres to run the server")
        user = "postgres"

    # SIGTERM (ctest's timeout) unwinds like Ctrl-C, so the cleanup runs.
    signal.signal(signal.SIGTERM, lambda *_: (_ for _ in ()).throw(KeyboardInterrupt()))

    with open(LOCK, "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        root = tempfile.mkdtemp(prefix="arkusz-pg-")
        control = os.path.join(extensions, "arkusz.control")
        previous = None
        if os.path.exists(control):
            with open(control, "rb") as file:
                previous = file.read()
        data = os.path.join(root, "data")
        started = False
        try:
            if owner is not None:
                os.chown(root, owner.pw_uid, owner.pw_gid)
            os.chmod(root, 0o755)
            module = os.path.join(root, "arkusz.so")
            shutil.copyfile(args.library, module)
            shutil.copyfile(args.sql, os.path.join(root, "arkusz--0.1.sql"))
            with open(args.control, encoding="utf-8") as file:
                text = file.read()
            text = text.replace("@ARKUSZ_PG_MODULE@", module.removesuffix(".so"))
            text = text.replace("@ARKUSZ_PG_DIRECTORY@", f"directory = '{root}'")
            with open(control, "w", encoding="utf-8") as file:
                file.write(text)

            subprocess.run(
                as_user(user, [initdb, "-D", data, "-U", "postgres", "--auth=trust",
                               "-E", "UTF8", "--locale=C.UTF-8"]),
                check=True, stdout=subprocess.DEVNULL,
            )
            options = f"-c listen_addresses='' -c unix_socket_directories='{root}' -c port=5432"
            subprocess.run(
                as_user(user, [pg_ctl, "-D", data, "-o", options, "-l",
                               os.path.join(root, "server.log"), "-w", "start"]),
                check=True, stdout=subprocess.DEVNULL,
            )
            started = True
            yield root
        finally:
            if started:
                subprocess.run(as_user(user, [pg_ctl, "-D", data, "-m", "fast", "-w", "stop"]),
                               stdout=subprocess.DEVNULL)
            if previous is None:
                if os.path.exists(control):
                    os.remove(control)
            else:
                with open(control, "wb") as file:
                    file.write(previous)
            shutil.rmtree(root, ignore_errors=True)


def main():
    args = parse()
    try:
        import psycopg2  # noqa: F401
        import pytest
    except ImportError as error:
        skip(f"{error.name} is missing (packages python3-psycopg2, python3-pytest)")
    try:
        import arkusz  # noqa: F401
    except ImportError:
        skip("the Python module arkusz of this build, the tests' reference, is not built")
    try:
        with throwaway_cluster(args) as root:
            os.environ.update({"ARKUSZ_PG_HOST": root, "ARKUSZ_PG_PORT": "5432"})
            here = os.path.dirname(os.path.abspath(__file__))
            return int(pytest.main([here, "-q", "-p", "no:cacheprovider"] + args.rest))
    except Unavailable as error:
        skip(str(error))


if __name__ == "__main__":
    sys.exit(main())
