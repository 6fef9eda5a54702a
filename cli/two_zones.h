// The points of a run that two 1965 zones' areas of use hold: how many, and
// the first of them, for the one warning `sheet` and `zone` give after a run.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

namespace cli {

class TwoZones {
 public:
  void Add(std::int64_t line, std::int32_t zone, std::int32_t other) {
    std::lock_guard lock(mutex_);
    ++count_;
    if (first_line_ == 0 || line < first_line_) {
      first_line_ = line;
      zone_ = zone;
      other_ = other;
    }
  }
  // The warning line, ending in `more` (what to do about it); "" for none.
  std::string Warning(const std::string& more) const {
    std::lock_guard lock(mutex_);
    if (count_ == 0) return {};
    return "uwaga: punktów w obszarach użytkowania (EPSG) dwóch stref układu 1965: " +
           std::to_string(count_) + " (pierwszy w wierszu " + std::to_string(first_line_) +
           ": strefa " + std::to_string(zone_) + ", druga " + std::to_string(other_) +
           "); wybrano strefę o bliższym początku, " + more + "\n";
  }

 private:
  mutable std::mutex mutex_;
  std::int64_t count_ = 0;
  std::int64_t first_line_ = 0;
  std::int32_t zone_ = 0, other_ = 0;
};

}  // namespace cli
