// A name is held by an exclusive flock on a file named after it in the user's runtime folder:
// the kernel drops the lock with the last descriptor, so a process that dies frees the name.
#include "host/win32/file_mapping.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "host/win32/user_folders.h"

namespace {

// One held name; shared by every handle of this process that created or found it.
struct NameLock {
  int fd = -1;  // -1: another process holds the name
  ~NameLock() {
    if (fd >= 0) ::close(fd);
  }
};

std::mutex g_namesMutex;
std::map<std::string, std::weak_ptr<NameLock>>& Names() {
  static std::map<std::string, std::weak_ptr<NameLock>> names;
  return names;
}

// No views are offered, so a mapping is its name alone.
struct MappingObject : HandleObject {
  std::shared_ptr<NameLock> lock;  // empty for an unnamed mapping
};

// The lock file's name: the mapping name with every byte outside [A-Za-z0-9._-] written as %XX,
// so that any name gives one plain file name and different names never meet.
std::string LockFileName(const char* name) {
  std::string out;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p; ++p) {
    const unsigned char c = *p;
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
        c == '-') {
      out += static_cast<char>(c);
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      out += hex;
    }
  }
  return out + ".lock";
}

// The lock of `name`, made or found; `existed` tells whether the name was taken already.
// Null when the lock file cannot be made.
std::shared_ptr<NameLock> AcquireName(const char* name, bool& existed) {
  std::lock_guard<std::mutex> guard(g_namesMutex);
  if (auto found = Names()[name].lock()) {
    existed = true;
    return found;
  }
  const std::string folder = UserRuntimeFolder() + "/dk4-mappings";
  if (!MakeFolders(folder)) return nullptr;
  const std::string path = folder + "/" + LockFileName(name);
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return nullptr;
  auto lock = std::make_shared<NameLock>();
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
    lock->fd = fd;
    existed = false;
  } else {
    const int error = errno;
    ::close(fd);
    if (error != EWOULDBLOCK) return nullptr;
    existed = true;
  }
  Names()[name] = lock;
  return lock;
}

}  // namespace

HANDLE CreateFileMappingA(HANDLE file, LPSECURITY_ATTRIBUTES, DWORD protect, DWORD maximumSizeHigh,
                          DWORD maximumSizeLow, LPCSTR name) {
  if (file != INVALID_HANDLE_VALUE) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if ((protect != PAGE_READONLY && protect != PAGE_READWRITE) || (maximumSizeHigh == 0 && maximumSizeLow == 0)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto mapping = std::make_unique<MappingObject>();
  bool existed = false;
  if (name && name[0]) {
    mapping->lock = AcquireName(name, existed);
    if (!mapping->lock) {
      SetLastError(ERROR_ACCESS_DENIED);
      return nullptr;
    }
  }
  SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return mapping.release();
}
