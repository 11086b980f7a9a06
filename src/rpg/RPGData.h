#pragma once
// Campaign role-playing data of a player's party. Only what the simulation
// core reads so far: the product flags that lead the record.

#include <cstdint>

class CRPGData {
 public:
  // Product bits of the content the party belongs to (1 base game, 2 first
  // add-on, 4 second add-on, 8 mod), passed on to loot rolls.
  uint8_t GetFlags() const { return m_flags; }
  void SetFlags(uint8_t flags) { m_flags = flags; }

 private:
  uint8_t m_flags = 1;
};
