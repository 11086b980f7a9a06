#include <gtest/gtest.h>

#include "RPGTestFixture.h"
#include "rpg/RPGData.h"

using namespace rpgtest;
using namespace rpgdata;

class RPGDataSpellsTest : public RPGGameDataTest {
 protected:
  RPGDataSpellsTest() { data.AddListener(&listener, "test"); }
  ~RPGDataSpellsTest() override { data.RemoveListener(&listener); }

  CRPGSpellBook& Book() { return data.GetAvatar().GetSpellBook(); }
  CRPGSpellMemory& Memory() { return data.GetAvatar().GetSpellMemory(); }
  CRPGInventoryMouse& Mouse() { return data.GetInventory().GetMouseInventory(); }

  // The avatar knows skill 100: spell 1000 in book slot 0 and quick slot 0; 2 points left.
  CRPGData data{kPlayerTemplate, 1};
  CRecordingListener listener;
};

TEST_F(RPGDataSpellsTest, ASpellDraggedAndReleasedGoesBackToItsBookSlot) {
  data.ClickContainerSlot(3, 0, 1, 0);
  EXPECT_EQ(Mouse().GetSpell(), kSpellBasic);
  EXPECT_EQ(Book().GetSpell(0), kSpellBasic);  // the book keeps it
  data.ReturnMouseContent();
  EXPECT_EQ(Book().GetSpells(), (CRPGSpellBase::Slots{{0, kSpellBasic}}));
  EXPECT_TRUE(Mouse().IsEmpty());
  EXPECT_EQ(listener.Take(), (std::vector<std::string>{"Slot 1 0", "Slot 3 0", "Slot 1 0"}));
}

TEST_F(RPGDataSpellsTest, DroppingOnAQuickSlotTeachesTheBookFirst) {
  Mouse().SetSpell(kSpellTier2);
  Mouse().SetSource(3, 5);
  data.ClickContainerSlot(19, 1, 1, 0);
  EXPECT_EQ(Book().GetSpell(1), kSpellTier2);
  EXPECT_EQ(Memory().GetSpell(1), kSpellTier2);
  EXPECT_TRUE(Mouse().IsEmpty());
  EXPECT_EQ(listener.Take(), (std::vector<std::string>{"Slot 3 65535", "SpellMemory 0 0 1005", "Slot 1 0",
                                                         "Slot 19 1"}));

  // Quick slot 0 dropped onto quick slot 1: it moves, the spell there rides on.
  data.ClickContainerSlot(19, 0, 1, 0);
  EXPECT_EQ(Mouse().GetSpell(), kSpellBasic);
  EXPECT_EQ(listener.Take(), (std::vector<std::string>{"SpellMemory 0 1000 0", "Slot 1 0", "Slot 19 0"}));
  data.ClickContainerSlot(19, 1, 1, 0);
  EXPECT_EQ(Memory().GetSpells(), (CRPGSpellBase::Slots{{1, kSpellBasic}}));
  EXPECT_EQ(Mouse().GetSpell(), kSpellTier2);
  EXPECT_EQ(Mouse().GetReturnToSource(), 0u);
  EXPECT_EQ(listener.Take(), (std::vector<std::string>{"SpellMemory 0 1005 1000", "Slot 1 0", "Slot 19 1"}));

  // Released after being replaced: the book has it, nothing more happens.
  data.ReturnMouseContent();
  EXPECT_EQ(listener.Take(), (std::vector<std::string>{"Slot 1 0"}));
}

TEST_F(RPGDataSpellsTest, ABookNeverHoldsASpellTwice) {
  Book().SetSlot(4, kSpellTier2);
  data.ClickContainerSlot(3, 0, 1, 0);  // take 1000
  data.ClickContainerSlot(3, 4, 1, 0);  // drop it on 1005's slot
  EXPECT_EQ(Book().GetSpells(), (CRPGSpellBase::Slots{{4, kSpellBasic}}));
  EXPECT_EQ(Mouse().GetSpell(), kSpellTier2);
  EXPECT_EQ(Mouse().GetReturnToSource(), 0u);
  data.ReturnMouseContent();  // replaced on the way: into a free book slot
  EXPECT_EQ(Book().GetSpells(), (CRPGSpellBase::Slots{{0, kSpellTier2}, {4, kSpellBasic}}));
  data.ClickContainerSlot(3, 0, 1, 0);
  data.ClickContainerSlot(3, 0, 1, 0);  // dropped onto itself: the mouse empties
  EXPECT_TRUE(Mouse().IsEmpty());
  EXPECT_EQ(Book().GetSpells(), (CRPGSpellBase::Slots{{0, kSpellTier2}, {4, kSpellBasic}}));
  // A quick slot spell released goes back where it was taken.
  data.ClickContainerSlot(19, 0, 1, 0);
  EXPECT_TRUE(Memory().GetSpells().empty());
  listener.Take();
  data.ReturnMouseContent();
  EXPECT_EQ(Memory().GetSpell(0), kSpellBasic);
  EXPECT_EQ(listener.Take(), (std::vector<std::string>{"SpellMemory 0 0 1000", "Slot 19 0", "Slot 1 0"}));
  // A held item keeps spells where they are.
  Mouse().SetSlot(0, Equipment(kRing));
  data.ClickContainerSlot(19, 0, 1, 0);
  data.ClickContainerSlot(3, 4, 1, 0);
  EXPECT_EQ(Mouse().GetSpell(), 0u);
  EXPECT_TRUE(listener.Take().empty());
}

