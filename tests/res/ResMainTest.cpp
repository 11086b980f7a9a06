/*
 * Checks that loading turns the chunks of GameData.cff into record tables, lets later roots
 * replace earlier records, links records to one another, and reports misses and damaged files.
 * Tests describe records with builder structs, write them under base, addon1, addon2 or mod, and
 * read them back through the getters of the single CResMain instance. A missing record or an
 * impossible link is a failed assertion, which the death tests expect, while a damaged file yields
 * an error text and leaves no instance. The last test needs no data and checks free helper
 * functions.
 */
#include <gtest/gtest.h>

#include "ResMainFixture.h"
#include "base/BaseMemoryStream.h"
#include "res/ResRecordLookup.h"
#include "support/ChunkWriter.h"

using namespace resbuild;

namespace {

Spell MakeSpell(uint32_t id, const std::string& name, std::vector<SpellParameter> parameters = {}) {
  Spell s;
  s.id = id;
  s.internalName = name;
  s.parameters = std::move(parameters);
  return s;
}

BuildingRTS MakeBuilding(uint16_t id, std::vector<BuildingUpgrade> upgrades = {}) {
  BuildingRTS b;
  b.base.buildingType = id;
  b.upgrades = std::move(upgrades);
  return b;
}

BuildingUpgrade MakeBuildingUpgrade(uint16_t id, uint32_t upgradeTime) {
  BuildingUpgrade u;
  u.id = id;
  u.upgradeTime = upgradeTime;
  return u;
}

// The unit decides which upgrades are paired while linking, the building whose list names the
// upgrade.
UnitUpgrade MakeUnitUpgrade(uint16_t id, uint32_t unit, uint16_t building) {
  UnitUpgrade u;
  u.id = id;
  u.unitId = unit;
  u.buildingType = building;
  return u;
}

}  // namespace

using ResMain = ResMainFixture;

// A root's language file is applied after its game data and before the next root. Spell 7 thus
// gets Fireball first and is then replaced by the addon1 record with default texts; spell 8 is not
// redefined and keeps Frost.
TEST_F(ResMain, LaterRootReplacesARecordWhole) {
  GameData base;
  base.spells = {MakeSpell(7, "old", {{3, 40, 3}}), MakeSpell(8, "kept")};
  WriteGameData("base", base);
  LanguageFile texts;
  texts.spells = {{7, u"Fireball", u"Burns."}, {8, u"Frost", u"Cools."}};
  WriteLanguage("base", texts);
  GameData addon;
  // It has no parameters while the base record has one, so a merge field by field would leave {3,
  // 40, 3} behind.
  addon.spells = {MakeSpell(7, "new")};
  WriteGameData("addon1", addon);

  const CResMain& db = Load();
  const CResSpell& replaced = db.SpellGet(7);
  EXPECT_EQ(replaced.GetInternalName(), "new");
  EXPECT_TRUE(replaced.GetParameters().empty()) << "nothing of the earlier record may survive";
  // The base language file came before the replacement; no later one names it.
  EXPECT_EQ(replaced.GetName(), u"no string");
  EXPECT_EQ(replaced.GetDescription(), u"no description");
  EXPECT_EQ(db.SpellGet(8).GetInternalName(), "kept");
  EXPECT_EQ(db.SpellGet(8).GetName(), u"Frost");
}

TEST_F(ResMain, ChunkOfAnotherTypeIsSkipped) {
  GameData base;
  base.buildingsRTS = {MakeBuilding(100)};
  base.buildingsRTS[0].icon = "base_icon";
  WriteGameData("base", base);
  GameData addon;
  // Same id as the base building but another icon, so a chunk read in spite of its type would
  // replace base_icon.
  BuildingRTS other = MakeBuilding(100);
  other.icon = "addon_icon";
  // Right id, type 2 instead of 4: counts as absent, the rest of the file loads.
  addon.rawChunks = {{9008, 2, ChunkBody(std::vector<BuildingRTS>{other})}};
  addon.spells = {MakeSpell(3, "addon spell")};
  WriteGameData("addon1", addon);

  const CResMain& db = Load();
  EXPECT_EQ(db.BuildingGetRTS(100).GetIcon(), "base_icon");
  EXPECT_EQ(db.GetBuildingRTSTable().size(), 1u);
  EXPECT_EQ(db.SpellGet(3).GetInternalName(), "addon spell");
}

