/*
 * Reads building, building upgrade and unit upgrade records from builder bytes and checks what
 * they give back. Filler functions make the records and ExpectBase checks the part that both
 * building kinds share, so the fillers and the checks must change together. Further tests cover
 * the error texts for unknown versions, the locator lists grouped by kind, and the fixed tables
 * that map factions to type ids. The last test covers what a building answers when its model has
 * no locators, and reads the warnings back from the logger's history.
 */
#include <gtest/gtest.h>

#include <memory>

#include "base/DbgLogger.h"
#include "base/FsFileSystem.h"
#include "res/ResBuildingNPC.h"
#include "res/ResBuildingRTS.h"
#include "res/ResBuildingBase.h"
#include "res/ResFactionTables.h"
#include "res/ResUnitUpgrade.h"
#include "ResTestUtil.h"
#include "content/TempFolder.h"

using namespace resbuild;

namespace {

// ExpectBase repeats these values; only the building type varies, so that the same filler serves
// both the NPC and the RTS record.
BuildingBase FilledBase(uint16_t type) {
  BuildingBase b;
  b.buildingType = type;
  b.race = 3;
  b.health = 800;
  b.ac = 12;
  b.value = 9;
  b.detailViewId = 44;
  b.healthBarWidth = 6.5f;
  b.selectionRing = 8.0f;
  b.nameFlags = 1;
  b.texts = {"a", "b", "c", "d"};
  b.spells.spells = {{5, 1.0f, 1}};
  b.models = {{0, 1, 0, "hut", ""}};
  b.abilities = {21};
  return b;
}

// Only the id varies, so upgrades in one list are told apart by it alone. The building type 2 is
// listed twice on purpose, to check that duplicates collapse.
BuildingUpgrade Upgrade(uint16_t id) {
  BuildingUpgrade u;
  u.id = id;
  u.healthBonus = 100;
  u.acBonus = 2;
  u.upgradeTime = 30000;
  u.unitSlots = 15;
  u.buttonRow = 2;
  u.buttonColumn = 3;
  u.texts = {"up_icon", "t2", "t3"};
  u.abilities = {8};
  u.requirements = {{1}, {2, 2}};
  u.costs = {{1, 100}};
  u.models = {{0, 1, 0, "hut_up", ""}};
  u.models2 = {{0, 2, 1, "hut_up2", ""}};
  u.spells.spells = {{6, 2.0f, 1}};
  return u;
}

// The version 6 is the builder's default, as the filler does not set it. Health and armour class
// are filled with whole numbers and given back as floats.
void ExpectBase(const CResBuildingBase& b, uint16_t type) {
  EXPECT_EQ(b.GetVersion(), 6);
  EXPECT_EQ(b.GetBuildingType(), type);
  EXPECT_EQ(b.GetRace(), 3);
  EXPECT_EQ(b.GetHealth(), 800.0f);
  EXPECT_EQ(b.GetAC(), 12.0f);
  EXPECT_EQ(b.GetValue(), 9);
  EXPECT_EQ(b.GetDetailViewID(), 44u);
  EXPECT_EQ(b.GetHealthBarWidth(), 6.5f);
  EXPECT_EQ(b.GetSelectionRing(), 8.0f);
  EXPECT_EQ(b.GetNameFlags(), 1);
  // Joining the four texts checks their order as well as their content with one comparison.
  EXPECT_EQ(b.GetText1() + b.GetText2() + b.GetText3() + b.GetText4(), "abcd");
  EXPECT_TRUE(b.GetSpellManager().HasSpell(5));
  EXPECT_EQ(b.GetModels().GetMainName(), "hut");
  EXPECT_EQ(b.GetAbilities(), (std::vector<uint32_t>{21}));
}

}  // namespace

