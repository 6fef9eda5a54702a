// Time per point of each projection and datum operation of the geodetic
// library, called point by point (Ours_), as a batch over the whole array in
// the reference engine (Batch_) and in the double engine (Double_), and of
// PROJ's proj_trans_generic on the same points in the same run; at the end,
// the ratios ours / PROJ of each.
//
//   build-bench/tools/bench/geodesy_bench --benchmark_repetitions=5
//
// (with repetitions the ratios are of the medians, steadier on a busy machine).
// The points are fixed (seeded) over Poland; each benchmark iteration converts
// all of them, and the times are reported per point ("ns/point").
#include <benchmark/benchmark.h>
#include <proj.h>

#include <cstdio>
#include <map>
#include <memory>
#include <numbers>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "geodesy/zazozo.h"
#include "geodesy/zazozo_batch.h"

namespace {

// Points converted per benchmark iteration.
constexpr int kPoints = 1000;
// Geodetic draws its bounds in degrees and converts here, so every point set holds radians; 54.8°
// becomes about 0.9564 rad.
constexpr double kRadiansPerDegree = std::numbers::pi / 180;

// Point sets: latitude, longitude (radians) and height (m), or plane x, y (m),
// or geocentric X, Y, Z (m), one vector per coordinate.
struct Points {
  // What a, b and c hold depends on the set. The plane form of Mapped never fills c, so plane sets
  // can only be fed to plane operations.
  std::vector<double> a, b, c;
};

using PlaneOperation = void (*)(double, double, double&, double&);
using SpaceOperation = void (*)(double, double, double, double&, double&, double&);
// Batch forms: count, input arrays, output arrays.
using PlaneBatch = void (*)(std::size_t, const double*, const double*, double*, double*);
using SpaceBatch = void (*)(std::size_t, const double*, const double*, const double*, double*,
                            double*, double*);
using PointSet = const Points& (*)();

// Seeded latitudes 49..54.8 N, longitudes in a band, heights 0..300 m.
Points Geodetic(double westDegrees, double eastDegrees, unsigned seed) {
  // A fixed seed gives the same points on every run, and each set uses its own seed (1, 2 or 3).
  // Timings from separate runs therefore compare on identical input.
  std::mt19937_64 generator(seed);
  std::uniform_real_distribution<double> latitude(49, 54.8), longitude(westDegrees, eastDegrees),
      height(0, 300);
  Points p;
  for (int i = 0; i < kPoints; ++i) {
    // Each point draws latitude, then longitude, then height from the one generator. Reordering
    // these three calls would change every point of the set.
    p.a.push_back(latitude(generator) * kRadiansPerDegree);
    p.b.push_back(longitude(generator) * kRadiansPerDegree);
    p.c.push_back(height(generator));
  }
  return p;
}

// The images of a point set under a plane or a three-value operation.
Points Mapped(const Points& in, PlaneOperation operation) {
  // Converts every input point once, outside any timing. Inverse benchmarks then start from
  // coordinates that the forward operation itself produced.
  Points out;
  for (int i = 0; i < kPoints; ++i) {
    double u, v;
    operation(in.a[i], in.b[i], u, v);
    out.a.push_back(u);
    out.b.push_back(v);
  }
  return out;
}

// Like the plane form, but it also passes and fills the third coordinate. Use it for sets that the
// space operations (OursSpace, BatchSpace) will read through c.
Points Mapped(const Points& in, SpaceOperation operation) {
  Points out;
  for (int i = 0; i < kPoints; ++i) {
    double u, v, w;
    operation(in.a[i], in.b[i], in.c[i], u, v, w);
    out.a.push_back(u);
    out.b.push_back(v);
    out.c.push_back(w);
  }
  return out;
}

// Adapts Wgs84To2000 to the PlaneOperation signature, with its third argument fixed at 0.
void Forward2000(double B, double L, double& x, double& y) {
  zazozo::Wgs84To2000(B, L, 0, x, y);
}
void Forward1942(double B, double L, double& x, double& y) {
  // Strip 21 matches the lon_0=21 of k1942Strip21, so ours and PROJ project onto the same strip.
  zazozo::KrasovskyToGaussKruger(21, B, L, x, y);
}
void Inverse1942(double x, double y, double& B, double& L) {
  zazozo::GaussKrugerToKrasovsky(21, x, y, B, L);
}
void Forward2000Batch(std::size_t n, const double* B, const double* L, double* x, double* y) {
  zazozo::Wgs84To2000Batch(0, n, B, L, x, y);
}
void Forward1942Batch(std::size_t n, const double* B, const double* L, double* x, double* y) {
  zazozo::KrasovskyToGaussKrugerBatch(21, n, B, L, x, y);
}
void Inverse1942Batch(std::size_t n, const double* x, const double* y, double* B, double* L) {
  zazozo::GaussKrugerToKrasovskyBatch(21, n, x, y, B, L);
}
// The batches in the double engine.
using zazozo::Engine;
namespace engine = zazozo::with_engine;
void Double1992Forward(std::size_t n, const double* B, const double* L, double* x, double* y) {
  engine::Wgs84To1992Batch(Engine::Double, n, B, L, x, y);
}
void Double1992Inverse(std::size_t n, const double* x, const double* y, double* B, double* L) {
  engine::System1992ToWgs84Batch(Engine::Double, n, x, y, B, L);
}
void Double2000Forward(std::size_t n, const double* B, const double* L, double* x, double* y) {
  engine::Wgs84To2000Batch(Engine::Double, 0, n, B, L, x, y);
}
void Double2000Inverse(std::size_t n, const double* x, const double* y, double* B, double* L) {
  engine::System2000ToWgs84Batch(Engine::Double, n, x, y, B, L);
}
void Double1942Forward(std::size_t n, const double* B, const double* L, double* x, double* y) {
  engine::KrasovskyToGaussKrugerBatch(Engine::Double, 21, n, B, L, x, y);
}
void Double1942Inverse(std::size_t n, const double* x, const double* y, double* B, double* L) {
  engine::GaussKrugerToKrasovskyBatch(Engine::Double, 21, n, x, y, B, L);
}
void DoubleWgs84To1942(std::size_t n, const double* B, const double* L, const double* H, double* X,
                       double* Y, double* Z) {
  engine::Wgs84GeodeticTo1942GeocentricBatch(Engine::Double, n, B, L, H, X, Y, Z);
}
void DoubleKrasovskyToWgs84(std::size_t n, const double* B, const double* L, const double* H,
                            double* X, double* Y, double* Z) {
  engine::KrasovskyGeodeticToWgs84GeocentricBatch(Engine::Double, n, B, L, H, X, Y, Z);
}
void DoubleGeocentricToKrasovsky(std::size_t n, const double* X, const double* Y, const double* Z,
                                 double* B, double* L, double* H) {
  engine::GeocentricToKrasovskyGeodeticBatch(Engine::Double, n, X, Y, Z, B, L, H);
}
void DoubleGeocentricToWgs84(std::size_t n, const double* X, const double* Y, const double* Z,
                             double* B, double* L, double* H) {
  engine::GeocentricToWgs84GeodeticBatch(Engine::Double, n, X, Y, Z, B, L, H);
}
// Shifts the strip-21 plane point before the transform, whose outputs X, Y come first in its
// argument list. A point at x = 5 800 000, y = 4 510 000 enters as 10 000, 10 000.
void ConformalFromStrip21(double x, double y, double& X, double& Y) {
  zazozo::ConformalPolynomialTransform(X, Y, x - 5790000, y - 4500000);
}

// Each set is a function-local static, built on its first call and reused after that. The cost of
// building it falls outside the timed loops, since the benchmarks fetch it before their loop.
const Points& Poland() {
  static const Points points = Geodetic(14.1, 24.1, 1);
  return points;
}
const Points& Zone7() {
  static const Points points = Geodetic(19.6, 22.4, 2);
  return points;
}
const Points& Strip21() {
  static const Points points = Geodetic(18.1, 23.9, 3);
  return points;
}
const Points& Plane1992() {
  // Calling Poland() here builds that set too, if no benchmark has built it yet.
  static const Points points = Mapped(Poland(), zazozo::Wgs84To1992);
  return points;
}
const Points& Plane2000() {
  static const Points points = Mapped(Zone7(), Forward2000);
  return points;
}
const Points& Plane1942() {
  static const Points points = Mapped(Strip21(), Forward1942);
  return points;
}
const Points& Geocentric1942() {
  // Made from Poland with its heights, so it also has a c vector. Both geocentric-to-geodetic
  // cases read it.
  static const Points points = Mapped(Poland(), zazozo::Wgs84GeodeticTo1942Geocentric);
  return points;
}

// kIsRate divides the count by the elapsed time, and kInvert turns that into time per point. For
// example, 0.25 s over 500 iterations of 1000 points gives 0.25 / 500 000 = 500 ns.
void PerPoint(benchmark::State& state) {
  state.SetItemsProcessed(state.iterations() * kPoints);
  state.counters["ns/point"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kPoints,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void OursPlane(benchmark::State& state, PointSet points, PlaneOperation operation) {
  const Points& p = points();
  // The output goes through DoNotOptimize after every point. Otherwise the compiler could drop
  // calls whose results are never read.
  for (auto _ : state) {
    double u = 0, v = 0;
    for (int i = 0; i < kPoints; ++i) {
      operation(p.a[i], p.b[i], u, v);
      benchmark::DoNotOptimize(u);
      benchmark::DoNotOptimize(v);
    }
  }
  PerPoint(state);
}

void OursSpace(benchmark::State& state, PointSet points, SpaceOperation operation) {
  const Points& p = points();
  for (auto _ : state) {
    double u = 0, v = 0, w = 0;
    for (int i = 0; i < kPoints; ++i) {
      operation(p.a[i], p.b[i], p.c[i], u, v, w);
      benchmark::DoNotOptimize(u);
      benchmark::DoNotOptimize(v);
      benchmark::DoNotOptimize(w);
    }
  }
  PerPoint(state);
}

void BatchPlane(benchmark::State& state, PointSet points, PlaneBatch operation) {
  const Points& p = points();
  // The output arrays are allocated once, before the loop, so allocation is not part of the time
  // per point.
  std::vector<double> u(kPoints), v(kPoints);
  for (auto _ : state) {
    operation(kPoints, p.a.data(), p.b.data(), u.data(), v.data());
    benchmark::DoNotOptimize(u.data());
    // Makes the compiler treat the writes to the output arrays as needed, so the batch call cannot
    // be dropped.
    benchmark::ClobberMemory();
  }
  PerPoint(state);
}

void BatchSpace(benchmark::State& state, PointSet points, SpaceBatch operation) {
  const Points& p = points();
  std::vector<double> u(kPoints), v(kPoints), w(kPoints);
  for (auto _ : state) {
    operation(kPoints, p.a.data(), p.b.data(), p.c.data(), u.data(), v.data(), w.data());
    benchmark::DoNotOptimize(u.data());
    benchmark::ClobberMemory();
  }
  PerPoint(state);
}

// PROJ's counterpart of one of our operations. Its axis order is
// longitude/easting first, so our first two coordinates go in swapped for
// geodetic and plane points; geocentric ones keep their order.
struct ProjCounterpart {
  const char* definition;
  PJ_DIRECTION direction;
  // Set for geodetic and plane input, where PROJ expects longitude or easting first.
  bool swapFirstTwo;
  // When set, c goes in as the third coordinate array. Otherwise PROJ gets no third array.
  bool withThird;
};

// proj_trans_generic over copies of the point arrays (it converts in place; the
// copy costs about 1 ns a point).
void Proj(benchmark::State& state, PointSet points, ProjCounterpart counterpart) {
  // proj_destroy runs on every exit from this function, including the early return after
  // SkipWithError.
  const std::unique_ptr<PJ, decltype(&proj_destroy)> pj(
      proj_create(PJ_DEFAULT_CTX, counterpart.definition), &proj_destroy);
  // If PROJ rejects the definition, the benchmark reports an error. RatioReporter skips errored
  // runs, so that case prints no ratio row.
  if (!pj) {
    state.SkipWithError("PROJ definition rejected");
    return;
  }
  const Points& p = points();
  const std::vector<double>& first = counterpart.swapFirstTwo ? p.b : p.a;
  const std::vector<double>& second = counterpart.swapFirstTwo ? p.a : p.b;
  std::vector<double> u, v, w;
  for (auto _ : state) {
    // proj_trans_generic overwrites its arrays, so they are refilled on each iteration. Without
    // the copy, later iterations would convert already converted points. The copy is inside the
    // timed loop.
    u = first;
    v = second;
    if (counterpart.withThird) w = p.c;
    // Every stride is one double, so the arrays are read as contiguous. An absent array is passed
    // as nullptr with count 0, and the fourth (time) array is always absent.
    proj_trans_generic(pj.get(), counterpart.direction, u.data(), sizeof(double), kPoints, v.data(),
                       sizeof(double), kPoints, counterpart.withThird ? w.data() : nullptr,
                       sizeof(double), counterpart.withThird ? kPoints : 0, nullptr, 0, 0);
    benchmark::DoNotOptimize(u.data());
    benchmark::ClobberMemory();
  }
  PerPoint(state);
}

constexpr char k1992[] =
    "+proj=tmerc +ellps=GRS80 +lat_0=0 +lon_0=19 +k=0.9993 +x_0=500000 +y_0=-5300000";
constexpr char k2000Zone7[] =
    "+proj=tmerc +ellps=GRS80 +lat_0=0 +lon_0=21 +k=0.999923 +x_0=7500000 +y_0=0";
constexpr char k1942Strip21[] = "+proj=tmerc +ellps=krass +lat_0=0 +lon_0=21 +k=1 +x_0=4500000";
// The cart step turns geodetic coordinates into geocentric ones before the Helmert step, so the
// output is geocentric X, Y, Z, the same as Wgs84GeodeticTo1942Geocentric.
constexpr char kWgs84To1942[] =
    "+proj=pipeline +step +proj=cart +ellps=WGS84 +step +proj=helmert +x=-33.4297 +y=146.5747 "
    "+z=76.2869 +s=0.840752 +rx=-0.358672 +ry=-0.052836 +rz=0.843544 "
    "+convention=coordinate_frame";
constexpr char kKrasovskyToWgs84[] =
    "+proj=pipeline +step +proj=cart +ellps=krass +step +proj=helmert +x=33.4297 +y=-146.5746 "
    "+z=-76.2865 +s=-0.840767 +rx=0.358671 +ry=0.052834 +rz=-0.843542 "
    "+convention=coordinate_frame";
constexpr char kCartKrasovsky[] = "+proj=cart +ellps=krass";
constexpr char kCartWgs84[] = "+proj=cart +ellps=WGS84";

// One operation of ours on its points, and PROJ's counterpart (if any).
struct Case {
  const char* name;
  PointSet points;
  PlaneOperation plane;  // exactly one of plane and space is set
  SpaceOperation space;
  // Null means no Proj_ benchmark is registered and no ratio row is printed.
  const ProjCounterpart* proj;
  PlaneBatch planeBatch = nullptr;  // the batch form, if any
  SpaceBatch spaceBatch = nullptr;
  PlaneBatch planeDouble = nullptr;  // the batch form in the double engine, if any
  SpaceBatch spaceDouble = nullptr;
};

constexpr ProjCounterpart kProj1992Forward{k1992, PJ_FWD, true, false};
constexpr ProjCounterpart kProj1992Inverse{k1992, PJ_INV, true, false};
constexpr ProjCounterpart kProj2000Forward{k2000Zone7, PJ_FWD, true, false};
constexpr ProjCounterpart kProj2000Inverse{k2000Zone7, PJ_INV, true, false};
constexpr ProjCounterpart kProj1942Forward{k1942Strip21, PJ_FWD, true, false};
constexpr ProjCounterpart kProj1942Inverse{k1942Strip21, PJ_INV, true, false};
constexpr ProjCounterpart kProjWgs84To1942{kWgs84To1942, PJ_FWD, true, true};
constexpr ProjCounterpart kProjKrasovskyToWgs84{kKrasovskyToWgs84, PJ_FWD, true, true};
// The inverse direction of cart goes from geocentric to geodetic. Geocentric input keeps its axis
// order, so nothing is swapped.
constexpr ProjCounterpart kProjCartKrasovsky{kCartKrasovsky, PJ_INV, false, true};
constexpr ProjCounterpart kProjCartWgs84{kCartWgs84, PJ_INV, false, true};

// This order is both the order of registration and the order of the rows in the ratio table. The
// last three cases give only five fields, so their batch and double forms stay null.
const Case kCases[] = {
    {"1992_Forward", Poland, zazozo::Wgs84To1992, nullptr, &kProj1992Forward,
     zazozo::Wgs84To1992Batch, nullptr, Double1992Forward},
    {"1992_Inverse", Plane1992, zazozo::System1992ToWgs84, nullptr, &kProj1992Inverse,
     zazozo::System1992ToWgs84Batch, nullptr, Double1992Inverse},
    {"2000_Forward", Zone7, Forward2000, nullptr, &kProj2000Forward, Forward2000Batch, nullptr,
     Double2000Forward},
    {"2000_Inverse", Plane2000, zazozo::System2000ToWgs84, nullptr, &kProj2000Inverse,
     zazozo::System2000ToWgs84Batch, nullptr, Double2000Inverse},
    {"1942_Forward", Strip21, Forward1942, nullptr, &kProj1942Forward, Forward1942Batch, nullptr,
     Double1942Forward},
    {"1942_Inverse", Plane1942, Inverse1942, nullptr, &kProj1942Inverse, Inverse1942Batch, nullptr,
     Double1942Inverse},
    {"Wgs84To1942Geocentric", Poland, nullptr, zazozo::Wgs84GeodeticTo1942Geocentric,
     &kProjWgs84To1942, nullptr, zazozo::Wgs84GeodeticTo1942GeocentricBatch, nullptr,
     DoubleWgs84To1942},
    {"KrasovskyToWgs84Geocentric", Poland, nullptr, zazozo::KrasovskyGeodeticToWgs84Geocentric,
     &kProjKrasovskyToWgs84, nullptr, zazozo::KrasovskyGeodeticToWgs84GeocentricBatch, nullptr,
     DoubleKrasovskyToWgs84},
    {"GeocentricToKrasovsky", Geocentric1942, nullptr, zazozo::GeocentricToKrasovskyGeodetic,
     &kProjCartKrasovsky, nullptr, zazozo::GeocentricToKrasovskyGeodeticBatch, nullptr,
     DoubleGeocentricToKrasovsky},
    {"GeocentricToWgs84", Geocentric1942, nullptr, zazozo::GeocentricToWgs84Geodetic,
     &kProjCartWgs84, nullptr, zazozo::GeocentricToWgs84GeodeticBatch, nullptr,
     DoubleGeocentricToWgs84},
    {"LocalForward", Plane1942, zazozo::GaussKrugerToLocal, nullptr, nullptr},
    {"LocalInverse", Plane1942, zazozo::LocalToGaussKruger, nullptr, nullptr},
    {"ConformalPolynomial", Plane1942, ConformalFromStrip21, nullptr, nullptr},
};

// Console output as usual, plus the CPU time per iteration of every benchmark
// kept for the ratios: the median when the run is repeated
// (--benchmark_repetitions), otherwise the one run.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // A plain run's time is kept unless a median for that name has already arrived. Each later plain
  // run overwrites the earlier one, and a median, once seen, overrides them all. Without
  // repetitions, the time kept is the single run's.
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      // function_name is the same for a benchmark's repetitions and its aggregates, so all of them
      // share one key.
      const std::string& name = run.run_name.function_name;
      if (run.run_type == Run::RT_Iteration && !medians_.count(name)) {
        // This is CPU time per iteration, in the run's time unit. No benchmark here sets a unit,
        // so every entry uses the same one, and the ratios come out dimensionless.
        cpuTime_[name] = run.GetAdjustedCPUTime();
      } else if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
        medians_.insert(name);
        cpuTime_[name] = run.GetAdjustedCPUTime();
      }
    }
    // The runs are still printed to the console as usual.
    ConsoleReporter::ReportRuns(runs);
  }

  // Both sides of each ratio cover the same 1000 points per iteration, so the ratio equals the
  // per-point ratio. For example, 120 ns against PROJ's 80 ns prints 1.50.
  void PrintRatios() const {
    std::printf(
        "\nOurs / PROJ (CPU time), per-point calls, batch and batch in the double engine:\n");
    std::printf("  %-34s %9s %9s %9s\n", "", "per point", "batch", "double");
    for (const Case& c : kCases) {
      const auto proj = cpuTime_.find(std::string("Proj_") + c.name);
      // A case gets no row when it has no PROJ counterpart or its PROJ run failed.
      if (proj == cpuTime_.end()) continue;
      std::printf("  %-34s", c.name);
      for (const char* prefix : {"Ours_", "Batch_", "Double_"}) {
        const auto ours = cpuTime_.find(prefix + std::string(c.name));
        if (ours == cpuTime_.end()) {
          // A dash marks a form that the case does not register, or whose run failed.
          std::printf(" %9s", "-");
        } else {
          std::printf(" %9.2f", ours->second / proj->second);
        }
      }
      std::printf("\n");
    }
  }

 private:
  // Keyed by the full benchmark name, such as "Batch_1992_Forward".
  std::map<std::string, double> cpuTime_;
  // Names whose median has been seen. Later plain runs of these names no longer overwrite the
  // median.
  std::set<std::string> medians_;
};

