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
// A plain array: it must outlive the exit handler that removes the file.
char g_path[32] = "/tmp/mb2fuzzcnk.XXXXXX";

const char* TempPath() {
  static const bool made = [] {
    const int fd = ::mkstemp(g_path);
    if (fd >= 0) ::close(fd);
    std::atexit([] { std::remove(g_path); });
    return true;
  }();
  (void)made;
  return g_path;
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
