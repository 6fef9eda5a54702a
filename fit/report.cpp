// The report of a fit, as a surveyor puts it into the documentation of a
// survey (Polish text) and as JSON for programs.
#include <array>
#include <charconv>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "fit/fit.h"

namespace fit {

namespace {

// A full turn is 2π rad = 400 grad, so the factor is 200/π: π/2 rad gives 100 grad.
double Grads(double radians) {
  return radians * 200 / std::numbers::pi;
}
double Degrees(double radians) {
  return radians * 180 / std::numbers::pi;
}

// A fixed-point number with the report's decimal mark; never "-0.000".
std::string Fixed(double value, int decimals, char decimal) {
  // fmt always writes '.' and rounds to `decimals` places, so the sign check below needs only '.',
  // and the report's mark is swapped in afterwards.
  std::string text = fmt::format("{:.{}f}", value, decimals);
  // A value that rounds to zero keeps its sign in fmt: −0.0004 at 3 decimals prints "-0.000".
  // Every character there is '-', '0' or '.', so the sign goes. "-0.001" keeps it, because '1' is
  // found.
  if (text.front() == '-' && text.find_first_not_of("-0.") == std::string::npos) {
    text.erase(0, 1);
  }
  // With decimal ',' the text "12.345" becomes "12,345". Only the one '.' that fmt writes is there
  // to replace.
  for (char& c : text) {
    if (c == '.') c = decimal;
  }
  return text;
}

// A text padded to `width` columns (counting UTF-8 characters, not bytes).
std::string Padded(const std::string& text, std::size_t width, bool right) {
  // Counts each byte that is not a UTF-8 continuation byte (10xxxxxx), so "ł" (two bytes) counts
  // as one column. Text wider than `width` is neither padded nor cut.
  std::size_t characters = 0;
  for (const char c : text) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  const std::string padding(width > characters ? width - characters : 0, ' ');
  return right ? padding + text : text + padding;
}

// The same count as in Padded, so column widths measured here agree with the padding applied
// later.
std::size_t Characters(const std::string& text) {
  std::size_t characters = 0;
  for (const char c : text) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return characters;
}

// A point with an empty name is shown by its 1-based position among the transformation's control
// points: the third as "(3)".
std::string PointName(const FitResult& result, std::size_t i) {
  const std::string& name = result.transformation.control_points[i].name;
  return name.empty() ? fmt::format("({})", i + 1) : name;
}

// ---------------------------------------------------------------- JSON

std::string JsonNumber(double value) {
  // JSON has no NaN or infinity, so any non-finite value is written as null.
  if (!std::isfinite(value)) return "null";
  char buffer[64];
  // std::to_chars with no format gives the shortest text that reads back to the same double. Any
  // double fits in 64 characters, so the error code is not checked.
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  (void)error;
  return std::string(buffer, end);
}

// Only the quote, the backslash and bytes below 0x20 are escaped. Bytes from 0x80 up pass
// unchanged, so UTF-8 names such as Polish ones stay UTF-8 in the output.
std::string JsonString(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          out += fmt::format("\\u{:04x}", static_cast<unsigned>(c));
        } else {
          out += c;
        }
    }
  }
  return out + "\"";
}

// An absent value and a non-finite one both come out as null.
std::string JsonOptional(const std::optional<double>& value) {
  return value ? JsonNumber(*value) : "null";
}

// Every angle in the JSON carries both units, e.g. π/2 rad as {"grad": 100, "deg": 90}.
std::string JsonAngle(double radians) {
  return fmt::format("{{\"grad\": {}, \"deg\": {}}}", JsonNumber(Grads(radians)),
                     JsonNumber(Degrees(radians)));
}

}  // namespace