// The stored kind 3 gives way to kKindRTS when the record loads into the RTS table. Id 12 is used
// by an RTS unit and an NPC at once, so an id names a unit only together with its kind.
TEST_F(ResMain, BuildableUnitsAreKind2WhateverTheFileHolds) {
  GameData base;
  UnitRTS unit;
  unit.base.id = 12;
  unit.base.kind = 3;
  base.unitsRTS = {unit};
  UnitNPC npc;
  npc.base.id = 12;
  base.unitsNPC = {npc};
  WriteGameData("base", base);

  const CResMain& db = Load();
  EXPECT_EQ(db.UnitGetRTS(12).GetKind(), uint32_t(CResUnitID::kKindRTS));
  EXPECT_EQ(db.UnitGetRTS(12).GetID(), 12u);
  EXPECT_EQ(db.UnitGetNPC(12).GetKind(), uint32_t(CResUnitID::kKindNPC));
  EXPECT_TRUE(db.UnitExistsRTS(12));
  EXPECT_FALSE(db.UnitExistsAvatar(12));
}

// The records carry different ids from 1 to 20, so a chunk that landed in the wrong table would
// show up as a miss.
TEST_F(ResMain, EveryTableLoadsFromItsChunk) {
  GameData d;
  d.abilities = {{.id = 1}};
  d.buildingsNPC = {BuildingNPC{.base = {.buildingType = 2}}};
  d.genericGroups = {{.id = 3, .weight = 9}};
  d.heads = {{.id = 4}};
  d.equipment = {{.id = 5}};
  d.genericBases = {{.id = 6}};
  d.genericPrefixes = {{.id = 7}};
  d.genericSuffixes = {{.id = 8}};
  d.miscItems = {{.id = 9}};
  // Member 5 is the equipment record above. Loading the set writes its id, 10, into that item, so
  // the item must exist by then.
  d.itemSets = {{.id = 10, .members = {5}}};
  d.objects = {{.id = 11}};
  d.playerTemplates = {{.id = 12}};
  d.quests = {{.id = 13, .tag = "Q_ONE"}};
  d.races = {{.id = 14}};
  d.resources = {{.id = 15}};
  d.skills = {{.id = 16}};
  d.detailViews = {{.id = 17}};
  d.avatars = {UnitAvatar{.base = {.id = 18, .kind = 4}}};
  d.heroes = {UnitHero{.base = {.id = 19, .kind = 3}}};
  d.weaponTypes = {{.id = 20}};
  // The levels are stored out of order: XPTableGetMaxLevel has to return level 2, not the last
  // entry of the file.
  d.xpTable = {{.level = 2, .experience = 500}, {.level = 1, .experience = 0}};
  d.compress = true;
  WriteGameData("base", d);

  const CResMain& db = Load();
  EXPECT_EQ(db.AbilityGet(1).GetID(), 1u);
  EXPECT_EQ(db.BuildingGetNPC(2).GetBuildingType(), 2u);
  EXPECT_EQ(db.ItemGenericGroupGet(3).GetWeight(), 9u);
  EXPECT_EQ(db.HeadGet(4).GetID(), 4u);
  EXPECT_EQ(db.ItemEquipmentGet(5).GetSetID(), 10u) << "an item set marks its members";
  EXPECT_EQ(db.ItemGenericBaseGet(6).GetContentBit(), 1u);
  EXPECT_EQ(db.ItemGenericPrefixGet(7).GetContentBit(), 1u);
  EXPECT_EQ(db.ItemGenericSuffixGet(8).GetContentBit(), 1u);
  EXPECT_EQ(db.ItemMiscGet(9).GetID(), 9u);
  EXPECT_EQ(db.ItemSetGet(10).GetID(), 10u);
  EXPECT_EQ(db.ObjectGet(11).GetID(), 11u);
  EXPECT_EQ(db.PlayerTemplateGet(12).GetID(), 12u);
  EXPECT_EQ(db.QuestGet(13).GetID(), 13u);
  // Quest tags are found without regard to case, here and in QuestExists below.
  EXPECT_EQ(db.QuestGet("q_One").GetID(), 13u);
  EXPECT_EQ(db.RaceGet(14).GetID(), 14u);
  EXPECT_EQ(db.ResourceGet(15).GetID(), 15u);
  EXPECT_EQ(db.SkillGet(16).GetID(), 16u);
  EXPECT_EQ(db.UIDetailViewGet(17).GetID(), 17u);
  EXPECT_EQ(db.UnitGetAvatar(18).GetID(), 18u);
  EXPECT_EQ(db.UnitGetHero(19).GetID(), 19u);
  // A weapon type comes back as a plain number, not as a record with a GetID.
  EXPECT_EQ(db.WeaponTypeGet(20), 20u);
  EXPECT_EQ(db.XPTableGet(1).GetExperience(), 0u);
  EXPECT_EQ(db.XPTableGetMaxLevel().GetLevel(), 2u);
  EXPECT_TRUE(db.QuestExists("Q_one"));
  EXPECT_FALSE(db.QuestExists("Q_TWO"));

  // The database is the record lookup of item slots and quests while it lives.
  EXPECT_EQ(ResFindItemEquipment(5), &db.ItemEquipmentGet(5));
  // Comparing addresses shows that the lookup hands out the database's own record and not a copy,
  // so such a pointer must not be used after Destroy.
  EXPECT_EQ(ResFindQuest(13), &db.QuestGet(13));
  // From here on db refers to a destroyed object, so just the registration is checked.
  CResMain::Destroy();
  EXPECT_EQ(CResRecordLookup::GetCurrent(), nullptr);
}

