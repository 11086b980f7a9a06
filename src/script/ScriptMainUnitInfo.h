#pragma once
// What the runtime remembers of a tagged figure placed on the map, so that a
// script can bring the "same" figure back after it died: team, level,
// facing, unit type, player kit and loot. Kept under the upper-cased tag.

#include <cstdint>
#include <string>
#include <vector>

#include "res/ResUnitID.h"

class CBaseStreamInput;
class CBaseStreamOutput;
struct SGdLootEntry;

struct SScriptLootSlot {
  uint8_t dropChance = 0;
  uint32_t itemType = 0;
  uint32_t item = 0;
  uint16_t genericItemLevel = 0;
  uint32_t genericItemSkillId = 0;

  bool operator==(const SScriptLootSlot&) const = default;
};

SScriptLootSlot ScriptLootSlot(const SGdLootEntry& entry);

struct SScriptUnitInformation {
  // A record holds at most this many loot slots (its count is one byte).
  static constexpr size_t kMaxLoot = 255;

  SScriptUnitInformation() = default;
  SScriptUnitInformation(uint32_t team, const CResUnitID& unit, const std::string& kit, uint32_t level, float angle,
                         std::vector<SScriptLootSlot> loot = {})
      : angle(angle), level(level), team(team), playerkit(kit), unitId(unit), loot(std::move(loot)) {}

  // u8 version 0, u32 team, kit, u32 level, u32 angle bits, the unit id, u8
  // loot count and the slots.
  static SScriptUnitInformation Read(CBaseStreamInput& in);
  // The record of chunks of version 0: no version byte, no loot.
  static SScriptUnitInformation ReadOld(CBaseStreamInput& in);
  void Save(CBaseStreamOutput& out) const;
  void WriteCrc(CBaseStreamOutput& out) const;

  float angle = 0.0f;
  uint32_t level = 0;
  uint32_t team = 0;
  std::string playerkit;
  CResUnitID unitId;
  std::vector<SScriptLootSlot> loot;
};
