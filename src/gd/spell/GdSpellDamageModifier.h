#pragma once
// Spells that change the damage lists passing through their bearer for a
// while: buffs that make its blows harder (biting wrath, frenzy, the war
// cry's effect, rage, deathblows, berserk) and curses that make it take
// more (frailty, mark of Draveth). One class does the work; the classes of
// the game data differ in their description (trigger id, stored fields).

#include <cstdint>

#include "gd/spell/GdSpellBase.h"
#include "gd/spell/GdSpellFactory.h"

struct SGdDamageModifierKind;
class CGdFigure;

class CGdSpellDamageModifier : public CGdSpellBase {
 public:
  CGdSpellDamageModifier(EGdSpellClass cls, uint32_t source, uint8_t team, float power, const CGdTarget& target,
                         uint32_t spellId);
  CGdSpellDamageModifier(EGdSpellClass cls, CBaseStreamInputSeekable& in, uint32_t mode,
                         CGdListenerLoadSaveLoad* load, uint32_t spellId);

  int Trigger(uint32_t reason) override;
  void End() override;
  void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) override;
  void ComputeChecksum(CBaseStreamOutput& out) override;
  void DumpDesync(CBaseStreamTextOutput& out) override;
  void OnTargetTakesDamage(CGdEntityPositioned* attacker, uint32_t attackKind, SGdDamageList& damage) override;
  void OnTargetDealsDamage(CGdEntityPositioned* victim, uint32_t attackKind, SGdDamageList& damage) override;
  void OnTargetHits(CGdEntityPositioned* victim, uint32_t attackKind) override;
  bool IsForcedBehaviour() const override;
  // Frenzy: its fight-speed reduction in percent while it lasts.
  float GetCurrentValue() const override;

  float GetDamageShield() const { return m_shield; }

  // Figure flag 0x800 (fight speed) stays while a fight-speed ability, a
  // frenzy or a rapid fire still needs it.
  static void ReleaseFightSpeedFlag(CGdFigure& figure);

 private:
  void Start();
  void Pool(SGdDamageList& damage, bool onlyBlood);
  void WriteFields(CBaseStreamOutput& out) const;
  static const SGdDamageModifierKind* FindKind(EGdSpellClass cls);

  const SGdDamageModifierKind* m_kind;
  // The pool curses and biting wrath.
  float m_percent = 0.0f;
  float m_shield = 0.0f;
  // Frenzy.
  float m_cap = 0.0f;
  float m_current = 0.0f;
  float m_increment = 0.0f;
  float m_contingent = 0.0f;
  float m_speedBonus = 0.0f;
  // Rage (read again when loaded).
  float m_bonus = 0.0f;
  // Deathblows.
  float m_strength = 0.0f;
};

void GdRegisterDamageModifierSpells(CGdSpellFactory::Table& table);
