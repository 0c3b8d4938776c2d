/*
 * Renames a font by building a fresh name table, appending it to the file's bytes and pointing the
 * existing directory entry at it. The other tables keep their offsets because nothing before the
 * end moves; the old name table stays in the file unreferenced. TrueType numbers are big-endian,
 * which the two write helpers take care of.
 */
#include "dk4build/font_family.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <utility>
#include <vector>

namespace {

void Put16(std::vector<std::uint8_t>& d, std::uint16_t v) {
  d.push_back(static_cast<std::uint8_t>(v >> 8));
  d.push_back(static_cast<std::uint8_t>(v));
}

void Write32(std::vector<std::uint8_t>& d, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) d[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}

// Windows Unicode records: family, style, full name, PostScript name.
std::vector<std::uint8_t> NameTable(const std::string& family) {
  std::string postScript = family;
  for (char& c : postScript)
    if (c == ' ') c = '-';
  // Ordered by name id, as the format wants its records sorted.
  const std::pair<std::uint16_t, std::string> names[] = {{1, family}, {2, "Regular"}, {4, family}, {6, postScript}};
  std::vector<std::uint8_t> table, strings;
  Put16(table, 0);
  Put16(table, 4);
  // Where the strings start: a 6-byte header and four 12-byte records make 54.
  Put16(table, 6 + 12 * 4);
  for (const auto& [id, text] : names) {
    Put16(table, 3);
    Put16(table, 1);
    Put16(table, 0x409);
    Put16(table, id);
    // Length in bytes, two for each character; the offset after it counts from the start of the
    // strings.
    Put16(table, static_cast<std::uint16_t>(text.size() * 2));
    Put16(table, static_cast<std::uint16_t>(strings.size()));
    for (char c : text) {
      // Each char becomes one UTF-16 unit with a zero high byte, so the family name should be
      // plain ASCII.
      strings.push_back(0);
      strings.push_back(static_cast<std::uint8_t>(c));
    }
  }
  table.insert(table.end(), strings.begin(), strings.end());
  return table;
}

}  // namespace

bool SetFontFamily(const std::filesystem::path& file, const std::string& family) {
  std::vector<std::uint8_t> data;
  {
    std::ifstream in(file, std::ios::binary);
    data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // Shorter than the fixed header; a file that could not be opened also ends here, with no data.
  if (data.size() < 12) return false;
  const std::size_t tables = (std::size_t{data[4]} << 8) | data[5];
  for (std::size_t i = 0; i < tables; ++i) {
    const std::size_t record = 12 + 16 * i;
    if (record + 16 > data.size()) return false;
    if (std::memcmp(&data[record], "name", 4) != 0) continue;
    // The new table goes at the end of the file, and the table directory points there.
    while (data.size() % 4) data.push_back(0);
    const std::vector<std::uint8_t> table = NameTable(family);
    // Bytes 8 to 11 of a directory record hold the table's offset and 12 to 15 its length, without
    // the padding added below.
    Write32(data, record + 8, static_cast<std::uint32_t>(data.size()));
    Write32(data, record + 12, static_cast<std::uint32_t>(table.size()));
    data.insert(data.end(), table.begin(), table.end());
    while (data.size() % 4) data.push_back(0);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    return out.good();
  }
  return false;
}
