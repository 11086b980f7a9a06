#pragma once
// Marks an entity that may be attacked (aspect type 15) and counts the
// attackers that currently engage it.

#include <cstdint>

#include "gd/aspect/GdAspect.h"

class CGdAspectAttackable : public CGdAspect {
 public:
  static constexpr uint8_t kVersion = 1;

  explicit CGdAspectAttackable(CGdEntity* owner) : CGdAspect(owner, kGdAspectTypeAttackable) {}
  // Savegames: u8 version 1, then the u32 attacker count.
  CGdAspectAttackable(CGdEntity* owner, CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load);

  int Trigger(uint32_t /*reason*/) override { return 1; }
  void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) override;
  void WriteCrc(CBaseStreamOutput& out) override;
  void Dump(CBaseStreamTextOutput& out) override;

  virtual void AddAttackers(uint32_t n) { m_attackers += n; }
  // Never below none.
  virtual void RemoveAttackers(uint32_t n) { m_attackers = n > m_attackers ? 0 : m_attackers - n; }
  virtual uint32_t GetAttackers() const { return m_attackers; }

 private:
  uint32_t m_attackers = 0;
};
