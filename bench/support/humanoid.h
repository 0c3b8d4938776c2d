// A humanoid figure of the size the game's characters have, written with the data builder's glTF
// writer: 22 bones (the left hand is "Bone28", where held items go), about 2,000 skinned vertices
// in two materials, a flat shadow, trousers to wear on the same skeleton, and animations of 30
// keys a second on every bone.
#pragma once

#include <cstdint>
#include <string>

#include "gltf/gltf_builder.h"

namespace humanoid {

// The figure facing +Z, its feet at the origin, about 180 units tall; its texture is of one colour.
gltf::Asset Figure(std::uint8_t r, std::uint8_t g, std::uint8_t b);
// A disc on the ground under the figure, on the figure's skeleton.
gltf::Asset Shadow();
// Trousers around the legs, on the figure's skeleton.
gltf::Asset Trousers();
// One of the animations the characters play: "walk", "run", "rotate", "talk", "idle<n>",
// "idlet<n>", "blink<n>"; each moves every bone.
gltf::Asset Animation(const std::string& name);
// The names above that the characters have.
extern const char* const kAnimations[12];

}  // namespace humanoid
