// Triggers, groups, the receiver and whole sessions on test maps.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "base/BaseMemoryStream.h"
#include "base/BaseStream.h"
#include "base/CnkFileInput.h"
#include "base/DbgLogger.h"
#include "base/FsFileSystem.h"
#include "gd/GdMain.h"
#include "gd/aspect/GdAspectHealth.h"
#include "gd/aspect/GdAspectInitialWorkerSpawn.h"
#include "gd/aspect/GdAspectNPCTag.h"
#include "gd/aspect/GdAspectPlayerKit.h"
#include "gd/core/GtGameSettings.h"
#include "gd/entity/GdBuilding.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdIdAdministrationListener.h"
#include "gd/entity/GdFigureToolBox.h"
#include "gd/entity/GdPlayer.h"
#include "log/LogCmdReceiver.h"
#include "log/LogCmdSender.h"
#include "log/LogGameStart.h"
#include "log/LogGenTeamStartup.h"
#include "log/LogGroups.h"
#include "log/LogPlayers.h"
#include "log/LogTeamSetup.h"
#include "log/LogTrigger.h"
#include "log/LogTriggerMoviePlayer.h"
#include "log/LogTypes.h"
#include "res/ResFactionTables.h"
#include "res/ResMain.h"
#include "content/GdTestEntities.h"
#include "content/GdTestGameData.h"
#include "support/GdTestGame.h"
#include "support/LogTestSession.h"
#include "content/TempFolder.h"

namespace {
// The dialog answers a player's listeners hear.
class CAnswers : public CGdPlayerListener {
 public:
  // Stores answer and value joined by a space, so the answer "npc" with value 3 is heard as "npc
  // 3".
  void OnDialogAnswer(CGdPlayer*, const std::string& answer, uint32_t value) override {
    heard.push_back(answer + " " + std::to_string(value));
  }
  std::vector<std::string> heard;
};

// Commands a trigger was given, as the session would run them.
std::vector<uint32_t> Ids(CBaseMemoryStreamInput* stream) {
  std::vector<uint32_t> ids;
  // A step without commands may come with a null stream; it counts as an empty list, so callers
  // can take the size without a check of their own.
  if (!stream) return ids;
  // Rewinds first, because the listing must begin at the first command wherever the stream was
  // left standing.
  stream->Seek(0);
  while (!stream->IsEof()) {
    const uint32_t id = StreamRead<uint32_t>(*stream);
    ids.push_back(id);
    // The record behind the id has to be passed over by its own length; otherwise the next turn
    // would read an id out of the middle of it.
    LogCmdSkip(id, *stream);
  }
  return ids;
}

// INFO lines of every module reach the history while it lives.
class CInfoLog {
 public:
  // By the time this body runs, the temporary folder exists and is the working folder, so the
  // configuration lands there. The logger is destroyed after the file is written, so that the next
  // Instance() starts with the file in place. Clearing the history then drops whatever the start
  // itself logged, and tests can compare the complete history.
  CInfoLog() {
    tmp.WriteFile("logconfig.xml",
                  "<config><log><rules><rule module=\"*\" warnlevel=\"INFO\" output=\"CONSOLE\"/></rules></log></config>");
    CDbgLogger::Destroy();
    CDbgLogger::Instance()->ClearHistory();
  }
  // A destructor's body runs before its members go, so the logger is taken down while the folder
  // and the working folder still stand. The next user gets a fresh logger.
  ~CInfoLog() { CDbgLogger::Destroy(); }

 private:
  // Must stay declared before cwd, which is initialised from its path; members are built in the
  // order of declaration.
  CTestTempFolder tmp{true};
  CTestWorkingFolder cwd{tmp.Path()};
};

// Copies the history in index order; the group test takes back() as the line logged last.
std::vector<std::string> LogLines() {
  std::vector<std::string> lines;
  CDbgLogger* log = CDbgLogger::Instance();
  for (size_t i = 0; i < log->GetHistoryCount(); ++i) lines.push_back(log->GetHistoryLine(i));
  return lines;
}

// A sender over a recording trigger, for the group tests.
class CRecordingTrigger : public CLogTriggerSinglePlayer {
 public:
  // Ten steps a second and a null movie, so these tests need no movie file.
  explicit CRecordingTrigger(ILogClock* clock) : CLogTriggerSinglePlayer(10.0f, nullptr, clock) {}
  // Replaces the queueing of the base class: a sent command is decoded and noted at once, and no
  // step has to run before a test can look at it.
  void SendCommand(uint32_t id, const CBaseMemoryStreamOutput& record) override {
    CBaseMemoryStreamInput in(record.GetData(), record.GetSize(), true);
    if (id == kLogCmdGroupAddEntities || id == kLogCmdGroupRemoveEntities) {
      // Adding and removing are both read through the add record, so this relies on the two
      // records sharing one layout. If they come to differ, the removal needs a read of its own.
      const auto c = LogCmdRead<SLogCmdGroupAddEntities>(in);
      sent.push_back({id, c.ids});
    } else {
      // Other commands are noted by id with an empty list, so a group deletion shows up as
      // {kLogCmdGroupDelete, {}}.
      sent.push_back({id, {}});
    }
  }
  std::vector<std::pair<uint32_t, std::vector<uint32_t>>> sent;
};
}  // namespace

