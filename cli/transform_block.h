// The transformation of a block of points with the 1965 refinement chosen by
// the caller, in the shape of the library's TransformCoordinatesBatch: the
// routes of TransformCoordinates step for step, outputs that may alias the
// inputs, the messages of the points shown through the sink in point order
// from the calling thread, and MessageCounts[i] the number of messages that
// point i showed (0 when it succeeded).
#pragma once

#include <cstddef>
#include <cstdint>

namespace cli {

// TransformCoordinates refines on every path into or out of a 1965 zone but
// one zone to another; here `Refine` holds for every 1965 step. Counts the
// messages in ThreadMessages(). With `PackGeodetic` false a geodetic target's
// angles come out in radians, unrounded, where TransformCoordinates packs them
// to whole milliseconds of arc.
void TransformBlockRefined(std::int32_t Source, std::int32_t Target, std::int32_t SourceZone,
                           std::size_t Count, const double* In1, const double* In2,
                           const double* In3, double CentralMeridian1942,
                           double CentralMeridian2000, std::int32_t TargetZone,
                           bool AnglesInDegrees, bool Refine, double* Out1, double* Out2,
                           double* Out3, std::int32_t* MessageCounts, bool PackGeodetic = true);

}  // namespace cli
