// The rules every front end takes from the operations layer.
#include <cmath>
#include <optional>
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

// ---------------------------------------------------------------- 1965 zone of a point

// Towns given in WGS84 (their centres), the zones whose EPSG areas of use hold
// them (projinfo EPSG:3120, 2172-2175: zone 1 south of 52°20'N and east of
// 18°E; 2 north of 51°20'N and east of 19°E; 3 north of 52°10'N and west of
// 20°E; 4 south of 53°20'N and west of 19°05'E; 5 between 49°20'N and 51°20'N,
// 18°20'E and 19°40'E), and the zone of the nearest origin.
struct TownZone {
  const char* town;
  double latitude, longitude;
  std::int32_t zone, alternative;
  const char* sheet;  // 1:10 000; "" where the refined conversion is refused
  const char* source;
};
const TownZone kTownZones[] = {
    {"Warszawa", 52.2297, 21.0122, 2, 1, "263.344",
     "areas 1 and 2; origin of 2 at 92 km, of 1 at 179 km; GUGiK's index of topographic maps: "
     "263.344"},
    {"Katowice", 50.2597, 19.0211, 5, 1, "531.241",
     "areas 1, 4 and 5; zone 5's meridian passes the town"},
    {"Gdańsk", 54.3520, 18.6466, 3, 0, "315.341", "area 3 alone (west of 19°E for zone 2)"},
    {"Toruń", 53.0138, 18.5984, 3, 4, "355.321",
     "areas 3 and 4; origin of 3 at 124 km, of 4 at 199"},
    {"Bydgoszcz", 53.1235, 18.0084, 3, 4, "354.241", "areas 3 and 4; origin of 3 at 84 km"},
    {"Grudziądz", 53.4837, 18.7536, 3, 0, "345.231", "area 3 alone (north of 53°20'N for zone 4)"},
    {"Terespol", 52.0747, 23.6167, 2, 1, "276.134", "areas 1 and 2; origin of 2 nearer"},
    {"Janów Podlaski", 52.1896, 23.1796, 2, 1, "275.212", "areas 1 and 2; origin of 2 nearer"},
    {"Biała Podlaska", 52.0324, 23.1165, 2, 1, "275.412", "areas 1 and 2; origin of 2 nearer"},
    {"Kodeń", 51.6237, 23.5944, 1, 2, "127.134", "areas 1 and 2; origin of 1 nearer"},
    {"Kutno", 52.2304, 19.3572, 2, 1, "261.434", "areas 1, 2 and 3; origin of 2 nearer"},
    {"Krośniewice", 52.2497, 19.1667, 2, 3, "261.344", "areas 1, 2 and 3; origin of 2 nearest"},
    {"Wieruszów", 51.2943, 18.1554, 4, 1, "454.142", "areas 1 and 4 (west of 18°20'E for 5)"},
    {"Zosin", 50.8700, 24.1400, 1, 0, "", "area 1 alone, 218 km from its origin"},
};