// Follows one trigger through a backlog, a pause, its recorded movie and its saved state. The
// parts build on each other: the step numbers 2 and 3 and the recorded sizes come from the polls
// before them.
TEST(CLogTriggerSinglePlayer, BacklogPausesAndEmptySteps) {
  CTestClock clock;
  CTestTempFolder tmp(true);
  CTestLogSession kit;
  SGameSetup setup;
  SLogMovieInfo movie;
  movie.FilePath = tmp.Path() + "/m.zrv";
  movie.Setup = &setup;
  CLogTriggerSinglePlayer trigger(10.0f, &movie, &clock);

  // A huge backlog: two steps in the first tick, then at most three behind.
  clock.time = 1000.0f;
  // At 10 steps a second, 1000 s make about 10,000 steps due. The first poll runs a step and asks
  // for another through catchUp; the second runs one and ends the tick.
  SLogStepResult r = trigger.PollStep();
  EXPECT_TRUE(r.run && r.catchUp);
  r = trigger.PollStep();
  EXPECT_TRUE(r.run && !r.catchUp);
  EXPECT_EQ(trigger.GetStep(), 2u);
  float start = 0.0f, rate = 0.0f;
  trigger.GetTiming(start, rate);
  // The backlog is given up by moving the start time, not by changing the rate: measured from the
  // new start, the due step is at most 5 while the trigger stands at 2.
  EXPECT_LE(LogDueStep(clock.time, start, rate) - 2, 3);
  EXPECT_EQ(rate, 10.0f);

  // Commands given while paused run in the first step after resuming.
  trigger.SetPaused(true);
  trigger.SendCommand(kLogCmdSkipCutscene, CBaseMemoryStreamOutput());
  trigger.SendCommand(kLogCmdSkipCutscene, CBaseMemoryStreamOutput());
  // The pause lasts as long as 500 steps, yet neither the poll during it nor the one right after
  // resuming runs anything, so paused time must not count as backlog.
  clock.time += 50.0f;
  EXPECT_FALSE(trigger.PollStep().run);
  trigger.SetPaused(false);
  EXPECT_FALSE(trigger.PollStep().run);
  // A step lasts 0.1 s, so 0.15 s after resuming the next one is due.
  clock.time += 0.15f;
  r = trigger.PollStep();
  ASSERT_TRUE(r.run);
  // Both commands arrive in the same step, in the order sent; a pause neither drops nor merges
  // them.
  EXPECT_EQ(Ids(r.stream), (std::vector<uint32_t>{kLogCmdSkipCutscene, kLogCmdSkipCutscene}));
  EXPECT_EQ(trigger.GetStep(), 3u);

  // Every step is recorded, empty ones with size 0.
  CLogMoviePlayer player(movie);
  uint32_t step = 0;
  std::vector<uint32_t> sizes;
  CBaseMemoryStreamOutput bytes;
  while (player.Read(step, bytes)) sizes.push_back(bytes.GetSize());
  // Steps 1 and 2 had no commands. Step 3 holds two commands with empty records, which leaves two
  // 4-byte ids, 8 bytes together.
  EXPECT_EQ(sizes, (std::vector<uint32_t>{0, 0, 8}));

  // The saved state restores the clock so that the game goes on at once.
  CBaseMemoryStreamOutput state;
  trigger.SaveState(state);
  // The 12 bytes are a 32-bit step, then the start time and the rate as floats. The test below
  // writes this layout by hand, so a change here has to be made there too.
  EXPECT_EQ(state.GetSize(), 12u);
  CBaseMemoryStreamInput in(state.GetData(), state.GetSize(), false);
  CLogTriggerSinglePlayer restored(in, nullptr, &clock);
  EXPECT_EQ(restored.GetStep(), 3u);
  // Nothing is due straight after restoring: the stored step is taken as reached and the clock is
  // set to match, so a load causes no burst of steps.
  EXPECT_FALSE(restored.PollStep().run);
}

// A savegame's step (chunk 9009) restores the trigger: every step up to the
// last one a game runs is driven one at a time by a clock set to its due
// time, the game holds at the last, and a later stored step is refused.
TEST(CLogTriggerSinglePlayer, RestoredStepsRunOneATimeUpToTheLastStep) {
  // Builds a trigger from handwritten state in the order step, start, rate. The stored start is 0
  // whatever the step, so the tests ask the restored trigger for its timing and don't rely on the
  // stored one.
  auto restored = [](uint32_t step, CTestClock& clock) {
    CBaseMemoryStreamOutput out;
    StreamWrite<uint32_t>(out, step);
    StreamWrite<float>(out, 0.0f);
    StreamWrite<float>(out, 10.0f);
    CBaseMemoryStreamInput in(out.GetData(), out.GetSize(), false);
    return std::make_unique<CLogTriggerSinglePlayer>(in, nullptr, &clock);
  };
  // Step 4,194,307 (the third value) at 10 steps a second spans about 419,431 s, where
  // neighbouring floats lie 0.03125 s apart, so one step of 0.1 s is barely three float values
  // wide. The fourth value makes the 40 turns end exactly on kLogLastStep.
  for (const uint32_t step : {0u, 1000000u, (1u << 22) + 3, kLogLastStep - 40}) {
    SCOPED_TRACE(step);
    CTestClock clock;
    clock.time = 5.0f;
    const auto trigger = restored(step, clock);
    for (uint32_t n = 1; n <= 40; ++n) {
      float start = 0.0f, rate = 0.0f;
      // Start and rate are read anew in each turn, because the trigger may move its start between
      // polls.
      trigger->GetTiming(start, rate);
      // The clock is put exactly on the due time. Rounding down would make the poll run nothing,
      // rounding up by a step would make it report a catch-up, and the assertion below excludes
      // both.
      clock.time = LogStepDueTime(start, rate, step + n);
      const SLogStepResult r = trigger->PollStep();
      ASSERT_TRUE(r.run && !r.catchUp) << n;
      ASSERT_EQ(trigger->GetStep(), step + n);
    }
    // True for the start value kLogLastStep - 40. Another 100 s make 1000 more steps due, and
    // still the trigger neither runs one nor counts on.
    if (trigger->GetStep() == kLogLastStep) {
      clock.time += 100.0f;
      EXPECT_FALSE(trigger->PollStep().run);
      EXPECT_EQ(trigger->GetStep(), kLogLastStep);
    }
  }
  // The first step past the limit, then 2^31, which would turn negative as a signed 32-bit number,
  // and the largest value the field can hold.
  for (const uint32_t step : {kLogLastStep + 1, 1u << 31, 0xFFFFFFFFu}) {
    SCOPED_TRACE(step);
    CTestClock clock;
    try {
      restored(step, clock);
      // Reached only if the constructor accepted the step, so a missing exception fails the test
      // and doesn't slip by.
      ADD_FAILURE() << "restored";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find("is past the last step a game can run"), std::string::npos);
    }
  }
  // Far past the 32-bit range the due step holds at its ends.
  EXPECT_EQ(LogDueStep(1e30f, 0.0f, 10.0f), std::numeric_limits<int32_t>::max());
  EXPECT_EQ(LogDueStep(-1e30f, 0.0f, 10.0f), std::numeric_limits<int32_t>::min());
  // NaN is neither above nor below a limit, so clamping alone would not settle it; the due step is
  // then 0.
  EXPECT_EQ(LogDueStep(std::numeric_limits<float>::quiet_NaN(), 0.0f, 10.0f), 0);
}

