// The two dispatchers: which codes reach which scheme.
#include <gtest/gtest.h>

#include <limits>

#include "sheets/tests/sheet_test_support.h"
#include "sheets/uklad65.h"

namespace {

using sheet_test::Bounds;

TEST(SheetBoundsFromDesignation, CodesWithoutADecodingFailAndTouchNothing) {
  // Codes 8 and 9 have encodings (see DesignationFromPoint below) but no decoding, so they fail
  // here like the unknown codes.
  for (const uklad65::SheetSystem system :
       {0, 6, 8, 9, 10, -1, std::numeric_limits<std::int32_t>::min()}) {
    for (const char* designation : {"343.441.254.2", "7.209.22", ".", ""}) {
      // Arbitrary distinct values: the comparison after the call shows that a failing code writes
      // none of the four outputs.
      Bounds b{1, 2, 3, 4};
      EXPECT_FALSE(
          uklad65::SheetBoundsFromDesignation(system, designation, b.Xmin, b.Ymin, b.Xmax, b.Ymax));
      EXPECT_EQ(b, (Bounds{1, 2, 3, 4})) << system << " " << designation;
    }
  }
}

// Codes 1 to 5 behave alike: each decodes zone 3's text to the same 250 × 400 m sheet, so the
// decoding does not depend on which of the five codes is passed.
TEST(SheetBoundsFromDesignation, SendsTheZonesAndTheTwoThousandSystemToTheirDecodings) {
  for (const uklad65::SheetSystem system : {1, 2, 3, 4, 5}) {
    EXPECT_EQ(sheet_test::Decode(system, "343.441.254.2").bounds,
              (Bounds{5965250, 3511600, 5965500, 3512000}))
        << system;
    // The 1965 decoding rejects a 2000-system designation.
    EXPECT_FALSE(sheet_test::Decode(system, "7.209.22").bounds.has_value()) << system;
  }
  EXPECT_EQ(sheet_test::Decode(7, "7.209.22").bounds, (Bounds{5965000, 7508000, 5970000, 7516000}));
  // Code 7 decodes "7.209.22" to a 5000 × 8000 m sheet, the 1:10 000 size.
  EXPECT_FALSE(sheet_test::Decode(7, "343.441.254.2").bounds.has_value());  // no zone 3 in 2000
}

TEST(DesignationFromPoint, SendsEachCodeToItsEncoding) {
  // Worked values of each scheme through the dispatcher.
  EXPECT_EQ(uklad65::DesignationFromPoint(3, 500, 5965251, 3511601), "343.441.254.2");
  EXPECT_EQ(uklad65::DesignationFromPoint(7, 500, 5965251, 7511601), "7.209.22.23.3.2");
  EXPECT_EQ(uklad65::DesignationFromPoint(8, 500, 2100, 2500), "12 N2O2");
  EXPECT_EQ(uklad65::DesignationFromPoint(9, 500, -31163, 296648), "1070D-3");
  // The zone is the code: the default point lies outside zone 1's grid.
  EXPECT_EQ(uklad65::DesignationFromPoint(1, 500, 5965251, 3511601), "");
}

TEST(DesignationFromPoint, CodesWithoutAnEncodingGiveTheEmptyText) {
  // Zero, negative, unused and extreme codes all give the empty text, both for a point inside zone
  // 3's grid and for the origin.
  for (const uklad65::SheetSystem system : {0, 10, 11, -1, std::numeric_limits<std::int32_t>::max(),
                                            std::numeric_limits<std::int32_t>::min()}) {
    EXPECT_EQ(uklad65::DesignationFromPoint(system, 500, 5965251, 3511601), "") << system;
    EXPECT_EQ(uklad65::DesignationFromPoint(system, 500, 0, 0), "") << system;
  }
}

}  // namespace
