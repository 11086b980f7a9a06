// The game-data database over damaged game data: the first byte picks a
// chunk of "GameData.cff" or of the language file, the rest is its body.
// Loading must end in a database or a clean std::runtime_error, never a
// crash or a huge allocation. (Item sets and unit upgrades are left out:
// their data errors are failed-assertion reports by design.)
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "FuzzScratch.h"
#include "base/CnkFile.h"
#include "res/ResMain.h"

namespace {

struct SChunk {
  uint16_t id;
  uint16_t type;
  bool language;
};

constexpr SChunk kChunks[] = {
    {9038, 1, false}, {9007, 2, false}, {9008, 4, false}, {9033, 1, false}, {9013, 1, false}, {9001, 4, false},
    {9030, 4, false}, {9031, 1, false}, {9032, 1, false}, {9034, 1, false}, {9014, 2, false}, {9029, 1, false},
    {9025, 1, false}, {9004, 1, false}, {9015, 2, false}, {9027, 2, false}, {9002, 2, false}, {9026, 1, false},
    {9028, 2, false}, {9049, 1, false}, {9005, 1, false}, {9006, 1, false}, {9020, 1, false}, {9012, 2, false},
    {9018, 1, true},  {9035, 1, true},  {9036, 1, true},  {9037, 1, true},  {9050, 1, true},  {9039, 1, true},
    {9051, 1, true},  {9052, 1, true},  {9053, 1, true},  {9040, 1, true},  {9057, 1, true},  {9041, 1, true},
    {9048, 1, true},  {9042, 1, true},  {9043, 2, true},  {9044, 1, true},  {9045, 1, true},  {9046, 1, true},
    {9047, 1, true},  {9055, 1, true},  {9003, 1, true},
};

// A working folder of its own with "base/data/" in it, inside the build
// tree; removed at exit.
const std::filesystem::path& Root() {
  static const CFuzzScratch scratch("ResMainFuzz");
  static const bool entered = [] {
    std::filesystem::create_directories(scratch.Path() / "base/data");
    std::filesystem::current_path(scratch.Path());
    return true;
  }();
  (void)entered;
  return scratch.Path();
}

void Put(std::string& out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
}

// One uncompressed chunk in a version-3 chunk file, written straight out
// (the engine's writer syncs to disk, which would slow every run down).
void WriteChunk(const std::string& path, const SChunk& c, const uint8_t* data, size_t size) {
  std::string bytes;
  for (uint32_t v : {kCnkMagic, kCnkVersion, 0u, 1u, 0u}) Put(bytes, v, 4);
  Put(bytes, c.id, 2);
  Put(bytes, 0, 2);  // sub-id
  Put(bytes, 0, 2);  // flags
  Put(bytes, static_cast<uint32_t>(size), 4);
  Put(bytes, c.type, 2);
  Put(bytes, static_cast<uint32_t>(size), 4);
  bytes.append(reinterpret_cast<const char*>(data), size);
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  Root();
  const SChunk& chunk = kChunks[data[0] % std::size(kChunks)];
  std::filesystem::remove("base/data/GameData.cff");
  std::filesystem::remove("base/data/english.cff");
  WriteChunk(chunk.language ? "base/data/english.cff" : "base/data/GameData.cff", chunk, data + 1, size - 1);
  try {
    CResMain::Instance();
  } catch (const std::runtime_error&) {
  }
  CResMain::Destroy();
  return 0;
}
