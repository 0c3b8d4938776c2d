// Test helpers for windows on the test's X display, through the command-line X tools.
#pragma once

#include <string>

// Whether there is an X display and the tools (xwininfo, xdotool) to look at it.
bool HaveXTools();

// The id ("0x...") of a window whose title is exactly `title`, or "" when there is none now.
// (Titles set as UTF-8 only, as SDL's message boxes do, are found too.)
std::string XWindowWithTitle(const std::string& title);

// Waits up to `seconds` for such a window; "" when none came.
std::string WaitForXWindow(const std::string& title, double seconds);

// Sends a key press and release ("Return", "alt+F4") to the window.
bool SendXKey(const std::string& window, const std::string& key);