// Plays a movie with commands in steps 2 and 5 and polls on to step 8, past its end.
TEST(CLogTriggerMoviePlayer, GapsPlayEmptyAndTheEndFiresOnce) {
  CTestClock clock;
  CTestTempFolder tmp(true);
  CTestLogSession kit;
  SGameSetup setup;
  SLogMovieInfo movie;
  movie.FilePath = tmp.Path() + "/g.zrv";
  movie.Setup = &setup;
  {
    // The recorder lives in a block of its own, so it is destroyed before the trigger opens the
    // same file.
    CLogMovieRecorder recorder(movie);
    CBaseMemoryStreamOutput cmd;
    LogCmdWriteFrame(cmd, SLogCmdSkipCutscene{});
    // Only steps 2 and 5 are written; 1, 3 and 4 are the gaps that have to play as empty steps.
    recorder.WriteStep(2, cmd.GetSize(), cmd.GetData());
    recorder.WriteStep(5, cmd.GetSize(), cmd.GetData());
  }
  CLogTriggerMoviePlayer trigger(10.0f, movie, &clock);
  uint32_t ends = 0;
  trigger.SetEndDelegate([&](CLogTriggerMoviePlayer&, uint32_t step) {
    ++ends;
    EXPECT_EQ(step, 5u);
  });
  std::vector<size_t> commands;
  for (int i = 1; i <= 8; ++i) {
    // The extra 0.01 s puts the clock safely past the due time, so float rounding cannot leave
    // step i undue, and it is too little to make a second step due.
    clock.time = static_cast<float>(i) * 0.1f + 0.01f;
    const SLogStepResult r = trigger.PollStep();
    ASSERT_TRUE(r.run);
    commands.push_back(Ids(r.stream).size());
  }
  // One entry for each of the steps 1 to 8. Steps 6 to 8 lie past the end: they still run, empty,
  // and don't call the end delegate again.
  EXPECT_EQ(commands, (std::vector<size_t>{0, 1, 0, 0, 1, 0, 0, 0}));
  EXPECT_EQ(ends, 1u);
  bool atEnd = false;
  EXPECT_TRUE(trigger.GetReplayEnd(atEnd));
  EXPECT_TRUE(atEnd);
}

// Checks both sides of a group: CLogGroups turns a new selection into the fewest commands, and the
// receiver's table keeps the members those commands name. Both must drop a figure by themselves
// when it is deleted, dies or changes hands.
TEST(CLogGroups, MembershipCommandsAndTheReceiversTable) {
  CTestLogSession kit;
  CTestClock clock;
  CGdMain main(64, 64, false);
  CGdPlayer* player = GdTestSpawn<CGdPlayer>(100u, 1u, 1u, uint8_t{4}, uint8_t{1}, CRPGData());
  std::vector<CTestFigure*> figures;
  for (int i = 0; i < 4; ++i) {
    figures.push_back(GdTestSpawn<CTestFigure>(CGeoVector3{1.0f, 0.0f, 1.0f}));
    // Ownership goes by the player's entity id, while the group commands below name the player by
    // the number 100. The receiver takes in a figure only if its owner is that player.
    figures.back()->SetOwnerId(player->GetId());
  }
  const uint32_t f7 = figures[0]->GetId(), f8 = figures[1]->GetId(), f9 = figures[2]->GetId();
  CRecordingTrigger trigger(&clock);
  CLogCmdSender sender(&trigger, &main);
  sender.SetLocalPlayer(player);
  CLogGroups groups(&sender);
  EXPECT_EQ(groups.SetGroupEntities({f7, f8}), 0);
  trigger.sent.clear();
  groups.SetGroupEntities({f8, f9});
  using Sent = std::vector<std::pair<uint32_t, std::vector<uint32_t>>>;
  // From {f7, f8} to {f8, f9}, f7 is removed and f9 added; f8 is in both and isn't sent. The
  // removal goes out before the addition.
  EXPECT_EQ(trigger.sent, (Sent{{kLogCmdGroupRemoveEntities, {f7}}, {kLogCmdGroupAddEntities, {f9}}}));
  trigger.sent.clear();
  groups.SetGroupEntities({f8, f9});
  // An unchanged selection has no difference to send.
  EXPECT_TRUE(trigger.sent.empty());
  groups.Reset();
  groups.SetGroupEntities({f8, f9});
  // After Reset the old members no longer serve for a comparison: the group is deleted and the
  // full list sent, though the selection is the same as before.
  EXPECT_EQ(trigger.sent, (Sent{{kLogCmdGroupDelete, {}}, {kLogCmdGroupAddEntities, {f8, f9}}}));
  // A figure that goes leaves the list without a command.
  trigger.sent.clear();
  // f9 is gone from here on and figures[2] dangles; the test goes on with ids, not with this
  // pointer.
  delete figures[2];
  EXPECT_EQ(groups.GetCurrent(), (std::vector<uint32_t>{f8}));
  groups.SetGroupEntities({f8});
  EXPECT_TRUE(trigger.sent.empty());

  // The receiver's side: only the acting player's own figures join.
  CLogCmdReceiver receiver(&main);
  CBaseMemoryStreamOutput cmds;
  CTestFigure* foreign = GdTestSpawn<CTestFigure>(CGeoVector3{});
  // Mixes the player's own figures with a foreign one, a duplicate and the unknown id 999. Foreign
  // and unknown ids are dropped without failing the command; the duplicate f8 is kept twice.
  LogCmdWrite(cmds, SLogCmdGroupAddEntities{100, 0, {f7, foreign->GetId(), f8, f8, 999}});
  CBaseMemoryStreamInput in(cmds.GetData(), cmds.GetSize(), false);
  receiver.ExecuteCommand(kLogCmdGroupAddEntities, in);
  CLogCmdReceiverGroup& table = receiver.GetGroups();
  EXPECT_EQ(table.GetGroup(100, 0), (std::vector<uint32_t>{f7, f8, f8}));
  // One removal takes out both entries of f8, so duplicates leave nothing behind.
  table.RemoveEntities(100, 0, {f8});
  EXPECT_EQ(table.GetGroup(100, 0), (std::vector<uint32_t>{f7}));
  delete figures[0];
  EXPECT_TRUE(table.GetGroup(100, 0).empty());
  // Deleting group 3, which doesn't exist, does no harm to group 0. That group still exists after
  // losing its last member, so empty and absent are different states.
  table.DeleteGroup(100, 3);
  EXPECT_TRUE(table.HasGroup(100, 0));
  // A member that dies or changes its owner (a charm) leaves both sides
  // without a command.
  const uint32_t f10 = figures[3]->GetId();
  // f8 was removed from the table above and joins again, so that both sides hold {f8, f10} before
  // the losses below.
  table.AddEntities(100, 0, {f8, f10});
  groups.Reset();
  groups.SetGroupEntities({f8, f10});
  trigger.sent.clear();
  CGdFigureToolBox::KillFigure(*figures[1], 2);
  EXPECT_EQ(groups.GetCurrent(), (std::vector<uint32_t>{f10}));
  EXPECT_EQ(table.GetGroup(100, 0), (std::vector<uint32_t>{f10}));
  // The figure lives on but no longer belongs to the player, which is enough to take it out on
  // both sides.
  figures[3]->SetOwner(0, 0);
  EXPECT_TRUE(groups.GetCurrent().empty());
  EXPECT_TRUE(table.GetGroup(100, 0).empty());
  groups.SetGroupEntities({});  // no removal of those that left
  EXPECT_TRUE(trigger.sent.empty());
  // An unknown group logs and gives no members.
  CInfoLog info;
  EXPECT_TRUE(table.GetGroup(5, 1).empty());
  ASSERT_FALSE(LogLines().empty());
  EXPECT_NE(LogLines().back().find("CLogCmdReceiverGroup::GetGroup: player not found (GlobalPlayer: 5 / Group: 1)"),
            std::string::npos);
}

