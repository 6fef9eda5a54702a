// The rules every front end takes from the operations layer.
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "operations/designation.h"
#include "operations/sheets.h"
#include "operations/systems.h"
#include "operations/transformation.h"

namespace {

using ops::Point;
using ops::Status;

struct Result {
  double a = 0, b = 0, h = 0;
  Status status = Status::kOk;
};

Result Transform(const std::string& from, const std::string& to, double a, double b,
                 double h = std::nan(""), ops::TransformSettings settings = {}) {
  const ops::PointTransformation t(ops::ParseSystem(from), ops::ParseSystem(to), settings);
  Result r;
  t.Run(1, &a, &b, &h, &r.a, &r.b, &r.h, &r.status);
  return r;
}

// ---------------------------------------------------------------- systems

TEST(Systems, NamesAndCodesNameTheSameSystems) {
  const std::vector<std::pair<const char*, const char*>> same{
      {"wgs84", "EPSG:4326"},   {"wgs84-xyz", "4978"},   {"krasovsky", "4179"},
      {"1965:1", "3120"},       {"1965:4", "epsg:2174"}, {"1992", "2180"},
      {"2000:7", "2178"},       {"2000:21", "2000:7"},   {"1942-3:21", "3331"},
      {"1942:15", "1942-6:15"}, {"1942-6:21", "3334"},   {"LOCAL", "local"}};
  for (const auto& [a, b] : same) {
    EXPECT_EQ(ops::ParseSystem(a), ops::ParseSystem(b)) << a << " " << b;
    EXPECT_EQ(ops::ParseSystem(ops::SystemName(ops::ParseSystem(a))), ops::ParseSystem(a)) << a;
  }
}

TEST(Systems, UnknownAndRetiredNamesAreRefusedInPolish) {
  for (const char* name : {"1993", "", "2000:9", "1965:6", "1942:18", "1942:24", "EPSG:"}) {
    try {
      ops::ParseSystem(name);
      ADD_FAILURE() << name;
    } catch (const ops::Error& error) {
      EXPECT_NE(std::string(error.what()).find("układ"), std::string::npos) << error.what();
    }
  }
}

// ---------------------------------------------------------------- transformation

TEST(Transformation, ASystemIntoItselfChangesNothing) {
  const std::vector<std::pair<const char*, Point>> cases{
      {"1992", {487000, 639000}},       {"2000:6", {5890000, 6430000}},
      {"1965:3", {5965251, 3511601}},   {"1942-3:21", {5800000, 7500000}},
      {"wgs84", {52.2297, 21.0122}},    {"krasovsky", {52.5, 19.5}},
      {"local", {12345.678, 9876.543}}, {"wgs84-xyz", {3675038.99, 1410715.29}}};
  for (const auto& [name, p] : cases) {
    for (const zazozo::Engine engine : {zazozo::Engine::Extended, zazozo::Engine::Double}) {
      ops::TransformSettings settings;
      settings.engine = engine;
      const Result r = Transform(name, name, p.a, p.b, 123.4, settings);
      EXPECT_EQ(r.status, Status::kOk) << name;
      EXPECT_EQ(r.a, p.a) << name;
      EXPECT_EQ(r.b, p.b) << name;
      EXPECT_EQ(r.h, 123.4) << name;
    }
  }
  // Geodetic angles beyond the Earth's range are refused even so.
  EXPECT_EQ(Transform("wgs84", "wgs84", 91, 21).status, Status::kGeodeticRange);
  // A 2000 point given in another zone than the system named is no point of it.
  EXPECT_EQ(Transform("2000:6", "2000:6", 5890000, 7430000).status, Status::kWrongZone2000);
}

// A plane height is one height whichever way it goes.
TEST(Transformation, HeightsAreTheSameOnEveryPath) {
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> lat(49.5, 54.5), lon(14.5, 23.5), height(-10, 1500);
  for (int i = 0; i < 200; ++i) {
    const Result start = Transform("wgs84", "1965:2", lat(random), lon(random), height(random));
    if (start.status != Status::kOk) continue;
    const Result direct = Transform("1965:2", "wgs84", start.a, start.b, start.h);
    const Result via1992 = Transform("1965:2", "1992", start.a, start.b, start.h);
    const Result on = Transform("1992", "wgs84", via1992.a, via1992.b, via1992.h);
    ASSERT_EQ(direct.status, Status::kOk);
    EXPECT_EQ(direct.h, start.h);
    EXPECT_EQ(on.h, start.h);
    // Into krasovsky: directly, and through wgs84, the same height.
    const Result krasovsky = Transform("1965:2", "krasovsky", start.a, start.b, start.h);
    const Result through = Transform("wgs84", "krasovsky", direct.a, direct.b, direct.h);
    EXPECT_NEAR(krasovsky.h, through.h, 0.002);
    // Into geocentric coordinates: as through wgs84.
    const Result xyz = Transform("1965:2", "wgs84-xyz", start.a, start.b, start.h);
    const Result xyzThrough = Transform("wgs84", "wgs84-xyz", direct.a, direct.b, direct.h);
    EXPECT_NEAR(xyz.a, xyzThrough.a, 1e-6);
    EXPECT_NEAR(xyz.b, xyzThrough.b, 1e-6);
    EXPECT_NEAR(xyz.h, xyzThrough.h, 1e-6);
  }
  // Without a height a plane point gets none in a geodetic system.
  EXPECT_TRUE(std::isnan(Transform("1965:2", "wgs84", 5720409.362, 4571235.870).h));
}

// WGS84 geodetic to geocentric: the closed formula on one datum.
TEST(Transformation, Wgs84GeocentricIsExact) {
  for (const double h : {0.0, 150.0, 1000.0, 2500.0}) {
    const Result xyz = Transform("wgs84", "wgs84-xyz", 52.0, 21.0, h);
    const long double a = 6378137.0L, f = 0.003352810664331551L, e2 = 2 * f - f * f;
    const long double B = 52.0L / 57.295779513082320876798154814105L;
    const long double L = 21.0L / 57.295779513082320876798154814105L;
    const long double N = a / std::sqrt(1 - e2 * std::sin(B) * std::sin(B));
    EXPECT_NEAR(xyz.a, (N + h) * std::cos(B) * std::cos(L), 1e-6) << h;
    EXPECT_NEAR(xyz.b, (N + h) * std::cos(B) * std::sin(L), 1e-6) << h;
    EXPECT_NEAR(xyz.h, ((1 - e2) * N + h) * std::sin(B), 1e-6) << h;
  }
}

// The double engine runs on every path (geodetic targets, any refinement)
// and agrees with the reference within 1 µm and 1e-11°.
TEST(Transformation, DoubleEngineOnEveryPath) {
  const std::vector<std::pair<const char*, Point>> sources{
      {"1965:3", {5965251, 3511601}}, {"1992", {487000, 639000}}, {"2000:7", {5800000, 7500000}}};
  for (const auto& [from, p] : sources) {
    for (const char* to : {"wgs84", "krasovsky", "1965:3", "1942-3:18", "local", "2000:6"}) {
      for (const std::optional<bool> refine :
           {std::optional<bool>(), std::optional<bool>(false), std::optional<bool>(true)}) {
        ops::TransformSettings reference, fast;
        reference.refine1965 = fast.refine1965 = refine;
        fast.engine = zazozo::Engine::Double;
        const Result r = Transform(from, to, p.a, p.b, 100, reference);
        const Result d = Transform(from, to, p.a, p.b, 100, fast);
        ASSERT_EQ(r.status, d.status) << from << " " << to;
        if (r.status != Status::kOk) continue;
        const bool geodetic = std::string(to) == "wgs84" || std::string(to) == "krasovsky";
        EXPECT_NEAR(r.a, d.a, geodetic ? 1e-11 : 1e-6) << from << " " << to;
        EXPECT_NEAR(r.b, d.b, geodetic ? 1e-11 : 1e-6) << from << " " << to;
        EXPECT_NEAR(r.h, d.h, 1e-6) << from << " " << to;
      }
    }
  }
}

// Longitudes come back within -180..180, west negative, on every path that
// ends in degrees, by true half and full turns (the geodetic library's
// historical quarter turn, 2.7e-8 rad short of pi/2, would leave them up to
// 1.1e-7 rad off beyond 0..90 E); a round trip closes as it does in Poland.
TEST(Transformation, WesternLongitudesStayWestern) {
  struct Case {
    const char* from;
    const char* to;
    double lat, lon, h;
  };
  const Case cases[] = {
      {"wgs84", "krasovsky", 52, -74, 0},    {"krasovsky", "wgs84", 52, -74, 0},
      {"wgs84", "krasovsky", 40, -179.9, 0}, {"wgs84", "krasovsky", 40, 179.9, 0},
      {"wgs84", "krasovsky", -33, -70.5, 0}, {"krasovsky", "wgs84", 10, -0.0001, 0},
      {"wgs84", "wgs84-xyz", 45, -120, 100}, {"wgs84", "wgs84-xyz", -10, -90.5, 0},
  };
  for (const Case& c : cases) {
    const Result there = Transform(c.from, c.to, c.lat, c.lon, c.h);
    ASSERT_EQ(there.status, Status::kOk) << c.from << " " << c.lon;
    const Result back = Transform(c.to, c.from, there.a, there.b, there.h);
    ASSERT_EQ(back.status, Status::kOk) << c.to << " " << c.lon;
    EXPECT_NEAR(back.b, c.lon, 1e-8) << c.from << " -> " << c.to << " and back " << c.lon;
    if (std::string(c.to) != "wgs84-xyz") {
      EXPECT_GE(there.b, -180.0);
      EXPECT_LE(there.b, 180.0);
      EXPECT_NEAR(there.b, c.lon, 0.01) << c.from << " -> " << c.to << " " << c.lon;
    }
  }
}

TEST(Transformation, OneReasonPerFailedPoint) {
  const Result far = Transform("1965:1", "2000", 5640000, 4352000);
  EXPECT_EQ(far.status, Status::kRefinementArea);
  const ops::PointTransformation t(ops::ParseSystem("1965:1"), ops::ParseSystem("2000"));
  EXPECT_NE(t.Reason(Status::kRefinementArea).find("strefy 1 układu 1965"), std::string::npos);
  EXPECT_TRUE(std::isnan(far.a) && std::isnan(far.b) && std::isnan(far.h));
  EXPECT_EQ(Transform("wgs84", "1992", 52.1, 40).status, Status::kOutsideArea);
  for (const auto& [status, text] : ops::StatusTexts()) {
    if (status == Status::kOk) continue;
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(text.find("wspolrzedne"), std::string::npos) << text;
    EXPECT_EQ(text.find("Bledny"), std::string::npos) << text;
  }
}

// ---------------------------------------------------------------- designations

std::string SheetOf(ops::Scheme scheme, std::int32_t scale, Point p,
                    std::optional<std::string> source = std::nullopt, std::int32_t zone = 0) {
  ops::DesignationRequest request;
  request.scheme = scheme;
  request.scale = scale;
  request.zone = zone;
  if (source) request.source = ops::ParseSystem(*source);
  const ops::Designation d = ops::PointDesignation(request).Of(p);
  return d.designation.empty() ? "refused: " + d.reason : d.designation;
}

TEST(Designation, ASourceThatIsTheSchemesPlaneChangesNothing) {
  using ops::Scheme;
  EXPECT_EQ(SheetOf(Scheme::k1992, 50000, {487000, 639000}, "1992"),
            SheetOf(Scheme::k1992, 50000, {487000, 639000}));
  EXPECT_EQ(SheetOf(Scheme::k1992, 50000, {487000, 639000}, "1992"), "N-34-139-A");
  // On a grid line: the sheet the scheme gives it, with or without the source.
  EXPECT_EQ(SheetOf(Scheme::k2000, 10000, {5890000, 6430000}), "6.193.12");
  EXPECT_EQ(SheetOf(Scheme::k2000, 10000, {5890000, 6430000}, "2000:6"), "6.193.12");
  EXPECT_EQ(SheetOf(Scheme::k2000, 10000, {5890000, 6430000}, "2000"), "6.193.12");
  EXPECT_EQ(SheetOf(Scheme::k1965, 500, {5965251, 3511601}, "1965:3"), "343.441.254.2");
  EXPECT_EQ(SheetOf(Scheme::k1965, 500, {5965251, 3511601}, "1965:3", 3), "343.441.254.2");
  EXPECT_EQ(SheetOf(Scheme::k1965, 500, {5965251, 3511601}), "343.441.254.2");
}

TEST(Designation, ScalesTheSchemeLacksAreRefused) {
  using ops::Scheme;
  const std::vector<std::pair<Scheme, std::int32_t>> refused{
      {Scheme::k1965, 300},  {Scheme::k1965, 1000000000}, {Scheme::k2000, 25000},
      {Scheme::k1992, 2000}, {Scheme::k1965, 0},          {Scheme::k2000, -500}};
  for (const auto& [scheme, scale] : refused) {
    ops::DesignationRequest request;
    request.scheme = scheme;
    request.scale = scale;
    EXPECT_THROW(ops::PointDesignation{request}, ops::Error) << scale;
  }
}

TEST(Designation, ThreeDegreeStripsAreSourcesLikeAnyOther) {
  // A point of zone 3 of the 1965 system given in the 1942 3° strip at 18°.
  const Result strip = Transform("1965:3", "1942-3:18", 5965251, 3511601);
  ASSERT_EQ(strip.status, Status::kOk);
  EXPECT_EQ(SheetOf(ops::Scheme::k1965, 500, {strip.a, strip.b}, "1942-3:18"),
            SheetOf(ops::Scheme::k1965, 500, {5965251, 3511601}));
}

TEST(Sheets, DesignationsOffTheGridAreRefused) {
  for (const char* designation : {"6.177.99", "7.209.84", "343.", "6.177.99.25.4"}) {
    EXPECT_FALSE(ops::DecodeSheet(ops::RecogniseScheme(designation).value_or(ops::Scheme::k2000),
                                  designation)
                     .ok)
        << designation;
  }
}

TEST(Records, OneSetOfFieldsForEveryScheme) {
  const auto fields = ops::SheetRecordFields();
  ASSERT_EQ(std::string(fields[2].name), "strefa");
  const auto r1992 = ops::SheetRecord(ops::SheetOrThrow(ops::Scheme::k1992, "M-34-87-C-b-1-1"));
  EXPECT_EQ(r1992[2].kind, ops::FieldValue::Kind::kNull);
  EXPECT_NEAR(r1992[4].real, 49.479166667, 1e-9);  // south, in degrees
  const auto r2000 = ops::SheetRecord(ops::SheetOrThrow(ops::Scheme::k2000, "7.209.22"));
  EXPECT_EQ(r2000[2].integer, 7);
  EXPECT_EQ(r2000[0].text, "7.209.22");
  EXPECT_EQ(r2000.size(), fields.size());
}

}  // namespace
