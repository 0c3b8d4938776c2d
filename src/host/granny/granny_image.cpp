// Pictures inside model files go through the image library's own PNG and JPEG decoders.
#include "host/granny/granny_image.h"

#include <cstring>

#include "host/d3dx8/image.h"

namespace granny {
namespace {

using Decoder = bool (*)(const BYTE*, size_t, DecodedImage&, bool);

// glTF pictures are PNG or JPEG, told apart by their signatures.
Decoder DecoderFor(const uint8_t* d, size_t n) {
  if (n >= 8 && std::memcmp(d, "\x89PNG\r\n\x1a\n", 8) == 0) return DecodePng;
  if (n >= 3 && d[0] == 0xFF && d[1] == 0xD8 && d[2] == 0xFF) return DecodeJpeg;
  return nullptr;
}

}  // namespace

bool PeekPictureSize(const uint8_t* data, size_t size, int* width, int* height) {
  Decoder decode = DecoderFor(data, size);
  DecodedImage image;
  if (!decode || !decode(data, size, image, true) || !ImageSizeAcceptable(image.width, image.height)) return false;
  *width = int(image.width);
  *height = int(image.height);
  return true;
}

bool DecodePicture(const uint8_t* data, size_t size, std::vector<uint8_t>* bgra, int* width, int* height) {
  Decoder decode = DecoderFor(data, size);
  DecodedImage image;
  if (!decode || !decode(data, size, image, false) || !ImageSizeAcceptable(image.width, image.height)) return false;
  if ((image.format != D3DFMT_A8R8G8B8 && image.format != D3DFMT_X8R8G8B8) || image.levels.empty()) return false;
  size_t bytes = size_t(image.width) * size_t(image.height) * 4;
  if (image.levels[0].size() < bytes) return false;
  // Little-endian A8R8G8B8 words are the bytes B, G, R, A.
  bgra->assign(image.levels[0].begin(), image.levels[0].begin() + long(bytes));
  *width = int(image.width);
  *height = int(image.height);
  return true;
}

}  // namespace granny
