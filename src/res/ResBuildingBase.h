#pragma once
// What every building record holds, and the locators of its main model:
// named points where workers stand, defenders shoot, fires burn, units leave
// the building and the rally point starts.

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "res/ResBase.h"
#include "res/ResLocaStrings.h"
#include "res/ResModelList.h"
#include "res/ResSpellManager.h"

class CBaseStreamInput;

class CResBuildingBase : public CResBase, public CResLocaStrings {
 public:
  // A 3x3 rotation, then the translation x, y, z.
  using Transform = std::array<float, 12>;
  using LocatorMap = std::map<uint32_t, std::vector<Transform>>;
  static constexpr Transform kIdentity = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};

  enum ELocatorKind : uint32_t {
    kLocatorSpawn = 1,
    kLocatorRally = 3,
    kLocatorWork = 4,
    kLocatorAttackRanged = 7,
    kLocatorFlame = 8,
    kLocator10 = 10,
  };

  CResBuildingBase() = default;
  CResBuildingBase(const CResBuildingBase&) = default;
  CResBuildingBase& operator=(const CResBuildingBase&) = default;

  uint8_t GetVersion() const { return m_version; }
  uint16_t GetBuildingType() const { return m_buildingType; }
  uint8_t GetRace() const { return m_race; }
  float GetHealth() const { return m_health; }
  float GetAC() const { return m_ac; }
  uint16_t GetValue() const { return m_value; }
  uint32_t GetDetailViewID() const { return m_detailViewId; }
  float GetHealthBarWidth() const { return m_healthBarWidth; }
  float GetSelectionRing() const { return m_selectionRing; }
  uint8_t GetNameFlags() const { return m_nameFlags; }
  std::string GetText1() const { return m_texts[0]; }
  std::string GetText2() const { return m_texts[1]; }
  std::string GetText3() const { return m_texts[2]; }
  std::string GetText4() const { return m_texts[3]; }
  const CResSpellManager& GetSpellManager() const { return m_spells; }
  const CResModelList& GetModels() const override { return m_models; }
  const std::vector<uint32_t>& GetAbilities() const { return m_abilities; }

  // The first transform of the kind; the identity when there is none.
  Transform GetSpawnPosition() const { return FirstLocator(kLocatorSpawn); }
  Transform GetRallyPoint() const { return FirstLocator(kLocatorRally); }
  Transform GetLocator10() const { return FirstLocator(kLocator10); }
  // The list of the kind; a missing kind is logged as a data fault and gives
  // an empty list.
  std::vector<Transform> GetWorkPositions() const;
  std::vector<Transform> GetAttackPositionsRanged() const;
  std::vector<Transform> GetFlamePositions() const;
  std::vector<Transform> GetLocators(uint32_t kind) const;

  // Building type sets of the computer player: the role-8 buildings and 185,
  // and the role-14 buildings.
  static bool IsTypeSetA(uint16_t type);
  static bool IsTypeSetB(uint16_t type);

  // Reads the locators of the main model once; later calls do nothing.
  void LoadLocators() const;
  // The body of a locator list entry: u32 (skipped), u32 format version, and
  // for version 2 a u32 count of 12-float transforms with a u32 kind each.
  // Other versions read nothing further. Throws when the stream ends early;
  // what was read so far stays in `locators`.
  static void ReadLocatorList(CBaseStreamInput& in, LocatorMap& locators);

 protected:
  // Throws std::runtime_error on a version other than 6.
  explicit CResBuildingBase(CBaseStreamInput& in);

 private:
  Transform FirstLocator(uint32_t kind) const;
  std::vector<Transform> RequiredLocators(uint32_t kind, const char* accessor) const;

  uint8_t m_version = 0;
  uint16_t m_buildingType = 0;
  uint8_t m_race = 0;
  uint16_t m_health = 0;
  uint16_t m_ac = 0;
  uint16_t m_value = 0;
  uint32_t m_detailViewId = 0;
  float m_healthBarWidth = 0.0f;
  float m_selectionRing = 0.0f;
  uint8_t m_nameFlags = 0;
  std::string m_texts[4];
  CResSpellManager m_spells;
  CResModelList m_models;
  std::vector<uint32_t> m_abilities;

  // Read on the first locator request and kept with the record.
  mutable LocatorMap m_locators;
  mutable bool m_locatorsLoaded = false;
};
