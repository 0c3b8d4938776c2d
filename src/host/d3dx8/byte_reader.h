// Little-endian reads from a bounded buffer; any read past the end clears ok and yields zeros,
// so a decoder checks ok once after a group of reads.
#pragma once

#include <cstddef>
#include <cstring>

#include "host/win32/types.h"

struct ByteReader {
  const BYTE* data;
  size_t size;
  size_t pos = 0;
  bool ok = true;

  ByteReader(const BYTE* d, size_t n) : data(d), size(n) {}

  size_t Left() const { return pos < size ? size - pos : 0; }
  bool Has(size_t n) const { return n <= Left(); }
  BYTE U8() {
    if (!Has(1)) return Fail(), 0;
    return data[pos++];
  }
  WORD U16() {
    if (!Has(2)) return Fail(), 0;
    WORD v = static_cast<WORD>(data[pos] | (data[pos + 1] << 8));
    pos += 2;
    return v;
  }
  DWORD U32() {
    if (!Has(4)) return Fail(), 0;
    DWORD v = static_cast<DWORD>(data[pos]) | (static_cast<DWORD>(data[pos + 1]) << 8) |
              (static_cast<DWORD>(data[pos + 2]) << 16) | (static_cast<DWORD>(data[pos + 3]) << 24);
    pos += 4;
    return v;
  }
  const BYTE* Take(size_t n) {
    if (!Has(n)) return Fail(), nullptr;
    const BYTE* p = data + pos;
    pos += n;
    return p;
  }
  void Skip(size_t n) { Take(n); }
  void Seek(size_t to) {
    if (to > size) Fail();
    else pos = to;
  }
  void Fail() {
    ok = false;
    pos = size;
  }
};