// Sends records to the receiver as a step would and looks at the effects: calls to the recorder,
// goods and coins, script variables, a listener and dump files.
TEST(CLogCmdReceiver, HandlersActForTheRightPlayer) {
  CTestLogSession kit;
  CTestCommandsRecorder recorder;
  CTestTempFolder tmp(true);
  CGdMain main(64, 64, false);
  CGdPlayer* player = GdTestSpawn<CGdPlayer>(100u, 1u, 1u, uint8_t{4}, uint8_t{1}, CRPGData());
  CTestFigure* figure = GdTestSpawn<CTestFigure>(CGeoVector3{});
  figure->SetOwnerId(player->GetId());
  player->SetAvatarFigure(figure->GetId());
  CAnswers answers;
  player->AddListener(&answers, "test");
  const uint32_t p = player->GetId(), f = figure->GetId();
  CTestLogScripts& scripts = *LogTestScripts();
  CLogCmdReceiver receiver(&main);
  // Writes the record without its id, since ExecuteCommand takes the id separately, and runs it.
  auto run = [&](const auto& record) {
    CBaseMemoryStreamOutput out;
    LogCmdWrite(out, record);
    CBaseMemoryStreamInput in(out.GetData(), out.GetSize(), false);
    receiver.ExecuteCommand(std::decay_t<decltype(record)>::kId, in);
    // In a step the next command follows directly, so a handler that leaves bytes unread would
    // have them taken for the next id.
    EXPECT_TRUE(in.IsEof());
  };
  // The record names just the figure; the player in the expected call is found through its owner.
  run(SLogCmdCastSpell{f, 12, {}, 0});
  run(SLogCmdGroupGoto{999, 0, {{1, 2}}, 1, 1, 0});  // no such player: nothing
  // This command names the player by the number 100, the goto below by entity id. Both must lead
  // to the same group for the goto to find figure f.
  run(SLogCmdGroupAddEntities{100, 0, {f}});
  run(SLogCmdGroupGoto{p, 0, {{1, 2}}, 1, 1, 0});
  run(SLogCmdKillFigure{p, f});
  // Five commands give three calls: the unknown player's goto is dropped and the group addition
  // stays in the receiver's own table. The goto arrives with the group already resolved to its
  // figures.
  EXPECT_EQ(recorder.calls, (std::vector<std::string>{
                                "DoCmdCastSpell " + std::to_string(p) + " " + std::to_string(f) + " 12 0 0 0 0 0 0",
                                "DoCmdGroupGoto " + std::to_string(p) + " [" + std::to_string(f) + "] [1 2] 1 1 0",
                                "DoCmdKillFigure " + std::to_string(p) + " " + std::to_string(f)}));

  // Cheats.
  auto info = std::make_unique<CInfoLog>();
  run(SLogCmdActivateCheat{p, 9, 0, 0, 0, 0, 0});
  run(SLogCmdActivateCheat{p, 5, 0, 0, 0, 0, 0});
  run(SLogCmdActivateCheat{p, 1, 0, 0, 0, 10, 0});
  run(SLogCmdActivateCheat{p, 6, 0, 0, 0, 25, 0});
  run(SLogCmdActivateCheat{p, 2, 1, 0, 0, 0, 0});
  // Compares the complete history, so the four known cheats must not log anything either.
  EXPECT_EQ(LogLines(), (std::vector<std::string>{
                            "[INFO][GD]: [0] CGdControllerBase::DoCmdActivateCheat: unknown cheat: 9"}));
  // Ends the logging set-up here, before the later parts use the file system; the holder is on the
  // heap so that it can go in mid-test.
  info.reset();
  for (uint32_t good : {1u, 4u, 5u}) EXPECT_EQ(player->GetGoods().at(good).amount, 10u);
  EXPECT_EQ(LogGetRPGData(*player)->GetCoins(), 25u);
  EXPECT_TRUE(figure->HasAbility(90));
  // Not in co-operative games.
  main.GetGameSettings().SetGameMode(kGdGameModeCoop);
  run(SLogCmdActivateCheat{p, 6, 0, 0, 0, 25, 0});
  run(SLogCmdScriptCheat{p, 3, 0, 0, 0, 0, 0, "", ""});
  run(SLogCmdScriptCheat{p, 5, 0, 0, 0, 0, 0, "machine", "state"});
  // The coins stay at 25; a second grant would have made 50.
  EXPECT_EQ(LogGetRPGData(*player)->GetCoins(), 25u);
  EXPECT_TRUE(scripts.calls.empty());
  main.GetGameSettings().SetGameMode(kGdGameModeSingle);
  // The console's machine state (code 5) needs no player tag.
  run(SLogCmdScriptCheat{p, 5, 0, 0, 0, 0, 0, "machine", "state"});
  EXPECT_EQ(scripts.calls, (std::vector<std::string>{"state machine state"}));
  scripts.calls.clear();

  // Map change, dragon, dialog answers, difficulty.
  run(SLogCmdChangeMap{p, 77});
  run(SLogCmdDragonToggle{p, 0, 0});
  run(SLogCmdDialogAnswer{p, "npc", 3});
  run(SLogCmdSetDifficulty{4});
  // The keys join a tag and a variable name with a slash. The map variable has no tag in front,
  // the dragon variable has the player's.
  EXPECT_EQ(scripts.variables["/av_P501_MapChanged"], "1");
  EXPECT_EQ(scripts.variables["pl_Human/av_P503_OnDragon"], "0");
  EXPECT_EQ(answers.heard, (std::vector<std::string>{"npc 3"}));
  // The listener is a local declared after the game, so it is destroyed first; it has to be taken
  // off the player before that.
  player->RemoveListener(&answers);
  EXPECT_EQ(main.GetGameSettings().GetDifficulty(), 4u);

  // The desync dump: figures, then buildings, then the flag.
  run(SLogCmdDesyncDump{100, 0x0006});
  // 0x0006 has two bits set, one for figures and one for buildings. The player dump is not asked
  // for, so its file must be absent.
  EXPECT_TRUE(main.IsDesynced());
  EXPECT_TRUE(std::filesystem::exists(CFsFileSystem::MakeUserFilePath("DesyncFigureDump0.txt")));
  EXPECT_TRUE(std::filesystem::exists(CFsFileSystem::MakeUserFilePath("DesyncBuildingDump0.txt")));
  EXPECT_FALSE(std::filesystem::exists(CFsFileSystem::MakeUserFilePath("DesyncPlayerDump0.txt")));

  // An id without a command cannot be skipped.
  CBaseMemoryStreamInput none(nullptr, 0, false);
  // Without knowing the command, the receiver can't tell how long its record is, so it throws
  // instead of going on.
  EXPECT_THROW(receiver.ExecuteCommand(4020, none), std::runtime_error);
}

