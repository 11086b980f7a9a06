#pragma once
// A weapon type id (the names come from the language file).

#include <cstdint>

#include "base/BaseStream.h"

struct SResWeaponType {
  SResWeaponType() = default;
  // No version byte: u16 id.
  explicit SResWeaponType(CBaseStreamInput& in) : ID(StreamRead<uint16_t>(in)) {}

  uint16_t GetID() const { return ID; }

  uint16_t ID = 0;
};
