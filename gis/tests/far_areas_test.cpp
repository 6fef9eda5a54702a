// Boxes and area files of every size and place, in every system: the index
// either lists sheets of the scheme's coverage or refuses with gis::Error,
// without any other exception; an area file whose coordinates
// cannot be what its CRS says is refused before any work.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "geodesy/zazozo.h"
#include "gis/sheet_gis.h"

namespace gis {
namespace {

// Stops a walk that would list more than this: the test is about where the
// index goes, not about listing a continent.
constexpr std::int64_t kEnough = 2000;
struct Enough {};

// Boxes tried: every system with every scheme twice.
constexpr int kBoxes = 54;

TEST(FarAreas, RandomBoxesAreListedOrRefused) {
#if defined(__SANITIZE_ADDRESS__)
  // The unoptimised, instrumented build walks some of these boxes for many
  // minutes; the released build runs this test, and the sanitizers see the
  // same code through the other far-area tests and the area fuzz target.
  GTEST_SKIP() << "w kompilacji z sanitizerami pomijany (zbyt wolny)";
#endif
  std::mt19937_64 random(1965);
  const char* systems[] = {"wgs84",  "1992",   "2000:6",  "2000:8", "1965:1",
                           "1965:3", "1965:5", "1942:21", "local"};
  const std::pair<Scheme, std::int32_t> schemes[] = {
      {Scheme::k2000, 10000}, {Scheme::k1965, 100000}, {Scheme::k1992, 100000}};
  std::uniform_real_distribution<double> unit(0, 1);
  int listed = 0, refused = 0;
  for (int i = 0; i < kBoxes; ++i) {
    const CoordRef system = *ParseCoordRef(systems[i % std::size(systems)]);
    double a0, b0, a1, b1;
    if (IsGeodetic(system)) {
      a0 = -90 + 180 * unit(random), a1 = a0 + (90 - a0) * unit(random);
      b0 = -180 + 360 * unit(random), b1 = b0 + (180 - b0) * unit(random);
    } else {
      // Around Poland's plane coordinates or anywhere up to 10 000 km, sides to 2000 km.
      const double spread = i % 2 ? 1e6 : 1e7;
      a0 = 5.6e6 + spread * (unit(random) - 0.5), a1 = a0 + 1 + 2e6 * unit(random);
      b0 = (system.system == zazozo::cs2000 ? system.meridian / 3 * 1e6 + 5e5 : 5e5) +
           spread * (unit(random) - 0.5);
      b1 = b0 + 1 + 2e6 * unit(random);
    }
    const auto [scheme, scale] = schemes[(i / std::size(systems)) % std::size(schemes)];
    SCOPED_TRACE(::testing::Message()
                 << systems[i % std::size(systems)] << " " << a0 << " " << b0 << " " << a1 << " "
                 << b1 << " scheme " << SchemeName(scheme));
    IndexRequest request;
    request.scheme = scheme;
    request.scale = scale;
    request.zone = scheme == Scheme::k1965 ? 1 + i % 5 : 0;
    std::int64_t count = 0;
    try {
      const Area area = BoxArea(system, a0, b0, a1, b1);
      SheetIndex(request, area, [&](const Sheet& sheet) {
        ASSERT_FALSE(sheet.designation.empty());
        if (scheme == Scheme::k1965 && request.zone == 1) {
          // Zone 1 lists sheets only where its refinement tables hold.
          const double X = (sheet.xmin + sheet.xmax) / 2, Y = (sheet.ymin + sheet.ymax) / 2;
          ASSERT_LT(std::hypot(X - 5467000, Y - 4637000), 215000 + 38000);
        }
        if (scheme == Scheme::k2000) {
          ASSERT_TRUE(sheet.zone >= 5 && sheet.zone <= 8);
        }
        if (++count >= kEnough) throw Enough{};
      });
      ++listed;
    } catch (const Error&) {
      ++refused;
    } catch (const Enough&) {
      ++listed;
    }
  }
  EXPECT_GT(listed, 0);
  EXPECT_GT(refused, 0);
}

TEST(FarAreas, FilesWhoseCoordinatesCannotBeTheirCrsAreRefused) {
  const auto dir =
      std::filesystem::temp_directory_path() / ("arkusz-far-areas-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::mt19937_64 random(1992);
  std::uniform_real_distribution<double> coordinate(-1e7, 1e7);
  for (int i = 0; i < 40; ++i) {
    const double x = coordinate(random), y = coordinate(random);
    const double w = std::fabs(coordinate(random)) / 10 + 1;
    const auto path = dir / ("a" + std::to_string(i) + ".geojson");
    std::ofstream(path) << R"({"type":"FeatureCollection","features":[{"type":"Feature",)"
                        << R"("properties":{},"geometry":{"type":"Polygon","coordinates":[[[)" << x
                        << "," << y << "],[" << x + w << "," << y << "],[" << x + w << "," << y + w
                        << "],[" << x << "," << y + w << "],[" << x << "," << y << "]]]}}]}";
    SCOPED_TRACE(path.string());
    const bool inDegrees = std::fabs(x) <= 180 - w && std::fabs(y) <= 90 - w;
    if (inDegrees) continue;
    EXPECT_THROW(ReadArea(path.string()), Error);
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace gis
