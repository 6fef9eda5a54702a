/*
 * Parses a system name through ops::ParseSystem and rethrows its ops::Error as a UsageError with
 * the same text.
 */
#include "cli/coord_systems.h"

#include "cli/batch.h"

namespace cli {

ops::System ParseCoordSystem(const std::string& text) {
  try {
    return ops::ParseSystem(text);
  } catch (const ops::Error& error) {
    throw UsageError(error.what());
  }
}

}  // namespace cli
