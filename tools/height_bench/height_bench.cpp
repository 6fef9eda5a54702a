// height_bench: times ops::PointTransformation over arrays of points with
// heights, for tools/python_bench/heights_vs_pyproj.py.
//
//   height_bench FROM TO INPUT OUTPUT REPEATS [ENGINE]
//
// INPUT holds 3 × N float64 (the first coordinates, the second, the heights);
// OUTPUT gets the results the same way. Prints the best time of REPEATS runs
// in seconds (the arrays in memory: no reading or writing timed).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "operations/heights.h"
#include "operations/transformation.h"

int main(int argc, char** argv) {
  if (argc != 6 && argc != 7) {
    std::fprintf(stderr, "użycie: height_bench Z DO WEJŚCIE WYJŚCIE POWTÓRZENIA [SILNIK]\n");
    return 2;
  }
  try {
    ops::TransformSettings settings;
    if (argc == 7) settings.engine = ops::FindEngine(argv[6]).value_or(zazozo::Engine::Extended);
    const ops::PointTransformation t(ops::ParseCompoundSystem(argv[1]),
                                     ops::ParseCompoundSystem(argv[2]), settings);
    std::ifstream in(argv[3], std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t n = bytes.size() / (3 * sizeof(double));
    std::vector<double> values(3 * n);
    std::copy_n(bytes.data(), 3 * n * sizeof(double), reinterpret_cast<char*>(values.data()));
    std::vector<double> out(3 * n);
    std::vector<ops::Status> status(n);
    double best = 1e300;
    for (int r = 0; r < std::atoi(argv[5]); ++r) {
      const auto start = std::chrono::steady_clock::now();
      t.Run(n, values.data(), values.data() + n, values.data() + 2 * n, out.data(), out.data() + n,
            out.data() + 2 * n, status.data());
      const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
      best = std::min(best, took.count());
    }
    std::ofstream(argv[4], std::ios::binary)
        .write(reinterpret_cast<const char*>(out.data()),
               static_cast<std::streamsize>(out.size() * sizeof(double)));
    const auto failed = std::count_if(status.begin(), status.end(),
                                      [](ops::Status s) { return s != ops::Status::kOk; });
    std::printf("%.6f %ld\n", best, static_cast<long>(failed));
  } catch (const ops::Error& error) {
    std::fprintf(stderr, "height_bench: %s\n", error.what());
    return 1;
  }
  return 0;
}
