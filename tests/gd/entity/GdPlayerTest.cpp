// The human player: its start, its savegame block with WASDDesync, checksum
// and dump, and its own listeners.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/BaseChecksum32.h"
#include "gd/entity/GdPlayer.h"
#include "content/GdSimHarness.h"
#include "support/GdTestEntityRecord.h"
#include "content/GdTestGameData.h"
#include "content/TestBytes.h"
#include "support/TestTextOutput.h"

namespace {

// Records what it hears of the player, from both of its lists.
class CHumanLog : public CGdPlayerListener, public CGdPlayerBaseListener {
 public:
  // This and the next method differ only in the parameter type, and each overrides the one of its
  // own listener interface. Distinct texts show which list was called.
  void OnPlayerDestroyed(CGdPlayer*) override { log.push_back("player destroyed"); }
  void OnPlayerDestroyed(CGdPlayerBase*) override { log.push_back("base destroyed"); }
  // One override serves both interfaces, so a log registered through both hears the entity's end
  // twice.
  void OnEntityDestroyed(CGdEntity*) override { log.push_back("entity destroyed"); }
  void OnDialogAnswer(CGdPlayer*, const std::string& answer, uint32_t value) override {
    log.push_back("answer " + answer + " " + std::to_string(value));
  }
  void OnDialogStarted(CGdPlayer*, const std::string& a, const std::string& b) override {
    log.push_back("started " + a + " " + b);
  }
  void OnLootTakeResult(CGdPlayer*, uint32_t container, uint32_t result) override {
    log.push_back("loot " + std::to_string(container) + " " + std::to_string(result));
  }
  void OnTravelStoneActivated(CGdPlayer*, CGdEntity* stone) override {
    log.push_back("stone " + std::to_string(stone->GetId()));
  }
  std::vector<std::string> log;
};

class GdPlayerTest : public ::testing::Test {
 protected:
  // Level 4 is set so that a test can recognise the record's value in the player.
  CGdPlayer* Human() {
    CTestRPGRecord record;
    record.avatarLevel = 4;
    return sim.Spawn<CGdPlayer>(1u, 1u, 1u, uint8_t{2}, uint8_t{3}, record);
  }

