/*
 * Checks the lookups that turn units, buildings, items and plain values into display names,
 * colours and spell numbers. Values without a text or record are expected to give an empty string.
 * The plain tests call the functions directly, while those of the GUIEntityNames fixture need the
 * entities and records of a running session. The item slot test writes its own game data, loads it
 * into the shared CResMain instance and destroys that instance again, so the order of those steps
 * matters.
 */
#include "gui/GUIEntityTexts.h"

#include <gtest/gtest.h>

#include "GUISelectionTestGame.h"
#include "base/BaseMemoryStream.h"
#include "gd/aspect/GdAspectBuildingUpgrade.h"
#include "gui/GUILocalization.h"
#include "res/GtAttack.h"
#include "res/ResItemSlot.h"
#include "res/ResMain.h"
#include "res/ResUnitID.h"
#include "rpg/RPGData.h"
#include "support/PgTestGameFolder.h"
#include "support/RPGRecordWriter.h"
#include "content/ResGameDataWriter.h"

// The damage type checks sit on both ends of the range: 0 and 9 are outside, 8 is still inside.
TEST(GUIEntityTexts, ValuesOutsideTheTablesGiveNoText) {
  EXPECT_TRUE(GetDamageTypeName(0).empty());
  EXPECT_TRUE(GetDamageTypeName(9).empty());
  EXPECT_FALSE(GetDamageTypeName(8).empty());  // the missing-tag text at least
  EXPECT_TRUE(GetItemTypeName(11).empty());
  EXPECT_TRUE(GetResourceName(2).empty());
  EXPECT_TRUE(GetResourceName(3).empty());
}

TEST(GUIEntityTexts, WorkerCountColours) {
  struct SCase {
    uint32_t workers;
    uint32_t colour;
  };
  // The counts stand on both sides of the borders at 20, 40 and 60. 50 and 59 share a colour that
  // 40 does not have, so the colour changes once more between 40 and 50.
  const SCase cases[] = {{0, 0xFF00FF00},  {19, 0xFF00FF00}, {20, 0xFFFFFFFF}, {39, 0xFFFFFFFF},
                         {40, 0xFFFFFF00}, {50, 0xFFFF7800}, {59, 0xFFFF7800}, {60, 0xFFFF6400}};
  for (const SCase& c : cases) EXPECT_EQ(GetWorkerCountColour(c.workers), c.colour) << c.workers;
  // The answer is inverted: 1 means the id is absent from the set.
  EXPECT_EQ(IsNotInIdSet(3, {1, 2}), 1u);
  EXPECT_EQ(IsNotInIdSet(2, {1, 2}), 0u);
}

TEST(GUIEntityTexts, FirstRodAndProcSpellsOfAnAttackList) {
  // Three untouched attacks carry no spell, and the getters answer 0 for them.
  std::vector<CGtAttack> attacks(3);
  EXPECT_EQ(GetAttacksRodSpell(attacks), 0u);
  EXPECT_EQ(GetAttacksProcChance(attacks), 0u);
  attacks[1].RodSpell = 17;
  attacks[1].RodSpellPower = 2.5f;
  // A second rod spell that must lose to 17 of the attack before it. The proc values are searched
  // for separately and so come from this attack.
  attacks[2].RodSpell = 18;
  attacks[2].ProcSpell = 40;
  attacks[2].ProcChance = 25;
  attacks[2].ProcSpellPowerFactor = 1.5f;
  EXPECT_EQ(GetAttacksRodSpell(attacks), 17u);
  EXPECT_FLOAT_EQ(GetAttacksRodSpellPower(attacks), 2.5f);
  EXPECT_EQ(GetAttacksProcSpell(attacks), 40u);
  EXPECT_EQ(GetAttacksProcChance(attacks), 25u);
  EXPECT_FLOAT_EQ(GetAttacksProcSpellPower(attacks), 1.5f);
}

namespace {
class GUIEntityNames : public CGUISelectionTestGame {};
}  // namespace

