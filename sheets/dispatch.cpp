// The two entry points of the sheet-designation service: each sends a
// SheetSystem code to the scheme that serves it (1-5 the 1965 zones, 6 the
// 1:1 000 000 sheet, 7 the 2000 system, 8 the hemisphere/quarter scheme, 9 the
// letter scheme). Only the 1965 and 2000 schemes decode.
#include "sheets/uklad65.h"

namespace uklad65 {

bool SheetBoundsFromDesignation(SheetSystem system, const std::string& designation, double& Xmin,
                                double& Ymin, double& Xmax, double& Ymax) {
  // The 1965 decoding reads the zone from the designation, not from the code.
  if (system >= 1 && system <= 5) {
    return SheetBoundsFromDesignation1965(designation, Xmin, Ymin, Xmax, Ymax);
  }
  if (system == 7) return SheetBoundsFromDesignation2000(designation, Xmin, Ymin, Xmax, Ymax);
  return false;
}

std::string DesignationFromPoint(SheetSystem system, std::int32_t scale, double X, double Y) {
  switch (system) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
      return DesignationFromPoint1965(system, scale, X, Y);
    case 6:
      return DesignationFromPointMillion(scale, X, Y);
    case 7:
      return DesignationFromPoint2000(scale, X, Y);
    case 8:
      return DesignationFromPointQuarter(scale, X, Y);
    case 9:
      return DesignationFromPointLetter(scale, X, Y);
    default:
      return {};
  }
}

}  // namespace uklad65
