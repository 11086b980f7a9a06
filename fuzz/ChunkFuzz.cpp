// Chunk files from outside (maps, savegames, game data): opening and reading
// every chunk must end in data or a clean exception, never a crash or a huge
// allocation.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/CnkFileInput.h"

namespace {
std::string TempPath() {
  static const std::string path = [] {
    char name[] = "/tmp/mb2fuzzcnk.XXXXXX";
    const int fd = ::mkstemp(name);
    if (fd >= 0) ::close(fd);
    std::atexit([] { std::remove(TempPath().c_str()); });
    return std::string(name);
  }();
  return path;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = TempPath();
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  try {
    CCnkFileInput in(path);
    for (uint32_t i = 0; i < in.GetChunkCount(); ++i) {
      const SCnkHeader h = in.GetChunkHeader(i);
      try {
        CBaseMemoryStreamInput* chunk = in.GetChunk(h.id, h.subId, h.type);
        while (!chunk->IsEof()) StreamRead<uint8_t>(*chunk);
      } catch (const CCnkException&) {
      }
      in.CloseChunk();
    }
  } catch (const CCnkException&) {
  } catch (const CBaseStreamException&) {
  }
  return 0;
}
