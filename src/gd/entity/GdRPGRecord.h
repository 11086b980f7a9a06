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
};
