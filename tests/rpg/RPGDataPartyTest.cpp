/*
 * Checks the party rules of CRPGData: where a joining hero stands, what it starts with, how
 * experience raises the avatar and pulls heroes along, and how settings and combat modes reach a
 * figure. Calls use two numberings: a position p names a hero's place, while a figure index is 0
 * for the avatar and p + 1 for that hero. The recorded notices fix the order in which consequences
 * are told, including the calls that change nothing but still report. A record built from the
 * player template already has Bran at position 0; a default-built one has no heroes.
 */
#include <gtest/gtest.h>

#include "RPGTestFixture.h"
#include "rpg/RPGData.h"

using namespace rpgtest;
using namespace rpgdata;

TEST(RPGDataLevelRulesTest, HeroLevelsFromTheAvatarsLevel) {
  struct Case {
    uint16_t level;
    uint16_t minimum;
    int32_t threeFifths;
  };
  // The last column is not plain truncation: level 4 gives 3 although three fifths of it are 2.4,
  // while level 12 gives 7 for 7.2.
  for (const Case& c : {Case{0, 0, 0}, Case{1, 1, 1}, Case{2, 2, 1}, Case{4, 3, 3}, Case{10, 9, 6}, Case{12, 11, 7},
                        Case{30, 27, 18}}) {
    SCOPED_TRACE(c.level);
    EXPECT_EQ(CRPGData::GetMinHeroLevel(c.level), c.minimum);
    EXPECT_EQ(CRPGData::GetThreeFifthsLevel(c.level), c.threeFifths);
    EXPECT_EQ(CRPGData::GetLevelAsIs(c.level), c.level);
  }
  // The float rule of the heroes' minimum is (9 L + 2) / 10 for every level.
  for (uint32_t level = 0; level <= 0xFFFF; ++level) {
    if (CRPGData::GetMinHeroLevel(static_cast<uint16_t>(level)) != (9 * level + 2) / 10) {
      ADD_FAILURE() << "level " << level << ": " << CRPGData::GetMinHeroLevel(static_cast<uint16_t>(level));
      break;
    }
  }
}

class RPGDataPartyTest : public RPGGameDataTest {
 protected:
  RPGDataPartyTest() { data.AddListener(&listener, "test"); }
  // The listener is destroyed before the record, so it has to be unregistered here.
  ~RPGDataPartyTest() override { data.RemoveListener(&listener); }

  CRPGData data{kPlayerTemplate, 1};  // the avatar at level 1, Bran at position 0
  CRecordingListener listener;
};

TEST_F(RPGDataPartyTest, HeroesTakeTheFirstFreePositionOfTheirGroup) {
  for (uint16_t p : {1, 2, 3, 4}) data.AddHero(p, kHeroBran);
  data.AddHero(CRPGData::kNoPosition, kHeroBran);  // 0 to 4 taken: ordinary heroes never go to 5 or 6
  EXPECT_FALSE(data.HasHero(5));
  data.RemoveHero(2);
  // Removing from an empty position does nothing: the list below has a single HeroRemoved 2. The
  // next hero without a given position then fills that gap.
  data.RemoveHero(2);
  data.AddHero(CRPGData::kNoPosition, kHeroBran);
  EXPECT_TRUE(data.HasHero(2));
  data.AddHero(CRPGData::kNoPosition, 99999);  // a hero the game data lacks: nothing, no assertion
  EXPECT_EQ(listener.Take(), (std::vector<std::string>{"HeroAdded 1", "HeroAdded 2", "HeroAdded 3", "HeroAdded 4",
                                                         "HeroRemoved 2", "HeroAdded 2"}));

  CRPGData party;
  party.AddHero(5, kHeroSpecial);
  party.AddHero(6, kHeroSpecial);
  party.AddHero(CRPGData::kNoPosition, kHeroSpecial);  // 5 and 6 taken, 0 to 4 free: not added
  EXPECT_EQ(party.GetHeroes().size(), 2u);
  party.RemoveHero(5);
  party.AddHero(CRPGData::kNoPosition, kHeroSpecial);
  EXPECT_TRUE(party.HasHero(5));
  party.AddHero(7, kHeroBran);  // no such position
  party.AddHero(5, kHeroBran);  // an existing hero is never replaced
  EXPECT_EQ(party.FindHero(5)->GetTemplate(), kHeroSpecial);
  EXPECT_EQ(party.GetHeroes().size(), 2u);
}

