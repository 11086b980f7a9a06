// The computer player's data files and its chunk 3000 from outside input:
// the input is split at its first two bytes into "AiGroups.xml",
// "AiBuildingBlackList.xml" and a chunk-3000 body (current or older layout
// by the next byte), which the AI manager reads in a temporary game folder
// with a compiling "Ranking.lua". Bad data must load nothing or end in an
// exception, never a crash, a leak or a huge allocation.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>

#include "FuzzQuietLogger.h"
#include "FuzzScratch.h"
#include "ai/AiMain.h"
#include "base/BaseMemoryStream.h"
#include "base/CnkFileInput.h"
#include "base/CnkFileOutput.h"
#include "gd/entity/GdEntity.h"
#include "res/ResMain.h"

namespace {
std::string g_root;

void WriteFile(const std::string& name, const std::string& content) {
  std::filesystem::create_directories(std::filesystem::path(g_root + "/" + name).parent_path());
  std::ofstream(g_root + "/" + name, std::ios::binary) << content;
}

const std::string& Root() {
  static const CFuzzScratch scratch("AiDataFilesFuzz");
  static const bool made = [] {
    g_root = scratch.Path().string();
    WriteFile("base/data/AI/Ranking.lua", "function Rank(x) return x end\n");
    return true;
  }();
  (void)made;
  return g_root;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzQuietLogger("AiDataFilesFuzz");
  Root();
  if (size < 3) return 0;
  const size_t groupsSize = std::min<size_t>(data[0] * 4u, size - 3);
  const size_t listSize = std::min<size_t>(data[1] * 4u, size - 3 - groupsSize);
  const uint16_t chunkType = (data[2] & 1) ? 3000 : 1;
  const uint32_t mode = (data[2] & 2) ? kGdModeSavegame : kGdModeMap;
  const char* rest = reinterpret_cast<const char*>(data + 3);
  WriteFile("base/data/AI/AiGroups.xml", std::string(rest, groupsSize));
  WriteFile("base/data/AI/AiBuildingBlackList.xml", std::string(rest + groupsSize, listSize));
  const std::string body(rest + groupsSize + listSize, size - 3 - groupsSize - listSize);
  // The game folder is the working folder, for this call only: libFuzzer
  // reads its corpus by relative paths between calls.
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(g_root);
  try {
    CAiMain ai;
    const std::string path = g_root + "/ai.cnk";
    {
      CCnkFileOutput out(path, 0, 0, false);
      CBaseMemoryStreamOutput* s = out.BeginChunk(kAiChunkMain, 0, chunkType);
      s->Write(body.data(), static_cast<uint32_t>(body.size()));
      out.EndChunk();
      out.Close();
    }
    CCnkFileInput in(path);
    ai.Load(in, mode, nullptr);
    // What loaded must store again.
    CCnkFileOutput again(g_root + "/ai2.cnk", 0, 0, false);
    ai.Save(again, mode, nullptr);
    again.Close();
  } catch (const std::exception&) {
    // Refused input.
  }
  std::filesystem::current_path(previous);
  return 0;
}