TEST(CResBuilding, EveryRecordReadsWhatTheBuilderWrote) {
  BuildingNPC npc;
  npc.base = FilledBase(0x40);
  const CResBuildingNPC n = ReadAll<CResBuildingNPC>(Bytes(npc));
  ExpectBase(n, 0x40);
  // Every shortened form of the record must be refused, so a cut file cannot give a half-filled
  // building.
  ExpectEveryPrefixFails<CResBuildingNPC>(Bytes(npc));

  BuildingRTS rts;
  rts.base = FilledBase(0x83);
  rts.fraction = 1;
  rts.parameter = 1234;
  rts.buttonRow = 1;
  rts.buttonColumn = 2;
  rts.unitSlots = 10;
  rts.icon = "hq_icon";
  // With three upgrades in a row, the reader must consume each one exactly to find the start of
  // the next.
  rts.upgrades = {Upgrade(7), Upgrade(8), Upgrade(9)};
  // The first list holds unit types and the second building types.
  rts.requirements = {{}, {0x76}};
  rts.costs = {{1, 200}, {5, 50}};
  rts.producibleUnits = {69, 70};
  const std::string bytes = Bytes(rts);
  const CResBuildingRTS r = ReadAll<CResBuildingRTS>(bytes);
  ExpectBase(r, 0x83);
  EXPECT_EQ(r.GetFraction(), 1u);
  EXPECT_EQ(r.GetParameter(), 1234u);
  EXPECT_EQ(r.GetButtonPlace(), std::make_pair(uint8_t(1), uint8_t(2)));
  EXPECT_EQ(r.GetProvidedUnitSlots(), 10);
  EXPECT_EQ(r.GetIcon(), "hq_icon");
  ASSERT_EQ(r.GetUpgrades().size(), 3u);
  EXPECT_TRUE(r.GetRequirements().RequiresBuildingType(0x76));
  EXPECT_EQ(r.GetCosts().size(), 2u);
  EXPECT_EQ(r.GetProducibleUnits(), (std::vector<uint32_t>{69, 70}));
  // Unit upgrades are not part of the building's own record; the list is empty until
  // AddUnitUpgrade links them, as below.
  EXPECT_TRUE(r.GetUnitUpgrades().empty());

  // The middle entry is checked, since it has neighbours on both sides.
  const CResBuildingUpgrade& u = r.GetUpgrades()[1];
  EXPECT_EQ(u.GetID(), 8);
  EXPECT_EQ(u.GetBuildingID(), 0x83);  // the owner's type
  EXPECT_EQ(u.GetHealthBonus(), 100);
  EXPECT_EQ(u.GetACBonus(), 2);
  EXPECT_EQ(u.GetUpgradeTime(), 30000u);
  EXPECT_EQ(u.GetProvidedUnitSlots(), 15);
  EXPECT_EQ(u.GetButtonPlace(), std::make_pair(uint8_t(2), uint8_t(3)));
  EXPECT_EQ(u.GetIcon(), "up_icon");
  EXPECT_EQ(u.GetText3(), "t3");
  EXPECT_EQ(u.GetAbilities(), (std::vector<uint32_t>{8}));
  // The stored list was {2, 2}.
  EXPECT_EQ(u.GetRequirements().GetBuildingTypes(), (std::vector<uint16_t>{2}));
  EXPECT_EQ(u.GetCosts()[0].Amount, 100);
  EXPECT_EQ(u.GetModels().GetMainName(), "hut_up");
  // The 2 matches the second value of the model entry, not a position: the list holds a single
  // model.
  EXPECT_EQ(u.GetModels2().GetName(2), "hut_up2");
  EXPECT_TRUE(u.GetSpellManager().HasSpell(6));

  EXPECT_TRUE(r.HasUpgrade(9));
  // An unknown id does not throw in either call, so a caller of FindBuildingUpgrade has to ask
  // HasUpgrade first or look for id 0.
  EXPECT_FALSE(r.HasUpgrade(10));
  EXPECT_EQ(r.FindBuildingUpgrade(9).GetID(), 9);
  EXPECT_EQ(r.FindBuildingUpgrade(10).GetID(), 0);  // an empty record
  // The link is added to a copy, as the building that was read is const.
  CResBuildingRTS linked = r;
  linked.AddUnitUpgrade(300);
  EXPECT_EQ(linked.GetUnitUpgrades(), (std::vector<uint32_t>{300}));
  ExpectEveryPrefixFails<CResBuildingRTS>(bytes);

  UnitUpgrade uu;
  uu.id = 300;
  uu.buildingType = 0x83;
  uu.researchTime = 45000;
  uu.unitId = 69;
  uu.upgradedUnitId = 71;
  uu.buttonRow = 1;
  uu.buttonColumn = 5;
  uu.texts = {"uu_icon", "x", "y"};
  uu.requirements = {{69}, {}};
  uu.costs = {{1, 10}};
  // The alternative costs have another length than the plain ones, so the two lists cannot be
  // mistaken for each other.
  uu.costsAlternative = {{1, 5}, {4, 5}};
  const CResUnitUpgrade unitUpgrade = ReadAll<CResUnitUpgrade>(Bytes(uu));
  EXPECT_EQ(unitUpgrade.GetID(), 300);
  EXPECT_EQ(unitUpgrade.GetBuildingType(), 0x83);
  EXPECT_EQ(unitUpgrade.GetResearchTime(), 45000u);
  EXPECT_EQ(unitUpgrade.GetUnitID(), 69u);
  EXPECT_EQ(unitUpgrade.GetUpgradedUnitID(), 71u);
  EXPECT_EQ(unitUpgrade.GetButtonPlace(), std::make_pair(uint8_t(1), uint8_t(5)));
  EXPECT_EQ(unitUpgrade.GetIcon(), "uu_icon");
  EXPECT_TRUE(unitUpgrade.GetRequirements().RequiresUnitType(69));
  EXPECT_EQ(unitUpgrade.GetCosts().size(), 1u);
  EXPECT_EQ(unitUpgrade.GetCostsAlternative().size(), 2u);
  // The condition starts at 0 after reading and is set afterwards through SetConditionID.
  EXPECT_EQ(unitUpgrade.GetConditionID(), 0u);
  ExpectEveryPrefixFails<CResUnitUpgrade>(Bytes(uu));

  // A copy keeps every field and list after its original is gone.
  auto original = std::make_unique<CResUnitUpgrade>(unitUpgrade);
  // The condition and the texts are set after loading, so the copy has to carry them besides the
  // stored fields.
  original->SetConditionID(301);
  original->SetTexts(u"name", u"description");
  const CResUnitUpgrade copy(*original);
  // The original is destroyed before the checks, so the copy must own its strings and lists.
  original.reset();
  EXPECT_EQ(copy.GetName(), u"name");
  EXPECT_EQ(copy.GetDescription(), u"description");
  EXPECT_EQ(copy.GetID(), 300);
  EXPECT_EQ(copy.GetResearchTime(), 45000u);
  EXPECT_EQ(copy.GetUpgradedUnitID(), 71u);
  EXPECT_EQ(copy.GetButtonPlace(), std::make_pair(uint8_t(1), uint8_t(5)));
  EXPECT_EQ(copy.GetIcon(), "uu_icon");
  EXPECT_EQ(copy.GetText3(), "y");
  EXPECT_EQ(copy.GetRequirements().GetUnitTypes(), (std::vector<uint16_t>{69}));
  ASSERT_EQ(copy.GetCostsAlternative().size(), 2u);
  EXPECT_EQ(copy.GetCostsAlternative()[1].Amount, 5);
  EXPECT_EQ(copy.GetConditionID(), 301u);
}

