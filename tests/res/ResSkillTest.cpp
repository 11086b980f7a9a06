/*
 * Checks that skill and ability records read back from builder bytes with the expected values, and
 * that bad input is refused. Each test fills a builder struct, turns it into bytes with Bytes and
 * hands them to ReadAll, which runs the reading constructor and checks that nothing is left over.
 * Failures are provoked by cutting the bytes short or changing a version, and version errors are
 * compared as exact text.
 */
#include <gtest/gtest.h>

#include "res/ResAbility.h"
#include "res/ResSkill.h"
#include "ResTestUtil.h"

using namespace resbuild;

TEST(CResSkill, ReadsWhatTheBuilderWrote) {
  Skill s;
  s.id = 31;
  s.prerequisite = 30;
  s.acBonus = 5;
  s.healthBonus = 60;
  s.manaBonus = 70;
  s.requiredSkillCount = 2;
  s.iconName = "skill_icon";
  s.secondTexture = "skill_second";
  s.abilities = {10, 11};
  s.spells.spells = {{400, 1.0f, 1}};

  const CResSkill skill = ReadAll<CResSkill>(Bytes(s));
  EXPECT_EQ(skill.GetVersion(), 3);
  EXPECT_EQ(skill.GetID(), 31u);
  EXPECT_EQ(skill.GetPrerequisite(), 30u);
  EXPECT_EQ(skill.GetArmourClassBonus(), 5);
  EXPECT_EQ(skill.GetHealthBonus(), 60);
  EXPECT_EQ(skill.GetManaBonus(), 70);
  EXPECT_EQ(skill.GetRequiredSkillCount(), 2);
  EXPECT_EQ(skill.GetIconName(), "skill_icon");
  EXPECT_EQ(skill.GetSecondTextureName(), "skill_second");
  EXPECT_EQ(skill.GetAbilities(), (std::vector<uint32_t>{10, 11}));  // the paired words are dropped
  EXPECT_TRUE(skill.GetSpellManager().HasSpell(400));
  EXPECT_EQ(skill.GetInGameItemType(), u"no InGameItemType");

  // The copy takes new texts while the source keeps its "no string" default, so the two records
  // must not share their texts.
  CResSkill copy(skill);
  copy.SetTexts(u"Name", u"Desc", u"Type");
  EXPECT_EQ(copy.GetInGameItemType(), u"Type");
  EXPECT_EQ(copy.GetName(), u"Name");
  EXPECT_EQ(skill.GetName(), u"no string");

  const CResSkill bare = ReadAll<CResSkill>(Bytes(Skill()));
  EXPECT_FALSE(bare.GetSpellManager().HasSpells());
  ExpectEveryPrefixFails<CResSkill>(Bytes(s));
}

TEST(CResSkill, WrongVersionsOfTheSkillAndItsSpellList) {
  Skill s;
  s.version = 2;
  ExpectReadError<CResSkill>(Bytes(s), "CResSkill::CResSkill: wrong file version! (Version: 2)\n");
  // The spell list is read inside the skill's constructor, so its version error comes out under
  // the list's own class name.
  Skill inner;
  inner.spells.version = 3;
  ExpectReadError<CResSkill>(Bytes(inner),
                             "CResSpellManager::CResSpellManager: wrong file version! (Version: 3)\n");
}

TEST(CResAbility, ReadsBothVersions) {
  struct Case {
    uint8_t version;
    uint8_t storedFlags;
    uint8_t expectedFlags;
  };
  // Both cases store flag 1, but only version 2 hands it back. With the texts "first" and "" the
  // record takes 18 bytes in version 1 and 19 in version 2.
  for (const Case& c : {Case{1, 1, 0}, Case{2, 1, 1}}) {
    Ability a;
    a.version = c.version;
    a.id = 93;
    a.flags = c.storedFlags;
    a.firstText = "first";
    a.secondText = "";
    const std::string bytes = Bytes(a);
    const CResAbility ability = ReadAll<CResAbility>(bytes);
    EXPECT_EQ(ability.GetVersion(), c.version);
    EXPECT_EQ(ability.GetID(), 93u);
    EXPECT_EQ(ability.GetFlags(), c.expectedFlags);
    EXPECT_EQ(ability.GetFirstText(), "first");
    EXPECT_EQ(ability.GetSecondText(), "");
    // Version 1 has no flag byte.
    EXPECT_EQ(bytes.size(), 1u + 4 + (c.version == 2 ? 1 : 0) + 4 + 5 + 4);
    ExpectEveryPrefixFails<CResAbility>(bytes);
  }
  // 0 and 3 lie just outside the accepted versions 1 and 2.
  for (uint8_t v : {0, 3}) {
    Ability a;
    a.version = v;
    ExpectReadError<CResAbility>(Bytes(a), "CResAbility::CResAbility: unhandled version (Version: " + std::to_string(v) + ")");
  }
}
