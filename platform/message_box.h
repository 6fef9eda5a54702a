// The libraries' modal message box. A library never shows anything itself: it
// hands its fixed message texts to ShowMessage, and the front end decides how
// they are shown by installing a sink (the window opens a modal box; tests
// record the texts; the default writes the text and a newline to stderr).
#pragma once

#include <functional>
#include <string>

namespace platform {

using MessageSink = std::function<void(const std::string& text)>;

// Installs the sink and returns the previous one. An empty sink restores the
// default. Calls may come from any thread; the sink itself runs on the caller's.
MessageSink SetMessageSink(MessageSink sink);

// Passes the text to the sink in force.
void ShowMessage(const std::string& text);

}  // namespace platform
