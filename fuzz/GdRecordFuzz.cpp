// Simulation records from maps and savegames: party relations, pending
// triggers, grass and the world. Bad data must end in an exception, never a
// crash, a huge allocation or a half-built object.
#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "FuzzQuietLogger.h"
#include "base/BaseMemoryStream.h"
#include "gd/core/GdServices.h"
#include "gd/core/GdTriggerManager.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdTeamManager.h"
#include "gd/world/GdGrass.h"
#include "gd/world/GdSpatialIndex.h"
#include "gd/world/GdWorld.h"

namespace {
class CTrigger : public CGdTriggerBase {
 public:
  CTrigger() : CGdTriggerBase(kGdTriggerKindJob) {}
  int Trigger(uint32_t) override { return 1; }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzQuietLogger("GdRecordFuzz");
  if (size < 1) return 0;
  CGdTriggerManager scheduler;
  scheduler.SetCurrentStep(100);
  CGdIdAdministration registry(1);
  CGdServicesScope services(SGdServices{.triggerManager = &scheduler, .idAdministration = &registry});
  CBaseMemoryStreamInput in(data + 1, static_cast<uint32_t>(size - 1), false);
  try {
    switch (data[0] % 5) {
      case 0: {
        CGdTeamManager teams;
        teams.Load(in);
        break;
      }
      case 1: {
        CTrigger trigger;
        scheduler.TriggerLoad(&trigger, in);
        scheduler.RemoveAll(&trigger);
        break;
      }
      case 2: {
        CGdGrass grass(in);
        break;
      }
      default: {
        CGdWorld world(in, data[0] % 5 == 3 ? kGdModeMap : kGdModeSavegame, nullptr);
        break;
      }
    }
  } catch (const std::exception&) {
  }
  DestroyGdSpatialIndex();
  return 0;
}
