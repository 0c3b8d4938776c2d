// Four-character class and chunk tags: the first character sits in the most significant byte, and
// files store the value little-endian, so the characters appear reversed on disc.
#pragma once

#include <cstdint>

using TypeTag = std::uint32_t;
using ChunkTag = std::uint32_t;

constexpr std::uint32_t MakeTag(const char (&text)[5]) {
  return (static_cast<std::uint32_t>(static_cast<unsigned char>(text[0])) << 24) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(text[1])) << 16) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(text[2])) << 8) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(text[3]));
}

// Object classes.
constexpr TypeTag kTagObject2D = MakeTag("2DOB");
constexpr TypeTag kTagAnimation2D = MakeTag("2DAN");
constexpr TypeTag kTagVideo = MakeTag("BINK");
constexpr TypeTag kTagHotspot = MakeTag("SPOT");
constexpr TypeTag kTagParticles = MakeTag("PART");
constexpr TypeTag kTagLight = MakeTag("LITE");
constexpr TypeTag kTagDoor = MakeTag("DOOR");
constexpr TypeTag kTagItem = MakeTag("ITEM");
constexpr TypeTag kTagInventoryItem = MakeTag("INVI");
constexpr TypeTag kTagNpc = MakeTag("NPCX");
constexpr TypeTag kTagPlayer = MakeTag("PCXX");

// Scene-file chunks.
constexpr ChunkTag kChunkSceneName = MakeTag("SCEN");
constexpr ChunkTag kChunkCamera = MakeTag("CAMR");
constexpr ChunkTag kChunkMusic = MakeTag("MUSC");
constexpr ChunkTag kChunkEvents = MakeTag("EVNT");
constexpr ChunkTag kChunkDone = MakeTag("DONE");
