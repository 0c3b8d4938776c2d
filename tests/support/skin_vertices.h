// The game's skinned vertex with its byte weights as floats: the deformer takes this layout
// through its general loop, one weight at a time, so tests and benchmarks can hold the fast
// path for byte weights against it.
#pragma once

#include <cstdint>

#include "host/granny/granny.h"

struct FloatWeightVertex {
  float Position[3];
  float BoneWeights[4];
  std::uint8_t BoneIndices[4];
  float Normal[3];
  float UV[2];
};

inline granny_data_type_definition kFloatWeightVertexType[] = {
    {GrannyReal32Member, "Position", 3},   {GrannyReal32Member, "BoneWeights", 4},
    {GrannyUInt8Member, "BoneIndices", 4}, {GrannyReal32Member, "Normal", 3},
    {GrannyReal32Member, "TextureCoordinates0", 2}, {GrannyEndMember, nullptr, 0},
};
