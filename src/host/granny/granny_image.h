// Picture files stored inside model files (PNG or JPEG), sized at load and decoded when a texture
// is copied.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace granny {

// Width and height from the picture's header, without decoding it.
bool PeekPictureSize(const uint8_t* data, size_t size, int* width, int* height);
// The picture as rows of B, G, R, A bytes from the top.
bool DecodePicture(const uint8_t* data, size_t size, std::vector<uint8_t>* bgra, int* width, int* height);

}  // namespace granny
