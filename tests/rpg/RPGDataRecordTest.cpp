// What the simulation asks of a role-playing record: its changes told to the
// simulation's observers, the values of its campaign figures, their combat
// modes, and the recast steps of their spells.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RPGTestFixture.h"
#include "rpg/RPGData.h"

using namespace rpgtest;
using namespace rpgdata;

namespace {

// Turns each callback into a short text with its arguments and appends it to one list, so a single
// comparison checks both the values and the order across different events. The list is not emptied
// between checks.
class CRecordWatcher : public IGdRPGRecordListener {
 public:
  void OnAvatarLevelUp(uint16_t level) override { told.push_back("level " + std::to_string(level)); }
  void OnAvatarChanged() override { told.push_back("avatar"); }
  void OnEquipmentChanged(uint8_t hero) override { told.push_back("equipment " + std::to_string(hero)); }
  void OnCombatModeChanged(uint8_t figure) override { told.push_back("mode " + std::to_string(figure)); }
  void OnPartyFollowChanged(uint32_t on) override { told.push_back("follow " + std::to_string(on)); }
  void OnSpellMemoryChanged(uint8_t figure, uint32_t removed, uint32_t added) override {
    told.push_back("memory " + std::to_string(figure) + " " + std::to_string(removed) + " " + std::to_string(added));
  }
  void OnSkillsChanged(uint8_t figure) override { told.push_back("skills " + std::to_string(figure)); }
  std::vector<std::string> told;
};

// The watcher is not registered here; a test that uses it adds and removes it itself.
class RPGDataRecordTest : public RPGGameDataTest {
 protected:
  CRPGData data{kPlayerTemplate, 1};
  CRecordWatcher watcher;
};

TEST_F(RPGDataRecordTest, TheSimulationsObserversHearTheChangesOfItsFigures) {
  IGdRPGRecord& record = data;
  record.AddRecordListener(&watcher, "test");
  EXPECT_EQ(data.GetListeners().GetEntries().back().tag, std::string("test"));
  data.SetPartyFollow(1);
  data.SetDefensiveMode(0, 1);
  // With an empty mouse, clicking the avatar's quick slot 0 picks up spell 1000, which observers
  // hear as removed 1000, added 0.
  data.ClickContainerSlot(19, 0, 1, 0);
  data.LearnSkill(0, kSkillReplacing);
  EXPECT_EQ(watcher.told, (std::vector<std::string>{"follow 1", "mode 0", "memory 0 1000 0", "skills 0"}));
  // Copies have no observers; removed observers hear nothing more.
  CRPGData copy(data);
  copy.SetPartyFollow(0);
  record.RemoveRecordListener(&watcher);
  // Removing an observer twice is allowed and does nothing the second time.
  record.RemoveRecordListener(&watcher);
  data.SetPartyFollow(0);
  // Still the four entries from before: neither the copy's change nor the one after removal
  // arrived.
  EXPECT_EQ(watcher.told.size(), 4u);
  EXPECT_TRUE(data.GetListeners().IsEmpty());
}

TEST_F(RPGDataRecordTest, FigureValuesCombatModesAndRecastSteps) {
  IGdRPGRecord& record = data;
  SGdRPGFigureStats stats;
  ASSERT_TRUE(record.GetFigureStats(0, stats));
  SRPGFigureValues values;
  data.GetAvatar().GetFigureValues(values);
  EXPECT_EQ(stats.level, data.GetAvatar().GetLevel());
  EXPECT_EQ(stats.health, values.Health);
  EXPECT_EQ(stats.healthBonus, values.HealthBonus);
  EXPECT_EQ(stats.armour, values.AC);
  EXPECT_EQ(stats.mana, values.Mana);
  EXPECT_EQ(stats.attacks.size(), values.Attacks.size());
  EXPECT_EQ(stats.abilities, values.Abilities);
  EXPECT_FALSE(record.GetFigureStats(4, stats)) << "no hero at position 3";
  // Position 2 is figure 3, which has values as soon as the hero has joined.
  data.AddHero(2, kHeroBran);
  EXPECT_TRUE(record.GetFigureStats(3, stats));

  // The casts give the list one element type, so figure is a uint8_t. The indexes cover the
  // avatar, a hero and an empty place, and int() makes the failure text show a number instead of a
  // character.
  for (uint8_t figure : {uint8_t(0), uint8_t(3), uint8_t(5)}) {
    EXPECT_EQ(record.HasCombatModeFlag(figure), data.KeepsDistance(figure)) << int(figure);
  }
  // The recast step of a spell the figure holds in a quick slot.
  record.SetRecast(0, kSpellBasic, 1049);
  EXPECT_EQ(data.GetAvatar().GetSpellMemory().GetRecastStep(kSpellBasic), 1049u);
  // The avatar has no quick slot with this spell, so nothing is stored and its step still reads 0.
  // The next call names position 4, where nobody stands, and is ignored too.
  record.SetRecast(0, kSpellTier2, 77);
  record.SetRecast(5, kSpellBasic, 77);
  EXPECT_EQ(data.GetAvatar().GetSpellMemory().GetRecastStep(kSpellTier2), 0u);
}

}  // namespace