TEST(Zone1965OfPoint, TownsTakeTheZoneOfTheirAreaOfUseAndTheNearerOrigin) {
  const ops::System wgs84 = ops::ParseSystem("wgs84");
  for (const TownZone& town : kTownZones) {
    SCOPED_TRACE(std::string(town.town) + ": " + town.source);
    const ops::Zone1965Choice choice = ops::Zone1965OfPoint(wgs84, {town.latitude, town.longitude});
    EXPECT_EQ(choice.zone, town.zone);
    EXPECT_EQ(choice.alternative, town.alternative);
    EXPECT_EQ(choice.basis, ops::ZoneBasis::kAreaOfUse);
    const std::string sheet = town.sheet;
    EXPECT_EQ(choice.reason.empty(), !sheet.empty()) << choice.reason;
    ops::DesignationRequest request;
    request.scale = 10000;
    request.source = wgs84;
    const ops::Designation found =
        ops::PointDesignation(request).Of({town.latitude, town.longitude});
    EXPECT_EQ(found.designation, sheet) << found.reason;
    EXPECT_EQ(found.zone, town.zone);
    EXPECT_EQ(found.alternative_zone, town.alternative);
    // The same point in the 1992 plane: the same zone.
    const Result plane = Transform("wgs84", "1992", town.latitude, town.longitude);
    EXPECT_EQ(ops::Zone1965OfPoint(ops::ParseSystem("1992"), {plane.a, plane.b}).zone, town.zone);
  }
  // Warsaw as the issue gives it, in the 1992 plane.
  EXPECT_EQ(SheetOf(ops::Scheme::k1965, 10000, {487000, 639000}, "1992"), "263.344");
  // Beyond the refinement's area the zone stays; the conversion alone fails,
  // and goes without refinement.
  const ops::Zone1965Choice zosin = ops::Zone1965OfPoint(wgs84, {50.87, 24.14});
  EXPECT_NE(zosin.reason.find("215 km"), std::string::npos) << zosin.reason;
  EXPECT_TRUE(std::isnan(zosin.point.a));
  ops::TransformSettings unrefined;
  unrefined.refine1965 = false;
  const ops::Zone1965Choice rigorous = ops::Zone1965OfPoint(wgs84, {50.87, 24.14}, unrefined);
  EXPECT_EQ(rigorous.zone, 1);
  EXPECT_EQ(rigorous.reason, "");
  EXPECT_TRUE(std::isfinite(rigorous.point.a));
}

TEST(Zone1965OfPoint, TheTablesAreEpsgsAreasAndTheOrigins) {
  // The areas' numbers against their own texts: each bound that a text's
  // line draws is that line rounded outwards to 0.01° (EPSG's bounding boxes);
  // the others (0 here) are Poland's border, as zone 5's south at 49.39°.
  const double lines[5][4] = {{0, 18, 52 + 20 / 60.0, 0},
                              {51 + 20 / 60.0, 19, 0, 0},
                              {52 + 10 / 60.0, 0, 0, 20},
                              {0, 0, 53 + 20 / 60.0, 19 + 5 / 60.0},
                              {0, 18 + 20 / 60.0, 51 + 20 / 60.0, 19 + 40 / 60.0}};
  for (std::int32_t zone = 1; zone <= 5; ++zone) {
    const ops::ZoneAreaOfUse& area = ops::Zone1965AreaOfUse(zone);
    const double* line = lines[zone - 1];
    if (line[0] != 0) {
      EXPECT_TRUE(area.south <= line[0] && area.south > line[0] - 0.01) << zone;
    }
    if (line[1] != 0) {
      EXPECT_TRUE(area.west <= line[1] && area.west > line[1] - 0.01) << zone;
    }
    if (line[2] != 0) {
      EXPECT_TRUE(area.north >= line[2] && area.north < line[2] + 0.01) << zone;
    }
    if (line[3] != 0) {
      EXPECT_TRUE(area.east >= line[3] && area.east < line[3] + 0.01) << zone;
    }
    EXPECT_NE(std::string(area.text).find("Poland"), std::string::npos);
  }
  // Zones 1-4: the origin (latitude and longitude of EPSG's definitions)
  // comes to the origin's coordinates; zone 5: its point of 50°20' N on the
  // central meridian 18°57'30" E, both on Krasovsky's ellipsoid.
  const double origins[5][2] = {{50.625, 21 + 5 / 60.0},
                                {53.0019444444444, 21.5027777777778},
                                {53.5833333333333, 17.0083333333333},
                                {51.6708333333333, 16.6722222222222},
                                {50 + 20 / 60.0, 18 + 57.5 / 60}};
  ops::TransformSettings unrefined;
  unrefined.refine1965 = false;
  for (std::int32_t zone = 1; zone <= 5; ++zone) {
    const Result p = Transform("krasovsky", "1965:" + std::to_string(zone), origins[zone - 1][0],
                               origins[zone - 1][1], std::nan(""), unrefined);
    const Point origin = ops::Zone1965Origin(zone);
    EXPECT_NEAR(p.a, origin.a, 0.5) << zone;
    EXPECT_NEAR(p.b, origin.b, 0.5) << zone;
  }
  EXPECT_THROW(ops::Zone1965AreaOfUse(0), ops::Error);
  EXPECT_THROW(ops::Zone1965Origin(6), ops::Error);
}

