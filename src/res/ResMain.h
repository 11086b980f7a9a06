#pragma once
// The game-data database: every static record of the game (units, buildings,
// upgrades, spells, skills, abilities, items, quests ...), the localized texts
// and the base values, loaded completely by the first Instance() call from the
// data folders "base", "addon1", "addon2" and "mod", in that order. A later
// folder's record replaces an earlier record of the same id whole. Read-only
// afterwards, on the main thread.
//
// A getter given an absent id is a fatal data error (failed-assertion report);
// callers that may hold such an id test with the Exists functions first.

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "base/BaseSingleton.h"
#include "base/GeoVector3.h"
#include "res/ResAbility.h"
#include "res/ResAbilityParameter.h"
#include "res/ResBuildingNPC.h"
#include "res/ResBuildingRTS.h"
#include "res/ResBuildingUpgrade.h"
#include "res/ResGenericItemID.h"
#include "res/ResHead.h"
#include "res/ResItemEquipment.h"
#include "res/ResItemGenericBase.h"
#include "res/ResItemGenericGroup.h"
#include "res/ResItemGenericPrefix.h"
#include "res/ResItemGenericSuffix.h"
#include "res/ResItemMisc.h"
#include "res/ResItemSet.h"
#include "res/ResLocaString.h"
#include "res/ResObject.h"
#include "res/ResPlayerTemplate.h"
#include "res/ResQuest.h"
#include "res/ResRace.h"
#include "res/ResRecordLookup.h"
#include "res/ResResource.h"
#include "res/ResSkill.h"
#include "res/ResSpell.h"
#include "res/ResUIDetailView.h"
#include "res/ResUnitAvatar.h"
#include "res/ResUnitHero.h"
#include "res/ResUnitNPC.h"
#include "res/ResUnitRTS.h"
#include "res/ResUnitUpgrade.h"
#include "res/ResXPTableEntry.h"

class CCnkFileInput;
class CGtRandom;
class CXmlHandle;

struct SResWalkSpeed {
  float Walk = 0.0f;
  float Run = 0.0f;
  float Acceleration = 0.0f;
};

// Walk types of the walk-speed table; all but the normal one are also the ids
// of the walk-speed abilities.
enum EResWalkType : uint32_t {
  kWalkTypeSlow = 42,
  kWalkTypeNormal = 66,
  kWalkTypeFast = 44,
  kWalkTypeVeryFast = 45,
  kWalkTypeTitan = 46,
};

// The parameter kinds of "AbilityParameters.xml", one table each.
enum EResAbilityParameterKind : uint32_t {
  kParamLifestealer,
  kParamRegeneration,
  kParamDamagegain,
  kParamHitback,
  kParamOnFigureDie,
  kParamOnBuildingCrush,
  kParamSalvoSpell,
  kParamAuraSpell,
  kParamPermaSpell,
  kParamKillResult,
  kParamHateModifier,
  kParamDeathSummoning,
  kParamSalvoProjectiles,
  kParamEffectbonus,
  kParamResistance,
  kParamKindCount
};

struct SResProjectileStartKey {
  uint8_t Race = 0;
  uint8_t Type = 0;
  int32_t Female = 0;
  friend auto operator<=>(const SResProjectileStartKey&, const SResProjectileStartKey&) = default;
};

// Stateless helpers of the record and figure code.
// value1 at level 1 rising linearly to value30 at level 30, rounded.
int32_t LevelInterpolate(uint16_t level, uint16_t value1, uint16_t value30);
// 1 at the record level falling linearly to percent / 100 at level 30.
float LevelScaleFactor(uint16_t recordLevel, uint16_t level, uint16_t percent);

class CResMain : public CBaseSingletonT<CResMain>, public CResRecordLookup {
 public:
  // Data folders in load order; the folder's content bit is 1 << index.
  static constexpr std::array<const char*, 4> kDataFolders = {"base/data/", "addon1/data/", "addon2/data/",
                                                              "mod/data/"};

  template <class K, class V>
  using Table = std::map<K, V>;

  ~CResMain() override;

  // Loads the database where start-up first needs it (the hardware check's
  // texts). A database that cannot load is logged here, once, under "Res":
  // false, and no instance stays.
  static bool LoadAtStartup();
  // Connects the hardware check's prompt texts to the interface strings. The
  // check runs at first start, when there may be no language file: a tag that
  // is missing, or a database that start-up could not load, leaves the check's
  // built-in text. The lookup never loads the database itself, so a damaged
  // one is not read again for every prompt.
  static void InstallHardwareTextLookup();

