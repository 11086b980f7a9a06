#pragma once
// The mana of a figure or building (aspect type 9). Summoned pets bind part
// of it, which lowers the maximum. A figure's mana regenerates every 10
// steps: heroes and avatars by a fortieth of their maximum, other figures by
// their level; a live mana-regeneration spell (the mana frost) scales it by
// its factor.

#include <cstdint>

#include "gd/aspect/GdAspectAttributesBase.h"

class CGdAspectMana : public CGdAspectAttributesBase {
 public:
  static constexpr uint8_t kVersion = 2;
  static constexpr uint32_t kTriggerRegenerate = 16;
  // The spell whose power scales mana regeneration.
  static constexpr uint32_t kSpellManaRegeneration = 389;

  CGdAspectMana(CGdEntity* owner, float base, float equip, float buff);
  // Savegames: the attributes block, then u8 version 2 with ReservedPet, or
  // version 1 without it. The regeneration trigger comes back with the
  // pending triggers.
  CGdAspectMana(CGdEntity* owner, CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load);

  int Trigger(uint32_t reason) override;
  void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) override;
  void WriteCrc(CBaseStreamOutput& out) override;
  void Dump(CBaseStreamTextOutput& out) override;

  // The unreserved maximum less the pets' mana, never below 0.
  float GetMaximum() const override;
  virtual float GetReservedPet() const { return m_reservedPet; }
  // Keeps the reservation within 0 .. the unreserved maximum; Current follows
  // at its next change.
  virtual float ModifyReservedPet(float delta);

 private:
  void Regenerate();

  float m_reservedPet = 0.0f;
};
