#pragma once
// One level of the experience table: the experience points a level needs.

#include <cstdint>

#include "base/BaseStream.h"

struct SResXPTableEntry {
  SResXPTableEntry() = default;
  // No version byte: u16 level, u32 experience.
  explicit SResXPTableEntry(CBaseStreamInput& in)
      : Level(StreamRead<uint16_t>(in)), Experience(StreamRead<uint32_t>(in)) {}

  uint16_t GetLevel() const { return Level; }
  uint32_t GetExperience() const { return Experience; }

  uint16_t Level = 0;
  uint32_t Experience = 0;
};
