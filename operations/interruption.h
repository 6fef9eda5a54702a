// Long calls that a caller can stop: a question "stop now?" asked between
// pieces of work, often enough that an answer arrives within a few
// hundredths of a second, seldom enough that asking costs nothing measurable.
#pragma once

#include <chrono>
#include <functional>
#include <stdexcept>

namespace ops {

// The caller asked to stop. No ops::Error: nothing was wrong with the input.
class Interrupted : public std::runtime_error {
 public:
  Interrupted() : std::runtime_error("przerwano") {}
};

// Asks `interrupted` (when set) at most every kInterval of work and throws
// Interrupted when it answers true. Poll() reads the clock (some 20 ns), so
// it belongs between pieces of work of a microsecond or more.
class InterruptionPoll {
 public:
  static constexpr std::chrono::milliseconds kInterval{10};

  explicit InterruptionPoll(const std::function<bool()>& interrupted) : interrupted_(interrupted) {}

  void Poll() {
    if (!interrupted_) return;
    const auto now = std::chrono::steady_clock::now();
    if (now < next_) return;
    next_ = now + kInterval;
    if (interrupted_()) throw Interrupted();
  }
  // Asks at once, whatever the clock says.
  void Ask() {
    if (interrupted_ && interrupted_()) throw Interrupted();
  }

 private:
  const std::function<bool()>& interrupted_;
  std::chrono::steady_clock::time_point next_{};
};

}  // namespace ops