TEST_F(RPGDataSpellsTest, LearningASkillThatReplacesASpellEmptiesItsQuickSlot) {
  data.LearnSkill(0, kSkillReplacing);
  EXPECT_EQ(Book().GetSpells(), (CRPGSpellBase::Slots{{0, kSpellReplacement}}));
  EXPECT_TRUE(Memory().GetSpells().empty());
  EXPECT_EQ(data.GetAvatar().GetSkillPointsLeft(), 1u);
  EXPECT_EQ(listener.Take(), (std::vector<std::string>{"Slot 3 0", "Slot 19 0", "Slot 3 0", "Skills 0 102"}));

  // Refused: nothing changes, nobody is told.
  data.LearnSkill(0, kSkillReplacing);   // known
  data.LearnSkill(0, 4711);              // unknown to the game data
  data.LearnSkill(3, kSkillBasic);       // nobody at position 2
  data.LearnSkill(200, kSkillBasic);     // no figure index
  data.LearnSkill(1, kSkillFollowUp);    // Bran lacks the prerequisite
  EXPECT_TRUE(listener.Take().empty());
  EXPECT_EQ(data.GetAvatar().GetSkillPointsLeft(), 1u);

  data.AddAvatarSpell(kSpellTier2);
  EXPECT_EQ(listener.Take(), (std::vector<std::string>{"Slot 3 1"}));
}

TEST_F(RPGDataSpellsTest, HeroesFillTheirQuickSlotsByThemselves) {
  data.AddHero(1, kHeroIlwen);  // learns 100 and puts 1000 into quick slot 0
  data.FindHero(1)->AddSkillPoints(1);
  listener.Take();
  data.LearnSkill(2, kSkillTier2);
  const CRPGSpellMemory& memory = data.FindHero(1)->GetSpellMemory();
  EXPECT_EQ(memory.GetSpells(), (CRPGSpellBase::Slots{{0, kSpellBasic}, {1, kSpellTier2}}));
  EXPECT_EQ(listener.Take(), (std::vector<std::string>{"Slot 5 1", "SpellMemory 2 1000 0", "Slot 21 0",
                                                         "SpellMemory 2 0 1000", "Slot 21 0", "SpellMemory 2 0 1005",
                                                         "Slot 21 1", "Skills 2 105"}));

  // Without the setting nothing is filled; switching it on fills at once.
  data.ClearSpellMemorySlot(21, 1);
  data.SetHeroAutoSpellMemory(2, 0);
  data.FillHeroSpellMemory(1);
  EXPECT_EQ(memory.GetSpell(1), 0u);
  data.SetHeroAutoSpellMemory(2, 1);
  EXPECT_EQ(memory.GetSpell(1), kSpellTier2);
  // A spell standing in another quick slot moves to its tier's slot.
  data.FindHero(1)->GetSpellMemory().RemoveSlot(1);
  data.FindHero(1)->GetSpellMemory().SetSlot(5, kSpellTier2);
  listener.Take();
  data.FillHeroSpellMemory(1);
  EXPECT_EQ(memory.GetSpells(), (CRPGSpellBase::Slots{{0, kSpellBasic}, {1, kSpellTier2}}));
  EXPECT_EQ(listener.Take(), (std::vector<std::string>{"SpellMemory 2 1000 0", "Slot 21 0", "SpellMemory 2 0 1000",
                                                         "Slot 21 0", "SpellMemory 2 1005 0", "Slot 21 5",
                                                         "SpellMemory 2 0 1005", "Slot 21 1"}));
  data.SetHeroAutoSpellMemory(9, 1);
  data.SetHeroAutoSpellMemory(4, 1);  // nobody at position 3: told, nothing stored
  EXPECT_EQ(listener.Take(), (std::vector<std::string>{"AutoSpellMemory 4"}));
}

TEST_F(RPGDataSpellsTest, ClearingQuickSlotsAndRecastSteps) {
  data.ClearSpellMemorySlot(19, 3);
  EXPECT_EQ(listener.Take(), (std::vector<std::string>{"Slot 19 3"}));
  data.ClearSpellMemorySlot(19, 0);
  EXPECT_EQ(listener.Take(), (std::vector<std::string>{"SpellMemory 0 1000 0", "Slot 19 0"}));
  data.ClearSpellMemorySlot(21, 0);  // nobody at position 1
  EXPECT_EQ(listener.Take(), (std::vector<std::string>{"Slot 21 0"}));

  Memory().SetSlot(0, kSpellBasic);
  Memory().SetRecastStep(kSpellBasic, 900);
  data.FindHero(0)->GetSpellMemory().SetSlot(2, kSpellBasic);
  data.FindHero(0)->GetSpellMemory().SetRecastStep(kSpellBasic, 800);
  data.ResetSpellMemories();
  EXPECT_EQ(Memory().GetRecastSteps(), (CRPGSpellMemory::RecastSteps{{0, 0}}));
  EXPECT_EQ(data.FindHero(0)->GetSpellMemory().GetRecastSteps(), (CRPGSpellMemory::RecastSteps{{2, 0}}));

  EXPECT_EQ(data.GetSpellContainer(4), &data.FindHero(0)->GetSpellBook());
  EXPECT_EQ(data.GetSpellContainer(5), nullptr);
  EXPECT_EQ(data.GetSpellBookContainer(19), nullptr);
  EXPECT_EQ(data.GetSpellMemoryContainer(19), &Memory());
  EXPECT_EQ(data.GetSpellContainer(9), nullptr);
}
