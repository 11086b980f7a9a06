// Aspect records of one entity, as a map (first byte odd) or a savegame
// (first byte even) stores them, read through the aspect factory until the
// data ends. Bad data must end in an exception, never a crash, a huge
// allocation or an aspect left half-built in its owner.
#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "base/BaseMemoryStream.h"
#include "gd/aspect/GdAspectFactory.h"
#include "gd/core/GdServices.h"
#include "gd/core/GdTriggerManager.h"
#include "gd/core/GtRandom.h"
#include "gd/entity/GdEntity.h"
#include "gd/entity/GdIdAdministration.h"

namespace {
class CEntity : public CGdEntity {
 public:
  CEntity() : CGdEntity(kGdCategoryFigure, 0) {}
  int Trigger(uint32_t) override { return 1; }
  CGdTarget GetTarget() const override {
    CGdTarget t;
    t.ref = GetRef();
    return t;
  }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  CGdTriggerManager scheduler;
  scheduler.SetCurrentStep(100);
  CGtRandom random(1);
  CGdIdAdministration registry(1);
  CGdServicesScope services(
      SGdServices{.triggerManager = &scheduler, .idAdministration = &registry, .random = &random});
  auto* owner = new CEntity;
  registry.RegisterEntity(owner);
  const uint32_t mode = data[0] % 2 ? kGdModeMap : kGdModeSavegame;
  CBaseMemoryStreamInput in(data + 1, static_cast<uint32_t>(size - 1), false);
  try {
    while (!in.IsEof()) CGdAspectFactory::CreateFromStream(owner, in, mode, nullptr);
  } catch (const std::exception&) {
  }
  delete owner;
  return 0;
}
