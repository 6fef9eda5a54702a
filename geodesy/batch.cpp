// The batch forms of the single steps (zazozo_batch.h): each runs its internal
// batch kernel over blocks of points and shows the messages of the points that
// failed in point order after each block. TransformCoordinatesBatch lives with
// the router.
#include <algorithm>
#include <cstddef>

#include "geodesy/kernels.h"
#include "geodesy/zazozo_batch.h"
#include "platform/message_box.h"

namespace zazozo {

namespace {

// Points whose failures are kept before they are shown.
constexpr std::size_t kBlock = 256;

// Runs kernel(start, n, failures) over blocks of Count points, showing each
// block's messages in point order.
template <class Kernel>
void InBlocks(std::size_t Count, Kernel kernel) {
  internal::Failure failures[kBlock];
  for (std::size_t start = 0; start < Count; start += kBlock) {
    const std::size_t n = std::min(kBlock, Count - start);
    kernel(start, n, failures);
    for (std::size_t i = 0; i < n; ++i) {
      if (failures[i]) platform::ShowMessage(failures[i]);
    }
  }
}

}  // namespace

void Wgs84GeodeticTo1942GeocentricBatch(std::size_t Count, const double* B, const double* L,
                                        const double* H, double* X, double* Y, double* Z) {
  internal::Wgs84GeodeticTo1942Geocentric(Count, B, L, H, X, Y, Z);
}

void KrasovskyGeodeticToWgs84GeocentricBatch(std::size_t Count, const double* B, const double* L,
                                             const double* H, double* X, double* Y, double* Z) {
  internal::KrasovskyGeodeticToWgs84Geocentric(Count, B, L, H, X, Y, Z);
}

void GeocentricToKrasovskyGeodeticBatch(std::size_t Count, const double* X, const double* Y,
                                        const double* Z, double* B, double* L, double* H) {
  InBlocks(Count, [&](std::size_t s, std::size_t n, internal::Failure* failures) {
    internal::GeocentricToKrasovskyGeodetic(n, X + s, Y + s, Z + s, B + s, L + s, H + s, failures);
  });
}

void GeocentricToWgs84GeodeticBatch(std::size_t Count, const double* X, const double* Y,
                                    const double* Z, double* B, double* L, double* H) {
  InBlocks(Count, [&](std::size_t s, std::size_t n, internal::Failure* failures) {
    internal::GeocentricToWgs84Geodetic(n, X + s, Y + s, Z + s, B + s, L + s, H + s, failures);
  });
}

void KrasovskyToGaussKrugerBatch(double L0, std::size_t Count, const double* B, const double* L,
                                 double* x, double* y) {
  InBlocks(Count, [&](std::size_t s, std::size_t n, internal::Failure* failures) {
    internal::KrasovskyToGaussKruger(L0, n, B + s, L + s, x + s, y + s, failures);
  });
}

void GaussKrugerToKrasovskyBatch(double L0, std::size_t Count, const double* x, const double* y,
                                 double* B, double* L) {
  InBlocks(Count, [&](std::size_t s, std::size_t n, internal::Failure* failures) {
    internal::GaussKrugerToKrasovsky(L0, n, x + s, y + s, B + s, L + s, failures);
  });
}

void Wgs84To2000Batch(double L0, std::size_t Count, const double* B, const double* L, double* x,
                      double* y) {
  InBlocks(Count, [&](std::size_t s, std::size_t n, internal::Failure* failures) {
    internal::Wgs84To2000(L0, n, B + s, L + s, x + s, y + s, failures);
  });
}

void System2000ToWgs84Batch(std::size_t Count, const double* x, const double* y, double* B,
                            double* L) {
  InBlocks(Count, [&](std::size_t s, std::size_t n, internal::Failure* failures) {
    internal::System2000ToWgs84(n, x + s, y + s, B + s, L + s, failures);
  });
}

void Wgs84To1992Batch(std::size_t Count, const double* B, const double* L, double* x, double* y) {
  InBlocks(Count, [&](std::size_t s, std::size_t n, internal::Failure* failures) {
    internal::Wgs84To1992(n, B + s, L + s, x + s, y + s, failures);
  });
}

void System1992ToWgs84Batch(std::size_t Count, const double* x, const double* y, double* B,
                            double* L) {
  InBlocks(Count, [&](std::size_t s, std::size_t n, internal::Failure* failures) {
    internal::System1992ToWgs84(n, x + s, y + s, B + s, L + s, failures);
  });
}

}  // namespace zazozo
