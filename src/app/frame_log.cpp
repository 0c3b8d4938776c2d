#include "app/frame_log.h"

#include <cstdio>
#include <cstdlib>

namespace {

class FrameLog {
 public:
  FrameLog() {
    if (const char* path = std::getenv("DK4_FRAME_LOG"); path && path[0]) file_ = std::fopen(path, "w");
  }
  ~FrameLog() {
    if (file_) std::fclose(file_);
  }
  FrameLog(const FrameLog&) = delete;
  FrameLog& operator=(const FrameLog&) = delete;

  void Write(const char* scene, float seconds) {
    if (!file_) return;
    std::fprintf(file_, "%s\t%.6f\n", scene, static_cast<double>(seconds));
    // Flushed now and then, so that a game that is killed still leaves most of its frames.
    if (++lines_ % 256 == 0) std::fflush(file_);
  }

 private:
  std::FILE* file_ = nullptr;
  unsigned lines_ = 0;
};

}  // namespace

void LogFrameTime(const char* scene, float seconds) {
  static FrameLog log;
  log.Write(scene, seconds);
}
