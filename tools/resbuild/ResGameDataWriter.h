#pragma once
// Writes whole game-data files for test fixtures and the dev game folder: "GameData.cff" with one
// chunk per record table, and the language file with the texts of records and
// the tag-keyed string tables. Built on the content builder's record writers
// and the independent chunk writer, never on the engine's readers. A data root
// is then laid out with a line or two:
//
//   resbuild::GameData base;
//   base.spells.push_back({.id = 7});
//   tmp.WriteFile("base/data/GameData.cff", resbuild::GameDataFile(base));

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "resbuild/ResContentBuilder.h"

namespace resbuild {

// A chunk written as given after the tables: wrong types, damaged bodies.
struct RawChunk {
  uint16_t id = 0;
  uint16_t type = 0;
  std::string body;
  uint16_t subId = 0;
};

// Each non-empty table becomes one chunk of its id and type, sub-id 0.
struct GameData {
  std::vector<Ability> abilities;                  // 9038, type 1
  std::vector<BuildingNPC> buildingsNPC;           // 9007, type 2
  std::vector<BuildingRTS> buildingsRTS;           // 9008, type 4
  std::vector<ItemGenericGroup> genericGroups;     // 9033, type 1
  std::vector<Head> heads;                         // 9013, type 1
  std::vector<ItemEquipment> equipment;            // 9001, type 4
  std::vector<ItemGenericBase> genericBases;       // 9030, type 4
  std::vector<ItemGenericPrefix> genericPrefixes;  // 9031, type 1
  std::vector<ItemGenericSuffix> genericSuffixes;  // 9032, type 1
  std::vector<ItemMisc> miscItems;                 // 9034, type 1
  std::vector<ItemSet> itemSets;                   // 9056, type 1
  std::vector<Object> objects;                     // 9014, type 2
  std::vector<PlayerTemplate> playerTemplates;     // 9029, type 1
  std::vector<Quest> quests;                       // 9025, type 1
  std::vector<Race> races;                         // 9004, type 1
  std::vector<Resource> resources;                 // 9015, type 2
  std::vector<Skill> skills;                       // 9027, type 2
  std::vector<Spell> spells;                       // 9002, type 2
  std::vector<UIDetailView> detailViews;           // 9026, type 1
  std::vector<UnitAvatar> avatars;                 // 9028, type 2
  std::vector<UnitHero> heroes;                    // 9049, type 1
  std::vector<UnitNPC> unitsNPC;                   // 9005, type 1
  std::vector<UnitRTS> unitsRTS;                   // 9006, type 1
  std::vector<UnitUpgrade> unitUpgrades;           // 9054, type 1
  std::vector<WeaponType> weaponTypes;             // 9020, type 1
  std::vector<XPTableEntry> xpTable;               // 9012, type 2
  std::vector<RawChunk> rawChunks;
  bool compress = false;  // deflate every chunk
};

// Language-file entries. The standard entry is stored description first.
struct LocaEntry {
  uint32_t id = 0;
  std::u16string name;
  std::u16string description;
};
struct LocaSkill {
  uint32_t id = 0;
  std::u16string name;
  std::u16string description;
  std::u16string itemType;
};
struct LocaQuest {
  uint32_t id = 0;
  std::array<std::u16string, 3> texts;
};
struct LocaGenericBase {
  uint32_t id = 0;
  uint8_t firstClass = 0;
  uint8_t secondClass = 0;
  std::u16string text;
};
struct LocaGenericPrefix {
  uint32_t id = 0;
  uint8_t firstKey = 0;
  uint8_t secondKey = 0;
  uint8_t value = 0;
  std::u16string text;
};
// A string-table entry; with a version other than 1 only the version byte is written.
struct LocaString {
  uint8_t version = 1;
  std::string tag;
  std::u16string text;
};

struct LanguageFile {
  std::vector<LocaEntry> abilities;                // 9018
  std::vector<LocaEntry> buildingsNPC;             // 9035
  std::vector<LocaEntry> buildingsRTS;             // 9036
  std::vector<LocaEntry> buildingUpgrades;         // 9037
  std::vector<LocaString> dialogStrings;           // 9050
  std::vector<LocaEntry> equipment;                // 9039
  std::vector<LocaGenericBase> genericBases;       // 9051
  std::vector<LocaGenericPrefix> genericPrefixes;  // 9052
  std::vector<LocaEntry> genericSuffixes;          // 9053
  std::vector<LocaEntry> miscItems;                // 9040
  std::vector<LocaEntry> itemSets;                 // 9057
  std::vector<LocaEntry> objects;                  // 9041
  std::vector<LocaQuest> quests;                   // 9048
  std::vector<LocaEntry> resources;                // 9042
  std::vector<LocaSkill> skills;                   // 9043, type 2
  std::vector<LocaEntry> spells;                   // 9044
  std::vector<LocaEntry> heroes;                   // 9045
  std::vector<LocaEntry> unitsNPC;                 // 9046
  std::vector<LocaEntry> unitsRTS;                 // 9047
  std::vector<LocaEntry> unitUpgrades;             // 9055
  std::vector<LocaString> uiStrings;               // 9003
  std::vector<RawChunk> rawChunks;
  bool compress = false;
};

void Write(CBaseStreamOutput& out, const LocaEntry& r);
void Write(CBaseStreamOutput& out, const LocaSkill& r);
void Write(CBaseStreamOutput& out, const LocaQuest& r);
void Write(CBaseStreamOutput& out, const LocaGenericBase& r);
void Write(CBaseStreamOutput& out, const LocaGenericPrefix& r);
void Write(CBaseStreamOutput& out, const LocaString& r);

// The whole chunk-file image.
std::string GameDataFile(const GameData& data);
std::string LanguageFileBytes(const LanguageFile& file);

// Where a data root keeps its files: "base" -> "base/data/<name>".
inline std::string DataFile(const std::string& root, const std::string& name) { return root + "/data/" + name; }

}  // namespace resbuild
