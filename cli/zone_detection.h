// The 1965 zone of a point given as plain numbers, found as the window finds
// it: the first of zones 1 to 5 whose distortion test accepts the point, 0
// when none does.
#pragma once

#include <cstdint>

#include "sheets/uklad65.h"

namespace cli {

inline std::int32_t DetectZone1965(double X, double Y) {
  for (std::int32_t zone = 1; zone <= 5; ++zone) {
    if (uklad65::ZoneDistortion1965(zone, X, Y) != 0) return zone;
  }
  return 0;
}

}  // namespace cli
