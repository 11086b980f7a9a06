#pragma once
// Base of the abilities of figures and buildings, identified by their
// game-data ability type, which also keys their parameters. An ability
// enters itself into its owner when constructed and leaves it when
// destroyed; the owner deletes its abilities with itself. The simulation
// reaches abilities through the damage, kill and death hooks, called for
// every ability of the entity concerned in the owner's order, and through
// the type queries, by which the few classes that others ask for are found.

#include <cstdint>

#include "gd/core/GdTriggerBase.h"
#include "gd/entity/GdEntityRef.h"

class CBaseStreamInputSeekable;
class CBaseStreamOutput;
class CBaseStreamTextOutput;
class CGdEntity;
class CGdEntityPositioned;
class CGdListenerLoadSaveLoad;
class CGdListenerLoadSaveSave;
struct SGdDamageList;

class CGdAbilityBase : public CGdTriggerBase {
 public:
  static constexpr uint8_t kVersion = 1;

  // A new ability, entered into its owner (if any).
  CGdAbilityBase(CGdEntity* owner, uint32_t type);
  // A saved ability after its u16 type: in savegames (mode 2) u8 version 1
  // (else std::runtime_error) and the pending triggers; nothing in any other
  // mode. Entered into its owner once read.
  CGdAbilityBase(CGdEntity* owner, uint32_t type, CBaseStreamInputSeekable& in, uint32_t mode,
                 CGdListenerLoadSaveLoad* load);
  // Forgets its triggers and leaves its owner.
  ~CGdAbilityBase() override = 0;

  int Trigger(uint32_t /*reason*/) override { return 1; }
  // " Type: " and " Owner (ID, Category): " between the class's header lines.
  virtual void Dump(CBaseStreamTextOutput& out);
  // u16 type, then the owner reference.
  virtual void WriteCrc(CBaseStreamOutput& out);

  // The hooks; each may change the damage list. Nothing by default.
  virtual void OnDamageReceived(CGdEntityPositioned* /*attacker*/, uint32_t /*attackKind*/,
                                SGdDamageList& /*damage*/) {}
  virtual void OnDamageDealt(CGdEntityPositioned* /*victim*/, uint32_t /*attackKind*/, SGdDamageList& /*damage*/) {}
  virtual void OnKill(CGdEntityPositioned* /*victim*/) {}
  virtual void OnBuildingCrush() {}
  // 1 died of damage, 2 removed by a script or command.
  virtual void OnFigureDie(uint32_t /*deathKind*/) {}
  // u16 type; in savegames u8 version 1 and the pending triggers. Classes
  // with data of their own append it. Map files carry no abilities.
  virtual void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save);

  // Each answers true in the classes of its kind only.
  virtual bool IsRegeneration() const { return false; }
  virtual bool IsSalvoSpells() const { return false; }
  virtual bool IsKillResult() const { return false; }
  virtual bool IsHateModifier() const { return false; }
  virtual bool IsDeathSummoning() const { return false; }
  virtual bool IsSalvoProjectiles() const { return false; }
  virtual bool IsEffectBonus() const { return false; }

  uint32_t GetType() const { return m_type; }
  const SGdEntityRef& GetOwnerRef() const { return m_ownerRef; }
  // The owner; abilities never outlive it (it destroys them), so it is kept
  // directly beside its reference and answers also while it is being loaded.
  CGdEntity* GetOwner() const { return m_owner; }

 private:
  CGdEntity* m_owner;
  SGdEntityRef m_ownerRef;
  uint32_t m_type;
};
