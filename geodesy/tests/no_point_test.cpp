// Finite inputs whose result is no point at all: a northing past the pole in
// the inverse 1942 projection, a 1965 inverse that comes out beyond a pole or
// not finite, a 1965 forward that leaves the range of double. Each is refused
// with "Przeliczenie niemożliwe (punkt spoza strefy?)" and writes nothing,
// alone and in a batch, instead of handing on an absurd angle as a result;
// points short of these limits, however far outside the working areas, keep
// their results.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "geodesy/messages.h"
#include "geodesy/tests/recorded_messages.h"
#include "geodesy/zazozo.h"
#include "geodesy/zazozo_batch.h"

namespace zazozo {
namespace {

using testing::kRadiansPerDegree;
using testing::RecordedMessages;

constexpr char kConversionMessage[] = "Przeliczenie niemożliwe (punkt spoza strefy?)";
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
// What the outputs hold before each call; a refused call leaves it there.
constexpr double kUnwritten = -12345.5;
constexpr double kQuarterTurn = 90 * kRadiansPerDegree;

bool IsLatitude(double B) {
  return std::fabs(B) <= kQuarterTurn;
}

struct InverseCase {
  double L0, x, y;
};

// The meridian arc to the pole by the inverse's own coefficients is
// 10 002 137.50 m (6367558.49686 pi / 2): beyond it the foot point lies past
// the pole. Short of it a far easting can still push the latitude past 90
// degrees. Cases found by fuzzing (x 1e8 gave 899.48 in packed D.MMSS, x
// 5.49e303 a latitude of 4.9e298 degrees), and the limits by hand.
TEST(NoPoint, GaussKrugerInverseRefusesWhatLiesBeyondThePole) {
  const InverseCase refused[] = {
      {21, 1e8, 4500000},    {21, -1e8, 4500000},     {21, 5.49e303, 4500000},
      {21, -1e300, 4500000}, {21, 10002138, 4500000}, {21, -10002138, 4500000},
      {21, 9.9e6, 5500000},  {21, 9e6, 7500000},      {15, 8e6, 8500000},
  };
  for (const InverseCase& c : refused) {
    SCOPED_TRACE(::testing::Message() << c.L0 << " " << c.x << " " << c.y);
    RecordedMessages messages;
    double B = kUnwritten, L = kUnwritten;
    GaussKrugerToKrasovsky(c.L0, c.x, c.y, B, L);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{kConversionMessage});
    EXPECT_EQ(B, kUnwritten);
    EXPECT_EQ(L, kUnwritten);
  }
  // Up to the pole on the central meridian, and far eastings that stay short
  // of the pole (absurd 1942 points, as before): results, no message.
  const InverseCase kept[] = {
      {21, 10002137, 4500000}, {21, -10002137, 4500000}, {21, 9e6, 6500000}, {21, 8e6, 7500000}};
  for (const InverseCase& c : kept) {
    SCOPED_TRACE(::testing::Message() << c.L0 << " " << c.x << " " << c.y);
    RecordedMessages messages;
    double B = kUnwritten, L = kUnwritten;
    GaussKrugerToKrasovsky(c.L0, c.x, c.y, B, L);
    EXPECT_TRUE(messages.texts().empty());
    EXPECT_TRUE(IsLatitude(B)) << B;
    EXPECT_TRUE(std::isfinite(L));
  }
}

struct Zone1965InverseCase {
  std::int32_t zone;
  double X, Y;
  bool refine;
};

// Far outside a zone the inverse polynomials, and sooner their refinement,
// give angles that are no latitude (zone 1 refined: X 5645350, Y 5067575,
// 466 km from the origin, gave 95.59 degrees; X 6467000, Y 4637000 gave
// 1.5e29 degrees; found by fuzzing). The kept rows, by hand, are as far out
// and still give a latitude: no working-area limit refuses them.
TEST(NoPoint, Zone1965InverseRefusesWhatIsNoLatitude) {
  const Zone1965InverseCase refused[] = {
      {1, 5645350, 5067575, true}, {1, 6467000, 4637000, true}, {1, 10067000, 4637000, false},
      {5, 870000, 987000, true},   {2, 1e20, 4603000, true},    {3, kNaN, 3501000, false},
      {4, 5627000, kInf, true},    {1, 5737000, 4997000, true}, {5, 870000, 957000, true},
  };
  for (const Zone1965InverseCase& c : refused) {
    SCOPED_TRACE(::testing::Message() << c.zone << " " << c.X << " " << c.Y << " " << c.refine);
    RecordedMessages messages;
    double B = kUnwritten, L = kUnwritten;
    KrasovskyFromZone1965(c.zone, B, L, c.X, c.Y, c.refine);
    // With the refinement, zones 1 and 5 refuse such points sooner, where
    // their tables end.
    const bool areaLimit = c.refine && (c.zone == 1 || c.zone == 5);
    EXPECT_EQ(messages.texts(),
              std::vector<std::string>{areaLimit ? kRefinementAreaMessages[c.zone - 1]
                                                 : kConversionMessage});
    EXPECT_EQ(B, kUnwritten);
    EXPECT_EQ(L, kUnwritten);
  }
  const Zone1965InverseCase kept[] = {
      {1, 5737000, 4997000, false},
      {1, 9767000, 4637000, false},
      {5, 870000, 957000, false},
      {4, 6467000, 4637000, true},
  };
  for (const Zone1965InverseCase& c : kept) {
    SCOPED_TRACE(::testing::Message() << c.zone << " " << c.X << " " << c.Y << " " << c.refine);
    RecordedMessages messages;
    double B = kUnwritten, L = kUnwritten;
    KrasovskyFromZone1965(c.zone, B, L, c.X, c.Y, c.refine);
    EXPECT_TRUE(messages.texts().empty());
    EXPECT_TRUE(IsLatitude(B)) << B;
    EXPECT_TRUE(std::isfinite(L));
  }
  // A wrong zone keeps its own message.
  RecordedMessages messages;
  double B = kUnwritten, L = kUnwritten;
  KrasovskyFromZone1965(6, B, L, 1e20, 4603000, true);
  EXPECT_EQ(messages.texts(), std::vector<std::string>{
                                  "Bledny numer strefy. Nalezy podac liczbe z przedzialu (1-5)"});
  EXPECT_EQ(B, kUnwritten);
}

// Angles so far out that the forward polynomials leave the range of double
// (a packed latitude of -1e8 into zone 1 gave an infinity), or that are not
// finite: refused, nothing written.
TEST(NoPoint, Zone1965ForwardRefusesWhatHasNoFiniteResult) {
  struct Case {
    std::int32_t zone;
    double B, L;
    bool refine;
  };
  const Case cases[] = {
      {1, -1e8 * kRadiansPerDegree, 0.37, true},
      {1, 1e100, 0.37, false},
      {3, kNaN, 0.3, false},
      {5, 0.88, kInf, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.zone << " " << c.B << " " << c.L << " " << c.refine);
    RecordedMessages messages;
    double X = kUnwritten, Y = kUnwritten;
    Zone1965FromKrasovsky(c.zone, X, Y, c.B, c.L, c.refine);
    // A latitude of -1e8 degrees gives finite zone coordinates far outside
    // zone 1, where its refinement tables end.
    const bool areaLimit = c.zone == 1 && c.refine;
    EXPECT_EQ(messages.texts(), std::vector<std::string>{areaLimit ? kRefinementAreaMessages[0]
                                                                   : kConversionMessage});
    EXPECT_EQ(X, kUnwritten);
    EXPECT_EQ(Y, kUnwritten);
  }
}

// Through the router and its batch: the step shows the message, the outputs
// stay finite, and the batch gives the same bits and messages.
TEST(NoPoint, RouterShowsTheMessageAndTheBatchAgrees) {
  struct Case {
    const char* name;
    std::int32_t source, target, zone;
    double in1, in2;
    const char* message;
  };
  // Zone 1's refinement refuses far points where its tables end, and the
  // router refuses a latitude beyond 90 degrees before any step.
  const Case cases[] = {
      {"1942 past the pole to Krasovsky", cs1942, csKrasovskyGeodetic, 1, 1e8, 4500000,
       kConversionMessage},
      {"local 5.49e303 to geocentric", csLocal, csWgs84Geocentric, 1, 5.49e303, 0,
       kConversionMessage},
      {"1965 zone 1 refined 466 km out to Krasovsky", cs1965, csKrasovskyGeodetic, 1, 5645350,
       5067575, kRefinementAreaMessages[0]},
      {"1965 northing 1e20 to geocentric", cs1965, csWgs84Geocentric, 1, 1e20, 4637000,
       kRefinementAreaMessages[0]},
      {"1965 zone to zone 4600 km out", cs1965, cs1965, 1, 10067000, 4637000, kConversionMessage},
      {"Krasovsky latitude -1e8 degrees to 1965", csKrasovskyGeodetic, cs1965, 1, -1e8, 21,
       kGeodeticRangeMessage},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    double out1 = kUnwritten, out2 = kUnwritten, out3 = kUnwritten;
    std::vector<std::string> single;
    {
      RecordedMessages messages;
      TransformCoordinates(c.source, c.target, c.zone, c.in1, c.in2, 100, 21, 0, c.zone, true, out1,
                           out2, out3);
      single = messages.texts();
    }
    ASSERT_FALSE(single.empty());
    EXPECT_EQ(single.front(), c.message);
    EXPECT_TRUE(std::isfinite(out1) && std::isfinite(out2) && std::isfinite(out3));

    double b1 = kUnwritten, b2 = kUnwritten, b3 = kUnwritten;
    const double in3 = 100;
    std::int32_t count = -1;
    RecordedMessages messages;
    TransformCoordinatesBatch(c.source, c.target, c.zone, 1, &c.in1, &c.in2, &in3, 21, 0, c.zone,
                              true, &b1, &b2, &b3, &count);
    EXPECT_EQ(messages.texts(), single);
    EXPECT_EQ(count, static_cast<std::int32_t>(single.size()));
    EXPECT_EQ(b1, out1);
    EXPECT_EQ(b2, out2);
    EXPECT_EQ(b3, out3);
  }
}

}  // namespace
}  // namespace zazozo
