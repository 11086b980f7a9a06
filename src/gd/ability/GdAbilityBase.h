#pragma once
// Base of the abilities of figures and buildings, identified by their
// game-data ability type. An ability enters itself into its owner when
// constructed and leaves it when destroyed; the owner deletes its abilities
// with itself. Only what the simulation core needs of them so far: the
// ability classes derive from it.

#include <cstdint>

#include "gd/core/GdTriggerBase.h"

class CBaseStreamInputSeekable;
class CBaseStreamOutput;
class CBaseStreamTextOutput;
class CGdEntity;
class CGdListenerLoadSaveSave;

class CGdAbilityBase : public CGdTriggerBase {
 public:
  static constexpr uint8_t kVersion = 1;

  // A new ability, entered into its owner (if any).
  CGdAbilityBase(CGdEntity* owner, uint32_t type);
  // A saved ability after its type: u8 version 1 and its pending triggers.
  // Another version throws std::runtime_error.
  CGdAbilityBase(CGdEntity* owner, CBaseStreamInputSeekable& in, uint32_t type);
  // Forgets its triggers and leaves its owner.
  ~CGdAbilityBase() override;

  // Savegames only: u16 type, u8 version, the pending triggers; the classes
  // append their own data.
  virtual void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save);
  virtual void WriteCrc(CBaseStreamOutput& out);
  virtual void Dump(CBaseStreamTextOutput& out);

  // Regeneration abilities answer true and add their fractions to the
  // health and mana regeneration factors.
  virtual bool IsRegeneration() const { return false; }
  virtual float GetHealthRegeneration() const { return 0.0f; }
  virtual float GetManaRegeneration() const { return 0.0f; }

  CGdEntity* GetOwner() const { return m_owner; }
  uint32_t GetAbilityType() const { return m_type; }

 private:
  CGdEntity* m_owner;
  uint32_t m_type;
};
