// Which scripts run for a map and with what description, what a failing
// script asks, and which names may become paths. The base library is the one
// the game ships.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/GdTestGameData.h"
#include "gd/aspect/GdAspectNPCTag.h"
#include "gd/entity/GdObject.h"
#include "platform/MessageBox.h"
#include "support/ScriptTestGame.h"

namespace {


// Every script notes the description it ran with.
constexpr const char* kNote = "seen = seen or {} table.insert(seen, ScriptInfo)\n";

// Answers boxes from a list (then No) and keeps what they said.
class CRecordingBox : public plat::IPlatMessageBox {
 public:
  // Registers its own address as the platform's message box, so the object has to stay in place
  // while it is installed. The destructor sets the box back to none, not to an earlier one, so two
  // of these must not be alive at once.
  CRecordingBox() { plat::SetMessageBox(this); }
  ~CRecordingBox() override { plat::SetMessageBox(nullptr); }
  plat::EMessageBoxAnswer Show(const std::string& text, const std::string& caption, plat::EMessageBoxButtons offered,
                               plat::EMessageBoxIcon) override {
    shown.push_back(caption + ": " + text);
    buttons.push_back(offered);
    // With no answer queued the caller gets Cancel, which the loader takes as a refusal to reload:
    // a failing script then shows one box and loading goes on.
    if (answers.empty()) return plat::EMessageBoxAnswer::Cancel;
    // Answers are used up from the front, one a box, so a single queued Yes grants a single
    // reload.
    const plat::EMessageBoxAnswer a = answers.front();
    answers.erase(answers.begin());
    return a;
  }
  std::vector<plat::EMessageBoxAnswer> answers;
  std::vector<std::string> shown;
  std::vector<plat::EMessageBoxButtons> buttons;
};

class ScriptLoadTest : public ::testing::Test {
 protected:
  // The writer comes from the game, so game has to be declared before map. The base library is
  // written here, ahead of the loads the tests make.
  ScriptLoadTest() : map(game.MapWriter("maps\\campaign\\m01.map")) { map.CopyBaseLibrary(kTestBaseLibrary); }

  // Lines printed by a chunk run in the game's state.
  std::vector<std::string> Printed(const std::string& text) {
    std::vector<std::string> lines;
    // The sink gets a printed line with its newline, which the substr cuts off. It holds lines by
    // reference, so it is taken out before that vector goes out of scope.
    game.Lua().SetPrintSink([&](const std::string& t) { lines.push_back(t.substr(0, t.size() - 1)); });
    game.Run(text);
    game.Lua().SetPrintSink(nullptr);
    return lines;
  }
  // One line per script that ran: file, tag, and the other fields.
  std::vector<std::string> Seen() {
    // When no script noted anything, seen is nil and the empty table stands in for it. File, tag
    // and entity type are joined without tostring, so a description lacking one of them raises a
    // Lua error; the other fields may be nil and print as such.
    return Printed(
        "for _, t in ipairs(seen or {}) do print(t.sScriptFile .. ' ' .. t.sScriptTag .. ' ' .. "
        "tostring(t.bPlatformScript) .. ' ' .. t.iEntityType .. ' ' .. tostring(t.iX) .. ' ' .. tostring(t.iY) .. "
        "' ' .. tostring(t.fAngle) .. ' ' .. tostring(t.bHasDialog) .. ' ' .. tostring(t.iID)) end");
  }

