/*
 * Checks heroes and avatars, the two kinds of figure, in their stored form and in the values they
 * compute. The storage tests write a block with rpgbuild, load it and compare fields, bytes,
 * checksums or error texts; StoredFigure supplies the part that both kinds share. The value tests
 * run on the game data fixture, because level limits, items, item sets and skills decide their
 * results. There a figure is set up through its setters and equipment slots, and GetFigureValues
 * gathers base values, bonuses, abilities and attacks.
 */
#include <gtest/gtest.h>

#include "RPGTestFixture.h"
#include "rpg/RPGFigureBase.h"
#include "support/RPGRecordWriter.h"

using namespace rpgtest;
using namespace rpgdata;

namespace {

// Fills the part common to heroes and avatars with mostly different small numbers, so that
// exchanged fields show. The container type 12 is the one that goes with hero position 0, so the
// hero test below uses that position.
rpgbuild::Figure StoredFigure() {
  rpgbuild::Figure f;
  f.templ = 3001;
  f.ac = 1;
  f.health = 2;
  f.mana = 3;
  f.level = 4;
  f.head = 5;
  f.skillPoints = 6;
  f.female = 1;
  f.defensiveMode = 7;
  f.offensiveMode = 8;
  f.name = u"Ilwen";
  f.attachedEntity = 9;
  f.equipment.container.type = 12;
  f.equipment.container.slots = {{6, {1, 1, kSword, {}, 1}}};
  f.skills.ids = {kSkillBasic};
  f.spellBook.spells = {{0, kSpellBasic}};
  f.spellMemory.spells.spells = {{0, kSpellBasic}};
  // The step is read back by spell, so GetRecastStep(kSpellBasic) has to return 120 after loading.
  f.spellMemory.recastSteps = {{0, 120}};
  return f;
}

}  // namespace

TEST(RPGFigureStorageTest, HeroesAndAvatarsRoundTrip) {
  rpgbuild::Hero hero;
  hero.figure = StoredFigure();
  hero.position = 0;
  // Both automatic settings are 1 in a new hero; storing 0 shows that they are really read and not
  // left at their defaults.
  hero.autoSkill = 0;
  hero.autoSpellMemory = 0;
  hero.companion = 1;
  hero.race = 2;
  hero.npcTag = "HeroIlwen";
  const std::string heroBytes = rpgbuild::Bytes(hero);
  const CRPGHero loaded = LoadFrom<CRPGHero>(heroBytes);
  EXPECT_EQ(loaded.GetName(), u"Ilwen");
  EXPECT_EQ(loaded.GetAttachedEntity(), 9u);
  EXPECT_EQ(loaded.GetEquipment().GetType(), 12u);
  EXPECT_EQ(loaded.GetSpellMemory().GetRecastStep(kSpellBasic), 120u);
  EXPECT_EQ(loaded.GetNPCTag(), "HeroIlwen");
  EXPECT_EQ(SaveBytes(loaded), heroBytes);
  const CRPGHero copy = loaded;
  EXPECT_EQ(CrcOf(copy), CrcOf(loaded));
  // Passes through a copy, a save and another load, so a member lost at any of these steps shows
  // if the dump prints it.
  EXPECT_EQ(DumpOf(LoadFrom<CRPGHero>(SaveBytes(copy))), DumpOf(loaded));

  rpgbuild::Avatar avatar;
  avatar.figure = StoredFigure();
  // Differs from 3, the mode an avatar keeps when its block carries none.
  avatar.attackMode = 2;
  avatar.xp = 1234;
  const std::string avatarBytes = rpgbuild::Bytes(avatar);
  const CRPGAvatar loadedAvatar = LoadFrom<CRPGAvatar>(avatarBytes);
  EXPECT_EQ(loadedAvatar.Get3rdPersonAttackMode(), 2u);
  EXPECT_EQ(loadedAvatar.GetXP(), 1234u);
  EXPECT_EQ(SaveBytes(loadedAvatar), avatarBytes);
}

