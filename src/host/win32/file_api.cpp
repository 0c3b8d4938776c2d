/*
 * Implements Win32 file and global-memory calls on top of POSIX descriptors and the C heap.
 * CreateFileA resolves the name, opens it and wraps the descriptor in a handle object; ReadFile,
 * WriteFile and GetFileSize turn the handle back into that object before touching the descriptor.
 * Failures are reported through SetLastError, with errno values translated first. Reads and writes
 * advance the descriptor's own file position, so successive calls on one handle continue where the
 * last stopped.
 */
#include "host/win32/file_api.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/win32/files.h"

namespace {

// Owns the descriptor: destroying the object closes it, so nothing else may close fd once it is
// wrapped.
struct FileHandle : HandleObject {
  explicit FileHandle(int fd) : fd(fd) {}
  ~FileHandle() override { ::close(fd); }
  int fd;
};

// Null for a handle that holds no object or an object of another kind. The first test must precede
// the cast, since dynamic_cast reads the object it is given.
FileHandle* AsFile(HANDLE handle) {
  if (!HandleHoldsObject(handle)) return nullptr;
  return dynamic_cast<FileHandle*>(handle);
}

DWORD ErrorFromErrno(int err) {
  switch (err) {
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EEXIST: return ERROR_FILE_EXISTS;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS: return ERROR_ACCESS_DENIED;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    default: return ERROR_INVALID_PARAMETER;
  }
}

}  // namespace

HANDLE CreateFileA(LPCSTR fileName, DWORD desiredAccess, DWORD /*shareMode*/, LPSECURITY_ATTRIBUTES /*security*/,
                   DWORD creationDisposition, DWORD /*flagsAndAttributes*/, HANDLE /*templateFile*/) {
  if (!fileName || !*fileName) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  const bool read = desiredAccess & GENERIC_READ;
  const bool write = desiredAccess & GENERIC_WRITE;
  // With neither access bit set the file is opened for reading.
  int flags = read && write ? O_RDWR : write ? O_WRONLY : O_RDONLY;
  switch (creationDisposition) {
    case CREATE_NEW: flags |= O_CREAT | O_EXCL; break;
    case CREATE_ALWAYS: flags |= O_CREAT | O_TRUNC; break;
    case OPEN_EXISTING: break;
    case OPEN_ALWAYS: flags |= O_CREAT; break;
    case TRUNCATE_EXISTING:
      if (!write) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
      }
      flags |= O_TRUNC;
      break;
    default: SetLastError(ERROR_INVALID_PARAMETER); return INVALID_HANDLE_VALUE;
  }
  const std::string path = ResolveDataPath(fileName);
  // Asked before the open, which may itself create the file and make the answer always true.
  const bool existed = ::access(path.c_str(), F_OK) == 0;
  int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0644);
  if (fd < 0) {
    SetLastError(ErrorFromErrno(errno));
    return INVALID_HANDLE_VALUE;
  }
  struct stat st;
  // A read-only open succeeds on a directory, so the kind is checked here. No FileHandle owns fd
  // yet, so this path closes it itself.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  // Windows reports an existing file that CREATE_ALWAYS or OPEN_ALWAYS opened.
  const bool reportsExisting = creationDisposition == CREATE_ALWAYS || creationDisposition == OPEN_ALWAYS;
  SetLastError(reportsExisting && existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return new FileHandle(fd);
}

BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD bytesToRead, LPDWORD bytesRead, LPOVERLAPPED /*overlapped*/) {
  if (bytesRead) *bytesRead = 0;
  FileHandle* f = AsFile(file);
  if (!f) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!buffer && bytesToRead) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  DWORD done = 0;
  // One read may deliver less than asked, so it repeats until the buffer is full or the file ends.
  // Asking for 100 bytes with 30 left returns TRUE with a count of 30; at the end, TRUE with 0.
  while (done < bytesToRead) {
    ssize_t n = ::read(f->fd, static_cast<char*>(buffer) + done, bytesToRead - done);
    if (n < 0) {
      // A signal arrived before anything was transferred; the same request is made again.
      if (errno == EINTR) continue;
      SetLastError(ErrorFromErrno(errno));
      if (bytesRead) *bytesRead = done;
      return FALSE;
    }
    if (n == 0) break;
    done += static_cast<DWORD>(n);
  }
  if (bytesRead) *bytesRead = done;
  return TRUE;
}

BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD bytesToWrite, LPDWORD bytesWritten, LPOVERLAPPED /*overlapped*/) {
  if (bytesWritten) *bytesWritten = 0;
  FileHandle* f = AsFile(file);
  if (!f) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!buffer && bytesToWrite) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  DWORD done = 0;
  while (done < bytesToWrite) {
    ssize_t n = ::write(f->fd, static_cast<const char*>(buffer) + done, bytesToWrite - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      SetLastError(ErrorFromErrno(errno));
      // Bytes written before the failure still count, so the caller can tell how far it got.
      if (bytesWritten) *bytesWritten = done;
      return FALSE;
    }
    done += static_cast<DWORD>(n);
  }
  if (bytesWritten) *bytesWritten = done;
  return TRUE;
}

DWORD GetFileSize(HANDLE file, LPDWORD sizeHigh) {
  FileHandle* f = AsFile(file);
  struct stat st;
  if (!f || ::fstat(f->fd, &st) != 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return INVALID_FILE_SIZE;
  }
  // Split into 32-bit halves: 5368709120 bytes gives a high half of 1 and a low half of
  // 1073741824.
  const auto size = static_cast<std::uint64_t>(st.st_size);
  if (sizeHigh) *sizeHigh = static_cast<DWORD>(size >> 32);
  // A low half of 0xFFFFFFFF equals INVALID_FILE_SIZE; the cleared error tells such a size from a
  // failure.
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(size & 0xFFFFFFFFu);
}

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes) {
  // A zero-byte request still gets a block of its own, so it can be freed like any other.
  const SIZE_T size = bytes ? bytes : 1;
  // Either way the block comes from the C heap, which GlobalFree relies on.
  void* block = (flags & GMEM_ZEROINIT) ? std::calloc(1, size) : std::malloc(size);
  if (!block) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return block;
}

HGLOBAL GlobalFree(HGLOBAL block) {
  std::free(block);
  return nullptr;
}