// The sender filters before anything reaches the trigger: by game mode, by empty content and by
// whether there is a local player.
TEST(CLogCmdSender, ConsoleCheatsAndThePlayersEnd) {
  CTestLogSession kit;
  CTestClock clock;
  CGdMain main(64, 64, false);
  CGdPlayer* player = GdTestSpawn<CGdPlayer>(100u, 1u, 1u, uint8_t{4}, uint8_t{1}, CRPGData());
  CRecordingTrigger trigger(&clock);
  CLogCmdSender sender(&trigger, &main);
  sender.SetLocalPlayer(player);
  sender.SendConsoleCmdGodMode(1);
  main.GetGameSettings().SetGameMode(kGdGameModeCoop);
  sender.SendConsoleCmdGodMode(1);
  sender.SendCmdGroupAddEntities(0, {});
  // Three calls, one command: the cheat is refused in the co-operative game and an empty group
  // addition isn't worth sending.
  ASSERT_EQ(trigger.sent.size(), 1u);
  EXPECT_EQ(trigger.sent[0].first, kLogCmdActivateCheat);
  // The sender must notice that its player is deleted and fall back to null; otherwise the next
  // command would go through a dangling pointer.
  delete player;
  EXPECT_EQ(sender.GetLocalPlayer(), nullptr);
  sender.SendCmdDialogEnd();
  EXPECT_EQ(trigger.sent.size(), 1u);
}

TEST(CLogTypeBase, SetupGameCreatesPlayersAndSavesTheSessionChunk) {
  CTestTempFolder tmp(true);
  CTestLogSession session;
  CLogTeamSetupList teams;
  teams.Add(LogTestTeamSetup());
  const std::string map = tmp.Path() + "/m.map";
  LogTestWriteMap(map, 3, &teams);
  SGameSetup setup = LogTestGameSetup(1, true);
  setup.Tutorial = 1;
  session.StartMap(map, setup);
  CLogTypeBase& s = session.Game().GetSession();
  // LogGetPlayerByGlobalPlayer gets no game as an argument, so this session's game has to be the
  // current one first.
  s.GetGdMain()->MakeCurrent();
  CGdPlayerBase* human = LogGetPlayerByGlobalPlayer(100);
  ASSERT_NE(human, nullptr);
  EXPECT_EQ(s.GetCmdSender()->GetLocalPlayer(), human);
  EXPECT_EQ(human->GetCategory(), kGdCategoryPlayer);
  const auto* computer = dynamic_cast<CGdPlayerBase*>(s.GetGdMain()->GetIdAdministration().GetEntityByScriptTag("pl_AI"));
  ASSERT_NE(computer, nullptr);
  EXPECT_EQ(computer->GetCategory(), kGdCategoryAiClan);
  EXPECT_TRUE(computer->IsComputerPlayer());
  EXPECT_EQ(s.GetGdMain()->GetIdAdministration().GetEntityByScriptTag("pl_Human"), s.GetCmdSender()->GetLocalPlayer());
  // The set-up marks the players' own tags as player tags.
  EXPECT_EQ(s.GetGdMain()->GetIdAdministration().GetPlayerTags(),
            (CGdIdAdministration::TagMap{{"PL_AI", computer->GetId()}, {"PL_HUMAN", human->GetId()}}));
  // Two players were created, but the computer player isn't counted.
  EXPECT_EQ(s.GetGdMain()->GetGameSettings().GetPlayerCount(), 1u);
  auto& vars = LogTestScripts()->variables;
  EXPECT_EQ(vars["/mf_P500_Wide"], "0");
  EXPECT_EQ(vars["/mf_P501_NoTutorial"], "1");
  EXPECT_EQ(vars["/mf_P501_Tutorial"], "0");
  EXPECT_EQ(s.GetMapDescription()->GetTitle(), "map_title");

  // A map without chunk 9009's player: the saved id is 0.
  const std::string save = tmp.Path() + "/s.sav";
  session.Run(3);
  session.Save(save);
  CCnkFileInput in(save);
  CBaseMemoryStreamInput* chunk = in.GetChunk(kLogChunkLoadSaveLogic, 0, 1);
  // The chunk begins with the local player's number, 100, followed by the step, 3 after Run(3).
  // The order of the two reads is the file's layout.
  EXPECT_EQ(StreamRead<uint32_t>(*chunk), 100u);
  EXPECT_EQ(StreamRead<uint32_t>(*chunk), 3u);
}