TEST_F(RPGDataPartyTest, AJoiningHeroStartsAtTheMinimumLevel) {
  // The level has to be set before the hero joins, as the minimum is taken at that moment: (9 * 10
  // + 2) / 10 = 9.
  data.GetAvatar().SetAvatarLevel(10, 0);
  data.AddHero(1, kHeroBran);
  const CRPGHero& hero = *data.FindHero(1);
  EXPECT_EQ(hero.GetLevel(), 9u);
  // The 2 points of the hero's record plus one for each of the 9 levels.
  EXPECT_EQ(hero.GetSkillPointsLeft(), 2u + 9u);
  EXPECT_EQ(hero.GetNPCTag(), "HeroBran");
  EXPECT_EQ(hero.GetEquipment().GetType(), 13u);
  EXPECT_EQ(hero.GetHealth(), 80u);
}

TEST_F(RPGDataPartyTest, IlwenLearnsHerPlanAndWearsWhatSheMay) {
  data.AddHero(1, kHeroIlwen);
  const CRPGHero& ilwen = *data.FindHero(1);
  EXPECT_TRUE(ilwen.GetSkills().HasSkill(kSkillBasic));
  EXPECT_EQ(ilwen.GetSkillPointsLeft(), 1u);  // 1 of the record + level 1, one spent
  EXPECT_EQ(ilwen.IsFemale(), 1u);
  EXPECT_EQ(ilwen.GetRace(), 2u);
  EXPECT_EQ(ilwen.GetSpellMemory().GetSpells(), (CRPGSpellBase::Slots{{0, kSpellBasic}}));
  // Her own armour and the sword; no helmet.
  EXPECT_EQ(ilwen.GetEquipment().GetAllSlots(),
            (CRPGInventoryBase::Slots{{6, Equipment(kSword)}, {7, Equipment(kIlwenArmour)}}));
  // The numbers differ in kind: SpellMemory and Skills name figure 2, HeroAdded and Equipment name
  // position 1. Slot 5 is her spell book (4 + position) and 21 her quick slots (20 + position).
  EXPECT_EQ(listener.Take(), (std::vector<std::string>{"HeroAdded 1", "Slot 5 0", "SpellMemory 2 0 1000", "Slot 21 0",
                                                         "Skills 2 100", "Equipment 1 7", "Equipment 1 6"}));

  // Tags are compared without regard to case.
  for (const char* tag : {"HeroIlwen", "heroilwen", "HEROILWEN"}) {
    EXPECT_TRUE(data.HasHeroWithTag(tag));
    EXPECT_EQ(data.GetHeroPositionByTag(tag), 1u);
    EXPECT_EQ(data.FindHeroByTag(tag), data.FindHero(1));
  }
  EXPECT_EQ(data.GetHeroPositionByTag("HeroNone"), CRPGData::kNoPosition);
  EXPECT_EQ(data.FindHeroByTag("HeroNone"), nullptr);
  EXPECT_TRUE(data.HasHeroWithTemplate(kHeroIlwen));
  EXPECT_FALSE(data.HasHeroWithTemplate(kHeroSpecial));
}

TEST_F(RPGDataPartyTest, ExperienceRaisesLevelsOneByOneAndLiftsLaggingHeroes) {
  data.AddXP(1000);
  EXPECT_EQ(data.GetAvatar().GetLevel(), 6u);
  EXPECT_EQ(data.GetAvatar().GetSkillPointsLeft(), 2u + 5u);
  const CRPGHero& bran = *data.FindHero(0);
  EXPECT_EQ(bran.GetLevel(), 5u);
  EXPECT_EQ(bran.GetSkillPointsLeft(), 3u + 4u);  // one per lift
  // Experience is told first, then each level by itself, followed by a lift if the heroes' minimum
  // rose. The minimum for levels 2 to 6 is 2, 2, 3, 4, 5, so level 3 lifts nobody and Bran gains
  // four points, not five.
  EXPECT_EQ(listener.Take(),
            (std::vector<std::string>{"Experience 1000", "AvatarLevelUp 2", "HeroLevelsRaised 2", "AvatarLevelUp 3",
                                      "AvatarLevelUp 4", "HeroLevelsRaised 3", "AvatarLevelUp 5", "HeroLevelsRaised 4",
                                      "AvatarLevelUp 6", "HeroLevelsRaised 5"}));

  // A hero far below jumps to the minimum at once, for one point.
  data.GetAvatar().SetAvatarLevel(8, 0);
  data.GetAvatar().SetXP(1900, 0);
  // The avatar reaches level 9, whose minimum is (81 + 2) / 10 = 8. Bran goes from 5 to 8 in one
  // lift and so gets one point, 7 + 1.
  data.AddXP(600);
  EXPECT_EQ(bran.GetLevel(), 8u);
  EXPECT_EQ(bran.GetSkillPointsLeft(), 8u);

  // The experience stops one point below the last level's threshold.
  data.AddXP(700);
  EXPECT_EQ(data.GetAvatar().GetXP(), kLastLevelXP - 1);
  EXPECT_EQ(data.GetAvatar().GetLevel(), 9u);
  listener.Take();
  data.AddXP(5);
  EXPECT_EQ(data.GetAvatar().GetXP(), kLastLevelXP - 1);
  // The notice carries the amount really gained, which is 0 at the cap.
  EXPECT_EQ(listener.Take(), (std::vector<std::string>{"Experience 0"}));
  // At or above the threshold (a savegame, say) nothing wraps around.
  data.GetAvatar().SetXP(5000, 0);
  data.AddXP(10);
  // The cap limits gains and does not cut experience already there: 5000 stays, and the level
  // comes to kLastLevel.
  EXPECT_EQ(data.GetAvatar().GetXP(), 5000u);
  EXPECT_EQ(data.GetAvatar().GetLevel(), kLastLevel);
}

