#include "tools/zone1965_fit/linear_algebra.h"

#include <cmath>
#include <cstddef>
#include <stdexcept>
#include <utility>

namespace zone1965_fit {

std::vector<long double> SolveLinear(std::vector<long double> M, std::vector<long double> b) {
  const std::size_t n = b.size();
  for (std::size_t col = 0; col < n; ++col) {
    std::size_t pivot = col;
    for (std::size_t r = col + 1; r < n; ++r) {
      if (std::fabs(M[r * n + col]) > std::fabs(M[pivot * n + col])) pivot = r;
    }
    if (M[pivot * n + col] == 0) throw std::runtime_error("singular system");
    if (pivot != col) {
      for (std::size_t c = 0; c < n; ++c) std::swap(M[col * n + c], M[pivot * n + c]);
      std::swap(b[col], b[pivot]);
    }
    for (std::size_t r = col + 1; r < n; ++r) {
      const long double factor = M[r * n + col] / M[col * n + col];
      if (factor == 0) continue;
      for (std::size_t c = col; c < n; ++c) M[r * n + c] -= factor * M[col * n + c];
      b[r] -= factor * b[col];
    }
  }
  std::vector<long double> x(n);
  for (std::size_t r = n; r-- > 0;) {
    long double sum = b[r];
    for (std::size_t c = r + 1; c < n; ++c) sum -= M[r * n + c] * x[c];
    x[r] = sum / M[r * n + r];
  }
  return x;
}

NormalEquations::NormalEquations(int unknowns, int outputs)
    : H(static_cast<std::size_t>(unknowns) * unknowns),
      g(static_cast<std::size_t>(unknowns) * outputs),
      n_(unknowns),
      outputs_(outputs) {}

void NormalEquations::AddRow(const std::vector<long double>& row,
                             const std::vector<long double>& targets, long double weight) {
  for (int r = 0; r < n_; ++r) {
    const long double wr = weight * row[r];
    if (wr == 0) continue;
    for (int c = r; c < n_; ++c) H[r * n_ + c] += wr * row[c];
    for (int o = 0; o < outputs_; ++o) g[r * outputs_ + o] += wr * targets[o];
  }
}

std::vector<long double> SolveConstrained(const NormalEquations& equations, int output,
                                          const std::vector<Constraint>& constraints) {
  const std::size_t n = equations.unknowns();
  const std::size_t m = constraints.size();
  const std::size_t size = n + m;
  std::vector<long double> K(size * size);
  std::vector<long double> rhs(size);
  for (std::size_t r = 0; r < n; ++r) {
    for (std::size_t c = 0; c < n; ++c) {
      K[r * size + c] = c >= r ? equations.H[r * n + c] : equations.H[c * n + r];
    }
    rhs[r] = equations.g[r * equations.outputs() + output];
  }
  for (std::size_t k = 0; k < m; ++k) {
    // Each constraint row is scaled to unit length, which keeps the bordered
    // system's pivots of comparable size.
    long double norm = 0;
    for (long double v : constraints[k].row) norm += v * v;
    norm = std::sqrt(norm);
    for (std::size_t c = 0; c < n; ++c) {
      K[(n + k) * size + c] = constraints[k].row[c] / norm;
      K[c * size + n + k] = constraints[k].row[c] / norm;
    }
    rhs[n + k] = constraints[k].value / norm;
  }
  std::vector<long double> solution = SolveLinear(std::move(K), std::move(rhs));
  solution.resize(n);
  return solution;
}

}  // namespace zone1965_fit
