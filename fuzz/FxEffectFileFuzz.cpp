// Effect definition files come with the game data and nest one another: any
// set of files must give an effect tree (possibly empty) that copies and
// updates without crashing, whatever their elements, links, tracks and
// nesting say. The input is split at NUL bytes into up to four files,
// "a.xml" to "d.xml"; the first is loaded and may name the others.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "FuzzQuietLogger.h"
#include "FuzzScratch.h"
#include "fx/FxNodeMaster.h"

namespace {

const CFuzzScratch& Scratch() {
  static const CFuzzScratch scratch("FxEffectFileFuzz");
  return scratch;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Damaged files are logged: without a history or a log file to write
  // through, an input costs its parse.
  FuzzQuietLogger("FxEffectFileFuzz");
  const std::string folder = Scratch().Path().string() + "/";
  const std::string input(reinterpret_cast<const char*>(data), size);
  size_t start = 0;
  for (char name = 'a'; name <= 'd'; ++name) {
    const size_t end = std::min(input.find('\0', start), input.size());
    std::ofstream(folder + name + ".xml", std::ios::binary | std::ios::trunc)
        .write(input.data() + start, static_cast<std::streamsize>(end - start));
    start = std::min(end + 1, input.size());
  }
  CFxNodeMaster prototype(folder + "a.xml", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  CFxNodeMaster copy(prototype, nullptr, nullptr);
  CFxNodeMaster::s_deleteExpired = 0;
  for (int frame = 0; frame < 3; ++frame) copy.UpdateTree(nullptr, static_cast<uint64_t>(frame));
  return 0;
}
