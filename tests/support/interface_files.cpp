#include "support/interface_files.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "support/font_files.h"

namespace {

void Put16(std::vector<std::uint8_t>& d, std::uint16_t v) {
  d.push_back(static_cast<std::uint8_t>(v >> 8));
  d.push_back(static_cast<std::uint8_t>(v));
}

void Write32(std::vector<std::uint8_t>& d, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) d[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}

// A 'name' table of Windows Unicode records: family, style, full name and PostScript name.
std::vector<std::uint8_t> NameTable(const std::string& family) {
  const std::string style = "Regular";
  std::string postScript = family;
  for (char& c : postScript)
    if (c == ' ') c = '-';
  const std::pair<std::uint16_t, std::string> names[] = {
      {1, family}, {2, style}, {4, family}, {6, postScript}};
  std::vector<std::uint8_t> strings;
  std::vector<std::uint8_t> table;
  Put16(table, 0);
  Put16(table, 4);
  Put16(table, 6 + 12 * 4);
  for (const auto& [id, text] : names) {
    Put16(table, 3);       // Windows
    Put16(table, 1);       // Unicode BMP
    Put16(table, 0x409);   // English (United States)
    Put16(table, id);
    Put16(table, static_cast<std::uint16_t>(text.size() * 2));
    Put16(table, static_cast<std::uint16_t>(strings.size()));
    for (char c : text) {
      strings.push_back(0);
      strings.push_back(static_cast<std::uint8_t>(c));
    }
  }
  table.insert(table.end(), strings.begin(), strings.end());
  return table;
}

}  // namespace

bool WriteFontWithFamily(const std::string& path, const std::string& family) {
  std::ifstream in(kSystemFontFile, std::ios::binary);
  std::vector<std::uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (data.size() < 12) return false;
  const std::size_t tables = (std::size_t{data[4]} << 8) | data[5];
  for (std::size_t i = 0; i < tables; ++i) {
    const std::size_t record = 12 + 16 * i;
    if (record + 16 > data.size()) return false;
    if (std::memcmp(&data[record], "name", 4) != 0) continue;
    // The new table goes at the end of the file, and the directory points there.
    while (data.size() % 4) data.push_back(0);
    const std::vector<std::uint8_t> table = NameTable(family);
    Write32(data, record + 8, static_cast<std::uint32_t>(data.size()));
    Write32(data, record + 12, static_cast<std::uint32_t>(table.size()));
    data.insert(data.end(), table.begin(), table.end());
    while (data.size() % 4) data.push_back(0);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    return out.good();
  }
  return false;
}

bool WriteFlatTga(const std::string& path, int width, int height, std::uint32_t argb) {
  std::vector<std::uint8_t> bytes(18, 0);
  bytes[2] = 2;  // uncompressed true colour
  bytes[12] = static_cast<std::uint8_t>(width);
  bytes[13] = static_cast<std::uint8_t>(width >> 8);
  bytes[14] = static_cast<std::uint8_t>(height);
  bytes[15] = static_cast<std::uint8_t>(height >> 8);
  bytes[16] = 32;
  bytes[17] = 0x28;  // 8 alpha bits, top row first
  for (int i = 0; i < width * height; ++i) {
    bytes.push_back(static_cast<std::uint8_t>(argb));
    bytes.push_back(static_cast<std::uint8_t>(argb >> 8));
    bytes.push_back(static_cast<std::uint8_t>(argb >> 16));
    bytes.push_back(static_cast<std::uint8_t>(argb >> 24));
  }
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return out.good();
}
