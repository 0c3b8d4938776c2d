/*
 * Turns a SaveGameFile into the bytes of a saved game and back. Writer appends fields to a growing
 * buffer, and Reader takes them off in the same order, checking the remaining length before each
 * read. Numbers are assembled byte by byte, low byte first, so the format does not depend on the
 * machine's byte order or on struct padding. The field order in the parser, in the serializer and
 * in the record sizes of the header must change together, or files already written can no longer
 * be read.
 */
#include "state/save_game_file.h"

#include <cstring>

namespace {

// Keeps a pointer to the caller's bytes, not a copy, so they must outlive it. pos_ never passes
// size_, which keeps the subtraction in Left from wrapping round.
class Reader {
 public:
  Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool AtEnd() const { return pos_ == size_; }
  std::size_t Left() const { return size_ - pos_; }
  // Takes all n bytes or none: on false neither `out` nor the position has changed.
  bool Bytes(void* out, std::size_t n) {
    if (Left() < n) return false;
    std::memcpy(out, data_ + pos_, n);
    pos_ += n;
    return true;
  }
  bool U16(std::uint16_t& v) {
    std::uint8_t b[2];
    if (!Bytes(b, 2)) return false;
    // The bytes 34 12 (hex) give 0x1234.
    v = static_cast<std::uint16_t>(b[0] | b[1] << 8);
    return true;
  }
  bool U32(std::uint32_t& v) {
    std::uint8_t b[4];
    if (!Bytes(b, 4)) return false;
    // Each byte is widened to unsigned first; a plain int shifted by 24 would run into the sign
    // bit for bytes of 0x80 and above.
    v = static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
        static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
    return true;
  }
  bool F32(float& v) {
    std::uint32_t u;
    if (!U32(u)) return false;
    // Copies the bit pattern; reading the integer through a float pointer would break the
    // language's aliasing rules.
    std::memcpy(&v, &u, sizeof v);
    return true;
  }
  // A fixed text field, terminated at its last byte whatever the file holds.
  template <std::size_t N>
  bool Text(char (&out)[N]) {
    if (!Bytes(out, N)) return false;
    out[N - 1] = '\0';
    return true;
  }
  bool Floats(float (&a)[3], float (&b)[3]) {
    for (float& f : a)
      if (!F32(f)) return false;
    for (float& f : b)
      if (!F32(f)) return false;
    return true;
  }
  // A record count that the rest of the file can hold; refuses negative counts.
  bool Count(std::size_t recordBytes, std::size_t& count) {
    std::uint16_t raw;
    if (!U16(raw)) return false;
    // A stored FF FF is 65535, or -1 as a signed number, and is refused.
    if (raw > kMaxSavedRecords) return false;
    count = raw;
    // Checked before any record is made, so a false count cannot grow a list far beyond the file:
    // 3 tags need 3 * 66 = 198 bytes. The largest product, 32767 * 320, is about 10 million and
    // cannot overflow.
    return count * recordBytes <= Left();
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

class Writer {
 public:
  void Bytes(const void* p, std::size_t n) {
    const auto* b = static_cast<const std::uint8_t*>(p);
    out.insert(out.end(), b, b + n);
  }
  void U16(std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
  }
  void U32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  void F32(float f) {
    std::uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    U32(u);
  }
  // The text up to its terminator, then zeros to the field's size.
  template <std::size_t N>
  void Text(const char (&text)[N]) {
    char field[N] = {};
    // At most N - 1 characters are taken, so the field always ends in a zero. "door" in a 64-byte
    // field becomes 4 letters and 60 zeros.
    std::size_t n = strnlen(text, N - 1);
    std::memcpy(field, text, n);
    Bytes(field, N);
  }
  void Floats(const float (&a)[3], const float (&b)[3]) {
    for (float f : a) F32(f);
    for (float f : b) F32(f);
  }
  std::vector<std::uint8_t> out;
};

}  // namespace

bool ParseSaveGameFile(const std::uint8_t* data, std::size_t size, SaveGameFile& out) {
  out = SaveGameFile{};
  Reader r(data, size);
  // Set by any recognised chunk. An empty file, or one of nothing but unknown bytes, leaves it
  // false and is refused.
  bool known = false;
  while (!r.AtEnd()) {
    std::uint32_t tag;
    // One to three bytes left over at the end cannot form a tag, so such a file is refused as
    // well.
    if (!r.U32(tag)) return false;
    std::size_t count = 0;
    switch (tag) {
      case kSaveDescription:
        if (!r.Text(out.description)) return false;
        break;
      case kSaveLocation:
        if (!r.Text(out.location)) return false;
        out.hasLocation = true;
        break;
      case kSaveScene:
        if (!r.Text(out.scene)) return false;
        out.hasScene = true;
        break;
      case kSavePlayer:
        if (!r.Floats(out.playerPosition, out.playerRotation)) return false;
        out.hasPlayer = true;
        break;
      case kSaveFollower:
        if (!r.Floats(out.followerPosition, out.followerRotation)) return false;
        out.hasFollower = true;
        break;
      case kSaveTags:
        // A record is 64 + 2 bytes. If the chunk occurs twice, its records are added to those
        // already read, whereas a repeated text or pose chunk replaces the earlier one.
        if (!r.Count(kSavedTagBytes, count)) return false;
        for (std::size_t i = 0; i < count; ++i) {
          TagRecord& t = out.tags.emplace_back();
          if (!r.Text(t.name) || !r.U16(t.value)) return false;
        }
        break;
      case kSaveStates:
        // 64 bytes of name and 256 of value make the 320 per record.
        if (!r.Count(kSavedStateBytes, count)) return false;
        for (std::size_t i = 0; i < count; ++i) {
          StateRecord& s = out.states.emplace_back();
          if (!r.Text(s.name) || !r.Text(s.value)) return false;
        }
        break;
      case kSavePositions:
        // Two names of 64 bytes and six floats of 4 make 152.
        if (!r.Count(kSavedPositionBytes, count)) return false;
        for (std::size_t i = 0; i < count; ++i) {
          PositionRecord& p = out.positions.emplace_back();
          if (!r.Text(p.sceneName) || !r.Text(p.objectName) || !r.Floats(p.position, p.rotation)) return false;
        }
        break;
      case kSaveInventory:
        if (!r.Count(kSavedItemBytes, count)) return false;
        for (std::size_t i = 0; i < count; ++i) {
          SavedItem& item = out.items.emplace_back();
          if (!r.Text(item.name) || !r.U16(item.state)) return false;
        }
        break;
      case kSaveTalk:
        // 32 + 4 + 4 + 2 + 4 = 46 bytes, without the padding that the struct may have in memory
        // after topicState.
        if (!r.Count(kSavedTalkBytes, count)) return false;
        for (std::size_t i = 0; i < count; ++i) {
          TalkRecord& t = out.talkRecords.emplace_back();
          if (!r.Text(t.dialogueName) || !r.U32(t.conversationKey) || !r.U32(t.topicKey) || !r.U16(t.topicState) ||
              !r.U32(t.lineKey))
            return false;
        }
        break;
      default:
        // Continues the while loop, not the switch, and so skips the line that sets `known`.
        continue;  // not a chunk: the next four bytes are read as a tag
    }
    known = true;
  }
  return known;
}

std::vector<std::uint8_t> SerializeSaveGameFile(const SaveGameFile& file) {
  Writer w;
  // The description must stay first, because ReadSaveDescription looks only at the start of the
  // file. The tag has 'D' in its top byte and U32 writes the low byte first, so the file begins
  // with the letters CSED.
  w.U32(kSaveDescription);
  w.Text(file.description);
  w.U32(kSaveLocation);
  w.Text(file.location);
  w.U32(kSaveScene);
  w.Text(file.scene);
  // An absent pose gets no chunk at all, unlike an empty list, which is written as its tag and a
  // count of 0.
  if (file.hasPlayer) {
    w.U32(kSavePlayer);
    w.Floats(file.playerPosition, file.playerRotation);
  }
  if (file.hasFollower) {
    w.U32(kSaveFollower);
    w.Floats(file.followerPosition, file.followerRotation);
  }
  w.U32(kSaveTags);
  // The cast loses nothing as long as the caller keeps to kMaxSavedRecords, which SaveGame checks
  // before it fills the lists.
  w.U16(static_cast<std::uint16_t>(file.tags.size()));
  for (const TagRecord& t : file.tags) {
    w.Text(t.name);
    w.U16(t.value);
  }
  w.U32(kSaveStates);
  w.U16(static_cast<std::uint16_t>(file.states.size()));
  for (const StateRecord& s : file.states) {
    w.Text(s.name);
    w.Text(s.value);
  }
  w.U32(kSavePositions);
  w.U16(static_cast<std::uint16_t>(file.positions.size()));
  for (const PositionRecord& p : file.positions) {
    w.Text(p.sceneName);
    w.Text(p.objectName);
    w.Floats(p.position, p.rotation);
  }
  w.U32(kSaveInventory);
  w.U16(static_cast<std::uint16_t>(file.items.size()));
  for (const SavedItem& item : file.items) {
    w.Text(item.name);
    w.U16(item.state);
  }
  w.U32(kSaveTalk);
  w.U16(static_cast<std::uint16_t>(file.talkRecords.size()));
  for (const TalkRecord& t : file.talkRecords) {
    w.Text(t.dialogueName);
    w.U32(t.conversationKey);
    w.U32(t.topicKey);
    w.U16(t.topicState);
    w.U32(t.lineKey);
  }
  // `out` is a member of a local object, which a plain return would copy; the move hands over the
  // buffer instead.
  return std::move(w.out);
}
