#pragma once
// Spells that bring figures onto the field within their constructor and end
// there: the demonic assistance summons a short-lived unit that attacks the
// target; raising the dead and resurrecting turn corpses around a point into
// units of the caster's side for a while; the awakening turns a corpse of
// one's own into a fresh unit; the party resurrection re-creates a dead hero
// or avatar; the hero summons calls a living hero to the avatar. What lasts
// is carried by other spells on the figures they make.

#include <cstdint>

#include "gd/spell/GdSpellBase.h"
#include "gd/spell/GdSpellFactory.h"

class CGdFigure;
class CGdPlayerBase;
class CGeoVector3;

class CGdSpellSummonBase : public CGdSpellBase {
 public:
  int Trigger(uint32_t /*reason*/) override { return 1; }

 protected:
  using CGdSpellBase::CGdSpellBase;
};

class CGdSpellDemonicAssistance : public CGdSpellSummonBase {
 public:
  static constexpr uint32_t kAttackSteps = 2000;
  static constexpr uint32_t kLifeSteps = 600;
  CGdSpellDemonicAssistance(uint32_t source, uint8_t team, float power, const CGdTarget& target, uint32_t spellId);
};

// Raising the dead and resurrecting differ only in the corpses they take.
class CGdSpellRaiseDead : public CGdSpellSummonBase {
 public:
  CGdSpellRaiseDead(uint32_t source, uint8_t team, float power, const CGdTarget& target, uint32_t spellId);

 protected:
  CGdSpellRaiseDead(uint32_t source, uint8_t team, float power, const CGdTarget& target, uint32_t spellId,
                    bool friendlyOnly);
};

class CGdSpellResurrect : public CGdSpellRaiseDead {
 public:
  CGdSpellResurrect(uint32_t source, uint8_t team, float power, const CGdTarget& target, uint32_t spellId)
      : CGdSpellRaiseDead(source, team, power, target, spellId, true) {}
};

class CGdSpellAwaken : public CGdSpellSummonBase {
 public:
  CGdSpellAwaken(uint32_t source, uint8_t team, float power, const CGdTarget& target, uint32_t spellId);
};

// Shown and kept as spell 38 whatever id was cast; takes no goods.
class CGdSpellResurrectionParty : public CGdSpellSummonBase {
 public:
  static constexpr uint32_t kSpellId = 38;
  CGdSpellResurrectionParty(uint32_t source, uint8_t team, float power, const CGdTarget& target, uint32_t spellId);
};

class CGdSpellSummonHero : public CGdSpellSummonBase {
 public:
  static constexpr uint32_t kSpellId = 76;
  CGdSpellSummonHero(uint32_t source, uint8_t team, float power, const CGdTarget& target, uint32_t spellId);
};

// The caster's player when the corpse is one of its own that may stand up
// again: the corpse of an RTS unit of Task 2 to 5, of the caster's player
// and race; null otherwise.
CGdPlayerBase* GdOwnCorpsePlayer(const CGdFigure* caster, const CGdFigure* corpse);
// Aborts the corpse's chains and deletes it at once; answers where it lay.
CGeoVector3 GdRemoveCorpse(CGdFigure* corpse);

void GdRegisterSummonSpells(CGdSpellFactory::Table& table);
