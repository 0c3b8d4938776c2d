// JPEG through libjpeg. Its errors unwind with longjmp to the one setjmp below; nothing with a
// destructor is created between the two, and a truncated file counts as an error rather than
// being padded with grey.
#include <csetjmp>
#include <cstdio>

// Our headers first: libjpeg defines TRUE and FALSE as macros.
#include "host/d3dx8/image.h"

#include <jpeglib.h>
#include <jerror.h>

namespace {

struct ErrorManager {
  jpeg_error_mgr base;
  std::jmp_buf jump;
};

[[noreturn]] void OnError(j_common_ptr info) {
  std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

void OnMessage(j_common_ptr info, int level) {
  // Warnings about a premature end mean missing pixels: fail instead of showing grey.
  if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF) OnError(info);
}

// Decodes into `pixels` (already sized by the caller after the header pass when not headerOnly).
bool Decode(const BYTE* data, size_t size, DecodedImage& out, bool headerOnly, ImageBytes* pixels) {
  jpeg_decompress_struct info;
  ErrorManager errors;
  info.err = jpeg_std_error(&errors.base);
  errors.base.error_exit = OnError;
  errors.base.emit_message = OnMessage;
  errors.base.output_message = [](j_common_ptr) {};
  if (setjmp(errors.jump)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  info.mem->max_memory_to_use = 512L * 1024 * 1024;
  jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
  jpeg_read_header(&info, TRUE);
  if (!ImageSizeAcceptable(info.image_width, info.image_height)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  out.width = info.image_width;
  out.height = info.image_height;
  out.fileFormat = D3DXIFF_JPG;
  out.format = D3DFMT_X8R8G8B8;
  out.mipLevels = 1;
  if (headerOnly) {
    jpeg_destroy_decompress(&info);
    return true;
  }
  info.out_color_space = JCS_EXT_BGRA;  // alpha bytes come out as 0xFF
  jpeg_start_decompress(&info);
  BYTE* rows = out.into;
  if (!rows) {
    pixels->resize(static_cast<size_t>(out.width) * out.height * 4);
    rows = pixels->data();
  }
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = rows + static_cast<size_t>(info.output_scanline) * out.width * 4;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

}  // namespace

bool DecodeJpeg(const BYTE* data, size_t size, DecodedImage& out, bool headerOnly) {
  if (size < 3 || data[0] != 0xFF || data[1] != 0xD8 || data[2] != 0xFF) return false;
  ImageBytes pixels;
  if (!Decode(data, size, out, headerOnly, &pixels)) return false;
  if (!headerOnly && !out.into) out.levels.assign(1, std::move(pixels));
  return true;
}
