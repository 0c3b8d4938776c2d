// The glTF parser's implementation, compiled once.
#define TINYGLTF_IMPLEMENTATION
#include "host/granny/tiny_gltf_config.h"
