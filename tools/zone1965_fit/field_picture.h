// Pictures of a zone's refinement field (refined minus input, direction 1):
// its size as colour over the working area's bounding square, arrows on a
// 25 km grid, the working area's edge and the 100 km circle about the origin.
#pragma once

#include <string>

#include "tools/zone1965_fit/refinement_fit.h"
#include "tools/zone1965_fit/zones.h"

namespace zone1965_fit {

// Colour scale of every picture: 0 (dark blue) to this size (yellow), metres.
inline constexpr double kPictureFullScale = 0.5;

// Writes the picture as a binary PPM file.
void WriteFieldPicture(const Zone& zone, const RefinementTable& direction1,
                       const std::string& path);

}  // namespace zone1965_fit
