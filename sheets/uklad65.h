// The sheet-designation service: map-sheet designations of the Polish 1965
// system (zones 1 to 5), the 2000 system and three auxiliary schemes, decoded
// into the plane coordinates that bound the sheet and encoded from a point and
// a scale denominator. Coordinates are metres, X the northing and Y the easting.
// Every operation is a pure function of its arguments and constant tables.
#pragma once

#include <cstdint>
#include <string>

#include "platform/convert.h"

namespace uklad65 {

// 1-5: the 1965 zones; 6: the 1:1 000 000 sheet; 7: the 2000 system;
// 8: the hemisphere/quarter scheme; 9: the letter scheme. Others name none.
using SheetSystem = std::int32_t;

// Decoding dispatcher: 1-5 and 7 decode; any other code returns false and
// leaves the outputs untouched. May throw platform::ConvertError.
bool SheetBoundsFromDesignation(SheetSystem system, const std::string& designation, double& Xmin,
                                double& Ymin, double& Xmax, double& Ymax);
// Encoding dispatcher: the empty text where the code has no scheme or the
// scheme cannot encode the point.
std::string DesignationFromPoint(SheetSystem system, std::int32_t scale, double X, double Y);

bool SheetBoundsFromDesignation1965(const std::string& designation, double& Xmin, double& Ymin,
                                    double& Xmax, double& Ymax);
std::string DesignationFromPoint1965(std::int32_t zone, std::int32_t scale, double X, double Y);
bool QuadrantStep1965(std::string& remaining, double dX, double dY, double& Xmin, double& Ymin,
                      double& Xmax, double& Ymax);
std::int32_t FloorInt(double x);
void SheetSize1965(std::int32_t scale, double& dX, double& dY);
double ZoneDistortion1965(std::int32_t zone, double X, double Y);

bool SheetBoundsFromDesignation2000(const std::string& designation, double& Xmin, double& Ymin,
                                    double& Xmax, double& Ymax);
std::string DesignationFromPoint2000(std::int32_t Scale, double X, double Y);

std::string DesignationFromPointMillion(std::int32_t Scale, double X, double Y);
std::string DesignationFromPointQuarter(std::int32_t Scale, double X, double Y);
std::string DesignationFromPointLetter(std::int32_t Scale, double X, double Y);
void SheetSizeQuarter(std::int32_t Scale, double& dX, double& dY);
std::string BandRangeText(std::int32_t n, std::int32_t Scale);

}  // namespace uklad65
