// arkusz_height_grid: one of GUGiK's quasi-geoid GeoTIFFs into the raw grid
// file the operations layer reads with the standard library alone
// (operations/heights.h). GDAL reads the GeoTIFF (its DEFLATE and predictor
// included); the nodes are the centres of GDAL's pixels (the GeoTIFFs are
// PixelIsPoint, which GDAL reports as pixels around the nodes), their
// positions and steps rounded to 1e-9 degree. A grid without a nodata value
// gets GUGiK's, -32768.
//
//   arkusz_height_grid INPUT.tif OUTPUT.grid
#include <cmath>
#include <cstdio>
#include <string>

#include <gdal.h>

#include "operations/heights.h"

namespace {

double Nano(double degrees) {
  return std::round(degrees * 1e9) / 1e9;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "użycie: arkusz_height_grid WEJŚCIE.tif WYJŚCIE.grid\n");
    return 2;
  }
  GDALAllRegister();
  GDALDatasetH dataset = GDALOpen(argv[1], GA_ReadOnly);
  if (dataset == nullptr) {
    std::fprintf(stderr, "arkusz_height_grid: nie można otworzyć \"%s\"\n", argv[1]);
    return 1;
  }
  double transform[6];
  GDALRasterBandH band = GDALGetRasterBand(dataset, 1);
  int has_nodata = 0;
  const double nodata = GDALGetRasterNoDataValue(band, &has_nodata);
  if (GDALGetGeoTransform(dataset, transform) != CE_None || transform[2] != 0 ||
      transform[4] != 0 || !(transform[1] > 0) || !(transform[5] < 0)) {
    std::fprintf(stderr, "arkusz_height_grid: \"%s\" nie jest siatką w stopniach\n", argv[1]);
    GDALClose(dataset);
    return 1;
  }
  ops::QuasiGeoidGrid grid;
  grid.columns = static_cast<std::uint32_t>(GDALGetRasterXSize(dataset));
  grid.rows = static_cast<std::uint32_t>(GDALGetRasterYSize(dataset));
  grid.lonStep = Nano(transform[1]);
  grid.latStep = Nano(-transform[5]);
  grid.west = Nano(transform[0] + transform[1] / 2);
  grid.north = Nano(transform[3] + transform[5] / 2);
  // GUGiK's nodata, also where a grid declares none (PL-geoid-2021 has no
  // empty cells).
  grid.nodata = has_nodata ? nodata : -32768.0;
  grid.values.resize(static_cast<std::size_t>(grid.columns) * grid.rows);
  const CPLErr read =
      GDALRasterIO(band, GF_Read, 0, 0, static_cast<int>(grid.columns), static_cast<int>(grid.rows),
                   grid.values.data(), static_cast<int>(grid.columns), static_cast<int>(grid.rows),
                   GDT_Float32, 0, 0);
  GDALClose(dataset);
  if (read != CE_None) {
    std::fprintf(stderr, "arkusz_height_grid: błąd odczytu \"%s\"\n", argv[1]);
    return 1;
  }
  try {
    ops::WriteQuasiGeoidGrid(grid, argv[2]);
  } catch (const ops::Error& error) {
    std::fprintf(stderr, "arkusz_height_grid: %s\n", error.what());
    return 1;
  }
  return 0;
}
