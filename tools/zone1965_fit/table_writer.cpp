/*
 * Turns the fitted tables into C++ source files. WritePolynomialTables writes the zone frames and
 * the forward and inverse degree-5 coefficients; WriteRefinementTables writes one long double
 * array per direction, zone and output, then a table of refinement sets that names those arrays.
 * Each function builds the whole text in a string stream between the shared preamble and epilogue,
 * and only then passes it to WriteFile, so the file is opened once the text is complete. A
 * published coefficient goes out as its published text; a fitted one is printed with enough digits
 * to read back unchanged.
 */
#include "tools/zone1965_fit/table_writer.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace zone1965_fit {

namespace {
// The includes and namespaces that open every generated file; the data are
// laid out by the generator, not by clang-format.
constexpr const char* kPreamble =
    "#include <array>\n\n#include \"geodesy/zone1965_tables.h\"\n\n"
    "// clang-format off\nnamespace zazozo::zone1965 {\n\nnamespace {\n";
constexpr const char* kEpilogue = "\n}  // namespace zazozo::zone1965\n// clang-format on\n";

// Published text is emitted verbatim, so the generated table holds exactly the published digits
// rather than a rounding of them. Otherwise 17 significant digits are printed, which is enough for
// any double to read back to the same value.
std::string DoubleText(double value, const char* published) {
  if (published != nullptr) return published;
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

// The "L" suffix makes the compiler parse the literal as long double, instead of rounding it
// through double first. The format prints 21 significant digits followed by a literal L, enough to
// round-trip the 64-bit significand of x87 extended precision.
std::string ExtendedText(long double value, const char* published) {
  if (published != nullptr) return std::string(published) + "L";
  char text[48];
  std::snprintf(text, sizeof text, "%.21LgL", value);
  return text;
}

// The entry's text and a comma, padded so that the comments after it line up.
std::string Entry(const std::string& text) {
  // Width of the longest entry: 21 digits, sign, point, exponent, suffix, comma.
  constexpr std::size_t kEntryWidth = 32;
  std::string entry = text + ",";
  // Example: "1.5" becomes "1.5," (4 characters) plus 28 blanks to reach 32, and the return adds
  // one more, so every trailing comment starts at the same column. An entry of 32 or more
  // characters gets only the single blank.
  if (entry.size() < kEntryWidth) entry.append(kEntryWidth - entry.size(), ' ');
  return entry + " ";
}

void WriteFile(const std::string& path, const std::string& text) {
  // Binary mode writes "\n" unchanged, so the generated file has the same line ends on every
  // platform.
  std::ofstream out(path, std::ios::binary);
  if (!out) throw std::runtime_error("cannot write " + path);
  out << text;
}

// Writes one zone polynomial table (both outputs of every zone).
void WriteCoefficients(std::ostringstream& out, const char* name, const char* direction,
                       const char* first, const char* second,
                       const std::array<ZonePolynomials, kZoneCount>& polynomials,
                       PolynomialTable ZonePolynomials::*table) {
  // The member pointer picks forward or inverse from each zone's ZonePolynomials, so one routine
  // writes both tables.
  out << "\n// " << direction << ": per zone " << first << " (c0..c20), then " << second
      << " (c21..c41); term k is (i, j).\n";
  out << "constexpr auto " << name << " = std::to_array<double>({\n";
  for (int zone = 1; zone <= kZoneCount; ++zone) {
    const PolynomialTable& t = polynomials[zone - 1].*table;
    for (int output = 0; output < 2; ++output) {
      out << "    // Zone " << zone << ", " << (output == 0 ? first : second) << ".\n";
      int k = 0;
      for (int i = 0; i <= 5; ++i) {
        for (int j = 0; j <= i; ++j, ++k) {
          // Terms run i = 0..5, j = 0..i, with k counting from 0. Example: (2, 1) has k = 4, so it
          // is c4 for the first output and c25 for the second when kTermsPerOutput is 21, as the
          // heading's c21 assumes.
          const int index = output * kTermsPerOutput + k;
          out << "    " << Entry(DoubleText(t.value[index], t.published[index])) << "// c" << index
              << " (" << i << ", " << j << ")\n";
        }
      }
    }
  }
  out << "});\n";
  // The assertion is emitted into the generated file, so a table whose length disagrees with
  // kZoneCount * kCoefficientsPerZone fails when that file is compiled.
  out << "static_assert(" << name << ".size() == kZoneCount * kCoefficientsPerZone);\n";
}
}  // namespace

void WritePolynomialTables(const std::array<ZonePolynomials, kZoneCount>& polynomials,
                           const std::string& path) {
  std::ostringstream out;
  out << kGeneratedNotice << "\n";
  out << "// The 1965 zones: zone frames and the coefficients of the degree-5 polynomials.\n"
         "// Published coefficients are as published; the others are least-squares fits to\n"
         "// the zones' rigorous projections on the Krasovsky ellipsoid over each zone's\n"
         "// working area (tools/zone1965_fit).\n";
  out << kPreamble;
  out << "\n// Per zone: phi0 and lambda0 (arc-seconds), X0 and Y0 (metres).\n";
  out << "constexpr auto kFrames = std::to_array<ZoneFrame>({\n";
  // The ZoneRow fields are texts (zones.cpp parses them with strtold), so the frames go out
  // exactly as published, in kZoneRows order.
  for (const ZoneRow& row : kZoneRows) {
    out << "    {" << row.latitude0 << ", " << row.longitude0 << ", " << row.X0 << ", " << row.Y0
        << "},\n";
  }
  out << "});\n";
  out << "static_assert(kFrames.size() == kZoneCount);\n";
  WriteCoefficients(out, "kForward", "Forward", "X", "Y", polynomials, &ZonePolynomials::forward);
  WriteCoefficients(out, "kInverse", "Inverse", "latitude", "longitude", polynomials,
                    &ZonePolynomials::inverse);
  // The constexpr arrays stay in the generated file's unnamed namespace; only the copies below,
  // typed with their full sizes, are visible outside it.
  out << "\n}  // namespace\n\n";
  out << "const std::array<ZoneFrame, kZoneCount> kZoneFrames = kFrames;\n";
  out << "const std::array<double, kZoneCount * kCoefficientsPerZone> kForwardCoefficients = "
         "kForward;\n";
  out << "const std::array<double, kZoneCount * kCoefficientsPerZone> kInverseCoefficients = "
         "kInverse;\n";
  out << kEpilogue;
  WriteFile(path, out.str());
}

void WriteRefinementTables(const std::array<ZoneRefinement, kZoneCount>& refinements,
                           const std::string& path) {
  std::ostringstream out;
  out << kGeneratedNotice << "\n";
  out << "// The 1965 zones: the ten refinement sets, per zone and direction the degree N,\n"
         "// the scale S, the input centre (U0, V0), the output centre (P0, Q0) and the\n"
         "// triangles A and B in the order (i, j), i = 0..N, j = 0..N-i. Published values\n"
         "// are as published; the others come from a regularised least-squares fit\n"
         "// (tools/zone1965_fit). Anyone who holds the complete official sets may put\n"
         "// them here instead.\n";
  out << kPreamble;
  // Arrays are named like kZone3Direction2B; direction 1 comes first, then zones 1..5, then A
  // before B.
  for (int direction = 1; direction <= 2; ++direction) {
    for (int zone = 1; zone <= kZoneCount; ++zone) {
      const RefinementTable& t =
          direction == 1 ? refinements[zone - 1].direction1 : refinements[zone - 1].direction2;
      for (int output = 0; output < 2; ++output) {
        const char* letter = output == 0 ? "A" : "B";
        const std::vector<long double>& values = output == 0 ? t.A : t.B;
        const std::vector<const char*>& published = output == 0 ? t.A_published : t.B_published;
        const std::string name = std::string("kZone") + std::to_string(zone) + "Direction" +
                                 std::to_string(direction) + letter;
        out << "\nconstexpr auto " << name << " = std::to_array<long double>({\n";
        for (int i = 0; i <= t.degree(); ++i) {
          for (int j = 0; j <= t.degree() - i; ++j) {
            // The written order is i, then j up to degree - i; TriangleIndex finds each entry in
            // the stored vectors, so the text keeps this order whatever the storage layout.
            const int k = TriangleIndex(t.degree(), i, j);
            out << "    " << Entry(ExtendedText(values[k], published[k])) << "// (" << i << ", "
                << j << ")\n";
          }
        }
        out << "});\n";
        // This assertion too is emitted, checking each array's length against its degree when the
        // generated file compiles.
        out << "static_assert(" << name << ".size() == TriangleSize(" << t.degree() << "));\n";
      }
    }
  }
  out << "\n}  // namespace\n\n";
  out << "constexpr std::array<std::array<RefinementSet, kZoneCount>, 2> kRefinementSets = {{\n";
  for (int direction = 1; direction <= 2; ++direction) {
    out << "    {{\n";
    for (int zone = 1; zone <= kZoneCount; ++zone) {
      // The set's scalars come from the published texts in kRefinementScalars, not from the long
      // double fields of the table, and each gets "L" so it is read as a long double literal.
      const RefinementScalars& s = kRefinementScalars[direction - 1][zone - 1];
      const std::string prefix =
          std::string("kZone") + std::to_string(zone) + "Direction" + std::to_string(direction);
      out << "        {" << s.degree << ", " << s.scale << "L, " << s.U0 << "L, " << s.V0 << "L, "
          << s.P0 << "L, " << s.Q0 << "L, " << prefix << "A, " << prefix << "B},\n";
    }
    out << "    }},\n";
  }
  out << "}};\n";
  out << kEpilogue;
  WriteFile(path, out.str());
}

}  // namespace zone1965_fit
