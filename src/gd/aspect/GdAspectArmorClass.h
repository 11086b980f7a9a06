#pragma once
// The armour class of a figure or building (aspect type 10): an attribute
// without regeneration.

#include <cstdint>

#include "gd/aspect/GdAspectAttributesBase.h"

class CGdAspectArmorClass : public CGdAspectAttributesBase {
 public:
  static constexpr uint8_t kVersion = 1;

  CGdAspectArmorClass(CGdEntity* owner, float base, float equip, float buff)
      : CGdAspectAttributesBase(owner, kGdAspectTypeArmorClass, base, equip, buff) {}
  // Savegames: the attributes block, then u8 version 1.
  CGdAspectArmorClass(CGdEntity* owner, CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load);

  int Trigger(uint32_t /*reason*/) override { return 1; }
  void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) override;
  void Dump(CBaseStreamTextOutput& out) override;
};
