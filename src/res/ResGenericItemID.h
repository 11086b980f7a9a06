#pragma once
// The identity of a generic item, composed at run time from a base, a prefix
// and a suffix at an item level of 1 to 30, and what follows from it: boni,
// value, price and attacks scaled by the level.

#include <cstdint>
#include <vector>

#include "res/GtAttack.h"

class CBaseStreamInput;
class CBaseStreamOutput;
class CBaseStreamTextOutput;
class CBaseChecksum32;

// The game's single-precision 1/29: the step between an item's level 1 and
// level 30 values, shared by every level-scaled value of the items.
inline constexpr double kResOneTwentyNinth = 0.03448276f;

class CResGenericItemID {
 public:
  // The value and price tables end here; stored levels above it are refused.
  static constexpr uint16_t kMaxLevel = 30;

  CResGenericItemID() = default;
  CResGenericItemID(uint32_t base, uint32_t prefix, uint32_t suffix, uint16_t level)
      : BaseID(base), PrefixID(prefix), SuffixID(suffix), Level(level) {}

  void Clear() { *this = CResGenericItemID(); }
  // u32 base, u32 prefix, u32 suffix, u16 level. Throws std::runtime_error
  // for a level past the tables.
  void Load(CBaseStreamInput& in);
  void Save(CBaseStreamOutput& out) const;
  void WriteCrc(CBaseChecksum32& crc) const;
  void Dump(CBaseStreamTextOutput& out) const;

  // Base, prefix and suffix all set; an incomplete item answers 0, false or
  // an empty list to every question below.
  bool IsComplete() const { return BaseID != 0 && PrefixID != 0 && SuffixID != 0; }

  int32_t GetArmourClass() const;
  int32_t GetHealth() const;
  int32_t GetMana() const;
  uint32_t GetValue() const;
  uint32_t GetTradePrice() const;
  float GetDamagePercent() const;
  float GetSpeedPercent() const;
  std::vector<uint32_t> GetAbilities() const;
  std::vector<uint32_t> GetKinds() const;
  std::vector<CGtAttack> GetAttacks() const;

  friend bool operator==(const CResGenericItemID&, const CResGenericItemID&) = default;

  uint32_t BaseID = 0;
  uint32_t PrefixID = 0;
  uint32_t SuffixID = 0;
  uint16_t Level = 0;
};
