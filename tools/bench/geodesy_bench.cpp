// Time per point of each projection and datum operation of the geodetic
// library, and of PROJ's proj_trans_generic on the same points in the same run;
// at the end, the ratio ours / PROJ of each pair.
//
//   build-bench/tools/bench/geodesy_bench --benchmark_repetitions=5
//
// (with repetitions the ratios are of the medians, steadier on a busy machine).
// The points are fixed (seeded) over Poland; each benchmark iteration converts
// all of them, and the times are reported per point.
#include <benchmark/benchmark.h>
#include <proj.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <numbers>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "geodesy/zazozo.h"

namespace {

// Points converted per benchmark iteration.
constexpr int kPoints = 1000;
constexpr double kRadiansPerDegree = std::numbers::pi / 180;

struct Points {
  std::vector<double> a, b, c;  // first, second, third coordinate of each point
};

// Seeded latitude/longitude (radians) and heights (m) in a longitude band.
Points Geodetic(double westDegrees, double eastDegrees, unsigned seed) {
  std::mt19937_64 generator(seed);
  std::uniform_real_distribution<double> latitude(49, 54.8), longitude(westDegrees, eastDegrees),
      height(0, 300);
  Points p;
  for (int i = 0; i < kPoints; ++i) {
    p.a.push_back(latitude(generator) * kRadiansPerDegree);
    p.b.push_back(longitude(generator) * kRadiansPerDegree);
    p.c.push_back(height(generator));
  }
  return p;
}

const Points& PolandGeodetic() {
  static const Points points = Geodetic(14.1, 24.1, 1);
  return points;
}
const Points& Zone7Geodetic() {
  static const Points points = Geodetic(19.6, 22.4, 2);
  return points;
}
const Points& Strip21Geodetic() {
  static const Points points = Geodetic(18.1, 23.9, 3);
  return points;
}

// Applies a two-value operation (in1, in2) -> (out1, out2) to every point.
template <typename Points2, typename Operation>
void ForEachPoint(const Points2& in1, const Points2& in2, Operation operation) {
  double out1 = 0, out2 = 0;
  for (int i = 0; i < kPoints; ++i) {
    operation(in1[i], in2[i], out1, out2);
    benchmark::DoNotOptimize(out1);
    benchmark::DoNotOptimize(out2);
  }
}

// Plane points: the forward projection of the geodetic points.
Points Projected(const Points& geodetic, void (*forward)(double, double, double&, double&)) {
  Points p;
  for (int i = 0; i < kPoints; ++i) {
    double x, y;
    forward(geodetic.a[i], geodetic.b[i], x, y);
    p.a.push_back(x);
    p.b.push_back(y);
  }
  return p;
}

void Forward2000(double B, double L, double& x, double& y) {
  zazozo::Wgs84To2000(B, L, 0, x, y);
}
void Forward1942(double B, double L, double& x, double& y) {
  zazozo::KrasovskyToGaussKruger(21, B, L, x, y);
}

const Points& Plane1992() {
  static const Points points = Projected(PolandGeodetic(), zazozo::Wgs84To1992);
  return points;
}
const Points& Plane2000() {
  static const Points points = Projected(Zone7Geodetic(), Forward2000);
  return points;
}
const Points& Plane1942() {
  static const Points points = Projected(Strip21Geodetic(), Forward1942);
  return points;
}

// Geocentric points: the WGS84 -> 1942 forward operation of the Poland points.
const Points& Geocentric() {
  static const Points points = [] {
    const Points& g = PolandGeodetic();
    Points p;
    for (int i = 0; i < kPoints; ++i) {
      double X, Y, Z;
      zazozo::Wgs84GeodeticTo1942Geocentric(g.a[i], g.b[i], g.c[i], X, Y, Z);
      p.a.push_back(X);
      p.b.push_back(Y);
      p.c.push_back(Z);
    }
    return p;
  }();
  return points;
}

void PerPoint(benchmark::State& state) {
  state.SetItemsProcessed(state.iterations() * kPoints);
  state.counters["ns/point"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kPoints,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// --- ours ---

void Ours_1992_Forward(benchmark::State& state) {
  const Points& p = PolandGeodetic();
  for (auto _ : state) ForEachPoint(p.a, p.b, zazozo::Wgs84To1992);
  PerPoint(state);
}
void Ours_1992_Inverse(benchmark::State& state) {
  const Points& p = Plane1992();
  for (auto _ : state) ForEachPoint(p.a, p.b, zazozo::System1992ToWgs84);
  PerPoint(state);
}
void Ours_2000_Forward(benchmark::State& state) {
  const Points& p = Zone7Geodetic();
  for (auto _ : state) ForEachPoint(p.a, p.b, Forward2000);
  PerPoint(state);
}
void Ours_2000_Inverse(benchmark::State& state) {
  const Points& p = Plane2000();
  for (auto _ : state) ForEachPoint(p.a, p.b, zazozo::System2000ToWgs84);
  PerPoint(state);
}
void Ours_1942_Forward(benchmark::State& state) {
  const Points& p = Strip21Geodetic();
  for (auto _ : state) ForEachPoint(p.a, p.b, Forward1942);
  PerPoint(state);
}
void Ours_1942_Inverse(benchmark::State& state) {
  const Points& p = Plane1942();
  for (auto _ : state) {
    ForEachPoint(p.a, p.b, [](double x, double y, double& B, double& L) {
      zazozo::GaussKrugerToKrasovsky(21, x, y, B, L);
    });
  }
  PerPoint(state);
}

// Applies a three-value operation to every point.
template <typename Operation>
void ForEachPoint3(const Points& p, Operation operation) {
  double o1 = 0, o2 = 0, o3 = 0;
  for (int i = 0; i < kPoints; ++i) {
    operation(p.a[i], p.b[i], p.c[i], o1, o2, o3);
    benchmark::DoNotOptimize(o1);
    benchmark::DoNotOptimize(o2);
    benchmark::DoNotOptimize(o3);
  }
}

void Ours_Wgs84To1942Geocentric(benchmark::State& state) {
  for (auto _ : state) ForEachPoint3(PolandGeodetic(), zazozo::Wgs84GeodeticTo1942Geocentric);
  PerPoint(state);
}
void Ours_KrasovskyToWgs84Geocentric(benchmark::State& state) {
  for (auto _ : state) ForEachPoint3(PolandGeodetic(), zazozo::KrasovskyGeodeticToWgs84Geocentric);
  PerPoint(state);
}
void Ours_GeocentricToKrasovsky(benchmark::State& state) {
  for (auto _ : state) ForEachPoint3(Geocentric(), zazozo::GeocentricToKrasovskyGeodetic);
  PerPoint(state);
}
void Ours_GeocentricToWgs84(benchmark::State& state) {
  for (auto _ : state) ForEachPoint3(Geocentric(), zazozo::GeocentricToWgs84Geodetic);
  PerPoint(state);
}
void Ours_LocalForward(benchmark::State& state) {
  const Points& p = Plane1942();
  for (auto _ : state) ForEachPoint(p.a, p.b, zazozo::GaussKrugerToLocal);
  PerPoint(state);
}
void Ours_LocalInverse(benchmark::State& state) {
  const Points& p = Plane1942();
  for (auto _ : state) ForEachPoint(p.a, p.b, zazozo::LocalToGaussKruger);
  PerPoint(state);
}
void Ours_ConformalPolynomial(benchmark::State& state) {
  const Points& p = Plane1942();
  for (auto _ : state) {
    ForEachPoint(p.a, p.b, [](double x, double y, double& X, double& Y) {
      zazozo::ConformalPolynomialTransform(X, Y, x - 5790000, y - 4500000);
    });
  }
  PerPoint(state);
}

// --- PROJ, same points ---

using ProjHandle = std::unique_ptr<PJ, decltype(&proj_destroy)>;

ProjHandle MakeProj(const char* definition) {
  return ProjHandle(proj_create(PJ_DEFAULT_CTX, definition), &proj_destroy);
}

// proj_trans_generic over copies of the point arrays (it converts in place; the
// copy costs about 1 ns a point). PROJ's axis order is easting/longitude first.
void ProjGeneric(benchmark::State& state, const char* definition, PJ_DIRECTION direction,
                 const std::vector<double>& first, const std::vector<double>& second,
                 const std::vector<double>* third) {
  const ProjHandle pj = MakeProj(definition);
  if (!pj) {
    state.SkipWithError("PROJ definition rejected");
    return;
  }
  std::vector<double> u(kPoints), v(kPoints), w(kPoints);
  for (auto _ : state) {
    u = first;
    v = second;
    if (third) w = *third;
    proj_trans_generic(pj.get(), direction, u.data(), sizeof(double), kPoints, v.data(),
                       sizeof(double), kPoints, third ? w.data() : nullptr, sizeof(double),
                       third ? kPoints : 0, nullptr, 0, 0);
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

void Proj_1992_Forward(benchmark::State& state) {
  ProjGeneric(state, k1992, PJ_FWD, PolandGeodetic().b, PolandGeodetic().a, nullptr);
}
void Proj_1992_Inverse(benchmark::State& state) {
  ProjGeneric(state, k1992, PJ_INV, Plane1992().b, Plane1992().a, nullptr);
}
void Proj_2000_Forward(benchmark::State& state) {
  ProjGeneric(state, k2000Zone7, PJ_FWD, Zone7Geodetic().b, Zone7Geodetic().a, nullptr);
}
void Proj_2000_Inverse(benchmark::State& state) {
  ProjGeneric(state, k2000Zone7, PJ_INV, Plane2000().b, Plane2000().a, nullptr);
}
void Proj_1942_Forward(benchmark::State& state) {
  ProjGeneric(state, k1942Strip21, PJ_FWD, Strip21Geodetic().b, Strip21Geodetic().a, nullptr);
}
void Proj_1942_Inverse(benchmark::State& state) {
  ProjGeneric(state, k1942Strip21, PJ_INV, Plane1942().b, Plane1942().a, nullptr);
}
void Proj_Wgs84To1942Geocentric(benchmark::State& state) {
  ProjGeneric(state, kWgs84To1942, PJ_FWD, PolandGeodetic().b, PolandGeodetic().a,
              &PolandGeodetic().c);
}
void Proj_KrasovskyToWgs84Geocentric(benchmark::State& state) {
  ProjGeneric(state, kKrasovskyToWgs84, PJ_FWD, PolandGeodetic().b, PolandGeodetic().a,
              &PolandGeodetic().c);
}
void Proj_GeocentricToKrasovsky(benchmark::State& state) {
  ProjGeneric(state, kCartKrasovsky, PJ_INV, Geocentric().a, Geocentric().b, &Geocentric().c);
}
void Proj_GeocentricToWgs84(benchmark::State& state) {
  ProjGeneric(state, kCartWgs84, PJ_INV, Geocentric().a, Geocentric().b, &Geocentric().c);
}

// Pairs whose ratio is printed: our operation, PROJ's counterpart.
const char* const kPairs[][2] = {
    {"Ours_1992_Forward", "Proj_1992_Forward"},
    {"Ours_1992_Inverse", "Proj_1992_Inverse"},
    {"Ours_2000_Forward", "Proj_2000_Forward"},
    {"Ours_2000_Inverse", "Proj_2000_Inverse"},
    {"Ours_1942_Forward", "Proj_1942_Forward"},
    {"Ours_1942_Inverse", "Proj_1942_Inverse"},
    {"Ours_Wgs84To1942Geocentric", "Proj_Wgs84To1942Geocentric"},
    {"Ours_KrasovskyToWgs84Geocentric", "Proj_KrasovskyToWgs84Geocentric"},
    {"Ours_GeocentricToKrasovsky", "Proj_GeocentricToKrasovsky"},
    {"Ours_GeocentricToWgs84", "Proj_GeocentricToWgs84"},
};

// Console output as usual, plus the CPU time per iteration of every benchmark
// kept for the ratios: the median when the run is repeated
// (--benchmark_repetitions), otherwise the one run.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const std::string& name = run.run_name.function_name;
      if (run.run_type == Run::RT_Iteration && !medians_.count(name)) {
        cpuTime_[name] = run.GetAdjustedCPUTime();
      } else if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
        medians_.insert(name);
        cpuTime_[name] = run.GetAdjustedCPUTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void PrintRatios() const {
    std::printf("\nPer point, ours / PROJ (CPU time):\n");
    for (const auto& pair : kPairs) {
      const auto ours = cpuTime_.find(pair[0]), proj = cpuTime_.find(pair[1]);
      if (ours == cpuTime_.end() || proj == cpuTime_.end()) continue;
      std::printf("  %-34s %6.2f\n", pair[0] + 5, ours->second / proj->second);
    }
  }

 private:
  std::map<std::string, double> cpuTime_;
  std::set<std::string> medians_;
};

}  // namespace

BENCHMARK(Ours_1992_Forward);
BENCHMARK(Proj_1992_Forward);
BENCHMARK(Ours_1992_Inverse);
BENCHMARK(Proj_1992_Inverse);
BENCHMARK(Ours_2000_Forward);
BENCHMARK(Proj_2000_Forward);
BENCHMARK(Ours_2000_Inverse);
BENCHMARK(Proj_2000_Inverse);
BENCHMARK(Ours_1942_Forward);
BENCHMARK(Proj_1942_Forward);
BENCHMARK(Ours_1942_Inverse);
BENCHMARK(Proj_1942_Inverse);
BENCHMARK(Ours_Wgs84To1942Geocentric);
BENCHMARK(Proj_Wgs84To1942Geocentric);
BENCHMARK(Ours_KrasovskyToWgs84Geocentric);
BENCHMARK(Proj_KrasovskyToWgs84Geocentric);
BENCHMARK(Ours_GeocentricToKrasovsky);
BENCHMARK(Proj_GeocentricToKrasovsky);
BENCHMARK(Ours_GeocentricToWgs84);
BENCHMARK(Proj_GeocentricToWgs84);
BENCHMARK(Ours_LocalForward);
BENCHMARK(Ours_LocalInverse);
BENCHMARK(Ours_ConformalPolynomial);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}
