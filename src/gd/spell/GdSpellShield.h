#pragma once
// Spells that protect their bearer by taking damage off the hits it
// receives, each from a pool of its own: the elemental shield swallows
// whole entries, endure lets a share through and keeps the enemies around
// its caster busy with it, channel damage and voodoo pass what they absorb
// on to enemies or the attacker, the riposte strikes melee attackers back and
// the blood of ancestors turns melee hits into healing. A pool counts as
// empty only when it is exactly 0.

#include <cstdint>

#include "gd/spell/GdSpellBase.h"
#include "gd/spell/GdSpellFactory.h"

// The spells whose one stored value is a pool or a contingent: a class block
// of version 1 and the float, the value in the checksum and the dump.
class CGdSpellAmountBase : public CGdSpellBase {
 public:
  float GetAmount() const { return m_amount; }
  // Any trigger ends the spell.
  int Trigger(uint32_t reason) override;
  void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) override;
  void ComputeChecksum(CBaseStreamOutput& out) override;
  void DumpDesync(CBaseStreamTextOutput& out) override;

 protected:
  CGdSpellAmountBase(const char* className, const char* fieldName, uint32_t source, uint8_t team, float power,
                     const CGdTarget& target, uint32_t spellId);
  CGdSpellAmountBase(const char* className, const char* fieldName, CBaseStreamInputSeekable& in, uint32_t mode,
                     CGdListenerLoadSaveLoad* load, uint32_t spellId);
  // The bearer the target names, alive or not; null when it is gone.
  CGdEntityPositioned* Bearer() const;
  // The start of the provoking kinds: without a bearer the spell ends;
  // otherwise hate +50 for the caster, the amount from its parameter, the
  // end after parameter 21 and the lasting effect.
  void StartProvoking(uint32_t amountKey, uint32_t trigger);

  float m_amount = 0.0f;

 private:
  const char* m_className;
  const char* m_fieldName;
};

class CGdSpellElementalShield : public CGdSpellAmountBase {
 public:
  static constexpr uint32_t kTrigger = 34;
  CGdSpellElementalShield(uint32_t source, uint8_t team, float power, const CGdTarget& target, uint32_t spellId);
  CGdSpellElementalShield(CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load,
                          uint32_t spellId);
  void OnTargetTakesDamage(CGdEntityPositioned* attacker, uint32_t attackKind, SGdDamageList& damage) override;
};

// The pool protects the bearer; the lasting effect and the taunt work around
// the caster, every CheckSteps steps until EndTime.
class CGdSpellEndure : public CGdSpellBase {
 public:
  static constexpr uint32_t kTrigger = 62;
  static constexpr uint8_t kVersion = 1;
  CGdSpellEndure(uint32_t source, uint8_t team, float power, const CGdTarget& target, uint32_t spellId);
  CGdSpellEndure(CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load, uint32_t spellId);
  int Trigger(uint32_t reason) override;
  void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) override;
  void ComputeChecksum(CBaseStreamOutput& out) override;
  void DumpDesync(CBaseStreamTextOutput& out) override;
  void OnTargetTakesDamage(CGdEntityPositioned* attacker, uint32_t attackKind, SGdDamageList& damage) override;

  uint32_t GetEndTime() const { return m_endTime; }
  float GetShieldStrength() const { return m_shieldStrength; }

 private:
  void Check();
  uint32_t m_endTime = 0;
  uint32_t m_checkSteps = 0;
  float m_shieldStrength = 0.0f;
  float m_range = 0.0f;
  float m_absorbFactor = 0.0f;
};

class CGdSpellChannelDamage : public CGdSpellBase {
 public:
  static constexpr uint32_t kTrigger = 41;
  static constexpr uint8_t kVersion = 1;
  CGdSpellChannelDamage(uint32_t source, uint8_t team, float power, const CGdTarget& target, uint32_t spellId);
  CGdSpellChannelDamage(CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load,
                        uint32_t spellId);
  int Trigger(uint32_t reason) override;
  void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) override;
  void ComputeChecksum(CBaseStreamOutput& out) override;
  void DumpDesync(CBaseStreamTextOutput& out) override;
  void OnTargetTakesDamage(CGdEntityPositioned* attacker, uint32_t attackKind, SGdDamageList& damage) override;

  float GetShieldStrength() const { return m_shieldStrength; }

 private:
  float m_shieldStrength = 0.0f;
  uint32_t m_maxTargets = 0;
  float m_range = 0.0f;
  float m_absorbFactor = 0.0f;
};

// Spell hits only; what it absorbs goes back to the attacker.
class CGdSpellVoodoo : public CGdSpellAmountBase {
 public:
  static constexpr uint32_t kTrigger = 40;
  CGdSpellVoodoo(uint32_t source, uint8_t team, float power, const CGdTarget& target, uint32_t spellId);
  CGdSpellVoodoo(CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load, uint32_t spellId);
  void OnTargetTakesDamage(CGdEntityPositioned* attacker, uint32_t attackKind, SGdDamageList& damage) override;

 private:
  float m_absorbFactor = 0.0f;
};

// Melee hits only; never ends through its pool, only through its trigger.
class CGdSpellRiposte : public CGdSpellAmountBase {
 public:
  static constexpr uint32_t kTrigger = 38;
  CGdSpellRiposte(uint32_t source, uint8_t team, float power, const CGdTarget& target, uint32_t spellId);
  CGdSpellRiposte(CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load, uint32_t spellId);
  void OnTargetTakesDamage(CGdEntityPositioned* attacker, uint32_t attackKind, SGdDamageList& damage) override;

 private:
  // Set while the riposte strikes back: the answer to its own blow only
  // absorbs, or two bearers would strike each other without end.
  bool m_striking = false;
};

class CGdSpellBloodOfAncestors : public CGdSpellAmountBase {
 public:
  static constexpr uint32_t kTrigger = 91;
  CGdSpellBloodOfAncestors(uint32_t source, uint8_t team, float power, const CGdTarget& target, uint32_t spellId);
  CGdSpellBloodOfAncestors(CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load,
                           uint32_t spellId);
  void OnTargetTakesDamage(CGdEntityPositioned* attacker, uint32_t attackKind, SGdDamageList& damage) override;
};

void GdRegisterShieldSpells(CGdSpellFactory::Table& table);
