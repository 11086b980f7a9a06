/*
 * Installs two factories that build `CRPGData` behind the `IGdRPGRecord` interface: one makes a
 * default record, one reads a stream.
 */
#include "rpg/RPGPlugins.h"

#include <memory>

#include "gd/GdPlugins.h"
#include "rpg/RPGData.h"

void RPGRegisterPlugins(SGdPlugins& plugins) {
  plugins.createRPGRecord = []() -> std::unique_ptr<IGdRPGRecord> { return std::make_unique<CRPGData>(); };
  plugins.loadRPGRecord = [](CBaseStreamInput& in) -> std::unique_ptr<IGdRPGRecord> {
    return std::make_unique<CRPGData>(in);
  };
}