TEST(CLogTypeBase, TicksAndTimeLimitedMode) {
  CTestTempFolder tmp(true);
  CTestLogSession session;
  const std::string map = tmp.Path() + "/m.map";
  CLogTeamSetupList teams;
  teams.Add(LogTestTeamSetup());
  LogTestWriteMap(map, 5, &teams);
  // A default set-up brings no players, hence the null local player below; ticking has to work
  // without one.
  SGameSetup setup;
  session.StartMap(map, setup);
  CLogGameStart& game = session.Game();
  EXPECT_EQ(game.GetSession().GetCmdSender()->GetLocalPlayer(), nullptr);
  game.Tick();
  EXPECT_EQ(game.GetTrigger().GetStep(), 0u);
  // Steps are due every 0.1 s, so 0.11 s makes the first one due and not the second.
  session.Clock().time = 0.11f;
  game.Tick();
  EXPECT_EQ(game.GetTrigger().GetStep(), 1u);
  // Time-limited: polls until more than 0.1 s has passed on the clock.
  session.Clock().updateStep = 0.01f;
  game.GetSession().SetTimeLimited(true);
  game.Tick();
  // Ten steps would normally take a full second. In this mode they run one after another without
  // waiting for their due times.
  EXPECT_GE(game.GetTrigger().GetStep(), 10u);
  EXPECT_GT(session.Clock().time - 0.11f, 0.1f);
  game.GetSession().SetTimeLimited(false);
  // An unknown command in a step names the step and the id.
  SLogCmdSkipCutscene skip;
  // Queuing accepts an unknown id; the failure comes when the step holding it runs, which is why
  // the tick below is the one that throws.
  game.GetTrigger().SendCommand(4020, CBaseMemoryStreamOutput());
  (void)skip;
  session.Clock().time += 1.0f;
  try {
    game.Tick();
    ADD_FAILURE();
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("unknown command 4020 in step"), std::string::npos);
  }
}

// Compares runs by the value Run returns for each step: a recorded session against its replay,
// then two loads of one savegame against each other.
TEST(CLogTypeBase, ScriptedSessionReplaysAndSavegamesContinueAlike) {
  CTestTempFolder tmp(true);
  const std::string map = "m.map";
  CTestWorkingFolder cwd(tmp.Path());
  CLogTeamSetupList teams;
  teams.Add(LogTestTeamSetup());
  const std::string movie = tmp.Path() + "/r.zrv";
  std::vector<uint32_t> recorded;
  {
    CTestLogSession session;
    LogTestWriteMap(map, 9, &teams);
    // Commands go out at steps 5, 42, 79 and so on up to 1966, 54 times in all, with the step as a
    // value so that no two cheats are alike.
    for (uint32_t step = 5; step < 2000; step += 37) {
      // The step is captured by value, because the function runs later, when the loop variable is
      // gone.
      session.At(step, [step](CLogCmdSender& s) {
        s.SendCmdActivateCheat(1, 0, 0, 0, step, 0);
        s.SendCmdGroupGoto(0, {{1, 2}}, 1, 1, 0);
      });
    }
    session.StartMap(map, LogTestGameSetup(), movie);
    recorded = session.Run(2000);
  }
  {
    CTestLogSession replay;
    replay.StartReplay(movie);
    // No commands are scheduled for this session; they can come only from the movie, which was
    // closed with the recording session's block.
    EXPECT_EQ(replay.Run(2000), recorded);
  }
  // A savegame at step 777 loaded twice goes on alike.
  CTestLogSession session;
  session.StartMap(map, SGameSetup());
  session.Run(777);
  const std::string save = tmp.Path() + "/777.sav";
  session.Save(save);
  session.QuickLoad(save, SGameSetup());
  const std::vector<uint32_t> first = session.Run(100);
  // Loading again takes the game back from step 877 to 777, so both runs cover the same 100 steps.
  session.QuickLoad(save, SGameSetup());
  EXPECT_EQ(session.Run(100), first);
}