  // --- getters (a miss is a failed-assertion report) -----------------------
  const CResAbility& AbilityGet(uint32_t id) const;
  const CResBuildingNPC& BuildingGetNPC(uint16_t id) const;
  const CResBuildingRTS& BuildingGetRTS(uint16_t id) const;
  const CResBuildingUpgrade& BuildingUpgradeGet(uint16_t id) const;
  const CResHead& HeadGet(uint32_t id) const;
  const CResItemEquipment& ItemEquipmentGet(uint32_t id) const;
  const CResItemGenericBase& ItemGenericBaseGet(uint32_t id) const;
  const SResItemGenericGroup& ItemGenericGroupGet(uint32_t id) const;
  const CResItemGenericPrefix& ItemGenericPrefixGet(uint32_t id) const;
  const CResItemGenericSuffix& ItemGenericSuffixGet(uint32_t id) const;
  const CResItemMisc& ItemMiscGet(uint32_t id) const;
  const CResItemSet& ItemSetGet(uint32_t id) const;
  const CResObject& ObjectGet(uint32_t id) const;
  const CResPlayerTemplate& PlayerTemplateGet(uint32_t id) const;
  const SResQuest& QuestGet(uint32_t id) const;
  // The tag is matched in upper case.
  const SResQuest& QuestGet(const std::string& tag) const;
  const SResRace& RaceGet(uint8_t id) const;
  const CResResource& ResourceGet(uint32_t id) const;
  const CResSkill& SkillGet(uint32_t id) const;
  const CResSpell& SpellGet(uint32_t id) const;
  const SResUIDetailView& UIDetailViewGet(uint32_t id) const;
  const CResUnitAvatar& UnitGetAvatar(uint32_t id) const;
  const CResUnitHero& UnitGetHero(uint32_t id) const;
  const CResUnitNPC& UnitGetNPC(uint32_t id) const;
  const CResUnitRTS& UnitGetRTS(uint32_t id) const;
  const CResUnitUpgrade& UnitUpgradeGet(uint16_t id) const;
  const uint16_t& WeaponTypeGet(uint16_t id) const;
  const SResXPTableEntry& XPTableGet(uint16_t level) const;
  // The entry of the highest level; a failed assertion on an empty table.
  const SResXPTableEntry& XPTableGetMaxLevel() const;

  // --- existence tests (never report) --------------------------------------
  bool UnitExistsNPC(uint32_t id) const { return m_unitsNPC.count(id) != 0; }
  bool UnitExistsRTS(uint32_t id) const { return m_unitsRTS.count(id) != 0; }
  bool UnitExistsAvatar(uint32_t id) const { return m_unitsAvatar.count(id) != 0; }
  bool UnitExistsHero(uint32_t id) const { return m_unitsHero.count(id) != 0; }
  bool UnitUpgradeExists(uint16_t id) const { return m_unitUpgrades.count(id) != 0; }
  bool XPTableExists(uint16_t level) const { return m_xpTable.count(level) != 0; }
  bool ItemGenericBaseExists(uint32_t id) const { return m_itemGenericBases.count(id) != 0; }
  bool ItemGenericSuffixExists(uint32_t id) const { return m_itemGenericSuffixes.count(id) != 0; }
  bool ItemSetExists(uint32_t id) const { return m_itemSets.count(id) != 0; }
  bool PlayerTemplateExists(uint32_t id) const { return m_playerTemplates.count(id) != 0; }
  bool ResourceExists(uint32_t id) const { return m_resources.count(id) != 0; }
  bool QuestExists(uint32_t id) const { return m_quests.count(id) != 0; }
  bool QuestExists(const std::string& tag) const;
  bool SpellExists(uint32_t id) const { return m_spells.count(id) != 0; }
  bool RaceExists(uint8_t id) const { return m_races.count(id) != 0; }

