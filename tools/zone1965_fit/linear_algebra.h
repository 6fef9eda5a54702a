// Weighted linear least squares for the fits, in extended precision, with or
// without linear equality constraints, solved by Eigen's orthogonal
// factorisations (never through the normal equations, which would square the
// condition number). Deterministic: no threads, and only the unblocked
// Householder paths (one vector at a time), whose order of operations does
// not depend on the processor's cache sizes.
#pragma once

#include <vector>

namespace zone1965_fit {

// A linear equality constraint: row . x = value.
struct Constraint {
  std::vector<long double> row;
  long double value;
};

// min sum weight * (row . x - target)^2 over the rows added, for several
// outputs (right-hand sides) that share their rows.
class LeastSquares {
 public:
  LeastSquares(int unknowns, int outputs);
  void AddRow(const std::vector<long double>& row, const std::vector<long double>& targets,
              long double weight);
  int unknowns() const { return unknowns_; }

  // The minimiser for one output subject to the constraints. The first call
  // reduces the problem once by a column-pivoting QR of the design matrix,
  // A P = Q R, to the square problem min |R P' x - (Q' b)_top|, which has the
  // same minimiser and condition. Each output is then solved on that: with
  // constraints, the least-norm solution of the constraints (complete
  // orthogonal decomposition) plus the null space of the constraints (QR of
  // their transpose) times the solution of the problem reduced to it.
  std::vector<long double> Solve(int output, const std::vector<Constraint>& constraints);

 private:
  void Reduce();

  int unknowns_;
  int outputs_;
  // Rows and targets, each multiplied by the square root of its weight.
  std::vector<std::vector<long double>> rows_;
  std::vector<std::vector<long double>> targets_;
  // After Reduce: R P', row-major n x n, and the top n entries of Q' b per output.
  std::vector<long double> reduced_rows_;
  std::vector<std::vector<long double>> reduced_targets_;
};

}  // namespace zone1965_fit
