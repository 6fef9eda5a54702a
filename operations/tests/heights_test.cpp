// Height systems in the operations layer: names, one height on every path,
// the horizontal result untouched, round trips, refusals, and the grids'
// files.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "geodesy/zazozo.h"
#include "operations/heights.h"
#include "operations/transformation.h"

namespace {

using ops::Status;

struct Result {
  double a = 0, b = 0, h = 0;
  Status status = Status::kOk;
};

Result Convert(const std::string& from, const std::string& to, double a, double b, double h) {
  const ops::PointTransformation t(ops::ParseCompoundSystem(from), ops::ParseCompoundSystem(to));
  Result r;
  t.Run(1, &a, &b, &h, &r.a, &r.b, &r.h, &r.status);
  return r;
}

// A point of Poland at latitude, longitude in a system (no height).
Result At(const std::string& system, double lat, double lon) {
  return Convert("wgs84", system, lat, lon, std::nan(""));
}

TEST(HeightNames, CompoundNamesAndCodes) {
  const struct {
    const char* name;
    const char* canonical;
  } cases[] = {
      {"2000:7+kron86", "2000:7+kron86"},
      {"EPSG:2180+EPSG:9651", "1992+evrf2007"},
      {"2180+9651", "1992+evrf2007"},
      {"2177+9650", "2000:6+kron86"},
      {"9656", "wgs84+kron86"},
      {"EPSG:9657", "wgs84+evrf2007"},
      {"4979", "wgs84+ellipsoidal"},
      {"9701", "wgs84+ellipsoidal"},
      {"9702", "wgs84"},
      {"9702+9651", "wgs84+evrf2007"},
      {"WGS84+EVRF2007:2021", "wgs84+evrf2007:2021"},
      {"wgs84+evrf2007:2011", "wgs84+evrf2007:2011"},
      {"1965:3+ellipsoidal", "1965:3+ellipsoidal"},
      {"1992+none", "1992+none"},
      {"kron86:2011", ""},  // a height system alone is no system
      {"1965:3", "1965:3"},
      {"wgs84-xyz", "wgs84-xyz"},
  };
  for (const auto& c : cases) {
    const auto found = ops::FindCompoundSystem(c.name);
    if (*c.canonical == '\0') {
      EXPECT_FALSE(found) << c.name;
      continue;
    }
    ASSERT_TRUE(found) << c.name;
    EXPECT_EQ(ops::CompoundSystemName(*found), c.canonical) << c.name;
    EXPECT_EQ(ops::ParseCompoundSystem(ops::CompoundSystemName(*found)), *found) << c.name;
  }
  EXPECT_EQ(ops::HeightEpsgCode(ops::ParseHeightSystem("evrf2007:2011")), 9651);
  EXPECT_EQ(ops::HeightEpsgCode(ops::ParseHeightSystem("kron86")), 9650);
  EXPECT_EQ(ops::HeightEpsgCode(ops::ParseHeightSystem("ellipsoidal")), 0);
}

TEST(HeightNames, WrongNamesAreRefusedInPolish) {
  const struct {
    const char* name;
    const char* part;  // of the message
  } cases[] = {
      {"1992+evrf2000", "nieznany układ wysokości"},
      {"1992+evrf2007:2015", "nieznany układ wysokości"},
      {"1993+kron86", "nieznany układ współrzędnych"},
      {"wgs84-xyz+ellipsoidal", "geocentryczny"},
      {"4978+9651", "geocentryczny"},
      {"1992+", "nieznany układ wysokości"},
  };
  for (const auto& c : cases) {
    try {
      ops::ParseCompoundSystem(c.name);
      ADD_FAILURE() << c.name;
    } catch (const ops::Error& error) {
      EXPECT_NE(std::string(error.what()).find(c.part), std::string::npos) << error.what();
    }
  }
}

TEST(HeightRefusals, PairsThatCannotBe) {
  const struct {
    const char* from;
    const char* to;
    std::optional<ops::HeightSystem> source_height, target_height;
    const char* part;
  } cases[] = {
      {"wgs84-xyz", "1992", ops::HeightSystem{ops::HeightKind::kEvrf2007}, std::nullopt,
       "geocentryczny"},
      {"1992", "wgs84-xyz", std::nullopt, ops::HeightSystem{ops::HeightKind::kEllipsoidal},
       "geocentryczny"},
      {"1992", "wgs84", ops::HeightSystem{ops::HeightKind::kNone},
       ops::HeightSystem{ops::HeightKind::kKron86}, "none"},
      {"1992", "wgs84-xyz", ops::HeightSystem{ops::HeightKind::kNone}, std::nullopt, "none"},
      {"wgs84-xyz", "1992", std::nullopt, ops::HeightSystem{ops::HeightKind::kNone}, "none"},
  };
  for (const auto& c : cases) {
    ops::TransformSettings settings;
    settings.sourceHeight = c.source_height;
    settings.targetHeight = c.target_height;
    try {
      ops::PointTransformation(ops::ParseSystem(c.from), ops::ParseSystem(c.to), settings);
      ADD_FAILURE() << c.from << " -> " << c.to;
    } catch (const ops::Error& error) {
      EXPECT_NE(std::string(error.what()).find(c.part), std::string::npos) << error.what();
    }
  }
}

// Outside each grid, and on a cell with an empty node, a height conversion
// fails with the grid named; a point without a height needs no grid.
TEST(HeightRefusals, OutsideTheGridsAndOnEmptyCells) {
  const struct {
    const char* from;
    const char* to;
    double lat, lon;
    Status status;
    const char* grid;
  } cases[] = {
      {"wgs84+evrf2007:2011", "wgs84+ellipsoidal", 54.95, 18.0, Status::kHeightGridArea,
       "PL-geoid-2011 (PL-EVRF2007-NH)"},
      {"wgs84+kron86", "wgs84+ellipsoidal", 52.0, 14.0, Status::kHeightGridArea,
       "PL-geoid-2011 (PL-KRON86-NH)"},
      {"wgs84+evrf2007", "wgs84+ellipsoidal", 56.1, 18.0, Status::kHeightGridArea,
       "PL-geoid-2021 (PL-EVRF2007-NH)"},
      {"wgs84+ellipsoidal", "wgs84+evrf2007:2021", 47.5, 18.0, Status::kHeightGridArea,
       "PL-geoid-2021"},
      {"wgs84+kron86", "wgs84+evrf2007", 49.005, 24.19, Status::kHeightGridNoData, "PL-geoid-2011"},
      {"wgs84+ellipsoidal", "1992+kron86", 54.87, 14.06, Status::kHeightGridNoData,
       "PL-geoid-2011 (PL-KRON86-NH)"},
      {"wgs84+evrf2007", "wgs84+ellipsoidal", 54.87, 14.06, Status::kOk, ""},  // 2021: values
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
    const ops::PointTransformation t(ops::ParseCompoundSystem(c.from),
                                     ops::ParseCompoundSystem(c.to));
    const Result p = At(ops::SystemName(t.source()), c.lat, c.lon);
    Result r;
    const double h = 100;
    t.Run(1, &p.a, &p.b, &h, &r.a, &r.b, &r.h, &r.status);
    EXPECT_EQ(r.status, c.status);
    if (c.status == Status::kOk) continue;
    EXPECT_TRUE(std::isnan(r.a) && std::isnan(r.b) && std::isnan(r.h));
    EXPECT_NE(t.Reason(r.status).find(c.grid), std::string::npos) << t.Reason(r.status);
    // Without a height nothing needs the grid.
    const double none = std::nan("");
    t.Run(1, &p.a, &p.b, &none, &r.a, &r.b, &r.h, &r.status);
    EXPECT_EQ(r.status, Status::kOk);
    EXPECT_TRUE(std::isnan(r.h));
  }
}

// The systems a point goes through, each with a height system.
const char* const kPlaces[] = {"2000:7+evrf2007",
                               "1992+evrf2007",
                               "wgs84+ellipsoidal",
                               "1992+kron86",
                               "wgs84+kron86",
                               "2000:7+ellipsoidal",
                               "1942-3:21+kron86",
                               "krasovsky+ellipsoidal",
                               "1942-3:21+ellipsoidal",
                               "1942-3:21+evrf2007:2011",
                               "wgs84-xyz"};

// The EVRF2007 models a pair takes, as bits: 1 the 2011 model, 2 the 2021 one.
int Models(const std::string& from, const std::string& to) {
  const ops::PointTransformation t(ops::ParseCompoundSystem(from), ops::ParseCompoundSystem(to));
  int models = 0;
  for (const auto& height : {t.sourceHeight(), t.targetHeight()}) {
    if (height && height->kind == ops::HeightKind::kEvrf2007) {
      models |= height->model == 2011 ? 1 : 2;
    }
  }
  return t.sourceHeight() == t.targetHeight() ? 0 : models;
}

bool OnKrasovsky(const std::string& name) {
  const std::int32_t system = ops::ParseCompoundSystem(name).horizontal.system;
  return system == zazozo::cs1942 || system == zazozo::cs1965 ||
         system == zazozo::csKrasovskyGeodetic || system == zazozo::csLocal;
}

// Random points of the 2000:7 zone, with random heights, through every pair of
// places directly and through a third: the same height, the horizontal result
// of the same pair without height systems, and back where they started.
TEST(HeightPaths, OneHeightOnEveryPath) {
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> lat_of(49.5, 54.3), lon_of(19.6, 22.4), h_of(-5.0, 1500.0);
  for (int n = 0; n < 40; ++n) {
    const double lat = lat_of(random), lon = lon_of(random), h = h_of(random);
    for (const char* from : kPlaces) {
      const Result start =
          At(ops::ParseCompoundSystem(from).horizontal.system == zazozo::csWgs84Geocentric
                 ? "wgs84-xyz"
                 : ops::SystemName(ops::ParseCompoundSystem(from).horizontal),
             lat, lon);
      const double height = std::string(from) == "wgs84-xyz" ? start.h : h;
      for (const char* to : kPlaces) {
        SCOPED_TRACE(std::string(from) + " -> " + to);
        // (and the geocentric inverse's height is its iteration's, up to a
        // millimetre high: docs/behaviour.md)
        const bool krasovsky = OnKrasovsky(from) || OnKrasovsky(to) ||
                               std::string(from) == "wgs84-xyz" || std::string(to) == "wgs84-xyz";
        const Result direct = Convert(from, to, start.a, start.b, height);
        ASSERT_EQ(direct.status, Status::kOk);
        for (const char* via : {"1992+evrf2007", "wgs84+ellipsoidal", "wgs84+kron86"}) {
          const Result first = Convert(from, via, start.a, start.b, height);
          const Result second = Convert(via, to, first.a, first.b, first.h);
          ASSERT_EQ(second.status, Status::kOk) << via;
          // evrf2007 meets kron86 through the 2011 model and the ellipsoidal
          // height through the 2021 one: only ways that take the same models
          // give the same height.
          if (Models(from, to) != (Models(from, via) | Models(via, to))) continue;
          // A datum shift to or from Krasovsky's ellipsoid takes the given
          // height as its approximate ellipsoidal height, so a way through an
          // ellipsoidal height moves the point by a fraction of a millimetre;
          // the library's shift and its inverse agree within a few millimetres.
          EXPECT_NEAR(second.h, direct.h, krasovsky ? 2e-3 + 2e-5 * std::fabs(height) : 1e-6)
              << via;
          const double plane = ops::IsGeodetic(ops::ParseCompoundSystem(to).horizontal)
                                   ? (krasovsky ? 2e-8 : 1e-10)
                                   : (krasovsky ? 1.5e-3 : 1e-5);
          EXPECT_NEAR(second.a, direct.a, plane) << via;
          EXPECT_NEAR(second.b, direct.b, plane) << via;
        }
        // Back where it started.
        const Result back = Convert(to, from, direct.a, direct.b, direct.h);
        // (the library's shift to Krasovsky's ellipsoid and back returns a
        // height up to 2e-5 of itself high, more with the geocentric inverse's)
        EXPECT_NEAR(back.h, height, krasovsky ? 2e-3 + 2e-5 * std::fabs(height) : 1e-6);
        // Without height systems the same horizontal result (but into the
        // geocentric system, whose coordinates take the height).
        if (std::string(to) != "wgs84-xyz" && std::string(from) != "wgs84-xyz") {
          const ops::PointTransformation plain(ops::ParseCompoundSystem(from).horizontal,
                                               ops::ParseCompoundSystem(to).horizontal);
          Result r;
          plain.Run(1, &start.a, &start.b, &height, &r.a, &r.b, &r.h, &r.status);
          EXPECT_EQ(r.a, direct.a);
          EXPECT_EQ(r.b, direct.b);
        }
      }
    }
  }
}

// Heights by hand: the models' anomalies between the normal systems, the
// library's datum shift for a Krasovsky ellipsoidal height, equal systems
// unchanged, "none" unchanged and not used by the datum shift.
TEST(HeightPaths, WhatEachConversionIs) {
  const double lat = 52.2297, lon = 21.0122, h = 100;
  double z2011 = 0, z2021 = 0, zk = 0;
  ASSERT_EQ(ops::Grid(ops::QuasiGeoidModel::kGeoid2011Evrf2007).Anomaly(lat, lon, z2011),
            ops::GridLookup::kOk);
  ASSERT_EQ(ops::Grid(ops::QuasiGeoidModel::kGeoid2021Evrf2007).Anomaly(lat, lon, z2021),
            ops::GridLookup::kOk);
  ASSERT_EQ(ops::Grid(ops::QuasiGeoidModel::kGeoid2011Kron86).Anomaly(lat, lon, zk),
            ops::GridLookup::kOk);
  EXPECT_NEAR(z2011 - zk, -0.16, 0.05);  // EVRF2007 lies some 16 cm above KRON86 in Warsaw
  const struct {
    const char* from;
    const char* to;
    double expected;
  } cases[] = {
      {"wgs84+evrf2007", "wgs84+ellipsoidal", h + z2021},
      {"wgs84+evrf2007:2011", "wgs84+ellipsoidal", h + z2011},
      {"wgs84+kron86", "wgs84+ellipsoidal", h + zk},
      {"wgs84+ellipsoidal", "wgs84+evrf2007", h - z2021},
      {"wgs84+kron86", "wgs84+evrf2007", h + zk - z2011},  // the two 2011 models
      {"wgs84+kron86", "wgs84+evrf2007:2021", h + zk - z2021},
      {"wgs84+evrf2007:2011", "wgs84+evrf2007:2021", h + z2011 - z2021},
      {"wgs84+evrf2007", "wgs84", h},  // the other side carries the same
      {"wgs84+kron86", "wgs84+kron86", h},
      {"wgs84+none", "krasovsky", h},
      {"krasovsky+ellipsoidal", "1965:5", h},
  };
  for (const auto& c : cases) {
    const Result p = At(ops::SystemName(ops::ParseCompoundSystem(c.from).horizontal), lat, lon);
    const Result r = Convert(c.from, c.to, p.a, p.b, h);
    ASSERT_EQ(r.status, Status::kOk) << c.from << " -> " << c.to;
    EXPECT_NEAR(r.h, c.expected, 1e-9) << c.from << " -> " << c.to;
  }
  // A Krasovsky ellipsoidal height of a 1965 point: the library's own per-point call.
  const Result p = At("1965:5", lat, lon);
  double B = 0, L = 0, H = 0;
  zazozo::TransformCoordinates(zazozo::cs1965, zazozo::csWgs84Geodetic, 5, p.a, p.b, h, 0, 0, 0,
                               true, B, L, H);
  const Result r = Convert("1965:5+ellipsoidal", "wgs84+ellipsoidal", p.a, p.b, h);
  EXPECT_NEAR(r.h, H, 1e-3);
  EXPECT_GT(std::fabs(r.h - h), 10);  // Krasovsky's ellipsoid lies tens of metres off GRS80
  // "none": the datum shift takes the mean height of the land, not the value.
  const Result none = Convert("1965:5+none", "1992", p.a, p.b, 2000);
  const Result plain = Convert("1965:5", "1992", p.a, p.b, std::nan(""));
  EXPECT_EQ(none.a, plain.a);
  EXPECT_EQ(none.b, plain.b);
  EXPECT_EQ(none.h, 2000);
}

TEST(HeightRule, AssumptionsAreNamedWhereTheRuleReadsAHeightAsAnother) {
  const struct {
    const char* from;
    const char* to;
    bool note;
  } cases[] = {
      {"1965:3", "krasovsky", true},
      {"1992", "wgs84-xyz", true},
      {"krasovsky", "2000:7", true},
      {"wgs84-xyz", "1992", true},
      {"1965:3", "wgs84", false},
      {"1965:3", "1992", false},
      {"wgs84", "krasovsky", false},
      // One side named, the other carrying it: said too.
      {"1965:3+kron86", "krasovsky", true},
      {"wgs84", "1992+kron86", true},
      {"1965:3+kron86", "krasovsky+evrf2007", false},
      // Into the geocentric system nothing is carried.
      {"1992+ellipsoidal", "wgs84-xyz", false},
  };
  for (const auto& c : cases) {
    const ops::PointTransformation t(ops::ParseCompoundSystem(c.from),
                                     ops::ParseCompoundSystem(c.to));
    EXPECT_EQ(!t.HeightAssumption().empty(), c.note) << c.from << " -> " << c.to;
  }
}

TEST(HeightGrids, FilesThatAreNoGridsAreRefused) {
  const std::string dir = ::testing::TempDir();
  const ops::QuasiGeoidGrid& good = ops::Grid(ops::QuasiGeoidModel::kGeoid2011Kron86);
  const std::string path = dir + "/arkusz_grid_test.grid";
  ops::WriteQuasiGeoidGrid(good, path);
  const ops::QuasiGeoidGrid read = ops::ReadQuasiGeoidGrid(path);
  EXPECT_EQ(read.values, good.values);
  EXPECT_EQ(read.west, good.west);
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const struct {
    const char* what;
    std::string content;
  } cases[] = {
      {"short", bytes.substr(0, bytes.size() - 1)},
      {"header only", bytes.substr(0, 64)},
      {"empty", ""},
      {"other magic", "ARKGRID2" + bytes.substr(8)},
      {"longer", bytes + "x"},
  };
  for (const auto& c : cases) {
    const std::string bad = dir + "/arkusz_grid_bad.grid";
    std::ofstream(bad, std::ios::binary) << c.content;
    EXPECT_THROW(ops::ReadQuasiGeoidGrid(bad), ops::Error) << c.what;
  }
  EXPECT_THROW(ops::ReadQuasiGeoidGrid(dir + "/no_such.grid"), ops::Error);
  std::remove(path.c_str());
}

TEST(HeightGrids, FoundWithoutConfigurationAndWhereSet) {
  EXPECT_FALSE(ops::HeightGridDirectory().empty());
  ops::SetHeightGridDirectory("/nonexistent");
  EXPECT_EQ(ops::HeightGridDirectory(), "/nonexistent");
  ops::SetHeightGridDirectory("");
  setenv("ARKUSZ_HEIGHTS_DIR", "/elsewhere", 1);
  EXPECT_EQ(ops::HeightGridDirectory(), "/elsewhere");
  unsetenv("ARKUSZ_HEIGHTS_DIR");
  EXPECT_FALSE(ops::HeightGridDirectory().empty());
}

}  // namespace
