/*
 * Loads the game's record tables from the data folders and hands out records by key. The
 * constructor runs LoadGameData, which takes the folders in order, so a later folder's record
 * replaces an earlier one with the same key. Links between sets and equipment, buildings and
 * upgrades, and paired unit upgrades are made once the tables they need are filled; then the
 * object is published for lookups. The Get methods report an unknown key and fall back to an empty
 * record, while the Find methods quietly return null. Load errors are rewritten to name the file
 * and, where known, the chunk.
 */
#include "res/ResMain.h"

#include <cmath>
#include <memory>
#include <string>

#include "base/DbgAssert.h"
#include "base/FsFileSystem.h"
#include "base/StringConversion.h"
#include "res/ResMainLoad.h"
#include "res/ResWeaponType.h"

// --- load errors ----------------------------------------------------------------

void ResRethrowWithPlace(const std::string& file, int32_t chunk) {
  // Call this from inside a catch block: the bare throw below picks up the exception being
  // handled, and without one the program terminates.
  std::string what;
  try {
    throw;
  } catch (const CResLoadError&) {
    // This error already names its place, so it passes unchanged and nested loads keep the
    // innermost file and chunk.
    throw;
  } catch (const CCnkException& e) {
    // Its what() is the same for every failure; the message tells which.
    what = e.GetMessage();
  } catch (const std::exception& e) {
    what = e.what();
  }
  std::string text = "CResMain: error loading " + file;
  // A negative chunk means the failure belongs to the whole file, as when OpenChunkFile passes -1.
  if (chunk >= 0) text += ", chunk " + std::to_string(chunk);
  throw CResLoadError(text + ": " + what);
}

// --- stateless helpers --------------------------------------------------------------

int32_t LevelInterpolate(uint16_t level, uint16_t value1, uint16_t value30) {
  // A straight line through value1 at level 1, with levels counted from there. The signed
  // difference lets value30 lie below value1. Adding 0.5 before truncation rounds a non-negative
  // result to the nearest integer: level 1 with value1 10 gives 10.5, so 10.
  const double v = double((int32_t(value30) - int32_t(value1)) * (int32_t(level) - 1)) * kResOneTwentyNinth +
                   double(value1) + 0.5;
  return static_cast<int32_t>(std::trunc(v));
}

// Falls in a straight line from 1 at the record's level to the given percentage at level 30. For
// record level 10, level 20 and percent 50, p is 0.5 and the result is 1 - 0.5 / 20 * 10 = 0.75. A
// level below the record's gives more than 1.
float LevelScaleFactor(uint16_t recordLevel, uint16_t level, uint16_t percent) {
  const float p = float(percent) * 0.01f;
  // Keeps the divisor below positive: record level 30 would divide by zero. Such records get the
  // plain percentage at any level.
  if (recordLevel >= 30) return p;
  const int32_t steps = int32_t(level) - int32_t(recordLevel);
  return 1.0f - (1.0f - p) / float(30 - int32_t(recordLevel)) * float(steps);
}

// --- construction and loading -------------------------------------------------------

CResMain::CResMain() {
  // Loading comes before publishing, so an exception here leaves the constructor without making a
  // half-filled object current.
  LoadGameData("./");
  // Item slots, generic items and quests find their records through it.
  SetCurrent(this);
}

CResMain::~CResMain() = default;

namespace {

// Stores a record read from the chunk under its id, replacing an earlier one whole.
template <class Record, class Table, class Key, class... Extra>
void LoadTable(CCnkFileInput& file, uint16_t id, uint16_t type, Table& table, Key key, Extra... extra) {
  // The key is taken from the finished record. Extra arguments go to each record's constructor: a
  // prefix id found in folders 0 and 1 ends up as the second copy, with content bit 2. Since
  // operator[] creates the entry before the assignment, Record needs a default constructor.
  ResForEachRecord(file, id, type, [&](CBaseStreamInput& in) {
    Record record(in, extra...);
    table[key(record)] = record;
  });
}

std::unique_ptr<CCnkFileInput> OpenChunkFile(const std::string& path) {
  std::unique_ptr<CCnkFileInput> file;
  // Opening is wrapped as well, so a file that fails to open is reported with its path.
  ResWithPlace(path, -1, [&] { file = std::make_unique<CCnkFileInput>(path); });
  return file;
}

}  // namespace

