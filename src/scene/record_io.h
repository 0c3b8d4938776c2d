// Little-endian field reading and writing over FILE* for scene files and object records.
// A read that cannot be completed leaves its target unchanged and returns false.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

bool ReadU16(std::FILE* file, std::uint16_t* value);
bool ReadI16(std::FILE* file, std::int16_t* value);
bool ReadU32(std::FILE* file, std::uint32_t* value);
bool ReadI32(std::FILE* file, std::int32_t* value);
bool ReadF32(std::FILE* file, float* value);
// Reads a fixed text field of size bytes; the stored text is cut to size - 1 characters.
bool ReadText(std::FILE* file, char* text, std::size_t size);

void WriteU16(std::FILE* file, std::uint16_t value);
void WriteI16(std::FILE* file, std::int16_t value);
void WriteU32(std::FILE* file, std::uint32_t value);
void WriteI32(std::FILE* file, std::int32_t value);
void WriteF32(std::FILE* file, float value);
// Writes the text zero-padded to size bytes.
void WriteText(std::FILE* file, const char* text, std::size_t size);

// Writing side of a versioned chunk: the tag, a 16-bit count patched in at the end, the fields.
class ChunkWriter {
 public:
  ChunkWriter(std::FILE* file, std::uint32_t tag);
  // Counts one written field (a counted list counts once).
  void Field() { ++count_; }
  // Patches the count in and returns to the end of the chunk.
  void Finish();

 private:
  std::FILE* file_;
  long countPos_;
  std::uint16_t count_ = 0;
};

// Reading side of a class-layer chunk. Open() accepts the chunk only when its tag is next in the
// file; otherwise the file position is restored and the layer keeps its defaults. Next() is asked
// before each field: the first field is always read, later ones only until the stored count is
// reached, so a count of 0, a negative count or one above the layer's fields reads them all.
class ChunkReader {
 public:
  bool Open(std::FILE* file, std::uint32_t tag);
  bool Next();
  // The stored field count, for layers whose last fields are a list as long as the count says.
  std::int16_t count() const { return count_; }

 private:
  std::int16_t count_ = 0;
  std::int16_t read_ = 0;
};

// Field counting of the scene-object layer: tests before every field, so a count of 0 reads nothing.
class RecordFieldCounter {
 public:
  explicit RecordFieldCounter(std::int16_t count) : count_(count) {}
  bool Next();

 private:
  std::int16_t count_;
  std::int16_t read_ = 0;
};
