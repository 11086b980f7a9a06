#pragma once
// Campaign role-playing data of a player's party. Only what the simulation
// core reads so far: the product flags that lead the record.

#include <cstdint>

#include "gd/entity/GdRPGRecord.h"

class CRPGData : public IGdRPGRecord {
 public:
  uint8_t GetFlags() const override { return m_flags; }
  void SetFlags(uint8_t flags) { m_flags = flags; }

 private:
  uint8_t m_flags = 1;
};
