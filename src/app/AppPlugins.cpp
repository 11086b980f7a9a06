#include "app/AppPlugins.h"

#include "ai/AiMain.h"
#include "gd/GdPlugins.h"
#include "script/ScriptMain.h"

void InstallGamePlugins() {
  SGdPlugins plugins = GdCorePlugins();
  ScriptRegisterPlugins(plugins);
  AiRegisterPlugins(plugins);
  GdInstallPlugins(plugins);
}
