/*
 * Fits a zone's two refinement polynomials in normalised coordinates u = (X - U0) S, v = (Y - V0)
 * S, each an identity shift from (U0, V0) to (P0, Q0) plus a fitted departure, with published
 * coefficients kept by their text. Direction 1 takes the forward zone polynomial's output and is
 * bent to hit the zone's published refined points, held near the identity by a thin-plate penalty.
 * Direction 2 is fitted on direction 1's output to return the samples' plane points. Both are
 * solved in a Chebyshev basis and converted to triangle-ordered monomial tables A and B, so
 * direction 1 must be fitted first.
 */
#include "tools/zone1965_fit/refinement_fit.h"

#include <algorithm>
#include <cstdlib>

#include "tools/zone1965_fit/linear_algebra.h"

namespace zone1965_fit {

namespace {
// Length (metres) over which direction 1 may bend: the weight of the bending
// energy against the departure from the identity is its fourth power.
constexpr long double kBendingLength = 50000;
// Direction 2: radius about the origin (metres) where it must undo direction
// 1 to a millimetre, and the weight of the samples farther out.
constexpr long double kInverseInnerRadius = 100000;
constexpr long double kInverseOuterWeight = 0.1L;
// Direction 2: bending length of its (tiny) regularisation, metres.
constexpr long double kInverseBendingLength = 1000;

long double Parse(const char* text) {
  return std::strtold(text, nullptr);
}

// Number of pairs with i + j <= degree: 153 for degree 16, 91 for degree 12.
int TriangleSize(int degree) {
  return (degree + 1) * (degree + 2) / 2;
}

// The products T_a(s) T_b(t), a + b <= N, in triangle order, of the
// Chebyshev polynomials in s = (u - uc) / h and t = (v - vc) / h, which map
// the working area's bounding square onto [-1, 1]^2.
class ChebyshevBasis {
 public:
  ChebyshevBasis(int degree, long double uc, long double vc, long double h)
      : degree_(degree), uc_(uc), vc_(vc), h_(h) {
    // Monomial coefficients of T_a((x - centre) / h) in x, for both axes.
    u_coefficients_ = Expansions(uc);
    v_coefficients_ = Expansions(vc);
  }

  int size() const { return TriangleSize(degree_); }

  // Values and second derivatives (by u and v) of every basis function.
  struct Row {
    std::vector<long double> value, uu, uv, vv;
  };
  // AxisValues differentiates by s = (u - uc) / h, so each second derivative is divided by h^2 to
  // be per unit of u and v.
  Row Evaluate(long double u, long double v) const {
    const Axis a = AxisValues((u - uc_) / h_), b = AxisValues((v - vc_) / h_);
    Row row{std::vector<long double>(size()), std::vector<long double>(size()),
            std::vector<long double>(size()), std::vector<long double>(size())};
    const long double h2 = h_ * h_;
    for (int i = 0; i <= degree_; ++i) {
      for (int j = 0; j <= degree_ - i; ++j) {
        const int k = TriangleIndex(degree_, i, j);
        row.value[k] = a.value[i] * b.value[j];
        row.uu[k] = a.second[i] * b.value[j] / h2;
        row.uv[k] = a.first[i] * b.first[j] / h2;
        row.vv[k] = a.value[i] * b.second[j] / h2;
      }
    }
    return row;
  }

  // The row that gives the monomial coefficient of u^p v^q.
  std::vector<long double> MonomialRow(int p, int q) const {
    // Chebyshev coefficient c[i, j] adds u_coefficients_[i][p] * v_coefficients_[j][q] to the
    // coefficient of u^p v^q, and T_i has no power above i, so the loops start at p and q. The
    // row's dot product with c gives that monomial coefficient.
    std::vector<long double> row(size());
    for (int i = p; i <= degree_; ++i) {
      for (int j = q; j <= degree_ - i; ++j) {
        row[TriangleIndex(degree_, i, j)] = u_coefficients_[i][p] * v_coefficients_[j][q];
      }
    }
    return row;
  }

