/*
 * Picks a decoder for an image held in memory and answers the D3DX image info queries with it.
 * DecodeImage walks a table of signature probes in order and hands the data to the first row that
 * matches. The info functions run the same path with headerOnly set, so the size and format checks
 * of the decoders apply to them too. The file variant first loads the whole file, then continues
 * as the in-memory one.
 */
#include <cstring>
#include <vector>

#include "host/d3dx8/image.h"
#include "host/win32/files.h"

namespace {

// The length is tested first, so a buffer shorter than the signature is never read past its end.
bool Starts(const BYTE* data, size_t size, const char* magic) {
  const size_t n = std::strlen(magic);
  return size >= n && std::memcmp(data, magic, n) == 0;
}

bool LooksLikeBmp(const BYTE* d, size_t n) { return Starts(d, n, "BM"); }
bool LooksLikePng(const BYTE* d, size_t n) { return Starts(d, n, "\x89PNG"); }
bool LooksLikeJpeg(const BYTE* d, size_t n) { return Starts(d, n, "\xFF\xD8\xFF"); }
bool LooksLikeDds(const BYTE* d, size_t n) { return Starts(d, n, "DDS "); }
bool LooksLikePpm(const BYTE* d, size_t n) { return Starts(d, n, "P6") || Starts(d, n, "P5"); }
bool AnyContent(const BYTE*, size_t) { return true; }

// The probe looks at the leading bytes only; checking the rest of the header is left to decode.
struct DecoderRow {
  bool (*probe)(const BYTE*, size_t);
  ImageDecoder decode;
};

// Targa has no signature, so it is tried last on whatever the others refused to claim.
const DecoderRow kDecoders[] = {
    {LooksLikePng, DecodePng}, {LooksLikeJpeg, DecodeJpeg}, {LooksLikeDds, DecodeDds},
    {LooksLikeBmp, DecodeBmp}, {LooksLikePpm, DecodePpm},   {AnyContent, DecodeTga},
};

}  // namespace

bool DecodeImage(const void* data, size_t size, DecodedImage& out, bool headerOnly) {
  if (!data || size == 0) return false;
  const BYTE* bytes = static_cast<const BYTE*>(data);
  for (const DecoderRow& row : kDecoders)
    if (row.probe(bytes, size)) {
      // The result is reset so nothing from an earlier decode remains, but `into`, the caller's
      // own pixel destination, has to survive the reset.
      BYTE* const into = out.into;
      out = DecodedImage{};
      out.into = into;
      // The first matching row is final: if its decoder fails, no later row is tried, so a damaged
      // PNG is not read as Targa.
      return row.decode(bytes, size, out, headerOnly);
    }
  return false;
}

// Replaces the contents of bytes. An empty file still counts as read; after a read error the
// vector may hold the part that arrived.
bool ReadWholeDataFile(const char* path, std::vector<BYTE>& bytes) {
  std::FILE* f = DataFileOpen(path, "rb");
  if (!f) return false;
  bytes.clear();
  BYTE buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
  // fread returns 0 both at the end and on an error, so the stream is asked which it was before it
  // is closed.
  const bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

namespace {

void FillInfo(const DecodedImage& image, D3DXIMAGE_INFO* info) {
  info->Width = image.width;
  info->Height = image.height;
  info->Depth = 1;
  info->MipLevels = image.mipLevels;
  info->Format = image.format;
  info->ResourceType = D3DRTYPE_TEXTURE;
  info->ImageFileFormat = image.fileFormat;
}

}  // namespace

HRESULT D3DXGetImageInfoFromFileInMemory(LPCVOID data, UINT size, D3DXIMAGE_INFO* info) {
  if (!data || !info) return D3DERR_INVALIDCALL;
  DecodedImage image;
  // info is written only after the header decoded, so a failure leaves the caller's structure as
  // it was.
  if (!DecodeImage(data, size, image, true)) return D3DXERR_INVALIDDATA;
  FillInfo(image, info);
  return D3D_OK;
}

HRESULT D3DXGetImageInfoFromFileA(LPCSTR file, D3DXIMAGE_INFO* info) {
  if (!file || !info) return D3DERR_INVALIDCALL;
  std::vector<BYTE> bytes;
  if (!ReadWholeDataFile(file, bytes)) return D3DERR_NOTFOUND;
  return D3DXGetImageInfoFromFileInMemory(bytes.data(), static_cast<UINT>(bytes.size()), info);
}
