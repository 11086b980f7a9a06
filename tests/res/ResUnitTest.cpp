/*
 * Checks the four unit records, the unit id and the model list against builder bytes. The unit
 * records share a common base, so FilledBase fills that part once and ExpectBase checks it for
 * each kind before the test turns to the fields of the kind itself. Later tests change one version
 * at a time to see which class reports the error, then cover the ordering and saving of unit ids
 * and the rules by which models are looked up. Text and floating-point values are compared
 * exactly.
 */
#include <gtest/gtest.h>

#include "res/ResUnitAvatar.h"
#include "res/ResUnitHero.h"
#include "res/ResUnitNPC.h"
#include "res/ResUnitRTS.h"
#include "ResTestUtil.h"

using namespace resbuild;

namespace {

// ExpectBase repeats some of these values as literals, among them the model names, spell 12 and
// abilities 3 and 4. Change both functions together.
UnitBase FilledBase(uint32_t id, uint32_t kind) {
  UnitBase b;
  b.id = id;
  b.kind = kind;
  b.health = 300;
  b.mana = 120;
  b.ac = 14;
  b.scaling = 1.25f;
  b.race = 4;
  b.flags = 0x3B;
  b.size = 3;
  b.sizeClass = 2;
  b.rotationSpeed = 270;
  b.detailViewId = 55;
  b.texts = {"anim", "sound", "t3", "icon", "t5", "t6", "t7"};
  b.models = {{7, 1, 0, "unit_model", "unit_anim"}};
  b.spells.spells = {{12, 1.0f, 1}};
  b.abilities = {3, 4};
  return b;
}

// Leaves the kind to the caller, because an RTS unit is held with a different kind than the one
// stored. A failed ASSERT here returns from this helper only, so the calling test goes on.
void ExpectBase(const CResUnitBase& u, const UnitBase& b) {
  EXPECT_EQ(u.GetID(), b.id);
  EXPECT_EQ(u.GetVersion(), 1);
  EXPECT_EQ(u.GetHealth(), b.health);
  EXPECT_EQ(u.GetMana(), b.mana);
  EXPECT_EQ(u.GetAC(), b.ac);
  EXPECT_EQ(u.GetScaling(), b.scaling);
  EXPECT_EQ(u.GetRace(), b.race);
  EXPECT_EQ(u.GetFlags(), b.flags);
  EXPECT_EQ(u.GetSize(), float(b.size));
  EXPECT_EQ(u.GetSizeClass(), b.sizeClass);
  // The radius is not stored but follows from the size class: FilledBase uses class 2, which maps
  // to 1.2.
  EXPECT_EQ(u.GetRadius(), 1.2f);
  EXPECT_EQ(u.GetRotationSpeed(), b.rotationSpeed);
  EXPECT_EQ(u.GetDetailViewID(), b.detailViewId);
  // Listed in stored order, so two swapped texts show up as mismatches at their indexes.
  const std::string texts[] = {u.GetAnimationSet(), u.GetSoundSet(), u.GetText3(), u.GetIcon(),
                               u.GetText5(),        u.GetText6(),    u.GetText7()};
  for (size_t i = 0; i < 7; ++i) EXPECT_EQ(texts[i], b.texts[i]);
  ASSERT_EQ(u.GetModels().GetEntries().size(), 1u);
  EXPECT_EQ(u.GetModels().GetMainName(), "unit_model");
  EXPECT_EQ(u.GetModels().GetEntries()[0].Second, "unit_anim");
  EXPECT_EQ(u.GetModels().GetEntries()[0].Value, 7u);
  EXPECT_TRUE(u.GetSpellManager().HasSpell(12));
  EXPECT_EQ(u.GetAbilities(), (std::vector<uint32_t>{3, 4}));
  // The base answers through the model-list interface as well.
  const CResBase& asBase = u;
  // Comparing addresses proves that the interface hands out the unit's own list, not a copy or an
  // empty default.
  EXPECT_EQ(&asBase.GetModels(), &u.GetModels());
}

// One attack with a single damage entry, enough to show that the attack list is read and counted.
Attack OneAttack() {
  Attack a;
  a.fightDuration = 1000;
  a.weaponType = 1;
  a.damage = {{1, 2.0f, 3.0f}};
  return a;
}

}  // namespace

