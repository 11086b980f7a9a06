// Whole games through the game root: determinism over many steps, savegames
// and maps saved and loaded back.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/BaseChecksum32.h"
#include "gd/core/GtGameSettings.h"
#include "gd/core/GtRandom.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdPlayerBase.h"
#include "gd/entity/GdPlayerKit.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdWorldSaveLoad.h"
#include "gd/job/GdJobChain.h"
#include "gd/job/GdJobManager.h"
#include "support/GdTestEntityRecord.h"
#include "support/GdTestGame.h"
#include "content/TempFolder.h"

namespace {

// Whether a line has the label followed by one of the characters.
bool SomeLineStartsWith(const std::string& text, const std::string& label, const std::string& next) {
  for (size_t at = text.find("\n" + label); at != std::string::npos; at = text.find("\n" + label, at + 1)) {
    const size_t after = at + 1 + label.size();
    if (after < text.size() && next.find(text[after]) != std::string::npos) return true;
  }
  return false;
}

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

class GdGameTest : public ::testing::Test {
 protected:
  CTestTempFolder temp{true};
};

TEST_F(GdGameTest, ANewGameRunsAThousandStepsAlikeForTheSameSeed) {
  CTestGame::SOptions options;
  options.seed = 7;
  CTestGame first(options);
  const std::vector<uint32_t> sums = first.Run(1000);
  // The content did something: figures came and went, spells were cast and
  // ended.
  EXPECT_GT(first.Main().GetIdAdministration().GetNextID(), options.actors + 2 + 4 + 30);
  const std::string dump = first.Dump();
  // Figures fought each other by their own choice and by orders (turning to
  // their victims), were stunned and killed, hate each other, and cast with
  // their cooldowns running; the human race's ability is theirs.
  EXPECT_TRUE(SomeLineStartsWith(dump, "Orders: ", "123456789"));
  EXPECT_TRUE(SomeLineStartsWith(dump, "Stuns: ", "123456789"));
  EXPECT_NE(dump.find("# CGdJobChainDie #"), std::string::npos);
  EXPECT_LT(Count(dump, "\nAngle: 0 / 0 / 0\n"), Count(dump, "\nAngle: "));
  // The dead leave every hate list at once; at step 700 the living hate.
  CTestGame probe(options);
  probe.Run(700);
  EXPECT_NE(probe.Dump().find("\nHateValue: "), std::string::npos);
  EXPECT_NE(dump.find("\nSpell 2: 1 / "), std::string::npos);
  EXPECT_NE(dump.find("# CGdAbilityBase #\n Type: 72\n"), std::string::npos);
  EXPECT_GT(first.CountFigures(), 0u);

  CTestGame second(options);
  EXPECT_EQ(second.Run(1000), sums);
  EXPECT_EQ(second.Dump(), dump);

  options.seed = 8;
  CTestGame other(options);
  EXPECT_NE(other.Run(20), std::vector<uint32_t>(sums.begin(), sums.begin() + 20));
}

TEST_F(GdGameTest, ASavegameLoadsBackWithItsIdsLinksAndTriggersAndGoesOnAlike) {
  CTestGame::SOptions options;
  options.seed = 3;
  CTestGame game(options);
  game.Run(150);
  ASSERT_GT(game.CountFigures(), 0u);
  game.Save(temp / "save1.cnk", kGdModeSavegame);
  const std::string dump = game.Dump(false);
  // The computer player has taken its kit over; it listens to the human
  // player's list and to its own.
  CGdIdAdministration& ids = game.Main().GetIdAdministration();
  EXPECT_EQ(ids.GetEntityByScriptTag("pk_test"), nullptr);
  const auto* clan = dynamic_cast<CGdPlayerBase*>(CGdEntityIterator(ids, kGdCategoryAiClan).Next());
  ASSERT_NE(clan, nullptr);
  EXPECT_EQ(clan->GetBuildingTypeCount(), 2u);
  EXPECT_NE(dump.find("\nHuman listeners: " + std::to_string(clan->GetId()) + "\n"), std::string::npos);
  EXPECT_NE(dump.find("\nPlayer listeners: " + std::to_string(clan->GetId()) + "\n"), std::string::npos);

  CTestGame loaded(temp / "save1.cnk", kGdModeSavegame, 0);
  // Ids, the next id, listener links (registry and entities) and pending
  // triggers are all in the dump; only the generator differs: it is reseeded.
  EXPECT_EQ(loaded.Dump(false), dump);
  EXPECT_EQ(loaded.GetStep(), 150u);
  const CGtRandom& random = loaded.Main().GetGameSettings().GetRandom();
  EXPECT_EQ(random.GetWord1(), 0u);
  EXPECT_EQ(random.GetWord2(), 1000u);

  // Saving the loaded game gives the same chunks, but for the generator words.
  loaded.Save(temp / "save2.cnk", kGdModeSavegame);
  auto original = GdTestReadChunks(temp / "save1.cnk");
  auto again = GdTestReadChunks(temp / "save2.cnk");
  EXPECT_EQ(GdTestChunkOrder(temp / "save2.cnk"), GdTestChunkOrder(temp / "save1.cnk"));
  ASSERT_EQ(original.size(), again.size());
  for (const auto& [id, chunk] : original) {
    if (id == 900) continue;
    EXPECT_TRUE(again.at(id) == chunk) << "chunk " << id;
  }
  EXPECT_EQ(original.at(900).content.substr(6), again.at(900).content.substr(6));

  // The loaded game goes on as the saved one does with the same seed.
  game.Main().GetGameSettings().GetRandom().Reseed(0);
  const std::vector<uint32_t> sums = game.Run(300);
  EXPECT_EQ(loaded.Run(300), sums);
}

// The first line where two dumps differ, for a readable failure.
std::string FirstDumpDifference(const std::string& a, const std::string& b) {
  size_t line = 1;
  for (size_t i = 0, start = 0; i < a.size() && i < b.size(); ++i) {
    if (a[i] != b[i]) {
      const size_t endA = a.find('\n', start), endB = b.find('\n', start);
      return "line " + std::to_string(line) + ": " + a.substr(start, endA - start) + " | " +
             b.substr(start, endB - start);
    }
    if (a[i] == '\n') {
      ++line;
      start = i + 1;
    }
  }
  return a.size() == b.size() ? "none" : "one dump ends at line " + std::to_string(line);
}

TEST_F(GdGameTest, GamesLoadedAtAnyStepGoOnAThousandStepsLikeTheSavedOnesReseeded) {
  // Figures fight, die and come in; at each of these steps triggers of many
  // objects are due together and figures have moved between nodes of the
  // spatial index and turned since they last moved.
  struct SCase {
    uint32_t seed;
    uint32_t saveStep;
  };
  for (const SCase& c : {SCase{3, 150}, SCase{1, 777}, SCase{7, 1234}}) {
    SCOPED_TRACE("seed " + std::to_string(c.seed) + ", saved at step " + std::to_string(c.saveStep));
    CTestGame::SOptions options;
    options.seed = c.seed;
    CTestGame game(options);
    game.Run(c.saveStep);
    const std::string path = temp / ("table" + std::to_string(c.seed) + ".cnk");
    game.Save(path, kGdModeSavegame);
    CTestGame loaded(path, kGdModeSavegame, 0);
    game.Main().GetGameSettings().GetRandom().Reseed(0);
    for (uint32_t i = 0; i < 1000; ++i) {
      if (loaded.Step() != game.Step()) {
        ADD_FAILURE() << "step " << game.GetStep() << ", " << FirstDumpDifference(game.Dump(), loaded.Dump());
        break;
      }
    }
  }
}

TEST_F(GdGameTest, AMapLoadsWithFreshIdsFromOneAndRunsAlikeForTheSameSeed) {
  CTestGame::SOptions options;
  options.seed = 11;
  CTestGame game(options);
  game.Run(40);
  game.Save(temp / "test.map", kGdModeMap);
  const uint32_t entities = static_cast<uint32_t>(game.Main().GetIdAdministration().GetIdMap().size());

  CTestGame first(temp / "test.map", kGdModeMap, 99);
  CGdIdAdministration& ids = first.Main().GetIdAdministration();
  EXPECT_EQ(first.GetStep(), 0u);
  EXPECT_EQ(ids.GetWorldEntity()->GetId(), 1u);
  ASSERT_EQ(ids.GetIdMap().size(), entities);
  uint32_t expected = 2;
  for (const auto& [id, e] : ids.GetIdMap()) EXPECT_EQ(id, expected++);
  EXPECT_EQ(ids.GetNextID(), expected);
  // The world, the human and the computer player, then the other entities
  // by category: the figures (built from their unit records), the actors,
  // the buildings (the clan's headquarters the sixth) and the player kits.
  EXPECT_EQ(ids.GetCategoryCount(kGdCategoryFigure), game.CountFigures());
  EXPECT_EQ(ids.GetCategoryCount(kGdCategoryObject), game.CountActors());
  EXPECT_EQ(ids.GetCategoryCount(kGdCategoryBuilding), 6u);
  EXPECT_EQ(ids.GetEntity(2)->GetCategory(), kGdCategoryPlayer);
  EXPECT_EQ(ids.GetEntity(3)->GetCategory(), kGdCategoryAiClan);
  const auto* kit = dynamic_cast<CGdPlayerKit*>(CGdEntityIterator(ids, kGdCategoryPlayerKit).Next());
  ASSERT_NE(kit, nullptr);
  EXPECT_EQ(kit->GetName(), "pk_kit1");
  EXPECT_EQ(first.Main().GetGameSettings().GetRandom().GetWord1(), 99u);

  CTestGame second(temp / "test.map", kGdModeMap, 99);
  EXPECT_EQ(second.Run(200), first.Run(200));
}

// The kit's zones, portal point and water survive a map save, and the map
// loads, saves and loads again to the same records and checksums.
TEST_F(GdGameTest, AMapWithTheWorldsZonesPortalPointAndWaterLoadsSavesAndLoadsAgainAlike) {
  CTestGame::SOptions options;
  options.interactions = true;
  CTestGame game(options);
  game.Save(temp / "first.map", kGdModeMap);
  CTestGame first(temp / "first.map", kGdModeMap, 7);
  first.Save(temp / "second.map", kGdModeMap);
  CTestGame second(temp / "second.map", kGdModeMap, 7);
  for (uint32_t category : {kGdCategoryMusicZone, kGdCategoryAtmoZone, kGdCategoryScriptZone,
                            kGdCategoryPortalPoint, kGdCategoryWater}) {
    SCOPED_TRACE(category);
    first.Main().MakeCurrent();
    CGdEntity* a = CGdEntityIterator(first.Main().GetIdAdministration(), category).Next();
    ASSERT_NE(a, nullptr);
    const std::string recordA = GdTestSaveEntity(*a, kGdModeMap);
    CBaseChecksum32 crcA;
    a->ComputeChecksum(crcA);
    second.Main().MakeCurrent();
    CGdEntity* b = CGdEntityIterator(second.Main().GetIdAdministration(), category).Next();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(GdTestSaveEntity(*b, kGdModeMap), recordA);
    CBaseChecksum32 crcB;
    b->ComputeChecksum(crcB);
    EXPECT_EQ(crcB.GetValue(), crcA.GetValue());
    EXPECT_EQ(second.Main().GetIdAdministration().GetCategoryCount(category), 1u);
  }
}

}  // namespace

