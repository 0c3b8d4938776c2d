#include "host/granny/granny_image.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>
#include <png.h>

namespace granny {
namespace {

constexpr int kMaxSide = 8192;

bool SizeAcceptable(int w, int h) { return w > 0 && h > 0 && w <= kMaxSide && h <= kMaxSide; }

bool IsPng(const uint8_t* d, size_t n) { return n >= 8 && std::memcmp(d, "\x89PNG\r\n\x1a\n", 8) == 0; }
bool IsJpeg(const uint8_t* d, size_t n) { return n >= 3 && d[0] == 0xFF && d[1] == 0xD8 && d[2] == 0xFF; }

bool JpegSize(const uint8_t* d, size_t n, int* w, int* h) {
  size_t i = 2;
  while (i + 4 <= n) {
    if (d[i] != 0xFF) return false;
    uint8_t marker = d[i + 1];
    if (marker == 0xFF) {
      ++i;
      continue;
    }
    if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
      i += 2;
      continue;
    }
    size_t len = size_t(d[i + 2]) << 8 | d[i + 3];
    if (len < 2) return false;
    bool sof = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (sof) {
      if (i + 9 > n) return false;
      *h = d[i + 5] << 8 | d[i + 6];
      *w = d[i + 7] << 8 | d[i + 8];
      return true;
    }
    i += 2 + len;
  }
  return false;
}

struct JpegError {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
};

void JpegFail(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }
void JpegQuiet(j_common_ptr, int) {}

// Decodes into the caller's buffer. The jump only crosses the library's own C frames.
bool DecodeJpegInto(const uint8_t* data, size_t size, uint8_t* out, int w, int h) {
  std::vector<uint8_t> scratch(size_t(w) * 3);
  uint8_t* row = scratch.data();
  jpeg_decompress_struct info;
  JpegError err;
  info.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = JpegFail;
  err.mgr.emit_message = JpegQuiet;
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
  jpeg_read_header(&info, TRUE);
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  if (int(info.output_width) != w || int(info.output_height) != h || info.output_components != 3) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  while (info.output_scanline < info.output_height) {
    int y = int(info.output_scanline);
    JSAMPROW rows[1] = {row};
    jpeg_read_scanlines(&info, rows, 1);
    uint8_t* dst = out + size_t(y) * size_t(w) * 4;
    for (int x = 0; x < w; ++x) {
      uint8_t r = row[x * 3], g = row[x * 3 + 1], b = row[x * 3 + 2];
      dst[x * 4] = b;
      dst[x * 4 + 1] = g;
      dst[x * 4 + 2] = r;
      dst[x * 4 + 3] = 255;
    }
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

}  // namespace

bool PeekPictureSize(const uint8_t* data, size_t size, int* width, int* height) {
  int w = 0, h = 0;
  if (IsPng(data, size)) {
    if (size < 24 || std::memcmp(data + 12, "IHDR", 4) != 0) return false;
    uint32_t pw = uint32_t(data[16]) << 24 | uint32_t(data[17]) << 16 | uint32_t(data[18]) << 8 | data[19];
    uint32_t ph = uint32_t(data[20]) << 24 | uint32_t(data[21]) << 16 | uint32_t(data[22]) << 8 | data[23];
    if (pw > uint32_t(kMaxSide) || ph > uint32_t(kMaxSide)) return false;
    w = int(pw);
    h = int(ph);
  } else if (IsJpeg(data, size)) {
    if (!JpegSize(data, size, &w, &h)) return false;
  } else {
    return false;
  }
  if (!SizeAcceptable(w, h)) return false;
  *width = w;
  *height = h;
  return true;
}

bool DecodePicture(const uint8_t* data, size_t size, std::vector<uint8_t>* bgra, int* width, int* height) {
  int w, h;
  if (!PeekPictureSize(data, size, &w, &h)) return false;
  bgra->assign(size_t(w) * size_t(h) * 4, 0);
  if (IsJpeg(data, size)) {
    if (!DecodeJpegInto(data, size, bgra->data(), w, h)) return false;
  } else {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, size)) return false;
    if (int(image.width) != w || int(image.height) != h) {
      png_image_free(&image);
      return false;
    }
    image.format = PNG_FORMAT_BGRA;
    if (!png_image_finish_read(&image, nullptr, bgra->data(), 0, nullptr)) {
      png_image_free(&image);
      return false;
    }
  }
  *width = w;
  *height = h;
  return true;
}

}  // namespace granny
