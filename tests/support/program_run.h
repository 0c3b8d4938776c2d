// Running the real game program under the test display: starting it in a folder, finding its
// window, taking screenshots, sending keys, waiting for it to end.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

// An X server of the test's own (Xvfb on a free display), the DISPLAY of this process and its
// children while it lives: real pointer and focus events of other tests cannot reach it. The
// server also ends when the thread that made it ends.
// `serverArguments` go to Xvfb as well ({"-fp", "built-ins"}: no core fonts but the server's own).
class PrivateDisplay {
 public:
  explicit PrivateDisplay(const std::vector<std::string>& serverArguments = {});
  ~PrivateDisplay();
  PrivateDisplay(const PrivateDisplay&) = delete;
  PrivateDisplay& operator=(const PrivateDisplay&) = delete;
  bool ok() const { return pid_ > 0; }

 private:
  pid_t pid_ = -1;
  std::string previous_;
};

// Runs a shell command and returns what it printed.
std::string Shell(const std::string& command);

// Starts the game program in `folder`, windowed on the X display, with configuration, data and
// runtime folders of its own in `folder`/.user, and `extraEnv` ("NAME=value" replaces NAME,
// "NAME=" removes it) applied to the environment; standard error goes to `errorLog` when one is
// given. -1 on failure.
pid_t StartGame(const std::filesystem::path& folder, const std::vector<std::string>& extraEnv = {},
                const std::filesystem::path& errorLog = {});

// The id of a visible window of the process, once one is mapped; empty if none appears in time
// or the process ends first.
std::string WaitForWindow(pid_t pid, std::chrono::seconds timeout = std::chrono::seconds(30));

// The process's exit status once it ends within the time-out (128 + signal when killed), else -1.
int WaitForExit(pid_t pid, std::chrono::milliseconds timeout);

// Kills the process if it still runs and reaps it, and ends the processes it started.
void StopGame(pid_t pid);

// A screenshot of a window as RGB bytes.
struct Screenshot {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
  bool Take(const std::string& window, const std::filesystem::path& scratch);
  // The pixel as 0xRRGGBB.
  unsigned At(int x, int y) const;
};

// Whether two 0xRRGGBB colours are within `tolerance` on every channel.
bool NearColour(unsigned a, unsigned b, int tolerance);
