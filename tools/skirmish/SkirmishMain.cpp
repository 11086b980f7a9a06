// mb2_skirmish: runs the headless skirmish and prints the checksum after
// every step and the summary of each clan, also as JSON.
//   mb2_skirmish [--seed N] [--steps N] [--mode 3|1] [--save-at STEP FILE]
//                [--load FILE] [--ai-off] [--cells 256] [--creatures 12] [--json FILE] [--folder DIR] [--quiet] [--log]
//                [--replay FILE] [--series FILE] [--series-every 300] [--user-folder DIR] [--harness] [--forest]
//                [--water]
//   mb2_skirmish --stage-game DIR
// --harness places the harness scene's forces (100 figures and 10 buildings
// a side facing each other across the centre, no creatures); --forest the
// forest scene's trees and grass on a hill in the north-west; --water shapes
// the water scene's coast, waters and props on the map (128 cells or more);
// --stage-game writes the skirmish's content and the dev map into a game
// folder (tools/devdata runs it) and ends;
// --replay records the game as a replay (mb2_replaycheck re-simulates it);
// --series writes a JSON line every N steps (figures by kind, buildings by
// role, goods, kills and losses per clan, and the step's time); the tool's
// log goes below --user-folder (by default a folder of its own in the
// temporary folder), never into the game's.
// --log prints the game's recent log lines at the end, --dump CATEGORY the
// dump of a checksum category (as replaycheck names it, e.g. "AiClan"): why a
// clan idles.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

#include <unistd.h>

#include "DevDataAvatars.h"
#include "DevDataCampaign.h"
#include "ReplayCheck.h"
#include "Skirmish.h"
#include "ToolCommon.h"
#include "base/BaseErrorText.h"
#include "base/DbgLogger.h"

namespace {
int Usage() {
  std::fprintf(stderr,
               "usage: mb2_skirmish [--seed N] [--steps N] [--mode 3|1] [--save-at STEP FILE] [--load FILE]\n"
               "                    [--ai-off] [--cells 256] [--creatures 12] [--json FILE] [--folder DIR] [--quiet] [--log]\n"
               "                    [--dump CATEGORY] [--replay FILE] [--series FILE] [--series-every N]\n"
               "                    [--user-folder DIR] [--harness] [--forest] [--water]\n"
               "       mb2_skirmish --stage-game DIR\n");
  return 2;
}

bool ParseNumber(const char* text, uint32_t& value) {
  char* end = nullptr;
  const unsigned long v = std::strtoul(text, &end, 10);
  if (!end || *end != '\0' || end == text || v > 0xFFFFFFFFul) return false;
  value = static_cast<uint32_t>(v);
  return true;
}
}  // namespace

