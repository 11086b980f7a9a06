// A save or map folder as the menus list it: 10,000 names in the pak
// archives and 1,000 loose files on disk in one folder, a tenth of them in
// both with the case of their names differing. The merge must stay well
// under 10 ms: comparing every disk name with every pak name would not.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "base/FsDirectoryListing.h"
#include "base/FsPakFiles.h"
#include "support/PakWriter.h"

namespace {

class CListingFolder {
 public:
  CListingFolder()
      : m_root(std::filesystem::temp_directory_path() / ("mb2bench_listing_" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(m_root / "maps");
    CTestPakWriter writer;
    for (int i = 0; i < 10000; ++i) writer.AddRawEntry("maps\\map_" + std::to_string(i) + ".map", 16, 16);
    writer.Write((m_root / "maps.pak").string());
    for (int i = 0; i < 1000; ++i) {
      // Every tenth disk name is a pak name in upper case.
      const std::string name =
          i % 10 == 0 ? "MAP_" + std::to_string(i * 10) + ".MAP" : "disk_" + std::to_string(i) + ".map";
      std::ofstream(m_root / "maps" / name) << "x";
    }
    CFsPakFiles::Instance()->OpenPakFile((m_root / "maps.pak").string());
  }
  ~CListingFolder() {
    CFsPakFiles::Destroy();
    std::error_code ignored;
    std::filesystem::remove_all(m_root, ignored);
  }
  std::string Pattern() const { return (m_root / "maps" / "*.map").string(); }

 private:
  std::filesystem::path m_root;
};

void BM_ListPakAndDiskFolder(benchmark::State& state) {
  CListingFolder folder;
  // The pak part is found by the pattern's folder below the game folder.
  const std::string old = std::filesystem::current_path().string();
  std::filesystem::current_path(std::filesystem::path(folder.Pattern()).parent_path().parent_path());
  size_t count = 0;
  for (auto _ : state) {
    const CFsDirectoryListing listing("maps/*.map");
    count = listing.GetEntries().size();
    benchmark::DoNotOptimize(count);
  }
  std::filesystem::current_path(old);
  if (count != 10900) state.SkipWithError(("unexpected entry count " + std::to_string(count)).c_str());
  state.SetItemsProcessed(int64_t(state.iterations()) * 11000);
}
BENCHMARK(BM_ListPakAndDiskFolder)->Unit(benchmark::kMillisecond);

}  // namespace