// Every case gets an Ours_ benchmark. Batch_, Double_ and Proj_ are added only where the case
// provides them. The names must keep these prefixes, because PrintRatios looks the times up by
// them.
void RegisterCases() {
  for (const Case& c : kCases) {
    const std::string ours = std::string("Ours_") + c.name;
    // If plane is null, space is used. This relies on each case setting exactly one of the two.
    if (c.plane) {
      benchmark::RegisterBenchmark(ours.c_str(), OursPlane, c.points, c.plane);
    } else {
      benchmark::RegisterBenchmark(ours.c_str(), OursSpace, c.points, c.space);
    }
    const std::string batch = std::string("Batch_") + c.name;
    if (c.planeBatch) {
      benchmark::RegisterBenchmark(batch.c_str(), BatchPlane, c.points, c.planeBatch);
    } else if (c.spaceBatch) {
      benchmark::RegisterBenchmark(batch.c_str(), BatchSpace, c.points, c.spaceBatch);
    }
    const std::string fast = std::string("Double_") + c.name;
    if (c.planeDouble) {
      benchmark::RegisterBenchmark(fast.c_str(), BatchPlane, c.points, c.planeDouble);
    } else if (c.spaceDouble) {
      benchmark::RegisterBenchmark(fast.c_str(), BatchSpace, c.points, c.spaceDouble);
    }
    if (c.proj) {
      // The counterpart is passed by value, so Proj receives its own copy of the fields.
      benchmark::RegisterBenchmark((std::string("Proj_") + c.name).c_str(), Proj, c.points,
                                   *c.proj);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  RegisterCases();
  benchmark::Initialize(&argc, argv);
  // Initialize consumes the benchmark flags. Any argument left over is unrecognized and ends the
  // program with 1 before any run.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // Printed only after every benchmark has reported, so all the times and medians are in place.
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}
