#include "app/AppPlugins.h"

#include "ai/AiMain.h"
#include "gd/GdPlugins.h"
#include "log/LogPlayers.h"
#include "path/PathPlugins.h"
#include "rpg/RPGPlugins.h"
#include "script/ScriptMain.h"

void InstallGamePlugins() {
  SGdPlugins plugins = GdCorePlugins();
  ScriptRegisterPlugins(plugins);
  AiRegisterPlugins(plugins);
  RPGRegisterPlugins(plugins);
  PathRegisterPlugins(plugins);
  // Resurrection at buildings makes party figures the way a map start does.
  plugins.spawnPartyFigure = LogSpawnPartyFigure;
  GdInstallPlugins(plugins);
}
