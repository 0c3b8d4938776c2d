#include "support/x_windows.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <unistd.h>

namespace {

// The command's standard output. It goes through a file, not a pipe: a process forked meanwhile
// (SDL shows its message boxes from one) would keep a pipe open and the reading would never end.
std::string Output(const std::string& command) {
  char path[] = "/tmp/dk4_x_output_XXXXXX";
  const int fd = ::mkstemp(path);
  if (fd < 0) return {};
  ::close(fd);
  std::string out;
  if (std::system((command + " >" + path).c_str()) == 0) {
    if (std::FILE* file = std::fopen(path, "rb")) {
      char buffer[4096];
      std::size_t got;
      while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) out.append(buffer, got);
      std::fclose(file);
    }
  }
  std::remove(path);
  return out;
}

}  // namespace

bool HaveXTools() {
  return std::getenv("DISPLAY") != nullptr &&
         std::system("command -v xwininfo >/dev/null 2>&1 && command -v xdotool >/dev/null 2>&1") == 0;
}

std::string XWindowWithTitle(const std::string& title) {
  // Lines of the tree read: <id> "<title>": (<class>) <geometry>.
  const std::string tree = Output("xwininfo -root -tree 2>/dev/null");
  const std::string quoted = " \"" + title + "\":";
  for (std::size_t at = 0; at < tree.size();) {
    std::size_t end = tree.find('\n', at);
    if (end == std::string::npos) end = tree.size();
    const std::string line = tree.substr(at, end - at);
    const std::size_t id = line.find("0x");
    if (id != std::string::npos && line.find(quoted) != std::string::npos)
      return line.substr(id, line.find(' ', id) - id);
    at = end + 1;
  }
  return {};
}

std::string WaitForXWindow(const std::string& title, double seconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  for (;;) {
    std::string window = XWindowWithTitle(title);
    if (!window.empty() || std::chrono::steady_clock::now() > until) return window;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

bool SendXKey(const std::string& window, const std::string& key) {
  const std::string command = "xdotool key --window " + std::to_string(std::strtoul(window.c_str(), nullptr, 16)) +
                              " " + key + " >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}
