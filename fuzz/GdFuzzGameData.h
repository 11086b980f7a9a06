#pragma once
// The test game data for fuzz targets that read records over it, loaded once
// per process from a scratch folder of its own (removed once read).
#include <filesystem>
#include <fstream>

#include "FuzzScratch.h"
#include "res/ResMain.h"
#include "content/GdTestGameRecords.h"

inline void FuzzLoadTestGameData() {
  const CFuzzScratch folder("data");
  for (const auto& [path, content] : gdtest::GameDataFiles()) {
    const std::filesystem::path file = folder.Path() / path;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << content;
  }
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(folder.Path());
  CResMain::Instance();
  std::filesystem::current_path(before);
}
