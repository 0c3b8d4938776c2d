// Loading a RIFF WAVE file whole into a channel's buffer.
#include <algorithm>
#include <cstring>

#include "host/win32/file_api.h"
#include "platform/copy_text.h"
#include "platform/sound_system.h"
#include "platform/text_file.h"

namespace {

// The top byte is widened before the shift, since shifting a byte of 0x80 or more by 24 would not
// fit a signed int. The bytes 44 AC 00 00 (hex) give 0xAC44 = 44100.
DWORD ReadU32(const BYTE* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<DWORD>(p[3]) << 24); }
WORD ReadU16(const BYTE* p) { return static_cast<WORD>(p[0] | (p[1] << 8)); }

// Reads the whole file; null when it cannot be opened or read.
BYTE* ReadWholeFile(const char* path, DWORD* size) {
  HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return nullptr;
  DWORD high = 0;
  DWORD length = GetFileSize(file, &high);
  BYTE* image = nullptr;
  // An empty file still gets a one-byte block, so null means failure only; ParseWave then refuses
  // it as shorter than 12 bytes. Files of 4 GB and more are not read.
  if (length != INVALID_FILE_SIZE && high == 0) image = static_cast<BYTE*>(GlobalAlloc(GMEM_FIXED, length ? length : 1));
  DWORD got = 0;
  if (image && length > 0 && (!ReadFile(file, image, length, &got, nullptr) || got != length)) {
    GlobalFree(image);
    image = nullptr;
  }
  CloseHandle(file);
  *size = length;
  return image;
}

}  // namespace

// The old image is freed first, so `image` must not be the block the channel already holds.
// ParseWave has to run before the samples can be used.
void SoundSystem::SetChannelImage(int channel, BYTE* image, DWORD size) {
  SoundChannel& ch = channels[channel];
  FreeImage(ch);
  ch.image = image;
  ch.imageSize = size;
}

void SoundSystem::LoadWave(int channel, const char* name) {
  SoundChannel& ch = channels[channel];
  char path[256];
  CopyText(path, name);
  if (FileExists(path, "dkx")) SwapExtensionLetters(path, "dkx");

  // A sound that cannot be loaded leaves the channel without a buffer, so that the previous
  // sound is never started again in its place; the request then ends at the next update.
  DWORD size = 0;
  BYTE* image = ReadWholeFile(path, &size);
  if (ch.buffer) ch.buffer->Stop();
  FreeImage(ch);
  if (!image) {
    ReleaseBuffer(ch);
    return;
  }
  ch.image = image;
  ch.imageSize = size;
  if (!ParseWave(channel)) {
    FreeImage(ch);
    ReleaseBuffer(ch);
    return;
  }
  ReleaseBuffer(ch);
  // The buffer is exactly as long as the sample data, and SetVolume works only on a buffer made
  // with DSBCAPS_CTRLVOLUME. The description points at ch.format, which FreeImage clears, so the
  // image is freed only afterwards.
  DSBUFFERDESC desc = {sizeof(DSBUFFERDESC), DSBCAPS_CTRLVOLUME | DSBCAPS_GETCURRENTPOSITION2, ch.dataSize, 0, &ch.format};
  if (!directSound || FAILED(directSound->CreateSoundBuffer(&desc, &ch.buffer, nullptr))) {
    ch.buffer = nullptr;
    FreeImage(ch);
    return;
  }
  if (!FillBuffer(channel)) {
    FreeImage(ch);
    ReleaseBuffer(ch);
    return;
  }
  // The buffer now has its own copy of the samples.
  FreeImage(ch);
}

int SoundSystem::ParseWave(int channel) {
  SoundChannel& ch = channels[channel];
  ch.data = nullptr;
  ch.dataSize = 0;
  ch.format = {};
  const BYTE* image = ch.image;
  const DWORD size = ch.imageSize;
  if (!image || size < 12 || std::memcmp(image, "RIFF", 4) != 0 || std::memcmp(image + 8, "WAVE", 4) != 0) return 0;
  // Chunks run up to the RIFF size and never beyond the file; 64-bit offsets cannot wrap.
  const unsigned long long end = std::min<unsigned long long>(size, 8ull + ReadU32(image + 4));
  bool haveFormat = false, haveData = false;
  unsigned long long at = 12;
  while (at + 8 <= end) {
    const BYTE* chunk = image + at;
    const DWORD length = ReadU32(chunk + 4);
    const unsigned long long body = at + 8;
    // The body is measured against the file, not the RIFF size; only the chunk's header has to end
    // by `end`.
    const bool inFile = body + length <= size;
    if (!haveFormat && std::memcmp(chunk, "fmt ", 4) == 0) {
      // The fields up to nBlockAlign take 14 bytes; the bits per sample follow in bytes 14 and 15
      // and stay 0 when the chunk is too short for them.
      if (length < 14 || !inFile) return 0;
      const BYTE* f = image + body;
      ch.format.wFormatTag = ReadU16(f);
      ch.format.nChannels = ReadU16(f + 2);
      ch.format.nSamplesPerSec = ReadU32(f + 4);
      ch.format.nAvgBytesPerSec = ReadU32(f + 8);
      ch.format.nBlockAlign = ReadU16(f + 12);
      ch.format.wBitsPerSample = length >= 16 ? ReadU16(f + 14) : 0;
      ch.format.cbSize = 0;
      haveFormat = true;
    } else if (!haveData && std::memcmp(chunk, "data", 4) == 0) {
      if (!inFile) return 0;
      ch.data = image + body;
      ch.dataSize = length;
      haveData = true;
    }
    // The two chunks may come in either order, and the first of each kind is used.
    if (haveFormat && haveData) return 1;
    // Chunks start at even distances: a body at 20 with length 5 is followed by one pad byte, so
    // the next header is at 26.
    at = body + length + (length & 1);
  }
  // Samples found without a format must not be left for FillBuffer to use.
  ch.data = nullptr;
  ch.dataSize = 0;
  return 0;
}

int SoundSystem::FillBuffer(int channel) {
  SoundChannel& ch = channels[channel];
  if (!ch.buffer || !ch.data) return 0;
  void *part1 = nullptr, *part2 = nullptr;
  DWORD bytes1 = 0, bytes2 = 0;
  HRESULT result = ch.buffer->Lock(0, ch.dataSize, &part1, &bytes1, &part2, &bytes2, 0);
  if (result == DSERR_BUFFERLOST) {
    // Restore brings back the memory of a lost buffer but not its contents; the lock has to be
    // taken again before copying.
    if (FAILED(ch.buffer->Restore())) return 0;
    result = ch.buffer->Lock(0, ch.dataSize, &part1, &bytes1, &part2, &bytes2, 0);
  }
  if (FAILED(result)) return 0;
  // A lock may come back in two parts. With 1000 bytes of data and a first part of 600, the second
  // copy starts at byte 600 and takes 400.
  const DWORD first = std::min(bytes1, ch.dataSize);
  std::memcpy(part1, ch.data, first);
  if (part2) std::memcpy(part2, ch.data + first, std::min(bytes2, ch.dataSize - first));
  ch.buffer->Unlock(part1, bytes1, part2, bytes2);
  return 1;
}
