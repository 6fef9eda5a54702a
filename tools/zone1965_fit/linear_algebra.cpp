/*
 * Implements LeastSquares. AddRow scales each row and its targets by the square root of the weight
 * and stores them. The first Solve calls Reduce, which factors the stored matrix once and keeps
 * the n x n triangular factor, with its columns moved back to their unknowns, plus the top n
 * entries of Q' b for each output; it then discards the rows. Each Solve works on that square
 * system, through SolveByQR when there are no constraints and otherwise through a null-space
 * reduction. Rows cannot be added after reduction, and a loss of rank in the data or constraints
 * throws.
 */
#include "tools/zone1965_fit/linear_algebra.h"

#include <Eigen/Dense>
#include <cstddef>
#include <stdexcept>

#include "tools/zone1965_fit/elementary.h"

namespace zone1965_fit {

namespace {
using Matrix = Eigen::Matrix<long double, Eigen::Dynamic, Eigen::Dynamic>;
using Vector = Eigen::Matrix<long double, Eigen::Dynamic, 1>;

// Column-pivoting QR of a problem of full column rank; solve() applies Q' to
// one vector at a time (the unblocked path).
Vector SolveByQR(const Matrix& A, const Vector& b) {
  const Eigen::ColPivHouseholderQR<Matrix> qr(A);
  // A rank-deficient system has many minimisers, so it throws instead of returning an arbitrary
  // one.
  if (qr.rank() < A.cols()) throw std::runtime_error("rank-deficient least-squares problem");
  return qr.solve(b);
}
}  // namespace

LeastSquares::LeastSquares(int unknowns, int outputs) : unknowns_(unknowns), outputs_(outputs) {}

void LeastSquares::AddRow(const std::vector<long double>& row,
                          const std::vector<long double>& targets, long double weight) {
  // A non-empty reduced_rows_ marks the problem as already reduced, because Reduce has dropped the
  // raw rows.
  if (!reduced_rows_.empty()) throw std::runtime_error("row added after solving");
  // Squaring a residual scaled by sqrt(weight) gives weight times the squared residual, which is
  // the objective. For example, weight 4 scales the row and targets by 2.
  const long double root = elementary::Sqrt(weight);
  std::vector<long double>& r = rows_.emplace_back(row);
  for (long double& v : r) v *= root;
  std::vector<long double>& t = targets_.emplace_back(targets);
  for (long double& v : t) v *= root;
}

void LeastSquares::Reduce() {
  const Eigen::Index n = unknowns_;
  const Eigen::Index rows = static_cast<Eigen::Index>(rows_.size());
  Matrix A(rows, n);
  for (Eigen::Index i = 0; i < rows; ++i) {
    for (Eigen::Index c = 0; c < n; ++c) A(i, c) = rows_[i][c];
  }
  const Eigen::ColPivHouseholderQR<Matrix> qr(A);
  if (qr.rank() < n) throw std::runtime_error("rank-deficient least-squares problem");
  // R P': column c of R goes to the unknown it stands for.
  const Matrix R = qr.matrixR().topRows(n).triangularView<Eigen::Upper>();
  reduced_rows_.assign(static_cast<std::size_t>(n * n), 0);
  for (Eigen::Index c = 0; c < n; ++c) {
    // indices()(c) is the original column at pivoted position c. Storing R(r, c) in that column
    // yields R P', so x comes back in the caller's order of unknowns.
    const Eigen::Index unknown = qr.colsPermutation().indices()(c);
    for (Eigen::Index r = 0; r <= c; ++r) reduced_rows_[r * n + unknown] = R(r, c);
  }
  for (int output = 0; output < outputs_; ++output) {
    Vector b(rows);
    for (Eigen::Index i = 0; i < rows; ++i) b(i) = targets_[i][output];
    // Only the first n entries of Q' b are kept. They pair with the kept rows of R.
    const Vector qb = qr.householderQ().adjoint() * b;
    reduced_targets_.emplace_back(qb.data(), qb.data() + n);
  }
  // The raw rows are no longer needed, since every output's Q' b was formed above.
  rows_.clear();
  targets_.clear();
}

std::vector<long double> LeastSquares::Solve(int output,
                                             const std::vector<Constraint>& constraints) {
  if (output < 0 || output >= outputs_) throw std::runtime_error("no such output");
  // Only the first call factors the data. Later calls, for any output, reuse the reduced system.
  if (reduced_rows_.empty()) Reduce();
  const Eigen::Index n = unknowns_;
  Matrix A(n, n);
  Vector b(n);
  for (Eigen::Index r = 0; r < n; ++r) {
    for (Eigen::Index c = 0; c < n; ++c) A(r, c) = reduced_rows_[r * n + c];
    b(r) = reduced_targets_[output][r];
  }
  Vector x;
  if (constraints.empty()) {
    x = SolveByQR(A, b);
  } else {
    const Eigen::Index m = static_cast<Eigen::Index>(constraints.size());
    Matrix C(m, n);
    Vector d(m);
    for (Eigen::Index k = 0; k < m; ++k) {
      for (Eigen::Index c = 0; c < n; ++c) C(k, c) = constraints[k].row[c];
      d(k) = constraints[k].value;
    }
    // x = particular + Z y, Z the last n - m columns of Q in C' P = Q R.
    const Vector particular = Eigen::CompleteOrthogonalDecomposition<Matrix>(C).solve(d);
    // For C' of rank m, the first m columns of Q span C's row space. The last n - m columns are
    // orthogonal to it, so C Z = 0, and particular + Z y meets the constraints for any y.
    const Eigen::ColPivHouseholderQR<Matrix> qr(C.transpose());
    // Rank below m means some constraint is a combination of the others.
    if (qr.rank() < m) throw std::runtime_error("dependent constraints");
    Matrix Z(n, n - m);
    for (Eigen::Index k = 0; k < n - m; ++k) {
      // Column k of Z is Q applied to unit vector m + k, which is column m + k of Q.
      Vector unit = Vector::Zero(n);
      unit(m + k) = 1;
      Z.col(k) = qr.householderQ() * unit;
    }
    // The problem in the null space: min |A Z y - (b - A particular)|, the
    // products with explicit loops in a fixed order.
    Matrix AZ(n, n - m);
    Vector rest(n);
    for (Eigen::Index r = 0; r < n; ++r) {
      for (Eigen::Index k = 0; k < n - m; ++k) {
        long double sum = 0;
        for (Eigen::Index c = 0; c < n; ++c) sum += A(r, c) * Z(c, k);
        AZ(r, k) = sum;
      }
      long double sum = 0;
      for (Eigen::Index c = 0; c < n; ++c) sum += A(r, c) * particular(c);
      rest(r) = b(r) - sum;
    }
    // This throws if A Z loses rank, that is, if the constraints leave a direction that the data
    // cannot determine.
    const Vector y = SolveByQR(AZ, rest);
    x = particular;
    for (Eigen::Index c = 0; c < n; ++c) {
      long double sum = 0;
      for (Eigen::Index k = 0; k < n - m; ++k) sum += Z(c, k) * y(k);
      x(c) += sum;
    }
  }
  return std::vector<long double>(x.data(), x.data() + x.size());
}

}  // namespace zone1965_fit
