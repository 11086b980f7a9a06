#pragma once
// The test game data for fuzz targets that read records over it, loaded once
// per process from a temporary folder of its own.
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "res/ResMain.h"
#include "support/GdTestGameRecords.h"

inline void FuzzLoadTestGameData() {
  char folder[] = "/tmp/mb2fuzzdata.XXXXXX";
  if (!::mkdtemp(folder)) return;
  for (const auto& [path, content] : gdtest::GameDataFiles()) {
    const std::filesystem::path file = std::filesystem::path(folder) / path;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << content;
  }
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(folder);
  CResMain::Instance();
  std::filesystem::current_path(before);
  std::filesystem::remove_all(folder);
}
