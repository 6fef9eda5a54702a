// The refinement of the 1965 zones: for each zone a polynomial of degree 16
// (12 in zone 5) in normalised plane coordinates, direction 1 from the
// forward polynomial's plane to the final coordinates, direction 2 back.
// Every published coefficient is kept; the others come from a regularised
// least-squares fit:
// - direction 1 starts from the identity (the field is then the constant
//   shift between the set's centres) and departs from it only as far as the
//   published coefficients and refined points demand: it minimises the
//   departure and its bending energy (thin plate) over the working area,
//   subject to the published coefficients and the refined points;
// - direction 2 minimises, over the working area, how far it misses undoing
//   direction 1 (ten times the weight within 100 km of the origin).
// The fit is carried in a Chebyshev basis on the working area and turned
// into the monomials of the tables at the end.
#pragma once

#include <vector>

#include "tools/zone1965_fit/polynomial_fit.h"
#include "tools/zone1965_fit/published_values.h"
#include "tools/zone1965_fit/zones.h"

namespace zone1965_fit {

struct RefinementTable {
  const RefinementScalars* scalars;  // the published texts of N, S and the centres
  long double S, U0, V0, P0, Q0;
  // A and B in the order (i, j), i = 0..N, j = 0..N-i; the published text of
  // an entry, or nullptr where it was fitted.
  std::vector<long double> A, B;
  std::vector<const char*> A_published, B_published;
  int degree() const { return scalars->degree; }
};

// Index of (i, j) in a triangle of the given degree.
int TriangleIndex(int degree, int i, int j);

// The refinement of a plane point, in the order of the library.
PlanePoint EvaluateRefinement(const RefinementTable& table, PlanePoint in);

struct ZoneRefinement {
  RefinementTable direction1;
  RefinementTable direction2;
};

// samples: the working area's grid; forward: the zone's forward polynomial,
// which gives the inputs of the refined points.
ZoneRefinement FitRefinement(const Zone& zone, const std::vector<Sample>& samples,
                             const PolynomialTable& forward);

}  // namespace zone1965_fit
