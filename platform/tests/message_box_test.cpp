/*
 * Tests the message sink. SetMessageSink installs a sink and returns the previous one, so each
 * test can put it back. ShowMessage passes each text to the installed sink, and an empty sink
 * sends the text to stderr with a newline. A sink may call ShowMessage again from inside itself.
 */
#include "platform/message_box.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(MessageSink, RecordsThroughTheInstalledSinkAndRestoresThePrevious) {
  std::vector<std::string> seen;
  auto previous = platform::SetMessageSink([&](const std::string& text) { seen.push_back(text); });
  platform::ShowMessage("Złe godło");
  platform::ShowMessage("second");
  EXPECT_EQ(seen, (std::vector<std::string>{"Złe godło", "second"}));

  auto mine = platform::SetMessageSink(previous);
  ASSERT_TRUE(mine);
  platform::ShowMessage("to the previous sink");
  // The count stays at 2 because the restored sink, not the recording one, receives this text.
  EXPECT_EQ(seen.size(), 2u);
}

TEST(MessageSink, EmptySinkFallsBackToStderr) {
  auto previous = platform::SetMessageSink(nullptr);
  testing::internal::CaptureStderr();
  platform::ShowMessage("tekst");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "tekst\n");
  platform::SetMessageSink(previous);
}

TEST(MessageSink, ASinkMayShowAnotherMessage) {
  std::vector<std::string> seen;
  auto previous = platform::SetMessageSink([&](const std::string& text) {
    seen.push_back(text);
    if (text == "outer") platform::ShowMessage("inner");
  });
  platform::ShowMessage("outer");
  EXPECT_EQ(seen, (std::vector<std::string>{"outer", "inner"}));
  platform::SetMessageSink(previous);
}

}  // namespace
