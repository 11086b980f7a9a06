/*
 * Fills one plugin table, starting from the core set, and installs it whole.
 */
#include "app/AppPlugins.h"

#include "ai/AiMain.h"
#include "gd/GdPlugins.h"
#include "path/PathPlugins.h"
#include "rpg/RPGPlugins.h"
#include "script/ScriptMain.h"

void InstallGamePlugins() {
  SGdPlugins plugins = GdCorePlugins();
  ScriptRegisterPlugins(plugins);
  AiRegisterPlugins(plugins);
  RPGRegisterPlugins(plugins);
  PathRegisterPlugins(plugins);
  // AppMain fetches the installed set afterwards and extends it through VisRegisterPlugins.
  GdInstallPlugins(plugins);
}
