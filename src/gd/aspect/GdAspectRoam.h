#pragma once
// Makes an idle figure wander at random within 5 m around a fixed point
// (aspect type 25), looking every ten steps. The only one of the movement
// aspects that map files keep.

#include <cstdint>

#include "gd/aspect/GdAspect.h"
#include "gd/core/GdPoint2.h"

class CGdAspectRoam : public CGdAspect {
 public:
  static constexpr uint8_t kVersion = 1;
  static constexpr uint32_t kTrigger = 79;
  static constexpr uint32_t kPeriod = 10;
  // The roaming chance in percent, and that of the one unit that roams more.
  static constexpr uint16_t kChance = 10;
  static constexpr uint16_t kChanceRestless = 50;
  static constexpr uint32_t kRestlessUnit = 697;

  // Around the owner's position; the first look in ten steps.
  explicit CGdAspectRoam(CGdEntity* owner);
  // u8 version 1 and the point (in map files the owner's position at the
  // time of saving); another version throws std::runtime_error. A map's
  // aspect looks first ten steps after loading.
  CGdAspectRoam(CGdEntity* owner, CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load);

  // The roam rule, then the next look in ten steps.
  int Trigger(uint32_t reason) override;
  void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) override;
  void WriteCrc(CBaseStreamOutput& out) override;
  void Dump(CBaseStreamTextOutput& out) override;


 private:
  SGdPoint2 m_roamPosition;
};
