// The work of the sheet-layer subcommands (outline, family, grid, overlap),
// through the GIS layer and GDAL; linked into arkusz-gis only
// (gis_commands.h). Their options and help are in outline.cpp, family.cpp,
// grid.cpp and overlap.cpp.
#include <charconv>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/batch.h"
#include "cli/gis_commands.h"
#include "cli/sheet_layers.h"
#include "geodesy/zazozo.h"

namespace cli {
namespace {

// The share of an area below which the chosen 1965 zone is said not to hold
// all of it (areas are measured after densifying, so "all" is a little less
// than 1).
constexpr double kWholeArea = 0.99999;

// Four numbers separated by ","; throws UsageError.
std::vector<double> ParseBox(const std::string& text) {
  // Fields are cut at each comma and parsed one by one, so "5965000,7508000,5975000,7524000" gives
  // four values. The count is checked only after every field has parsed, so "1,2,3" fails on the
  // count while "1,,2,3" fails on its empty second field.
  std::vector<double> values;
  std::size_t begin = 0;
  for (;;) {
    const std::size_t end = text.find(',', begin);
    // With no further comma, the length npos takes the rest of the text, so the last field needs
    // no terminator; a trailing comma leaves an empty last field, which is rejected.
    const std::string field = text.substr(begin, end == std::string::npos ? end : end - begin);
    double value = 0;
    // from_chars skips no whitespace and takes no leading '+', so " 2" or "+2" is not a number
    // here; the end-pointer check rejects trailing text such as "12m".
    const auto [last, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    if (field.empty() || error != std::errc() || last != field.data() + field.size()) {
      throw UsageError("zły prostokąt \"" + text + "\": \"" + field + "\" nie jest liczbą");
    }
    values.push_back(value);
    if (end == std::string::npos) break;
    begin = end + 1;
  }
  if (values.size() != 4) {
    throw UsageError("zły prostokąt \"" + text + "\": potrzeba czterech liczb A,B,C,D");
  }
  return values;
}

// The system of a box: given, or the scheme's own (the 2000 zone from the
// millions of the box's easting; WGS84 degrees for the 1992 scheme).
gis::CoordRef BoxSystem(const GridOptions& options, gis::Scheme scheme,
                        const std::vector<double>& box) {
  // An explicit --bbox-system wins over every scheme default, including a --zone given for 1965.
  if (!options.bbox_system.empty()) return ParseLayerSystem(options.bbox_system);
  switch (scheme) {
    case gis::Scheme::k1965:
      if (options.zone >= 1 && options.zone <= 5)
        return gis::CoordRef{zazozo::cs1965, options.zone};
      throw UsageError("podaj układ prostokąta ze strefą, np. --bbox-system 1965:3");
    case gis::Scheme::k2000: {
      // The zone is the whole millions of box[1], the second number (Ymin): 7508000 gives 7, and
      // the third field becomes 3 × 7 = 21. Truncation toward zero puts any Ymin below 5000000
      // outside 5..8.
      const int zone = static_cast<int>(box[1] / 1000000);
      if (zone < 5 || zone > 8) {
        throw UsageError(
            "Ymin prostokąta nie leży w żadnej strefie układu 2000; podaj --bbox-system");
      }
      return gis::CoordRef{zazozo::cs2000, 0, 3.0 * zone};
    }
    case gis::Scheme::k1992:
      return gis::CoordRef{zazozo::csWgs84Geodetic};
  }
  // Reached only for a scheme value outside the three listed, since each case returns or throws.
  return {};
}

}  // namespace

int RunOutline(const LayerOptions& options, const std::string& scheme) {
  return RunLayerCommand([&] {
    const std::vector<Item> items = ReadItems(options);
    SheetOutput output(options, gis::LayerFields::kSheets);
    // Each sheet read from the items is written as it is, with the plain sheet fields; Finish's
    // result becomes the lambda's result.
    ForEachSheet(items, scheme, output, [&](const gis::Sheet& sheet) { output.Add(sheet); });
    return output.Finish();
  });
}

int RunFamily(const LayerOptions& options, const std::string& scheme) {
  return RunLayerCommand([&] {
    const std::vector<Item> items = ReadItems(options);
    SheetOutput output(options, gis::LayerFields::kFamily);
    // Every source sheet yields its own row first, then its parent if there is one, its children
    // and its neighbours, each prefixed by the source designation and the role, separated by tabs.
    ForEachSheet(items, scheme, output, [&](const gis::Sheet& sheet) {
      const gis::Family family = gis::FamilyOf(sheet);
      const std::string& source = sheet.designation;
      auto add = [&](const gis::Sheet& member, const std::string& role) {
        // -1 fills the position where RunOverlap passes a real coverage share.
        output.Add(member, source + '\t' + role + '\t', source, -1, role);
      };
      add(sheet, "arkusz");
      if (family.parent) add(*family.parent, "rodzic");
      for (const gis::Sheet& child : family.children) add(child, "dziecko");
      // neighbours and directions are read by the same index, so the first neighbour's role is
      // "sąsiad " followed by directions[0].
      for (std::size_t i = 0; i < family.neighbours.size(); ++i) {
        add(family.neighbours[i], "sąsiad " + family.directions[i]);
      }
    });
    return output.Finish();
  });
}

int RunGrid(const LayerOptions& options, const GridOptions& grid) {
  return RunLayerCommand([&] {
    gis::IndexRequest request;
    request.scheme = ParseSchemeName(grid.scheme);
    request.scale = grid.scale;
    request.zone = grid.zone;
    request.options.refine1965 = options.refine;
    gis::Area area;
    // --bbox takes precedence; --area is read only when no box is given, and one of the two is
    // required.
    if (!grid.bbox.empty()) {
      const std::vector<double> box = ParseBox(grid.bbox);
      const gis::CoordRef system = BoxSystem(grid, request.scheme, box);
      // A 1965 box system that names its zone supplies the grid's zone when --zone was not given,
      // so the automatic choice below is skipped.
      if (request.scheme == gis::Scheme::k1965 && request.zone == 0 &&
          system.system == zazozo::cs1965) {
        request.zone = system.zone;
      }
      area = gis::BoxArea(system, box[0], box[1], box[2], box[3]);
    } else if (!grid.area.empty()) {
      area = gis::ReadArea(grid.area);
    } else {
      throw UsageError("podaj obszar: --bbox A,B,C,D albo --area PLIK");
    }
    // With still no zone, it is picked from the area itself; a choice of zone 0 means no 1965 zone
    // holds any of the area.
    if (request.scheme == gis::Scheme::k1965 && request.zone == 0) {
      const gis::Zone1965Choice choice = gis::Zone1965ForArea(area, request.options);
      if (choice.zone == 0) {
        throw gis::Error("obszar nie leży w żadnej strefie układu 1965; podaj strefę (--zone)");
      }
      request.zone = choice.zone;
      // A partial fit only warns, and the index still runs in the chosen zone: a share of 0.873 is
      // printed as 87.3%.
      if (choice.share < kWholeArea) {
        std::fprintf(stderr,
                     "arkusz: uwaga: siatka arkuszy strefy %d układu 1965 obejmuje %.1f%% "
                     "obszaru; części poza nią nie ma w skorowidzu (inną strefę wybiera "
                     "--zone)\n",
                     choice.zone, 100 * choice.share);
      }
    }
    SheetOutput output(options, gis::LayerFields::kSheets);
    gis::SheetIndex(request, area, [&](const gis::Sheet& sheet) { output.Add(sheet); });
    return output.Finish();
  });
}

int RunOverlap(const LayerOptions& options, const OverlapOptions& overlap) {
  return RunLayerCommand([&] {
    gis::IndexRequest request;
    // Scheme, scale and zone here describe the sheets to find; the sources' own scheme
    // (overlap.scheme) is used only to read the items.
    request.scheme = ParseSchemeName(overlap.to_scheme);
    request.scale = overlap.to_scale;
    request.zone = overlap.zone;
    request.options.refine1965 = options.refine;
    const std::vector<Item> items = ReadItems(options);
    SheetOutput output(options, gis::LayerFields::kOverlap);
    ForEachSheet(items, overlap.scheme, output, [&](const gis::Sheet& sheet) {
      std::vector<gis::OverlapItem> overlaps;
      try {
        overlaps = gis::Overlap(sheet, request, overlap.min_share);
      } catch (const gis::Error& error) {
        // A bad target scale is the command's fault, not the line's.
        if (std::string(error.what()).rfind("nieznana skala", 0) == 0) {
          throw UsageError(error.what());
        }
        throw;
      }
      // Nor is an output that cannot be written.
      try {
        const std::string& source = sheet.designation;
        for (const gis::OverlapItem& item : overlaps) {
          output.Add(item.sheet, source + '\t', source, item.share);
        }
      } catch (const gis::Error& error) {
        // The message is kept; only the exception type changes.
        throw UsageError(error.what());
      }
    });
    return output.Finish();
  });
}

}  // namespace cli
