// Replay files: the header, the game-setup record and every step record,
// and what the replay list reads of them (length, map title, avatar name,
// product). Bad files must end in the reader's errors, never a crash, a huge
// allocation or a map path outside the data roots being opened.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <string>

#include "FuzzQuietLogger.h"
#include "FuzzScratch.h"
#include "FuzzSeeds.h"
#include "base/BaseMemoryStream.h"
#include "log/LogGameSetup.h"
#include "log/LogMovie.h"
#include "log/LogCommands.h"
#include "log/LogReplayPrefix.h"
#include "pg/PGDialogReplays.h"

namespace {

// The prefix the game widget reads before it lets go of the running game:
// the map path and the setup, both bounded by the bytes that are there.
void FuzzReplayPrefix(const uint8_t* data, size_t size) {
  CBaseMemoryStreamInput in(data, static_cast<uint32_t>(size), false);
  std::string mapPath;
  SGameSetup setup;
  try {
    LogReadReplayPrefix(in, mapPath, setup);
  } catch (const std::exception&) {
  }
}

}  // namespace

// Replays of the movie recorder: an empty one and one of a few steps with
// command frames, over a setup of one player.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  const CFuzzScratch scratch("LogReplayFuzzSeeds");
  SGameSetup setup;
  setup.Players.emplace_back("Human", 100, 1, 4, 0, 1, 1, CRPGData());
  FuzzSeedList seeds;
  for (const bool steps : {false, true}) {
    SLogMovieInfo info;
    info.FilePath = (scratch.Path() / (steps ? "steps.zrv" : "empty.zrv")).string();
    info.MapName = "base/map/PVP/Arena_1vs1.map";
    info.Setup = &setup;
    {
      CLogMovieRecorder recorder(info);
      if (steps) {
        CBaseMemoryStreamOutput frames;
        LogCmdWriteFrame(frames, SLogCmdGroupStop{});
        LogCmdWriteFrame(frames, SLogCmdSetDifficulty{});
        recorder.WriteStep(1, 0, nullptr);
        recorder.WriteStep(4, frames.GetSize(), frames.GetData());
        recorder.WriteStep(9, 0, nullptr);
      }
    }
    seeds.emplace_back(steps ? "steps.zrv" : "empty.zrv", FuzzReadFile(info.FilePath));
  }
  FuzzWriteSeeds(*argc, *argv, seeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzQuietLogger("LogReplayFuzz");
  FuzzReplayPrefix(data, size);
  static const CFuzzScratch scratch("LogReplayFuzz");
  static const std::string path = (scratch.Path() / "replay.zrv").string();
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  (void)IsMovieFile(path);
  SLogMovieInfo info;
  info.FilePath = path;
  try {
    CLogMoviePlayer player(info);
    (void)player.GetMovieLength();
    uint32_t step = 0;
    CBaseMemoryStreamOutput bytes;
    while (player.Read(step, bytes)) bytes.Clear();
  } catch (const std::exception&) {
  }
  // The replay list's path: header, length, map title and the setup's names.
  try {
    CLogMoviePlayer player(info);
    (void)player.GetMovieLength();
    (void)CPGDialogReplays::GetMapDisplayName(player.GetMapName());
    const SGameSetup setup = player.GetGameSetup();
    (void)CPGDialogReplays::GetAvatarName(setup);
    (void)CPGDialogReplays::GetProduct(setup);
  } catch (const std::exception&) {
  }
  return 0;
}