// A folder has its own bit: 1 for base, 4 for addon2, 8 for mod. Generic base 2 is defined in base
// and again in addon2 and ends with 4, not 1 + 4 = 5, because bits are not gathered over the
// roots.
TEST_F(ResMain, ContentBitIsThatOfTheFolderThatLastDefinedTheRecord) {
  GameData base;
  base.genericBases = {{.id = 1}, {.id = 2}};
  WriteGameData("base", base);
  GameData addon;
  addon.genericBases = {{.id = 2}};
  WriteGameData("addon2", addon);
  GameData mod;
  mod.genericSuffixes = {{.id = 5}};
  WriteGameData("mod", mod);

  const CResMain& db = Load();
  EXPECT_EQ(db.ItemGenericBaseGet(1).GetContentBit(), 1u);
  EXPECT_EQ(db.ItemGenericBaseGet(2).GetContentBit(), 4u);
  EXPECT_EQ(db.ItemGenericSuffixGet(5).GetContentBit(), 8u);
}

// Loading builds two kinds of links. Upgrades stored inside buildings are gathered into one table
// by upgrade id, and the two unit upgrades of a unit become a pair in which either one holds the
// other's id as its condition.
TEST_F(ResMain, BuildingUpgradesAreCollectedAndUnitUpgradesPaired) {
  GameData base;
  // Both buildings carry an upgrade 5. They are gathered by ascending building id and the first
  // copy stays, so the 1000 of building 10 wins over the 2000 of building 20, although 20 comes
  // first in the file.
  base.buildingsRTS = {MakeBuilding(20, {MakeBuildingUpgrade(5, 2000)}),
                       MakeBuilding(10, {MakeBuildingUpgrade(5, 1000), MakeBuildingUpgrade(6, 3000)})};
  // 30 and 31 share unit 7, and 40 and 41 share unit 8. Building 99 has no record, which hinders
  // neither the load nor the pairing.
  base.unitUpgrades = {MakeUnitUpgrade(31, 7, 10), MakeUnitUpgrade(30, 7, 10), MakeUnitUpgrade(40, 8, 99)};
  base.unitUpgrades.push_back(MakeUnitUpgrade(41, 8, 99));
  WriteGameData("base", base);
  GameData addon;
  // The building's upgrade 5 changes; the collected copy does not. Upgrade 30
  // loads again and is listed again (in file order), since building 10 was
  // not redefined.
  addon.buildingsRTS = {MakeBuilding(20, {MakeBuildingUpgrade(5, 9000)})};
  addon.unitUpgrades = {MakeUnitUpgrade(30, 7, 10)};
  WriteGameData("addon1", addon);

  const CResMain& db = Load();
  EXPECT_EQ(db.BuildingUpgradeGet(5).GetUpgradeTime(), 1000u) << "the lowest building id's copy stays";
  EXPECT_EQ(db.BuildingUpgradeGet(6).GetUpgradeTime(), 3000u);
  EXPECT_EQ(db.BuildingGetRTS(20).GetUpgrades().at(0).GetUpgradeTime(), 9000u);
  // 31 and 30 come from base, the second 30 from addon1. Duplicates are not filtered, so code that
  // walks this list can meet an id twice.
  EXPECT_EQ(db.BuildingGetRTS(10).GetUnitUpgrades(), (std::vector<uint32_t>{31, 30, 30}));
  EXPECT_TRUE(db.BuildingGetRTS(20).GetUnitUpgrades().empty());
  // The addon1 record has replaced upgrade 30 by now, and the pair must still point both ways.
  EXPECT_EQ(db.UnitUpgradeGet(30).GetConditionID(), 31u);
  EXPECT_EQ(db.UnitUpgradeGet(31).GetConditionID(), 30u);
  EXPECT_EQ(db.UnitUpgradeGet(40).GetConditionID(), 41u);
  EXPECT_TRUE(db.UnitUpgradeExists(41));
  EXPECT_FALSE(db.UnitUpgradeExists(42));
}

