#include "gis/gis_internal.h"

#include <mutex>

#include <cpl_error.h>
#include <gdal_priv.h>

namespace gis::internal {

void EnsureGdal() {
  static std::once_flag once;
  std::call_once(once, [] {
    GDALAllRegister();
    CPLSetErrorHandler(CPLQuietErrorHandler);
  });
}

std::string LastGdalError() {
  const char* message = CPLGetLastErrorMsg();
  if (message == nullptr || *message == '\0') return {};
  return std::string(": ") + message;
}

std::unique_ptr<OGRPolygon> RectanglePolygon(double aMin, double bMin, double aMax, double bMax) {
  auto ring = std::make_unique<OGRLinearRing>();
  ring->setNumPoints(5, FALSE);
  ring->setPoint(0, bMin, aMin);
  ring->setPoint(1, bMax, aMin);
  ring->setPoint(2, bMax, aMax);
  ring->setPoint(3, bMin, aMax);
  ring->setPoint(4, bMin, aMin);
  auto polygon = std::make_unique<OGRPolygon>();
  polygon->addRingDirectly(ring.release());
  return polygon;
}

std::unique_ptr<OGRPolygon> RingPolygon(const std::vector<Point>& points) {
  auto ring = std::make_unique<OGRLinearRing>();
  ring->setNumPoints(static_cast<int>(points.size()), FALSE);
  for (int i = 0; i < static_cast<int>(points.size()); ++i) {
    ring->setPoint(i, points[i].b, points[i].a);
  }
  auto polygon = std::make_unique<OGRPolygon>();
  polygon->addRingDirectly(ring.release());
  return polygon;
}

}  // namespace gis::internal