void CResMain::LoadGameData(const std::string& root) {
  CFsFileSystem* fs = CFsFileSystem::Instance();
  for (size_t index = 0; index < kDataFolders.size(); ++index) {
    const std::string folder = root + kDataFolders[index];
    // One bit per folder: index 0 gives 1, index 1 gives 2, index 2 gives 4. Eight folders fit in
    // the byte.
    const uint8_t contentBit = static_cast<uint8_t>(1u << index);

    const std::string dataPath = folder + "GameData.cff";
    if (fs->FileExists(dataPath)) {
      // The temporary file object lives until the end of this statement, so the file stays open
      // during the whole call.
      LoadGameDataFile(*OpenChunkFile(dataPath), contentBit, folder + "projectileStartPositions.xml");
      // Both link steps go over the tables gathered so far, not just this folder's records, and so
      // run again after each game data file.
      CollectBuildingUpgrades();
      CreateUnitUpgradeLinks();
    }

    const std::string languagePath = folder + LoadLanguage() + ".cff";
    // Read after the game data because a record replaced by this folder starts again with its
    // default texts.
    if (fs->FileExists(languagePath)) LoadLanguageFile(*OpenChunkFile(languagePath));

    const std::string baseValuesPath = folder + "GdBaseValues.xml";
    if (fs->FileExists(baseValuesPath)) ResWithPlace(baseValuesPath, -1, [&] { LoadBaseValues(baseValuesPath); });

    // Called for each folder with no existence test here, unlike the files above.
    ResWithPlace(folder + "AbilityParameters.xml", -1, [&] { LoadAbilityParameters(folder); });
  }
}