  CTestGameData data;
  CGdSimHarness sim{CGdSimHarness::RegistryOnly()};
};

TEST_F(GdPlayerTest, ANewHumanPlayerHasStartedItsWorkersAndIsInStep) {
  CGdPlayer* p = Human();
  EXPECT_EQ(p->GetCategory(), kGdCategoryPlayer);
  EXPECT_EQ(p->GetInitialWorkersStarted(), 1u);
  EXPECT_EQ(p->GetWASDDesync(), 0u);
  EXPECT_EQ(p->GetAvatarLevel(), 4u);
  // Only the category, the first number and the record differ from the first player. Starting the
  // workers does not depend on the category.
  auto* other = sim.Spawn<CGdPlayer>(kGdCategoryAiClan, 2u, 1u, 1u, uint8_t{2}, uint8_t{3}, CTestRPGRecord());
  EXPECT_EQ(other->GetCategory(), kGdCategoryAiClan);
  EXPECT_EQ(other->GetInitialWorkersStarted(), 1u);
  // The lookup still finds the first player after the second was created.
  EXPECT_EQ(CGdPlayer::GetPlayerByGlobalPlayer(1), p);
}

TEST_F(GdPlayerTest, WASDDesyncIsStoredCheckedAndDumpedAfterThePlayerBase) {
  CGdPlayer* p = Human();
  // 1 differs from the starting value 0, so a load that dropped the field would be noticed.
  p->SetWASDDesync(1);
  const std::string saved = GdTestSaveEntity(*p, kGdModeSavegame);
  // Stops the test before the subtraction below could wrap around on a short string.
  ASSERT_GT(saved.size(), 5u);
  // The player's own block is the last five bytes: one for the version, 1, and four for
  // WASDDesync.
  EXPECT_EQ(saved.substr(saved.size() - 5), CTestBytes().U8(1).U32(1).Bytes());
  delete p;

  const SGdTestLoadedEntity loaded = GdTestLoadEntity(saved, kGdModeSavegame);
  auto* copy = dynamic_cast<CGdPlayer*>(loaded.entity);
  ASSERT_NE(copy, nullptr);
  // The loader must consume the whole record; leftover bytes would mean that reading and writing
  // disagree.
  EXPECT_EQ(loaded.read, saved.size());
  EXPECT_EQ(copy->GetWASDDesync(), 1u);
  EXPECT_EQ(GdTestSaveEntity(*copy, kGdModeSavegame), saved);

  CBaseChecksum32 crc;
  copy->ComputeChecksum(crc);
  CTestTextOutput dump;
  copy->DumpDesync(dump);
  const std::string text = dump.Text();
  // The same line is expected under both headings, because the base's part of the dump prints the
  // checksum of the whole player, too.
  const std::string crcLine = "Crc: " + std::to_string(crc.GetValue()) + "\n";
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(text.rfind("# CGdPlayer #\n" + crcLine + "# CGdPlayerBase #\n" + crcLine, 0), 0u) << text;
  // WASDDesync is printed after the base's part has closed and before the player's own part does.
  const std::string tail = "# \\CGdPlayerBase #\nWASDDesync: 1\n# \\CGdPlayer #\n";
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
}

TEST_F(GdPlayerTest, OtherBlockVersionsAreRefusedAndMapRecordsStartAsNewPlayers) {
  CGdPlayer* p = Human();
  std::string saved = GdTestSaveEntity(*p, kGdModeSavegame);
  delete p;
  // The fifth byte from the end is the version of the player's block; the rest of the record stays
  // valid.
  saved[saved.size() - 5] = 2;
  EXPECT_EQ(GdTestEntityLoadError(saved, kGdModeSavegame),
            "CGdPlayer::CGdPlayer: save, unhandled version! (Version: 2 / Current: 1)");

  // A map record is just these 11 bytes. It has no WASDDesync block, so the player gets the values
  // of a new one.
  const std::string map = CTestBytes().U32(kGdCategoryPlayer).U32(0).U8(2).U16(0).Bytes();
  auto* fresh = dynamic_cast<CGdPlayer*>(GdTestLoadEntity(map, kGdModeMap).entity);
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->GetInitialWorkersStarted(), 1u);
  EXPECT_EQ(fresh->GetWASDDesync(), 0u);
  // Saving for a map writes the same bytes back, so the started workers leave no trace there.
  EXPECT_EQ(GdTestSaveEntity(*fresh, kGdModeMap), map);
}

TEST_F(GdPlayerTest, PlayerListenersHearTheKeyboardsEventsAndTheEndFirst) {
  CGdPlayer* p = Human();
  auto* stone = sim.Spawn<CTestEntity>(kGdCategoryObject);
  CHumanLog log;
  // The cast picks the overload: the log is both kinds of listener, and the call would be
  // ambiguous without it.
  p->AddListener(static_cast<CGdPlayerListener*>(&log), "human");
  p->AddListener(static_cast<CGdPlayerBaseListener*>(&log), "base");
  EXPECT_EQ(p->GetListeners().GetCount(), 2u) << "both entered the entity's list";
  p->NotifyDialogAnswer("yes", 2);
  p->NotifyDialogStarted("npc_a", "npc_b");
  p->NotifyLootTakeResult(7, 1);
  p->NotifyTravelStoneActivated(stone);
  p->RemoveListener(static_cast<CGdPlayerListener*>(&log));
  // Must not be logged, as the log has just left the player's list; it is still on the base's
  // list.
  p->NotifyDialogAnswer("no", 0);
  // Added again after the base listener, yet "player destroyed" comes first below. The order of
  // the end therefore follows the destruction from CGdPlayer down to the entity, not the order of
  // registration.
  p->AddListener(static_cast<CGdPlayerListener*>(&log), "human");
  delete p;
  EXPECT_EQ(log.log, (std::vector<std::string>{"answer yes 2", "started npc_a npc_b", "loot 7 1",
                                               "stone " + std::to_string(stone->GetId()), "player destroyed",
                                               "base destroyed", "entity destroyed", "entity destroyed"}));
}

}  // namespace
