// A scripted conversation, cut scene and round of effects runs alike every
// time, and what the interface listens to never changes the game: the
// per-step sums are the same with and without a listener attached.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "base/BaseChecksum32.h"
#include "support/GdTestGame.h"
#include "support/ScriptDialogMap.h"

namespace {

struct SRun {
  std::vector<uint32_t> sums;
  std::vector<std::string> heard;
  int32_t talks = 0, answers = 0, scenes = 0, effects = 0;
};

// 300 steps; the player talks to the NPC at 10, answers "no" at 20 and
// "yes" at 30, and the conversation ends at 45; again from 150.
SRun Session(bool listen) {
  CScriptTestGame game;
  CScriptDialogMap map(game);
  CRecordingScriptListener listener;
  if (listen) game.Script().AddListener(&listener, "interface");
  SRun run;
  for (uint32_t i = 1; i <= 300; ++i) {
    const uint32_t at = i % 140;
    if (at == 10) map.Started();
    if (at == 20) map.Answer(2);
    if (at == 30) map.Answer(1);
    if (at == 45) map.Stopped();
    game.Step();
    CBaseChecksum32 crc(CTestGame::Checksum(game.Main()));
    game.Script().WriteCrc(crc);
    run.sums.push_back(crc.GetValue());
  }
  if (listen) game.Script().RemoveListener(&listener);
  run.heard = listener.calls;
  run.talks = map.Variable("talks");
  run.answers = map.Variable("answers");
  run.scenes = map.Variable("scenes");
  run.effects = map.Variable("effects");
  return run;
}

TEST(ScriptPresentationLockstepTest, ASessionRunsAlikeTwiceAndAListenerChangesNoSum) {
  const SRun first = Session(true);
  const SRun second = Session(true);
  const SRun unheard = Session(false);
  ASSERT_EQ(first.sums.size(), 300u);
  for (size_t i = 0; i < first.sums.size(); ++i) {
    ASSERT_EQ(first.sums[i], second.sums[i]) << "step " << i + 1;
    ASSERT_EQ(first.sums[i], unheard.sums[i]) << "step " << i + 1 << " without a listener";
  }
  EXPECT_EQ(first.heard, second.heard);

  // The session did what it says: two conversations, cut scenes and rounds.
  EXPECT_EQ(first.talks, 3);
  EXPECT_EQ(first.answers, 2);
  EXPECT_EQ(first.scenes, unheard.scenes);
  EXPECT_GE(first.scenes, 2);
  EXPECT_EQ(first.effects, 12);
  const auto heard = [&](const std::string& line) {
    return std::count(first.heard.begin(), first.heard.end(), line);
  };
  EXPECT_EQ(heard("dialog begin pl_Human npc_Bob"), 3);
  EXPECT_EQ(heard("show choices"), 6);
  EXPECT_EQ(heard("dialog end pl_Human npc_Bob"), 2);
  EXPECT_GE(heard("cut scene end"), 2);
  EXPECT_EQ(heard("effect npc_Bob fx\\glow.xml 0"), 12);
}

}  // namespace
