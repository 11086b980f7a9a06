#pragma once
// Spells that answer the damage passing through their bearer without
// changing it: holy revenge, edged armor and the red cloud strike back at
// melee attackers, the blood curse turns the bearer's own blows against it,
// the pet contingent kills a pet once it has dealt its share, and the
// life-stealer effect passes a share of one hit to the figure whose ability
// made it.

#include <cstdint>

#include "gd/spell/GdSpellFactory.h"
#include "gd/spell/GdSpellShield.h"

struct SGdPlugins;

class CGdSpellHolyRevenge : public CGdSpellBase {
 public:
  static constexpr uint32_t kTrigger = 35;
  static constexpr uint8_t kVersion = 1;
  CGdSpellHolyRevenge(uint32_t source, uint8_t team, float power, const CGdTarget& target, uint32_t spellId);
  CGdSpellHolyRevenge(CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load, uint32_t spellId);
  int Trigger(uint32_t reason) override;
  void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) override;
  void ComputeChecksum(CBaseStreamOutput& out) override;
  void DumpDesync(CBaseStreamTextOutput& out) override;
  void OnTargetTakesDamage(CGdEntityPositioned* attacker, uint32_t attackKind, SGdDamageList& damage) override;

 private:
  float m_normalDamage = 0.0f;
  float m_undeadDamage = 0.0f;
};

// No class block: the damage comes from the spell record again when loaded.
class CGdSpellEdgedArmor : public CGdSpellBase {
 public:
  static constexpr uint32_t kTrigger = 57;
  CGdSpellEdgedArmor(uint32_t source, uint8_t team, float power, const CGdTarget& target, uint32_t spellId);
  CGdSpellEdgedArmor(CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load, uint32_t spellId);
  int Trigger(uint32_t reason) override;
  void OnTargetTakesDamage(CGdEntityPositioned* attacker, uint32_t attackKind, SGdDamageList& damage) override;

 private:
  float m_armorDamage = 0.0f;
};

class CGdSpellRedCloud : public CGdSpellAmountBase {
 public:
  static constexpr uint32_t kTrigger = 82;
  CGdSpellRedCloud(uint32_t source, uint8_t team, float power, const CGdTarget& target, uint32_t spellId);
  CGdSpellRedCloud(CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load, uint32_t spellId);
  void OnTargetTakesDamage(CGdEntityPositioned* attacker, uint32_t attackKind, SGdDamageList& damage) override;
};

class CGdSpellBloodCurse : public CGdSpellAmountBase {
 public:
  static constexpr uint32_t kTrigger = 80;
  CGdSpellBloodCurse(uint32_t source, uint8_t team, float power, const CGdTarget& target, uint32_t spellId);
  CGdSpellBloodCurse(CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load, uint32_t spellId);
  void OnTargetDealsDamage(CGdEntityPositioned* victim, uint32_t attackKind, SGdDamageList& damage) override;
};

// Schedules nothing; its triggers do nothing.
class CGdSpellPetDamageContingent : public CGdSpellAmountBase {
 public:
  CGdSpellPetDamageContingent(uint32_t source, uint8_t team, float power, const CGdTarget& target, uint32_t spellId);
  CGdSpellPetDamageContingent(CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load,
                              uint32_t spellId);
  int Trigger(uint32_t /*reason*/) override { return 1; }
  void OnTargetDealsDamage(CGdEntityPositioned* victim, uint32_t attackKind, SGdDamageList& damage) override;
};

// Made inside the attacker's part of a damage pass and entered into the
// victim's list before the victim's spells run, it acts on that very hit and
// ends. It is never saved. The ability is found again through its owner (the
// spell's source) and type rather than kept as a pointer, and a hit whose
// pass never reached the effect ends it at the next step.
class CGdSpellLifeStealerEffect : public CGdSpellBase {
 public:
  static constexpr uint32_t kSpellId = 112;
  CGdSpellLifeStealerEffect(uint32_t source, uint8_t team, float power, const CGdTarget& target, uint32_t spellId,
                            uint32_t abilityType);
  int Trigger(uint32_t reason) override;
  void Save(CBaseStreamOutput& /*out*/, uint32_t /*mode*/, CGdListenerLoadSaveSave* /*save*/) override {}
  void OnTargetTakesDamage(CGdEntityPositioned* attacker, uint32_t attackKind, SGdDamageList& damage) override;

 private:
  uint32_t m_abilityType;
};

void GdRegisterRetaliationSpells(SGdPlugins& plugins);
