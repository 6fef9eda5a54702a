// The inverse Gauss-Krueger projection takes its series terms at the last
// value but one of its foot-point iteration, so its results depend in their
// last digits on the path the iteration takes from its first value. A faster
// pass, a first pass formed once or a batch that carries several points
// together must leave that path, and so every bit of the results, as it was.
#include <gtest/gtest.h>

#include <cstddef>

#include "geodesy/zazozo.h"
#include "geodesy/zazozo_batch.h"

namespace zazozo {
namespace {

struct PathCase {
  double L0, x, y;  // strip meridian (degrees), northing and easting (metres)
  double B, L;      // radians, bit for bit
};

// Source: the iteration with every term formed in every pass from the first
// value 520 000 (this library before its passes were shortened), printed with %a.
constexpr PathCase kCases[] = {
    {21, 5763444.7641, 4500000.0000, 0x1.d0ad2c7c59922p-1, 0x1.7750cb50c6e5bp-2},
    {21, 5540000.0000, 4300000.0000, 0x1.be6dd968caf93p-1, 0x1.458036e4e3a9ep-2},
    {15, 6100000.0000, 3650000.0000, 0x1.eb7f23dee075p-1, 0x1.35faa015189c7p-2},
    {24, 5430000.0000, 5320000.0000, 0x1.b526b3c4f126cp-1, 0x1.faf9c47daa268p-2},
    {18, 10000.0000, 3700000.0000, 0x1.9d4e6580f5e7bp-10, 0x1.118d9d0c0daap-2},
    {21, 7800000.0000, 4250000.0000, 0x1.3974c6261da43p+0, 0x1.013bcd6c8a64fp-2},
};

TEST(FootpointPath, InverseGaussKrugerResultsKeepEveryBit) {
  for (const PathCase& c : kCases) {
    SCOPED_TRACE(::testing::Message() << c.L0 << " " << c.x << " " << c.y);
    double B = 0, L = 0;
    GaussKrugerToKrasovsky(c.L0, c.x, c.y, B, L);
    EXPECT_EQ(B, c.B);
    EXPECT_EQ(L, c.L);
    double batchB = 0, batchL = 0;
    GaussKrugerToKrasovskyBatch(c.L0, 1, &c.x, &c.y, &batchB, &batchL);
    EXPECT_EQ(batchB, c.B);
    EXPECT_EQ(batchL, c.L);
  }
}

}  // namespace
}  // namespace zazozo
