// The raw quasi-geoid grids the build makes hold what GDAL reads from GUGiK's
// GeoTIFFs: every value bit for bit, the nodes at GDAL's pixel centres.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <gdal.h>
#include <gtest/gtest.h>

#include "operations/heights.h"

namespace {

TEST(HeightGrid, RawGridsHoldWhatGdalReads) {
  GDALAllRegister();
  for (const auto model :
       {ops::QuasiGeoidModel::kGeoid2011Evrf2007, ops::QuasiGeoidModel::kGeoid2011Kron86,
        ops::QuasiGeoidModel::kGeoid2021Evrf2007}) {
    const std::string tif =
        std::string(ARKUSZ_HEIGHTS_SOURCE_DIR) + "/" + ops::GridFileStem(model) + ".tif";
    SCOPED_TRACE(tif);
    const ops::QuasiGeoidGrid& grid = ops::Grid(model);
    GDALDatasetH dataset = GDALOpen(tif.c_str(), GA_ReadOnly);
    ASSERT_NE(dataset, nullptr);
    double transform[6];
    ASSERT_EQ(GDALGetGeoTransform(dataset, transform), CE_None);
    const int columns = GDALGetRasterXSize(dataset), rows = GDALGetRasterYSize(dataset);
    EXPECT_EQ(grid.columns, static_cast<std::uint32_t>(columns));
    EXPECT_EQ(grid.rows, static_cast<std::uint32_t>(rows));
    EXPECT_NEAR(grid.west, transform[0] + transform[1] / 2, 1e-9);
    EXPECT_NEAR(grid.north, transform[3] + transform[5] / 2, 1e-9);
    EXPECT_NEAR(grid.lonStep, transform[1], 1e-12);
    EXPECT_NEAR(grid.latStep, -transform[5], 1e-12);
    GDALRasterBandH band = GDALGetRasterBand(dataset, 1);
    int has_nodata = 0;
    const double nodata = GDALGetRasterNoDataValue(band, &has_nodata);
    EXPECT_EQ(grid.nodata, has_nodata ? nodata : -32768.0);
    std::vector<float> values(static_cast<std::size_t>(columns) * rows);
    ASSERT_EQ(GDALRasterIO(band, GF_Read, 0, 0, columns, rows, values.data(), columns, rows,
                           GDT_Float32, 0, 0),
              CE_None);
    GDALClose(dataset);
    ASSERT_EQ(grid.values.size(), values.size());
    EXPECT_EQ(std::memcmp(grid.values.data(), values.data(), values.size() * sizeof(float)), 0);
    // At a node the interpolation gives the node's value; the GDAL pixel of
    // a node's position is that node.
    for (int row = 0; row < rows; row += 37) {
      for (int column = 0; column < columns; column += 41) {
        const double lon = grid.west + column * grid.lonStep;
        const double lat = grid.north - row * grid.latStep;
        const auto pixel_x = static_cast<int>(std::floor((lon - transform[0]) / transform[1]));
        const auto pixel_y = static_cast<int>(std::floor((lat - transform[3]) / transform[5]));
        ASSERT_EQ(pixel_x, column);
        ASSERT_EQ(pixel_y, row);
        const float value = values[static_cast<std::size_t>(row) * columns + column];
        double zeta = 0;
        const ops::GridLookup found = grid.Anomaly(lat, lon, zeta);
        if (value == grid.nodata) {
          EXPECT_EQ(found, ops::GridLookup::kNoData);
        } else {
          ASSERT_EQ(found, ops::GridLookup::kOk) << lat << " " << lon;
          EXPECT_NEAR(zeta, value, 1e-9) << lat << " " << lon;
        }
      }
    }
  }
}

}  // namespace