  // Built in this order and destroyed in reverse: the box is installed once the game exists and is
  // gone before the game is torn down.
  CScriptTestGame game;
  CScriptMapWriter map;
  CRecordingBox box;
};

TEST_F(ScriptLoadTest, TheMapScriptIsFoundByTheMapsNameAndRunsFirst) {
  // The flag posted is set from a registered callback, so finding it true afterwards tells that
  // PostScriptLoad ran the callback before it returned.
  map.WriteMapScript(kNote + std::string("mapType = ScriptInfo.iEntityType == CScriptMain.Plattform "
                                         "RegisterPostScriptLoad(function() posted = true end)"));
  game.Script().PostScriptLoad("maps\\campaign\\m01");
  EXPECT_EQ(game.Script().GetScriptPath(), "maps\\campaign\\m01\\script\\_m01.lua");
  EXPECT_EQ(Seen(), std::vector<std::string>{"maps/campaign/m01/script/_m01.lua _m01 true 0 nil nil nil nil nil"});
  EXPECT_EQ(Printed("print(tostring(mapType), tostring(posted))"), std::vector<std::string>{"true\ttrue"});
  EXPECT_TRUE(box.shown.empty());
  EXPECT_TRUE(game.Script().GetTaggedEntities().empty());
}

TEST_F(ScriptLoadTest, AMapPathWithItsExtensionGivesTheSameScript) {
  map.WriteMapScript(kNote);
  game.Script().PostScriptLoad("maps\\campaign\\m01.map");
  EXPECT_EQ(Seen().size(), 1u);
  EXPECT_EQ(game.Script().GetScriptPath(), "maps\\campaign\\m01\\script\\_m01.lua");
}

TEST_F(ScriptLoadTest, TaggedEntitiesRunTheirDialogThenTheirScript) {
  game.Figure("guard_1", 1.2345678f, 98765.4321f)->SetUnit(12, 1);
  game.Figure("loner", 2.0f, 3.0f);
  game.Figure("silent");
  game.Main();
  auto* group = GdTestSpawn<CTestEntity>(kGdCategoryScriptGroup);
  new CGdAspectNPCTag(group, "squad");
  // A map object tells its type.
  auto* stone = GdTestSpawn<CGdObject>(gdtest::kTravelStoneType, CGeoVector3(4.0f, 0.0f, 8.0f), 0.0f);
  new CGdAspectNPCTag(stone, "stone");
  map.WriteEntityScript("STONE", kNote);
  map.WriteDialogScript("GUARD_1", kNote);
  map.WriteEntityScript("GUARD_1", kNote);
  map.WriteEntityScript("LONER", kNote);
  map.WriteEntityScript("SQUAD", kNote);
  game.Script().PostScriptLoad("maps\\campaign\\m01");
  // The rows follow the order the entities were made in, not the order the files were written in.
  // A dialog pass gets type 0, position 0 and no id; the script pass of the same figure gets type
  // 1, its position and a true dialog flag. Positions print with six significant digits,
  // 98765.4321 as 98765.4. The figure "silent" has no files and so no row.
  EXPECT_EQ(Seen(), (std::vector<std::string>{
                        "maps/campaign/m01/dialog/GUARD_1.lua GUARD_1_Dialog false 0 0 0 0 false nil",
                        "maps/campaign/m01/script/GUARD_1.lua GUARD_1 false 1 1.23457 98765.4 0 true 0",
                        "maps/campaign/m01/script/LONER.lua LONER false 1 2 3 0 false 0",
                        "maps/campaign/m01/script/SQUAD.lua SQUAD false 4 0 0 0 false 0",
                        "maps/campaign/m01/script/STONE.lua STONE false 3 4 8 0 false 47",
                    }));
  // Every tagged figure was noted for respawns, with or without a script.
  EXPECT_EQ(game.Script().GetUnitInformation().size(), 3u);
  EXPECT_EQ(game.Script().FigureRespawn("Guard_1")->unitId.GetID(), 12u);
}

// Two figures carry one tag, and the one of the lower id is tagged last (as
// when a map reads categories apart): the tag's scripts run once, for the
// figure that holds the tag.
TEST_F(ScriptLoadTest, ATagOfSeveralEntitiesRunsItsScriptsOnceForItsHolder) {
  CTestFigure* first = game.Figure("", 1.0f, 2.0f);
  game.Figure("twin", 5.0f, 6.0f);
  new CGdAspectNPCTag(first, "Twin");
  map.WriteEntityScript("TWIN", kNote);
  game.Script().PostScriptLoad("maps\\campaign\\m01");
  // The position 1 2 is that of first; a row with 5 6 would mean that the script ran for the twin
  // tagged earlier.
  EXPECT_EQ(Seen(), std::vector<std::string>{"maps/campaign/m01/script/TWIN.lua TWIN false 1 1 2 0 false 0"});
}

TEST_F(ScriptLoadTest, AFailedEntityScriptAsksAndTheNextEntityStillLoads) {
  game.Figure("a");
  game.Figure("b");
  // The machine is made before the error, so that there is something to discard when the script
  // fails.
  map.WriteEntityScript("A", "CreateScriptStateMachine() error('broken')");
  map.WriteDialogScript("B", kNote);
  game.Script().PostScriptLoad("maps\\campaign\\m01");
  ASSERT_EQ(box.shown.size(), 1u);
  EXPECT_EQ(box.shown[0].substr(0, 18), "Lua Script Error: ");
  EXPECT_NE(box.shown[0].find("broken"), std::string::npos);
  // The 21 characters are two newlines and the 19 of the question. The 18 checked above are the
  // caption and the ": " that the recording box puts after it.
  EXPECT_EQ(box.shown[0].substr(box.shown[0].size() - 21), "\n\nReload this Script?");
  EXPECT_EQ(box.buttons, std::vector<plat::EMessageBoxButtons>{plat::EMessageBoxButtons::YesNo});
  EXPECT_EQ(game.Script().FindStateMachine("A"), nullptr);  // what the failed script built goes
  EXPECT_EQ(Seen(), std::vector<std::string>{"maps/campaign/m01/dialog/B.lua B_Dialog false 0 0 0 0 false nil"});
}

TEST_F(ScriptLoadTest, ReloadingRunsTheFailedPassAgainButNotItsDialog) {
  game.Figure("a");
  map.WriteDialogScript("A", kNote);
  // The note comes before the error, so a failed try leaves a row too. The counter is a Lua global
  // that outlives the failure: the first try sets it to 1 and fails, the second finds 1, sets 2
  // and passes.
  map.WriteEntityScript("A", kNote + std::string("tries = (tries or 0) + 1 if tries == 1 then error('first') end"));
  box.answers = {plat::EMessageBoxAnswer::Yes};
  game.Script().PostScriptLoad("maps\\campaign\\m01");
  EXPECT_EQ(box.shown.size(), 1u);
  EXPECT_EQ(Seen(), (std::vector<std::string>{"maps/campaign/m01/dialog/A.lua A_Dialog false 0 0 0 0 false nil",
                                              "maps/campaign/m01/script/A.lua A false 1 1 1 0 true 0",
                                              "maps/campaign/m01/script/A.lua A false 1 1 1 0 true 0"}));
}

TEST_F(ScriptLoadTest, AFailedMapScriptLosesItsMachine) {
  map.WriteMapScript("CreateScriptStateMachine():AddState('s') error('map broken')");
  game.Script().PostScriptLoad("maps\\campaign\\m01");
  EXPECT_EQ(box.shown.size(), 1u);
  EXPECT_EQ(game.Script().FindStateMachine("_m01"), nullptr);
  // In a network game nobody is asked: the error is logged and answered No.
  box.shown.clear();
  // The same failing map script is loaded again, now networked. The list was cleared first, so an
  // entry found below could come only from this second load or from ShowMessage.
  game.Script().SetNetworked(true);
  game.Script().PostScriptLoad("maps\\campaign\\m01");
  game.Run("ScriptMain:ShowMessage('hello')");
  EXPECT_TRUE(box.shown.empty());
}

// With a thousandth of the default instruction budget the landed base
// library and the other scripts still load; runaway scripts end in the script
// error, the next entity's script loads and the game steps on.
TEST_F(ScriptLoadTest, RunawayScriptsEndInTheScriptErrorAndTheGameGoesOn) {
  game.Lua().SetInstructionLimit(SLuaLimits().instructions / 1000);
  // The limit is set relative to what the state already uses, which leaves the scripts 16 MiB more
  // whatever the base state takes.
  game.Lua().SetMemoryLimit(game.Lua().GetMemoryUsed() + (16u << 20));
  game.Figure("a");
  game.Figure("b");
  game.Figure("c");
  game.Figure("d");
  map.WriteEntityScript("A", "while true do end");
  // Asks for 1024 times 4,194,304 bytes, which is 4 GiB against the 16 MiB left, so it fails on
  // memory and not on instructions.
  map.WriteEntityScript("B", "local s = string.rep(string.rep('x', 1024), 4 * 1024 * 1024)");
  map.WriteDialogScript("C", kNote);
  // Twenty greedy repeats with no 'b' to find make the matcher backtrack nearly without end inside
  // a single library call, so the budget has to cover the work within string.find as well as Lua
  // instructions.
  map.WriteEntityScript("D", "string.find(string.rep('a', 5000), string.rep('a*', 20) .. 'b')");
  game.Script().PostScriptLoad("maps\\campaign\\m01");
  ASSERT_EQ(box.shown.size(), 3u);
  EXPECT_NE(box.shown[0].find("instruction limit exceeded"), std::string::npos) << box.shown[0];
  EXPECT_NE(box.shown[1].find("not enough memory"), std::string::npos) << box.shown[1];
  EXPECT_NE(box.shown[2].find("instruction limit exceeded"), std::string::npos) << box.shown[2];
  EXPECT_EQ(Seen(), std::vector<std::string>{"maps/campaign/m01/dialog/C.lua C_Dialog false 0 0 0 0 false nil"});
  const uint32_t step = game.GetStep();
  game.StepTo(step + 10);
  EXPECT_EQ(game.GetStep(), step + 10);
}

TEST_F(ScriptLoadTest, ScriptsShowMessagesInABox) {
  game.Run("ScriptMain:ShowMessage('hello')");
  EXPECT_EQ(box.shown, std::vector<std::string>{"Lua Message: hello"});
}

TEST_F(ScriptLoadTest, OnlyPlainNamesBecomePaths) {
  game.Figure("a/b");
  game.Figure("up..");
  // The files lie just where the upper-cased tags "a/b" and "up.." would lead if they were joined
  // to the script folder, so nothing running means that the names were refused, not that the files
  // were lacking.
  map.WriteFile("maps\\campaign\\m01\\script\\A\\B.lua", kNote);
  map.WriteFile("maps\\campaign\\m01\\script\\UP...lua", kNote);
  game.Script().PostScriptLoad("maps\\campaign\\m01");
  EXPECT_TRUE(Seen().empty());
  EXPECT_TRUE(box.shown.empty());
  // An unusable script name does not keep a figure from being noted for respawns.
  EXPECT_EQ(game.Script().GetUnitInformation().size(), 2u);

  // A single dot inside a name passes, as in "m01.v2". Two dots in a row, either slash, a colon,
  // control characters (tab and 0x7f) and the empty name are refused.
  const struct {
    const char* name;
    bool safe;
  } names[] = {{"GUARD_1", true}, {"m01.v2", true}, {"", false},      {"..", false},   {"a..b", false},
               {"a\\b", false},  {"a/b", false},   {"c:x", false}, {"a\tb", false}, {"a\x7f", false}};
  for (const auto& n : names) EXPECT_EQ(ScriptIsSafeName(n.name), n.safe) << n.name;
}

TEST_F(ScriptLoadTest, AMapsScriptsMayReadTheirOwnFoldersOnly) {
  // No entity is tagged HELPER, so this file runs only through the map script's dofile.
  map.WriteEntityScript("HELPER", "helped = true");
  map.WriteFile("maps\\other\\script\\x.lua", "stolen = true");
  // The first dofile swaps the file name within the map's own script folder. The second is wrapped
  // in pcall, so its refusal ends up as false in ok instead of failing the map script.
  map.WriteMapScript("dofile(ScriptInfo.sScriptFile:gsub('_m01', 'HELPER')) ok, err = pcall(dofile, "
                     "'maps/other/script/x.lua')");
  game.Script().PostScriptLoad("maps\\campaign\\m01");
  EXPECT_EQ(Printed("print(tostring(helped), tostring(stolen), tostring(ok))"),
            std::vector<std::string>{"true\tnil\tfalse"});
}

}  // namespace
