/*
 * Makes a font with a different family name by patching the bytes of an installed one. The name is
 * searched for in both encodings and overwritten in place, so the tables keep their offsets and
 * sizes.
 */
#include "support/font_files.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

const char* const kSystemFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

namespace {

// Replaces every occurrence of `from` by `to` (same size) in data.
int ReplaceAll(std::vector<char>& data, const std::string& from, const std::string& to) {
  int count = 0;
  // Adding on the left avoids the unsigned wrap that a subtraction would give when data is shorter
  // than from.
  for (std::size_t i = 0; i + from.size() <= data.size(); ++i) {
    if (std::memcmp(&data[i], from.data(), from.size()) == 0) {
      std::memcpy(&data[i], to.data(), to.size());
      ++count;
    }
  }
  return count;
}

// Puts a zero byte before each character, which is right for ASCII alone: "De" becomes 00 44 00
// 65.
std::string Utf16BigEndian(const std::string& ascii) {
  std::string out;
  for (char c : ascii) {
    out.push_back('\0');
    out.push_back(c);
  }
  return out;
}

}  // namespace

bool WriteRenamedFont(const std::string& path, const char* family) {
  const std::string from = "DejaVu Sans", to = family;
  if (to.size() != from.size()) return false;
  std::ifstream in(kSystemFontFile, std::ios::binary);
  std::vector<char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (data.empty()) return false;
  int replaced = ReplaceAll(data, from, to) + ReplaceAll(data, Utf16BigEndian(from), Utf16BigEndian(to));
  std::ofstream out(path, std::ios::binary);
  out.write(data.data(), static_cast<std::streamsize>(data.size()));
  // A font in which the name was not found counts as a failure, although the copy has been
  // written.
  return replaced > 0 && out.good();
}
