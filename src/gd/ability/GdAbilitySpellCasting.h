#pragma once
// Abilities that make their owner cast game-data spells on their own, or
// summon: in answer to a melee hit, to its death, to its building's
// collapse, on a timer, as an aura, as further targets of a spell or a shot,
// and figures around it as it dies. The spell and counts come from the
// ability's entry in the ability parameters.

#include <cstdint>
#include <vector>

#include "gd/ability/GdAbilityBase.h"
#include "gd/ability/GdAbilityFactory.h"
#include "res/ResAbilityParameter.h"

class CGdFigure;
class CResSpell;
struct SGdPlugins;

class CGdAbilityHitBack : public CGdAbilityBase {
 public:
  using CGdAbilityBase::CGdAbilityBase;
  // A melee blow of a figure that hurt casts the entry's spell back at it.
  void OnDamageReceived(CGdEntityPositioned* attacker, uint32_t attackKind, SGdDamageList& damage) override;
};

// Cast at the owner when it dies of damage (death kind 1). In savegames a
// block byte follows the base record.
class CGdAbilityOnFigureDie : public CGdAbilityBase {
 public:
  CGdAbilityOnFigureDie(CGdEntity* owner, uint32_t type) : CGdAbilityBase(owner, type) {}
  CGdAbilityOnFigureDie(CGdEntity* owner, uint32_t type, CBaseStreamInputSeekable& in, uint32_t mode,
                        CGdListenerLoadSaveLoad* load);
  void OnFigureDie(uint32_t deathKind) override;
  void Dump(CBaseStreamTextOutput& out) override;
  void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) override;
};

class CGdAbilityOnBuildingCrush : public CGdAbilityBase {
 public:
  CGdAbilityOnBuildingCrush(CGdEntity* owner, uint32_t type) : CGdAbilityBase(owner, type) {}
  CGdAbilityOnBuildingCrush(CGdEntity* owner, uint32_t type, CBaseStreamInputSeekable& in, uint32_t mode,
                            CGdListenerLoadSaveLoad* load);
  void OnBuildingCrush() override;
  void Dump(CBaseStreamTextOutput& out) override;
  void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) override;
};

// Casts its spell at its owner every trunc(P21 x 0.01) steps (at least one)
// while the owner lives.
class CGdAbilityPermaSpells : public CGdAbilityBase {
 public:
  static constexpr uint32_t kTriggerFirst = 75;
  static constexpr uint32_t kTriggerNext = 76;
  CGdAbilityPermaSpells(CGdEntity* owner, uint32_t type);
  CGdAbilityPermaSpells(CGdEntity* owner, uint32_t type, CBaseStreamInputSeekable& in, uint32_t mode,
                        CGdListenerLoadSaveLoad* load);
  int Trigger(uint32_t reason) override;

 private:
  SResAbilityParameter m_entry;
};

// Pulses every recasttime seconds (at least a step): casts its spell at every
// live enemy or friend within its range.
class CGdAbilityAuraSpells : public CGdAbilityBase {
 public:
  static constexpr uint32_t kTrigger = 65;
  CGdAbilityAuraSpells(CGdEntity* owner, uint32_t type);
  CGdAbilityAuraSpells(CGdEntity* owner, uint32_t type, CBaseStreamInputSeekable& in, uint32_t mode,
                       CGdListenerLoadSaveLoad* load)
      : CGdAbilityBase(owner, type, in, mode, load) {}
  int Trigger(uint32_t reason) override;
};

class CGdAbilitySalvoSpells : public CGdAbilityBase {
 public:
  using CGdAbilityBase::CGdAbilityBase;
  bool IsSalvoSpells() const override { return true; }
  // The target first, then the nearest in the arc towards it within the
  // spell's range, "targets" in all (0: no limit).
  void CollectSalvoTargets(CGdEntity* target, const CResSpell& spell, std::vector<uint32_t>& targets);
};

class CGdAbilitySalvoProjectiles : public CGdAbilityBase {
 public:
  using CGdAbilityBase::CGdAbilityBase;
  bool IsSalvoProjectiles() const override { return true; }
  // Enemies in the arc within 5 m of the target, nearest first, "targets" + 1.
  void CollectSalvoTargets(CGdEntity* target, std::vector<uint32_t>& targets);
};

class CGdAbilityDeathSummoning : public CGdAbilityBase {
 public:
  using CGdAbilityBase::CGdAbilityBase;
  bool IsDeathSummoning() const override { return true; }
  // "count" figures of the NPC unit on a ring around the dying figure; a
  // point without a free spot is skipped.
  void Summon(CGdFigure& dying);
};

// Enters the classes into the ability table.
void GdRegisterSpellCastingAbilities(CGdAbilityFactory::Table& table);
// Fills the plug-in slots of death summoning and salvo targets.
void GdRegisterSpellCastingSlots(SGdPlugins& plugins);