void CResMain::LoadGameDataFile(CCnkFileInput& file, uint8_t contentBit, const std::string& projectilePath) {
  auto byId = [](const auto& r) { return r.GetID(); };
  auto byBuildingType = [](const auto& r) { return r.GetBuildingType(); };
  auto byUnitId = [](const auto& r) { return r.GetID(); };

  // The second number is the chunk type, not the version byte inside a record: prefixes are read
  // from type 1 chunks below, yet their constructor expects version 7.
  LoadTable<CResAbility>(file, 9038, 1, m_abilities, byId);
  LoadTable<CResBuildingNPC>(file, 9007, 2, m_buildingsNPC, byBuildingType);
  LoadTable<CResBuildingRTS>(file, 9008, 4, m_buildingsRTS, byBuildingType);
  LoadTable<SResItemGenericGroup>(file, 9033, 1, m_itemGenericGroups, byId);
  LoadTable<CResHead>(file, 9013, 1, m_heads, byId);
  LoadTable<CResItemEquipment>(file, 9001, 4, m_itemEquipment, byId);
  LoadTable<CResItemGenericBase>(file, 9030, 4, m_itemGenericBases, byId, contentBit);
  LoadTable<CResItemGenericPrefix>(file, 9031, 1, m_itemGenericPrefixes, byId, contentBit);
  LoadTable<CResItemGenericSuffix>(file, 9032, 1, m_itemGenericSuffixes, byId, contentBit);
  LoadTable<CResItemMisc>(file, 9034, 1, m_itemMisc, byId);
  // Must follow the equipment table, because each set writes its id into the records of its
  // members.
  LoadItemSets(file);
  LoadTable<CResObject>(file, 9014, 2, m_objects, byId);
  if (CFsFileSystem::Instance()->FileExists(projectilePath)) {
    ResWithPlace(projectilePath, -1, [&] { LoadProjectileStartPositions(projectilePath); });
  }
  LoadTable<CResPlayerTemplate>(file, 9029, 1, m_playerTemplates, byId);
  ResForEachRecord(file, 9025, 1, [&](CBaseStreamInput& in) {
    SResQuest quest(in);
    // Tags are stored in upper case, which makes the lookups by tag ignore case. If two quests
    // share a tag, the one read last owns it.
    m_questTags[StringToUpper(quest.GetTag())] = quest.GetID();
    m_quests[quest.GetID()] = quest;
  });
  LoadTable<SResRace>(file, 9004, 1, m_races, byId);
  LoadTable<CResResource>(file, 9015, 2, m_resources, byId);
  LoadTable<CResSkill>(file, 9027, 2, m_skills, byId);
  LoadTable<CResSpell>(file, 9002, 2, m_spells, byId);
  LoadTable<SResUIDetailView>(file, 9026, 1, m_uiDetailViews, byId);
  LoadTable<CResUnitAvatar>(file, 9028, 2, m_unitsAvatar, byUnitId);
  LoadTable<CResUnitHero>(file, 9049, 1, m_unitsHero, byUnitId);
  LoadTable<CResUnitNPC>(file, 9005, 1, m_unitsNPC, byUnitId);
  ResForEachRecord(file, 9006, 1, [&](CBaseStreamInput& in) {
    CResUnitRTS unit(in);
    // Buildable units are kind 2 whatever the file says.
    unit.Assign(CResUnitID(unit.GetID(), CResUnitID::kKindRTS));
    m_unitsRTS[unit.GetID()] = unit;
  });
  // Needs the buildings loaded above. An upgrade whose building is unknown is still stored, but no
  // building lists it.
  ResForEachRecord(file, 9054, 1, [&](CBaseStreamInput& in) {
    CResUnitUpgrade upgrade(in);
    m_unitUpgrades[upgrade.GetID()] = upgrade;
    // Not checked for duplicates: a building kept from an earlier folder lists
    // an upgrade again when a later folder loads it again.
    const auto building = m_buildingsRTS.find(upgrade.GetBuildingType());
    if (building != m_buildingsRTS.end()) building->second.AddUnitUpgrade(upgrade.GetID());
  });
  ResForEachRecord(file, 9020, 1, [&](CBaseStreamInput& in) {
    const SResWeaponType type(in);
    // The id maps to itself, so the table serves to tell which weapon types exist.
    m_weaponTypes[type.GetID()] = type.GetID();
  });
  // Keyed by level, which XPTableGetMaxLevel relies on to find the highest entry.
  LoadTable<SResXPTableEntry>(file, 9012, 2, m_xpTable, [](const SResXPTableEntry& e) { return e.GetLevel(); });
}

void CResMain::LoadItemSets(CCnkFileInput& file) {
  ResForEachRecord(file, 9056, 1, [&](CBaseStreamInput& in) {
    CResItemSet set(in);
    m_itemSets[set.GetID()] = set;
    // Members are looked up in the whole equipment table, so a set may name items from an earlier
    // folder. An item named by several sets keeps the id of the last one read.
    for (uint32_t member : set.GetMembers()) {
      const auto item = m_itemEquipment.find(member);
      if (item == m_itemEquipment.end()) {
        BaseAssertMsg("ResMain", __LINE__, "", "CResMain::LoadItemSets: item not found (ItemSet: %u / Item: %u)",
                      set.GetID(), member);
        // A missing member is skipped after the report, and the set's other members are still
        // linked.
        continue;
      }
      item->second.SetSetID(set.GetID());
    }
  });
}

void CResMain::CollectBuildingUpgrades() {
  // Never cleared: the first copy of an upgrade id stays for the whole run.
  for (const auto& [id, building] : m_buildingsRTS) {
    // Unlike the assignment in LoadTable, emplace leaves an existing entry alone. The table holds
    // copies, so later changes to a building's own upgrade do not reach it.
    for (const CResBuildingUpgrade& upgrade : building.GetUpgrades()) m_buildingUpgrades.emplace(upgrade.GetID(), upgrade);
  }
}