// Load overwrites just what the block's version carries. For the shared figure part, version 1 has
// neither the defensive mode nor the attached entity, version 2 has the fight modes, and version 3
// adds the entity. For the hero part, race comes with version 3 and the automatic spell memory
// with version 4.
TEST(RPGFigureStorageTest, OlderBlocksLeaveWhatTheyLackAsItWas) {
  rpgbuild::Hero hero;
  hero.figure = StoredFigure();
  hero.figure.version = 1;
  hero.version = 2;
  hero.race = 4;             // not written in version 2
  hero.autoSpellMemory = 0;  // nor this
  CRPGHero loaded;
  // These presets differ from the stored 7 and 9, so finding them after the load proves that the
  // fields were left alone.
  loaded.SetDefensiveMode(11);
  loaded.SetAttachedEntity(12);
  auto in = InputOf(rpgbuild::Bytes(hero));
  // Loads into the prepared hero; LoadFrom would return a new one without the presets.
  loaded.Load(*in);
  EXPECT_TRUE(in->IsEof());
  EXPECT_EQ(loaded.GetDefensiveMode(), 11u);
  EXPECT_EQ(loaded.GetAttachedEntity(), 12u);
  EXPECT_EQ(loaded.GetLevel(), 4u);
  EXPECT_EQ(loaded.GetName(), u"Ilwen");
  EXPECT_EQ(loaded.GetRace(), 0u);
  EXPECT_EQ(loaded.GetAutoSpellMemory(), 1u);
  EXPECT_TRUE(loaded.GetSkills().HasSkill(kSkillBasic));

  hero.figure.version = 2;
  hero.version = 3;
  const CRPGHero v3 = LoadFrom<CRPGHero>(rpgbuild::Bytes(hero));
  EXPECT_EQ(v3.GetRace(), 4u);
  EXPECT_EQ(v3.GetAutoSpellMemory(), 1u);
  EXPECT_EQ(v3.GetOffensiveMode(), 8u);
  EXPECT_EQ(v3.GetAttachedEntity(), 0u);

  rpgbuild::Avatar avatar;
  avatar.version = 1;
  avatar.attackMode = 1;
  // Version 1 of the avatar block has no attack mode, so the 1 set above is never written and the
  // default 3 remains.
  EXPECT_EQ(LoadFrom<CRPGAvatar>(rpgbuild::Bytes(avatar)).Get3rdPersonAttackMode(), 3u);
}

// Tries the first number past each limit: hero version 4, hero position 6, figure version 3 and
// avatar version 2 are the last ones accepted.
TEST(RPGFigureStorageTest, UnknownVersionsAndPositionsEndTheLoad) {
  rpgbuild::Hero hero;
  hero.version = 5;
  EXPECT_EQ(ErrorOf([&] { LoadFrom<CRPGHero>(rpgbuild::Bytes(hero)); }),
            "CRPGHero::Load: wrong file version! (Version: 5)\n");
  hero.version = 4;
  hero.position = 7;
  EXPECT_EQ(ErrorOf([&] { LoadFrom<CRPGHero>(rpgbuild::Bytes(hero)); }),
            "CRPGHero::Load: invalid hero position (Position: 7)\n");
  // Back in range, so that the next message can come from the figure block alone.
  hero.position = 6;
  hero.figure.version = 4;
  EXPECT_EQ(ErrorOf([&] { LoadFrom<CRPGHero>(rpgbuild::Bytes(hero)); }),
            "CRPGFigureBase::Load: wrong file version! (Version: 4)\n");
  rpgbuild::Avatar avatar;
  avatar.version = 3;
  EXPECT_EQ(ErrorOf([&] { LoadFrom<CRPGAvatar>(rpgbuild::Bytes(avatar)); }),
            "CRPGAvatar::Load: wrong file version! (Version: 3)\n");
}

