#pragma once
// A player's campaign role-playing record as the simulation core reads it.
// The role-playing subsystem implements it; the core only passes it around.

#include <cstdint>

class IGdRPGRecord {
 public:
  virtual ~IGdRPGRecord() = default;
  // Product bits of the content the party belongs to (1 base game, 2 first
  // add-on, 4 second add-on, 8 mod), passed on to loot rolls.
  virtual uint8_t GetFlags() const = 0;
  // The equipment slot of the campaign figure (0 the avatar, 1 + position a
  // hero) whose equipped item lists the id, or -1 when none does (or the
  // figure is unknown). Skill-bound abilities count only while it is found.
  virtual int32_t FindEquipmentSlot(uint8_t figure, uint32_t id) const = 0;
};