void CResMain::CreateUnitUpgradeLinks() {
  // Each buildable unit has exactly two alternative upgrades, each the
  // other's partner.
  std::map<uint32_t, std::vector<uint16_t>> byUnit;
  // Groups upgrade ids by unit: upgrades 5 and 8 of unit 40 give the entry 40 with both ids, after
  // which 5 gets condition 8 and 8 gets condition 5.
  for (const auto& [id, upgrade] : m_unitUpgrades) byUnit[upgrade.GetUnitID()].push_back(id);
  for (const auto& [unit, ids] : byUnit) {
    // A unit with one upgrade, or more than two, has no clear partner, so it is reported and its
    // links are left as they were.
    if (ids.size() != 2) {
      BaseAssertMsg("ResMain", __LINE__, "", "CResMain::CreateUnitUpgradeLinks: no valid pair for unit (UnitRTS: %u)",
                    unit);
      continue;
    }
    // Both ids came from this same table, so operator[] finds existing entries and adds none.
    m_unitUpgrades[ids[0]].SetConditionID(ids[1]);
    m_unitUpgrades[ids[1]].SetConditionID(ids[0]);
  }
}

// --- getters ---------------------------------------------------------------------

namespace {

// The record of the key, or the failed-assertion report with `message` (the
// text up to the id). Only a debugger's Ignore comes back from the report; the
// caller then gets an empty record.
template <class Table>
const typename Table::mapped_type& GetOrReport(const Table& table, typename Table::key_type key,
                                               const char* message) {
  const auto it = table.find(key);
  if (it != table.end()) return it->second;
  // The callers' messages end just before the number, and the format adds it with the closing
  // bracket: AbilityGet(17) reports "CResMain::AbilityGet: illegal request (Ability: 17)".
  BaseAssertMsg("ResMain", __LINE__, "", "%s%u)", message, static_cast<unsigned>(key));
  // Static because a reference to it is returned; a local record would be gone by then. Each table
  // type has its own, so the record type needs a default constructor.
  static const typename Table::mapped_type empty{};
  return empty;
}

template <class Table>
const typename Table::mapped_type* FindOrNull(const Table& table, typename Table::key_type key) {
  // A miss is an ordinary answer here and is not reported. The pointer leads into the table
  // itself, so it must not outlive the entry.
  const auto it = table.find(key);
  return it == table.end() ? nullptr : &it->second;
}

}  // namespace

