#pragma once
// Spells that strike or heal everything qualifying around a point once,
// inside their constructor, and end there: the area heal, pain, shock and
// life tap, the divine bolt, the thunder flash, benefaction, extinction and
// the earthquake. They schedule nothing and never reach a savegame, so one
// class serves them all, told apart by their spell class.

#include <cstdint>
#include <vector>

#include "gd/spell/GdSpellBase.h"
#include "gd/spell/GdSpellFactory.h"

struct SGdPoint2;
struct SGdSpellTarget;

class CGdSpellArea : public CGdSpellBase {
 public:
  CGdSpellArea(EGdSpellClass cls, uint32_t source, uint8_t team, float power, const CGdTarget& target,
               uint32_t spellId);
  int Trigger(uint32_t /*reason*/) override { return 1; }

  // The heal share of one target of the area heal (0 until computed).

 private:
  // Heal, pain, shock, life tap and divine bolt: one total split among the
  // victims, capped per victim.
  void Split(EGdSpellClass cls);
  void ThunderFlash();
  void Benefaction();
  void Extinct();
  void ShakingEarth();
  void LifeTapDrain(const std::vector<SGdSpellTarget>& victims, float share);

  float m_amountPerTarget = 0.0f;
};

// Whether a ground point lies on the map of the running game.
bool GdIsInsideMap(const SGdPoint2& point);

void GdRegisterAreaSpells(CGdSpellFactory::Table& table);

// The divine bolt a thunderstrike calls down on its victim, registered.
CGdEntity* GdCreateSpellDivineBolt(uint32_t source, uint8_t team, float power, const CGdTarget& target,
                                   uint32_t spellId);
