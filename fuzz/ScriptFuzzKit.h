#pragma once
// What the script fuzz targets share: one running game with the script
// runtime plugged in, in a folder of its own (documents and working folder,
// so that logs and settings never reach the user's), boxes answered No, and
// the check that a runtime's state goes through a savegame unchanged.
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include "FuzzQuietLogger.h"
#include "FuzzScratch.h"
#include "base/BaseMemoryStream.h"
#include "base/FsFileSystem.h"
#include "gd/GdMain.h"
#include "gd/GdPlugins.h"
#include "gd/entity/GdEntity.h"
#include "platform/MessageBox.h"
#include "script/ScriptMain.h"

namespace script_fuzz {

class CSilentBox : public plat::IPlatMessageBox {
 public:
  plat::EMessageBoxAnswer Show(const std::string&, const std::string&, plat::EMessageBoxButtons,
                               plat::EMessageBoxIcon) override {
    return plat::EMessageBoxAnswer::Cancel;
  }
};

inline const std::string& Folder() {
  static const CFuzzScratch scratch("ScriptFuzz");
  static const std::string folder = [] {
    // Before anything logs: a game's logger history would grow with every input.
    FuzzQuietLogger("ScriptFuzz");
    const std::string path = scratch.Path().string();
    ::setenv("XDG_DOCUMENTS_DIR", path.c_str(), 1);
    if (::chdir(path.c_str()) != 0) std::abort();
    CFsFileSystem::Instance()->GetUserFolder("Mythbinder2");
    static CSilentBox box;
    plat::SetMessageBox(&box);
    return path;
  }();
  return folder;
}

// The game, made current.
inline CGdMain& Game() {
  static CGdMain* game = [] {
    Folder();
    SGdPlugins plugins = GdGetPlugins();
    ScriptRegisterPlugins(plugins);
    GdInstallPlugins(plugins);
    return new CGdMain(16, 16, false);
  }();
  game->MakeCurrent();
  return *game;
}

inline void Same(const CBaseMemoryStreamOutput& a, const CBaseMemoryStreamOutput& b, const char* what) {
  if (a.GetSize() != b.GetSize() || std::memcmp(a.GetData(), b.GetData(), a.GetSize()) != 0) {
    std::fprintf(stderr, "%s changed on its way through a savegame\n", what);
    std::abort();
  }
}

// Saves the runtime's chunk, loads it into a runtime made for a savegame and
// saves that: the bytes and the checksum must come back unchanged.
inline void CheckRoundTrip(CScriptMain& main) {
  CBaseMemoryStreamOutput saved;
  main.SaveChunk(saved, kGdModeSavegame);
  CBaseMemoryStreamOutput crc;
  main.WriteCrc(crc);
  CBaseMemoryStreamOutput savedAgain;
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
  Same(saved, savedAgain, "chunk 4000");
  Same(crc, crcAgain, "the checksum");
}

}  // namespace script_fuzz