TEST(RPGFigureTest, TheAvatarsChecksumHoldsTheWholeAttackModeAndTheDumpNamesEverything) {
  CRPGAvatar a, b;
  // 256 is 0x100, so its low byte is 0 and it is stored with the same bytes as mode 0.
  b.Set3rdPersonAttackMode(256);
  EXPECT_NE(CrcOf(a), CrcOf(b));
  a.Set3rdPersonAttackMode(0);
  EXPECT_EQ(SaveBytes(a), SaveBytes(b));  // only the low byte is stored

  CRPGHero hero(2);
  hero.SetAttachedEntity(77);
  // The dump prints this field as a signed number, so all bits set appear as -1.
  hero.SetFemale(0xFFFFFFFF);
  hero.SetName(u"Bo");
  hero.SetNPCTag("HeroBo");
  const std::string crc = std::to_string(CrcOf(hero));
  const std::vector<std::string> dump = Lines(DumpOf(hero));
  // Guards the fixed indexes up to 16 and the eight lines taken from the end.
  ASSERT_GT(dump.size(), 20u);
  EXPECT_EQ(dump[0], "# CRPGHero #");
  EXPECT_EQ(dump[1], "Crc: " + crc);
  EXPECT_EQ(dump[2], "# CRPGFigureBase #");
  EXPECT_EQ(dump[3], "Crc: " + crc);  // the whole hero's
  EXPECT_EQ(dump[11], "Female: -1");
  // The name is dumped as raw UTF-16 bytes. The explicit length of 10, six for the label and four
  // for two characters, is needed because a plain C string would end at the first zero byte.
  EXPECT_EQ(dump[14], std::string("Name: B\0o\0", 10));
  EXPECT_EQ(dump[15], "Attached Entiry 77");
  EXPECT_EQ(dump[16], "# CRPGEquipment #");
  // Counted from the end, as the sections in between vary in length.
  const std::vector<std::string> tail(dump.end() - 8, dump.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"# \\CRPGFigureBase #", "Position: 2", "AutoSkill: 1",
                                            "AutoSpellMemory: 1", "Companion: 0", "Race: 0", "NPCTag: HeroBo",
                                            "# \\CRPGHero #"}));
  // The constructor derives the container type from the position: 12 + 2.
  EXPECT_EQ(hero.GetEquipment().GetType(), 14u);
}

// Both SetLevel calls go through CRPGFigureBase, so the difference comes from the object's own
// type: a hero takes the level, an avatar ignores it. Code that handles figures through the base
// cannot change an avatar's level this way.
TEST(RPGFigureTest, TheAvatarsLevelChangesOnlyThroughItsOwnSetter) {
  CRPGAvatar avatar;
  CRPGFigureBase& figure = avatar;
  figure.SetLevel(5);
  EXPECT_EQ(avatar.GetLevel(), 0u);
  avatar.SetAvatarLevel(5, 0);
  EXPECT_EQ(avatar.GetLevel(), 5u);
  CRPGHero hero;
  static_cast<CRPGFigureBase&>(hero).SetLevel(5);
  EXPECT_EQ(hero.GetLevel(), 5u);
}

class RPGFigureValuesTest : public RPGGameDataTest {};

// With clamping on, experience outside the level's range falls back to the level's start, even
// when it is too high: at level 2, both 99 and 300 become 100, while 180 stays. The last level has
// no upper limit, so 9999 stays and 5 is raised to kLastLevelXP. Level 0 leaves the 5 as it is.
TEST_F(RPGFigureValuesTest, ExperienceIsClampedIntoTheLevel) {
  struct Case {
    uint16_t level;
    uint32_t xp;
    uint32_t clamp;
    uint32_t expected;
  };
  for (const Case& c : {Case{2, 300, 1, 100}, Case{2, 180, 1, 180}, Case{2, 100, 1, 100}, Case{2, 300, 0, 300},
                        Case{2, 99, 1, 100}, Case{kLastLevel, 9999, 1, 9999}, Case{kLastLevel, 5, 1, kLastLevelXP},
                        Case{0, 5, 1, 5}}) {
    SCOPED_TRACE(std::to_string(c.level) + " " + std::to_string(c.xp));
    CRPGAvatar avatar;
    avatar.SetAvatarLevel(c.level, 0);
    avatar.SetXP(c.xp, c.clamp);
    EXPECT_EQ(avatar.GetXP(), c.expected);
  }
  CRPGAvatar avatar;
  avatar.SetXP(300, 0);
  // The second argument applies the same clamping to experience gained earlier, so 300 drops to
  // 100.
  avatar.SetAvatarLevel(2, 1);
  EXPECT_EQ(avatar.GetXP(), 100u);
}