TEST(CLogGenTeamStartup, CampaignAndGenericPlayers) {
  CTestTempFolder tmp(true);
  CTestLogSession kit;
  CLogTeamSetup setup("s");
  const uint8_t left = setup.AddTeam("left", 1);
  setup.TeamGet(left).Slots = {{"a", 4, 1, 1, "k1"}, {"b", 0, 2, 2, "k2"}};
  CLogTeamSetupList list;
  list.Add(setup);
  const std::string campaignMap = tmp.Path() + "/c.map";
  LogTestWriteMap(campaignMap, 1, &list, false);
  CLogGenTeamStartupCampaign campaign(campaignMap, CRPGData(), "stone");
  const SGameSetup c = campaign.GetGameSetup();
  ASSERT_EQ(c.Players.size(), 2u);
  EXPECT_EQ(c.Players[0].Team, 4);
  EXPECT_EQ(c.Players[0].TeamPosition, 0);
  EXPECT_EQ(c.Players[0].Color, 1);
  EXPECT_EQ(c.Players[0].Fraction, 4u);
  // The start location is the third constructor argument, handed on to the player.
  EXPECT_EQ(c.Players[0].StartLocation, "stone");
  EXPECT_EQ(c.Players[1].TeamPosition, 1);
  EXPECT_EQ(c.Players[1].Type, 2u);
  EXPECT_EQ(c.Players[1].GlobalPlayer, 100u);
  EXPECT_EQ(c.LocalPlayer, 100u);
  EXPECT_EQ(c.GameMode, 1u);

  // Open slots only: the first is human, the others computer players.
  CLogTeamSetup open("o");
  const uint8_t t = open.AddTeam("t", 1);
  open.TeamGet(t).Slots = {{"x", 4, 3, 1, "k"}, {"y", 0, 3, 2, "k"}};
  CLogTeamSetupList openList;
  openList.Add(open);
  // Built from the map written above, whose team has a human slot, so the constructor passes. The
  // list with open slots goes to Generate alone.
  CLogGenTeamStartupCampaign fromOpen(campaignMap, CRPGData(), "");
  // The campaign needs a human slot.
  EXPECT_THROW(fromOpen.Generate(openList, CRPGData(), ""), std::runtime_error);
}

namespace {
// A kit's neutral headquarters (type 184) at the point.
CGdBuilding* KitHeadquarters(const std::string& kit, float x, float z, uint16_t workers) {
  CGdBuilding* b = CGdBuilding::Create({x, 0, z}, 0.0f, gdtest::kHeadquarters, false, 1, 0, true, 255);
  b->SetType(184, true);
  new CGdAspectPlayerKit(b, kit);
  // A building may already carry a spawn aspect from its creation. It is removed first, so that
  // the one holding the given number of workers is the one found later.
  if (b) b->DeleteAspect(kGdAspectTypeInitialWorkerSpawn);
  new CGdAspectInitialWorkerSpawn(b, workers);
  return b;
}
}  // namespace

TEST(CLogTypeBase, AKitsNeutralHeadquartersBecomesTheFactionsOwnAtTheSamePlace) {
  CTestTempFolder tmp(true);
  CTestLogSession session;
  CLogTeamSetupList teams;
  teams.Add(LogTestTeamSetup());
  const std::string map = tmp.Path() + "/m.map";
  LogTestWriteMap(map, 3, &teams);
  session.StartMap(map, LogTestGameSetup(1, false));
  CLogTypeBase& s = session.Game().GetSession();
  s.GetGdMain()->MakeCurrent();
  CGdPlayerBase* human = LogGetPlayerByGlobalPlayer(100);
  ASSERT_NE(human, nullptr);
  CGdIdAdministration& registry = s.GetGdMain()->GetIdAdministration();
  // Zero means that the faction has no such building; the test would then look for a type that is
  // not placed.
  const uint16_t own = GetFactionTypeId09(human->GetFraction());
  ASSERT_NE(own, 0);

  // The other kit's building is made first, so taking simply the first headquarters in the
  // registry would fail. The three worker counts 7, 3 and 5 tell which building the new one was
  // modelled on.
  const uint32_t other = KitHeadquarters("kitB", 30.0f, 60.0f, 7)->GetId();
  const uint32_t first = KitHeadquarters("kitA", 30.0f, 30.0f, 3)->GetId();
  const uint32_t second = KitHeadquarters("kitA", 60.0f, 30.0f, 5)->GetId();
  SLogTeamSlot slot;
  slot.Kit = "kitA";
  s.ReplaceKitHeadquarters(*human, slot);
  // Only the first of the kit goes; the others stay.
  EXPECT_EQ(registry.GetEntity(first), nullptr);
  EXPECT_NE(registry.GetEntity(second), nullptr);
  EXPECT_NE(registry.GetEntity(other), nullptr);
  CGdBuilding* placed = nullptr;
  CGdEntityIterator it(registry, kGdCategoryBuilding);
  while (CGdEntity* e = it.Next()) {
    auto* b = dynamic_cast<CGdBuilding*>(e);
    // Type and owner together identify the new building; the neutral ones left standing fail this
    // check.
    if (b && b->GetTypeId() == own && b->GetOwner() == human->GetId()) placed = b;
  }
  ASSERT_NE(placed, nullptr);
  EXPECT_FLOAT_EQ(placed->GetPosition().x, 30.0f);
  EXPECT_FLOAT_EQ(placed->GetPosition().z, 30.0f);
  const auto* kit = static_cast<const CGdAspectPlayerKit*>(placed->GetAspect(kGdAspectTypePlayerKit));
  ASSERT_NE(kit, nullptr);
  EXPECT_EQ(kit->GetName(), "kitA");
  const auto* spawn =
      static_cast<const CGdAspectInitialWorkerSpawn*>(placed->GetAspect(kGdAspectTypeInitialWorkerSpawn));
  ASSERT_NE(spawn, nullptr);
  // The 3 comes from the first kitA building; 5 or 7 would mean that the values were read from the
  // wrong one.
  EXPECT_EQ(spawn->GetWorkerAmount(), 3u);
  // Standing at once, not a construction site.
  EXPECT_TRUE(placed->IsComplete());
  EXPECT_FALSE(placed->HasAspect(kGdAspectTypeBuildingBuild));
  const CGdAspectHealth* health = placed->GetAspectHealth();
  ASSERT_NE(health, nullptr);
  // A maximum of more than 1 shows that real health was set up, so that being equal to it means
  // full health and not two empty values.
  EXPECT_GT(health->GetMaximum(), 1.0f);
  EXPECT_FLOAT_EQ(health->GetCurrent(), health->GetMaximum());

  // A faction without a main building places none: the kit's building goes all the same.
  auto* factionless = GdTestSpawn<CGdPlayer>(200u, 1u, 0u, uint8_t{1}, uint8_t{1}, CTestRPGRecord());
  const uint32_t edge = KitHeadquarters("kitC", 90.0f, 90.0f, 2)->GetId();
  uint32_t before = 0;
  for (CGdEntityIterator all(registry, kGdCategoryBuilding); all.Next();) ++before;
  slot.Kit = "kitC";
  s.ReplaceKitHeadquarters(*factionless, slot);
  EXPECT_EQ(registry.GetEntity(edge), nullptr);
  uint32_t after = 0;
  for (CGdEntityIterator all(registry, kGdCategoryBuilding); all.Next();) ++after;
  // One building fewer in total: the kit's went and none was put in its place.
  EXPECT_EQ(after + 1, before);
}

