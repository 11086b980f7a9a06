// The ScriptChunkFuzz seeds, which only the fuzz build reads otherwise:
// each chunk loads in a running game, saves to a chunk that loads and saves
// back to the same bytes, and steps.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "base/BaseMemoryStream.h"
#include "support/ScriptTestGame.h"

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

TEST(ScriptChunkSeedsTest, EverySeedLoadsSavesBackAndSteps) {
  const std::filesystem::path folder = std::filesystem::path(MB2_DATA_DIR) / ".." / "fuzz" / "seeds" / "ScriptChunkFuzz";
  std::set<std::filesystem::path> seeds;  // in name order
  for (const auto& entry : std::filesystem::directory_iterator(folder)) seeds.insert(entry.path());
  ASSERT_FALSE(seeds.empty());
  CScriptTestGame game;
  for (const auto& path : seeds) {
    SCOPED_TRACE(path.filename().string());
    std::ifstream file(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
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

}  // namespace
