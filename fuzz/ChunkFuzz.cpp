// Chunk files from outside (maps, savegames, game data): opening and reading
// every chunk must end in data or a clean exception, never a crash or a huge
// allocation.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzScratch.h"
#include "FuzzSeeds.h"
#include "base/CnkFileInput.h"
#include "base/CnkFileOutput.h"

// Chunk files of the chunk writer: plain and deflated, one chunk and several.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  const CFuzzScratch scratch("ChunkFuzzSeeds");
  FuzzSeedList seeds;
  for (const bool compress : {false, true}) {
    const std::string path = (scratch.Path() / "seed.cnk").string();
    {
      CCnkFileOutput out(path, 0, 1, compress);
      StreamWrite<uint32_t>(*out.BeginChunk(9000, 0, 1), 7);
      out.EndChunk();
      CBaseMemoryStreamOutput* text = out.BeginChunk(9010, 2, 3);
      StreamWriteString(*text, "a chunk of text");
      for (uint32_t i = 0; i < 64; ++i) StreamWrite<uint32_t>(*text, i * 3);
      out.EndChunk();
      out.BeginChunk(1, 0, 0);
      out.EndChunk();
      out.Close();
    }
    seeds.emplace_back(compress ? "deflated.cnk" : "plain.cnk", FuzzReadFile(path));
  }
  FuzzWriteSeeds(*argc, *argv, seeds);
  return 0;
}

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