TEST_F(GUIEntityNames, FiguresBuildingsAndObjectsTakeTheirRecordsLocalizedNames) {
  struct SCase {
    uint32_t id, kind;
    std::u16string name;
  };
  // A record is found by id and kind together: the warrior's id gives a name as an RTS unit, but
  // nothing as an NPC or under the unknown kind 7.
  const SCase units[] = {{gdtest::kUnitWarrior, CResUnitID::kKindRTS, u"Warrior"},
                         {gdtest::kUnitBeast, CResUnitID::kKindNPC, u"Beast"},
                         {gdtest::kUnitHero, CResUnitID::kKindHero, u"Hero"},
                         {gdtest::kUnitWarrior, CResUnitID::kKindNPC, u""},  // no such NPC record
                         {gdtest::kUnitWarrior, 7, u""}};
  for (const SCase& c : units) {
    SCOPED_TRACE(testing::Message() << c.id << "/" << c.kind);
    CTestFigure* f = Own();
    f->SetUnit(c.id, c.kind);
    EXPECT_EQ(GetEntityDisplayName(f, human), c.name);
    // The same name must come out with no entity at hand. The null is the role-playing data, which
    // these kinds do without.
    EXPECT_EQ(GetUnitDisplayName(CResUnitID(c.id, c.kind), nullptr), c.name);
  }
  EXPECT_EQ(GetEntityDisplayName(Object(), human), u"Prop");
  EXPECT_EQ(GetEntityDisplayName(Deposit(), human), u"");  // a deposit is no plain object
  EXPECT_EQ(GetEntityDisplayName(nullptr, human), u"");
  EXPECT_EQ(GetEntityDisplayName(human, human), u"");

  // The tower is named without a player being passed.
  CGdBuilding* tower = CGdBuilding::Create(CGeoVector3{20, 0, 40}, 0.0f, gdtest::kNpcBuilding, true, 1, 0, true, 0);
  ASSERT_NE(tower, nullptr);
  EXPECT_EQ(GetEntityDisplayName(tower, nullptr), u"Tower");
}

TEST_F(GUIEntityNames, AFinishedUpgradeRenamesTheBuildingUnlessItsRecordForbids) {
  CGdBuilding* hq = CGdBuilding::Create(CGeoVector3{30, 0, 30}, 0.0f, gdtest::kHeadquarters, false, 1,
                                        human->GetId(), true, human->GetTeam());
  ASSERT_NE(hq, nullptr);
  EXPECT_EQ(GetBuildingDisplayName(*hq), u"Headquarters");
  auto* upgrades = dynamic_cast<CGdAspectBuildingUpgrade*>(hq->GetAspect(kGdAspectTypeBuildingUpgrade));
  ASSERT_NE(upgrades, nullptr);
  // The lowest finished upgrade names the building, whatever finished first.
  upgrades->AddFinishedUpgrade(gdtest::kLimitUpgrade2, nullptr);
  EXPECT_EQ(GetBuildingDisplayName(*hq), u"Citadel");
  // Asked through the entity function this time, which must reach the same building name.
  upgrades->AddFinishedUpgrade(gdtest::kLimitUpgrade1, nullptr);
  EXPECT_EQ(GetEntityDisplayName(hq, human), u"Keep");
}

TEST(GUIEntityTexts, TheAvatarIsNamedByTheRolePlayingDataGiven) {
  rpgbuild::Record r;
  r.avatar.figure.name = u"Arin";
  // Kept in a named local so that the buffer outlives the stream, which is given a pointer into
  // it.
  const std::string bytes = rpgbuild::Bytes(r);
  CBaseMemoryStreamInput in(bytes.data(), static_cast<uint32_t>(bytes.size()), true);
  const CRPGData party(in);
  EXPECT_EQ(GetUnitDisplayName(CResUnitID(1, CResUnitID::kKindAvatar), &party), u"Arin");
  EXPECT_EQ(GetUnitDisplayName(CResUnitID(1, CResUnitID::kKindAvatar), nullptr), u"");
}

TEST(GUIEntityTexts, ItemSlotTypeNamesTakeTheFirstTestThatHolds) {
  CPgTestGameFolder folder;
  resbuild::GameData data;
  // Item 101 has equipment type 1, and so on up to item 110 with type 10, so a slot's id tells its
  // type.
  for (uint8_t type = 1; type <= 10; ++type) {
    resbuild::ItemEquipment item;
    item.id = 100 + type;
    item.equipmentType = type;
    data.equipment.push_back(item);
  }
  folder.WriteFile(resbuild::DataFile("base", "GameData.cff"), resbuild::GameDataFile(data));
  // An instance left from elsewhere would hold other items, so it is dropped before the folder
  // just written is loaded. The call at the end keeps this data from reaching later tests.
  CResMain::Destroy();
  ASSERT_TRUE(CResMain::LoadAtStartup());
  const char* const tags[] = {"ItemTypeHead",  "ItemTypeNeck",   "ItemTypeRing",   "ItemTypeArmor",
                              "ItemType1HS",   "ItemType2HS",    "ItemTypeRanged", "ItemTypeShield",
                              "ItemType1HSDW", "ItemType2HS"};  // an equipment rod is two-handed first
  for (uint32_t type = 1; type <= 10; ++type) {
    SCOPED_TRACE(type);
    // For type 9 this is item 109, expected to read as tags[8], "ItemType1HSDW".
    const CResItemSlot slot(CResItemSlot::kEquipment, 100 + type, CResGenericItemID(), 1);
    EXPECT_EQ(GetItemSlotTypeName(slot), GetLocalizedText(tags[type - 1]));
  }
  EXPECT_EQ(GetItemSlotTypeName(CResItemSlot()), u"");
  CResMain::Destroy();
}