TEST_F(ResMain, QueriesOverTheTables) {
  GameData d;
  // Skill 4 is written first, but the lowest skill id wins, so spell 77 finds skill 2.
  Skill first{.id = 4};
  first.spells.spells = {{.spellId = 77, .enabled = 1}};
  Skill second{.id = 2};
  second.spells.spells = {{.spellId = 77, .enabled = 1}, {.spellId = 78, .enabled = 1}};
  d.skills = {first, second};
  // Quest 5 is stored before 3, yet the children of 1 come back as 3, 5. Quest 4 is a child of 3
  // and is left out, since grandchildren do not count.
  d.quests = {{.id = 1}, {.id = 5, .parent = 1}, {.id = 3, .parent = 1}, {.id = 4, .parent = 3}};
  WriteGameData("base", d);

  const CResMain& db = Load();
  EXPECT_EQ(db.SkillFindBySpell(77), 2u);
  EXPECT_EQ(db.SkillFindBySpell(78), 2u);
  // 0 stands for no match, so a caller has to test for it before using the result as a skill id.
  EXPECT_EQ(db.SkillFindBySpell(79), 0u);
  const std::vector<SResQuest> children = db.QuestGetChildren(1);
  // Stops the test here if the count is wrong, because the indexing below would run past a shorter
  // list.
  ASSERT_EQ(children.size(), 2u);
  EXPECT_EQ(children[0].GetID(), 3u);
  EXPECT_EQ(children[1].GetID(), 5u);
  EXPECT_TRUE(db.QuestGetChildren(5).empty());
}

// No file is written at all: missing data gives empty tables instead of a load error, and the
// existence tests answer false.
TEST_F(ResMain, WithoutDataTheDatabaseIsEmpty) {
  const CResMain& db = Load();
  EXPECT_TRUE(db.GetSkillTable().empty());
  EXPECT_FALSE(db.ResourceExists(1));
  EXPECT_FALSE(db.StringExistsUI("Anything"));
  EXPECT_EQ(CResMain::Instance(), &db) << "loaded once";
}

using ResMainDeathTest = ResMainFixture;

// A getter has no record to return for an unknown id, so code that is unsure of an id asks the
// matching Exists method first. EXPECT_DEATH runs its statement in a child process, which is why
// db stays usable from one check to the next.
TEST_F(ResMainDeathTest, AGetterMissIsAFailedAssertion) {
  GameData d;
  d.spells = {MakeSpell(1, "one")};
  d.quests = {{.id = 2, .tag = "Q_TWO"}};
  WriteGameData("base", d);
  const CResMain& db = Load();

  // The existence tests answer without a report.
  EXPECT_FALSE(db.UnitExistsNPC(99));
  EXPECT_FALSE(db.ItemSetExists(99));
  EXPECT_FALSE(db.XPTableExists(1));
  EXPECT_FALSE(db.StringExistsDialog("Nope"));

  EXPECT_DEATH(db.SpellGet(99), "CResMain::SpellGet: illegal request \\(Spell: 99\\)");
  EXPECT_DEATH(db.UnitGetNPC(5), "CResMain::UnitGetNPC: illegal unit request \\(Unit: 5\\)");
  // 65535 is the largest 16-bit building id and must appear in the message as it is.
  EXPECT_DEATH(db.BuildingGetRTS(65535), "CResMain::BuildingGetRTS: illegal request \\(Building: 65535\\)");
  // The quest tag is reported in upper case, whereas StringGetUI below reports its tag as it was
  // passed.
  EXPECT_DEATH(db.QuestGet("q_three"), "CResMain::QuestGet:\\[Tag\\] illegal request \\(QuestTag: Q_THREE\\)");
  EXPECT_DEATH(db.XPTableGetMaxLevel(), "CResMain::XPTableGetMaxLevel: size == 0");
  EXPECT_DEATH(db.StringGetUI("MissingTag"), "CResMain::StringGetUI: illegal request \\(Tag: MissingTag\\)");
}

