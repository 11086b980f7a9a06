#pragma once
// The hit points of a figure or building (aspect type 8). A figure's health
// regenerates every 10 steps by its level, unless regeneration is switched
// off or its RTS army is over the owner's limit; a building's never does.

#include <cstdint>

#include "gd/aspect/GdAspectAttributesBase.h"

class CGdAspectHealth : public CGdAspectAttributesBase {
 public:
  static constexpr uint8_t kVersion = 1;
  static constexpr uint32_t kTriggerRegenerate = 4;

  CGdAspectHealth(CGdEntity* owner, float base, float equip, float buff);
  // Savegames: the attributes block, then u8 version 1. The regeneration
  // trigger comes back with the pending triggers.
  CGdAspectHealth(CGdEntity* owner, CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load);

  int Trigger(uint32_t reason) override;
  void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) override;
  void Dump(CBaseStreamTextOutput& out) override;

  // Whether a hit of this amount is critical: from 25 % of the maximum always,
  // from 17 % with a chance of 34 in 101, from 10 % with 21 in 101. Draws
  // once from the game's generator on every call.
  bool IsCriticalHit(float damage);

 private:
  void Regenerate();
};
