// Random Lua against the script package, in a running game: whatever a script
// does with the runtime's classes must end in success or a Lua error (never a
// crash, a leak or a C++ exception through Lua), within an instruction and a
// memory budget. The machines it built then step, and go through a savegame
// unchanged.
#include <lua.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "ScriptFuzzKit.h"
#include "script/LuaHost.h"
#include "script/ScriptLuaPackage.h"

namespace {
// Hook calls (every 1,000 instructions) before a run is stopped.
constexpr int kBudget = 200;
constexpr size_t kMemory = 64u << 20;
int g_hookCalls = 0;

void Budget(lua_State* L, lua_Debug* /*ar*/) {
  if (++g_hookCalls > kBudget) luaL_error(L, "instruction budget exhausted");
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  script_fuzz::Game();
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
  script_fuzz::CheckRoundTrip(*main);
  return 0;
}