TEST(CResUnit, EveryKindReadsWhatTheBuilderWrote) {
  UnitNPC npc;
  npc.base = FilledBase(10, 1);
  npc.vector = {1.0f, 2.0f, 3.0f};
  npc.attacks.attacks = {OneAttack()};
  const CResUnitNPC n = ReadAll<CResUnitNPC>(Bytes(npc));
  ExpectBase(n, npc.base);
  EXPECT_EQ(n.GetKind(), 1u);
  EXPECT_EQ(n.GetVector()[2], 3.0f);
  ASSERT_EQ(n.GetAttackManager().GetAttacks().size(), 1u);

  UnitRTS rts;
  rts.base = FilledBase(11, 1);  // stored with kind 1, held with kind 2
  rts.unitSlots = 2;
  rts.productionTime = 25000;
  rts.fraction = 3;
  rts.vector = {4.0f, 5.0f, 6.0f};
  rts.buttonRow = 1;
  rts.buttonColumn = 4;
  rts.attacks.attacks = {OneAttack(), OneAttack()};
  rts.costs = {{1, 50}, {4, 20}};
  // Unit type 3 and building type 100 are each given twice, to be merged on reading.
  rts.requirements = {{3, 7, 3}, {100, 100, 101}};
  const CResUnitRTS r = ReadAll<CResUnitRTS>(Bytes(rts));
  ExpectBase(r, rts.base);
  EXPECT_EQ(r.GetKind(), 2u);
  EXPECT_EQ(r.GetUnitSlots(), 2);
  EXPECT_EQ(r.GetProductionTime(), 25000u);
  EXPECT_EQ(r.GetFraction(), 3u);
  EXPECT_EQ(r.GetVector()[0], 4.0f);
  EXPECT_EQ(r.GetButtonPlace(), std::make_pair(uint8_t(1), uint8_t(4)));
  EXPECT_EQ(r.GetAttackManager().GetAttacks().size(), 2u);
  ASSERT_EQ(r.GetCosts().size(), 2u);
  EXPECT_EQ(r.GetCosts()[1].Resource, 4u);
  EXPECT_EQ(r.GetCosts()[1].Amount, 20);
  // Repeated ids are stored once.
  EXPECT_EQ(r.GetRequirements().GetUnitTypes(), (std::vector<uint16_t>{3, 7}));
  EXPECT_EQ(r.GetRequirements().GetBuildingTypes(), (std::vector<uint16_t>{100, 101}));
  EXPECT_TRUE(r.GetRequirements().RequiresBuildingType(101));
  EXPECT_FALSE(r.GetRequirements().RequiresUnitType(8));

  UnitAvatar avatar;
  avatar.base = FilledBase(12, 4);
  avatar.head = 6;
  avatar.level = 3;
  avatar.skillPoints = 2;
  avatar.experience = 4500;
  avatar.name = u"Heldin \u00e4";
  // The two ways to fill a slot: slot 1 names item 500 directly, while slot 2 has item id 0 and
  // describes a generic item by four numbers, the last being its level.
  avatar.equipment = {{1, 500, {}}, {2, 0, {7, 8, 9, 12}}};
  avatar.skills = {31, 32};
  // The start spells are a list apart from the base's spells. Spell 40 is found here with factor
  // 0.5, while ExpectBase looks for spell 12 in the base list.
  avatar.startSpells.spells = {{40, 0.5f, 1}};
  const CResUnitAvatar a = ReadAll<CResUnitAvatar>(Bytes(avatar));
  ExpectBase(a, avatar.base);
  EXPECT_EQ(a.GetKind(), 4u);
  EXPECT_EQ(a.GetHead(), 6);
  EXPECT_EQ(a.GetLevel(), 3);
  EXPECT_EQ(a.GetSkillPoints(), 2);
  EXPECT_EQ(a.GetExperience(), 4500u);
  EXPECT_EQ(a.GetName(), u"Heldin \u00e4");
  ASSERT_EQ(a.GetEquipment().size(), 2u);
  EXPECT_EQ(a.GetEquipment()[0].ItemID, 500u);
  EXPECT_EQ(a.GetEquipment()[1].Slot, 2);
  EXPECT_EQ(a.GetEquipment()[1].GenericItem, CResGenericItemID(7, 8, 9, 12));
  EXPECT_EQ(a.GetSkills(), (std::vector<uint32_t>{31, 32}));
  EXPECT_EQ(a.GetStartSpells().GetPowerFactor(40), 0.5f);

  UnitHero hero;
  hero.base = FilledBase(13, 3);
  hero.head = 2;
  hero.skillPoints = 5;
  hero.special = 1;
  hero.npcTag = "hero_tag";
  hero.name = u"Hero";
  hero.equipment = {{3, 600, {}}};
  // Key 5 is given twice, and its first pair {1, 2} has to survive.
  hero.autoSkills = {{5, 1, 2}, {5, 3, 4}, {6, 7, 8}};
  // Here an entry is a duplicate only if its first two numbers both repeat. {1, 90, 3} is dropped
  // because {1, 90, 1} came first, but {1, 80, 2} stays under the same outer key 1.
  hero.autoSpells = {{1, 90, 1}, {1, 80, 2}, {1, 90, 3}, {2, 70, 4}};
  const CResUnitHero h = ReadAll<CResUnitHero>(Bytes(hero));
  ExpectBase(h, hero.base);
  EXPECT_EQ(h.GetKind(), 3u);
  EXPECT_EQ(h.GetHead(), 2);
  EXPECT_EQ(h.GetSkillPoints(), 5);
  EXPECT_TRUE(h.IsSpecial());
  EXPECT_EQ(h.GetNPCTag(), "hero_tag");
  EXPECT_EQ(h.GetName(), u"Hero");
  EXPECT_EQ(h.GetEquipment().size(), 1u);
  // The first entry of a key stays in both tables.
  const CResUnitHero::AutoSkills skills = {{5, {1, 2}}, {6, {7, 8}}};
  EXPECT_EQ(h.GetAutoSkills(), skills);
  const CResUnitHero::AutoSpells spells = {{1, {{80, 2}, {90, 1}}}, {2, {{70, 4}}}};
  EXPECT_EQ(h.GetAutoSpells(), spells);

  // Copies are whole records.
  CResUnitHero copy;
  // Assigns over a default-constructed hero, then checks one field of the hero and one of the
  // base, so both parts must be carried over.
  copy = h;
  EXPECT_EQ(copy.GetNPCTag(), "hero_tag");
  EXPECT_EQ(copy.GetModels().GetMainName(), "unit_model");

  ExpectEveryPrefixFails<CResUnitNPC>(Bytes(npc));
  ExpectEveryPrefixFails<CResUnitRTS>(Bytes(rts));
  ExpectEveryPrefixFails<CResUnitAvatar>(Bytes(avatar));
  ExpectEveryPrefixFails<CResUnitHero>(Bytes(hero));
}