// Sections come in a fixed order: what was done, parameters, centroids, parameter errors (with m0
// only), accuracy, the residual table, excluded points, the search, suspects, warnings, and last
// the gross error that makes the fit unusable.
std::string TextReport(const FitResult& result, const ReportContext& context) {
  const Transformation& t = result.transformation;
  // `p` counts decimals of metres. m0 and the search's m0 values get p + 1 decimals; ratios and
  // angles use fixed counts of their own.
  const int p = context.precision;
  const char d = context.decimal;
  std::string out;
  out += "Dopasowanie do punktów dostosowania\n";
  out += t.model == Model::kHelmert
             ? "  model:               transformacja Helmerta (przez podobieństwo: przesunięcie, "
               "obrót, skala; u = 4)\n"
             : "  model:               transformacja afiniczna (u = 6)\n";
  if (t.global_from.empty()) {
    out += "  krok globalny:       brak (dopasowanie wprost na współrzędnych źródłowych)\n";
  } else {
    out += fmt::format(
        "  krok globalny:       {} → {} (wzory programu); dopasowanie poprawia to, co po nim "
        "zostaje\n",
        t.global_from, t.global_to);
  }
  // The number actually fitted. given_points also counts the excluded ones, so 10 given with 2
  // excluded reads "8 (z 10 podanych; wyłączone: 2)".
  out += fmt::format("  punkty dostosowania: {}", t.control_points.size());
  if (!result.excluded.empty()) {
    out +=
        fmt::format(" (z {} podanych; wyłączone: {})", result.given_points, result.excluded.size());
  }
  if (context.skipped_lines > 0) {
    out += fmt::format(" (pominięte błędne wiersze: {})", context.skipped_lines);
  }
  out += '\n';
  out += t.hausbrandt ? "  korekta Hausbrandta: tak (odchyłki rozłożone na punkty wagami 1/d²)\n"
                      : "  korekta Hausbrandta: nie\n";

  auto coordinate = [&](double value) { return Fixed(value, p, d); };
  if (t.model == Model::kHelmert) {
    // For Helmert a = a11 and b = a21. Scale 1.000012 prints as 12.00 ppm: (m − 1)·1e6 with 2
    // decimals.
    const SimilarityTerms terms = HelmertTerms(t);
    out += "Parametry (X = tx + a·x − b·y, Y = ty + b·x + a·y):\n";
    // Twelve decimals because the matrix elements are ratios near 1 or 0, where one ppm is only
    // the sixth decimal.
    out += fmt::format("  a  = {}\n", Fixed(t.a11, 12, d));
    out += fmt::format("  b  = {}\n", Fixed(t.a21, 12, d));
    out += fmt::format("  tx = {}\n", coordinate(terms.shift_x));
    out += fmt::format("  ty = {}\n", coordinate(terms.shift_y));
    out += fmt::format("  skala m = √(a² + b²) = {} ({} ppm)\n", Fixed(terms.scale, 9, d),
                       Fixed((terms.scale - 1) * 1e6, 2, d));
    out += fmt::format("  obrót = {} grad = {}°\n", Fixed(Grads(terms.rotation), 6, d),
                       Fixed(Degrees(terms.rotation), 7, d));
  } else {
    // The shift printed for the affine model is read from the x axis's terms.
    const auto [x_axis, y_axis] = AffineAxisTerms(t);
    out += "Parametry (X = tx + a1·x + a2·y, Y = ty + b1·x + b2·y):\n";
    out += fmt::format("  a1 = {}\n", Fixed(t.a11, 12, d));
    out += fmt::format("  a2 = {}\n", Fixed(t.a12, 12, d));
    out += fmt::format("  b1 = {}\n", Fixed(t.a21, 12, d));
    out += fmt::format("  b2 = {}\n", Fixed(t.a22, 12, d));
    out += fmt::format("  tx = {}\n", coordinate(x_axis.shift_x));
    out += fmt::format("  ty = {}\n", coordinate(x_axis.shift_y));
    out += fmt::format("  oś x: skala {} ({} ppm), obrót {} grad = {}°\n",
                       Fixed(x_axis.scale, 9, d), Fixed((x_axis.scale - 1) * 1e6, 2, d),
                       Fixed(Grads(x_axis.rotation), 6, d), Fixed(Degrees(x_axis.rotation), 7, d));
    out += fmt::format("  oś y: skala {} ({} ppm), obrót {} grad = {}°\n",
                       Fixed(y_axis.scale, 9, d), Fixed((y_axis.scale - 1) * 1e6, 2, d),
                       Fixed(Grads(y_axis.rotation), 6, d), Fixed(Degrees(y_axis.rotation), 7, d));
  }
  out += fmt::format("  środek ciężkości źródła: x0 = {}, y0 = {}\n",
                     coordinate(t.source_centroid_x), coordinate(t.source_centroid_y));
  out += fmt::format("  środek ciężkości celu:   X0 = {}, Y0 = {}\n",
                     coordinate(t.target_centroid_x), coordinate(t.target_centroid_y));

  // Errors exist only where m0 does, which the dereference of m0 below relies on. m0/√n is the
  // shift's error at the centroid: m0 = 0.020 m over 4 points gives ±0.010 m.
  if (result.errors) {
    const ParameterErrors& e = *result.errors;
    out += "Błędy średnie parametrów (z m0):\n";
    if (t.model == Model::kHelmert) {
      out += fmt::format("  m_a = m_b = ±{}\n", Fixed(e.a11, 12, d));
    } else {
      // One error is printed per column of the matrix, a11's for both a1 and b1 and a12's for both
      // a2 and b2; a21 and a22 are not shown.
      out += fmt::format("  m_a1 = m_b1 = ±{}, m_a2 = m_b2 = ±{}\n", Fixed(e.a11, 12, d),
                         Fixed(e.a12, 12, d));
    }
    out += fmt::format(
        "  m_tx = ±{} m, m_ty = ±{} m (przesunięcie w środku ciężkości: ±{} m; tx, ty odnoszą się "
        "do początku układu, daleko od punktów)\n",
        Fixed(e.shift_x, p, d), Fixed(e.shift_y, p, d),
        Fixed(*result.m0 / std::sqrt(static_cast<double>(t.control_points.size())), p, d));
    if (t.model == Model::kHelmert) {
      out += fmt::format("  skala: ±{} ppm, obrót: ±{} grad\n", Fixed(e.scale * 1e6, 2, d),
                         Fixed(Grads(e.rotation), 6, d));
    } else {
      out += fmt::format("  oś x: skala ±{} ppm, obrót ±{} grad\n", Fixed(e.scale * 1e6, 2, d),
                         Fixed(Grads(e.rotation), 6, d));
      out += fmt::format("  oś y: skala ±{} ppm, obrót ±{} grad\n", Fixed(e.y_scale * 1e6, 2, d),
                         Fixed(Grads(e.y_rotation), 6, d));
    }
  }
  out += "Dokładność:\n";
  // Without m0 the redundancy 2n − u is zero: the points exactly determine the model and leave no
  // residual to estimate it from.
  if (result.m0) {
    out += fmt::format("  błąd średni m0 = ±{} m (2n − u = {})\n", Fixed(*result.m0, p + 1, d),
                       result.redundancy);
    out += fmt::format("  liczba obserwacji nadliczbowych (redundancja): {}\n", result.redundancy);
  } else {
    out += "  błąd średni m0 nieokreślony (2n − u = 0)\n";
  }
  if (result.threshold) {
    // The note on w is added only when the threshold equals exactly 3·m0, the form of the default
    // rule; a user's |v| threshold is shown bare.
    out += fmt::format(
        "  próg punktów podejrzanych: |v| > {} m{}\n", Fixed(*result.threshold, p, d),
        result.m0 && *result.threshold == 3 * *result.m0
            ? " (3·m0) albo odchyłka standaryzowana w > " + Fixed(kStandardizedThreshold, 0, d)
            : "");
  }

  out +=
      "Odchyłki v = współrzędne docelowe − przeliczone (bez korekty), w metrach; w = |v| / "
      "(m0·√(1 − h)), odchyłka standaryzowana:\n";
  // A residual with no standardized value (no m0, or leverage 1) shows "-".
  auto standardized = [&](const Residual& r) {
    return r.standardized ? Fixed(*r.standardized, 2, d) : std::string("-");
  };
  // Row 0 is the header, so row r holds residual r − 1; the suspect mark below relies on this
  // offset.
  std::vector<std::array<std::string, 5>> rows;
  rows.push_back({"punkt", "vx", "vy", "|v|", "w"});
  for (std::size_t i = 0; i < result.residuals.size(); ++i) {
    const Residual& r = result.residuals[i];
    rows.push_back({PointName(result, i), Fixed(r.vx, p, d), Fixed(r.vy, p, d),
                    Fixed(r.length, p, d), standardized(r)});
  }
  // Widths are measured over both tables so the excluded points line up under the same columns.
  // Their table has four columns and only widens the first four.
  std::array<std::size_t, 5> widths{};
  // Generic, so it measures the 5-column and the 4-column rows alike.
  auto measure = [&](const auto& table) {
    for (const auto& row : table) {
      for (std::size_t k = 0; k < row.size(); ++k) {
        widths[k] = std::max(widths[k], Characters(row[k]));
      }
    }
  };
  measure(rows);
  std::vector<std::array<std::string, 4>> excluded_rows;
  for (const ExcludedPoint& e : result.excluded) {
    // Named by e.index + 1, the position among all the points given, not among those fitted as
    // PointName uses.
    excluded_rows.push_back({e.point.name.empty() ? fmt::format("({})", e.index + 1) : e.point.name,
                             Fixed(e.residual.vx, p, d), Fixed(e.residual.vy, p, d),
                             Fixed(e.residual.length, p, d)});
  }
  measure(excluded_rows);
  for (std::size_t r = 0; r < rows.size(); ++r) {
    std::string line = "  " + Padded(rows[r][0], widths[0], false);
    for (std::size_t k = 1; k < 5; ++k) line += "  " + Padded(rows[r][k], widths[k], true);
    if (r > 0 && result.residuals[r - 1].suspect) line += "  podejrzany";
    out += line + '\n';
  }
  if (!result.excluded.empty()) {
    out += "Punkty wyłączone z dopasowania (odchyłki względem dopasowania bez nich):\n";
    for (std::size_t k = 0; k < excluded_rows.size(); ++k) {
      std::string line = "  " + Padded(excluded_rows[k][0], widths[0], false);
      for (std::size_t c = 1; c < 4; ++c) {
        line += "  " + Padded(excluded_rows[k][c], widths[c], true);
      }
      const ExcludedPoint& e = result.excluded[k];
      // Step 0 means the user left the point out; steps from 1 up are the search's, in order.
      line += e.step == 0 ? "  wyłączony przez użytkownika"
                          : fmt::format("  wyłączony w kroku {} wyszukiwania", e.step);
      out += line + '\n';
    }
  }
  // Shown only when the search was asked for, even if it dropped nothing.
  if (result.searched) {
    out +=
        "Wyszukiwanie błędów grubych (dopóki któryś punkt jest podejrzany, wyłączany "
        "podejrzany o największym w):\n";
    for (std::size_t k = 0; k < result.search.size(); ++k) {
      const SearchStep& step = result.search[k];
      out += fmt::format("  krok {}: wyłączony {} (w = {}, |v| = {} m); m0 {} → {} m\n", k + 1,
                         step.name, Fixed(step.standardized, 2, d), Fixed(step.length, p, d),
                         Fixed(step.m0_before, p + 1, d),
                         step.m0_after ? Fixed(*step.m0_after, p + 1, d) : std::string("-"));
    }
    // Three outcomes: nothing dropped and nothing suspect; suspects remain, so the search stopped
    // short; or points dropped until none was suspect, which needs no line beyond the steps.
    if (result.search.empty() && result.suspects.empty()) {
      out += "  żaden punkt nie jest podejrzany\n";
    } else if (!result.suspects.empty()) {
      out += "  zatrzymane: punkty podejrzane zostają w dopasowaniu (zob. uwagi)\n";
    }
  }
  if (!result.suspects.empty()) {
    out += "Punkty podejrzane (ponad próg):";
    for (const std::size_t i : result.suspects) out += ' ' + PointName(result, i);
    out += '\n';
  } else if (result.threshold) {
    out += "Punkty podejrzane: brak\n";
  }
  for (const std::string& warning : result.warnings) out += "Uwaga: " + warning + '\n';
  if (result.gross_error) out += "BŁĄD: " + *result.gross_error + '\n';
  return out;
}

