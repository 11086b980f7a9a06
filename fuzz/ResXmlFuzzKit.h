#pragma once
// The XML files the game-data database reads beside its chunk files are
// outside data (mods replace them): the input is written as one such file in
// a game folder of the target's own, whose "base/data/GameData.cff" holds no
// records, and the database is built over it. It must end in a database or
// the database's std::runtime_error naming the file, never a crash, a leak or
// a huge allocation.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "FuzzScratch.h"
#include "res/ResMain.h"
#include "resbuild/ResGameDataWriter.h"

// Calls `use` with the database when one was built; `relativePath` is below
// the game folder.
template <class Use>
void ResXmlFuzzLoad(const char* target, const char* relativePath, const uint8_t* data, size_t size, Use&& use) {
  static const CFuzzScratch scratch(target);
  static const bool laidOut = [] {
    std::filesystem::create_directories(scratch.Path() / "base/data");
    const std::string empty = resbuild::GameDataFile(resbuild::GameData{});
    FuzzWriteFile(scratch.Path() / "base/data/GameData.cff", reinterpret_cast<const uint8_t*>(empty.data()),
                  empty.size());
    return true;
  }();
  (void)laidOut;
  const std::filesystem::path file = scratch.Path() / relativePath;
  std::filesystem::create_directories(file.parent_path());
  FuzzWriteFile(file, data, size);
  // The game folder is the working folder for this call only: libFuzzer
  // names its inputs by relative paths between calls.
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(scratch.Path());
  try {
    use(*CResMain::Instance());
  } catch (const std::runtime_error&) {
  }
  CResMain::Destroy();
  std::filesystem::current_path(before);
}
