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
    sys.exit(main())
