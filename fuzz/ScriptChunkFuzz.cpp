// Chunk 4000 of savegames through the script runtime's load: the input is
// the chunk, put into a savegame container and read by LoadScriptMain in a
// running game. Bad data must end in an exception with the half-loaded
// runtime destroyed; a chunk that loads must save in a form that reads back
// to the same bytes and checksum, and must step.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "ScriptFuzzKit.h"
#include "base/CnkFileInput.h"
#include "base/CnkFileOutput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  script_fuzz::Game();
  const std::string path = script_fuzz::Folder() + "/fuzz.sav";
  {
    CCnkFileOutput out(path, 0, 1, false);
    CBaseMemoryStreamOutput* chunk = out.BeginChunk(CScriptMain::kChunkId, 0, 1);
    chunk->Write(data, static_cast<uint32_t>(size));
    out.EndChunk();
    if (!out.Close()) std::abort();
  }
  std::unique_ptr<CScriptMain> loaded;
  try {
    CCnkFileInput container(path);
    loaded = CScriptMain::LoadScriptMain(container, kGdModeSavegame, nullptr);
  } catch (const std::exception&) {
    return 0;
  }
  script_fuzz::CheckRoundTrip(*loaded);
  for (int i = 0; i < 5; ++i) loaded->Trigger(CGdScriptRuntime::kReasonStep);
  return 0;
}