// Written by hand with a fixed key order. Each array puts its first item on a new line and the
// rest after ",\n", and closes as "[]" when empty. Residuals pair with control_points by index.
std::string JsonReport(const FitResult& result, const ReportContext& context) {
  const Transformation& t = result.transformation;
  std::string out = "{\n";
  out += fmt::format("  \"model\": {},\n", JsonString(ModelName(t.model)));
  // null when there is no global step, matching the empty global_from.
  out += t.global_from.empty() ? "  \"global_step\": null,\n"
                               : fmt::format("  \"global_step\": {{\"from\": {}, \"to\": {}}},\n",
                                             JsonString(t.global_from), JsonString(t.global_to));
  out += fmt::format("  \"hausbrandt\": {},\n", t.hausbrandt ? "true" : "false");
  out += fmt::format("  \"control_points\": {},\n", t.control_points.size());
  out += fmt::format("  \"skipped_lines\": {},\n", context.skipped_lines);
  out += "  \"parameters\": {\n";
  out += fmt::format("    \"source_centroid\": {{\"x\": {}, \"y\": {}}},\n",
                     JsonNumber(t.source_centroid_x), JsonNumber(t.source_centroid_y));
  out += fmt::format("    \"target_centroid\": {{\"x\": {}, \"y\": {}}},\n",
                     JsonNumber(t.target_centroid_x), JsonNumber(t.target_centroid_y));
  out += fmt::format("    \"matrix\": [[{}, {}], [{}, {}]],\n", JsonNumber(t.a11),
                     JsonNumber(t.a12), JsonNumber(t.a21), JsonNumber(t.a22));
  if (t.model == Model::kHelmert) {
    const SimilarityTerms terms = HelmertTerms(t);
    // a and b repeat matrix entries a11 and a21 under their Helmert names, beside the full matrix
    // above.
    out += fmt::format("    \"a\": {},\n    \"b\": {},\n", JsonNumber(t.a11), JsonNumber(t.a21));
    out += fmt::format("    \"shift\": {{\"x\": {}, \"y\": {}}},\n", JsonNumber(terms.shift_x),
                       JsonNumber(terms.shift_y));
    out += fmt::format("    \"scale\": {},\n", JsonNumber(terms.scale));
    out += fmt::format("    \"scale_ppm\": {},\n", JsonNumber((terms.scale - 1) * 1e6));
    out += fmt::format("    \"rotation\": {}\n", JsonAngle(terms.rotation));
  } else {
    const auto [x_axis, y_axis] = AffineAxisTerms(t);
    out += fmt::format("    \"shift\": {{\"x\": {}, \"y\": {}}},\n", JsonNumber(x_axis.shift_x),
                       JsonNumber(x_axis.shift_y));
    out += fmt::format("    \"x_axis\": {{\"scale\": {}, \"rotation\": {}}},\n",
                       JsonNumber(x_axis.scale), JsonAngle(x_axis.rotation));
    out += fmt::format("    \"y_axis\": {{\"scale\": {}, \"rotation\": {}}}\n",
                       JsonNumber(y_axis.scale), JsonAngle(y_axis.rotation));
  }
  out += "  },\n";
  if (result.errors) {
    const ParameterErrors& e = *result.errors;
    out += "  \"standard_errors\": {\n";
    out += fmt::format("    \"shift\": {{\"x\": {}, \"y\": {}}},\n", JsonNumber(e.shift_x),
                       JsonNumber(e.shift_y));
    out += fmt::format("    \"matrix\": [[{}, {}], [{}, {}]],\n", JsonNumber(e.a11),
                       JsonNumber(e.a12), JsonNumber(e.a21), JsonNumber(e.a22));
    if (t.model == Model::kHelmert) {
      out += fmt::format("    \"scale_ppm\": {},\n", JsonNumber(e.scale * 1e6));
      out += fmt::format("    \"rotation\": {}\n", JsonAngle(e.rotation));
    } else {
      out += fmt::format("    \"x_axis\": {{\"scale_ppm\": {}, \"rotation\": {}}},\n",
                         JsonNumber(e.scale * 1e6), JsonAngle(e.rotation));
      out += fmt::format("    \"y_axis\": {{\"scale_ppm\": {}, \"rotation\": {}}}\n",
                         JsonNumber(e.y_scale * 1e6), JsonAngle(e.y_rotation));
    }
    out += "  },\n";
  } else {
    out += "  \"standard_errors\": null,\n";
  }
  out += fmt::format("  \"redundancy\": {},\n", result.redundancy);
  out += fmt::format("  \"m0\": {},\n", JsonOptional(result.m0));
  out += fmt::format("  \"threshold\": {},\n", JsonOptional(result.threshold));
  out += "  \"residuals\": [";
  for (std::size_t i = 0; i < result.residuals.size(); ++i) {
    const Residual& r = result.residuals[i];
    // The first item opens a new line with no comma; each later one is preceded by ",\n", so no
    // comma trails the last.
    out += i == 0 ? "\n" : ",\n";
    out += fmt::format(
        "    {{\"name\": {}, \"vx\": {}, \"vy\": {}, \"v\": {}, \"standardized\": {}, "
        "\"leverage\": {}, \"suspect\": {}}}",
        JsonString(t.control_points[i].name), JsonNumber(r.vx), JsonNumber(r.vy),
        JsonNumber(r.length), JsonOptional(r.standardized), JsonNumber(r.leverage),
        r.suspect ? "true" : "false");
  }
  out += result.residuals.empty() ? "],\n" : "\n  ],\n";
  out += "  \"suspects\": [";
  for (std::size_t k = 0; k < result.suspects.size(); ++k) {
    if (k > 0) out += ", ";
    // Suspects are indices into control_points, written here by name. An unnamed point gives "",
    // unlike the text report's "(i)".
    out += JsonString(t.control_points[result.suspects[k]].name);
  }
  out += "],\n";
  out += "  \"excluded\": [";
  for (std::size_t k = 0; k < result.excluded.size(); ++k) {
    const ExcludedPoint& e = result.excluded[k];
    out += k == 0 ? "\n" : ",\n";
    // index is 1-based among the points given; "step" appears only for points the search left out.
    out += fmt::format(
        "    {{\"name\": {}, \"index\": {}, \"vx\": {}, \"vy\": {}, \"v\": {}, \"by\": {}{}}}",
        JsonString(e.point.name), e.index + 1, JsonNumber(e.residual.vx), JsonNumber(e.residual.vy),
        JsonNumber(e.residual.length), e.step == 0 ? "\"user\"" : "\"search\"",
        e.step == 0 ? std::string() : fmt::format(", \"step\": {}", e.step));
  }
  out += result.excluded.empty() ? "],\n" : "\n  ],\n";
  // null when the search was not asked for, and [] when it was asked but dropped nothing, so the
  // two cases stay apart.
  if (result.searched) {
    out += "  \"search\": [";
    for (std::size_t k = 0; k < result.search.size(); ++k) {
      const SearchStep& step = result.search[k];
      out += k == 0 ? "\n" : ",\n";
      out += fmt::format(
          "    {{\"step\": {}, \"name\": {}, \"standardized\": {}, \"v\": {}, \"m0_before\": "
          "{}, \"m0_after\": {}}}",
          k + 1, JsonString(step.name), JsonNumber(step.standardized), JsonNumber(step.length),
          JsonNumber(step.m0_before), JsonOptional(step.m0_after));
    }
    out += result.search.empty() ? "],\n" : "\n  ],\n";
  } else {
    out += "  \"search\": null,\n";
  }
  out += "  \"warnings\": [";
  for (std::size_t k = 0; k < result.warnings.size(); ++k) {
    if (k > 0) out += ", ";
    out += JsonString(result.warnings[k]);
  }
  out += "],\n";
  // The last key, so it carries no trailing comma.
  out += fmt::format("  \"error\": {}\n",
                     result.gross_error ? JsonString(*result.gross_error) : "null");
  out += "}\n";
  return out;
}

}  // namespace fit
