#pragma once
// Seeds made by the project's own writers, written into the run's corpus
// folder (the first argument that is not a flag) when the target starts: they
// follow the writers as they change, and no seed file is kept in the
// repository. Call from LLVMFuzzerInitialize:
//   FuzzWriteSeeds(*argc, *argv, {{"name", bytes}, ...});
// Files the dev game folder takes as they stand from data/ (settings, sound
// tables, layouts) are seeds as they are: FuzzDataFile("base/sound/config.xml").
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

using FuzzSeedList = std::vector<std::pair<std::string, std::string>>;

inline void FuzzWriteSeeds(int argc, char** argv, const FuzzSeedList& seeds) {
  for (int i = 1; i < argc; ++i) {
    if (argv[i][0] == '-') continue;
    // A single input given to reproduce it is no corpus folder.
    std::error_code ec;
    if (!std::filesystem::is_directory(argv[i], ec)) return;
    for (const auto& [name, bytes] : seeds) {
      std::ofstream(std::filesystem::path(argv[i]) / ("seed-" + name), std::ios::binary)
          .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    return;
  }
}

// The bytes of a file a writer made; empty when it cannot be read.
inline std::string FuzzReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A file of the repository's data/ folder (MB2_FUZZ_DATA_DIR); empty when it
// cannot be read.
inline std::string FuzzDataFile(const std::string& relative) {
  std::ifstream in(std::filesystem::path(MB2_FUZZ_DATA_DIR) / relative, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
