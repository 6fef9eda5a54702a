// The international 1:1 000 000 sheet of a 1992-system point. It needs the
// transformation to WGS84 latitude and longitude, which this library does not
// link yet: until it does, the encoding cannot encode and gives the empty text.
#include "sheets/uklad65.h"

namespace uklad65 {

std::string DesignationFromPointMillion(std::int32_t /*Scale*/, double /*X*/, double /*Y*/) {
  return {};
}

}  // namespace uklad65
