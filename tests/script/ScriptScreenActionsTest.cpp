// The quest, timer and text actions, the camera and cut-scene actions and
// the effect, sound, fog-of-war and screen actions, with the say-ended and
// question-box conditions: records of every version, texts, checksums, and
// what reaches the listeners and the game data.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gd/entity/GdFigure.h"
#include "res/ResMain.h"
#include "rpg/RPGData.h"
#include "script/actions/ScriptActionCutScene.h"
#include "script/actions/ScriptActionRecord.h"
#include "script/conditions/ScriptConditionScreen.h"
#include "support/RPGTestGameData.h"
#include "content/ResGameDataWriter.h"
#include "support/ScriptTestRecords.h"

namespace {

// Builds presentation actions and conditions from script text or hand-written bytes, then compares
// their type, printed text, fields and checksum. Executing a transition's actions in order lets a
// recording listener note what each one passes on, so a call list shows order and omissions
// together. Spoken lines go further: they set a countdown in the script runtime, game steps run it
// down, and the say-ended conditions take the result. The quest fixture adds a rebuilt resource
// singleton, because quest tags are looked up in game data it writes itself. Actions are executed
// directly here, without waiting for the machine that owns them to step.
void ExecuteEach(const CScriptTransition& t) {
  for (size_t i = 0; i < t.GetActionCount(); ++i) const_cast<CScriptAction&>(t.GetAction(i)).Execute();
}

// The reference cast throws std::bad_cast for an action of another class, so a wrong type fails
// the test instead of giving a meaningless field. Fields are then read by index: S for strings, U
// for unsigned integers, F for floats.
const CScriptActionRecord& AsRecord(const CScriptAction& a) { return dynamic_cast<const CScriptActionRecord&>(a); }

// The script lines and the table below pair up by position alone, so an action added to one must
// be added at the same place in the other.
TEST(ScriptScreenActionsTest, EveryClassSavesLoadsAndPrintsAsWritten) {
  CScriptTestGame game;
  const CScriptTransition& t = ScriptTestTransition(game, R"(
t:AddAction(CScriptActionSetQuestState("pl_A", "qu_Find", 65, 1))
t:AddAction(CScriptActionStartVisualTimer(90))
t:AddAction(CScriptActionStopVisualTimer())
t:AddAction(CScriptActionDisplayVisualText("Run!"))
t:AddAction(CScriptActionTeamGameOver("tm_Red"))
t:AddAction(CScriptActionSetStillCamera(1, 2, 3.5, 4, 5, 6.25))
t:AddAction(CScriptActionStopStillCamera())
t:AddAction(CScriptActionSetCamera("gd_F", -3))
t:AddAction(CScriptActionAddCameraTake("a.tak", "gd_S", "gd_T"))
t:AddAction(CScriptActionSetCurrentTake("a.tak"))
t:AddAction(CScriptActionCameraTrackBegin())
t:AddAction(CScriptActionCameraTrackEnd())
t:AddAction(CScriptActionThirdPersonFigureLookAtDirection("gd_F"))
t:AddAction(CScriptActionCutSceneBegin("m.mp3"))
t:AddAction(CScriptActionCutSceneEnd())
t:AddAction(CScriptActionCutSceneSay("txt_A", "gd_F", "Hi", 1))
t:AddAction(CScriptActionCutSceneOutCry("txt_B", "gd_F", "Ho", 255, 3, "key"))
t:AddAction(CScriptActionStartEffect("gd_F", "fx.xml", 1))
t:AddAction(CScriptActionStopEffect("gd_F"))
t:AddAction(CScriptActionStartSound("s.wav", 1))
t:AddAction(CScriptActionStartSound("s.wav", 1, 2, 3, 4, 5, 0))
t:AddAction(CScriptActionStopSound("s.wav"))
t:AddAction(CScriptActionFOWDiscover(7, 10, 20, 5, 2, 1))
t:AddAction(CScriptActionFOWCover(7))
t:AddAction(CScriptActionMinimapAlert(1.5, 2, 66))
t:AddAction(CScriptActionMessageBox("Cap", "Msg"))
t:AddAction(CScriptActionPlayBinkVideo("intro.bik"))
t:AddAction(CScriptActionFadeIn())
t:AddAction(CScriptActionShadowRenderEnableByScript(1))
t:AddCondition(CScriptConditionCutSceneSayEnded())
t:AddCondition(CScriptConditionUserQuestionBox("Cap", "Sure?"))
)");
  // Texts are compared character for character, quotes and spacing included. Some values print
  // converted: quest state 65 appears as the letter A and alert type 66 as B. CutSceneSay is given
  // the text tag first but prints the figure's tag first.
  const struct {
    uint32_t type;
    const char* text;
  } actions[] = {
      {15, "SetQuestState(Player = 'pl_A', Quest = 'qu_Find', State = A, ActivateSolved = 1)"},
      {42, "StartVisualTimer(Seconds = 90)"},
      {43, "StopVisualTimer()"},
      {146, "VisualDisplayText(text = Run!)"},
      {163, "(Team = 'tm_Red)"},
      {8, "SetStillCamera(X = 1.00, Y = 2.00, Z = 3.50, LookAtX = 4.00, LookAtY = 5.00, LookAtZ = 6.25)"},
      {9, "StopStillCamera()"},
      {106, "SetCamera"},
      {61, "AddCameraTake(File = 'a.tak', Source = 'gd_S', Target = 'gd_T')"},
      {79, "SetCurrentTake(Take = 'a.tak')"},
      {77, "CameraTrackBegin()"},
      {78, "CameraTrackEnd()"},
      {112, "ThirdPersonFigureLookAtDirection"},
      {10, "CutSceneBegin()"},
      {11, "CutSceneEnd()"},
      {12, "CutSceneSay(Tag = 'gd_F', TextTag = 'txt_A', Text = 'Hi, Color = 16777215')"},
      {13, "CutSceneOutCry(Tag = 'gd_F', TextTag = 'txt_B', Text = 'Ho, Color = 255')"},
      {37, "StartEffect(Tag = 'gd_F', File = 'fx.xml')"},
      {38, "StopEffect(Tag = 'gd_F')"},
      {39, "StartSound"},
      {40, "StartSound"},
      {41, "StopSound(File = 's.wav')"},
      {102, "FOWDiscover(Tag = 'Pos = '10.00;20.00 Radius = 5.00 Height = 2.00')"},
      {124, "FOWCover"},
      {105, "MinimapAlert(Pos = '1.50/2.00, Type = 'B')"},
      {135, "MessageBox(Caption = 'Cap', Message = 'Msg')"},
      {142, "PlayBinkVideo(Filename = 'intro.bik')"},
      {156, ""},
      {153, ""},
  };
  // This has to be an ASSERT: the loop below indexes the transition and the table with the same
  // counter, and a shorter transition would be read past its end.
  ASSERT_EQ(t.GetActionCount(), std::size(actions));
  for (size_t i = 0; i < std::size(actions); ++i) {
    SCOPED_TRACE(actions[i].text);
    EXPECT_EQ(t.GetAction(i).GetType(), actions[i].type);
    EXPECT_EQ(ScriptTestText(t.GetAction(i)), std::string(actions[i].text));
    // The type is compared again after loading because the two StartSound forms share one script
    // name and one printed text. Only the type tells them apart: 39 for the short form, 40 for the
    // one with a position.
    const auto read = ScriptTestRoundTrip(t.GetAction(i));
    // A 2D sound stays one.
    if (read) {
      EXPECT_EQ(read->GetType(), actions[i].type);
    }
  }
  // Action 7 is SetCamera with a step of -3. Kept as one unsigned byte that is 256 - 3 = 253.
  EXPECT_EQ(AsRecord(t.GetAction(7)).U(1), 253u) << "the zoom step keeps its low byte";
  const char* const conditions[] = {"CutSceneSayEnded()",
                                    "UserQuestionBox(Caption = 'Cap', Question = 'Sure?', Shown = 0, Answer = 0)"};
  for (size_t i = 0; i < std::size(conditions); ++i) {
    EXPECT_EQ(ScriptTestText(t.GetCondition(i)), conditions[i]);
    ScriptTestRoundTrip(t.GetCondition(i));
  }
}

// Each record is written by hand with a type, version 0 and just the fields that version holds.
// Loading must fill the later fields with fixed defaults, or older maps would behave differently.
TEST(ScriptScreenActionsTest, OlderRecordsReadWithTheDefaultsOfWhatTheyLack) {
  const auto begin = ScriptTestReadAction(ScriptTestHandAction(10, 0, [](CBaseStreamOutput&) {}));
  EXPECT_EQ(AsRecord(*begin).S(0), "");
  // Version 0 ends after three strings and the colour, fields 0 to 3, so field 4, the last
  // argument of the script call, has to come back as 0.
  const auto say = ScriptTestReadAction(ScriptTestHandAction(12, 0, [](CBaseStreamOutput& out) {
    for (const char* s : {"txt", "gd_F", "Hi"}) StreamWriteString(out, s);
    StreamWrite<uint32_t>(out, 255);
  }));
  EXPECT_EQ(AsRecord(*say).U(4), 0u);
  const auto effect = ScriptTestReadAction(ScriptTestHandAction(37, 0, [](CBaseStreamOutput& out) {
    StreamWriteString(out, "gd_F");
    StreamWriteString(out, "fx.xml");
  }));
  EXPECT_EQ(AsRecord(*effect).U(2), 0u);
  // The string, the integer and five floats fill fields 0 to 6. Fields 7 and 8 are absent and
  // default to 1 and 4; the floats written are all 2, so neither default can be mistaken for a
  // value read from the record.
  const auto sound = ScriptTestReadAction(ScriptTestHandAction(39, 0, [](CBaseStreamOutput& out) {
    StreamWriteString(out, "s.wav");
    StreamWrite<uint32_t>(out, 1);
    for (int i = 0; i < 5; ++i) StreamWrite<float>(out, 2.0f);
  }));
  EXPECT_EQ(sound->GetType(), 39u);
  EXPECT_EQ(AsRecord(*sound).F(7), 1.0f);
  EXPECT_EQ(AsRecord(*sound).F(8), 4.0f);
  // The record stops after the string and four floats. The two integers behind them, of which
  // field 6 is the area, read as 0.
  const auto discover = ScriptTestReadAction(ScriptTestHandAction(102, 0, [](CBaseStreamOutput& out) {
    StreamWriteString(out, "");
    for (int i = 0; i < 4; ++i) StreamWrite<float>(out, 3.0f);
  }));
  EXPECT_EQ(AsRecord(*discover).U(5), 0u);
  EXPECT_EQ(AsRecord(*discover).U(6), 0u);
  const auto alert = ScriptTestReadAction(ScriptTestHandAction(105, 0, [](CBaseStreamOutput& out) {
    StreamWrite<float>(out, 1.0f);
    StreamWrite<float>(out, 2.0f);
    StreamWrite<uint8_t>(out, 2);
  }));
  EXPECT_EQ(AsRecord(*alert).S(3), "");

  // An outcry of version 1: the say part, then Color and Kind, no Key.
  auto outcry = [](uint8_t version, const char* text) {
    CBaseMemoryStreamOutput out;
    StreamWrite<uint32_t>(out, 13);
    StreamWrite<uint8_t>(out, 0);
    StreamWrite<uint32_t>(out, 1);
    StreamWrite<uint8_t>(out, 1);
    for (const char* s : {"txt", "gd_F", text}) StreamWriteString(out, s);
    // Two colours follow each other in this record: 0xFFFFFF belongs to the say part and 255,
    // after the version byte, to the outcry. The printed text must show 255, which proves the
    // second one wins.
    StreamWrite<uint32_t>(out, 0xFFFFFF);
    StreamWrite<uint32_t>(out, 1);
    StreamWrite<uint8_t>(out, version);
    StreamWrite<uint32_t>(out, 255);
    // Version 0 has no Kind, so the byte must be left out completely; writing it would leave a
    // stray byte after the record.
    if (version >= 1) StreamWrite<uint8_t>(out, 4);
    return ScriptTestReadAction(ScriptTestBytes(out));
  };
  const auto cry = outcry(1, "Ho");
  EXPECT_EQ(ScriptTestText(*cry), "CutSceneOutCry(Tag = 'gd_F', TextTag = 'txt', Text = 'Ho, Color = 255')");
  const std::string resaved = ScriptTestRecord(*cry);
  // Counted from the end: 4 bytes for the length of the empty Key, 1 for Kind, 4 for Color, then
  // the version byte itself, 10 in all. The offset holds only while Key is empty, since its
  // characters would push the version further forward.
  EXPECT_EQ(static_cast<uint8_t>(resaved[resaved.size() - 4 - 1 - 4 - 1]), 2u) << "saved again as version 2";
  // The checksum takes the outcry's fields only.
  EXPECT_EQ(ScriptTestCrc(*cry), ScriptTestCrc(*outcry(1, "something else")));
  // Text and colour are the same in both records, so the difference comes from Kind: 4 in one, the
  // default in the other.
  EXPECT_NE(ScriptTestCrc(*cry), ScriptTestCrc(*outcry(0, "Ho")));

  // Unknown versions end the load.
  EXPECT_THROW(ScriptTestReadAction(ScriptTestHandAction(38, 1, [](CBaseStreamOutput& out) {
                 // The single string is all that version 0 of this type needs, so the load fails
                 // because of the version number and not because of a short record.
                 StreamWriteString(out, "gd_F");
               })),
               std::runtime_error);
}

TEST(ScriptScreenActionsTest, TheActionsHandTheirFieldsToTheListeners) {
  CScriptTestGame game;
  CRecordingScriptListener listener;
  game.Script().AddListener(&listener, "test");
  // The figure stands at 30, 40 on the ground. The discover call reports that as 30,40,0 and the
  // alert as 30,0,40, so the two listeners' positions use different axes for the second
  // coordinate.
  game.Figure("gd_F", 30.0f, 40.0f);
  // Only this take exists in the folder. The action naming missing.tak therefore leaves no call in
  // the list.
  game.Folder().WriteFile("a.tak", "take");
  const CScriptTransition& t = ScriptTestTransition(game, R"(
t:AddAction(CScriptActionStopVisualTimer())
t:AddAction(CScriptActionDisplayVisualText("Run!"))
t:AddAction(CScriptActionSetStillCamera(1, 2, 3, 4, 5, 6))
t:AddAction(CScriptActionSetCamera("gd_F", 200))
t:AddAction(CScriptActionAddCameraTake("a.tak", "gd_S", "gd_T"))
t:AddAction(CScriptActionAddCameraTake("missing.tak", "gd_S", "gd_T"))
t:AddAction(CScriptActionCameraTrackBegin())
t:AddAction(CScriptActionCutSceneBegin())
t:AddAction(CScriptActionCutSceneOutCry("txt", "gd_F", "Ho", 255, 3))
t:AddAction(CScriptActionStartEffect("gd_F", "fx.xml"))
t:AddAction(CScriptActionStartSound("s.wav", 1))
t:AddAction(CScriptActionStartSound("p.wav", 1, 2, 3, 4, 5, 0))
t:AddAction(CScriptActionFOWDiscover(7, "gd_F", 5, 2, 1))
t:AddAction(CScriptActionFOWDiscover(7, 10, 20, 5, 2, 1))
t:AddAction(CScriptActionFOWCover(7))
t:AddAction(CScriptActionMinimapAlert("nobody", 2))
t:AddAction(CScriptActionMinimapAlert("gd_F", 2))
t:AddAction(CScriptActionMinimapAlert(1, 2, 6))
t:AddAction(CScriptActionMessageBox("Cap", "Msg"))
t:AddAction(CScriptActionPlayBinkVideo("intro.bik"))
)");
  ExecuteEach(t);
  // Twenty actions give seventeen calls. The missing take, the alert for the unknown tag and the
  // message box report nothing, while the actions after them still run.
  EXPECT_EQ(listener.calls, (std::vector<std::string>{
                                "stopped 0",
                                "text Run!",
                                "still camera 1,2,3 4,5,6",
                                "camera gd_F 200",
                                "take a.tak gd_S gd_T",
                                "track begin",
                                "cut scene begin ",
                                "outcry txt gd_F Ho 255 3 ",
                                "effect gd_F fx.xml 0",
                                "sound s.wav 1",
                                "sound3d p.wav 1,2,3 0",
                                "discover 7 30,40,0 5,2,1",
                                "discover 7 10,20,0 5,2,1",
                                "cover 7",
                                "alert 30,0,40 2",
                                "alert 1,0,2 6",
                                "video intro.bik",
                            }));
  // The discover action keeps the position it found, and its checksum
  // leaves the area out.
  EXPECT_EQ(AsRecord(t.GetAction(12)).F(3), 30.0f);
  // Field 6 is the area, 7 as built. The sum is taken before the change to 99, so equal sums show
  // that the area does not enter the checksum.
  auto& other = const_cast<CScriptActionRecord&>(AsRecord(t.GetAction(13)));
  const uint32_t sum = ScriptTestCrc(other);
  other.Set(6, 99u);
  EXPECT_EQ(ScriptTestCrc(other), sum);
  // The listener is declared after the game and is destroyed before it, so it has to be taken out
  // while it still exists.
  game.Script().RemoveListener(&listener);
}

// 160,000 bytes at 128 kbit/s: 10 seconds of voice.
std::string TenSecondsOfVoice() {
  std::string bytes = {char(0xFF), char(0xFB), char(0x90), char(0x00)};
  // 160,000 bytes are 1,280,000 bits, which at 128,000 a second last 10 seconds. Everything after
  // the first four bytes is zero, so the length can come only from those bytes and the file size.
  bytes.resize(160000, '\0');
  return bytes;
}

// A line lasts as long as its voice file plus half a second: 10 gives 10.5. Without a usable voice
// it lasts 5.5 seconds. The countdown is in steps of a tenth of a second, so 10.5 seconds become
// 105.
TEST(ScriptScreenActionsTest, ASpokenLineSetsTheCountdownInTheStepAndTheFirstSayEndedTakesIt) {
  CScriptTestGame game;
  CTestFigure* woman = game.Figure("gd_Woman");
  // The flag is added to those already set. It decides the folder searched for this figure's
  // voice, female here and male for the figure without it.
  woman->SetFlags(woman->GetFlags() | CGdFigure::kFlagFemale);
  game.Figure("gd_Man");
  game.Folder().WriteFile("addon1/sound/speech/female/txt_Long.mp3", TenSecondsOfVoice());
  // The voice of a man under the woman's line is not hers.
  game.Folder().WriteFile("base/sound/speech/male/txt_Short.mp3", TenSecondsOfVoice());
  EXPECT_FLOAT_EQ(ScriptCutSceneLineSeconds("gd_Woman", "txt_Long", false), 10.5f);
  EXPECT_FLOAT_EQ(ScriptCutSceneLineSeconds("gd_Woman", "txt_Short", false), 5.5f);
  EXPECT_FLOAT_EQ(ScriptCutSceneLineSeconds("gd_Man", "txt_Short", false), 10.5f);
  // A voice outside the gender folders is the file the bars play: the line
  // lasts as long.
  game.Folder().WriteFile("addon2/sound/speech/txt_Plain.mp3", TenSecondsOfVoice());
  // The returned path has no extension; the caller passes .mp3 only to say which file must exist.
  EXPECT_EQ(ScriptSpeechPath(woman, "txt_Plain", ".mp3"), "./addon2/sound/speech/txt_Plain");
  EXPECT_FLOAT_EQ(ScriptCutSceneLineSeconds("gd_Woman", "txt_Plain", false), 10.5f);
  // With the last argument true the length of the file is ignored even though it is there, so the
  // 10.5 seconds measured above become 5.5.
  EXPECT_FLOAT_EQ(ScriptCutSceneLineSeconds("gd_Woman", "txt_Long", true), 5.5f) << "peers may lack the file";
  EXPECT_FLOAT_EQ(ScriptCutSceneLineSeconds("nobody", "txt_Long", false), 5.5f);
  // A tag that names another folder has no voice, even where a file lies.
  game.Folder().WriteFile("base/sound/speech/male/sub/txt_Deep.mp3", TenSecondsOfVoice());
  game.Folder().WriteFile("base/sound/txt_Up.mp3", TenSecondsOfVoice());
  // Each tag would reach a file that exists: from the male folder, ../../ leads up to base/sound,
  // and txt_Short lies in the folder itself. The 5.5 seconds therefore come from refusing
  // separators and colons, not from a file that is absent.
  for (const char* tag : {"sub/txt_Deep", "sub\\txt_Deep", "../../txt_Up", "..\\..\\txt_Up", "c:txt_Short"}) {
    EXPECT_FLOAT_EQ(ScriptCutSceneLineSeconds("gd_Man", tag, false), 5.5f) << tag;
  }
  EXPECT_TRUE(ScriptIsSpeechTag("txt_Short"));

  CScriptTransition& t = ScriptTestTransition(game, R"(
t:AddAction(CScriptActionCutSceneSay("txt_Long", "gd_Woman", "Hello", 0))
t:AddAction(CScriptActionCutSceneSay("txt_Other", "gd_Woman", "Hi", 0))
t:AddCondition(CScriptConditionCutSceneSayEnded())
t:AddCondition(CScriptConditionCutSceneSayEnded())
)");
  // The first line sets 105 steps. The second has no voice and would need 55, so it must not
  // shorten the wait.
  ExecuteEach(t);
  // The shorter second line leaves the longer countdown.
  EXPECT_EQ(game.Script().GetCutSceneSayCountdown(), 105u);
  auto& first = const_cast<CScriptCondition&>(t.GetCondition(0));
  auto& second = const_cast<CScriptCondition&>(t.GetCondition(1));
  first.Update();
  EXPECT_EQ(first.IsFulfilled(), 0u);
  game.StepTo(game.GetStep() + 105);
  EXPECT_EQ(game.Script().GetCutSceneSayCountdown(), 0u);
  // The order of these two updates matters: the finished line can be taken once, and whichever
  // condition is updated first gets it.
  first.Update();
  second.Update();
  EXPECT_EQ(first.IsFulfilled(), 1u);
  EXPECT_EQ(second.IsFulfilled(), 0u) << "the first took the line";
  ExecuteEach(t);
  first.Update();
  EXPECT_EQ(first.IsFulfilled(), 1u) << "held until its state is entered again";

  // The map script's line with such a voice waits for it in the step.
  game.StepTo(game.GetStep() + 105);
  // A longer countdown survives a shorter one, so a remainder from the lines above could hide what
  // the next line sets. It must be zero first.
  ASSERT_EQ(game.Script().GetCutSceneSayCountdown(), 0u);
  ExecuteEach(ScriptTestTransition(
      game, R"(t:AddAction(CScriptActionCutSceneSay("txt_Plain", "gd_Man", "Hm.", 0)))", "plain"));
  EXPECT_EQ(game.Script().GetCutSceneSayCountdown(), 105u);
}

// The first update only shows the box and stays unfulfilled, even if an answer of 1 was already
// loaded. From the second update on, the result is the stored answer, which the record supplies
// here in place of a player.
TEST(ScriptScreenActionsTest, TheQuestionBoxIsUnfulfilledOnceThenFollowsItsAnswer) {
  for (uint32_t answer : {0u, 1u}) {
    SCOPED_TRACE(answer);
    auto box = ScriptTestReadCondition(ScriptTestHandCondition(60, 0, [answer](CBaseStreamOutput& out) {
      StreamWriteString(out, "Cap");
      StreamWriteString(out, "Sure?");
      StreamWrite<uint32_t>(out, 0);
      StreamWrite<uint32_t>(out, answer);
    }));
    box->Update();
    EXPECT_EQ(box->IsFulfilled(), 0u);
    EXPECT_EQ(dynamic_cast<const CScriptConditionUserQuestionBox&>(*box).GetShown(), 1u);
    box->Update();
    EXPECT_EQ(box->IsFulfilled(), answer);
  }
}

// Members are built in the order they are declared: the game comes first because the player
// reference is taken from it, and the constructor body runs after both.
class ScriptQuestActionTest : public ::testing::Test {
 protected:
  ScriptQuestActionTest() {
    rpgdata::WriteRPGTestGameData(game.Folder());
    resbuild::GameData data = rpgdata::BaseGameData();
    resbuild::Quest quest;
    quest.id = 31;
    quest.tag = "qu_Find";
    data.quests.push_back(quest);
    // Written after the general test data so that GameData.cff holds the added quest. The resource
    // singleton is then destroyed and made again, since an instance left from before would not
    // know quest 31.
    game.Folder().WriteFile(resbuild::DataFile("base", "GameData.cff"), resbuild::GameDataFile(data));
    CResMain::Destroy();
    CResMain::Instance();
    game.Script().AddListener(&listener, "test");
  }
  ~ScriptQuestActionTest() override {
    game.Script().RemoveListener(&listener);
    // The singleton outlives the fixture, so it is dropped here to keep this quest data out of
    // later tests.
    CResMain::Destroy();
  }

