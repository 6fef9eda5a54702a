// The transformation of a block of points, in the shape of the library's batch
// entry point: every point as TransformCoordinates computes it, outputs that
// may alias the inputs, the messages of the points shown through the sink in
// point order from the calling thread, and MessageCounts[i] the number of
// messages that point i showed (0 when it succeeded).
#pragma once

#include <cstddef>
#include <cstdint>

namespace cli {

void TransformBlock(std::int32_t Source, std::int32_t Target, std::int32_t SourceZone,
                    std::size_t Count, const double* In1, const double* In2, const double* In3,
                    double CentralMeridian1942, double CentralMeridian2000, std::int32_t TargetZone,
                    bool AnglesInDegrees, double* Out1, double* Out2, double* Out3,
                    std::int32_t* MessageCounts);

// The same with the 1965 refinement chosen by the caller for every step into
// or out of a 1965 zone (TransformCoordinates refines on every path but one
// zone to another). Counts messages in ThreadMessages().
void TransformBlockRefined(std::int32_t Source, std::int32_t Target, std::int32_t SourceZone,
                           std::size_t Count, const double* In1, const double* In2,
                           const double* In3, double CentralMeridian1942,
                           double CentralMeridian2000, std::int32_t TargetZone,
                           bool AnglesInDegrees, bool Refine, double* Out1, double* Out2,
                           double* Out3, std::int32_t* MessageCounts);

}  // namespace cli
