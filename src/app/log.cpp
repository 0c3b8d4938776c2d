#include "app/log.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

namespace {

std::FILE* OpenLogFile() {
  const char* path = std::getenv("DK4_LOG");
  return path && path[0] ? std::fopen(path, "w") : nullptr;
}

}  // namespace

void Log(const char* format, ...) {
  // Never closed, so that lines logged while the program ends still arrive.
  static std::FILE* const file = OpenLogFile();
  if (!file) return;
  std::va_list args;
  va_start(args, format);
  std::vfprintf(file, format, args);
  va_end(args);
  std::fputc('\n', file);
  // Each line at once: the last lines before a crash or a kill are the ones that matter.
  std::fflush(file);
}

void TellOnce(const char* format, ...) {
  char line[1024];
  std::va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  // Kept past the end of the run, like the log file.
  static auto* const told = new std::set<std::string>;
  if (!told->insert(line).second) return;
  std::fprintf(stderr, "%s\n", line);
  std::fflush(stderr);
  Log("%s", line);
}
