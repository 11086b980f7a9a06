#pragma once
// Test kit of the spell tests: a probe spell on the real spell base, and
// figures of the test game data placed for spell and ranged fights.

#include <cstdint>

#include "base/BaseStream.h"
#include "gd/core/GdPoint2.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdTeamManager.h"
#include "gd/spell/GdSpellBase.h"
#include "res/ResMain.h"
#include "content/GdTestEntities.h"

// A spell of the real base that does nothing of its own; it saves one u32.
// With kEndAtOnce it schedules a trigger and ends inside its constructor.
class CTestProbeSpell : public CGdSpellBase {
 public:
  static constexpr uint32_t kEndAtOnce = 1;
  CTestProbeSpell(uint32_t source, uint8_t team, uint32_t spellId, float power, const CGdTarget& target,
                  uint32_t mode = 0)
      : CGdSpellBase(source, team, spellId, power, target, true) {
    if (mode == kEndAtOnce) {
      ScheduleTrigger(5, 1);
      End();
    }
  }
  CTestProbeSpell(CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load, uint32_t spellId)
      : CGdSpellBase(in, mode, load, spellId) {
    if (mode == kGdModeSavegame) value = StreamRead<uint32_t>(in);
  }
  void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) override {
    CGdSpellBase::Save(out, mode, save);
    if (mode == kGdModeSavegame) StreamWrite<uint32_t>(out, value);
  }
  int Trigger(uint32_t /*reason*/) override { return 1; }
  uint32_t value = 0x5EED;
};

// A figure of the unit at the ground point (x, z), of the owner (0: none).
inline CGdFigure* GdTestSpellFigure(uint32_t unit, uint32_t owner, SGdPoint2 at, uint8_t team = 255) {
  SGdFigureCreateInfo info;
  info.x = at.x;
  info.z = at.y;
  info.owner = owner;
  info.team = team;
  info.task = CGdFigure::kTaskUnit;
  const CResMain& data = *CResMain::Instance();
  info.unit = data.UnitExistsRTS(unit) ? static_cast<const CResUnitBase*>(&data.UnitGetRTS(unit))
                                       : static_cast<const CResUnitBase*>(&data.UnitGetNPC(unit));
  return CreateGdFigure(info);
}

// Two sides for spell fights: teams 4 and 5, each allied to itself and
// hostile to the other.
inline constexpr uint8_t kGdTestWest = 4;
inline constexpr uint8_t kGdTestEast = 5;
inline void GdTestSpellTeams(CGdTeamManager& teams) {
  teams.AddTeam("tm_West", {kGdTestWest, 44, 0});
  teams.AddTeam("tm_East", {kGdTestEast, 45, 0});
  for (uint8_t a : {kGdTestWest, kGdTestEast}) {
    for (uint8_t b : {kGdTestWest, kGdTestEast}) {
      teams.SetRelation(a, b, a == b ? kGdRelationAllied : kGdRelationHostile);
    }
  }
}
