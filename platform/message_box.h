// The libraries' modal message box. A library never shows anything itself: it
// hands its fixed message texts to ShowMessage, and the front end decides how
// they are shown by installing a sink (the window opens a modal box; tests
// record the texts; the default writes the text and a newline to stderr).
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace platform {

using MessageSink = std::function<void(const std::string& text)>;

// Installs the sink and returns the previous one. An empty sink restores the
// default. Calls may come from any thread; the sink itself runs on the caller's.
MessageSink SetMessageSink(MessageSink sink);

// Passes the text to the sink in force, or to the capture of the calling
// thread while one lives.
void ShowMessage(const std::string& text);

// Collects, while it lives, every message shown on the thread that made it,
// in order, instead of passing them to the sink: so that a layer that calls
// the libraries over many points learns each point's messages without
// touching the sink that other threads share. Captures nest: the newest
// collects, and the one before it collects again once it ends.
class MessageCapture {
 public:
  MessageCapture();
  ~MessageCapture();
  MessageCapture(const MessageCapture&) = delete;
  MessageCapture& operator=(const MessageCapture&) = delete;

  const std::vector<std::string>& messages() const { return messages_; }
  void clear() { messages_.clear(); }

 private:
  friend void ShowMessage(const std::string& text);
  std::vector<std::string> messages_;
  MessageCapture* previous_;
};

}  // namespace platform