TEST(CResUnit, WrongVersionsNameTheirClass) {
  UnitNPC npc;
  npc.base.version = 2;
  ExpectReadError<CResUnitNPC>(Bytes(npc), "CResUnitBase::CResUnitBase: wrong file version! (Version: 2)");
  // The base's version is checked before the unit's own, so it has to be valid again for the
  // second error to be reached.
  npc.base.version = 1;
  npc.version = 2;
  ExpectReadError<CResUnitNPC>(Bytes(npc), "CResUnitNPC::CResUnitNPC: wrong file version! (Version: 2)\n");
  UnitRTS rts;
  rts.version = 0;
  ExpectReadError<CResUnitRTS>(Bytes(rts), "CResUnitRTS::CResUnitRTS: wrong file version! (Version: 0)\n");
  UnitAvatar avatar;
  avatar.version = 1;
  ExpectReadError<CResUnitAvatar>(Bytes(avatar),
                                  "CResUnitAvatar::CResUnitAvatar: wrong file version! (Version: 1)\n");
  UnitHero hero;
  hero.version = 3;
  ExpectReadError<CResUnitHero>(Bytes(hero), "CResUnitHero::CResUnitHero: wrong file version! (Version: 3)\n");
  // A generic item past the level tables is refused where it is read.
  UnitAvatar high;
  // Level 31 sits inside an equipment entry, so the error has to pass out through the avatar's
  // constructor unchanged and still name CResGenericItemID::Load.
  high.equipment = {{1, 0, {1, 2, 3, 31}}};
  ExpectReadError<CResUnitAvatar>(Bytes(high), "CResGenericItemID::Load: item level out of range (Level: 31)");
}