// The error texts are compared in full, down to the trailing line break that the two upgrade
// classes add. Each step puts the outer version right before it breaks an inner one, since the
// outer error would otherwise come first.
TEST(CResBuilding, WrongVersionsNameTheirClass) {
  BuildingNPC npc;
  npc.base.version = 5;
  ExpectReadError<CResBuildingNPC>(Bytes(npc), "CResBuildingBase::CResBuildingBase: unhandled version (Version: 5)");
  // With the base valid again, the reader gets as far as the version of the NPC part.
  npc.base.version = 6;
  npc.version = 2;
  ExpectReadError<CResBuildingNPC>(Bytes(npc), "CResBuildingNPC::CResBuildingNPC: unhandled version (Version: 2)");
  BuildingRTS rts;
  rts.version = 0;
  ExpectReadError<CResBuildingRTS>(Bytes(rts), "CResBuildingRTS::CResBuildingRTS: unhandled version (Version: 0)");
  rts.version = 1;
  rts.upgrades = {Upgrade(1)};
  // The building itself is valid here, and the error of the upgrade inside it comes through under
  // the upgrade's own class name.
  rts.upgrades[0].version = 2;
  ExpectReadError<CResBuildingRTS>(Bytes(rts),
                                   "CResBuildingUpgrade::CResBuildingUpgrade: wrong file version! (Version: 2)\n");
  UnitUpgrade uu;
  uu.version = 3;
  ExpectReadError<CResUnitUpgrade>(Bytes(uu), "CResUnitUpgrade::CResUnitUpgrade: wrong file version! (Version: 3)\n");
}

