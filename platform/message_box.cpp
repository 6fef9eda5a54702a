/*
 * Routes each message either to the calling thread's newest MessageCapture or to one process-wide
 * sink, guarded by a mutex and writing to stderr by default. Captures form a thread-local chain
 * through previous_, so each must end on the thread that made it, newest first.
 */
#include "platform/message_box.h"

#include <iostream>
#include <mutex>
#include <utility>

namespace platform {
namespace {

void WriteToStderr(const std::string& text) {
  std::cerr << text << '\n';
}

std::mutex sink_mutex;
MessageSink& CurrentSink() {
  static MessageSink sink = WriteToStderr;
  return sink;
}

thread_local MessageCapture* current_capture = nullptr;

}  // namespace

MessageCapture::MessageCapture() : previous_(current_capture) {
  current_capture = this;
}

MessageCapture::~MessageCapture() {
  current_capture = previous_;
}

MessageSink SetMessageSink(MessageSink sink) {
  if (!sink) sink = WriteToStderr;
  std::lock_guard lock(sink_mutex);
  return std::exchange(CurrentSink(), std::move(sink));
}

void ShowMessage(const std::string& text) {
  if (current_capture != nullptr) {
    current_capture->messages_.push_back(text);
    return;
  }
  MessageSink sink;
  {
    std::lock_guard lock(sink_mutex);
    sink = CurrentSink();
  }
  // Called outside the lock, so that a sink may itself show or swap messages.
  sink(text);
}

}  // namespace platform
