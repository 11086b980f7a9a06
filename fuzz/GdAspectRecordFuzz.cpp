// Records of one entity as a map (bit 0 of the first byte set) or a savegame
// (clear) stores them: with bit 1 clear, aspect records read through the
// aspect factory until the data ends; with bit 1 set, one positioned entity
// record (entity block with abilities, spells and aspects, then the
// positioned block). Bad data must end in an exception, never a crash, a
// huge allocation or a component left half-built in its owner.
#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "FuzzQuietLogger.h"
#include "base/BaseMemoryStream.h"
#include "gd/aspect/GdAspectFactory.h"
#include "gd/core/GdGameValues.h"
#include "gd/core/GdServices.h"
#include "gd/core/GdTriggerManager.h"
#include "gd/core/GtRandom.h"
#include "gd/entity/GdEntityPositioned.h"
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

class CPositioned : public CGdEntityPositioned {
 public:
  CPositioned(CBaseStreamInputSeekable& in, uint32_t mode) : CGdEntityPositioned(kGdCategoryObject, 0, in, mode, nullptr) {}
  int Trigger(uint32_t) override { return 1; }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzQuietLogger("GdAspectRecordFuzz");
  if (size < 1) return 0;
  CGdTriggerManager scheduler;
  scheduler.SetCurrentStep(100);
  CGtRandom random(1);
  SGdGameValues values;
  CGdIdAdministration registry(1);
  CGdServicesScope services(SGdServices{
      .triggerManager = &scheduler, .idAdministration = &registry, .random = &random, .values = &values});
  const uint32_t mode = data[0] & 1 ? kGdModeMap : kGdModeSavegame;
  CBaseMemoryStreamInput in(data + 1, static_cast<uint32_t>(size - 1), false);
  if (data[0] & 2) {
    try {
      CPositioned entity(in, mode);
    } catch (const std::exception&) {
    }
    return 0;
  }
  auto* owner = new CEntity;
  registry.RegisterEntity(owner);
  try {
    while (!in.IsEof()) CGdAspectFactory::CreateFromStream(owner, in, mode, nullptr);
  } catch (const std::exception&) {
  }
  delete owner;
  return 0;
}
