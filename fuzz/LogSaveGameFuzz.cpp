// Campaign savegames: a crafted file (file header, 9001 header, 9002 map
// states, 9003 role-playing data) is unpacked by the reader and by the writer
// that keeps its map states. Bad files must end in errors, never a crash, a
// huge allocation or a file written outside the working set.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "FuzzQuietLogger.h"
#include "FuzzScratch.h"
#include "base/BaseMemoryStream.h"
#include "base/CnkFileInput.h"
#include "base/CnkFileOutput.h"
#include "log/LogSaveGame.h"

namespace {
void ReadAll(CCnkFileInput* file) {
  if (!file) return;
  for (uint32_t i = 0; i < file->GetChunkCount(); ++i) {
    const SCnkHeader header = file->GetChunkHeader(i);
    try {
      file->GetChunk(header.id, header.subId, header.type);
    } catch (const std::exception&) {
    }
    file->CloseChunk();
  }
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Every file the target writes stays below a folder of its own, inside the
  // build tree, removed at exit.
  static const CFuzzScratch docs("LogSaveGameFuzz");
  setenv("XDG_DOCUMENTS_DIR", docs.Path().c_str(), 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzQuietLogger("LogSaveGameFuzz");
  const std::string path = GetSaveFolder() + "f.sav";
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  try {
    CLogSaveGame reader("f.sav");
    ReadAll(reader.GetRPGDataContainer());
    ReadAll(reader.GetMapContainer(reader.GetCurrentMap()));
    reader.Close();
  } catch (const std::exception&) {
  }
  try {
    CLogSaveGameWriter writer("f.sav");
    CBaseMemoryStreamOutput* chunk = writer.GetRPGDataOutput()->BeginChunk(kLogChunkSaveGameRPGData, 0, 1);
    if (chunk) chunk->Write("p", 1);
    writer.GetRPGDataOutput()->EndChunk();
    writer.GetMapStateOutput("new");
    writer.Pack();
  } catch (const std::exception&) {
  }
  return 0;
}
