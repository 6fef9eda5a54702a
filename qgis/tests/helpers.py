"""Layers made in the tests, a feedback that keeps what it is told, and
readers of results."""

import os
import subprocess

from qgis.core import (
    QgsCoordinateReferenceSystem,
    QgsFeature,
    QgsField,
    QgsGeometry,
    QgsProcessingFeedback,
    QgsVectorFileWriter,
    QgsVectorLayer,
)
from qgis.PyQt.QtCore import QVariant


class CollectingFeedback(QgsProcessingFeedback):
    """Keeps the messages of a run; cancels itself once progress passes
    `cancel_at` percent (None: never)."""

    def __init__(self, cancel_at=None):
        super().__init__()
        self.cancel_at = cancel_at
        self.errors = []
        self.warnings = []
        self.infos = []

    def reportError(self, error, fatalError=False):  # noqa: N802,N803 (QGIS's names)
        self.errors.append(error)

    def pushWarning(self, warning):  # noqa: N802
        self.warnings.append(warning)

    def pushInfo(self, info):  # noqa: N802
        self.infos.append(info)

    def setProgress(self, progress):  # noqa: N802
        super().setProgress(progress)
        if self.cancel_at is not None and progress >= self.cancel_at:
            self.cancel()


def memory_layer(geometry_type, epsg, features, fields=()):
    """A memory layer: features are (wkt, [attributes]); fields (name, QVariant type)."""
    crs = "?crs=EPSG:{}".format(epsg) if epsg else ""
    layer = QgsVectorLayer("{}{}".format(geometry_type, crs), "warstwa", "memory")
    if not epsg:
        layer.setCrs(QgsCoordinateReferenceSystem())  # else the provider takes EPSG:4326
    provider = layer.dataProvider()
    provider.addAttributes([QgsField(name, kind) for name, kind in fields])
    layer.updateFields()
    for wkt, attributes in features:
        feature = QgsFeature(layer.fields())
        if wkt:
            feature.setGeometry(QgsGeometry.fromWkt(wkt))
        feature.setAttributes(list(attributes))
        provider.addFeature(feature)
    layer.updateExtents()
    assert layer.isValid()
    return layer


def table_layer(field, values):
    """A table without geometry holding one text field."""
    return memory_layer("None", None, [(None, [v]) for v in values], [(field, QVariant.String)])


def save_gpkg(layer, path):
    options = QgsVectorFileWriter.SaveVectorOptions()
    options.driverName = "GPKG"
    from qgis.core import QgsCoordinateTransformContext

    error = QgsVectorFileWriter.writeAsVectorFormatV3(
        layer, path, QgsCoordinateTransformContext(), options)
    assert error[0] == QgsVectorFileWriter.NoError, error
    return path


def open_layer(result):
    """The output of processing.run as a layer (a path or a layer)."""
    if isinstance(result, QgsVectorLayer):
        return result
    layer = QgsVectorLayer(result, "wynik", "ogr")
    assert layer.isValid(), result
    return layer


def features_by(layer, field="godlo"):
    return {f[field]: f for f in layer.getFeatures()}


def rings(geometry):
    """The exterior ring of a polygon as [(x, y)]."""
    polygon = geometry.constGet()
    return [(p.x(), p.y()) for p in polygon.exteriorRing().points()]


def crs(epsg):
    return QgsCoordinateReferenceSystem("EPSG:{}".format(epsg))


def run_cli(cli, *args, input_text=None):
    completed = subprocess.run([cli, *args], input=input_text, capture_output=True, text=True,
                               check=False, env=dict(os.environ, LC_ALL="C.UTF-8"))
    return completed


def cli_lines(cli, *args):
    completed = run_cli(cli, *args)
    assert completed.returncode == 0, completed.stderr
    return [line.split("\t") for line in completed.stdout.splitlines() if line]