namespace {
// Whether some figure of the game runs a chain of the type as its current one.
bool SomeFigureRuns(CTestGame& game, uint16_t chainType) {
  for (const auto& [id, e] : game.Main().GetIdAdministration().GetFigures()) {
    const CGdJobChain* chain = static_cast<CGdFigure*>(e)->GetJobManager().GetCurrentJobChain();
    if (chain && chain->GetType() == chainType) return true;
  }
  return false;
}
}  // namespace

TEST_F(GdGameTest, TheFightRunsTwoThousandStepsAlike) {
  CTestGame::SOptions options;
  options.seed = 21;
  CTestGame first(options);
  CTestGame second(options);
  const std::vector<uint32_t> sums = first.Run(2000);
  EXPECT_EQ(second.Run(2000), sums);
  EXPECT_EQ(second.Dump(), first.Dump());
}

TEST_F(GdGameTest, ASavegameWithStunnedAndDeadFiguresLoadsTwiceAlikeAndSavesAgainAlike) {
  CTestGame::SOptions options;
  options.seed = 5;
  CTestGame game(options);
  // Until a figure is stunned while another lies dead.
  uint32_t steps = 0;
  do {
    game.Step();
  } while (++steps < 3000 && !(SomeFigureRuns(game, kGdJobChainCriticalHit) && SomeFigureRuns(game, kGdJobChainDie)));
  ASSERT_LT(steps, 3000u);
  game.Save(temp / "fight.cnk", kGdModeSavegame);

  CTestGame a(temp / "fight.cnk", kGdModeSavegame, 4);
  CTestGame b(temp / "fight.cnk", kGdModeSavegame, 4);
  EXPECT_EQ(a.Dump(false), game.Dump(false));
  a.Save(temp / "again.cnk", kGdModeSavegame);
  const auto original = GdTestReadChunks(temp / "fight.cnk");
  const auto again = GdTestReadChunks(temp / "again.cnk");
  ASSERT_EQ(original.size(), again.size());
  for (const auto& [id, chunk] : original) {
    if (id == 900) continue;
    EXPECT_TRUE(again.at(id) == chunk) << "chunk " << id;
  }
  EXPECT_EQ(a.Run(500), b.Run(500));
}