TEST(CResUnitID, OrdersByKindThenIdAndRoundTrips) {
  // The kind decides first: id 900 of kind 1 comes before id 5 of kind 2. Ids count only within
  // one kind.
  EXPECT_TRUE(CResUnitID(900, 1) < CResUnitID(5, 2));
  EXPECT_FALSE(CResUnitID(5, 2) < CResUnitID(900, 1));
  EXPECT_TRUE(CResUnitID(4, 2) < CResUnitID(5, 2));
  // An id must not be less than itself; ordered containers such as std::map rely on this to
  // recognise equal keys.
  EXPECT_FALSE(CResUnitID(5, 2) < CResUnitID(5, 2));
  EXPECT_FALSE(CResUnitID(7, 1) == CResUnitID(7, 2));
  // Even the largest id of kind 1 sorts before id 0 of kind 2.
  EXPECT_TRUE(CResUnitID(0xFFFFFFFF, 1).IsLess(CResUnitID(0, 2)));  // unsigned

  CResUnitID a(17, 3);
  CResUnitID b;
  b.Assign(a);
  // Assigning an id to itself must leave it unchanged, which the comparison with a confirms.
  b.Assign(b);
  EXPECT_EQ(b, a);
  CBaseMemoryStreamOutput out;
  a.Save(out);
  ASSERT_EQ(out.GetSize(), 8u);
  CBaseMemoryStreamInput in(out.GetData(), out.GetSize(), false);
  CResUnitID c;
  c.Load(in);
  EXPECT_EQ(c.GetUnitID(), a);
}

TEST(CResModelList, LookupsByKindVariantAndExtension) {
  const ModelList stored = {
      {0, 5, 0, "tree.msh", ""},   {0, 1, 3, "house.drs", ""}, {0, 1, 0, "house_b", "idle"},
      {0, 6, 1, "glow.fx", ""},    {0, 5, 1, "Tree.MSH", ""},
  };
  const CResModelList list = ReadAll<CResModelList>(Bytes(stored));
  ASSERT_NE(list.Find(1, 1), nullptr);
  EXPECT_EQ(list.Find(1, 1)->FileName, "house.drs");  // flags 3: variant 1
  EXPECT_EQ(list.Find(1, 0)->FileName, "house_b");
  EXPECT_EQ(list.Find(9, 0), nullptr);
  EXPECT_EQ(list.FindByExtension(5, ".MSH")->FileName, "Tree.MSH");  // case-sensitive
  // An empty extension matches only a name without one, so house.drs is passed over although it is
  // stored first.
  EXPECT_EQ(list.FindByExtension(1, "")->FileName, "house_b");
  EXPECT_EQ(list.FindByExtension(6, ".msh"), nullptr);
  // The first stored entry of the kind gives the name, and an absent kind gives an empty one.
  EXPECT_EQ(list.GetName(5), "tree.msh");
  EXPECT_EQ(list.GetName(7), "");
  // The main name comes from kind 1, not from the first entry of the list, which is tree.msh.
  EXPECT_EQ(list.GetMainName(), "house.drs");
  // Collect selects by variant, not by kind: house.drs, glow.fx and Tree.MSH have variant 1,
  // though only the first is of kind 1.
  EXPECT_EQ(list.Collect(1).size(), 3u);
  // Tree.MSH is left out, as the case of the extension counts here too.
  EXPECT_EQ(list.CollectByExtension(".msh").size(), 1u);

  // Radii do not simply grow with the class: class 0 is larger than class 1, and class 6 is back
  // at 1.0.
  const float radii[] = {1.0f, 0.6f, 1.2f, 1.6f, 2.4f, 4.0f, 1.0f};
  for (uint32_t sizeClass = 0; sizeClass < 7; ++sizeClass) EXPECT_EQ(SizeClassToRadius(sizeClass), radii[sizeClass]);
}
