#include "script/ScriptMain.h"

#include <memory>

#include "gd/GdPlugins.h"

void ScriptRegisterPlugins(SGdPlugins& plugins) {
  plugins.createScriptRuntime = []() -> std::unique_ptr<CGdScriptRuntime> { return std::make_unique<CScriptMain>(); };
  // Savegames carry no script state yet: a loaded game starts a fresh runtime.
  plugins.loadScriptRuntime = [](CCnkFileInput&, uint32_t, CGdListenerLoadSaveLoad*) -> std::unique_ptr<CGdScriptRuntime> {
    return std::make_unique<CScriptMain>();
  };
}
