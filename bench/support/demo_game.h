// The game started on the demo data as the data builder makes it: its window at 800 x 600 (so
// frames take the direct present path on X11), its device and its start-up, with the user's
// folders private to the benchmark and the sound playing silently at its real pace.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

class ScopedUserFolders;
class ScopedDataDir;

class DemoGame {
 public:
  DemoGame();
  ~DemoGame();
  DemoGame(const DemoGame&) = delete;
  DemoGame& operator=(const DemoGame&) = delete;

  // Builds the demo data into a folder of its own, which becomes the working directory, and starts
  // the game with its start-up events queued. False, with the reason, when it cannot start here.
  bool Open(std::string* why);
  const std::filesystem::path& data() const;

 private:
  std::unique_ptr<ScopedUserFolders> folders_;
  std::unique_ptr<ScopedDataDir> data_;
  bool started_ = false;
};