// Over random points of Poland's surroundings: the chosen zone's area holds
// the point whenever any area does, its origin is the nearest of those, the
// alternative's area holds it too, and the choice is the same with and
// without refinement and from the 1992 plane.
TEST(Zone1965OfPoint, ThePropertiesOfTheRuleHoldOverRandomPoints) {
  std::mt19937_64 random(1965);
  std::uniform_real_distribution<double> latitude(48.5, 55.2), longitude(13.8, 24.6);
  const ops::System wgs84 = ops::ParseSystem("wgs84");
  const ops::System plane1992 = ops::ParseSystem("1992");
  ops::TransformSettings unrefined;
  unrefined.refine1965 = false;
  const auto holds = [](std::int32_t zone, double lat, double lon) {
    const ops::ZoneAreaOfUse& area = ops::Zone1965AreaOfUse(zone);
    return lat >= area.south && lat <= area.north && lon >= area.west && lon <= area.east;
  };
  const auto distance = [&](std::int32_t zone, double lat, double lon) {
    const Result p =
        Transform("wgs84", "1965:" + std::to_string(zone), lat, lon, std::nan(""), unrefined);
    const Point origin = ops::Zone1965Origin(zone);
    return std::hypot(p.a - origin.a, p.b - origin.b);
  };
  int twoZones = 0;
  for (int i = 0; i < 400; ++i) {
    const double lat = latitude(random), lon = longitude(random);
    SCOPED_TRACE(std::to_string(lat) + " " + std::to_string(lon));
    const ops::Zone1965Choice choice = ops::Zone1965OfPoint(wgs84, {lat, lon});
    bool any = false;
    for (std::int32_t zone = 1; zone <= 5; ++zone) any |= holds(zone, lat, lon);
    if (!any) {
      EXPECT_NE(choice.basis, ops::ZoneBasis::kAreaOfUse);
      EXPECT_EQ(choice.alternative, 0);
      continue;
    }
    ASSERT_EQ(choice.basis, ops::ZoneBasis::kAreaOfUse);
    EXPECT_TRUE(holds(choice.zone, lat, lon));
    const double chosen = distance(choice.zone, lat, lon);
    for (std::int32_t zone = 1; zone <= 5; ++zone) {
      if (zone != choice.zone && holds(zone, lat, lon)) {
        EXPECT_LE(chosen, distance(zone, lat, lon)) << zone;
      }
    }
    if (choice.alternative != 0) {
      ++twoZones;
      EXPECT_TRUE(holds(choice.alternative, lat, lon));
      EXPECT_NE(choice.alternative, choice.zone);
    }
    EXPECT_EQ(ops::Zone1965OfPoint(wgs84, {lat, lon}, unrefined).zone, choice.zone);
    const Result p = Transform("wgs84", "1992", lat, lon);
    EXPECT_EQ(ops::Zone1965OfPoint(plane1992, {p.a, p.b}).zone, choice.zone);
  }
  EXPECT_GT(twoZones, 0);
}