  // --- whole tables, in key order --------------------------------------------
  const Table<uint16_t, CResBuildingNPC>& GetBuildingNPCTable() const { return m_buildingsNPC; }
  const Table<uint16_t, CResBuildingRTS>& GetBuildingRTSTable() const { return m_buildingsRTS; }
  const Table<uint16_t, CResBuildingUpgrade>& GetBuildingUpgradeTable() const { return m_buildingUpgrades; }
  const Table<uint32_t, CResHead>& GetHeadTable() const { return m_heads; }
  const Table<uint32_t, CResItemEquipment>& GetItemEquipmentTable() const { return m_itemEquipment; }
  const Table<uint32_t, CResObject>& GetObjectTable() const { return m_objects; }
  const Table<uint32_t, CResPlayerTemplate>& GetPlayerTemplateTable() const { return m_playerTemplates; }
  const Table<uint32_t, CResResource>& GetResourceTable() const { return m_resources; }
  const Table<uint32_t, CResSkill>& GetSkillTable() const { return m_skills; }
  const Table<std::string, SResLocaString>& GetStringUITable() const { return m_stringsUI; }
  const Table<uint32_t, CResUnitNPC>& GetUnitNPCTable() const { return m_unitsNPC; }
  const Table<uint32_t, CResUnitRTS>& GetUnitRTSTable() const { return m_unitsRTS; }
  const Table<uint16_t, CResUnitUpgrade>& GetUnitUpgradeTable() const { return m_unitUpgrades; }

  // --- queries -----------------------------------------------------------------
  // A random generic item of the group (0: any, by group weight), at the
  // level, of the item kind (0: any), drawn from the caller's generator (the
  // game's, so that peers agree). All fields 0 when nothing could be drawn.
  CResGenericItemID ItemGenericGetRandom(uint32_t group, uint16_t level, uint32_t kind, CGtRandom& random) const;
  // The first skill, by id, whose spell list has the spell; 0 when none has.
  uint32_t SkillFindBySpell(uint32_t spellId) const;
  // Copies of the quests whose parent is the quest, by id.
  std::vector<SResQuest> QuestGetChildren(uint32_t questId) const;

  // --- localized texts -----------------------------------------------------------
  // The language name: "english", or the "name" of ".\base\sound\speech\language.xml".
  std::string LoadLanguage() const;
  // Tags are matched without regard to letter case.
  const SResLocaString& StringGetUI(const std::string& tag) const;
  const SResLocaString& StringGetDialog(const std::string& tag) const;
  bool StringExistsUI(const std::string& tag) const;
  bool StringExistsDialog(const std::string& tag) const;
  // The interface text of the tag; "TAG NOT FOUND: " and the tag when it is missing.
  std::u16string GetLocalizedText(const std::string& tag) const;

  // --- base values -----------------------------------------------------------------
  // 0 for a job kind without a duration.
  uint32_t JobDurationGet(uint16_t jobKind) const;
  // For a walk type not in the table: walk and run 2.0, acceleration untouched.
  void WalkSpeedGet(uint32_t walkType, SResWalkSpeed& speed) const;
  // (0, 0, 0) when there is no position for the key.
  CGeoVector3 ProjectileStartPositionGet(uint8_t race, int32_t female, uint8_t projectileType) const;
  // 0 when the ability is bound to no skill.
  uint32_t AbilityBoundSkillGet(uint32_t abilityId) const;

  bool AbilityParameterExists(EResAbilityParameterKind kind, uint32_t abilityId) const;
  // Copies the record and answers true; false leaves `out` untouched.
  bool AbilityParameterGet(EResAbilityParameterKind kind, uint32_t abilityId, SResAbilityParameter& out) const;

#define MB2_RES_PARAMETER_ACCESS(Name, Kind)                                          \
  bool Name##ParameterExists(uint32_t abilityId) const {                              \
    return AbilityParameterExists(Kind, abilityId);                                   \
  }                                                                                   \
  bool Name##ParameterGet(uint32_t abilityId, SResAbilityParameter& out) const {      \
    return AbilityParameterGet(Kind, abilityId, out);                                 \
  }
  MB2_RES_PARAMETER_ACCESS(Lifestealer, kParamLifestealer)
  MB2_RES_PARAMETER_ACCESS(Regeneration, kParamRegeneration)
  MB2_RES_PARAMETER_ACCESS(Damagegain, kParamDamagegain)
  MB2_RES_PARAMETER_ACCESS(Hitback, kParamHitback)
  MB2_RES_PARAMETER_ACCESS(OnFigureDie, kParamOnFigureDie)
  MB2_RES_PARAMETER_ACCESS(OnBuildingCrush, kParamOnBuildingCrush)
  MB2_RES_PARAMETER_ACCESS(SalvoSpell, kParamSalvoSpell)
  MB2_RES_PARAMETER_ACCESS(AuraSpell, kParamAuraSpell)
  MB2_RES_PARAMETER_ACCESS(PermaSpell, kParamPermaSpell)
  MB2_RES_PARAMETER_ACCESS(KillResult, kParamKillResult)
  MB2_RES_PARAMETER_ACCESS(HateModifier, kParamHateModifier)
  MB2_RES_PARAMETER_ACCESS(DeathSummoning, kParamDeathSummoning)
  MB2_RES_PARAMETER_ACCESS(SalvoProjectiles, kParamSalvoProjectiles)
  MB2_RES_PARAMETER_ACCESS(Effectbonus, kParamEffectbonus)
  MB2_RES_PARAMETER_ACCESS(Resistance, kParamResistance)