  std::vector<long double> ToMonomials(const std::vector<long double>& c) const {
    std::vector<long double> monomials(size());
    for (int p = 0; p <= degree_; ++p) {
      for (int q = 0; q <= degree_ - p; ++q) {
        const std::vector<long double> row = MonomialRow(p, q);
        long double sum = 0;
        for (int k = 0; k < size(); ++k) sum += row[k] * c[k];
        monomials[TriangleIndex(degree_, p, q)] = sum;
      }
    }
    return monomials;
  }

 private:
  struct Axis {
    std::vector<long double> value, first, second;
  };
  // Uses T_{n+1} = 2 s T_n - T_{n-1} and its first and second derivatives by s. Unset entries stay
  // 0, as T_0', T_0'' and T_1'' require. Example s = 0.5: T_2 = -0.5, T_2' = 2, T_2'' = 4.
  Axis AxisValues(long double s) const {
    Axis axis{std::vector<long double>(degree_ + 1), std::vector<long double>(degree_ + 1),
              std::vector<long double>(degree_ + 1)};
    axis.value[0] = 1;
    if (degree_ >= 1) {
      axis.value[1] = s;
      axis.first[1] = 1;
    }
    for (int n = 1; n < degree_; ++n) {
      axis.value[n + 1] = 2 * s * axis.value[n] - axis.value[n - 1];
      axis.first[n + 1] = 2 * axis.value[n] + 2 * s * axis.first[n] - axis.first[n - 1];
      axis.second[n + 1] = 4 * axis.first[n] + 2 * s * axis.second[n] - axis.second[n - 1];
    }
    return axis;
  }

  // t[n][p] is the coefficient of x^p in T_n((x - centre) / h), from the same recurrence: 2y
  // raises row n one power (2/h) and scales it by -2 centre / h. Example centre = 0, h = 1: row 2
  // is (-1, 0, 2), that is 2x^2 - 1.
  std::vector<std::vector<long double>> Expansions(long double centre) const {
    std::vector<std::vector<long double>> t(degree_ + 1, std::vector<long double>(degree_ + 1));
    t[0][0] = 1;
    if (degree_ >= 1) {
      t[1][0] = -centre / h_;
      t[1][1] = 1 / h_;
    }
    for (int n = 1; n < degree_; ++n) {
      for (int p = 0; p <= n + 1; ++p) {
        long double c = -t[n - 1][p];
        if (p <= n) c += 2 * t[n][p] * (-centre / h_);
        if (p >= 1) c += 2 * t[n][p - 1] / h_;
        t[n + 1][p] = c;
      }
    }
    return t;
  }

