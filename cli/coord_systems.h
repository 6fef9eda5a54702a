// The coordinate systems of the command line: the names and EPSG codes of the
// operations layer, an unknown one a usage error.
#pragma once

#include <string>

#include "operations/systems.h"

namespace cli {

// ops::ParseSystem; its refusal raises cli::UsageError with the same text.
ops::System ParseCoordSystem(const std::string& text);

}  // namespace cli
