// Chunk 4000 of savegames through the script runtime's load: the input is
// the chunk, put into a savegame container and read by LoadScriptMain in a
// running game. Bad data must end in an exception with the half-loaded
// runtime destroyed; a chunk that loads must save in a form that reads back
// to the same bytes and checksum, and must step.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <string>

#include "base/BaseMemoryStream.h"
#include "base/CnkFileInput.h"
#include "base/CnkFileOutput.h"
#include "base/FsFileSystem.h"
#include "gd/GdMain.h"
#include "gd/GdPlugins.h"
#include "gd/entity/GdEntity.h"
#include "script/ScriptMain.h"

namespace {
char g_folder[32] = "/tmp/mb2fuzzscript.XXXXXX";

// A folder of its own as documents and working folder: the runtime writes
// its logs and settings there, never into the user's.
std::string Folder() {
  static const std::string folder = [] {
    if (!::mkdtemp(g_folder)) std::abort();
    ::setenv("XDG_DOCUMENTS_DIR", g_folder, 1);
    if (::chdir(g_folder) != 0) std::abort();
    CFsFileSystem::Instance()->GetUserFolder("Mythbinder2");
    std::atexit([] { std::system((std::string("rm -rf ") + g_folder).c_str()); });
    return std::string(g_folder);
  }();
  return folder;
}

CGdMain& Game() {
  static CGdMain* game = [] {
    Folder();
    SGdPlugins plugins = GdGetPlugins();
    ScriptRegisterPlugins(plugins);
    GdInstallPlugins(plugins);
    return new CGdMain(16, 16, false);
  }();
  return *game;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CGdMain& game = Game();
  game.MakeCurrent();
  const std::string path = Folder() + "/fuzz.sav";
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
  CBaseMemoryStreamOutput saved;
  loaded->SaveChunk(saved, kGdModeSavegame);
  CBaseMemoryStreamOutput savedAgain;
  CBaseMemoryStreamOutput crc;
  CBaseMemoryStreamOutput crcAgain;
  try {
    CScriptMain again{CScriptMain::SFromSave{}};
    CBaseMemoryStreamInput in(saved.GetData(), saved.GetSize(), false);
    again.Load(in, nullptr);
    again.SaveChunk(savedAgain, kGdModeSavegame);
    again.WriteCrc(crcAgain);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "a saved chunk 4000 did not load: %s\n", e.what());
    std::abort();
  }
  loaded->WriteCrc(crc);
  if (saved.GetSize() != savedAgain.GetSize() || std::memcmp(saved.GetData(), savedAgain.GetData(), saved.GetSize()) ||
      crc.GetSize() != crcAgain.GetSize() || std::memcmp(crc.GetData(), crcAgain.GetData(), crc.GetSize())) {
    std::fprintf(stderr, "chunk 4000 changed on its way through a savegame\n");
    std::abort();
  }
  for (int i = 0; i < 5; ++i) loaded->Trigger(CGdScriptRuntime::kReasonStep);
  return 0;
}
