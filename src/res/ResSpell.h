#pragma once
// A spell of the game data: whom it may target, how it stacks, what the
// caster needs, its effects and its numeric parameters, evaluated from the
// caster's spell power and level.

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "res/ResLocaStrings.h"

class CBaseStreamInput;

struct SResSpellParameter {
  uint32_t Value = 0;
  uint32_t Formula = 0;  // 1 linear, 2 square root, 3 constant, 4 per level, 5 percent, 6 derived
};

class CResSpell : public CResLocaStrings {
 public:
  static constexpr size_t kEffectSlots = 8;
  using EffectNames = std::array<std::string, kEffectSlots>;

  CResSpell() = default;
  // Throws std::runtime_error on a version other than 5 and on an effect slot
  // past the table.
  explicit CResSpell(CBaseStreamInput& in);

  uint32_t GetID() const { return m_id; }
  uint32_t GetKind() const { return m_factionType; }
  uint8_t GetVersion() const { return m_version; }
  uint8_t GetCastFlags() const { return m_castFlags; }
  uint8_t GetTargetFlags() const { return m_targetFlags; }
  uint8_t GetResistanceBits() const { return m_resistanceBits; }
  uint32_t GetOrderingValue() const { return m_ordering; }
  uint32_t GetStackingRule() const { return m_stacking; }
  uint32_t GetInstantCast() const { return m_instantCast; }
  uint32_t GetWeaponRequirement() const { return m_weaponRequirement; }
  std::string GetInternalName() const { return m_internalName; }

  bool HasParameter(uint8_t key) const { return m_parameters.count(key) != 0; }
  // 0 for an absent key or an unknown formula kind.
  float GetParameter(uint8_t key, float power, uint16_t level) const;
  const std::map<uint32_t, SResSpellParameter>& GetParameters() const { return m_parameters; }
  // Parameter 5 (the maximum cast distance) is present and evaluates to 0.
  bool HasZeroRange() const;

  const EffectNames& GetEffectNames() const { return m_effectNames; }
  const std::vector<uint32_t>& GetEquipmentRequirements() const { return m_equipmentRequirements; }

 private:
  uint8_t m_version = 0;
  uint32_t m_id = 0;
  uint32_t m_factionType = 0;
  uint8_t m_castFlags = 0;
  uint8_t m_targetFlags = 0;
  uint8_t m_resistanceBits = 0;
  uint32_t m_ordering = 0;
  uint32_t m_stacking = 0;
  uint32_t m_instantCast = 0;
  uint32_t m_weaponRequirement = 0;
  std::string m_internalName;
  std::map<uint32_t, SResSpellParameter> m_parameters;
  EffectNames m_effectNames;
  std::vector<uint32_t> m_equipmentRequirements;
};

// One slot's effect name; empty for a slot past the table.
std::string GetSpellEffectName(const CResSpell::EffectNames& names, uint32_t slot);