// These files are well formed; the fault lies between records, so it shows while linking and ends
// the process instead of giving an error text.
TEST_F(ResMainDeathTest, DataErrorsFoundWhileLinkingAreFailedAssertions) {
  GameData sets;
  sets.equipment = {{.id = 5}};
  // Item 5 exists and item 6 does not, so the message has to name the second member.
  sets.itemSets = {{.id = 10, .members = {5, 6}}};
  WriteGameData("base", sets);
  EXPECT_DEATH(Load(), "CResMain::LoadItemSets: item not found \\(ItemSet: 10 / Item: 6\\)");

  GameData triple;
  // A pair has two upgrades, so three for unit 9 cannot be linked.
  triple.unitUpgrades = {MakeUnitUpgrade(1, 9, 0), MakeUnitUpgrade(2, 9, 0), MakeUnitUpgrade(3, 9, 0)};
  // Overwrites the file with the bad set, which would otherwise end the load first. The earlier
  // Load ran in a child process, so this process has no instance yet and the new file is read.
  WriteGameData("base", triple);
  EXPECT_DEATH(Load(), "CResMain::CreateUnitUpgradeLinks: no valid pair for unit \\(UnitRTS: 9\\)");
}

// --- damaged files ------------------------------------------------------------------

namespace {

// drop must not exceed the length: the unsigned difference would wrap around and substr would
// return the bytes uncut.
std::string Cut(const std::string& bytes, size_t drop) { return bytes.substr(0, bytes.size() - drop); }

}  // namespace

