// The batch forms of the single steps (zazozo_batch.h): each runs its internal
// batch kernel, in the engine's working type, over blocks of points and shows
// the messages of the points that failed in point order after each block.
// TransformCoordinatesBatch lives with the router.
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
  // The failure slots are not cleared between blocks, so each kernel must write all n of its
  // entries, nullptr for a point that succeeded, as the geocentric kernels do; otherwise a stale
  // message from an earlier block would be shown again.
  internal::Failure failures[kBlock];
  // Count 0 runs no kernel and shows nothing. Count 600 gives blocks starting at 0, 256 and 512,
  // with n of 256, 256 and 88.
  for (std::size_t start = 0; start < Count; start += kBlock) {
    // start < Count, so Count - start never wraps.
    const std::size_t n = std::min(kBlock, Count - start);
    // The kernel gets block-relative indices: failures[i] belongs to point start + i.
    kernel(start, n, failures);
    for (std::size_t i = 0; i < n; ++i) {
      // Messages come only after the kernel has finished the whole block, so a block's outputs are
      // written before any of its messages shows. At most kBlock failures are held at once.
      if (failures[i]) platform::ShowMessage(failures[i]);
    }
  }
}

// Calls run with a value of the engine's working type (long double or double),
// so that run can name its kernel's instantiation.
template <class Run>
void WithEngine(Engine engine, Run run) {
  // Only Engine::Double selects double; every other value runs the long double path.
  if (engine == Engine::Double) {
    // Only the argument's type matters: run reads it through decltype to pick the kernel
    // instantiation.
    run(double{});
  } else {
    run(static_cast<long double>(0));
  }
}

}  // namespace

namespace with_engine {

void Wgs84GeodeticTo1942GeocentricBatch(Engine engine, std::size_t Count, const double* B,
                                        const double* L, const double* H, double* X, double* Y,
                                        double* Z) {
  // The forward geodetic-to-geocentric steps report no failures, so they run over all Count points
  // in one call without InBlocks.
  WithEngine(engine, [&](auto real) {
    internal::Wgs84GeodeticTo1942Geocentric<decltype(real)>(Count, B, L, H, X, Y, Z);
  });
}

void KrasovskyGeodeticToWgs84GeocentricBatch(Engine engine, std::size_t Count, const double* B,
                                             const double* L, const double* H, double* X, double* Y,
                                             double* Z) {
  WithEngine(engine, [&](auto real) {
    internal::KrasovskyGeodeticToWgs84Geocentric<decltype(real)>(Count, B, L, H, X, Y, Z);
  });
}

void GeocentricToKrasovskyGeodeticBatch(Engine engine, std::size_t Count, const double* X,
                                        const double* Y, const double* Z, double* B, double* L,
                                        double* H) {
  // Each block's arrays are offset by s into the caller's arrays. The kernel copies each group of
  // inputs before writing, so B, L and H may be the same arrays as X, Y and Z.
  WithEngine(engine, [&](auto real) {
    InBlocks(Count, [&](std::size_t s, std::size_t n, internal::Failure* failures) {
      internal::GeocentricToKrasovskyGeodetic<decltype(real)>(n, X + s, Y + s, Z + s, B + s, L + s,
                                                              H + s, failures);
    });
  });
}

// Same blocking as the 1942 inverse, on the WGS84 ellipsoid. A point that does not converge shows
// the conversion message and keeps its old outputs.
void GeocentricToWgs84GeodeticBatch(Engine engine, std::size_t Count, const double* X,
                                    const double* Y, const double* Z, double* B, double* L,
                                    double* H) {
  WithEngine(engine, [&](auto real) {
    InBlocks(Count, [&](std::size_t s, std::size_t n, internal::Failure* failures) {
      internal::GeocentricToWgs84Geodetic<decltype(real)>(n, X + s, Y + s, Z + s, B + s, L + s,
                                                          H + s, failures);
    });
  });
}

void KrasovskyToGaussKrugerBatch(Engine engine, double L0, std::size_t Count, const double* B,
                                 const double* L, double* x, double* y) {
  // L0 is handed unchanged to every block, so all Count points share one central meridian.
  WithEngine(engine, [&](auto real) {
    InBlocks(Count, [&](std::size_t s, std::size_t n, internal::Failure* failures) {
      internal::KrasovskyToGaussKruger<decltype(real)>(L0, n, B + s, L + s, x + s, y + s, failures);
    });
  });
}

void GaussKrugerToKrasovskyBatch(Engine engine, double L0, std::size_t Count, const double* x,
                                 const double* y, double* B, double* L) {
  // The inverse takes the same L0 as the forward step. A point's message is shown after its block,
  // in point order with the others.
  WithEngine(engine, [&](auto real) {
    InBlocks(Count, [&](std::size_t s, std::size_t n, internal::Failure* failures) {
      internal::GaussKrugerToKrasovsky<decltype(real)>(L0, n, x + s, y + s, B + s, L + s, failures);
    });
  });
}

void Wgs84To2000Batch(Engine engine, double L0, std::size_t Count, const double* B, const double* L,
                      double* x, double* y) {
  // The central meridian L0 is the caller's to choose for the whole batch.
  WithEngine(engine, [&](auto real) {
    InBlocks(Count, [&](std::size_t s, std::size_t n, internal::Failure* failures) {
      internal::Wgs84To2000<decltype(real)>(L0, n, B + s, L + s, x + s, y + s, failures);
    });
  });
}

void System2000ToWgs84Batch(Engine engine, std::size_t Count, const double* x, const double* y,
                            double* B, double* L) {
  // This inverse takes no central meridian; the kernel's signature gives it none.
  WithEngine(engine, [&](auto real) {
    InBlocks(Count, [&](std::size_t s, std::size_t n, internal::Failure* failures) {
      internal::System2000ToWgs84<decltype(real)>(n, x + s, y + s, B + s, L + s, failures);
    });
  });
}

void Wgs84To1992Batch(Engine engine, std::size_t Count, const double* B, const double* L, double* x,
                      double* y) {
  // Like the 2000 forward step, but with no meridian argument.
  WithEngine(engine, [&](auto real) {
    InBlocks(Count, [&](std::size_t s, std::size_t n, internal::Failure* failures) {
      internal::Wgs84To1992<decltype(real)>(n, B + s, L + s, x + s, y + s, failures);
    });
  });
}

void System1992ToWgs84Batch(Engine engine, std::size_t Count, const double* x, const double* y,
                            double* B, double* L) {
  WithEngine(engine, [&](auto real) {
    InBlocks(Count, [&](std::size_t s, std::size_t n, internal::Failure* failures) {
      internal::System1992ToWgs84<decltype(real)>(n, x + s, y + s, B + s, L + s, failures);
    });
  });
}

}  // namespace with_engine

