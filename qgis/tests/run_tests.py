"""Runs the plugin's tests under pytest for CTest; exits 77 (skipped) where
QGIS's Python bindings, pytest or the module arkusz are missing."""

import os
import sys

SKIPPED = 77


def main():
    os.environ.setdefault("QT_QPA_PLATFORM", "offscreen")
    try:
        import pytest
    except ImportError:
        print("pytest (python3-pytest) nie jest zainstalowany: testy wtyczki QGIS pominięte")
        return SKIPPED
    try:
        import qgis.core  # noqa: F401
    except ImportError:
        print("QGIS (python3-qgis) nie jest zainstalowany: testy wtyczki QGIS pominięte")
        return SKIPPED
    try:
        import arkusz  # noqa: F401
    except ImportError:
        print("moduł Pythona arkusz nie jest zbudowany: testy wtyczki QGIS pominięte")
        return SKIPPED
    return pytest.main(sys.argv[1:])


if __name__ == "__main__":
    status = int(main())
    # Out at once, without the interpreter's teardown: QGIS's objects (the
    # application, its registries, Processing's providers) destroyed there in
    # whatever order the collector picks, without exitQgis, can crash the
    # process after every test has passed and reported.
    sys.stdout.flush()
    sys.stderr.flush()
    os._exit(status)
