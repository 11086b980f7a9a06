// Chunk 4000: the script state through a savegame, older chunk versions, the
// savegame patch, and records that cannot be read.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/BaseChecksum32.h"
#include "base/BaseMemoryStream.h"
#include "gd/core/GtGameSettings.h"
#include "platform/MessageBox.h"
#include "support/GdTestGame.h"
#include "support/ScriptTestGame.h"

namespace {


// A machine with a condition and an action of every built class, a
// countdown, variables, stamps and unit information.
constexpr const char* kEverything = R"(
ScriptMain:AddIntVariable("n", 0)
ScriptMain:AddStringVariable("s", "12abc")
local m = ScriptMain:CreateStateMachine("main", 0)
local a = m:AddState("A")
local b = m:AddState("B")
local tick = a:AddTransition("tick", a)
tick:AddCondition(CScriptConditionUpdateInterval(3))
tick:AddAction(CScriptActionValueModify("", "n", 1, CScriptActionValueModify.Add))
tick:AddAction(CScriptActionValueRandom("", "r", 1, 100))
tick:AddAction(CScriptActionTimeStampSet("stamp"))
local go = a:AddTransition("go", b)
go:AddCondition(CScriptConditionAND(CScriptConditionValue("", "n", 50, CScriptConditionValue.More),
                                   CScriptConditionNOT(CScriptConditionTimeElapsed("stamp", 1000))))
go:AddCondition(CScriptConditionIsDaytimeBetween(0, 24))
go:AddAction(CScriptActionCounterModify("", "n", "", "r", CScriptActionCounterModify.Switch))
go:AddAction(CScriptActionStringVariableSet("s", "done"))
go:AddAction(CScriptActionTimeStampReset("stamp"))
go:AddAction(CScriptActionHealthModify("nobody", CScriptActionHealthModify.Add, 5, CScriptActionHealthModify.Health))
b:AddTransition("wait", b):AddCondition(CScriptConditionValue("", "n", "", "r", CScriptConditionValue.Less))
)";

// Takes the content of chunk 4000 out of a savegame file. The lookup uses at, so a savegame
// without that chunk ends the test with an exception instead of comparing empty strings.
std::string Chunk(const std::string& savegame) { return GdTestReadChunks(savegame).at(4000).content; }

// Boils the script state down to one number through WriteCrc, so that two games can be compared
// after every step without writing a savegame for each.
uint32_t ScriptCrc(CScriptTestGame& game) {
  CBaseChecksum32 crc;
  game.Main().GetScriptMain().WriteCrc(crc);
  return crc.GetValue();
}

// Writes chunk fields in the stored layout.
class CChunkBytes {
 public:
  // The methods return the object itself, so a chunk is written as one chain in stored order. The
  // method name fixes the width of a field: U16 in place of U32 would shift everything behind it
  // by two bytes.
  CChunkBytes& U8(uint8_t v) { return Put(v); }
  CChunkBytes& U16(uint16_t v) { return Put(v); }
  CChunkBytes& U32(uint32_t v) { return Put(v); }
  CChunkBytes& Text(const std::string& s) {
    StreamWriteString(m_out, s);
    return *this;
  }
  // No variables, no stamps; a stopped countdown.
  CChunkBytes& EmptyVariablesAndTimer() { return U8(0).U16(0).U16(0).Text("").U32(0).U32(0).U32(0).U32(0); }
  CChunkBytes& EveryStep() { return U8(1).U16(1).U32(0xFFFFFFFF).U8(58); }
  // The size is passed along because the bytes contain zeros; a string made from the pointer alone
  // would end at the first one.
  std::string Bytes() const { return std::string(reinterpret_cast<const char*>(m_out.GetData()), m_out.GetSize()); }

 private:
  // T follows from the parameter type of the calling method, so U16(1) writes two bytes although
  // the literal is an int.
  template <class T>
  CChunkBytes& Put(T v) {
    StreamWrite<T>(m_out, v);
    return *this;
  }
  // Collects the fields of one chain. The builder is usually a temporary that ends with the
  // statement, which is why Bytes() hands out a copy.
  CBaseMemoryStreamOutput m_out;
};