// Numbers of a 1965 zone keep the rule of the coordinates: the first
// accepting zone whose grid holds them, given as plain numbers or in a zone.
TEST(Zone1965OfPoint, NumbersOfAZoneSayWhichZone) {
  const struct {
    Point point;
    std::int32_t zone;
  } cases[] = {
      {{5720409.362, 4571235.870}, 2},  // central Warsaw in zone 2
      {{5650000, 4600000}, 1},          // both grids: the lower zone
      {{5965251, 3511601}, 3},
      {{0, 0}, 0},
  };
  for (const auto& c : cases) {
    const ops::Zone1965Choice choice = ops::Zone1965OfPoint(std::nullopt, c.point);
    EXPECT_EQ(choice.zone, c.zone) << c.point.a;
    EXPECT_EQ(choice.alternative, 0);
    EXPECT_EQ(choice.basis, c.zone == 0 ? ops::ZoneBasis::kNone : ops::ZoneBasis::kNumbers);
  }
  EXPECT_EQ(ops::Zone1965OfPoint(ops::ParseSystem("1965:3"), {5965251, 3511601}).zone, 3);
  // Not a number, or nowhere near: no zone.
  EXPECT_EQ(ops::Zone1965OfPoint(ops::ParseSystem("wgs84"), {std::nan(""), 21}).zone, 0);
  EXPECT_EQ(ops::Zone1965OfPoint(ops::ParseSystem("wgs84"), {0, 0}).zone, 0);
  // Outside every area but near Poland (the Baltic north of Łeba): the
  // nearest accepting origin, without an alternative.
  const ops::Zone1965Choice sea = ops::Zone1965OfPoint(ops::ParseSystem("wgs84"), {55.2, 17.5});
  EXPECT_EQ(sea.zone, 3);
  EXPECT_EQ(sea.basis, ops::ZoneBasis::kNearestOrigin);
  EXPECT_EQ(sea.alternative, 0);
}

// Beyond the refinement's area: refused by default; asked for, the rigorous
// projection with its own status, the same numbers as without refinement,
// while points inside keep the refined result; in both directions, in place.
TEST(Transformation, BeyondTheRefinementTheProjectionOnlyWhenAsked) {
  ops::TransformSettings projection, unrefined;
  projection.beyondRefinement = ops::BeyondRefinement::kProjection;
  unrefined.refine1965 = false;
  const struct {
    const char* from;
    const char* to;
    Point beyond, inside;
  } cases[] = {
      {"wgs84", "1965:1", {50.87, 24.14}, {50.5, 21.0}},  // Zosin, 218 km out
      {"1965:1", "1992", {5498724.349, 4852212.204}, {5453132.545, 4631212.749}},
      {"1965:1", "wgs84", {5467000 + 150000, 4637000 + 160000}, {5467000, 4637000}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
    EXPECT_EQ(Transform(c.from, c.to, c.beyond.a, c.beyond.b).status, Status::kRefinementArea);
    const Result far = Transform(c.from, c.to, c.beyond.a, c.beyond.b, std::nan(""), projection);
    const Result rigorous =
        Transform(c.from, c.to, c.beyond.a, c.beyond.b, std::nan(""), unrefined);
    ASSERT_EQ(rigorous.status, Status::kOk);
    EXPECT_EQ(far.status, Status::kUnrefinedBeyond);
    EXPECT_TRUE(ops::HasResult(far.status));
    EXPECT_EQ(far.a, rigorous.a);
    EXPECT_EQ(far.b, rigorous.b);
    const Result near = Transform(c.from, c.to, c.inside.a, c.inside.b, std::nan(""), projection);
    const Result refined = Transform(c.from, c.to, c.inside.a, c.inside.b);
    EXPECT_EQ(near.status, Status::kOk);
    EXPECT_EQ(near.a, refined.a);
    EXPECT_EQ(near.b, refined.b);
    // Both in one call, the outputs written over the inputs.
    double a[] = {c.beyond.a, c.inside.a, std::nan("")}, b[] = {c.beyond.b, c.inside.b, 1};
    double h[] = {std::nan(""), std::nan(""), std::nan("")};
    Status status[3];
    ops::PointTransformation(ops::ParseSystem(c.from), ops::ParseSystem(c.to), projection)
        .Run(3, a, b, h, a, b, h, status);
    EXPECT_EQ(status[0], Status::kUnrefinedBeyond);
    EXPECT_EQ(a[0], rigorous.a);
    EXPECT_EQ(status[1], Status::kOk);
    EXPECT_EQ(a[1], refined.a);
    EXPECT_FALSE(ops::HasResult(status[2]));
    EXPECT_TRUE(std::isnan(a[2]));
  }
  // Its text says the accuracy; every status has one.
  EXPECT_NE(std::string(ops::StatusText(Status::kUnrefinedBeyond)).find("0,1 m"),
            std::string::npos);
  EXPECT_EQ(ops::StatusTexts().back().first, Status::kUnrefinedBeyond);
}

}  // namespace