namespace {
// The tags the script runtime is told of, from the map's load on.
std::vector<std::pair<std::string, uint32_t>> g_tagsHeard;

class CTagHearingScripts : public CTestLogScripts, public CGdIdAdministrationListener {
 public:
  // Registers while the map is loading, so tags entered after this point are heard; without a
  // current registry it hears nothing.
  CTagHearingScripts(CCnkFileInput& container, uint32_t mode) : CTestLogScripts(container, mode) {
    if (CGdIdAdministration* registry = GetGdIdAdministration()) registry->AddListener(this, "tag hearing");
  }
  // Writes to the global list, since the session makes the runtime itself and the test has no
  // handle on it.
  void OnScriptTagAdded(const char* tag, uint32_t id) override { g_tagsHeard.emplace_back(tag, id); }
};

// Handed to the test session, which lets it swap the script runtime's loader before the map is
// loaded.
void HearTags(SGdPlugins& plugins) {
  plugins.loadScriptRuntime = [](CCnkFileInput& container, uint32_t mode,
                                 CGdListenerLoadSaveLoad*) -> std::unique_ptr<CGdScriptRuntime> {
    return std::make_unique<CTagHearingScripts>(container, mode);
  };
}

// An empty kit or tag means that the figure gets no such aspect, not one with an empty name.
CGdFigure* MapFigure(float x, const std::string& kit, const std::string& tag) {
  SGdFigureCreateInfo info;
  info.x = x;
  info.z = 20.0f;
  info.task = CGdFigure::kTaskUnit;
  info.unit = &CResMain::Instance()->UnitGetRTS(gdtest::kUnitWarrior);
  CGdFigure* figure = CreateGdFigure(info);
  if (!kit.empty()) new CGdAspectPlayerKit(figure, kit);
  if (!tag.empty()) new CGdAspectNPCTag(figure, tag);
  return figure;
}

// The closed place's kit with a building, a tagged and a plain figure; and
// a tagged figure of no kit.
void AddClosedKit(CGdMain& main) {
  main.CreatePlayerKit("kit2");
  new CGdAspectPlayerKit(GdTestGameBuilding(40.0f, 40.0f, gdtest::kHeadquarters, CGdBuilding::kFlagComplete), "kit2");
  MapFigure(10.0f, "kit2", "kit2_guard");
  MapFigure(12.0f, "kit2", "");
  MapFigure(14.0f, "", "keeper");
}

bool AnyOfKit(CGdIdAdministration& registry, uint32_t category, const std::string& kit) {
  CGdEntityIterator it(registry, category);
  while (const CGdEntity* e = it.Next()) {
    // Entities without a kit give null here and are passed over.
    const auto* aspect = static_cast<const CGdAspectPlayerKit*>(e->GetAspect(kGdAspectTypePlayerKit));
    if (aspect && aspect->GetName() == kit) return true;
  }
  return false;
}
}  // namespace

TEST(CLogTypeBase, AClosedPlacesKitFiguresDieBeforeTheyGoAndNothingKeepsThem) {
  CTestTempFolder tmp(true);
  // The list is global and fills during the load, so it is emptied before the session exists.
  g_tagsHeard.clear();
  CTestLogSession session(&HearTags);
  CLogTeamSetupList teams;
  teams.Add(LogTestTeamSetup());
  const std::string map = tmp.Path() + "/m.map";
  LogTestWriteMap(map, 3, &teams, true, 64, &AddClosedKit, false);
  SGameSetup setup = LogTestGameSetup(1, true);
  setup.Players[1].Type = 4;  // the computer's place (kit "kit2") closed
  session.StartMap(map, setup);
  CGdMain& main = *session.Game().GetSession().GetGdMain();
  main.MakeCurrent();
  CGdIdAdministration& registry = main.GetIdAdministration();

  uint32_t guard = 0;
  // The id has to come from what was heard: the registry has already forgotten the tag when the
  // test looks.
  for (const auto& [tag, id] : g_tagsHeard) {
    if (tag == "kit2_guard") guard = id;
  }
  ASSERT_NE(guard, 0u);
  // The guard went through the death handling: it was entered under the
  // dead one's tag before it went.
  const std::pair<std::string, uint32_t> dead{"kit2_guard_DEAD", guard};
  // The pair must carry the guard's own id; the dead tag under another id would not show that this
  // figure died.
  EXPECT_NE(std::find(g_tagsHeard.begin(), g_tagsHeard.end(), dead), g_tagsHeard.end());
  // Gone with everything of the kit, and no tag names it any more.
  EXPECT_EQ(registry.GetEntity(guard), nullptr);
  EXPECT_FALSE(AnyOfKit(registry, kGdCategoryFigure, "kit2"));
  EXPECT_FALSE(AnyOfKit(registry, kGdCategoryBuilding, "kit2"));
  // Covers the kit's own name, the guard's living and dead tags, and the tag of the computer
  // player who was not created because the place is closed. An id of 0 means that the tag is
  // unknown.
  for (const char* tag : {"kit2", "kit2_guard", "kit2_guard_DEAD", "pl_AI"}) {
    SCOPED_TRACE(tag);
    EXPECT_EQ(registry.GetScriptTagId(tag), 0u);
  }
  // The human's place is played; the figure of no kit stays alive.
  EXPECT_NE(LogGetPlayerByGlobalPlayer(100), nullptr);
  const CGdEntity* keeper = registry.GetEntityByScriptTag("keeper");
  ASSERT_NE(keeper, nullptr);
  EXPECT_TRUE(keeper->IsAlive());
  // The game runs on.
  EXPECT_EQ(session.Run(5).size(), 5u);
}
