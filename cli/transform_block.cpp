/*
 * Converts a block of points between coordinate systems by running, for each point, the chain of
 * single steps that a source-by-target table gives, with the 1965 zone steps refined as the caller
 * chooses. TransformBlockRefined walks the points and records how many messages each one added to
 * ThreadMessages(). TransformPointRefined turns packed geodetic angles into radians and checks
 * their range. It then puts in a substitute third value for 1965 and 2000 input with a zero one,
 * feeds the values through RunStep letter by letter, and packs geodetic output again. Each step
 * reads one Values and writes the next.
 */
#include "cli/transform_block.h"

#include <array>
#include <cmath>
#include <string_view>

#include "cli/batch.h"
#include "geodesy/domain.h"
#include "geodesy/zazozo.h"
#include "platform/message_box.h"

namespace cli {

namespace {

// The routing of TransformCoordinates, step for step, with the refinement of
// the 1965 steps as a parameter. Steps by letter: a, b, c, d the three-value
// steps of the datum shift; G/g Gauss-Krueger on the chosen meridian, H/h on
// 21 degrees; L/l the local plane; Z/z the 1965 zones; N/n 1992; T/t 2000.
constexpr std::array<std::array<std::string_view, 8>, 8> kRoutes{{
    {"", "abc", "ab", "abG", "abZ", "N", "T", "abHL"},
    {"d", "", "dab", "dabG", "dabZ", "dN", "dT", "dabHL"},
    {"cd", "c", "", "G", "Z", "cdN", "cdT", "HL"},
    {"gcd", "gc", "g", "", "gZ", "gcdN", "gcdT", "L"},
    {"zcd", "zc", "z", "zG", "zZ", "zcdN", "zcdT", "zHL"},
    {"n", "nabc", "nab", "nabG", "nabZ", "", "nT", "nabHL"},
    {"t", "tabc", "tab", "tabG", "tabZ", "tN", "tT", "tabHL"},
    {"lhcd", "lhc", "lh", "l", "lhZ", "lhcdN", "lhcdT", ""},
}};

constexpr double kLocalMeridian = 21.0;
// Third value used during the steps when a 1965 or 2000 source gives 0 there; the output third
// value goes back to 0 afterwards unless the target is WGS84 geocentric.
constexpr double kSubstituteHeight = 150.0;

// The values handed from one step to the next; two-value steps leave `third` as prefilled, so it
// rides through them unchanged.
struct Values {
  double first = 0;
  double second = 0;
  double third = 0;
};

struct Parameters {
  std::int32_t source_zone;
  std::int32_t target_zone;
  double meridian1942;
  double meridian2000;
  bool refine;
};

// An unknown letter writes nothing, so `out` keeps what the caller prefilled. Z and z pass the
// output pair before the input pair, unlike the other steps.
void RunStep(char step, const Parameters& p, const Values& in, Values& out) {
  using namespace zazozo;
  switch (step) {
    case 'a':
      Wgs84GeodeticTo1942Geocentric(in.first, in.second, in.third, out.first, out.second,
                                    out.third);
      break;
    case 'b':
      GeocentricToKrasovskyGeodetic(in.first, in.second, in.third, out.first, out.second,
                                    out.third);
      break;
    case 'c':
      KrasovskyGeodeticToWgs84Geocentric(in.first, in.second, in.third, out.first, out.second,
                                         out.third);
      break;
    case 'd':
      GeocentricToWgs84Geodetic(in.first, in.second, in.third, out.first, out.second, out.third);
      break;
    case 'G':
      KrasovskyToGaussKruger(p.meridian1942, in.first, in.second, out.first, out.second);
      break;
    case 'g':
      GaussKrugerToKrasovsky(p.meridian1942, in.first, in.second, out.first, out.second);
      break;
    case 'H':
      KrasovskyToGaussKruger(kLocalMeridian, in.first, in.second, out.first, out.second);
      break;
    case 'h':
      GaussKrugerToKrasovsky(kLocalMeridian, in.first, in.second, out.first, out.second);
      break;
    case 'L':
      GaussKrugerToLocal(in.first, in.second, out.first, out.second);
      break;
    case 'l':
      LocalToGaussKruger(in.first, in.second, out.first, out.second);
      break;
    case 'Z':
      Zone1965FromKrasovsky(p.target_zone, out.first, out.second, in.first, in.second, p.refine);
      break;
    case 'z':
      KrasovskyFromZone1965(p.source_zone, out.first, out.second, in.first, in.second, p.refine);
      break;
    case 'N':
      Wgs84To1992(in.first, in.second, out.first, out.second);
      break;
    case 'n':
      System1992ToWgs84(in.first, in.second, out.first, out.second);
      break;
    case 'T':
      Wgs84To2000(in.first, in.second, p.meridian2000, out.first, out.second);
      break;
    case 't':
      System2000ToWgs84(in.first, in.second, out.first, out.second);
      break;
    default:
      break;
  }
}

void TransformPointRefined(std::int32_t source, std::int32_t target, const Parameters& p,
                           double in1, double in2, double in3, bool degrees, bool pack,
                           double& out1, double& out2, double& out3) {
  // Only geodetic sources carry angles; `degrees` selects how the packed input is read before the
  // range check.
  if (source == zazozo::csWgs84Geodetic || source == zazozo::csKrasovskyGeodetic) {
    in1 = zazozo::PackedDmsToRadians(degrees, in1);
    in2 = zazozo::PackedDmsToRadians(degrees, in2);
    // As the library's router: geodetic input beyond the Earth's range is refused.
    if (const char* refusal = zazozo::domain::GeodeticRangeFailure(in1, in2)) {
      platform::ShowMessage(refusal);
      // A refused point yields NaN in all three outputs, and its shown message is what makes its
      // MessageCount nonzero.
      out1 = out2 = out3 = std::nan("");
      return;
    }
  }
  Values values{in1, in2, in3};
  // Substitution applies only to a third value of exactly 0.0; any other value is passed through
  // as given.
  const bool substituted = (source == zazozo::cs1965 || source == zazozo::cs2000) && in3 == 0.0;
  if (substituted) values.third = kSubstituteHeight;
  bool three_value_step = false;
  // A source or target outside 0..7 runs no step, like the empty diagonal routes, so the outputs
  // are the inputs (angles in radians).
  if (source >= 0 && source < 8 && target >= 0 && target < 8) {
    const std::string_view chain =
        kRoutes[static_cast<std::size_t>(source)][static_cast<std::size_t>(target)];
    for (std::size_t k = 0; k < chain.size(); ++k) {
      const char step = chain[k];
      const bool three_values = step == 'a' || step == 'b' || step == 'c' || step == 'd';
      // The last step writes the outputs, which hold copies of the inputs
      // until then; the steps before it start from zero.
      Values next = k + 1 == chain.size() ? Values{in1, in2, three_values ? in3 : values.third}
                                          : Values{0, 0, values.third};
      RunStep(step, p, values, next);
      three_value_step |= three_values;
      // The running third value carries on, so a later datum step sees the height the earlier
      // steps held.
      values = next;
    }
  }
  out1 = values.first;
  out2 = values.second;
  // Plane-only chains give back the caller's in3, not the substituted value. Only a chain with a,
  // b, c or d returns the computed third value.
  out3 = three_value_step ? values.third : in3;
  // Example: 1965 input with in3 = 0 runs the steps on 150. It returns 0 for every target except
  // WGS84 geocentric, which keeps the computed value.
  if (substituted && target != zazozo::csWgs84Geocentric) out3 = 0.0;
  if (pack && (target == zazozo::csWgs84Geodetic || target == zazozo::csKrasovskyGeodetic)) {
    out1 = zazozo::RadiansToPackedDms(out1);
    out2 = zazozo::RadiansToPackedDms(out2);
  }
}

}  // namespace

void TransformBlockRefined(std::int32_t Source, std::int32_t Target, std::int32_t SourceZone,
                           std::size_t Count, const double* In1, const double* In2,
                           const double* In3, double CentralMeridian1942,
                           double CentralMeridian2000, std::int32_t TargetZone,
                           bool AnglesInDegrees, bool Refine, double* Out1, double* Out2,
                           double* Out3, std::int32_t* MessageCounts, bool PackGeodetic) {
  const Parameters parameters{SourceZone, TargetZone, CentralMeridian1942, CentralMeridian2000,
                              Refine};
  // The per-point count is how much this list grew during that point's call, so messages left from
  // earlier work are not counted.
  std::vector<std::string>& messages = ThreadMessages();
  for (std::size_t i = 0; i < Count; ++i) {
    const std::size_t before = messages.size();
    // Point i's inputs are read before Out1[i]..Out3[i] are written, so output arrays may share
    // storage with the input arrays.
    double out1 = 0, out2 = 0, out3 = 0;
    TransformPointRefined(Source, Target, parameters, In1[i], In2[i], In3[i], AnglesInDegrees,
                          PackGeodetic, out1, out2, out3);
    Out1[i] = out1;
    Out2[i] = out2;
    Out3[i] = out3;
    MessageCounts[i] = static_cast<std::int32_t>(messages.size() - before);
  }
}

}  // namespace cli
