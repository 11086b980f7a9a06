#pragma once
// A savegame's party and current map state read and written chunk by chunk,
// so that tests can damage, drop or replace single chunks.

#include <string>
#include <vector>

#include "base/BaseMemoryStream.h"
#include "base/CnkFile.h"
#include "base/CnkFileInput.h"
#include "base/CnkFileOutput.h"
#include "log/LogSaveGame.h"

struct SChunk {
  SCnkHeader header;
  std::string bytes;
};

inline std::vector<SChunk> ReadChunks(CCnkFileInput& in) {
  std::vector<SChunk> chunks;
  for (uint32_t i = 0; i < in.GetChunkCount(); ++i) {
    const SCnkHeader h = in.GetChunkHeader(i);
    CBaseMemoryStreamInput* chunk = in.GetChunk(h.id, h.subId, h.type);
    chunks.push_back({h, std::string(reinterpret_cast<const char*>(chunk->GetData()), chunk->GetSize())});
    in.CloseChunk();
  }
  return chunks;
}

// A savegame's party and its current map's state, chunk by chunk.
struct SSavegameChunks {
  std::string mapName;
  std::vector<SChunk> party;
  std::vector<SChunk> map;
};

inline SSavegameChunks ReadSavegameChunks(const std::string& name) {
  CLogSaveGame save(name);
  return {save.GetCurrentMap(), ReadChunks(*save.GetRPGDataContainer()),
          ReadChunks(*save.GetMapContainer(save.GetCurrentMap()))};
}

inline void WriteSavegameChunks(const std::string& name, const SSavegameChunks& chunks) {
  const auto writeAll = [](CCnkFileOutput& out, const std::vector<SChunk>& list) {
    for (const SChunk& c : list) {
      CBaseMemoryStreamOutput* chunk = out.BeginChunk(c.header.id, c.header.subId, c.header.type);
      chunk->Write(c.bytes.data(), uint32_t(c.bytes.size()));
      out.EndChunk();
    }
  };
  CLogSaveGameWriter writer(name);
  writeAll(*writer.GetRPGDataOutput(), chunks.party);
  writeAll(*writer.GetMapStateOutput(chunks.mapName), chunks.map);
  writer.Pack();
}