// A damaged file in any of the roots tried here ends the whole load, even with a good base file,
// and must leave neither an instance nor a record lookup behind, so that a later call can start
// over.
TEST_F(ResMain, DamagedFileEndsTheLoadNamingFileAndChunk) {
  GameData good;
  good.spells = {MakeSpell(1, "one")};
  good.skills = {{.id = 2}};
  // The body starts with a 4-byte record count. One case replaces it with 2 in front of the single
  // spell, so the reader runs out of bytes at the second record.
  const std::string spellBody = ChunkBody(good.spells);
  Spell oldSpell = MakeSpell(3, "v4");
  oldSpell.version = 4;

  // expected lists the parts that must occur in the error text. A file that is cut off or is no
  // chunk file fails before a chunk is being read, so those cases name no chunk.
  const struct {
    const char* name;
    std::string file;
    std::string root;
    std::string fileName;
    std::vector<std::string> expected;
  } cases[] = {
      {"record cut short", CTestChunkWriter().Add(9002, 0, 2, Cut(spellBody, 3)).Bytes(), "base", "GameData.cff",
       {"./base/data/GameData.cff", "chunk 9002"}},
      {"count larger than the records", CTestChunkWriter().Add(9002, 0, 2, CTestChunkWriter::U32(2) + spellBody.substr(4)).Bytes(),
       "base", "GameData.cff", {"./base/data/GameData.cff", "chunk 9002"}},
      {"file cut inside a chunk", Cut(GameDataFile(good), 5), "addon1", "GameData.cff",
       {"./addon1/data/GameData.cff", "Invalid file"}},
      {"not a chunk file", "garbage that is no chunk file", "base", "GameData.cff",
       {"./base/data/GameData.cff", "wrong magic"}},
      {"chunk that does not inflate",
       CTestChunkWriter().AddRaw(9027, 0, 1, 6, 2, 100, "broken").Bytes(), "base", "GameData.cff",
       {"./base/data/GameData.cff", "chunk 9027", "Error unzipping chunk"}},
      {"record of an unknown version", CTestChunkWriter().Add(9002, 0, 2, ChunkBody(std::vector<Spell>{oldSpell})).Bytes(),
       "base", "GameData.cff", {"chunk 9002", "CResSpell::CResSpell: unhandled version (Version: 4)"}},
      {"language entry cut short", CTestChunkWriter().Add(9003, 0, 1, CTestChunkWriter::U32(1) + "\x01").Bytes(), "mod",
       "english.cff", {"./mod/data/english.cff", "chunk 9003"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A folder per case keeps one damaged file out of the next case. The working folder is
    // declared after it and is therefore destroyed first.
    CTestTempFolder tmp;
    CTestWorkingFolder cwd(tmp.Path());
    // Cases that damage the base GameData.cff overwrite this file in the next step; the others
    // load it before they reach the damaged one.
    tmp.WriteFile(DataFile("base", "GameData.cff"), GameDataFile(good));
    tmp.WriteFile(DataFile(c.root, c.fileName), c.file);

    const std::string error = LoadError();
    for (const std::string& part : c.expected) EXPECT_NE(error.find(part), std::string::npos) << error;
    // Nothing of the load is left in use.
    EXPECT_FALSE(CResMain::HasInstance());
    EXPECT_EQ(CResRecordLookup::GetCurrent(), nullptr);

    // Once the file is mended, the next call loads.
    const bool isData = c.fileName == "GameData.cff";
    // The replacement must fit the file name: english.cff gets an empty language file,
    // GameData.cff the good records.
    tmp.WriteFile(DataFile(c.root, c.fileName), isData ? GameDataFile(good) : LanguageFileBytes({}));
    // An empty text means success. The check has to stop the test on failure, since the instance
    // is dereferenced next.
    ASSERT_EQ(LoadError(), "");
    EXPECT_EQ(CResMain::Instance()->SpellGet(1).GetInternalName(), "one");
    // The next case must start without an instance, or it would not read its damaged file.
    CResMain::Destroy();
  }
}

TEST(ResMainHelpers, LevelCurvesAndSizes) {
  // The first value belongs to level 1 and the second to level 30, 29 steps apart: level 15
  // between 0 and 29 gives 29 * 14 / 29 = 14. The curve may also fall, as from 300 to 10.
  EXPECT_EQ(LevelInterpolate(1, 10, 300), 10);
  EXPECT_EQ(LevelInterpolate(30, 10, 300), 300);
  EXPECT_EQ(LevelInterpolate(30, 7, 100), 100);
  EXPECT_EQ(LevelInterpolate(15, 0, 29), 14);
  EXPECT_EQ(LevelInterpolate(30, 300, 10), 10);

  // The first argument is the record level, the third the percentage reached at level 30. For
  // record level 10 and level 20 the factor is 1 - 0.6 * (20 - 10) / (30 - 10) = 0.7. That divisor
  // is 0 at record level 30, where the percentage itself is expected, as it is at 45.
  EXPECT_FLOAT_EQ(LevelScaleFactor(30, 1, 40), 0.4f);
  EXPECT_FLOAT_EQ(LevelScaleFactor(45, 99, 40), 0.4f);
  EXPECT_FLOAT_EQ(LevelScaleFactor(10, 10, 40), 1.0f);
  EXPECT_FLOAT_EQ(LevelScaleFactor(10, 30, 40), 0.4f);
  EXPECT_FLOAT_EQ(LevelScaleFactor(10, 20, 40), 0.7f);
  EXPECT_FLOAT_EQ(LevelScaleFactor(10, 5, 40), 1.15f) << "below the record level it rises above 1";

  // Classes 1 to 5 have their own radii; 0 and the out-of-range 6 both give 1.0.
  for (const auto& [sizeClass, radius] :
       std::vector<std::pair<uint32_t, float>>{{0, 1.0f}, {1, 0.6f}, {2, 1.2f}, {3, 1.6f}, {4, 2.4f}, {5, 4.0f}, {6, 1.0f}}) {
    EXPECT_FLOAT_EQ(SizeClassToRadius(sizeClass), radius) << sizeClass;
  }
}
