// Chunk files from outside (maps, savegames, game data): opening and reading
// every chunk must end in data or a clean exception, never a crash or a huge
// allocation.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzScratch.h"
#include "base/CnkFileInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const CFuzzScratch scratch("ChunkFuzz");
  const std::string path = (scratch.Path() / "input.cnk").string();
  FuzzWriteFile(path, data, size);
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
