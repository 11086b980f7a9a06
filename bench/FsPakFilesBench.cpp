// Registering a pak archive whose table of contents holds many entries spread
// over random folder names, as a large modification would ship them.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include "base/BaseSingleton.h"
#include "base/FsPakFiles.h"
#include "support/PakWriter.h"

namespace {

std::string RandomName(std::mt19937& rng, size_t length) {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789_";
  // Both bounds are inclusive and sizeof counts the closing zero: 37 letters give sizeof 38, so
  // the last index picked is 36, the underscore.
  std::uniform_int_distribution<size_t> pick(0, sizeof kLetters - 2);
  std::string name;
  for (size_t i = 0; i < length; ++i) name += kLetters[pick(rng)];
  return name;
}

// An archive of `count` empty entries "Data\<random>\<random>\<random>.dat".
std::string WriteArchive(uint32_t count) {
  // The process id keeps two running programs apart, the count keeps the two archive sizes apart.
  const std::string path = std::filesystem::temp_directory_path().string() + "/mb2bench_paks_" +
                           std::to_string(::getpid()) + "_" + std::to_string(count) + ".pak";
  // The fixed seed gives the same folder names on every call, so timings of one size stay
  // comparable.
  std::mt19937 rng(1234);
  CTestPakWriter writer;
  for (uint32_t i = 0; i < count; ++i) {
    writer.AddRawEntry("Data\\" + RandomName(rng, 8) + "\\" + RandomName(rng, 6) + "\\" + RandomName(rng, 10) + ".dat",
                       16, 16);
  }
  writer.Write(path);
  return path;
}

void BM_RegisterPakWithRandomFolders(benchmark::State& state) {
  const std::string path = WriteArchive(static_cast<uint32_t>(state.range(0)));
  CFsPakFiles* paks = CFsPakFiles::Instance();
  for (auto _ : state) {
    paks->OpenPakFile(path);
    // With the clock stopped, the check proves the archive arrived, then UnregisterAll empties the
    // set so that the next pass registers it anew.
    state.PauseTiming();
    if (!paks->DirectoryExists("data")) state.SkipWithError("the archive was not registered");
    paks->UnregisterAll();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
  // The benchmark may be called several times per size, so each call cleans up and fetches its own
  // instance.
  CBaseSingletonRegistry::DestroyAll();
  std::remove(path.c_str());
}
BENCHMARK(BM_RegisterPakWithRandomFolders)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
