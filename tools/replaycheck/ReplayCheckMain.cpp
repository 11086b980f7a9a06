// mb2_replaycheck: re-simulates replays headless and compares runs.
//   mb2_replaycheck run <replay> <out.run> [--map-folder F] [--serialization-test N] [--last-step S]
//   mb2_replaycheck compare <a.run> <b.run> [--map-folder F]
//   mb2_replaycheck commands <replay>   (each command id the replay holds and
//                                        how often, one "id count" a line)
// Runs in the game's folder (its data and paks). Exit 0: done, no
// difference; 1: a difference; 2: bad use or an error. --user-folder F (either
// command) puts the tool's user folder, and its log, below F (a temporary
// folder by default): a check never overwrites the game's own log.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "ReplayCheck.h"
#include "ToolCommon.h"
#include "app/AppPlugins.h"
#include "base/FsFileSystem.h"
#include "log/LogGameStart.h"
#include "res/ResMain.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: mb2_replaycheck run <replay> <out.run> [--map-folder F] [--serialization-test N] "
               "[--last-step S] [--user-folder F]\n"
               "       mb2_replaycheck compare <a.run> <b.run> [--map-folder F] [--user-folder F]\n"
               "       mb2_replaycheck commands <replay>\n");
  return 2;
}

void InstallGame(const std::string& log) {
  CFsFileSystem::Instance()->RegisterPaks("base/pak/mb2_base");
  if (!CResMain::LoadAtStartup()) throw std::runtime_error("the game data could not be loaded (see " + log + ")");
  InstallGamePlugins();
}

uint32_t Number(const std::string& text) {
  char* end = nullptr;
  const unsigned long value = std::strtoul(text.c_str(), &end, 10);
  if (text.empty() || *end || value > 0xFFFFFFFFul) throw std::invalid_argument("not a number: " + text);
  return static_cast<uint32_t>(value);
}

// The category dump at a step of a replay, by running it there.
std::string DumpAt(const std::string& replay, const std::string& mapFolder, uint32_t step, uint32_t hash) {
  SReplayCheckOptions options;
  options.replayPath = replay;
  options.mapFolder = mapFolder;
  options.lastStep = step;
  CReplayRunner runner(options);
  runner.Run();
  return ReplayDumpCategory(*runner.Game().GetSession().GetGdMain(), hash);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 2 && args[0] == "commands") {
    // The file alone: no game data, no user folder.
    try {
      for (const auto& [id, count] : ReplayCountCommands(args[1])) std::printf("%u %u\n", id, count);
      return 0;
    } catch (const std::exception& e) {
      std::fprintf(stderr, "mb2_replaycheck: %s\n", e.what());
      return 2;
    }
  }
  if (args.size() < 3) return Usage();
  SReplayCheckOptions options;
  std::string userFolder;
  try {
    for (size_t i = 3; i < args.size(); i += 2) {
      if (i + 1 >= args.size()) return Usage();
      if (args[i] == "--map-folder") {
        options.mapFolder = args[i + 1];
      } else if (args[i] == "--serialization-test") {
        options.serializationEvery = Number(args[i + 1]);
      } else if (args[i] == "--last-step") {
        options.lastStep = Number(args[i + 1]);
      } else if (args[i] == kToolUserFolderOption) {
        userFolder = args[i + 1];
      } else {
        return Usage();
      }
    }
    const CToolUserFolder user(userFolder, "replaycheck");
    InstallGame(user.LogPath());
    if (args[0] == "run") {
      options.replayPath = args[1];
      CReplayRunner runner(options);
      try {
        runner.Run();
      } catch (const CReplaySerializationError& e) {
        ReplayWriteRun(args[2], args[1], runner.GetSums());
        std::printf("%s\n", e.what());
        return 1;
      }
      ReplayWriteRun(args[2], args[1], runner.GetSums());
      std::printf("%zu steps\n", runner.GetSums().size());
      return 0;
    }
    if (args[0] == "compare") {
      std::string replayA;
      std::string replayB;
      const std::vector<SReplaySums> a = ReplayReadRun(args[1], &replayA);
      const std::vector<SReplaySums> b = ReplayReadRun(args[2], &replayB);
      SReplayDifference d = ReplayCompare(a, b);
      if (d.found && d.hash >= 0 && d.hash < static_cast<int32_t>(SLogSyncRecord::kHashCount)) {
        const auto hash = static_cast<uint32_t>(d.hash);
        ReplayDiffDumps(DumpAt(replayA, options.mapFolder, d.step, hash),
                        DumpAt(replayB, options.mapFolder, d.step, hash), d);
      }
      std::printf("%s\n", d.Describe().c_str());
      return d.found ? 1 : 0;
    }
    return Usage();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "mb2_replaycheck: %s\n", e.what());
    return 2;
  }
}