  int degree_;
  long double uc_, vc_, h_;
  std::vector<std::vector<long double>> u_coefficients_, v_coefficients_;
};

// Sizes A, B and their text vectors to the degree's triangle. Text pointers stay nullptr except at
// the known terms.
RefinementTable MakeTable(int zone, int direction) {
  const RefinementScalars& s = kRefinementScalars[direction - 1][zone - 1];
  RefinementTable table{&s,
                        Parse(s.scale),
                        Parse(s.U0),
                        Parse(s.V0),
                        Parse(s.P0),
                        Parse(s.Q0),
                        std::vector<long double>(TriangleSize(s.degree)),
                        std::vector<long double>(TriangleSize(s.degree)),
                        std::vector<const char*>(TriangleSize(s.degree)),
                        std::vector<const char*>(TriangleSize(s.degree))};
  for (const KnownRefinementTerm& term : kKnownRefinement[direction - 1][zone - 1]) {
    const int k = TriangleIndex(s.degree, term.i, term.j);
    table.A_published[k] = term.A;
    table.B_published[k] = term.B;
  }
  return table;
}

// The basis on the zone's working area in the set's normalised coordinates.
ChebyshevBasis BasisFor(const Zone& zone, const RefinementTable& table) {
  // The longer side sets the half-width, so [-1, 1]^2 covers the whole working rectangle. Centre
  // and half-width get the same (value - U0) S scaling as the samples.
  const long double half_size =
      std::max(zone.upper.X - zone.lower.X, zone.upper.Y - zone.lower.Y) / 2;
  const long double centre_X = (zone.lower.X + zone.upper.X) / 2;
  const long double centre_Y = (zone.lower.Y + zone.upper.Y) / 2;
  return ChebyshevBasis(table.degree(), (centre_X - table.U0) * table.S,
                        (centre_Y - table.V0) * table.S, half_size * table.S);
}

// Adds the bending energy (thin plate, per metre squared) of the departure
// at one point, with the given weight.
void AddBending(LeastSquares& problem, const ChebyshevBasis::Row& row, long double S,
                long double weight) {
  // Since u = (X - U0) S, a second derivative per u^2 becomes per metre^2 by S^2. w takes that
  // factor twice for the squared thin-plate terms f_XX^2 + 2 f_XY^2 + f_YY^2, which the three rows
  // weight 1, 2, 1.
  const long double per_metre_squared = S * S;
  const long double w = weight * per_metre_squared * per_metre_squared;
  problem.AddRow(row.uu, {0, 0}, w);
  problem.AddRow(row.uv, {0, 0}, 2 * w);
  problem.AddRow(row.vv, {0, 0}, w);
}

// Fits the departure from the identity in both outputs, keeping the published
// coefficients, and completes the table.
void Solve(LeastSquares& problem, const ChebyshevBasis& basis,
           const std::vector<Constraint>& point_constraints_A,
           const std::vector<Constraint>& point_constraints_B, RefinementTable& table) {
  const int N = table.degree();
  for (int output = 0; output < 2; ++output) {
    std::vector<long double>& coefficients = output == 0 ? table.A : table.B;
    const std::vector<const char*>& published = output == 0 ? table.A_published : table.B_published;
    // Copied, because the published coefficients are appended to it.
    std::vector<Constraint> constraints = output == 0 ? point_constraints_A : point_constraints_B;
    // The identity: A[1][0] = B[0][1] = 1/S.
    std::vector<long double> identity(TriangleSize(N));
    identity[output == 0 ? TriangleIndex(N, 1, 0) : TriangleIndex(N, 0, 1)] = 1 / table.S;
    for (int i = 0; i <= N; ++i) {
      for (int j = 0; j <= N - i; ++j) {
        const int k = TriangleIndex(N, i, j);
        // The departure's monomial coefficient is constrained to the published value less the
        // identity part, so identity plus departure reproduces it.
        if (published[k] != nullptr) {
          constraints.push_back({basis.MonomialRow(i, j), Parse(published[k]) - identity[k]});
        }
      }
    }
    const std::vector<long double> departure =
        basis.ToMonomials(problem.Solve(output, constraints));
    for (int k = 0; k < TriangleSize(N); ++k) {
      // Published coefficients are stored as parsed from their text, so they repeat the published
      // digits whatever the solver returns.
      coefficients[k] = published[k] != nullptr ? Parse(published[k]) : identity[k] + departure[k];
    }
  }
}

RefinementTable FitDirection1(const Zone& zone, const std::vector<Sample>& samples,
                              const PolynomialTable& forward) {
  RefinementTable table = MakeTable(zone.number, 1);
  const ChebyshevBasis basis = BasisFor(zone, table);
  LeastSquares problem(basis.size(), 2);
  // Each sample weighs 1/count and has target departure 0, which pulls direction 1 toward the
  // identity.
  const long double weight = 1.0L / samples.size();
  const long double L2 = kBendingLength * kBendingLength;
  for (const Sample& sample : samples) {
    const ChebyshevBasis::Row row = basis.Evaluate((sample.plane.X - table.U0) * table.S,
                                                   (sample.plane.Y - table.V0) * table.S);
    problem.AddRow(row.value, {0, 0}, weight);
    // L^4 turns squared curvature (per metre^2) into square metres, the units of a squared
    // departure.
    AddBending(problem, row, table.S, weight * L2 * L2);
  }
  std::vector<Constraint> points_A, points_B;
  for (const RefinedPoint& point : kRefinedPoints) {
    if (point.zone != zone.number) continue;
    // Direction 1's input is the forward polynomial's output, so the published point is converted
    // from arc-seconds to radians and run through that polynomial.
    const PlanePoint in = EvaluateForward(zone, forward,
                                          {point.latitude_seconds / SecondsPerRadian(),
                                           point.longitude_seconds / SecondsPerRadian()});
    const ChebyshevBasis::Row row =
        basis.Evaluate((in.X - table.U0) * table.S, (in.Y - table.V0) * table.S);
    // The departure from the identity that the refined point demands.
    points_A.push_back({row.value, point.refined_X - in.X - (table.P0 - table.U0)});
    // Rearranged from refined = P0 + (in - U0) + departure, the table's value at in.
    points_B.push_back({row.value, point.refined_Y - in.Y - (table.Q0 - table.V0)});
  }
  Solve(problem, basis, points_A, points_B, table);
  return table;
}

RefinementTable FitDirection2(const Zone& zone, const std::vector<Sample>& samples,
                              const RefinementTable& direction1) {
  RefinementTable table = MakeTable(zone.number, 2);
  const ChebyshevBasis basis = BasisFor(zone, table);
  LeastSquares problem(basis.size(), 2);
  const long double L2 = kInverseBendingLength * kInverseBendingLength;
  for (const Sample& sample : samples) {
    const PlanePoint refined = EvaluateRefinement(direction1, sample.plane);
    const ChebyshevBasis::Row row =
        basis.Evaluate((refined.X - table.U0) * table.S, (refined.Y - table.V0) * table.S);
    const long double weight = zone.DistanceFromOrigin(sample.plane) <= kInverseInnerRadius
                                   ? 1.0L / samples.size()
                                   : kInverseOuterWeight / samples.size();
    // The departure that takes the refined point back to the sample's plane point: plane = P0 +
    // (refined - U0) + departure.
    problem.AddRow(row.value,
                   {sample.plane.X - table.P0 - (refined.X - table.U0),
                    sample.plane.Y - table.Q0 - (refined.Y - table.V0)},
                   weight);
    AddBending(problem, row, table.S, weight * L2 * L2);
  }
  Solve(problem, basis, {}, {}, table);
  return table;
}
}  // namespace

// Triangle order: i outer, j from 0 to N - i. Example N = 2: (0,0)..(0,2) take 0..2, (1,0) is 3,
// (1,1) is 4, (2,0) is 5. i + j must not exceed degree.
int TriangleIndex(int degree, int i, int j) {
  // Rows 0..i-1 hold N+1, N, ..., N-i+2 entries.
  return i * (degree + 1) - i * (i - 1) / 2 + j;
}

// Adds terms in index order. Each product u^i v^j A[k] is formed in long double and added to a
// double sum rounded after every term, starting from P0 and Q0 rounded to double.
PlanePoint EvaluateRefinement(const RefinementTable& table, PlanePoint in) {
  const long double u = (in.X - table.U0) * table.S;
  const long double v = (in.Y - table.V0) * table.S;
  double X = static_cast<double>(table.P0);
  double Y = static_cast<double>(table.Q0);
  const int N = table.degree();
  long double pu = 1;
  for (int i = 0; i <= N; ++i) {
    long double pv = 1;
    for (int j = 0; j <= N - i; ++j) {
      const int k = TriangleIndex(N, i, j);
      X = static_cast<double>(X + pu * pv * table.A[k]);
      Y = static_cast<double>(Y + pu * pv * table.B[k]);
      pv *= v;
    }
    pu *= u;
  }
  return {X, Y};
}

ZoneRefinement FitRefinement(const Zone& zone, const std::vector<Sample>& samples,
                             const PolynomialTable& forward) {
  RefinementTable direction1 = FitDirection1(zone, samples, forward);
  RefinementTable direction2 = FitDirection2(zone, samples, direction1);
  return {std::move(direction1), std::move(direction2)};
}

}  // namespace zone1965_fit