  // Returns the state of quest 31 for pl_A whichever player the action names, so a call for
  // another player shows whether pl_A was touched. The script spells the tag in capitals while the
  // data has qu_Find, which also covers lookup in another letter case.
  uint32_t Run(const std::string& player, uint32_t state, uint32_t activateSolved) {
    const CScriptTransition& t =
        ScriptTestTransition(game,
                             "t:AddAction(CScriptActionSetQuestState('" + player + "', 'QU_FIND', " +
                                 std::to_string(state) + ", " + std::to_string(activateSolved) + "))",
                             "q" + std::to_string(++m_machines));
    ExecuteEach(t);
    return rpg.GetQuests().GetState(31);
  }

  CScriptTestGame game;
  CRecordingScriptListener listener;
  CRPGData& rpg = game.Player("pl_A");
  uint32_t m_machines = 0;
};

// State 2 is asked for three times: once to solve the quest, once when it is already solved and
// once for an unknown player. Each request yields one "quest solved" call, although only the first
// changes a state.
TEST_F(ScriptQuestActionTest, ASolvedQuestIsSetAgainOnlyWhenAskedYetSolvingAlwaysTellsTheListeners) {
  EXPECT_EQ(Run("pl_A", 1, 0), 1u) << "a quest never had is set";
  EXPECT_EQ(Run("pl_A", 2, 0), 2u);
  EXPECT_EQ(Run("pl_A", 1, 0), 2u) << "a solved quest keeps its state";
  EXPECT_EQ(Run("pl_A", 2, 0), 2u);
  EXPECT_EQ(Run("nobody", 2, 0), 2u);
  EXPECT_EQ(Run("pl_A", 1, 1), 1u) << "ActivateSolved sets it";
  EXPECT_EQ(listener.calls, (std::vector<std::string>{"quest solved", "quest solved", "quest solved"}));
}

}  // namespace
