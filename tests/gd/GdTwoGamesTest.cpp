// Two games in one process, one after the other and side by side: each finds
// only its own settings, values and generator.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "gd/command/GdCommandsScript.h"
#include "gd/core/GdServices.h"
#include "gd/core/GtGameSettings.h"
#include "support/GdTestGame.h"
#include "content/TempFolder.h"

namespace {

CTestGame::SOptions Seed(uint32_t seed) {
  CTestGame::SOptions options;
  options.seed = seed;
  return options;
}

// Gives the game settings and values that differ from a new game's.
void Distinguish(CTestGame& game) {
  // The script command is static and acts on the current game, so without this line its value
  // would land in whichever game was current before.
  game.Main().MakeCurrent();
  game.Main().GetGameSettings().SetGameMode(kGdGameModeCoop);
  CGdCommandsScript::DoCmdScriptCombatTurnOffAll(3);
}

TEST(GdTwoGamesTest, GamesSideBySideStepAsTheyDoAlone) {
  CTestTempFolder temp{true};
  // Each reference run has the process to itself: the scopes end one game before the next begins.
  std::vector<uint32_t> aloneA, aloneB;
  {
    CTestGame a(Seed(5));
    aloneA = a.Run(200);
  }
  {
    CTestGame b(Seed(9));
    Distinguish(b);
    aloneB = b.Run(200);
  }

  CTestGame a(Seed(5));
  CTestGame b(Seed(9));
  Distinguish(b);
  for (size_t i = 0; i < aloneA.size(); ++i) {
    // Stops at the first difference, since later sums would differ as a consequence. Index 0 holds
    // the sum of step 1.
    ASSERT_EQ(a.Step(), aloneA[i]) << "step " << i + 1;
    EXPECT_EQ(GetGdGameSettings(), &a.Main().GetGameSettings());
    EXPECT_EQ(GetGdGameSettings()->GetGameMode(), kGdGameModeSingle);
    // Although b set this value to 3, a must read its own 0 as soon as its step has made it
    // current.
    EXPECT_EQ(CGdCommandsScript::GetCombatTurnOffAll(), 0u);
    ASSERT_EQ(b.Step(), aloneB[i]) << "step " << i + 1;
    EXPECT_EQ(GetGdRandom(), &b.Main().GetGameSettings().GetRandom());
    EXPECT_EQ(GetGdGameSettings()->GetGameMode(), kGdGameModeCoop);
    EXPECT_EQ(CGdCommandsScript::GetCombatTurnOffAll(), 3u);
  }
}

TEST(GdTwoGamesTest, NothingOfAGameOutlivesIt) {
  CTestTempFolder temp{true};
  {
    CTestGame first(Seed(5));
    Distinguish(first);
    first.Run(10);
  }
  EXPECT_EQ(GetGdGameSettings(), nullptr);
  // With no game left the command still answers, and its answer is 0.
  EXPECT_EQ(CGdCommandsScript::GetCombatTurnOffAll(), 0u);
  CTestGame second(Seed(5));
  second.Main().MakeCurrent();
  EXPECT_EQ(GetGdGameSettings()->GetGameMode(), kGdGameModeSingle);
  EXPECT_EQ(CGdCommandsScript::GetCombatTurnOffAll(), 0u);
}

TEST(GdTwoGamesTest, DestroyingOneGameLeavesTheOtherCurrent) {
  CTestTempFolder temp{true};
  CTestGame a(Seed(5));
  auto b = std::make_unique<CTestGame>(Seed(9));
  a.Main().MakeCurrent();
  // The game being destroyed is not the current one, so its destructor must leave the current
  // pointers alone. Without the MakeCurrent above, b would still be current, being the later one.
  b.reset();
  EXPECT_EQ(CGdMain::GetCurrent(), &a.Main());
  EXPECT_EQ(GetGdGameSettings(), &a.Main().GetGameSettings());
}

}  // namespace
