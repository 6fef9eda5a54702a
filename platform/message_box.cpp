#include "platform/message_box.h"

#include <iostream>
#include <mutex>
#include <utility>

namespace platform {
namespace {

void WriteToStderr(const std::string& text) { std::cerr << text << '\n'; }

std::mutex sink_mutex;
MessageSink& CurrentSink() {
  static MessageSink sink = WriteToStderr;
  return sink;
}

}  // namespace

MessageSink SetMessageSink(MessageSink sink) {
  if (!sink) sink = WriteToStderr;
  std::lock_guard lock(sink_mutex);
  return std::exchange(CurrentSink(), std::move(sink));
}

void ShowMessage(const std::string& text) {
  MessageSink sink;
  {
    std::lock_guard lock(sink_mutex);
    sink = CurrentSink();
  }
  // Called outside the lock, so that a sink may itself show or swap messages.
  sink(text);
}

}  // namespace platform