// The forms without an Engine argument run in long double (Engine::Extended), matching the
// single-point functions, which also use the long double path.
void Wgs84GeodeticTo1942GeocentricBatch(std::size_t Count, const double* B, const double* L,
                                        const double* H, double* X, double* Y, double* Z) {
  with_engine::Wgs84GeodeticTo1942GeocentricBatch(Engine::Extended, Count, B, L, H, X, Y, Z);
}

void KrasovskyGeodeticToWgs84GeocentricBatch(std::size_t Count, const double* B, const double* L,
                                             const double* H, double* X, double* Y, double* Z) {
  with_engine::KrasovskyGeodeticToWgs84GeocentricBatch(Engine::Extended, Count, B, L, H, X, Y, Z);
}

void GeocentricToKrasovskyGeodeticBatch(std::size_t Count, const double* X, const double* Y,
                                        const double* Z, double* B, double* L, double* H) {
  with_engine::GeocentricToKrasovskyGeodeticBatch(Engine::Extended, Count, X, Y, Z, B, L, H);
}

void GeocentricToWgs84GeodeticBatch(std::size_t Count, const double* X, const double* Y,
                                    const double* Z, double* B, double* L, double* H) {
  with_engine::GeocentricToWgs84GeodeticBatch(Engine::Extended, Count, X, Y, Z, B, L, H);
}

// Both the meridian and the block size behave as in the engine form; only the working type is
// fixed.
void KrasovskyToGaussKrugerBatch(double L0, std::size_t Count, const double* B, const double* L,
                                 double* x, double* y) {
  with_engine::KrasovskyToGaussKrugerBatch(Engine::Extended, L0, Count, B, L, x, y);
}

void GaussKrugerToKrasovskyBatch(double L0, std::size_t Count, const double* x, const double* y,
                                 double* B, double* L) {
  with_engine::GaussKrugerToKrasovskyBatch(Engine::Extended, L0, Count, x, y, B, L);
}

void Wgs84To2000Batch(double L0, std::size_t Count, const double* B, const double* L, double* x,
                      double* y) {
  with_engine::Wgs84To2000Batch(Engine::Extended, L0, Count, B, L, x, y);
}

void System2000ToWgs84Batch(std::size_t Count, const double* x, const double* y, double* B,
                            double* L) {
  with_engine::System2000ToWgs84Batch(Engine::Extended, Count, x, y, B, L);
}

// Every point is shown its message in the order the blocks finish, which is also point order.
void Wgs84To1992Batch(std::size_t Count, const double* B, const double* L, double* x, double* y) {
  with_engine::Wgs84To1992Batch(Engine::Extended, Count, B, L, x, y);
}

void System1992ToWgs84Batch(std::size_t Count, const double* x, const double* y, double* B,
                            double* L) {
  // Extended here, as in every engine-less form above.
  with_engine::System1992ToWgs84Batch(Engine::Extended, Count, x, y, B, L);
}

}  // namespace zazozo
