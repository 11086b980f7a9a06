#include "ai/AiMain.h"

#include <memory>

#include "gd/GdPlugins.h"

void AiRegisterPlugins(SGdPlugins& plugins) {
  plugins.createComputerPlayers = []() -> std::unique_ptr<CGdComputerPlayers> { return std::make_unique<CAiMain>(); };
}
