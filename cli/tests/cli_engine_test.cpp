// `arkusz transform --engine double` against the library's double engine on
// the same random points: the same numbers to the printed digits, the same
// failed lines with the same messages as the reference engine, and the
// reference engine (the default) within the engines' bound of it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "cli/tests/run_program.h"
#include "geodesy/zazozo.h"
#include "geodesy/zazozo_batch.h"
#include "platform/message_box.h"

namespace {

using cli_test::RunProgram;

// The bound between the engines, plus one unit of the sixth printed decimal
// (where a value lies on a rounding boundary).
constexpr double kEngines = 1e-6 + 1.01e-6;

struct Case {
  const char* from;
  const char* to;
  std::int32_t source, target;
  double low1, high1, low2, high2;  // the input box
};

// 1992 -> 2000 zone 7 (northing, easting in and out) and WGS84 -> 1992
// (latitude, longitude in degrees), one line out of the 1992 band.
const Case kCases[] = {
    {"1992", "2000:7", zazozo::cs1992, zazozo::cs2000, 140000, 780000, 560000, 860000},
    {"wgs84", "1992", zazozo::csWgs84Geodetic, zazozo::cs1992, 49, 54.8, 14.2, 24.1},
};

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(ProgramEngines, DoubleEngineWritesTheLibrarysNumbers) {
  std::mt19937_64 random(19);
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
    std::uniform_real_distribution<double> first(c.low1, c.high1), second(c.low2, c.high2);
    constexpr std::size_t kPoints = 5000;
    std::vector<double> in1, in2, in3(kPoints, 0.0);
    std::string input;
    for (std::size_t i = 0; i < kPoints; ++i) {
      char line[64];
      std::snprintf(line, sizeof line, "%.9f %.9f\n", first(random), second(random));
      double a = 0, b = 0;
      std::sscanf(line, "%lf %lf", &a, &b);
      in1.push_back(a);
      in2.push_back(b);
      input += line;
    }
    input += "52.1 40\n";  // outside the 1992 band, or far outside zone 7

    // The program reads degrees into radians with the full 180/pi.
    if (c.source == zazozo::csWgs84Geodetic) {
      for (std::size_t i = 0; i < kPoints; ++i) {
        in1[i] = static_cast<double>(in1[i] / 57.295779513082320876798154814105L);
        in2[i] = static_cast<double>(in2[i] / 57.295779513082320876798154814105L);
      }
    }
    std::vector<double> out1(kPoints), out2(kPoints), out3(kPoints);
    zazozo::BatchOptions options;
    options.engine = zazozo::Engine::Double;
    options.geodeticRadians = true;
    zazozo::TransformCoordinatesBatch(options, c.source, c.target, 0, kPoints, in1.data(),
                                      in2.data(), in3.data(), 21, 21, 0, true, out1.data(),
                                      out2.data(), out3.data(), nullptr);

    const cli_test::Run fast = RunProgram(
        {"transform", "--from", c.from, "--to", c.to, "--precision", "6", "--engine", "double"},
        input);
    const cli_test::Run reference =
        RunProgram({"transform", "--from", c.from, "--to", c.to, "--precision", "6"}, input);
    EXPECT_EQ(fast.status, reference.status);
    EXPECT_EQ(fast.err, reference.err);
    const std::vector<std::string> lines = Lines(fast.out), referenceLines = Lines(reference.out);
    ASSERT_EQ(lines.size(), kPoints + 1);
    ASSERT_EQ(referenceLines.size(), kPoints + 1);
    EXPECT_EQ(lines.back(), referenceLines.back());  // the failed line, as it came
    for (std::size_t i = 0; i < kPoints; ++i) {
      // The library's numbers, printed as the program prints them.
      char expected[64];
      std::snprintf(expected, sizeof expected, "%.6f %.6f", out1[i], out2[i]);
      ASSERT_EQ(lines[i], expected) << "line " << i + 1;
      double a = 0, b = 0, ra = 0, rb = 0;
      ASSERT_EQ(std::sscanf(lines[i].c_str(), "%lf %lf", &a, &b), 2);
      ASSERT_EQ(std::sscanf(referenceLines[i].c_str(), "%lf %lf", &ra, &rb), 2);
      ASSERT_NEAR(a, ra, kEngines) << "line " << i + 1;
      ASSERT_NEAR(b, rb, kEngines) << "line " << i + 1;
    }
  }
}

TEST(ProgramEngines, UnknownEngineIsRefused) {
  const cli_test::Run run = RunProgram(
      {"transform", "--from", "1992", "--to", "2000:7", "--engine", "float"}, "500000 600000\n");
  EXPECT_NE(run.status, 0);
  EXPECT_TRUE(run.out.empty());
}

}  // namespace
