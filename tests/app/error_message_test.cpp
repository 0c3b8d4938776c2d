// The start-up error box takes its caption and text from "elements\text\errors.txt". Without a
// display the box's texts go to standard error, where the test reads them.
#include <gtest/gtest.h>

#include <string>

#include "app/error_message.h"
#include "support/data_files.h"

namespace {

// Runs the box with both display variables removed and returns what it wrote to standard error.
// The variables stay unset for the rest of the process.
std::string Shown(const char* captionKey, const char* textKey) {
  ::unsetenv("DISPLAY");
  ::unsetenv("WAYLAND_DISPLAY");
  // The capture has to start before the call. Reading the captured text also ends the capture, so
  // each call of this helper sees its own output.
  testing::internal::CaptureStderr();
  ShowErrorMessage(captionKey, textKey);
  return testing::internal::GetCapturedStderr();
}

}  // namespace

TEST(ErrorMessage, TextsFromTheErrorsFile) {
  // 300 characters exceed the limit of 255, so the last row expects 255 of them and then the
  // newline.
  const std::string longText(300, 'x');
  struct Case {
    const char* what;
    std::string file;  // none when empty
    const char* textKey;
    std::string shown;
  } cases[] = {
      {"only a running line", "running=Already running\n", "running", "Error: Already running\n"},
      {"no file", "", "running", "Error: Invalid error message\n"},
      {"caption and text, keys in any case",
       "ERROR=Dekkel 4\nvirtual=No virtual memory\nrunning=Already running\n", "Running",
       "Dekkel 4: Already running\n"},
      {"a key no line holds", "error=Dekkel 4\nrunning=Already running\n", "virtual",
       "Dekkel 4: Invalid error message\n"},
      {"a key without text", "running=\nerror=Oops\n", "running", "Oops: Invalid error message\n"},
      {"a short line ends the table", "error=Dekkel 4\n\nrunning=Already running\n", "running",
       "Dekkel 4: Invalid error message\n"},
      {"the text ends at the next =", "running=Already=running\r\n", "running", "Error: Already\n"},
      {"long texts are cut to 255 characters", "running=" + longText + "\n", "running",
       "Error: " + longText.substr(0, 255) + "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each row needs a directory of its own: the "no file" row writes nothing and comes right
    // after a row that wrote one.
    ScopedDataDir dir;
    if (!c.file.empty()) WriteFileBytes("elements/text/errors.txt", c.file);
    // The caption key is "error" in each row; where the file gives no text for it, the caption
    // expected is "Error".
    EXPECT_EQ(Shown("error", c.textKey), c.shown);
  }
}

// The two files give "running" different texts, so the output shows which one was read.
TEST(ErrorMessage, TheConvertedTwinIsPreferred) {
  ScopedDataDir dir;
  WriteFileBytes("elements/text/errors.txt", "running=plain\n");
  WriteConvertedTextFile("elements/text/errors.dkt", {"running=converted", "error=Twin"});
  EXPECT_EQ(Shown("error", "running"), "Twin: converted\n");
}
