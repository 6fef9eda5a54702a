// Uses each installed library once: a point from the 1992 system into the
// 2000 system (geodesy, through the message sink of platform), the 1:500
// sheet that holds it (sheets) and that sheet's outline in WGS84 (gis).
#include <cstdio>
#include <string>

#include "geodesy/zazozo.h"
#include "gis/sheet_gis.h"
#include "platform/message_box.h"
#include "sheets/uklad65.h"

int main() {
  int messages = 0;
  platform::SetMessageSink([&](const std::string&) { ++messages; });
  double x = 0, y = 0, h = 0;
  zazozo::TransformCoordinates(zazozo::cs1992, zazozo::cs2000, 0, 500000, 600000, 0, 0, 21, 0, true,
                               x, y, h);
  const std::string designation = uklad65::DesignationFromPoint(7, 500, 5823860.0, 7502100.0);
  const gis::Sheet sheet = gis::SheetOrThrow(gis::Scheme::k2000, designation);
  const auto outline = gis::Outline(sheet, gis::CoordRef{zazozo::csWgs84Geodetic});
  std::printf("%.3f %.3f %s %zu %d\n", x, y, sheet.designation.c_str(), outline.size(), messages);
  return messages == 0 && outline.size() >= 5 ? 0 : 1;
}