// Like the getters below, this returns a reference into the table, not a copy, so it holds as long
// as the entry does.
const CResAbility& CResMain::AbilityGet(uint32_t id) const {
  return GetOrReport(m_abilities, id, "CResMain::AbilityGet: illegal request (Ability: ");
}
const CResBuildingNPC& CResMain::BuildingGetNPC(uint16_t id) const {
  return GetOrReport(m_buildingsNPC, id, "CResMain::BuildingGetNPC: illegal request (Building: ");
}
const CResBuildingRTS& CResMain::BuildingGetRTS(uint16_t id) const {
  return GetOrReport(m_buildingsRTS, id, "CResMain::BuildingGetRTS: illegal request (Building: ");
}
const CResBuildingUpgrade& CResMain::BuildingUpgradeGet(uint16_t id) const {
  return GetOrReport(m_buildingUpgrades, id, "CResMain::BuildingUpgradeGet: illegal request (ID: ");
}
const CResHead& CResMain::HeadGet(uint32_t id) const {
  return GetOrReport(m_heads, id, "CResMain::HeadGet: illegal request (Item: ");
}
const CResItemEquipment& CResMain::ItemEquipmentGet(uint32_t id) const {
  return GetOrReport(m_itemEquipment, id, "CResMain::ItemEquipmentGet: illegal request (Item: ");
}
const CResItemGenericBase& CResMain::ItemGenericBaseGet(uint32_t id) const {
  return GetOrReport(m_itemGenericBases, id, "CResMain::ItemGenericBaseGet: illegal request (Item: ");
}
const SResItemGenericGroup& CResMain::ItemGenericGroupGet(uint32_t id) const {
  return GetOrReport(m_itemGenericGroups, id, "CResMain::ItemGenericGroupGet: illegal request (Item: ");
}
const CResItemGenericPrefix& CResMain::ItemGenericPrefixGet(uint32_t id) const {
  return GetOrReport(m_itemGenericPrefixes, id, "CResMain::ItemGenericPrefixGet: illegal request (Item: ");
}
const CResItemGenericSuffix& CResMain::ItemGenericSuffixGet(uint32_t id) const {
  return GetOrReport(m_itemGenericSuffixes, id, "CResMain::ItemGenericSuffixGet: illegal request (Item: ");
}
const CResItemMisc& CResMain::ItemMiscGet(uint32_t id) const {
  return GetOrReport(m_itemMisc, id, "CResMain::ItemMiscGet: illegal request (Item: ");
}
const CResItemSet& CResMain::ItemSetGet(uint32_t id) const {
  return GetOrReport(m_itemSets, id, "CResMain::ItemSetGet: illegal request (Item: ");
}
const CResObject& CResMain::ObjectGet(uint32_t id) const {
  return GetOrReport(m_objects, id, "CResMain::ObjectGet: illegal request (Object: ");
}
const CResPlayerTemplate& CResMain::PlayerTemplateGet(uint32_t id) const {
  return GetOrReport(m_playerTemplates, id, "CResMain::PlayerTemplateGet: illegal request (PlayerTemplate: ");
}
const SResQuest& CResMain::QuestGet(uint32_t id) const {
  return GetOrReport(m_quests, id, "CResMain::QuestGet: illegal request (Quest: ");
}
// Works in two steps, tag to id and then id to record, each with its own report. The tag needs the
// same upper-case conversion as in loading, or mixed-case tags would miss.
const SResQuest& CResMain::QuestGet(const std::string& tag) const {
  const std::string key = StringToUpper(tag);
  const auto it = m_questTags.find(key);
  if (it == m_questTags.end()) {
    BaseAssertMsg("ResMain", __LINE__, "", "CResMain::QuestGet:[Tag] illegal request (QuestTag: %s)", key.c_str());
    static const SResQuest empty{};
    return empty;
  }
  return GetOrReport(m_quests, it->second, "CResMain::QuestGet:[Tag] illegal request (Quest: ");
}
const SResRace& CResMain::RaceGet(uint8_t id) const {
  return GetOrReport(m_races, id, "CResMain::RaceGet: illegal request (Race: ");
}
const CResResource& CResMain::ResourceGet(uint32_t id) const {
  return GetOrReport(m_resources, id, "CResMain::ResourceGet: illegal request (Object: ");
}
const CResSkill& CResMain::SkillGet(uint32_t id) const {
  return GetOrReport(m_skills, id, "CResMain::SkillGet: illegal request (Skill: ");
}
const CResSpell& CResMain::SpellGet(uint32_t id) const {
  return GetOrReport(m_spells, id, "CResMain::SpellGet: illegal request (Spell: ");
}
const SResUIDetailView& CResMain::UIDetailViewGet(uint32_t id) const {
  return GetOrReport(m_uiDetailViews, id, "CResMain::UIDetailViewGet: illegal unit request (UIDetailView: ");
}
const CResUnitAvatar& CResMain::UnitGetAvatar(uint32_t id) const {
  return GetOrReport(m_unitsAvatar, id, "CResMain::UnitGetAvatar: illegal unit request (Unit: ");
}
const CResUnitHero& CResMain::UnitGetHero(uint32_t id) const {
  return GetOrReport(m_unitsHero, id, "CResMain::UnitGetHero: illegal unit request (Unit: ");
}
const CResUnitNPC& CResMain::UnitGetNPC(uint32_t id) const {
  return GetOrReport(m_unitsNPC, id, "CResMain::UnitGetNPC: illegal unit request (Unit: ");
}
const CResUnitRTS& CResMain::UnitGetRTS(uint32_t id) const {
  return GetOrReport(m_unitsRTS, id, "CResMain::UnitGetRTS: illegal unit request (Unit: ");
}
const CResUnitUpgrade& CResMain::UnitUpgradeGet(uint16_t id) const {
  return GetOrReport(m_unitUpgrades, id, "CResMain::UnitUpgradeGet: illegal unit request (Upgrade: ");
}
// Returns the id that was asked for when it exists; the fallback for an unknown one is 0.
const uint16_t& CResMain::WeaponTypeGet(uint16_t id) const {
  return GetOrReport(m_weaponTypes, id, "CResMain::WeaponTypeGet: illegal request (WeaponType: ");
}
const SResXPTableEntry& CResMain::XPTableGet(uint16_t level) const {
  return GetOrReport(m_xpTable, level, "CResMain::XPTableGet: illegal request (XPTable: ");
}

