"""A headless QGIS for the plugin's tests.

QgsApplication starts without a GUI (QT_QPA_PLATFORM=offscreen) in a profile
of its own, Processing is initialised and the provider "arkusz" added, as QGIS
does for an installed plugin. The module arkusz comes from PYTHONPATH (CTest
sets it to the build tree); the command-line program from ARKUSZ_CLI.
"""

import os
import shutil
import sys
import tempfile

import pytest

os.environ.setdefault("QT_QPA_PLATFORM", "offscreen")

QGIS_PLUGIN_ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PROCESSING_PLUGINS = "/usr/share/qgis/python/plugins"

qgis_core = pytest.importorskip("qgis.core", reason="QGIS (python3-qgis) nie jest zainstalowany")

_PROFILE = tempfile.mkdtemp(prefix="arkusz-qgis-profile-")
_APP = None
_PROVIDER = None  # held here: the registry does not keep a Python object alive


def _start_qgis():
    global _APP, _PROVIDER
    if _APP is not None:
        return _APP
    from qgis.core import QgsApplication

    _APP = QgsApplication([], False, _PROFILE)
    QgsApplication.setPrefixPath("/usr", True)
    _APP.initQgis()
    if PROCESSING_PLUGINS not in sys.path:
        sys.path.append(PROCESSING_PLUGINS)
    from processing.core.Processing import Processing

    Processing.initialize()
    if QGIS_PLUGIN_ROOT not in sys.path:
        sys.path.insert(0, QGIS_PLUGIN_ROOT)
    from arkusz_qgis.provider import ArkuszProvider

    _PROVIDER = ArkuszProvider()
    QgsApplication.processingRegistry().addProvider(_PROVIDER)
    return _APP


@pytest.fixture(scope="session")
def qgis_app():
    return _start_qgis()


@pytest.fixture(scope="session")
def arkusz_module():
    return pytest.importorskip("arkusz", reason="moduł Pythona arkusz nie jest zbudowany")


@pytest.fixture(scope="session")
def cli():
    """The command-line program arkusz, for comparisons."""
    path = os.environ.get("ARKUSZ_CLI") or shutil.which("arkusz")
    if not path or not os.access(path, os.X_OK):
        pytest.skip("program arkusz nie jest zbudowany (ARKUSZ_CLI)")
    return path


@pytest.fixture
def run(qgis_app, arkusz_module):
    """processing.run with a feedback that collects the messages."""
    import processing

    def _run(algorithm, parameters, feedback=None):
        from helpers import CollectingFeedback

        from qgis.core import QgsProcessingException

        feedback = feedback or CollectingFeedback()
        try:
            result = processing.run(algorithm, parameters, feedback=feedback)
        except QgsProcessingException as error:
            # processing.run raises the algorithm's own exception; keep its
            # text with the messages, as the Processing dialog shows it.
            feedback.errors.append(str(error))
            raise
        return result, feedback

    return _run


def pytest_sessionfinish(session, exitstatus):
    shutil.rmtree(_PROFILE, ignore_errors=True)
