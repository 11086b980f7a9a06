// The ScriptChunkFuzz seeds, which only the fuzz build reads otherwise:
// each chunk loads in a running game, saves to a chunk that loads and saves
// back to the same bytes, and steps.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "base/BaseMemoryStream.h"
#include "base/BaseStream.h"
#include "script/ScriptFactory.h"
#include "script/ScriptStateMachine.h"
#include "script/ScriptTutorialTable.h"
#include "script/conditions/ScriptCondition.h"
#include "support/ScriptTestGame.h"
#include "support/ScriptTestRecords.h"

namespace {

std::string SeedSaved(CScriptMain& main) {
  CBaseMemoryStreamOutput out;
  main.SaveChunk(out, kGdModeSavegame);
  return std::string(reinterpret_cast<const char*>(out.GetData()), out.GetSize());
}

void SeedLoad(const std::string& bytes, CScriptMain& into) {
  CBaseMemoryStreamInput in(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
  into.Load(in, nullptr);
}

std::filesystem::path SeedFolder() {
  return std::filesystem::path(MB2_DATA_DIR) / ".." / "fuzz" / "seeds" / "ScriptChunkFuzz";
}

std::string ReadSeed(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

TEST(ScriptChunkSeedsTest, EverySeedLoadsSavesBackAndSteps) {
  const std::filesystem::path folder = SeedFolder();
  std::set<std::filesystem::path> seeds;  // in name order
  for (const auto& entry : std::filesystem::directory_iterator(folder)) seeds.insert(entry.path());
  ASSERT_FALSE(seeds.empty());
  CScriptTestGame game;
  for (const auto& path : seeds) {
    SCOPED_TRACE(path.filename().string());
    const std::string bytes = ReadSeed(path);
    game.Main();
    CScriptMain loaded{CScriptMain::SFromSave{}};
    ASSERT_NO_THROW(SeedLoad(bytes, loaded));
    const std::string saved = SeedSaved(loaded);
    // Chunks of today's version come back as they were.
    if (!bytes.empty() && static_cast<uint8_t>(bytes[0]) == CScriptMain::kChunkVersion) {
      EXPECT_EQ(saved, bytes);
    }
    CScriptMain again{CScriptMain::SFromSave{}};
    ASSERT_NO_THROW(SeedLoad(saved, again));
    EXPECT_EQ(SeedSaved(again), saved);
    for (int i = 0; i < 5; ++i) loaded.Trigger(CGdScriptRuntime::kReasonStep);
  }
}

// Every condition this system saves writes base version 1; older games wrote
// version 0, without Previous. The seed "conditions_base_v0_v2.bin" is a
// version-2 chunk whose transition holds a value condition and a logic one
// (with a current sub-condition) under version-0 base records that were
// fulfilled when saved: they load with Previous taken from Fulfilled. The
// seed is made here from a saved chunk; MB2_FUZZ_SEEDS=<folder> writes it.
TEST(ScriptChunkSeedsTest, ConditionBaseRecordsOfVersionZero) {
  CScriptTestGame game;
  game.Run(R"(
local m = ScriptMain:CreateStateMachine("old", 0)
local s = m:AddState("s")
local t = s:AddTransition("t", s)
t:AddCondition(CScriptConditionValue("", "go", 1, CScriptConditionValue.Equal))
t:AddCondition(CScriptConditionNOT(CScriptConditionValue("", "stop", 1, CScriptConditionValue.Equal)))
)");
  std::string chunk = SeedSaved(game.Script());
  const CScriptTransition& t = game.Script().FindStateMachine("old")->GetStates().begin()->second->GetTransition(0);
  ASSERT_EQ(t.GetConditionCount(), 2u);
  for (size_t i = 0; i < t.GetConditionCount(); ++i) {
    // Type id, then the base record: u8 version, u32 Fulfilled, u32 ModeType,
    // u32 Previous; the version-0 record has no Previous.
    const std::string record = ScriptTestRecord(t.GetCondition(i));
    const size_t at = chunk.find(record);
    ASSERT_NE(at, std::string::npos);
    ASSERT_EQ(chunk.find(record, at + 1), std::string::npos);
    CBaseMemoryStreamOutput base;
    StreamWrite<uint8_t>(base, 0);
    StreamWrite<uint32_t>(base, 1);
    std::string old = record.substr(0, 4) + ScriptTestBytes(base) + record.substr(9, 4) + record.substr(17);
    chunk.replace(at, record.size(), old);
  }
  ASSERT_EQ(static_cast<uint8_t>(chunk[0]), kScriptChunkVersion);
  // Version 2 has no tutorial table at the end (two empty u32 counts here).
  ASSERT_EQ(chunk.substr(chunk.size() - 8), std::string(8, '\0'));
  chunk.erase(chunk.size() - 8);
  // Nor has it neither the line countdown nor the skip mark (u32 each):
  // the skip mark is where a skipped runtime's chunk first differs.
  game.Script().OnSkipCutscene();
  const std::string skipped = SeedSaved(game.Script());
  size_t skipAt = 0;
  while (skipAt < chunk.size() && chunk[skipAt] == skipped[skipAt]) ++skipAt;
  ASSERT_GE(skipAt, 4u);
  chunk.erase(skipAt - 4, 8);
  chunk[0] = 2;  // no Lua test condition: versions 2 and 3 read alike

  CScriptMain loaded{CScriptMain::SFromSave{}};
  SeedLoad(chunk, loaded);
  const CScriptTransition& back = loaded.FindStateMachine("old")->GetStates().begin()->second->GetTransition(0);
  for (size_t i = 0; i < back.GetConditionCount(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(back.GetCondition(i).WasFulfilled(), 1u);
    EXPECT_FALSE(back.GetCondition(i).BecameFulfilled());
  }
  const std::filesystem::path name = "conditions_base_v0_v2.bin";
  if (const char* folder = std::getenv("MB2_FUZZ_SEEDS")) {
    const std::filesystem::path target = std::filesystem::path(folder) / "ScriptChunkFuzz";
    std::filesystem::create_directories(target);
    std::ofstream(target / name, std::ios::binary) << chunk;
  }
  EXPECT_EQ(ReadSeed(SeedFolder() / name), chunk);
}

// A chunk of version 5 with a tutorial table: two questions about the
// interface (one answered by a command), a state set by a script and one by
// the portrait's command, and a waiting transition whose conditions ask the
// table and the game. The seed "tutorial_table_v5.bin" is made here;
// MB2_FUZZ_SEEDS=<folder> writes it.
TEST(ScriptChunkSeedsTest, TutorialTableOfVersion5) {
  CScriptTestGame game;
  game.Run(R"(
local m = ScriptMain:CreateStateMachine("tutorial", 0)
local wait = m:AddState("wait")
local done = m:AddState("done")
local t = wait:AddTransition("go", done)
t:AddCondition(CScriptConditionTutorialAvatarHasMinLevel("pl_Human", 2))
t:AddCondition(CScriptConditionTutorialIsLootDialogVisible())
t:AddCondition(CScriptConditionTutorialStateSet("kTutState_FreezeIsoCamZoom"))
t:AddAction(CScriptActionSetTutorialState("kTutState_DisableDestroyItemBtn"))
)");
  CScriptMain& script = game.Script();
  script.TutorialIsLootDialogVisible();
  script.TutorialIsFigureSelected("gd_A");
  script.SetTutorialAnswer(1, "7:0:0:0:", 1);
  script.SetTutorialAnswer(1, CScriptTutorialTable::PortraitStateKey(), 1);
  script.TutorialSetState("kTutState_FreezeIsoCamZoom");
  for (int i = 0; i < 3; ++i) game.Step();
  const std::string chunk = SeedSaved(script);
  ASSERT_EQ(static_cast<uint8_t>(chunk[0]), kScriptChunkVersionTutorial);
  const CScriptTutorialTable& table = script.GetTutorialTable();
  EXPECT_EQ(table.GetStates().size(), 2u);
  ASSERT_EQ(table.GetQueries().size(), 2u);
  EXPECT_EQ(table.GetQueries().at("7:0:0:0:").value, 1u);

  CScriptMain loaded{CScriptMain::SFromSave{}};
  SeedLoad(chunk, loaded);
  EXPECT_EQ(loaded.GetTutorialTable().GetStates(), table.GetStates());
  EXPECT_EQ(SeedSaved(loaded), chunk);
  const std::filesystem::path name = "tutorial_table_v5.bin";
  if (const char* folder = std::getenv("MB2_FUZZ_SEEDS")) {
    const std::filesystem::path target = std::filesystem::path(folder) / "ScriptChunkFuzz";
    std::filesystem::create_directories(target);
    std::ofstream(target / name, std::ios::binary) << chunk;
  }
  EXPECT_EQ(ReadSeed(SeedFolder() / name), chunk);
}

}  // namespace
