#pragma once
// What every unit record holds: stats, size, race, resource names, models,
// spells and abilities. The four unit kinds derive from it.

#include <cstdint>
#include <string>
#include <vector>

#include "res/ResBase.h"
#include "res/ResGenericItemID.h"
#include "res/ResLocaStrings.h"
#include "res/ResModelList.h"
#include "res/ResSpellManager.h"
#include "res/ResUnitID.h"

class CBaseStreamInput;

// Starting equipment of avatars and heroes: an equipment item, or a generic
// item when ItemID is 0.
struct SResEquipmentEntry {
  uint16_t Slot = 0;
  uint32_t ItemID = 0;
  CResGenericItemID GenericItem;
};

// u32 count, then per entry u16 slot, u32 item id, the generic item id.
std::vector<SResEquipmentEntry> ResReadEquipmentList(CBaseStreamInput& in);

// Radius in metres of a figure's size class: 1 0.6, 2 1.2, 3 1.6, 4 2.4, 5 4.0, else 1.0.
float SizeClassToRadius(uint32_t sizeClass);

class CResUnitBase : public CResBase, public CResUnitID, public CResLocaStrings {
 public:
  CResUnitBase() = default;
  CResUnitBase(uint32_t id, uint32_t kind) : CResUnitID(id, kind) {}
  CResUnitBase(const CResUnitBase&) = default;
  CResUnitBase& operator=(const CResUnitBase&) = default;

  uint8_t GetVersion() const { return m_version; }
  uint16_t GetHealth() const { return m_health; }
  uint16_t GetMana() const { return m_mana; }
  uint16_t GetAC() const { return m_ac; }
  float GetScaling() const { return m_scaling; }
  uint8_t GetRace() const { return m_race; }
  uint8_t GetFlags() const { return m_flags; }
  // Bit 0 of the flags; a copy made for a campaign figure takes the figure's.
  void SetFemale(bool female) { m_flags = static_cast<uint8_t>(female ? (m_flags | 0x1) : (m_flags & ~0x1)); }
  float GetSize() const { return m_size; }
  uint8_t GetSizeClass() const { return m_sizeClass; }
  float GetRadius() const { return SizeClassToRadius(m_sizeClass); }
  uint16_t GetRotationSpeed() const { return m_rotationSpeed; }
  uint32_t GetDetailViewID() const { return m_detailViewId; }
  std::string GetAnimationSet() const { return m_texts[0]; }
  std::string GetSoundSet() const { return m_texts[1]; }
  std::string GetText3() const { return m_texts[2]; }
  std::string GetIcon() const { return m_texts[3]; }
  std::string GetText5() const { return m_texts[4]; }
  std::string GetText6() const { return m_texts[5]; }
  std::string GetText7() const { return m_texts[6]; }
  const CResModelList& GetModels() const override { return m_models; }
  const CResSpellManager& GetSpellManager() const { return m_spells; }
  const std::vector<uint32_t>& GetAbilities() const { return m_abilities; }

 protected:
  // Reads the identity and the common part; throws std::runtime_error on a
  // version other than 1.
  explicit CResUnitBase(CBaseStreamInput& in);

 private:
  uint8_t m_version = 0;
  uint16_t m_health = 0;
  uint16_t m_mana = 0;
  uint16_t m_ac = 0;
  float m_scaling = 0.0f;
  uint8_t m_race = 0;
  uint8_t m_flags = 0;
  float m_size = 0.0f;
  uint8_t m_sizeClass = 0;
  uint16_t m_rotationSpeed = 0;
  uint32_t m_detailViewId = 0;
  std::string m_texts[7];
  CResModelList m_models;
  CResSpellManager m_spells;
  std::vector<uint32_t> m_abilities;
};
