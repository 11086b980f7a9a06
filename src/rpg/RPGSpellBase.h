#pragma once
// Numbered spell slots of a campaign figure: the spell book (the spells it
// knows) and the spell memory (its quick slots, with the step from which each
// slot's spell may be cast again).

#include <cstdint>
#include <map>

class CBaseChecksum32;
class CBaseStreamInput;
class CBaseStreamOutput;
class CBaseStreamTextOutput;

class CRPGSpellBase {
 public:
  using Slots = std::map<uint16_t, uint32_t>;  // slot -> spell id
  static constexpr uint16_t kNoSlot = 0xFFFF;

  virtual ~CRPGSpellBase() = default;

  // Puts the spell into the first free slot and answers it; kNoSlot (and no
  // change) when no slot is free.
  virtual uint16_t AddSpell(uint32_t spellId);
  // The spell that was in the slot (the slot erased), 0 when it was absent.
  virtual uint32_t RemoveSlot(uint16_t slot);
  // Erases the first slot holding the spell; false when none does.
  virtual bool RemoveSpell(uint32_t spellId);
  virtual void Dump(CBaseStreamTextOutput& out) const = 0;
  // 0 without spells, else the first gap, else the highest slot + 1;
  // kNoSlot when every number is taken.
  virtual uint16_t FindFreeSlot() const;
  virtual void WriteCrc(CBaseChecksum32& crc) const;
  virtual uint32_t GetSpell(uint16_t slot) const;
  // Copies of the slots s with first <= s < first + count.
  virtual Slots GetSlots(uint16_t first, uint16_t count) const;
  // Throws std::runtime_error on an unknown version.
  virtual void Load(CBaseStreamInput& in);
  virtual void Save(CBaseStreamOutput& out) const;
  // Inserts or overwrites; a spell id of 0 is stored too.
  virtual void SetSlot(uint16_t slot, uint32_t spellId);

  uint16_t FindSpellSlot(uint32_t spellId) const;
  bool HasSpell(uint32_t spellId) const { return FindSpellSlot(spellId) != kNoSlot; }
  const Slots& GetSpells() const { return m_spells; }

 protected:
  // The block "# CRPGSpellBase #" with the crc of the most derived record.
  void DumpSlots(CBaseStreamTextOutput& out, uint32_t crc) const;

 private:
  Slots m_spells;
};

class CRPGSpellBook : public CRPGSpellBase {
 public:
  void Dump(CBaseStreamTextOutput& out) const override;
};

class CRPGSpellMemory : public CRPGSpellBase {
 public:
  using RecastSteps = std::map<uint16_t, uint32_t>;  // slot -> step

  // Spells enter the memory only through SetSlot: refused, no change.
  uint16_t AddSpell(uint32_t spellId) override;
  void Dump(CBaseStreamTextOutput& out) const override;
  void WriteCrc(CBaseChecksum32& crc) const override;
  void Load(CBaseStreamInput& in) override;
  void Save(CBaseStreamOutput& out) const override;

  // Of the first slot holding the spell; 0 when none holds it or its slot has no entry.
  uint32_t GetRecastStep(uint32_t spellId) const;
  // Nothing when no slot holds the spell.
  void SetRecastStep(uint32_t spellId, uint32_t step);
  // Every entry becomes 0; none is removed.
  void ResetRecastSteps();
  // Spell id -> recast step (0 without entry), the first slot of a spell deciding.
  std::map<uint32_t, uint32_t> GetSpellRecastSteps() const;
  const RecastSteps& GetRecastSteps() const { return m_recastSteps; }

 private:
  // Entries stay when their slot is cleared or overwritten: a spell set into
  // the slot later inherits the step.
  RecastSteps m_recastSteps;
};
