// Overlap across schemes: the shares of the target sheets that cover a source
// sheet add up to 1, a sheet against its own scheme and scale covers itself
// wholly, and the smallest shares are left out on request.
#include <gtest/gtest.h>

#include <numeric>
#include <set>
#include <string>
#include <vector>

#include "gis/sheet_gis.h"

namespace gis {
namespace {

// Shares are ratios of polygon areas of tiles that share their edges vertex
// for vertex; what is left is the rounding of the overlay.
constexpr double kShareSum = 1e-6;

IndexRequest Request(Scheme scheme, std::int32_t scale, std::int32_t zone = 0) {
  IndexRequest r;
  r.scheme = scheme;
  r.scale = scale;
  r.zone = zone;
  return r;
}

double Sum(const std::vector<OverlapItem>& items) {
  return std::accumulate(items.begin(), items.end(), 0.0,
                         [](double s, const OverlapItem& i) { return s + i.share; });
}

TEST(Overlap, SheetAgainstItsOwnSchemeAndScaleIsItself) {
  for (const char* text : {"7.209.22", "7.209.22.23.3.2", "6.218.22.13"}) {
    const Sheet s = SheetOrThrow(Scheme::k2000, text);
    const auto items = Overlap(s, Request(Scheme::k2000, s.scale), 0.001);
    ASSERT_EQ(items.size(), 1u) << text;
    EXPECT_EQ(items[0].sheet.designation, s.designation);
    EXPECT_NEAR(items[0].share, 1, 1e-12) << text;
  }
}

TEST(Overlap, SharesOfEverySchemePairAddUpToOne) {
  struct Case {
    Scheme from;
    const char* designation;
    Scheme to;
    std::int32_t scale;
    bool refine;
  };
  const Case cases[] = {
      {Scheme::k1965, "343.441.254", Scheme::k2000, 1000, true},
      {Scheme::k1965, "343.441", Scheme::k2000, 10000, true},
      {Scheme::k1965, "343.441", Scheme::k2000, 10000, false},
      {Scheme::k2000, "6.218.22", Scheme::k1965, 10000, true},
      {Scheme::k2000, "6.218.22.12.4", Scheme::k1965, 1000, true},
      // 22.5 E, the edge of zones 7 and 8, runs through this 1:50 000 sheet of zone 1.
      {Scheme::k1965, "156.1", Scheme::k2000, 10000, true},
      {Scheme::k2000, "7.209.22", Scheme::k1992, 10000, true},
      {Scheme::k1992, "N-34-130-D-d", Scheme::k2000, 5000, true},
      {Scheme::k1992, "M-34-87-C", Scheme::k1965, 10000, true},
  };
  for (const Case& c : cases) {
    IndexRequest request = Request(c.to, c.scale);
    request.options.refine1965 = c.refine;
    const auto items = Overlap(SheetOrThrow(c.from, c.designation), request, 0);
    ASSERT_FALSE(items.empty()) << c.designation;
    EXPECT_NEAR(Sum(items), 1, kShareSum) << c.designation << " -> 1:" << c.scale;
    std::set<std::string> names;
    for (const auto& item : items) {
      EXPECT_GT(item.share, 0);
      EXPECT_LE(item.share, 1 + 1e-12);
      names.insert(item.sheet.designation);
    }
    EXPECT_EQ(names.size(), items.size()) << c.designation << ": duplicates";
    for (std::size_t i = 1; i < items.size(); ++i) EXPECT_GE(items[i - 1].share, items[i].share);
  }
}

TEST(Overlap, ZoneEdgeSheetMeetsBothZones) {
  const auto items =
      Overlap(SheetOrThrow(Scheme::k1965, "156.1"), Request(Scheme::k2000, 10000), 0);
  std::set<int> zones;
  for (const auto& item : items) zones.insert(item.sheet.zone);
  EXPECT_EQ(zones, (std::set<int>{7, 8}));
}

TEST(Overlap, MinShareLeavesOutTheSmallOnes) {
  const Sheet s = SheetOrThrow(Scheme::k1965, "343.441.254");
  const auto all = Overlap(s, Request(Scheme::k2000, 500), 0);
  const auto big = Overlap(s, Request(Scheme::k2000, 500), 0.05);
  ASSERT_LT(big.size(), all.size());
  for (const auto& item : big) EXPECT_GE(item.share, 0.05);
  std::size_t atLeast = 0;
  for (const auto& item : all) atLeast += item.share >= 0.05;
  EXPECT_EQ(big.size(), atLeast);
}

TEST(Overlap, BadTargetScale) {
  EXPECT_THROW(Overlap(SheetOrThrow(Scheme::k1965, "343.441"), Request(Scheme::k2000, 50000), 0),
               Error);
}

}  // namespace
}  // namespace gis
