// What the sheet tests share: a sheet's bounds as one value, decoding into it,
// and the outcome of a decoding that may raise the conversion error.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "sheets/uklad65.h"

namespace sheet_test {

// A SheetExtent, in the order the decodings deliver it.
struct Bounds {
  double Xmin;
  double Ymin;
  double Xmax;
  double Ymax;
  bool operator==(const Bounds&) const = default;
  // The assignment rule of every scheme: Xmin < X ≤ Xmax, Ymin ≤ Y < Ymax.
  bool Holds(double X, double Y) const { return Xmin < X && X <= Xmax && Ymin <= Y && Y < Ymax; }
};

inline std::ostream& operator<<(std::ostream& out, const Bounds& b) {
  return out << "{Xmin " << b.Xmin << ", Ymin " << b.Ymin << ", Xmax " << b.Xmax << ", Ymax "
             << b.Ymax << "}";
}

// The value every output holds before a decoding; no sheet has it.
inline constexpr double kUntouched = -1;

// What a decoding came to: the bounds on success, nothing on false, or the
// text of the conversion error it raised; and in every case the four outputs
// as the decoding left them (kUntouched where it wrote nothing).
struct Decoded {
  std::optional<Bounds> bounds;
  std::optional<std::string> error;
  Bounds outputs{};
};

// Decodes through the dispatcher; the outputs start at kUntouched.
inline Decoded Decode(uklad65::SheetSystem system, const std::string& designation) {
  Bounds b{kUntouched, kUntouched, kUntouched, kUntouched};
  try {
    if (uklad65::SheetBoundsFromDesignation(system, designation, b.Xmin, b.Ymin, b.Xmax, b.Ymax)) {
      return {b, std::nullopt, b};
    }
    return {std::nullopt, std::nullopt, b};
  } catch (const platform::ConvertError& error) {
    return {std::nullopt, std::string(error.what()), b};
  }
}

// The conversion error's text for what was read.
inline std::string IntegerErrorText(const std::string& read) {
  return "'" + read + "' is not a valid integer value";
}

// A text on which a decoding does not succeed: it returns false (error is
// nullptr) or raises the conversion error naming `error`; and the outputs as it
// leaves them.
struct LeftBehindCase {
  const char* designation;
  const char* error;
  Bounds outputs;
};

inline void ExpectLeftBehind(uklad65::SheetSystem system, const LeftBehindCase& c) {
  SCOPED_TRACE(testing::Message() << "system " << system << " text '" << c.designation << "'");
  const Decoded decoded = Decode(system, c.designation);
  EXPECT_FALSE(decoded.bounds.has_value());
  EXPECT_EQ(decoded.error,
            c.error ? std::optional<std::string>(IntegerErrorText(c.error)) : std::nullopt);
  EXPECT_EQ(decoded.outputs, c.outputs);
}

}  // namespace sheet_test