#undef MB2_RES_PARAMETER_ACCESS

  // --- the published record lookup ----------------------------------------------
  const CResItemEquipment* FindItemEquipment(uint32_t id) const override;
  const CResItemMisc* FindItemMisc(uint32_t id) const override;
  const CResItemGenericBase* FindItemGenericBase(uint32_t id) const override;
  const CResItemGenericPrefix* FindItemGenericPrefix(uint32_t id) const override;
  const CResItemGenericSuffix* FindItemGenericSuffix(uint32_t id) const override;
  const SResQuest* FindQuest(uint32_t id) const override;

 private:
  friend class CBaseSingletonT<CResMain>;

  // Loads everything below "./"; a failure throws std::runtime_error naming
  // the file (and chunk) and the instance is never made.
  CResMain();

  void LoadGameData(const std::string& root);
  void LoadGameDataFile(CCnkFileInput& file, uint8_t contentBit, const std::string& projectilePath);
  void LoadItemSets(CCnkFileInput& file);
  void CollectBuildingUpgrades();
  void CreateUnitUpgradeLinks();
  void LoadLanguageFile(CCnkFileInput& file);
  void LoadBaseValues(const std::string& path);
  void LoadAbilityParameters(const std::string& folderPath);
  void LoadProjectileStartPositions(const std::string& path);

  uint32_t ItemGenericDrawBase(uint32_t group, uint16_t level, uint32_t kind, CGtRandom& random, uint32_t s) const;
  uint32_t ItemGenericDrawPrefix(uint32_t group, uint16_t level, CGtRandom& random, uint32_t s) const;
  uint32_t ItemGenericDrawSuffix(uint32_t group, uint16_t level, CGtRandom& random, uint32_t s) const;

  Table<uint32_t, CResAbility> m_abilities;
  Table<uint16_t, CResBuildingNPC> m_buildingsNPC;
  Table<uint16_t, CResBuildingRTS> m_buildingsRTS;
  Table<uint16_t, CResBuildingUpgrade> m_buildingUpgrades;
  Table<uint32_t, CResHead> m_heads;
  Table<uint32_t, CResItemEquipment> m_itemEquipment;
  Table<uint32_t, CResItemGenericBase> m_itemGenericBases;
  Table<uint32_t, SResItemGenericGroup> m_itemGenericGroups;
  Table<uint32_t, CResItemGenericPrefix> m_itemGenericPrefixes;
  Table<uint32_t, CResItemGenericSuffix> m_itemGenericSuffixes;
  Table<uint32_t, CResItemMisc> m_itemMisc;
  Table<uint32_t, CResItemSet> m_itemSets;
  Table<uint32_t, CResObject> m_objects;
  Table<uint32_t, CResPlayerTemplate> m_playerTemplates;
  Table<uint32_t, SResQuest> m_quests;
  Table<std::string, uint32_t> m_questTags;
  Table<uint8_t, SResRace> m_races;
  Table<uint32_t, CResResource> m_resources;
  Table<uint32_t, CResSkill> m_skills;
  Table<uint32_t, CResSpell> m_spells;
  Table<uint32_t, SResUIDetailView> m_uiDetailViews;
  Table<uint32_t, CResUnitAvatar> m_unitsAvatar;
  Table<uint32_t, CResUnitHero> m_unitsHero;
  Table<uint32_t, CResUnitNPC> m_unitsNPC;
  Table<uint32_t, CResUnitRTS> m_unitsRTS;
  Table<uint16_t, CResUnitUpgrade> m_unitUpgrades;
  Table<uint16_t, uint16_t> m_weaponTypes;
  Table<uint16_t, SResXPTableEntry> m_xpTable;

  Table<std::string, SResLocaString> m_stringsUI;      // by upper-cased tag
  Table<std::string, SResLocaString> m_stringsDialog;  // by upper-cased tag

  Table<uint32_t, uint32_t> m_jobDurations;
  Table<uint32_t, SResWalkSpeed> m_walkSpeeds;
  std::array<Table<uint32_t, SResAbilityParameter>, kParamKindCount> m_abilityParameters;
  Table<uint32_t, uint32_t> m_abilitySkills;
  Table<SResProjectileStartKey, CGeoVector3> m_projectileStartPositions;
};
