// Test helper: records the texts the library shows through platform::ShowMessage
// while it is alive, and restores the previous sink afterwards.
#pragma once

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
inline constexpr double kRadiansPerDegree = 3.14159265358979323846 / 180;

}  // namespace zazozo::testing