TEST_F(RPGDataPartyTest, HeroesLearnTheirPlanAsTheirSettingAllows) {
  data.AddHero(1, kHeroPlanner);
  CRPGHero& planner = *data.FindHero(1);
  EXPECT_EQ(planner.GetSkills().GetSkills(), (std::set<uint32_t>{kSkillBasic, kSkillFollowUp}));
  EXPECT_EQ(planner.GetSkillPointsLeft(), 2u);

  // Taking the skill away directly shows the difference: switching the setting off leaves the gap,
  // switching it on learns the plan at once.
  planner.GetSkills().RemoveSkill(kSkillFollowUp);
  listener.Take();
  data.SetHeroAutoSkill(2, 0);
  EXPECT_EQ(planner.GetAutoSkill(), 0u);
  EXPECT_FALSE(planner.GetSkills().HasSkill(kSkillFollowUp));
  data.SetHeroAutoSkill(2, 1);
  EXPECT_TRUE(planner.GetSkills().HasSkill(kSkillFollowUp));
  // When switching on, the learning is told before the setting itself.
  EXPECT_EQ(listener.Take(), (std::vector<std::string>{"HeroAutoSkill 2", "Slot 5 2", "Skills 2 101",
                                                         "HeroAutoSkill 2"}));
}

TEST_F(RPGDataPartyTest, FigureIndexesThatNameNobodyChangeNothing) {
  data.SetDefensiveMode(3, 5);  // no hero at position 2
  data.SetOffensiveMode(0, 6);
  data.SetDefensiveMode(9, 5);  // no figure index at all
  data.SetHeroAutoSkill(3, 0);
  data.SetHeroAutoSkill(0, 0);
  // The notice goes out whether or not the figure exists, so a listener must not take it as proof
  // of a change.
  EXPECT_EQ(listener.Take(), (std::vector<std::string>{"CombatMode 3", "CombatMode 0", "CombatMode 9",
                                                         "HeroAutoSkill 3", "HeroAutoSkill 0"}));
  EXPECT_EQ(data.GetFigureOffensiveMode(0), 6u);
  EXPECT_EQ(data.GetFigureDefensiveMode(3), 0u);
  EXPECT_FALSE(data.IsFigureIndexValid(3));
  EXPECT_TRUE(data.IsFigureIndexValid(1));
  data.SetAvatarFromRecord(4711);
  // An unknown record id leaves the avatar as it was.
  EXPECT_EQ(data.GetAvatar().GetTemplate(), kAvatarUnit);
}

TEST_F(RPGDataPartyTest, WhoKeepsItsDistance) {
  struct Case {
    const char* name;
    std::vector<std::pair<uint16_t, uint32_t>> worn;
    uint32_t defensive, offensive;
    bool expected;
  };
  // The two numbers are the defensive and the offensive mode, in that order. A bow keeps its
  // distance with both at 0, a sword needs the defensive mode, and a rod does so until the
  // offensive mode is set.
  const Case cases[] = {
      {"a bow", {{5, kBow}}, 0, 0, true},
      {"a sword, defensive", {{6, kSword}}, 1, 0, true},
      {"a sword, not defensive", {{6, kSword}}, 0, 0, false},
      {"a rod, not offensive", {{6, kRod}}, 0, 0, true},
      {"a rod, offensive", {{6, kRod}}, 0, 1, false},
      {"nothing worn", {}, 1, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CRPGHero& bran = *data.FindHero(0);
    // A fresh container removes what the previous case put on; 12 is the equipment of position 0,
    // where Bran stands.
    bran.GetEquipment() = CRPGEquipment(12);
    for (auto [slot, item] : c.worn) bran.GetEquipment().SetSlot(slot, Equipment(item));
    data.SetDefensiveMode(1, c.defensive);
    data.SetOffensiveMode(1, c.offensive);
    EXPECT_EQ(data.KeepsDistance(1), c.expected);
  }
  // Figure 4 would be position 3, where nobody stands, and 200 is no figure index.
  EXPECT_FALSE(data.KeepsDistance(4));
  EXPECT_FALSE(data.KeepsDistance(200));
}
