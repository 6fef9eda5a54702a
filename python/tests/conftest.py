"""What the module's tests share: the built programs and random points."""

import os
import subprocess

import numpy
import pytest


def _program(variable):
    path = os.environ.get(variable)
    if not path or not os.path.exists(path):
        pytest.skip(f"{variable} nie wskazuje zbudowanego programu")
    return path


@pytest.fixture(scope="session")
def cli():
    """Runs the built `arkusz` program; returns its standard output.

    A run whose lines may fail (exit status 1) passes lines_may_fail=True.
    """
    path = _program("ARKUSZ_CLI")

    def run(*args, lines_may_fail=False):
        result = subprocess.run(
            [path, *args], capture_output=True, text=True, check=False
        )
        allowed = (0, 1) if lines_may_fail else (0,)
        assert result.returncode in allowed, result.stderr
        return result.stdout

    return run


@pytest.fixture(scope="session")
def program():
    """Runs the built `arkusz` program whatever its exit status; returns the
    completed process (stdout, stderr, returncode)."""
    path = _program("ARKUSZ_CLI")

    def run(*args):
        return subprocess.run([path, *args], capture_output=True, text=True, check=False)

    return run


@pytest.fixture(scope="session")
def batch_reference():
    return _program("ARKUSZ_BATCH_REFERENCE")


@pytest.fixture
def rng():
    return numpy.random.default_rng(20261216)
