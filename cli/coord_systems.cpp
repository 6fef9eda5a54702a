#include "cli/coord_systems.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <string_view>

#include <fmt/format.h>

#include "cli/batch.h"
#include "geodesy/strips1942.h"
#include "geodesy/zazozo.h"

namespace cli {

const char* const kCoordSystemHelp =
    "wgs84 (EPSG:4326; szerokość, długość, wysokość elipsoidalna), wgs84-xyz (EPSG:4978; X, Y, "
    "Z geocentryczne), krasovsky (szerokość, długość, wysokość na elipsoidzie Krasowskiego, "
    "układ 1942), 1942-6:15 i 1942-6:21 (Gauss-Krüger 1942, strefy 6-stopniowe, "
    "EPSG:3333, 3334; także 1942:15, 1942:21), 1942-3:15|18|21|24 (Gauss-Krüger 1942, pasy "
    "3-stopniowe, EPSG:3329..3332), "
    "1965:1..1965:5 (EPSG:3120, 2172, 2173, 2174, 2175; tu wielomiany układu 1965 tego "
    "programu, z Refine lub bez), 1992 (EPSG:2180), 2000:5..2000:8 albo 2000:15|18|21|24 "
    "(EPSG:2176..2179; samo 2000 jako układ docelowy wybiera strefę z długości), local "
    "(układ lokalny)";

namespace {

struct Named {
  std::string_view name;
  std::int32_t code;
  std::int32_t zone;
  double meridian;
};

// Names and EPSG codes; EPSG codes also with the "EPSG:" prefix.
constexpr Named kNames[] = {
    {"wgs84", zazozo::csWgs84Geodetic, 0, 0},
    {"4326", zazozo::csWgs84Geodetic, 0, 0},
    {"wgs84-xyz", zazozo::csWgs84Geocentric, 0, 0},
    {"4978", zazozo::csWgs84Geocentric, 0, 0},
    {"krasovsky", zazozo::csKrasovskyGeodetic, 0, 0},
    {"1965:1", zazozo::cs1965, 1, 0},
    {"3120", zazozo::cs1965, 1, 0},
    {"1965:2", zazozo::cs1965, 2, 0},
    {"2172", zazozo::cs1965, 2, 0},
    {"1965:3", zazozo::cs1965, 3, 0},
    {"2173", zazozo::cs1965, 3, 0},
    {"1965:4", zazozo::cs1965, 4, 0},
    {"2174", zazozo::cs1965, 4, 0},
    {"1965:5", zazozo::cs1965, 5, 0},
    {"2175", zazozo::cs1965, 5, 0},
    {"1992", zazozo::cs1992, 0, 0},
    {"2180", zazozo::cs1992, 0, 0},
    {"2000", zazozo::cs2000, 0, 0},
    {"2000:5", zazozo::cs2000, 0, 15},
    {"2000:15", zazozo::cs2000, 0, 15},
    {"2176", zazozo::cs2000, 0, 15},
    {"2000:6", zazozo::cs2000, 0, 18},
    {"2000:18", zazozo::cs2000, 0, 18},
    {"2177", zazozo::cs2000, 0, 18},
    {"2000:7", zazozo::cs2000, 0, 21},
    {"2000:21", zazozo::cs2000, 0, 21},
    {"2178", zazozo::cs2000, 0, 21},
    {"2000:8", zazozo::cs2000, 0, 24},
    {"2000:24", zazozo::cs2000, 0, 24},
    {"2179", zazozo::cs2000, 0, 24},
    {"local", zazozo::csLocal, 0, 0},
};

}  // namespace

CoordSystemChoice ParseCoordSystem(const std::string& text) {
  std::string key = text;
  std::transform(key.begin(), key.end(), key.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  std::string_view lookup = key;
  if (lookup.substr(0, 5) == "epsg:") lookup.remove_prefix(5);
  // The 1942 strips: by name, EPSG code, or the 6° zones' short names.
  std::int32_t epsg = 0;
  const auto [end, error] = std::from_chars(lookup.data(), lookup.data() + lookup.size(), epsg);
  if (error != std::errc() || end != lookup.data() + lookup.size()) epsg = 0;
  std::string_view strip_name = lookup;
  if (lookup == "1942:15") strip_name = "1942-6:15";
  if (lookup == "1942:21") strip_name = "1942-6:21";
  if (const zazozo::Strip1942* strip = zazozo::FindStrip1942(strip_name, epsg)) {
    CoordSystemChoice choice{zazozo::cs1942, 0, strip->centralMeridian, text};
    choice.easting_offset = zazozo::EastingOffset(*strip);
    return choice;
  }
  if (lookup == "1942:18" || lookup == "1942:24") {
    const std::string_view meridian = lookup.substr(5);
    throw UsageError(fmt::format(
        "układ \"{}\" nie istnieje w tej postaci: pas 3-stopniowy na południku {}° to 1942-3:{} "
        "(EPSG:{}); strefy 6-stopniowe to 1942-6:15 i 1942-6:21",
        text, meridian, meridian, meridian == "18" ? 3330 : 3332));
  }
  for (const Named& named : kNames) {
    if (named.name == lookup) {
      return CoordSystemChoice{named.code, named.zone, named.meridian, text};
    }
  }
  throw UsageError(fmt::format(
      "nieznany układ współrzędnych \"{}\" (znane układy wymienia arkusz transform --help)", text));
}

}  // namespace cli
