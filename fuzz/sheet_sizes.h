// The standard sheets of the 1965 and 2000 schemes, and which one an encoding
// writes for a scale denominator: the fuzz targets check decoded sheets and
// encoded designations against them.
#pragma once

#include <cstdint>

namespace fuzz {

struct SheetSize {
  std::int32_t scale;  // the denominator, 500 for 1:500
  double dX;           // metres north-south
  double dY;           // metres east-west
};

// Every sheet size a decoding can give (the 2000 scheme has those from 1:10 000 down).
inline constexpr SheetSize kSheetSizes[] = {
    {100000, 40000, 64000}, {50000, 20000, 32000}, {25000, 10000, 16000}, {10000, 5000, 8000},
    {5000, 2500, 4000},     {2000, 1000, 1600},    {1000, 500, 800},      {500, 250, 400},
};

// The sheet of the given standard scale; nullptr for any other.
inline const SheetSize* SizeOfStandardScale(std::int32_t scale) {
  for (const SheetSize& size : kSheetSizes) {
    if (size.scale == scale) return &size;
  }
  return nullptr;
}

// The standard scale of a sheet size; 0 where the size is none of them.
inline std::int32_t ScaleOfSize(double dX, double dY) {
  for (const SheetSize& size : kSheetSizes) {
    if (size.dX == dX && size.dY == dY) return size.scale;
  }
  return 0;
}

// The standard scale a 1965 encoding writes for any denominator: the next
// finer standard one, 1:5 000 only for exactly 5000 (other denominators from
// 2000 to 9999 give 1:2 000), 1:500 for 0 and below, 1:100 000 for 100000 and more.
inline std::int32_t EncodedScale1965(std::int32_t scale) {
  if (scale >= 100000) return 100000;
  if (scale >= 50000) return 50000;
  if (scale >= 25000) return 25000;
  if (scale >= 10000) return 10000;
  if (scale == 5000) return 5000;
  if (scale >= 2000) return 2000;
  if (scale >= 1000) return 1000;
  return 500;
}

// The same for the 2000 scheme, whose coarsest sheet is the 1:10 000 one.
inline std::int32_t EncodedScale2000(std::int32_t scale) {
  if (scale > 5000) return 10000;
  if (scale == 5000) return 5000;
  if (scale >= 2000) return 2000;
  if (scale >= 1000) return 1000;
  return 500;
}

}  // namespace fuzz