const SResXPTableEntry& CResMain::XPTableGetMaxLevel() const {
  // An empty table has no last element, and rbegin must not be dereferenced then.
  if (m_xpTable.empty()) {
    BaseAssertMsg("ResMain", __LINE__, "", "%s", "CResMain::XPTableGetMaxLevel: size == 0");
    static const SResXPTableEntry empty{};
    return empty;
  }
  // The keys are ordered, so the last entry has the highest level, even if there are gaps between
  // levels.
  return m_xpTable.rbegin()->second;
}

// Gives a plain false for an unknown tag, so callers can test a tag without setting off the report
// in QuestGet.
bool CResMain::QuestExists(const std::string& tag) const {
  const auto it = m_questTags.find(StringToUpper(tag));
  return it != m_questTags.end() && m_quests.count(it->second) != 0;
}

// --- queries ---------------------------------------------------------------------

uint32_t CResMain::SkillFindBySpell(uint32_t spellId) const {
  // Searches the skills one by one; if several hold the spell, the first in table order wins. 0
  // means none does.
  for (const auto& [id, skill] : m_skills) {
    if (skill.GetSpellManager().HasSpell(spellId)) return id;
  }
  return 0;
}

// Returns copies of the direct children, found by a scan of the whole table; grandchildren are not
// included. The result is empty if no quest names this parent.
std::vector<SResQuest> CResMain::QuestGetChildren(uint32_t questId) const {
  std::vector<SResQuest> children;
  for (const auto& [id, quest] : m_quests) {
    if (quest.GetParentID() == questId) children.push_back(quest);
  }
  return children;
}

// --- the published record lookup -------------------------------------------------------

const CResItemEquipment* CResMain::FindItemEquipment(uint32_t id) const { return FindOrNull(m_itemEquipment, id); }
// Null for an unknown id, where ItemMiscGet would report it.
const CResItemMisc* CResMain::FindItemMisc(uint32_t id) const { return FindOrNull(m_itemMisc, id); }
const CResItemGenericBase* CResMain::FindItemGenericBase(uint32_t id) const {
  return FindOrNull(m_itemGenericBases, id);
}
const CResItemGenericPrefix* CResMain::FindItemGenericPrefix(uint32_t id) const {
  return FindOrNull(m_itemGenericPrefixes, id);
}
const CResItemGenericSuffix* CResMain::FindItemGenericSuffix(uint32_t id) const {
  return FindOrNull(m_itemGenericSuffixes, id);
}
// Looks up by id alone; a tag must go through QuestGet or QuestExists, which convert its case.
const SResQuest* CResMain::FindQuest(uint32_t id) const { return FindOrNull(m_quests, id); }
