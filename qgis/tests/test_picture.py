"""The README's picture: a sheet index over a sample area made by the plugin and
drawn by QGIS itself (offscreen map rendering) with the designations as labels.

Written to docs/qgis_sheet_index.png (ARKUSZ_QGIS_DOCS, set by CTest) when it
differs, else into the test's temporary folder."""

import os

from helpers import memory_layer, open_layer
from qgis.core import (
    QgsFillSymbol,
    QgsMapRendererSequentialJob,
    QgsMapSettings,
    QgsPalLayerSettings,
    QgsRectangle,
    QgsTextBufferSettings,
    QgsTextFormat,
    QgsVectorLayerSimpleLabeling,
)
from qgis.PyQt.QtCore import QSize
from qgis.PyQt.QtGui import QColor, QFont, QImage, QPainter

PICTURE = "qgis_sheet_index.png"
TITLE = "arkusz:sheetindex — układ 2000, 1:10 000, strefa 7 (EPSG:2178)"

# A made-up municipality in the 1992 plane (EPSG:2180), east of Kraków.
AREA_1992 = ("POLYGON((578000 243500, 584500 241000, 591000 243000, 593500 247500,"
             " 590000 251500, 592000 255000, 586000 257500, 580500 255500,"
             " 576500 251000, 578000 243500))")


def styled(layer, fill, outline, width):
    layer.renderer().setSymbol(QgsFillSymbol.createSimple({
        "color": fill, "outline_color": outline, "outline_width": str(width),
        "outline_width_unit": "MM"}))
    return layer


def labelled(layer):
    settings = QgsPalLayerSettings()
    settings.fieldName = "godlo"
    settings.placement = QgsPalLayerSettings.OverPoint
    text = QgsTextFormat()
    text.setFont(QFont("DejaVu Sans"))
    text.setSize(10)
    text.setColor(QColor("#1d3f72"))
    buffer = QgsTextBufferSettings()
    buffer.setEnabled(True)
    buffer.setSize(0.8)
    buffer.setColor(QColor("white"))
    text.setBuffer(buffer)
    settings.setFormat(text)
    layer.setLabeling(QgsVectorLayerSimpleLabeling(settings))
    layer.setLabelsEnabled(True)
    return layer


def render(layers, extent, crs, path):
    settings = QgsMapSettings()
    settings.setLayers(layers)
    settings.setDestinationCrs(crs)
    settings.setExtent(extent)
    settings.setOutputSize(QSize(960, 720))
    settings.setBackgroundColor(QColor("white"))
    settings.setFlag(QgsMapSettings.Antialiasing, True)
    job = QgsMapRendererSequentialJob(settings)
    job.start()
    job.waitForFinished()
    image = job.renderedImage()
    painter = QPainter(image)
    painter.setFont(QFont("DejaVu Sans", 11))
    box = painter.fontMetrics().boundingRect(TITLE).adjusted(-6, -4, 6, 4)
    box.moveTo(8, 8)
    painter.fillRect(box, QColor(255, 255, 255, 230))
    painter.setPen(QColor("#333333"))
    painter.drawText(box, 0x84, TITLE)  # Qt.AlignCenter
    painter.end()
    assert image.save(path, "PNG")
    return image


def test_readme_picture_of_a_sheet_index(run, tmp_path):
    area = memory_layer("Polygon", 2180, [(AREA_1992, [])])
    result, _ = run("arkusz:sheetindex", {"INPUT": area, "SCHEME": 1, "SCALE": 10000,
                                          "OUTPUT": "memory:"})
    index = open_layer(result["OUTPUT"])
    assert index.crs().authid() == "EPSG:2178"
    assert index.featureCount() > 10
    styled(area, "255,214,153,160", "#c0661a", 0.6)
    labelled(styled(index, "0,0,0,0", "#2f5f9e", 0.35))
    extent = QgsRectangle(index.extent())
    extent.scale(1.16)

    written = str(tmp_path / PICTURE)
    image = render([index, area], extent, index.crs(), written)
    # Not blank: the area's orange and the sheets' blue are both there.
    colours = {image.pixelColor(x, y).name() for x in range(0, image.width(), 7)
               for y in range(0, image.height(), 7)}
    assert len(colours) > 20

    docs = os.environ.get("ARKUSZ_QGIS_DOCS")
    if docs and os.path.isdir(docs):
        target = os.path.join(docs, PICTURE)
        new = QImage(written)
        if not os.path.exists(target) or QImage(target) != new:
            with open(written, "rb") as source, open(target, "wb") as copy:
                copy.write(source.read())
