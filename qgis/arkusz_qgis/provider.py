"""The Processing provider "arkusz": it lists the algorithms and nothing else."""

from qgis.core import QgsProcessingProvider

from .algorithms.fit_control_points import FitControlPoints
from .algorithms.point_designation import PointDesignation
from .algorithms.sheet_index import SheetIndex
from .algorithms.sheet_outlines import SheetOutlines
from .algorithms.sheet_overlap import SheetOverlap
from .algorithms.transform_layer import TransformLayer


class ArkuszProvider(QgsProcessingProvider):
    def id(self):
        return "arkusz"

    def name(self):
        return "arkusz"

    def longName(self):  # noqa: N802
        return "arkusz: arkusze map i polskie układy współrzędnych"

    def loadAlgorithms(self):  # noqa: N802
        for algorithm in (SheetIndex(), SheetOutlines(), PointDesignation(), SheetOverlap(),
                          TransformLayer(), FitControlPoints()):
            self.addAlgorithm(algorithm)
