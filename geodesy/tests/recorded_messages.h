// Test helpers of the geodetic library: RecordedMessages records the texts the
// library shows through platform::ShowMessage while it is alive, and restores
// the previous sink afterwards; the constants turn angles and distances.
#pragma once

#include <numbers>
#include <string>
#include <vector>

#include "platform/message_box.h"

namespace zazozo::testing {

class RecordedMessages {
 public:
  RecordedMessages()
      : previous_(
            platform::SetMessageSink([this](const std::string& text) { texts_.push_back(text); })) {
  }
  ~RecordedMessages() { platform::SetMessageSink(previous_); }
  RecordedMessages(const RecordedMessages&) = delete;
  RecordedMessages& operator=(const RecordedMessages&) = delete;

  const std::vector<std::string>& texts() const { return texts_; }

 private:
  std::vector<std::string> texts_;
  platform::MessageSink previous_;
};

// Radians per degree, from the standard library's pi (independent of the
// library's own degree factor).
inline constexpr double kRadiansPerDegree = std::numbers::pi / 180;

// Metres per radian on the ground, near enough to turn angle errors into distances.
inline constexpr double kMetresPerRadian = 6.37e6;

// Half the last digit of plane values published to 0.1 mm: a result must round
// to the printed digits.
inline constexpr double kMetreDigit = 0.5e-4;

}  // namespace zazozo::testing
