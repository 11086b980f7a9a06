// Random Lua against the script package, in a running game: whatever a script
// does with the runtime's classes must end in success or a Lua error (never a
// crash, a leak or a C++ exception through Lua), within an instruction and a
// memory budget. The machines it built then step, and go through a savegame
// unchanged.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "ScriptFuzzKit.h"
#include "script/LuaHost.h"
#include "script/ScriptLuaPackage.h"

namespace {
// Instructions each entry into Lua may run before it is stopped. The host
// owns the count hook (it sets or clears it at every entry), so the budget
// is the host's own limit, not a hook of the target's.
constexpr uint64_t kBudget = 200'000;
constexpr size_t kMemory = 64u << 20;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  script_fuzz::Game();
  const std::string text(reinterpret_cast<const char*>(data), size);
  auto main = std::make_unique<CScriptMain>();
  {
    CLuaHost host(kMemory);
    CScriptLuaPackage package(*main);
    host.RegisterPackage(package);
    host.SetInstructionLimit(kBudget);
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
