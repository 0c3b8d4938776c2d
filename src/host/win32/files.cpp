/*
 * Turns data paths into real Linux paths and opens, removes, renames and syncs files through them.
 * Functions that take a path run it through ResolveDataPath just before the system call. Removals,
 * renames and moves first ask a process-wide hook, which sees the paths as the caller wrote them;
 * opens and syncs do not. To replace a file durably, sync its stream with DataFileSync, rename it,
 * then call DataFolderSync on the new path.
 */
#include "host/win32/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <utility>

#include "host/win32/files_testing.h"

namespace {

filestest::FileChangeHook& ChangeHook() {
  static filestest::FileChangeHook hook;
  return hook;
}

bool ChangeAllowed(const char* from, const char* to) {
  const filestest::FileChangeHook& hook = ChangeHook();
  if (!hook || hook(from, to)) return true;
  errno = EIO;
  return false;
}

bool Exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

// The entry of `dir` whose name equals `name` ignoring ASCII case; empty when there is none.
std::string FindNoCase(const std::string& dir, const std::string& name) {
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return {};
  std::string found;
  while (dirent* e = ::readdir(d)) {
    if (::strcasecmp(e->d_name, name.c_str()) == 0) {
      found = e->d_name;
      break;
    }
  }
  ::closedir(d);
  return found;
}

}  // namespace

std::string ResolveDataPath(const char* path) {
  if (!path) return {};
  std::string p(path);
  for (char& c : p)
    if (c == '\\') c = '/';
  // A path that exists as spelled skips the folder scans below.
  if (p.empty() || Exists(p)) return p;

  // With a folder "data" on disc that has no map file, "DATA\Map.bin" gives "data/Map.bin": the
  // first part is matched, the second kept for the file about to be created.
  std::string result;
  size_t pos = 0;
  if (p[0] == '/') {
    result = "/";
    pos = 1;
  }
  bool matching = true;  // once a component is missing, the rest are kept as written
  while (pos <= p.size()) {
    size_t end = p.find('/', pos);
    if (end == std::string::npos) end = p.size();
    std::string part = p.substr(pos, end - pos);
    pos = end + 1;
    // Doubled separators vanish here: "a//b" becomes "a/b".
    if (part.empty()) continue;
    std::string dir = result.empty() ? std::string(".") : result;
    // An exact spelling wins over an entry that differs only in case.
    if (matching && part != "." && part != ".." && !Exists(result + part)) {
      std::string real = FindNoCase(dir, part);
      if (real.empty())
        matching = false;
      else
        part = real;
    }
    result += part;
    if (end < p.size()) result += '/';
  }
  return result;
}

std::FILE* DataFileOpen(const char* path, const char* mode) {
  if (!path || !mode) return nullptr;
  std::FILE* file = std::fopen(ResolveDataPath(path).c_str(), mode);
  // A folder opens for reading here but not on Windows: its size and reads would be nonsense.
  struct stat st;
  if (file && (::fstat(::fileno(file), &st) != 0 || S_ISDIR(st.st_mode))) {
    std::fclose(file);
    // Set after fclose, which may change errno itself.
    errno = EISDIR;
    return nullptr;
  }
  return file;
}

int DataFileRemove(const char* path) {
  if (!path || !ChangeAllowed(path, nullptr)) return -1;
  return std::remove(ResolveDataPath(path).c_str());
}

int DataFileRename(const char* from, const char* to) {
  if (!from || !to || !ChangeAllowed(from, to)) return -1;
  return std::rename(ResolveDataPath(from).c_str(), ResolveDataPath(to).c_str());
}

int DataFileMove(const char* from, const char* to) {
  if (!from || !to || !ChangeAllowed(from, to)) return -1;
  const std::string source = ResolveDataPath(from), target = ResolveDataPath(to);
  // The kernel tests and renames in one step, so a target that appears meanwhile is not
  // overwritten.
  if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return 0;
  // Other errors, an existing target among them, are final.
  if (errno != EINVAL && errno != ENOSYS) return -1;
  // A file system without the flag: test first.
  if (Exists(target)) return -1;
  return std::rename(source.c_str(), target.c_str());
}

int DataFileSync(std::FILE* file) {
  // fsync sees only what has left the stream's own buffer, so the flush comes first.
  if (!file || std::fflush(file) != 0) return -1;
  return ::fsync(::fileno(file));
}

int DataFolderSync(const char* path) {
  if (!path) return -1;
  const std::string resolved = ResolveDataPath(path);
  const std::size_t slash = resolved.rfind('/');
  // "save/a.dat" gives "save", "/a.dat" gives "/" and "a.dat" gives ".".
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : resolved.substr(0, slash);
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return -1;
  const int result = ::fsync(fd);
  ::close(fd);
  return result;
}

void filestest::SetFileChangeHook(FileChangeHook hook) { ChangeHook() = std::move(hook); }