// A figure without a weapon still gets one attack. An avatar of level 7 deals 7 to 70, whereas a
// hero at position 5 or 6 deals 2 to 12 even at level 20.
TEST_F(RPGFigureValuesTest, TheDefaultAttackFollowsLevelOrPosition) {
  CRPGAvatar avatar;
  avatar.SetAvatarLevel(7, 0);
  avatar.SetHealth(100);
  avatar.SetAC(5);
  avatar.SetMana(50);
  SRPGFigureValues values;
  avatar.GetFigureValues(values);
  EXPECT_EQ(values.Health, 100u);
  EXPECT_EQ(values.AC, 5u);
  EXPECT_EQ(values.Mana, 50u);
  EXPECT_EQ(values.HealthBonus + values.ACBonus + values.ManaBonus, 0);
  EXPECT_TRUE(values.Abilities.empty());
  ASSERT_EQ(values.Attacks.size(), 1u);
  const CGtAttack& attack = values.Attacks[0];
  EXPECT_EQ(attack.FightDuration, 1200u);
  EXPECT_EQ(attack.WeaponType, 6u);
  EXPECT_EQ(attack.WeaponFlags, 9u);
  EXPECT_EQ(attack.RightHanded, 1u);
  ASSERT_EQ(attack.Damage.size(), 1u);
  EXPECT_EQ(attack.Damage[0].DamageType, 1u);
  EXPECT_EQ(attack.Damage[0].MinDamage, 7.0f);
  EXPECT_EQ(attack.Damage[0].MaxDamage, 70.0f);

  for (uint16_t position : {5, 6}) {
    CRPGHero hero(position);
    hero.SetLevel(20);
    SRPGFigureValues heroValues;
    hero.GetFigureValues(heroValues);
    EXPECT_EQ(heroValues.Attacks[0].Damage[0].MinDamage, 2.0f);
    EXPECT_EQ(heroValues.Attacks[0].Damage[0].MaxDamage, 12.0f);
  }

  // An item without attacks leaves the default; one with attacks replaces it.
  avatar.GetEquipment().SetSlot(7, Equipment(kArmour));
  // A fresh struct for each call keeps results of the previous one out of the comparison.
  SRPGFigureValues armoured;
  avatar.GetFigureValues(armoured);
  EXPECT_EQ(armoured.Attacks.size(), 1u);
  EXPECT_EQ(armoured.Attacks[0].WeaponType, 6u);
  EXPECT_EQ(armoured.ACBonus, 10u);
  avatar.GetEquipment().SetSlot(6, Equipment(kSword));
  SRPGFigureValues armed;
  avatar.GetFigureValues(armed);
  ASSERT_EQ(armed.Attacks.size(), 1u);
  // The sword's own maximum of 8 stands where the default attack had 70.
  EXPECT_EQ(armed.Attacks[0].Damage[0].MaxDamage, 8.0f);
}

TEST_F(RPGFigureValuesTest, ItemSetsAndSkills) {
  CRPGAvatar avatar;
  avatar.GetEquipment().SetSlot(5, Equipment(kShield));
  avatar.GetEquipment().SetSlot(6, Equipment(kSword));
  avatar.GetEquipment().SetSlot(7, Equipment(kArmour));
  avatar.GetSkills().AddSkill(kSkillBasic, false);
  avatar.SetHealth(100);
  SRPGFigureValues values;
  avatar.GetFigureValues(values);
  // Three of the set worn: armour (2 needed) and health (3), not mana (4).
  EXPECT_EQ(values.ACBonus, 10u + 7u);
  EXPECT_EQ(values.HealthBonus, 8u);
  EXPECT_EQ(values.ManaBonus, 0u);
  // Skills raise the base values.
  EXPECT_EQ(values.Health, 103u);
  EXPECT_EQ(values.AC, 2u);
  EXPECT_EQ(values.Mana, 4u);
  // The vector comparison fixes the order of the abilities as well as their ids.
  EXPECT_EQ(values.Abilities, (std::vector<uint32_t>{600, 500}));
  // The shield's attack (slot 5) comes first and stays left-handed; the
  // sword's melee attack in the weapon hand is right-handed and takes the
  // set's weapon bonus.
  ASSERT_EQ(values.Attacks.size(), 2u);
  EXPECT_EQ(values.Attacks[0].RightHanded, 0u);
  EXPECT_EQ(values.Attacks[0].ProcSpell, 0u);
  EXPECT_EQ(values.Attacks[1].RightHanded, 1u);
  EXPECT_EQ(values.Attacks[1].ProcSpell, 700u);
  EXPECT_EQ(values.Attacks[1].ProcChance, 25u);
  EXPECT_EQ(values.Attacks[1].ProcSpellPowerFactor, 1.5f);
}
