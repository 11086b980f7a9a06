// Random Lua against the script package, in a running game: whatever a script
// does with the runtime's classes must end in success or a Lua error (never a
// crash, a leak or a C++ exception through Lua), within an instruction and a
// memory budget. The machines it built then step, and go through a savegame
// unchanged.
#include <lua.hpp>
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
#include "base/FsFileSystem.h"
#include "gd/GdMain.h"
#include "gd/GdPlugins.h"
#include "gd/entity/GdEntity.h"
#include "platform/MessageBox.h"
#include "script/LuaHost.h"
#include "script/ScriptLuaPackage.h"
#include "script/ScriptMain.h"

namespace {
char g_folder[32] = "/tmp/mb2fuzzlua.XXXXXX";

// Hook calls (every 1,000 instructions) before a run is stopped.
constexpr int kBudget = 200;
constexpr size_t kMemory = 64u << 20;
int g_hookCalls = 0;

void Budget(lua_State* L, lua_Debug* /*ar*/) {
  if (++g_hookCalls > kBudget) luaL_error(L, "instruction budget exhausted");
}

class CSilentBox : public plat::IPlatMessageBox {
 public:
  plat::EMessageBoxAnswer Show(const std::string&, const std::string&, plat::EMessageBoxButtons,
                               plat::EMessageBoxIcon) override {
    return plat::EMessageBoxAnswer::Cancel;
  }
};

CGdMain& Game() {
  static CGdMain* game = [] {
    if (!::mkdtemp(g_folder)) std::abort();
    ::setenv("XDG_DOCUMENTS_DIR", g_folder, 1);
    if (::chdir(g_folder) != 0) std::abort();
    CFsFileSystem::Instance()->GetUserFolder("Mythbinder2");
    std::atexit([] { std::system((std::string("rm -rf ") + g_folder).c_str()); });
    static CSilentBox box;
    plat::SetMessageBox(&box);
    SGdPlugins plugins = GdGetPlugins();
    ScriptRegisterPlugins(plugins);
    GdInstallPlugins(plugins);
    return new CGdMain(16, 16, false);
  }();
  return *game;
}

void Same(const CBaseMemoryStreamOutput& a, const CBaseMemoryStreamOutput& b, const char* what) {
  if (a.GetSize() != b.GetSize() || std::memcmp(a.GetData(), b.GetData(), a.GetSize()) != 0) {
    std::fprintf(stderr, "%s changed on its way through a savegame\n", what);
    std::abort();
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CGdMain& game = Game();
  game.MakeCurrent();
  const std::string text(reinterpret_cast<const char*>(data), size);
  auto main = std::make_unique<CScriptMain>();
  {
    CLuaHost host(kMemory);
    CScriptLuaPackage package(*main);
    host.RegisterPackage(package);
    lua_sethook(host.GetState(), &Budget, LUA_MASKCOUNT, 1000);
    g_hookCalls = 0;
    try {
      host.RunString(text);
    } catch (const CLuaException&) {
    }
    main->CreateDeclaredVariables();
    for (int i = 0; i < 10; ++i) main->Trigger(CGdScriptRuntime::kReasonStep);
  }
  CBaseMemoryStreamOutput saved;
  main->SaveChunk(saved, kGdModeSavegame);
  CBaseMemoryStreamOutput crc;
  main->WriteCrc(crc);
  CBaseMemoryStreamOutput savedAgain;
  CBaseMemoryStreamOutput crcAgain;
  try {
    CScriptMain again{CScriptMain::SFromSave{}};
    CBaseMemoryStreamInput in(saved.GetData(), saved.GetSize(), false);
    again.Load(in, nullptr);
    again.SaveChunk(savedAgain, kGdModeSavegame);
    again.WriteCrc(crcAgain);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "the script state did not load back: %s\n", e.what());
    std::abort();
  }
  Same(saved, savedAgain, "chunk 4000");
  Same(crc, crcAgain, "the checksum");
  return 0;
}
