#pragma once
// A numeric attribute of a figure or building (health, mana, armour class):
// a current value and a maximum made of a base part, an equipment bonus and a
// temporary buff. When a part changes, the current value keeps its fraction
// of the maximum.

#include <cstdint>

#include "gd/aspect/GdAspect.h"

class CGdEntity;

class CGdAspectAttributesBase : public CGdAspect {
 public:
  static constexpr uint8_t kVersion = 2;
  // Health and mana regenerate this often.
  static constexpr uint32_t kRegenerationPeriod = 10;

  // Starts full: Current = (base + equip) + buff, not clamped.
  CGdAspectAttributesBase(CGdEntity* owner, uint16_t type, float base, float equip, float buff);
  // Savegames: u8 version 2 with Current, Base, Equip, Buff and the switch-off
  // count, or version 1 with the four floats; Current is then clamped to the
  // maximum.
  CGdAspectAttributesBase(CGdEntity* owner, uint16_t type, CBaseStreamInputSeekable& in, uint32_t mode,
                          CGdListenerLoadSaveLoad* load);

  void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) override;
  void WriteCrc(CBaseStreamOutput& out) override;
  void Dump(CBaseStreamTextOutput& out) override;

  // (Buff + Equip) + Base, never below 0.
  virtual float GetMaximum() const;

  float GetCurrent() const { return m_current; }
  float GetBase() const { return m_base; }
  float GetEquip() const { return m_equip; }
  float GetBuff() const { return m_buff; }
  uint32_t GetSwitchOffRegenCount() const { return m_switchOffRegenCount; }

  // Adds the delta and clamps to 0 .. maximum; damage is a negative delta.
  float ModifyCurrent(float delta);
  // Unclamped until the next ModifyCurrent.
  void SetCurrent(float value) { m_current = value; }
  void SetCurrentPercent(uint8_t percent);
  // Nested: on = false switches regeneration off once more, on = true takes
  // one switch-off back (never below none).
  void SwitchOffRegen(bool on);

  // Each keeps the current value's fraction of the maximum.
  void SetBase(float value);
  void SetEquip(float value);
  void SetBuff(float value);
  float ModifyBase(float delta);
  float ModifyEquip(float delta);
  float ModifyBuff(float delta);
  // Current becomes its old fraction of the new maximum (full when the old
  // maximum was 0), never above the new maximum.
  void RescaleCurrent(float oldMaximum);

 protected:
  // The next regeneration call, kRegenerationPeriod steps ahead.
  void ScheduleRegeneration(uint32_t triggerId);
  // 1 + the health (or mana) values of the owner's regeneration abilities, in
  // their order.
  static float RegenerationFactor(const CGdEntity& owner, bool mana);

 private:
  float ChangePart(float& part, float value);

  float m_current;
  float m_base;
  float m_equip;
  float m_buff;
  uint32_t m_switchOffRegenCount = 0;
};
