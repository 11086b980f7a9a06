// The pre-game menus over realistic user folders.
// - Replays: the dialog lists 100 one-hour replays (36,000 step records
//   each; the length is the last record's step, so every record is passed
//   over) and fills its rows in well under 0.5 s.
// - Avatar scan: 20 campaign savegames of 10 MB, of which the scan reads only
//   the packed party (chunk 9003), never the stored maps.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "base/BaseMemoryStream.h"
#include "base/CnkFileOutput.h"
#include "base/FsFileSystem.h"
#include "log/LogAvatarSaveGame.h"
#include "log/LogGameSetup.h"
#include "log/LogMovie.h"
#include "log/LogSaveGame.h"
#include "pg/PGDialogReplays.h"
#include "rpg/RPGData.h"
#include "rpg/RPGFigureBase.h"
#include "ui/UIToolkit.h"

namespace {

// A temporary game folder that is the working folder and the documents folder.
class CBenchGameFolder {
 public:
  explicit CBenchGameFolder(const std::string& name)
      : m_root(std::filesystem::temp_directory_path() / (name + "_" + std::to_string(::getpid()))),
        m_old(std::filesystem::current_path()) {
    std::filesystem::create_directories(m_root);
    std::filesystem::current_path(m_root);
    setenv("XDG_DOCUMENTS_DIR", m_root.string().c_str(), 1);
  }
  ~CBenchGameFolder() {
    std::filesystem::current_path(m_old);
    CFsFileSystem::Destroy();
    std::error_code ignored;
    std::filesystem::remove_all(m_root, ignored);
  }
  const std::filesystem::path& Root() const { return m_root; }

 private:
  std::filesystem::path m_root;
  std::filesystem::path m_old;
};

// --- replays -----------------------------------------------------------------------------

constexpr int kReplays = 100;
constexpr uint32_t kStepsPerReplay = 36000;  // one hour at 10 steps a second

void AppendU32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

void WriteReplays() {
  const std::string folder = CPGDialogReplays::GetReplaysFolder();
  std::filesystem::create_directories(folder);
  std::string records;
  for (uint32_t step = 1; step <= kStepsPerReplay; ++step) {
    AppendU32(records, step);
    AppendU32(records, 1);
    records.push_back('\0');
  }
  const SGameSetup setup;
  for (int i = 0; i < kReplays; ++i) {
    const std::string path = folder + "replay_" + std::to_string(i) + ".zrv";
    {
      SLogMovieInfo info;
      info.FilePath = path;
      info.MapName = "base/map/PVP/Arena_" + std::to_string(i % 7) + ".map";
      info.Setup = &setup;
      CLogMovieRecorder header(info);
    }
    std::ofstream(path, std::ios::binary | std::ios::app) << records;
  }
  std::filesystem::create_directories("base/ui/dialogs");
  std::ofstream("base/ui/dialogs/pg_dialog_replays.xml")
      << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<Dialog name=\"pg_dialog_replays\" width=\"840\" height=\"500\"><Children>"
         "<UIListView name=\"pg_dialog_replays_view\" pos_y=\"60\" width=\"800\" height=\"360\"/>"
         "<UIButton name=\"pg_dialog_replays_play_btn\" width=\"100\" height=\"40\"/>"
         "<UIButton name=\"pg_dialog_replays_delete_btn\" width=\"100\" height=\"40\"/>"
         "<UIButton name=\"pg_dialog_replays_close_btn\" width=\"100\" height=\"40\"/>"
         "</Children></Dialog>\n";
}

void BM_ReplaysDialogOverHundredHourLongReplays(benchmark::State& state) {
  CBenchGameFolder game("mb2bench_replays");
  WriteReplays();
  InitUIToolkit(1024, 768, false, "", nullptr, nullptr, nullptr);
  size_t listed = 0;
  for (auto _ : state) {
    CPGDialogReplays dialog(nullptr, nullptr);
    listed = dialog.GetEntries().size();
    benchmark::DoNotOptimize(listed);
  }
  ShutdownUIToolkit();
  if (listed != kReplays) state.SkipWithError(("listed " + std::to_string(listed) + " replays").c_str());
  state.SetItemsProcessed(int64_t(state.iterations()) * kReplays);
}
BENCHMARK(BM_ReplaysDialogOverHundredHourLongReplays)->Unit(benchmark::kMillisecond);

// --- avatar scan -------------------------------------------------------------------------

constexpr int kSavegames = 20;
constexpr uint32_t kMapStateBytes = 10 * 1024 * 1024;

// Savegames as the campaign writes them: the party, and one stored map of
// 10 MB that does not compress.
std::vector<std::string> WriteSavegames() {
  std::vector<uint8_t> state(kMapStateBytes);
  std::mt19937 random(7);
  for (uint8_t& b : state) b = static_cast<uint8_t>(random());
  std::vector<std::string> paths;
  for (int i = 0; i < kSavegames; ++i) {
    const std::string name = "Hero" + std::to_string(i) + "~Map1.sav";
    CLogSaveGameWriter writer(name);
    CRPGData party;
    party.GetAvatar().SetName(u"Hero");
    CCnkFileOutput& rpg = *writer.GetRPGDataOutput();
    party.Save(*rpg.BeginChunk(kLogChunkSaveGameRPGData, 0, 1));
    rpg.EndChunk();
    CCnkFileOutput& map = *writer.GetMapStateOutput("Map1");
    map.BeginChunk(1, 0, 1, kMapStateBytes)->Write(state.data(), kMapStateBytes);
    map.EndChunk();
    writer.Pack();
    paths.push_back(GetSaveFolder() + name);
  }
  return paths;
}

void BM_AvatarScanOfTwentyTenMegabyteSavegames(benchmark::State& state) {
  CBenchGameFolder game("mb2bench_avatars");
  const std::vector<std::string> paths = WriteSavegames();
  if (std::filesystem::file_size(paths[0]) < kMapStateBytes) state.SkipWithError("savegames smaller than 10 MB");
  for (auto _ : state) {
    // What the scan does for each listed avatar file.
    for (const std::string& path : paths) benchmark::DoNotOptimize(LogReadSaveGameParty(path));
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kSavegames);
}
BENCHMARK(BM_AvatarScanOfTwentyTenMegabyteSavegames)->Unit(benchmark::kMillisecond);

}  // namespace
