"""The arkusz plugin for QGIS: a Processing provider over the Python module arkusz.

The plugin ZIP carries the compiled module in ``ext/``; it is put at the front
of ``sys.path`` so that the module built with the plugin is the one used. In a
source tree without ``ext/`` the module comes from ``PYTHONPATH`` or from the
installed tree.
"""

import os
import sys

_BUNDLED = os.path.join(os.path.dirname(__file__), "ext")
if os.path.isdir(_BUNDLED) and _BUNDLED not in sys.path:
    sys.path.insert(0, _BUNDLED)


def classFactory(iface):  # noqa: N802 (the name QGIS calls)
    """Called by QGIS (and by qgis_process, with iface None) to load the plugin."""
    from .plugin import ArkuszPlugin

    return ArkuszPlugin(iface)
