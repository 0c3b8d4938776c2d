// PNG through libpng's simplified reader, which reports every damage as a failed call.
#include <png.h>

#include "host/d3dx8/image.h"

bool DecodePng(const BYTE* data, size_t size, DecodedImage& out, bool headerOnly) {
  if (size < 8 || png_sig_cmp(data, 0, 8) != 0) return false;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, data, size)) return false;
  if (!ImageSizeAcceptable(image.width, image.height)) {
    png_image_free(&image);
    return false;
  }
  out.width = image.width;
  out.height = image.height;
  out.fileFormat = D3DXIFF_PNG;
  out.mipLevels = 1;
  // The alpha flag is also set by a transparent-colour chunk.
  out.format = (image.format & PNG_FORMAT_FLAG_ALPHA) ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
  if (headerOnly) {
    png_image_free(&image);
    return true;
  }
  image.format = PNG_FORMAT_BGRA;
  const bool ok = png_image_finish_read(&image, nullptr, NewLevel0(out), 0, nullptr) != 0;
  png_image_free(&image);
  if (!ok) out.levels.clear();
  return ok;
}
