#pragma once
// What hate and a figure's level ask of a pet (aspect type 26): its kind and
// its master. The pet aspect derives from this.

#include <cstdint>

#include "gd/aspect/GdAspect.h"

class CGdAspectPet : public CGdAspect {
 public:
  explicit CGdAspectPet(CGdEntity* owner) : CGdAspect(owner, kGdAspectTypePet) {}
  CGdAspectPet(CGdEntity* owner, CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load)
      : CGdAspect(owner, kGdAspectTypePet, in, mode, load) {}

  // Pets of type 1 gain a tenth of the hate others would; other types none.
  virtual uint32_t GetPetType() const = 0;
  // The master's entity id, 0 for none.
  virtual uint32_t GetMasterId() const = 0;
};
