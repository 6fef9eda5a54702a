#include "tools/zone1965_fit/polynomial_fit.h"

#include <cmath>
#include <cstdlib>
#include <utility>

#include "tools/zone1965_fit/linear_algebra.h"
#include "tools/zone1965_fit/published_values.h"

namespace zone1965_fit {

namespace {
// Polynomial degree of both directions.
constexpr int kDegree = 5;
// Index of the second output's constant term.
constexpr int kSecondOutput = kTermsPerOutput;
// Radius about the origin (metres) where the fit must hold to a millimetre
// rather than a centimetre, and the weight of the samples there.
constexpr long double kInnerRadius = 100000;
constexpr long double kInnerWeight = 10;

struct TermExponents {
  int first;   // power of the first difference
  int second;  // power of the second difference
};

// Term k runs over (i, j), i = 0..5, j = 0..i: the first difference to the
// power i - j, the second to the power j.
std::array<TermExponents, kTermsPerOutput> Exponents() {
  std::array<TermExponents, kTermsPerOutput> exponents{};
  int k = 0;
  for (int i = 0; i <= kDegree; ++i) {
    for (int j = 0; j <= i; ++j) exponents[k++] = {i - j, j};
  }
  return exponents;
}

long double Power(long double base, int exponent) {
  long double result = 1;
  for (int n = 0; n < exponent; ++n) result *= base;
  return result;
}

long double Parse(const char* text) {
  return std::strtold(text, nullptr);
}

// Evaluates both outputs as the library does: each output starts at its value
// at the expansion point, the expansion point's own number (start1, start2)
// plus the published constant term, rounded to double; then each extended
// product of the other terms is added in turn.
std::pair<double, double> Evaluate(const PolynomialTable& table, double start1, double start2,
                                   long double d1, long double d2) {
  double sum1 = static_cast<double>(static_cast<long double>(start1) + table.value[0]);
  double sum2 = static_cast<double>(static_cast<long double>(start2) + table.value[kSecondOutput]);
  const auto exponents = Exponents();
  for (int k = 1; k < kTermsPerOutput; ++k) {
    const long double p1 = Power(d1, exponents[k].first);
    const long double p2 = Power(d2, exponents[k].second);
    sum1 = static_cast<double>(sum1 + p1 * table.value[k] * p2);
    sum2 = static_cast<double>(sum2 + p1 * table.value[kSecondOutput + k] * p2);
  }
  return {sum1, sum2};
}

// One direction's data: the two differences and the two exact outputs per
// sample, and the expansion point's own numbers (the centre's arc-seconds forward,
// the origin's metres inverse), which the published constant terms complete.
struct FitData {
  std::vector<long double> d1, d2, out1, out2, weight;
  long double start1, start2;
};

// Sets the known coefficients of a table (the constant terms and the
// published rows) and fits the others by least squares, output by output.
PolynomialTable FitTable(const FitData& data, const char* c0, const char* c21,
                         const std::vector<KnownCoefficient>& known) {
  PolynomialTable table;
  table.published[0] = c0;
  table.published[kSecondOutput] = c21;
  for (const KnownCoefficient& k : known) table.published[k.index] = k.value;
  for (int k = 0; k < 2 * kTermsPerOutput; ++k) {
    if (table.published[k] != nullptr)
      table.value[k] = static_cast<double>(Parse(table.published[k]));
  }
  // The differences are scaled to about 1 for a well-conditioned fit.
  long double scale1 = 0, scale2 = 0;
  for (std::size_t s = 0; s < data.d1.size(); ++s) {
    scale1 = std::fmax(scale1, std::fabs(data.d1[s]));
    scale2 = std::fmax(scale2, std::fabs(data.d2[s]));
  }
  const auto exponents = Exponents();
  for (int output = 0; output < 2; ++output) {
    const int base = output * kTermsPerOutput;
    std::vector<int> free_terms;
    for (int k = 0; k < kTermsPerOutput; ++k) {
      if (table.published[base + k] == nullptr) free_terms.push_back(k);
    }
    LeastSquares problem(static_cast<int>(free_terms.size()), 1);
    std::vector<long double> row(free_terms.size());
    for (std::size_t s = 0; s < data.d1.size(); ++s) {
      long double target = (output == 0 ? data.out1[s] - data.start1 : data.out2[s] - data.start2);
      for (int k = 0; k < kTermsPerOutput; ++k) {
        if (table.published[base + k] == nullptr) continue;
        target -= table.value[base + k] * Power(data.d1[s], exponents[k].first) *
                  Power(data.d2[s], exponents[k].second);
      }
      for (std::size_t f = 0; f < free_terms.size(); ++f) {
        const TermExponents e = exponents[free_terms[f]];
        row[f] = Power(data.d1[s] / scale1, e.first) * Power(data.d2[s] / scale2, e.second);
      }
      problem.AddRow(row, {target}, data.weight[s]);
    }
    const std::vector<long double> scaled = problem.Solve(0, {});
    for (std::size_t f = 0; f < free_terms.size(); ++f) {
      const TermExponents e = exponents[free_terms[f]];
      table.value[base + free_terms[f]] =
          static_cast<double>(scaled[f] / (Power(scale1, e.first) * Power(scale2, e.second)));
    }
  }
  return table;
}

struct ZoneStarts {
  double latitude0, longitude0, X0, Y0;  // arc-seconds, metres
};

ZoneStarts Starts(const Zone& zone) {
  const ZoneRow& row = kZoneRows[zone.number - 1];
  return {static_cast<double>(Parse(row.latitude0)), static_cast<double>(Parse(row.longitude0)),
          static_cast<double>(Parse(row.X0)), static_cast<double>(Parse(row.Y0))};
}
}  // namespace

ZonePolynomials FitZonePolynomials(const Zone& zone, const std::vector<Sample>& samples) {
  const ZoneStarts starts = Starts(zone);
  const ZoneRow& row = kZoneRows[zone.number - 1];
  FitData forward, inverse;
  forward.start1 = starts.latitude0;
  forward.start2 = starts.longitude0;
  inverse.start1 = starts.X0;
  inverse.start2 = starts.Y0;
  for (const Sample& s : samples) {
    const long double latitude = s.geodetic.Latitude * SecondsPerRadian();
    const long double longitude = s.geodetic.Longitude * SecondsPerRadian();
    forward.d1.push_back(latitude - starts.latitude0);
    forward.d2.push_back(longitude - starts.longitude0);
    forward.out1.push_back(s.plane.X);
    forward.out2.push_back(s.plane.Y);
    inverse.d1.push_back(s.plane.X - starts.X0);
    inverse.d2.push_back(s.plane.Y - starts.Y0);
    inverse.out1.push_back(latitude);
    inverse.out2.push_back(longitude);
    const long double weight = zone.DistanceFromOrigin(s.plane) <= kInnerRadius ? kInnerWeight : 1;
    forward.weight.push_back(weight);
    inverse.weight.push_back(weight);
  }
  return {FitTable(forward, row.forward_c0, row.forward_c21, kKnownForward[zone.number - 1]),
          FitTable(inverse, row.inverse_c0, row.inverse_c21, kKnownInverse[zone.number - 1])};
}

PlanePoint EvaluateForward(const Zone& zone, const PolynomialTable& table, GeodeticPoint point) {
  const ZoneStarts starts = Starts(zone);
  const auto [X, Y] = Evaluate(table, starts.latitude0, starts.longitude0,
                               point.Latitude * SecondsPerRadian() - starts.latitude0,
                               point.Longitude * SecondsPerRadian() - starts.longitude0);
  return {X, Y};
}

GeodeticPoint EvaluateInverse(const Zone& zone, const PolynomialTable& table, PlanePoint point) {
  const ZoneStarts starts = Starts(zone);
  const auto [latitude, longitude] =
      Evaluate(table, starts.X0, starts.Y0, point.X - starts.X0, point.Y - starts.Y0);
  return {latitude / SecondsPerRadian(), longitude / SecondsPerRadian()};
}

}  // namespace zone1965_fit
