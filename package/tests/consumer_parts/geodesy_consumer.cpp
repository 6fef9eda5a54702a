// Uses the geodetic library alone (with platform beneath it): a point of the
// 1992 system into the 2000 system, zone 21, and back.
#include <cmath>
#include <cstdio>
#include <string>

#include "geodesy/zazozo.h"
#include "platform/message_box.h"

int main() {
  int messages = 0;
  platform::SetMessageSink([&](const std::string&) { ++messages; });
  double x = 0, y = 0, h = 0;
  zazozo::TransformCoordinates(zazozo::cs1992, zazozo::cs2000, 0, 500000, 600000, 0, 0, 21, 0, true,
                               x, y, h);
  double back_x = 0, back_y = 0, back_h = 0;
  zazozo::TransformCoordinates(zazozo::cs2000, zazozo::cs1992, 21, x, y, 0, 0, 21, 0, true, back_x,
                               back_y, back_h);
  // Zone 21 of the 2000 system: eastings 7 500 000 m from its meridian.
  const bool in_zone = std::fabs(y - 7500000.0) < 200000.0 && x > 5000000.0 && x < 6000000.0;
  const bool back = std::fabs(back_x - 500000) < 1e-3 && std::fabs(back_y - 600000) < 1e-3;
  std::printf("%.3f %.3f %d %s\n", x, y, messages, in_zone && back && messages == 0 ? "geodesy ok" : "wrong");
  return in_zone && back && messages == 0 ? 0 : 1;
}
