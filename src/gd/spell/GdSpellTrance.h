#pragma once
// Spells that put their bearer into a state that damage or action breaks:
// hypnosis freezes a hostile figure until it is hurt or the time runs out,
// the peace effect freezes a figure and takes all damage from it until a
// given step, invisibility hides a figure until it strikes or is struck by
// certain attackers.

#include <cstdint>

#include "gd/spell/GdSpellBase.h"
#include "gd/spell/GdSpellFactory.h"

class CGdSpellTrance : public CGdSpellBase {
 public:
  CGdSpellTrance(EGdSpellClass cls, uint32_t source, uint8_t team, float power, const CGdTarget& target,
                 uint32_t spellId, uint32_t endStep = 0);
  CGdSpellTrance(EGdSpellClass cls, CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load,
                 uint32_t spellId);
  ~CGdSpellTrance() override;

  int Trigger(uint32_t reason) override;
  void End() override;
  void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) override;
  void DumpDesync(CBaseStreamTextOutput& out) override;
  void OnTargetTakesDamage(CGdEntityPositioned* attacker, uint32_t attackKind, SGdDamageList& damage) override;
  void OnTargetDealsDamage(CGdEntityPositioned* victim, uint32_t attackKind, SGdDamageList& damage) override;
  bool IsForcedBehaviour() const override { return m_cls == EGdSpellClass::PeaceEffect; }

  const char* GetClassName() const { return GdSpellClassName(m_cls); }

 private:
  void StartHypnosis();
  void StartPeace(uint32_t endStep);
  void StartInvisible();
  CGdEntity* LiveTarget() const;

  EGdSpellClass m_cls;
};

// The peace effect on a figure until the end step, registered.
CGdEntity* GdCreateSpellPeaceEffect(uint32_t source, uint8_t team, float power, const CGdTarget& target,
                                    uint32_t endStep);
// The hypnosis under the id of the area hypnosis that hands it out, registered.
CGdEntity* GdCreateSpellHypnotize(uint32_t source, uint8_t team, float power, const CGdTarget& target,
                                  uint32_t spellId);

void GdRegisterTranceSpells(CGdSpellFactory::Table& table);