int main(int argc, char** argv) {
  SSkirmishOptions options;
  uint32_t steps = 3000;
  uint32_t saveAt = 0;
  std::string savePath, loadPath, jsonPath, seriesPath, userFolder;
  uint32_t seriesEvery = 300;
  bool quiet = false;
  bool log = false;
  std::string dump;
  std::string stageFolder;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool more = i + 1 < argc;
    if (a == "--seed" && more) {
      if (!ParseNumber(argv[++i], options.seed)) return Usage();
    } else if (a == "--steps" && more) {
      if (!ParseNumber(argv[++i], steps)) return Usage();
    } else if (a == "--mode" && more) {
      if (!ParseNumber(argv[++i], options.gameMode) || (options.gameMode != 1 && options.gameMode != 3)) return Usage();
    } else if (a == "--save-at" && i + 2 < argc) {
      if (!ParseNumber(argv[++i], saveAt)) return Usage();
      savePath = argv[++i];
    } else if (a == "--load" && more) {
      loadPath = argv[++i];
    } else if (a == "--creatures" && more) {
      if (!ParseNumber(argv[++i], options.creatures) || options.creatures > 5000) return Usage();
    } else if (a == "--cells" && more) {
      uint32_t cells = 0;
      if (!ParseNumber(argv[++i], cells) || cells < 32 || cells > 1024 || (cells & (cells - 1)) != 0) return Usage();
      options.cells = static_cast<uint16_t>(cells);
    } else if (a == "--harness") {
      options.harness = SSkirmishHarness{};
    } else if (a == "--forest") {
      options.forest = SSkirmishForest{};
    } else if (a == "--water") {
      options.water = true;
    } else if (a == "--ai-off") {
      options.aiOff = true;
    } else if (a == "--json" && more) {
      jsonPath = argv[++i];
    } else if (a == "--stage-game" && more) {
      stageFolder = argv[++i];
    } else if (a == "--folder" && more) {
      options.folder = argv[++i];
    } else if (a == "--replay" && more) {
      options.replayPath = argv[++i];
    } else if (a == "--series" && more) {
      seriesPath = argv[++i];
    } else if (a == "--series-every" && more) {
      if (!ParseNumber(argv[++i], seriesEvery) || seriesEvery == 0) return Usage();
    } else if (a == kToolUserFolderOption && more) {
      userFolder = argv[++i];
    } else if (a == "--dump" && more) {
      dump = argv[++i];
    } else if (a == "--log") {
      log = true;
    } else if (a == "--quiet") {
      quiet = true;
    } else {
      return Usage();
    }
  }
  try {
    // Paths given on the command line are taken from where the tool starts,
    // not from the game's working folder.
    auto absolute = [](std::string& path) {
      if (!path.empty() && path[0] != '/') {
        char cwd[4096];
        if (getcwd(cwd, sizeof cwd)) path = std::string(cwd) + "/" + path;
      }
    };
    absolute(savePath);
    absolute(stageFolder);
    absolute(loadPath);
    absolute(jsonPath);
    absolute(seriesPath);
    absolute(options.replayPath);
    absolute(options.folder);
    absolute(userFolder);
    const CToolUserFolder user(userFolder, "skirmish");
    if (!stageFolder.empty()) {
      // The dev folder's avatars and campaign go into the skirmish's
      // database file; the campaign's map beside the skirmish's.
      StageSkirmishGame(
          stageFolder,
          [](resbuild::GameData& data) {
            DevAddAvatarContent(data);
            DevAddCampaignRecords(data);
          },
          [](const std::string& folder) { DevWriteCampaignMap(folder + "/" + kDevCampaignMap); });
      std::printf("mb2_skirmish: staged %s/%s\n", stageFolder.c_str(), kSkirmishDevMap);
      return 0;
    }
    if (!loadPath.empty() && !options.replayPath.empty()) {
      throw std::runtime_error("--replay records new games only, not a loaded savegame");
    }
    std::ofstream series;
    if (!seriesPath.empty()) {
      series.open(seriesPath, std::ios::binary | std::ios::trunc);
      if (!series) throw std::runtime_error("cannot write " + seriesPath);
    }
    std::unique_ptr<CSkirmish> game = loadPath.empty() ? std::make_unique<CSkirmish>(options)
                                                       : std::make_unique<CSkirmish>(options, loadPath);
    double sinceRowMs = 0.0;
    uint32_t sinceRow = 0;
    while (game->GetStep() < steps) {
      const uint32_t sum = game->Step();
      if (!quiet) std::printf("%u %08x\n", game->GetStep(), sum);
      if (saveAt != 0 && game->GetStep() == saveAt) game->Save(savePath);
      sinceRowMs += game->GetLastTickMs();
      ++sinceRow;
      if (series.is_open() && game->GetStep() % seriesEvery == 0) {
        series << SkirmishSeriesRow(game->GetStep(), game->GetLastTickMs(), sinceRowMs / sinceRow, game->Summary())
               << std::flush;
        sinceRowMs = 0.0;
        sinceRow = 0;
      }
    }
    if (series.is_open() && !series.flush()) throw std::runtime_error("cannot write " + seriesPath);
    for (uint32_t h = 0; !dump.empty() && h < SLogSyncRecord::kHashCount; ++h) {
      if (dump == ReplayCategoryName(h)) std::printf("%s\n", ReplayDumpCategory(game->Main(), h).c_str());
    }
    if (log) {
      const CDbgLogger& logger = *CDbgLogger::Instance();
      for (size_t n = 0; n < logger.GetHistoryCount(); ++n) std::printf("%s\n", logger.GetHistoryLine(n).c_str());
    }
    const std::string json = SkirmishSummaryJson(game->GetStep(), game->Summary());
    std::printf("%s", SkirmishSummaryText(game->Summary()).c_str());
    if (!jsonPath.empty()) {
      std::ofstream out(jsonPath, std::ios::binary | std::ios::trunc);
      out << json;
      if (!out) throw std::runtime_error("cannot write " + jsonPath);
    } else {
      std::printf("%s", json.c_str());
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "mb2_skirmish: %s\n", BaseDescribeError(e).c_str());
    return 1;
  }
  return 0;
}
