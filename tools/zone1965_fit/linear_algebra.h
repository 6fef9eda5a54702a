// Small dense linear algebra for the fits, in extended precision: normal
// equations of a weighted least-squares problem and their solution, with or
// without linear equality constraints. Deterministic: no threads, fixed order
// of operations.
#pragma once

#include <vector>

namespace zone1965_fit {

// Solves M x = b for a square M (row-major, n x n) by Gaussian elimination
// with partial pivoting.
std::vector<long double> SolveLinear(std::vector<long double> M, std::vector<long double> b);

// The normal equations H x = g of min sum weight * (row . x - target)^2, for
// several right-hand sides (outputs) that share their rows.
class NormalEquations {
 public:
  NormalEquations(int unknowns, int outputs);
  void AddRow(const std::vector<long double>& row, const std::vector<long double>& targets,
              long double weight);
  int unknowns() const { return n_; }
  int outputs() const { return outputs_; }
  // H, n x n row-major; only its upper triangle is accumulated.
  std::vector<long double> H;
  // g, n x outputs row-major.
  std::vector<long double> g;

 private:
  int n_;
  int outputs_;
};

// A linear equality constraint: row . x = value.
struct Constraint {
  std::vector<long double> row;
  long double value;
};

// Minimises the least-squares problem subject to the constraints (Lagrange
// multipliers: the bordered system [H C'; C 0]).
std::vector<long double> SolveConstrained(const NormalEquations& equations, int output,
                                          const std::vector<Constraint>& constraints);

}  // namespace zone1965_fit
