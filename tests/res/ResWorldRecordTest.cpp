/*
 * Checks the smaller world records, from objects, resources and heads to races and player
 * templates, against the bytes the builder writes for them. One long test fills each builder
 * struct, reads it back through ReadAll and compares the getters, running heads and player
 * templates once per supported version or case. Most of these records are also cut at each
 * possible length, which must end in a stream error. A second test raises the version past the
 * supported ones and expects the exact refusal text.
 */
#include <gtest/gtest.h>

#include "res/ResHead.h"
#include "res/ResObject.h"
#include "res/ResPlayerTemplate.h"
#include "res/ResRace.h"
#include "res/ResResource.h"
#include "res/ResUIDetailView.h"
#include "res/ResWeaponType.h"
#include "res/ResXPTableEntry.h"
#include "ResTestUtil.h"

using namespace resbuild;

TEST(CResWorldRecords, EveryVersionReadsWhatTheBuilderWrote) {
  Object o;
  o.id = 900;
  o.objectFlags = 0x25;
  o.visualFlag = 2;
  o.texts = {"t1", "t2", "t3", "t4"};
  o.models = {{0, 1, 0, "lever", ""}};
  const CResObject object = ReadAll<CResObject>(Bytes(o));
  EXPECT_EQ(object.GetVersion(), 3);
  EXPECT_EQ(object.GetID(), 900u);
  EXPECT_EQ(object.GetObjectFlags(), 0x25);
  EXPECT_EQ(object.GetVisualFlag(), 2u);
  EXPECT_EQ(object.GetText4(), "t4");
  EXPECT_EQ(object.GetModels().GetMainName(), "lever");
  ExpectEveryPrefixFails<CResObject>(Bytes(o));

  Resource res;
  res.id = 12;
  res.resourceKind = 2;
  res.amount = 5000;
  res.height = 2.0f;
  res.radius = 1.5f;
  res.texts = {"r1", "", "", "r4"};
  res.models = {{0, 1, 0, "gold", ""}};
  const CResResource resource = ReadAll<CResResource>(Bytes(res));
  EXPECT_EQ(resource.GetID(), 12u);
  EXPECT_EQ(resource.GetResourceKind(), 2u);
  EXPECT_EQ(resource.GetAmount(), 5000);
  EXPECT_EQ(resource.GetHeight(), 2.0f);
  EXPECT_EQ(resource.GetRadius(), 1.5f);
  EXPECT_EQ(resource.GetText1(), "r1");
  EXPECT_EQ(resource.GetModels().GetMainName(), "gold");
  ExpectEveryPrefixFails<CResResource>(Bytes(res));

  struct HeadCase {
    uint8_t version;
    uint8_t kind;
    uint8_t flags;
  };
  // Bit 0x01 is set in all cases. In version 2, kind 3 adds 0x04 and kind 4 adds 0x08, while kinds
  // 0, 1 and 7 add nothing. Version 1 with kind 3 stays at 0x01.
  for (const HeadCase& c : {HeadCase{1, 3, 0x01}, HeadCase{2, 1, 0x01}, HeadCase{2, 3, 0x05},
                            HeadCase{2, 4, 0x09}, HeadCase{2, 7, 0x01}, HeadCase{2, 0, 0x01}}) {
    Head h;
    h.version = c.version;
    h.id = 4;
    h.headKind = c.kind;
    // Selectable and female get opposite values, so reading them in the wrong order would be
    // noticed.
    h.selectable = 1;
    h.female = 0;
    h.animationSet = "head_anim";
    h.models = {{0, 1, 0, "head", ""}};
    const std::string bytes = Bytes(h);
    const CResHead head = ReadAll<CResHead>(bytes);
    EXPECT_EQ(head.GetKindFlags(), c.flags) << int(c.version) << " " << int(c.kind);
    EXPECT_EQ(head.GetID(), 4u);
    EXPECT_TRUE(head.IsSelectable());
    EXPECT_FALSE(head.IsFemale());
    EXPECT_EQ(head.GetAnimationSet(), "head_anim");
    EXPECT_EQ(head.GetModels().GetMainName(), "head");
    ExpectEveryPrefixFails<CResHead>(bytes);
  }

  Race race;
  race.id = 7;
  // The numbered fields hold their own number as value, so the sums below show whether the right
  // positions were read: 2 + 3 + 4 = 9.
  race.bytes2to4 = {2, 3, 4};
  race.searchRange = 30;
  race.byte6 = 6;
  race.hatePercent = 150;
  race.flags = 0x08;
  race.bytes9to10 = {9, 10};
  race.mask = 0x0300;
  race.bytes14to17 = {14, 15, 16, 17};
  race.words18to22 = {18, 20, 22};
  race.factor = 0.5f;
  race.abilities = {91, 92};
  const SResRace r = ReadAll<SResRace>(Bytes(race));
  EXPECT_EQ(r.GetID(), 7);
  EXPECT_EQ(r.GetByte2() + r.GetByte3() + r.GetByte4(), 9);
  EXPECT_EQ(r.GetSearchRange(), 30);
  EXPECT_EQ(r.GetByte6(), 6);
  EXPECT_EQ(r.GetHatePercent(), 150);
  EXPECT_EQ(r.GetByte9() + r.GetByte10(), 19);
  EXPECT_EQ(r.GetByte14() + r.GetByte17(), 31);
  EXPECT_EQ(r.GetWord18() + r.GetWord20() + r.GetWord22(), 60);
  EXPECT_EQ(r.GetFactor(), 0.5f);
  EXPECT_EQ(r.GetAbilities(), (std::vector<uint32_t>{91, 92}));
  // The flag number is the bit position counted from zero: 0x08 is 1 << 3, so only flag 3 is set.
  EXPECT_TRUE(r.HasFlag3());
  EXPECT_FALSE(r.HasFlag1() || r.HasFlag2() || r.HasFlag4() || r.HasFlag5() || r.HasFlag6());
  // The stored mask 0x0300 contains the bit 0x0100, and its other bit does not have to be asked
  // for.
  EXPECT_TRUE(r.HasMask(0x0100));
  EXPECT_FALSE(r.HasMask(0x0001));
  // An empty query matches nothing. A test written as (mask & query) == query would answer true
  // here.
  EXPECT_FALSE(r.HasMask(0));
  ExpectEveryPrefixFails<SResRace>(Bytes(race));

  const SResXPTableEntry xp = ReadAll<SResXPTableEntry>(Bytes(XPTableEntry{12, 45000}));
  EXPECT_EQ(xp.GetLevel(), 12);
  EXPECT_EQ(xp.GetExperience(), 45000u);
  EXPECT_EQ(ReadAll<SResWeaponType>(Bytes(WeaponType{9})).GetID(), 9);
  const SResUIDetailView view =
      ReadAll<SResUIDetailView>(Bytes(UIDetailView{33, {1, 2, 3}, {4, 5, 6}, {7, 8, 9}}));
  EXPECT_EQ(view.GetID(), 33u);
  EXPECT_EQ(view.GetVector1()[0], 1.0f);
  EXPECT_EQ(view.GetCameraPosition()[1], 5.0f);
  EXPECT_EQ(view.GetCameraTarget()[2], 9.0f);
  // 40 bytes are a four-byte id and nine four-byte floats, which leaves no room for a version
  // byte.
  EXPECT_EQ(Bytes(UIDetailView()).size(), 40u);

  // Both versions get the same builder values, so a difference in the result comes from the
  // version alone.
  for (uint8_t version : {3, 4}) {
    PlayerTemplate t;
    t.version = version;
    t.id = 2;
    t.avatarUnitId = 8;
    t.title = "Warrior";
    // A plan names either a building type or an upgrade and leaves the other at 0. The first entry
    // is for building type 0x76.
    t.buildingPlans = {{0x76, 0}, {0, 57}};
    t.unitUpgrades = {300, 301};
    // As with unit equipment, the second entry has item id 0 and carries a generic item instead,
    // here with a count of 2.
    t.inventory = {{1, 500, {}, 1}, {2, 0, {3, 4, 5, 6}, 2}};
    t.quests = {{10, 1}, {11, 2}};
    t.heroes = {13, 14};
    const std::string bytes = Bytes(t);
    const CResPlayerTemplate p = ReadAll<CResPlayerTemplate>(bytes);
    EXPECT_EQ(p.GetVersion(), version);
    EXPECT_EQ(p.GetID(), 2u);
    EXPECT_EQ(p.GetAvatarUnitID(), 8u);
    EXPECT_EQ(p.GetTitle(), "Warrior");
    ASSERT_EQ(p.GetBuildingPlans().size(), 2u);
    EXPECT_EQ(p.GetBuildingPlans()[1].BuildingType, 0);  // a plan for building upgrade 57
    EXPECT_EQ(p.GetBuildingPlans()[1].UpgradeID, 57u);
    // Unit upgrades belong to version 4 only. Version 3 must yield an empty list and still find
    // the inventory, quests and heroes at their proper places.
    EXPECT_EQ(p.GetUnitUpgrades(), version == 4 ? (std::vector<uint32_t>{300, 301}) : std::vector<uint32_t>{});
    ASSERT_EQ(p.GetInventory().size(), 2u);
    EXPECT_EQ(p.GetInventory()[1].GenericItem, CResGenericItemID(3, 4, 5, 6));
    EXPECT_EQ(p.GetInventory()[1].Count, 2);
    ASSERT_EQ(p.GetQuests().size(), 2u);
    EXPECT_EQ(p.GetQuests()[1].State, 2);
    EXPECT_EQ(p.GetHeroes(), (std::vector<uint32_t>{13, 14}));
    // Run for each version, because the two layouts break at different points.
    ExpectEveryPrefixFails<CResPlayerTemplate>(bytes);
  }
}

TEST(CResWorldRecords, UnknownVersionsAreRefused) {
  // Objects and races used to skip the rest of an unknown record, leaving the
  // stream inside it; they are refused like the other records.
  Object o;
  o.version = 2;
  ExpectReadError<CResObject>(Bytes(o), "CResObject::CResObject: unhandled version (Version: 2)");
  Race race;
  race.version = 2;
  ExpectReadError<SResRace>(Bytes(race), "SResRace::SResRace: unhandled version (Version: 2)");
  Head h;
  // Versions 1 and 2 of the head are both readable, so 3 is the first one refused; for player
  // templates that is 5, after 3 and 4.
  h.version = 3;
  ExpectReadError<CResHead>(Bytes(h), "CResHead::CResHead: unhandled version (Version: 3)");
  PlayerTemplate t;
  t.version = 5;
  ExpectReadError<CResPlayerTemplate>(Bytes(t),
                                      "CResPlayerTemplate::CResPlayerTemplate: unhandled version (Version: 5)");
}
