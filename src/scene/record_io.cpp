/*
 * Moves fixed-width little-endian values between a FILE* and memory by joining and splitting
 * bytes, so the host's byte order plays no part. Readers fetch into a local buffer and assign only
 * once the whole field has arrived; the signed and float forms reuse the unsigned ones and convert
 * the bits. ChunkWriter builds on this with a tag and a provisional count, and ChunkReader checks
 * the tag, then paces its caller field by field.
 */
#include "scene/record_io.h"

#include <cstring>

namespace {

// Records are read a field at a time on the one thread. With the GNU C library, bytes already in
// the stream's buffer are taken from it directly, as its getc_unlocked does one at a time; the
// rest is read without the stream's lock.
bool ReadBytes(std::FILE* file, void* bytes, std::size_t n) {
#ifdef __GLIBC__
  // The pointer is null until the stream has a buffer. With fewer than n bytes left, the whole
  // request goes to fread_unlocked, which uses up the remainder first.
  if (file->_IO_read_ptr && static_cast<std::size_t>(file->_IO_read_end - file->_IO_read_ptr) >= n) {
    std::memcpy(bytes, file->_IO_read_ptr, n);
    file->_IO_read_ptr += n;
    return true;
  }
  return fread_unlocked(bytes, 1, n, file) == n;
#else
  return std::fread(bytes, 1, n, file) == n;
#endif
}

std::uint32_t Le32(const unsigned char* b) {
  // The casts keep the top byte out of signed arithmetic: bytes 78 56 34 12 give 0x12345678.
  return static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
         (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
}

void PutLe32(std::FILE* file, std::uint32_t v) {
  const unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                              static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
  std::fwrite(b, 1, 4, file);
}

}  // namespace

bool ReadU16(std::FILE* file, std::uint16_t* value) {
  unsigned char b[2];
  if (!ReadBytes(file, b, 2)) return false;
  *value = static_cast<std::uint16_t>(b[0] | (b[1] << 8));
  return true;
}

bool ReadI16(std::FILE* file, std::int16_t* value) {
  std::uint16_t u;
  if (!ReadU16(file, &u)) return false;
  *value = static_cast<std::int16_t>(u);
  return true;
}

bool ReadU32(std::FILE* file, std::uint32_t* value) {
  unsigned char b[4];
  if (!ReadBytes(file, b, 4)) return false;
  *value = Le32(b);
  return true;
}

bool ReadI32(std::FILE* file, std::int32_t* value) {
  std::uint32_t u;
  if (!ReadU32(file, &u)) return false;
  *value = static_cast<std::int32_t>(u);
  return true;
}

bool ReadF32(std::FILE* file, float* value) {
  std::uint32_t u;
  if (!ReadU32(file, &u)) return false;
  std::memcpy(value, &u, 4);
  return true;
}

bool ReadText(std::FILE* file, char* text, std::size_t size) {
  char buffer[512];
  if (size == 0 || size > sizeof buffer) return false;
  if (!ReadBytes(file, buffer, size)) return false;
  // A stored text that fills the whole field has no terminator, so one is forced here.
  buffer[size - 1] = '\0';
  std::memcpy(text, buffer, size);
  return true;
}

void WriteU16(std::FILE* file, std::uint16_t value) {
  const unsigned char b[2] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8)};
  std::fwrite(b, 1, 2, file);
}

void WriteI16(std::FILE* file, std::int16_t value) { WriteU16(file, static_cast<std::uint16_t>(value)); }
void WriteU32(std::FILE* file, std::uint32_t value) { PutLe32(file, value); }
void WriteI32(std::FILE* file, std::int32_t value) { PutLe32(file, static_cast<std::uint32_t>(value)); }

void WriteF32(std::FILE* file, float value) {
  std::uint32_t u;
  std::memcpy(&u, &value, 4);
  PutLe32(file, u);
}

void WriteText(std::FILE* file, const char* text, std::size_t size) {
  char buffer[512] = {};
  if (size == 0 || size > sizeof buffer) return;
  // Copying stops one short of size, so the zeroed last byte ends the text; null writes zeros
  // only.
  if (text) std::strncpy(buffer, text, size - 1);
  std::fwrite(buffer, 1, size, file);
}

ChunkWriter::ChunkWriter(std::FILE* file, std::uint32_t tag) : file_(file) {
  WriteU32(file_, tag);
  countPos_ = std::ftell(file_);
  WriteU16(file_, 0);
}

// Call after the last field: until then the file holds 0 as the count. Returning to end lets the
// next chunk follow on.
void ChunkWriter::Finish() {
  const long end = std::ftell(file_);
  std::fseek(file_, countPos_, SEEK_SET);
  WriteU16(file_, count_);
  std::fseek(file_, end, SEEK_SET);
}

bool ChunkReader::Open(std::FILE* file, std::uint32_t tag) {
  const long start = std::ftell(file);
  std::uint32_t found = 0;
  if (!ReadU32(file, &found) || found != tag) {
    std::fseek(file, start, SEEK_SET);
    return false;
  }
  count_ = 0;
  read_ = 0;
  // If the count cannot be read it stays 0, and Next() then sets no limit.
  ReadI16(file, &count_);
  return true;
}

bool ChunkReader::Next() {
  // A count of 2 gives true, true, false.
  if (read_ > 0 && read_ == count_) return false;
  ++read_;
  return true;
}

bool RecordFieldCounter::Next() {
  if (read_ == count_) return false;
  ++read_;
  return true;
}