TEST(CResBuilding, LocatorListsByKind) {
  LocatorList list;
  // This field holds a value that must not affect the result.
  list.skipped = 0xFFFFFFFF;
  // Twelve floats make a transform: nine for the rotation, here the identity, then the translation
  // (5, 0, 7).
  std::array<float, 12> moved = {1, 0, 0, 0, 1, 0, 0, 0, 1, 5, 0, 7};
  // A quarter turn about the second axis, moved by (2, 3, 4).
  std::array<float, 12> turned = {0, 0, 1, 0, 1, 0, -1, 0, 0, 2, 3, 4};
  // The second value is the kind that becomes the map key. Kind 4 comes twice, and its transforms
  // must stay in stored order.
  list.locators = {{moved, 4}, {turned, 4}, {moved, 1}};
  const std::string bytes = Bytes(list);
  CResBuildingBase::LocatorMap locators;
  {
    CBaseMemoryStreamInput in(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
    CResBuildingBase::ReadLocatorList(in, locators);
    // A good list is consumed to its last byte, so whatever follows in a stream starts at the
    // right place.
    EXPECT_TRUE(in.IsEof());
  }
  ASSERT_EQ(locators.size(), 2u);
  EXPECT_EQ(locators[4], (std::vector<CResBuildingBase::Transform>{moved, turned}));
  EXPECT_EQ(locators[1], (std::vector<CResBuildingBase::Transform>{moved}));

  // Another format reads nothing further.
  list.formatVersion = 1;
  // The extra bytes would give the reader something to misread if it went on past the unknown
  // format. No error is thrown; the map just stays empty.
  const std::string old = Bytes(list) + std::string(52, '\x01');
  CResBuildingBase::LocatorMap none;
  CBaseMemoryStreamInput in(old.data(), static_cast<uint32_t>(old.size()), false);
  CResBuildingBase::ReadLocatorList(in, none);
  EXPECT_TRUE(none.empty());

  // A count that does not fit the entry is refused before anything is read.
  list.formatVersion = 2;
  const std::string full = Bytes(list);
  CResBuildingBase::LocatorMap partial;
  // The stream ends 4 bytes early, so the last locator is incomplete.
  CBaseMemoryStreamInput cut(full.data(), static_cast<uint32_t>(full.size() - 4), false);
  EXPECT_THROW(CResBuildingBase::ReadLocatorList(cut, partial), CBaseStreamException);
  // The two complete locators are not kept either, so a caller never sees part of a list.
  EXPECT_TRUE(partial.empty());
}

TEST(ResFactionTables, RolesKindsAndWorkers) {
  EXPECT_EQ(GetFactionTypeId09(7), 0xbd);
  // A faction without an entry gives 0 instead of an error, and so do 0 and 10 here.
  EXPECT_EQ(GetFactionTypeId09(4), 0);
  EXPECT_EQ(GetFactionTypeId09(10), 0);
  EXPECT_EQ(GetFactionTypeId09(0), 0);
  EXPECT_EQ(GetFactionTypeId02(9), 0xd3);
  // Faction 9 has the same type id in this table as in the one before, so a type id does not name
  // a single role.
  EXPECT_EQ(GetFactionTypeId08(9), 0xd3);
  EXPECT_EQ(GetFactionTypeId05(8), 0xc8);
  EXPECT_EQ(GetFactionTypeId05(9), 0xc8);
  EXPECT_EQ(GetFactionTypeId14(9), 0);
  EXPECT_EQ(GetFactionTypeIdForRole(15, 1), 0);
  // The type sets of the computer player are the role-8 and role-14 buildings.
  for (uint32_t faction : {1, 2, 3, 8, 9}) {
    // The id comes from the role table itself, so a change to one side without the other fails
    // here.
    EXPECT_TRUE(CResBuildingBase::IsTypeSetA(GetFactionTypeId08(faction)));
    EXPECT_FALSE(CResBuildingBase::IsTypeSetB(GetFactionTypeId08(faction)));
  }
  for (uint32_t faction : {1, 2, 3, 5, 6, 8}) EXPECT_TRUE(CResBuildingBase::IsTypeSetB(GetFactionTypeId14(faction)));
  EXPECT_TRUE(CResBuildingBase::IsTypeSetA(185));
  EXPECT_FALSE(CResBuildingBase::IsTypeSetA(0));

  // Kinds are 1, 4 and 5, and 0 stands for a type that has none, such as 0x83.
  EXPECT_EQ(ClassifyFactionTypeId(0x73, 1), 1u);
  EXPECT_EQ(ClassifyFactionTypeId(0x74, 1), 4u);
  EXPECT_EQ(ClassifyFactionTypeId(0x76, 1), 5u);
  EXPECT_EQ(ClassifyFactionTypeId(0x83, 1), 0u);
  // The way back from kind to type id, for faction 2.
  EXPECT_EQ(GetFactionTypeIdByKind(1, 2), 0x95);
  EXPECT_EQ(GetFactionTypeIdByKind(4, 2), 0x96);
  EXPECT_EQ(GetFactionTypeIdByKind(5, 2), 0x98);
  // Kind 2 has no type in any of these factions.
  for (uint32_t faction = 0; faction <= 10; ++faction) EXPECT_EQ(GetFactionTypeIdByKind(2, faction), 0);

  // The index is the faction number; 0 marks factions without a worker unit.
  const uint32_t workers[] = {0, 69, 83, 82, 0, 125, 126, 0, 158, 188, 0};
  for (uint32_t faction = 0; faction <= 10; ++faction) EXPECT_EQ(GetFactionWorkerUnitId(faction), workers[faction]);
}

TEST(CResBuilding, MissingLocatorsGiveIdentityAndEmptyListsWithAWarning) {
  CTestTempFolder tmp(true);
  // The working folder is a fresh temporary one, so the model named below cannot be found by a
  // relative path.
  CTestWorkingFolder cwd(tmp.Path());
  BuildingNPC npc;
  npc.base = FilledBase(0x40);
  npc.base.models = {{0, 1, 0, "no_such_model", ""}};
  const CResBuildingNPC building = ReadAll<CResBuildingNPC>(Bytes(npc));
  // Reading the record may log as well; clearing here makes the history start with the locator
  // calls.
  CDbgLogger::Instance()->ClearHistory();

  // A single position falls back to the identity transform, without a warning, as the count of 0
  // below shows.
  EXPECT_EQ(building.GetSpawnPosition(), CResBuildingBase::kIdentity);
  EXPECT_EQ(building.GetRallyPoint(), CResBuildingBase::kIdentity);
  EXPECT_EQ(building.GetLocator10(), CResBuildingBase::kIdentity);
  // The general query by kind is silent too; only the named list queries after the count check
  // warn.
  EXPECT_TRUE(building.GetLocators(4).empty());
  EXPECT_EQ(CDbgLogger::Instance()->GetHistoryCount(), 0u);
  EXPECT_TRUE(building.GetWorkPositions().empty());
  EXPECT_TRUE(building.GetWorkPositions().empty());  // reported at every call
  EXPECT_TRUE(building.GetAttackPositionsRanged().empty());
  EXPECT_TRUE(building.GetFlamePositions().empty());
  // The building type is printed in decimal: 0x40 is 64.
  const std::vector<std::string> expected = {
      "[WARN][Res]: CResBuildingBase::GetWorkPositions: locator not found (BuildingType: 64)",
      "[WARN][Res]: CResBuildingBase::GetWorkPositions: locator not found (BuildingType: 64)",
      "[WARN][Res]: CResBuildingBase::GetAttackPositionsRanged: locator not found (BuildingType: 64)",
      "[WARN][Res]: CResBuildingBase::GetFlamePositions: locator not found (BuildingType: 64)",
  };
  // Comparing whole lists shows a missing, extra or misplaced line at once.
  std::vector<std::string> lines;
  for (size_t i = 0; i < CDbgLogger::Instance()->GetHistoryCount(); ++i) {
    lines.push_back(CDbgLogger::Instance()->GetHistoryLine(i));
  }
  EXPECT_EQ(lines, expected);
  // Both singletons outlive a test, so they are destroyed here to keep the logged lines and the
  // file system's state from reaching the next one.
  CDbgLogger::Destroy();
  CFsFileSystem::Destroy();
}
