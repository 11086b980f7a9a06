#pragma once
// The spells that keep summoned figures in bounds. The pet spell makes a pet
// for its bearer and watches it for the pet's whole life: it ends when the
// pet dies or goes, and kills a living pet when it ends itself. A pet either
// assists (for a limited time, with a spell of its own, unattackable) or is
// bound to its master's mana, part of which it holds back while it lives. The
// unit-count limit counts how many units one summoning spell of a caster may
// still make and blocks the spell while none is left; the lifetime limit
// kills its bearer when its step comes.

#include <cstdint>
#include <vector>

#include "gd/entity/GdFigureListener.h"
#include "gd/spell/GdSpellBase.h"
#include "gd/spell/GdSpellFactory.h"

class CGdFigure;

class CGdSpellCreatePet : public CGdSpellBase {
 public:
  static constexpr uint8_t kVersion = 2;
  static constexpr uint8_t kPetFlagAssist = 0x2;

  CGdSpellCreatePet(uint32_t source, uint8_t team, float power, const CGdTarget& master, uint32_t spellId);
  // After the spell record, in savegames: u8 version 2 (u32 Pet, u32
  // PetAssist, u32 Listening, f32 the mana held back) or 1 (without the
  // mana, which is then the start's amount at the caster's level when the
  // spell ends); the listener part follows as a link sink.
  CGdSpellCreatePet(CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load, uint32_t spellId);
  ~CGdSpellCreatePet() override;

  int Trigger(uint32_t /*reason*/) override { return 1; }
  void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) override;
  void ComputeChecksum(CBaseStreamOutput& out) override;
  void DumpDesync(CBaseStreamTextOutput& out) override;
  // Kills a living pet and releases the mana held back, while the game runs.
  void End() override;
  uint32_t GetSummonedPet() const override { return m_petAssist; }
  bool IsSummonPending() const override { return m_petAssist == 0; }

  uint32_t GetPet() const { return m_pet; }
  float GetHeldMana() const { return m_held; }

 private:
  struct SFigurePart : CGdFigureListener {
    CGdSpellCreatePet* spell = nullptr;
    void OnFigureDestroyed(CGdFigure* /*figure*/) override { spell->End(); }
    void OnFigureDied(CGdFigure* /*figure*/, uint32_t /*kind*/) override { spell->End(); }
  };
  // The mana a mana-bound pet holds back: p3 at the sub-index of the
  // caster's level x 0.8 + 0.5.
  float StartAmount() const;

  uint32_t m_pet = 0;
  uint32_t m_petAssist = 0;
  uint32_t m_listening = 0;
  float m_held = 0.0f;
  bool m_heldKnown = true;
  SFigurePart m_figurePart;
};

class CGdSpellLimitUnitCountEffect : public CGdSpellBase {
 public:
  static constexpr uint32_t kSpellId = 173;
  static constexpr uint8_t kVersion = 1;

  // A limit of `count` + 1 units of the tracked spell on the caster; ends at
  // once without a live bearer.
  CGdSpellLimitUnitCountEffect(uint32_t source, uint8_t team, float power, const CGdTarget& caster, uint32_t count,
                               uint32_t trackedSpell);
  // After the spell record, in savegames: u8 version 1, u32 TrackedSpell,
  // u32 PossibleUnits, u32 n and n ids (bounded by the bytes left); the
  // listener part follows as a link sink.
  CGdSpellLimitUnitCountEffect(CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load,
                               uint32_t spellId);
  ~CGdSpellLimitUnitCountEffect() override;

  int Trigger(uint32_t /*reason*/) override { return 1; }
  void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) override;
  void ComputeChecksum(CBaseStreamOutput& out) override;
  void DumpDesync(CBaseStreamTextOutput& out) override;
  void End() override;

  void AddUnit(CGdFigure& unit);
  uint32_t GetTrackedSpell() const { return m_trackedSpell; }
  uint32_t GetPossibleUnits() const { return m_possibleUnits; }
  const std::vector<uint32_t>& GetTrackedFigures() const { return m_tracked; }
  // Blocks or frees the tracked spell in the bearer's spell memory.
  void UpdateBlock();

 private:
  struct SFigurePart : CGdFigureListener {
    CGdSpellLimitUnitCountEffect* spell = nullptr;
    void OnFigureDestroyed(CGdFigure* figure) override { spell->UnitGone(*figure); }
    void OnFigureDied(CGdFigure* figure, uint32_t /*kind*/) override { spell->UnitGone(*figure); }
  };
  void UnitGone(CGdFigure& figure);
  void ReleaseUnits();

  uint32_t m_trackedSpell = 0;
  uint32_t m_possibleUnits = 0;
  std::vector<uint32_t> m_tracked;
  SFigurePart m_figurePart;
};

// Kills its bearer when the end step comes (64000 of damage from the
// caster); the bearer's death ends the spell.
class CGdSpellLimitLifetimeEffect : public CGdSpellBase {
 public:
  static constexpr uint32_t kSpellId = 110;
  static constexpr uint32_t kTrigger = 53;
  CGdSpellLimitLifetimeEffect(uint32_t source, uint8_t team, float power, const CGdTarget& target, uint32_t endStep);
  CGdSpellLimitLifetimeEffect(CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load,
                              uint32_t spellId)
      : CGdSpellBase(in, mode, load, spellId) {}
  int Trigger(uint32_t reason) override;
};

// Makes and registers the limit (null without a running registry).
CGdSpellLimitUnitCountEffect* GdCreateSpellLimitUnitCountEffect(uint32_t source, uint8_t team, float power,
                                                                const CGdTarget& caster, uint32_t count,
                                                                uint32_t trackedSpell);
// Makes and registers the lifetime limit.
CGdSpellLimitLifetimeEffect* GdCreateSpellLimitLifetimeEffect(uint32_t source, uint8_t team, float power,
                                                              const CGdTarget& target, uint32_t endStep);

void GdRegisterPetSpells(CGdSpellFactory::Table& table);
