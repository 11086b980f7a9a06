/*
 * Replaces a fallen unit with a fresh one in a single pass through the constructor.
 * GdOwnCorpsePlayer decides whether caster and corpse qualify, GdRemoveCorpse clears the place,
 * and the figure made there gets flags, level, unit record and owner before the decay spell is
 * cast on it. The spell ends on every path, so it is registered as unsaved.
 */
#include "gd/spell/GdSpellSoulExchange.h"

#include "base/GeoVector3.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdPlayerBase.h"
#include "gd/spell/GdSpellRegister.h"
#include "gd/spell/GdSpellSummon.h"
#include "res/ResMain.h"

CGdSpellSoulExchange::CGdSpellSoulExchange(uint32_t source, uint8_t team, float power, const CGdTarget& target,
                                           uint32_t spellId)
    : CGdSpellBase(source, team, spellId, power, target, true) {
  auto* caster = dynamic_cast<CGdFigure*>(GetSourceEntity());
  auto* corpse = dynamic_cast<CGdFigure*>(GetTargetEntity());
  if (CGdPlayerBase* player = GdOwnCorpsePlayer(caster, corpse)) {
    // The level comes from the player; the corpse's own level plays no part.
    const uint16_t level = player->GetUnitLevel();
    // This deletes the corpse, so only the returned position may be used from here on.
    const CGeoVector3 at = GdRemoveCorpse(corpse);
    const CResMain* data = CResMain::Instance();
    const uint32_t unitId = GetParamCount(29);
    SGdFigureCreateInfo info;
    info.x = at.x;
    info.y = at.y;
    info.z = at.z;
    info.unit = data->UnitExistsRTS(unitId) ? &data->UnitGetRTS(unitId) : nullptr;
    info.task = CGdFigure::kTaskUnit;
    info.team = player->GetTeam();
    if (CGdFigure* unit = info.unit ? CreateGdFigure(info) : nullptr) {
      unit->SetFlags(unit->GetFlags() | CGdFigure::kFlagUncounted | CGdFigure::kFlagSummoned);
      unit->SetLevel(level);
      unit->ApplyUnitRecord();
      unit->SetOwner(player->GetId(), 0);
      ShowHitEffect(unit);
      // Without a source the decay hurts with no attacker: no hate, no
      // kill credit.
      GdCreateSpellById(0, 0, GetSpellPower(), GetParamCount(19), unit->GetTarget());
    }
  }
  End();
}

void GdRegisterSoulExchangeSpell(CGdSpellFactory::Table& table) {
  GdSpellRegisterUnsaved<CGdSpellSoulExchange>(table, EGdSpellClass::SoulExchange);
}