// Loads a chunk into a runtime made for a savegame, in the running game.
void LoadChunk(const std::string& bytes, CScriptMain& into) {
  CBaseMemoryStreamInput in(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
  into.Load(in, nullptr);
}

// The machine count as stored, read past the fields before it.
uint16_t StoredMachineCount(const std::string& chunk) {
  // Follows the field order of the current chunk version by hand. A field added to the chunk
  // before the machine count has to be read here too, or the count comes from the wrong bytes.
  CBaseMemoryStreamInput in(chunk.data(), static_cast<uint32_t>(chunk.size()), false);
  std::string text;
  // The head of the chunk: version byte, script path, then major and minor savegame version.
  StreamRead<uint8_t>(in);
  StreamReadString(in, text);
  StreamRead<uint32_t>(in);
  StreamRead<uint32_t>(in);
  // The variables have no fixed length, so their own loader reads past them.
  CRPGScriptData variables;
  variables.Load(in);
  StreamReadString(in, text);
  // The visual timer's four words, the line countdown and the skip mark.
  for (int i = 0; i < 6; ++i) StreamRead<uint32_t>(in);
  // Unit records vary in length with their texts and loot, so each is read in full; a fixed skip
  // would miss the next name.
  const uint16_t units = StreamRead<uint16_t>(in);
  for (uint16_t i = 0; i < units; ++i) {
    StreamReadString(in, text);
    SScriptUnitInformation::Read(in);
  }
  // The patch flag, the last word before the machine count.
  StreamRead<uint32_t>(in);
  return StreamRead<uint16_t>(in);
}

// Three comparisons build on each other: the loaded state has the checksum of the saved one,
// saving it again gives the same bytes, and both games then stay equal over 200 more steps.
TEST(ScriptChunkTest, ASavegameContinuesLikeTheGameItWasSavedFrom) {
  CScriptTestGame game;
  game.Run(kEverything);
  CTestFigure* placed = game.Figure("Placed", 4.0f, 5.0f);
  // Has to come before the delete below, as it reads the living figure. The record stays behind
  // under the name, which AddLoot and FigureRespawn then find in other letter cases.
  game.Script().RecordUnitInformation("Placed", *placed);
  game.Script().AddLoot("placed", 50, 1, 33, 2);
  delete placed;  // a saved game holds no test figures
  game.Script().StartVisualTimer(60);
  game.StepTo(40);
  const std::string path = game.Folder() / "step40.sav";
  game.Save(path);
  const std::string saved = Chunk(path);
  game.Save(path);
  EXPECT_EQ(Chunk(path), saved);  // saving twice writes the same

  CScriptTestGame loaded;
  loaded.Load(path);
  EXPECT_EQ(loaded.Script().IsFromSave(), 1u);
  EXPECT_EQ(ScriptCrc(loaded), ScriptCrc(game));
  const std::string again = loaded.Folder() / "again.sav";
  loaded.Save(again);
  EXPECT_EQ(Chunk(again), saved);

  // Reseeded as a load reseeds, both go on alike, machine by machine.
  game.Main().GetGameSettings().GetRandom().Reseed(0);
  // The tick transition draws a random number into r, so both games must draw the same one in the
  // same step. The assertion stops at the first step that differs, where the cause is nearest.
  for (int i = 0; i < 200; ++i) {
    game.Step();
    loaded.Step();
    ASSERT_EQ(ScriptCrc(loaded), ScriptCrc(game)) << "step " << game.GetStep();
  }
  // B is entered through the go transition, which needs n above 50. This shows that the compared
  // machines really worked and did not just stand still alike.
  EXPECT_EQ(loaded.Script().GetStateMachines().at("main")->GetCurrentState()->GetName(), "B");
  EXPECT_EQ(loaded.Script().FigureRespawn("PLACED")->loot.size(), 2u);
}

TEST(ScriptChunkTest, NewIdsContinueAboveTheLoadedOnes) {
  CScriptTestGame game;
  game.Run(kEverything);
  const std::string path = game.Folder() / "ids.sav";
  game.Save(path);
  CScriptTestGame loaded;
  loaded.Load(path);
  CScriptState* state = loaded.Script().CreateStateMachine("late", 0)->AddState("L");
  // The script made two states and three transitions before the save. States and transitions are
  // counted apart, so the new ones get 2 and 4.
  EXPECT_EQ(state->GetId(), 2u);
  EXPECT_EQ(state->AddTransition("t", state)->GetId(), 4u);
  // The machine from the savegame and the late one took ids 0 and 1.
  EXPECT_EQ(loaded.Script().GetNextMachineId(), 2u);
}

// Holds a game whose map m01 has a script with a single machine. The tests add a patch file, save
// and load, and look at which machines and variables come out.
class ScriptPatchTest : public ::testing::Test {
 protected:
  ScriptPatchTest() : map(game.MapWriter("maps\\m01.map")) {
    map.CopyBaseLibrary(kTestBaseLibrary);
    // CreateScriptStateMachine gets no name here; the tests find this machine as "_m01", after the
    // script file. The transition back to its own state keeps it alive, since a machine whose
    // state has no transition ends in the next step.
    map.WriteMapScript("local s = CreateScriptStateMachine():AddState('s') s:AddTransition('t', s)");
    game.Script().PostScriptLoad("maps\\m01");
  }
  // Writes over the same patch.sav on every call, so an earlier path then names the newer
  // savegame.
  std::string Saved() {
    const std::string path = game.Folder() / "patch.sav";
    game.Save(path);
    return path;
  }

  // Must stay declared before map: members are built in this order, and the constructor makes map
  // out of game.
  CScriptTestGame game;
  CScriptMapWriter map;
};

TEST_F(ScriptPatchTest, APatchNextToTheMapScriptRunsWhenASavegameLoads) {
  map.WritePatch(
      "local s = CreateScriptStateMachine():AddState('p') s:AddTransition('t', s)\n"
      "ScriptMain:AddIntVariable('version', ScriptInfo.iSavegameVersionMajor * 10 + "
      "ScriptInfo.iSavegameVersionMinor + ScriptInfo.iAppVersionMajor * 100)");
  const std::string path = Saved();
  // The patch file already exists at this save but has not run, so the map script's machine is the
  // one counted.
  EXPECT_EQ(StoredMachineCount(Chunk(path)), 1u);
  game.Load(path);
  EXPECT_EQ(game.Script().GetPatchRan(), 1u);
  // 2 * 100 for the application's major version, 2 * 10 + 2 for the savegame version.
  EXPECT_EQ(game.Script().GetMapVariables().FindVariable("version")->GetIntegerValue(), 222);
  EXPECT_NE(game.Script().FindStateMachine("_ScriptSaveGamePatch.lua"), nullptr);
  EXPECT_NE(game.Script().FindStateMachine("_m01"), nullptr);

  // The patch's machine is not saved, yet counted; every record is read back.
  const std::string again = Saved();
  EXPECT_EQ(StoredMachineCount(Chunk(again)), 2u);
  game.Load(again);
  // One machine is read from its record, the other is made anew by the patch, which runs again on
  // this load.
  EXPECT_EQ(game.Script().GetStateMachines().size(), 2u);
  EXPECT_NE(game.Script().FindStateMachine("_m01"), nullptr);
}

TEST_F(ScriptPatchTest, AFinishedPatchMachineStillLetsEveryMachineLoad) {
  // A state without a transition, so this machine is over after one step.
  map.WritePatch("CreateScriptStateMachine():AddState('done')");
  game.Load(Saved());
  game.Step();  // the patch's machine ends
  EXPECT_EQ(game.Script().FindStateMachine("_ScriptSaveGamePatch.lua"), nullptr);
  // This save is made when the patch's machine no longer exists, unlike in the test above. The
  // stored count and the records must agree in this case too.
  game.Load(Saved());
  EXPECT_NE(game.Script().FindStateMachine("_m01"), nullptr);
}

TEST_F(ScriptPatchTest, APatchGetsTheVersionsTheChunkStored) {
  map.WritePatch(
      "ScriptMain:AddIntVariable('version', ScriptInfo.iSavegameVersionMajor * 10 + "
      "ScriptInfo.iSavegameVersionMinor)");
  // Called for its effect, not its result: the runtimes below load inside the running game.
  game.Main();
  // Gives the number the patch computed, or -1 if the variable is missing because no patch ran. A
  // version cannot give -1, so the two cases stay distinct.
  const auto load = [&](const std::string& bytes) {
    CScriptMain loaded{CScriptMain::SFromSave{}};
    LoadChunk(bytes, loaded);
    const CRPGScriptVariable* v = loaded.GetMapVariables().FindVariable("version");
    return v ? v->GetIntegerValue() : -1;
  };
  // After the empty variables and timer come the unit count, the patch flag, the machine count and
  // the next machine id, all zero.
  const auto chunk = [](const std::string& path, uint32_t major, uint32_t minor) {
    return CChunkBytes().U8(2).Text(path).U32(major).U32(minor).EmptyVariablesAndTimer().U16(0).U32(0).U16(0).U32(0)
        .EveryStep()
        .Bytes();
  };
  EXPECT_EQ(load(chunk("maps\\m01\\script\\_m01.lua", 2, 2)), 22);
  EXPECT_EQ(load(chunk("maps\\m01\\script\\_m01.lua", 1, 0)), 10);
  // Slashes in place of backslashes and capital letters still name the same map script.
  EXPECT_EQ(load(chunk("Maps/M01/Script/_m01.lua", 1, 0)), 10);
  // The stored path picks the patch only in the map script's form.
  for (const char* path : {"", "maps\\m01\\script\\..\\script\\_m01.lua", "maps\\m01\\script\\m01.lua",
                           "maps\\m01\\_m01.lua", "\\maps\\m01\\script\\_m01.lua", "c:maps\\m01\\script\\_m01.lua",
                           "maps\\m01\\script\\_m01.lua\\", "maps\\m01\\myscript\\_m01.lua"}) {
    // Each path breaks the form in one way: empty, with a step up, without the underscore, without
    // the script folder, with a leading backslash, with a drive, with a trailing backslash, or in
    // a folder whose name merely ends in "script".
    EXPECT_EQ(load(chunk(path, 2, 2)), -1) << path;
  }
  // Older chunks have no path, and so no patch.
  EXPECT_EQ(load(CChunkBytes().U8(1).EmptyVariablesAndTimer().U16(0).U16(0).U32(0).EveryStep().Bytes()), -1);
}

TEST_F(ScriptPatchTest, AFailingPatchIsReportedAndTheSavegameStillLoads) {
  // The error comes after the machine was created, so the load has to take that machine back and
  // not just skip the rest of the patch.
  map.WritePatch("CreateScriptStateMachine():AddState('p') error('patch broken')");
  game.Load(Saved());
  EXPECT_EQ(game.Script().GetPatchRan(), 0u);
  EXPECT_EQ(game.Script().FindStateMachine("_ScriptSaveGamePatch.lua"), nullptr);
  EXPECT_NE(game.Script().FindStateMachine("_m01"), nullptr);
}

TEST(ScriptChunkVersionTest, OlderChunksRead) {
  CScriptTestGame game;
  game.Main();
  // Version 1: no path, versions or patch flag; current unit records.
  CScriptMain one{CScriptMain::SFromSave{}};
  // The unit "boss" has a version byte of 0, its fixed fields and one loot entry with item 500.
  // The U16(0) behind it is the machine count, and the 4 is the next machine id checked below.
  LoadChunk(CChunkBytes()
                .U8(1)
                .EmptyVariablesAndTimer()
                .U16(1)
                .Text("boss")
                .U8(0).U32(3).Text("pk_kit2").U32(7).U32(0).U32(11).U32(1).U8(1)
                .U8(40).U32(1).U32(500).U16(0).U32(0)
                .U16(0)
                .U32(4)
                .EveryStep()
                .Bytes(),
            one);
  EXPECT_EQ(one.GetScriptPath(), "");
  EXPECT_EQ(one.GetNextMachineId(), 4u);
  ASSERT_EQ(one.GetUnitInformation().count("BOSS"), 1u);  // keys are upper-cased
  EXPECT_EQ(one.FigureRespawn("boss")->loot.at(0).item, 500u);

  // Version 0: the old unit record, without version byte and loot.
  CScriptMain zero{CScriptMain::SFromSave{}};
  LoadChunk(CChunkBytes()
                .U8(0)
                .EmptyVariablesAndTimer()
                .U16(1)
                .Text("Guard")
                .U32(3).Text("").U32(7).U32(0).U32(11).U32(1)
                .U16(0)
                .U32(0)
                .EveryStep()
                .Bytes(),
            zero);
  // The id 11 is the fifth field of the record. Had the loader expected a version byte first, it
  // would have read this one shifted.
  EXPECT_EQ(zero.FigureRespawn("GUARD")->unitId.GetID(), 11u);
  EXPECT_TRUE(zero.FigureRespawn("GUARD")->loot.empty());
}

TEST(ScriptChunkVersionTest, BadChunksEndTheLoadWithAClearError) {
  CScriptTestGame game;
  game.Run(kEverything);
  const std::string path = game.Folder() / "good.sav";
  game.Save(path);
  const std::string good = Chunk(path);

  // Returns the error text of a load, or "(loaded)" if there was none. Every attempt gets a new
  // runtime, so nothing from a failed load reaches the next.
  const auto failure = [&](const std::string& bytes) -> std::string {
    game.Main();
    CScriptMain loaded{CScriptMain::SFromSave{}};
    try {
      LoadChunk(bytes, loaded);
    } catch (const std::exception& e) {
      return e.what();
    }
    return "(loaded)";
  };
  // The version byte is the sole change, one above the current version, so the error cannot come
  // from the content.
  EXPECT_EQ(failure(std::string(1, '\x06') + good.substr(1)),
            "CScriptMain::Load: savegame: unknown version! (Version: 6 / Current: 5)");
  // Every shorter chunk fails in the stream, never halfway loaded.
  for (size_t size = 0; size < good.size(); size += 7) {
    SCOPED_TRACE(size);
    EXPECT_NE(failure(good.substr(0, size)), "(loaded)");
  }
  // An action id without a built class names the factory and the id: the
  // time-stamp reset's record (id, base block, version 1, name) made id 92.
  const std::string action = std::string("\x04\0\0\0\0\0\0\0\0\x01\x05\0\0\0stamp", 19);
  // The record is 4 bytes of id, 5 of base block, 1 of version, 4 of text length and 5 of text, 19
  // in all. The length given with the literal keeps the zeros in it.
  const size_t at = good.find(action);
  ASSERT_NE(at, std::string::npos);
  std::string unknown = good;
  // Changes the lowest byte of the id from 4 to 92 and leaves the length of the chunk as it was,
  // so the reader gets exactly this far and no further.
  unknown[at] = 92;
  const std::string message = "CreateScriptActionFromStream: no class to read type id 92";
  EXPECT_EQ(failure(unknown), message);

  // The whole game refuses such a savegame.
  const std::string bad = game.Folder() / "bad.sav";
  {
    // Copies the good savegame chunk by chunk, in its order and with its types, and swaps the
    // content of chunk 4000 alone.
    const auto chunks = GdTestReadChunks(path);
    CCnkFileOutput out(bad, 0, 1, false);
    for (const uint16_t id : GdTestChunkOrder(path)) {
      const std::string& content = id == 4000 ? unknown : chunks.at(id).content;
      CBaseMemoryStreamOutput* chunk = out.BeginChunk(id, 0, chunks.at(id).type);
      chunk->Write(content.data(), static_cast<uint32_t>(content.size()));
      out.EndChunk();
    }
    // The file has to be closed completely before the other game opens it.
    ASSERT_TRUE(out.Close());
  }
  CScriptTestGame other;
  try {
    other.Load(bad);
    ADD_FAILURE() << "loaded";
  } catch (const std::runtime_error& e) {
    // The same text as from the chunk alone: the error passes through the game's load unchanged.
    EXPECT_EQ(e.what(), message);
  }
}

}  // namespace
