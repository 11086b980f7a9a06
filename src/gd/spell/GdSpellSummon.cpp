/*
 * Brings figures onto the field: some are newly made, some rise in place of a corpse, and a living
 * hero is moved to its avatar. The constructors do the whole job and call End last, whether or not
 * their checks passed. The corpse spells read what they need from the dead figure, let
 * GdRemoveCorpse delete it and build the new one at the returned position. New figures come from
 * MakeUnit and are given their level before ApplyUnitRecord. The two corpse helpers also serve the
 * soul exchange.
 */
#include "gd/spell/GdSpellSummon.h"

#include <memory>
#include <vector>

#include "base/DbgLogger.h"
#include "gd/GdPlugins.h"
#include "gd/aspect/GdAspectAttributesBase.h"
#include "gd/aspect/GdAspectHeroFigure.h"
#include "gd/command/GdCommands.h"
#include "gd/core/GdServices.h"
#include "gd/core/GdTriggerManager.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdFigureToolBox.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdPlayerBase.h"
#include "gd/job/GdJobChainIdle.h"
#include "gd/job/GdJobManager.h"
#include "gd/spell/GdSpellAmok.h"
#include "gd/spell/GdSpellAttackThis.h"
#include "gd/spell/GdSpellCreatePet.h"
#include "gd/spell/GdSpellRegister.h"
#include "gd/spell/GdSpellTargetCollector.h"
#include "gd/world/GdFreeSpot.h"
#include "gd/world/GdPathGrid.h"
#include "gd/world/GdWorld.h"
#include "res/ResMain.h"

namespace {
using C = EGdSpellClass;
constexpr uint32_t kAttackTypeSummoned = 3;
constexpr uint32_t kSummonFigureMask = 1u << kGdCategoryFigure;
constexpr uint8_t kAwakenPercent = 20;
const SGdPoint2 kSearch{0.0f, 10.0f};

// Null for an id without a record, which callers must test before they use it.
const CResUnitRTS* RTSUnit(uint32_t id) {
  const CResMain* data = CResMain::Instance();
  return data->UnitExistsRTS(id) ? &data->UnitGetRTS(id) : nullptr;
}

// The lower edge is inside and the upper one outside: on a map 256 m wide, x = 0 passes and x =
// 256 does not. Without a world every point is outside.
bool SummonInsideMap(const SGdPoint2& p) {
  CGdIdAdministration* registry = GetGdIdAdministration();
  const CGdWorld* world = registry ? registry->GetWorld() : nullptr;
  return world && p.x >= 0.0f && p.x < world->GetWorldSizeXMeter() && p.y >= 0.0f &&
         p.y < world->GetWorldSizeYMeter();
}

uint32_t SummonSectorAt(const SGdPoint2& p) {
  IGdPathGrid* grid = GetGdPathGrid();
  // The y of a map point is the z of the world, here and wherever the two kinds of position are
  // converted. Without a grid the sector is 0.
  return grid ? grid->GetSector(CGeoVector3(p.x, 0.0f, p.y)) : 0;
}

CGdFigure* MakeUnit(const CGeoVector3& at, uint32_t owner, const CResUnitBase* unit, uint8_t team) {
  SGdFigureCreateInfo info;
  info.x = at.x;
  info.y = at.y;
  info.z = at.z;
  info.owner = owner;
  info.unit = unit;
  info.task = CGdFigure::kTaskUnit;
  info.team = team;
  return CreateGdFigure(info);
}

CGdFigure* SummonAsFigure(CGdEntity* e) { return dynamic_cast<CGdFigure*>(e); }
}  // namespace

CGeoVector3 GdRemoveCorpse(CGdFigure* corpse) {
  // Copied out before the delete. Callers must likewise take level and unit id from the corpse
  // first, since their pointer dangles after this call.
  const CGeoVector3 at = corpse->GetPosition();
  // The jobs are aborted while the figure they belong to still exists.
  corpse->GetJobManager().AbortJobChains();
  delete corpse;
  return at;
}

CGdPlayerBase* GdOwnCorpsePlayer(const CGdFigure* caster, const CGdFigure* corpse) {
  if (!caster || !corpse) return nullptr;
  const uint32_t task = corpse->GetTask();
  // The range test relies on the order of the task constants, with the hero as lowest and the pet
  // as highest. Owner and race must both match the caster's.
  if (task < CGdFigure::kTaskHero || task > CGdFigure::kTaskPet || corpse->GetUnitKind() != CGdFigure::kUnitKindRTS ||
      corpse->GetOwner() != caster->GetOwner() || corpse->GetRace() != caster->GetRace() || !corpse->IsCorpse()) {
    return nullptr;
  }
  // May still be null if the owner has no player, so callers test the result.
  return GdGetPlayerById(caster->GetOwner());
}

// --- demonic assistance ---

CGdSpellDemonicAssistance::CGdSpellDemonicAssistance(uint32_t source, uint8_t team, float power,
                                                     const CGdTarget& target, uint32_t spellId)
    : CGdSpellSummonBase(source, team, spellId, power, target, true) {
  auto* caster = dynamic_cast<CGdEntityPositioned*>(GetSourceEntity());
  auto* victim = dynamic_cast<CGdEntityPositioned*>(GetSpellTarget().GetEntity());
  if (caster && victim) {
    const CGdFigure* flier = SummonAsFigure(victim);
    // A flying victim gets no summoned attacker: it shows the resist effect and is provoked
    // instead.
    if (flier && flier->IsFlying()) {
      ShowResistEffect(victim);
      ProvokeTarget(victim, false);
    } else if (const CResUnitRTS* unit = RTSUnit(GetParamCount(29))) {
      const SGdPoint2 at{victim->GetPosition().x, victim->GetPosition().z};
      SGdPoint2 spot;
      // The search starts at the victim's own position and uses the size class of the unit to be
      // placed. If no spot is found, the failure is logged and nothing is created.
      if (!FindFreeSpotForUnitType(at, SummonSectorAt(at), kSearch, unit->GetSizeClass(), 0.0f, false, spot, true)) {
        CDbgLogger::Instance()->LogFormatted(
            kLogInfo, "GD", "[%i] CGdSpellDemonicAssistance::SummonUnit: Couldn't find free pos to summon unit (Caster: %u)",
            static_cast<int>(GdCurrentStep()), GetSource());
      } else if (CGdFigure* summoned =
                     MakeUnit(CGeoVector3(spot.x, 0.0f, spot.y), caster->GetOwner(), unit, caster->GetTeam())) {
        summoned->SetLevel(caster->GetLevel());
        summoned->ApplyUnitRecord();
        summoned->SetFlags(summoned->GetFlags() | CGdFigure::kFlagUncounted);
        CGdTarget aim = GetSpellTarget();
        // The new figure is turned towards the target before it is given the order to attack.
        const SGdPoint2 point = aim.GetPosition(true);
        summoned->TurnTo(point.x, point.y);
        ShowHitEffect(summoned);
        AddToUnitCountLimit(*summoned);
        const uint32_t now = GdCurrentStep();
        // Both effects count from the same step: one binds the figure to its target until
        // kAttackSteps have passed, the other limits its life to kLifeSteps.
        GdCreateSpellAttackThisEffect(GetSource(), GetTeam(), GetSpellPower(), summoned->GetTarget(),
                                      now + kAttackSteps, kAttackTypeSummoned, GetSpellTarget());
        GdCreateSpellLimitLifetimeEffect(GetSource(), GetTeam(), GetSpellPower(), summoned->GetTarget(),
                                         now + kLifeSteps);
      }
    }
  }
  End();
}

// --- raising and resurrecting ---

CGdSpellRaiseDead::CGdSpellRaiseDead(uint32_t source, uint8_t team, float power, const CGdTarget& target,
                                     uint32_t spellId)
    : CGdSpellRaiseDead(source, team, power, target, spellId, false) {}

// Does the work for both public forms. With friendlyOnly the collector is given the caster to
// compare corpses with; otherwise it gets null.
CGdSpellRaiseDead::CGdSpellRaiseDead(uint32_t source, uint8_t team, float power, const CGdTarget& target,
                                     uint32_t spellId, bool friendlyOnly)
    : CGdSpellSummonBase(source, team, spellId, power, target, true) {
  CGdEntity* caster = GetSourceEntity();
  CGdTarget aim = GetSpellTarget();
  const SGdPoint2 centre = aim.GetPosition(true);
  const CResUnitRTS* unit = RTSUnit(GetParamCount(29));
  if (caster && SummonInsideMap(centre)) {
    // Parameter 30 times ten gives the steps: 12.5 becomes 125. The end is worked out once, so all
    // figures raised by one cast expire at the same step.
    const uint32_t end = GdCurrentStep() + GdParamToCount(static_cast<double>(GetParam(30)) * 10.0);
    CCollectorCorpse corpses(friendlyOnly ? caster : nullptr, friendlyOnly);
    std::vector<SGdSpellTarget> found;
    CGdSpellTargetCollector::SFilter filter;
    filter.skipAbility442 = true;
    // Parameter 10 is the search radius and parameter 17 the limit on the number of corpses.
    corpses.Collect(centre, GetParam(10), GetParamCount(17), found, kSummonFigureMask, 0, filter);
    const uint16_t highest = static_cast<uint16_t>(GetParamCount(22));
    for (const SGdSpellTarget& t : found) {
      auto* corpse = SummonAsFigure(t.entity);
      if (!corpse) continue;
      // The raised figure keeps the corpse's level up to the limit in parameter 22: with a limit
      // of 10, level 14 becomes 10 and level 7 stays 7.
      const uint16_t level = corpse->GetLevel() > highest ? highest : corpse->GetLevel();
      const CGeoVector3 at = GdRemoveCorpse(corpse);
      // Made with owner 0 and handed over by SetOwner only after the flags are set, so it is
      // already marked as uncounted when it gets its owner.
      CGdFigure* raised = unit ? MakeUnit(at, 0, unit, caster->GetTeam()) : nullptr;
      if (!raised) continue;
      raised->SetLevel(level);
      raised->ApplyUnitRecord();
      raised->SetFlags(raised->GetFlags() | CGdFigure::kFlagUncounted | CGdFigure::kFlagSummoned);
      raised->SetOwner(caster->GetOwner(), caster->GetTeam());
      ShowHitEffect(raised);
      GdCreateSpellLimitLifetimeEffect(GetSource(), GetTeam(), GetSpellPower(), raised->GetTarget(), end);
    }
  }
  End();
}

// --- awakening ---

CGdSpellAwaken::CGdSpellAwaken(uint32_t source, uint8_t team, float power, const CGdTarget& target,
                               uint32_t spellId)
    : CGdSpellSummonBase(source, team, spellId, power, target, true) {
  auto* caster = SummonAsFigure(GetSourceEntity());
  auto* corpse = SummonAsFigure(GetTargetEntity());
  CGdPlayerBase* player = GdOwnCorpsePlayer(caster, corpse);
  // The same type of unit returns, so the id is read while the corpse still exists. A non-null
  // player implies that caster and corpse are non-null too.
  const CResUnitRTS* unit = player ? RTSUnit(corpse->GetUnitId()) : nullptr;
  // Room is checked before the corpse is removed, so a player at the limit keeps the corpse. This
  // unit is not flagged as uncounted, unlike the raised ones.
  if (unit && player->HasWarriorRoom(static_cast<uint8_t>(unit->GetUnitSlots()))) {
    const uint16_t level = player->GetUnitLevel();
    const CGeoVector3 at = GdRemoveCorpse(corpse);
    if (CGdFigure* awoken = MakeUnit(at, player->GetId(), unit, player->GetTeam())) {
      awoken->SetLevel(level);
      awoken->ApplyUnitRecord();
      // Health and mana start at 20 percent: a unit with 500 health wakes with 100. A missing
      // aspect is skipped.
      for (uint16_t type : {kGdAspectTypeHealth, kGdAspectTypeMana}) {
        if (auto* a = static_cast<CGdAspectAttributesBase*>(awoken->GetAspect(type))) {
          a->SetCurrentPercent(kAwakenPercent);
        }
      }
      ShowHitEffect(awoken);
    }
  }
  End();
}

// --- party resurrection ---

namespace {
// Builds a target that names the caster itself, so the party resurrection rests on its caster and
// not on the dead figure.
CGdTarget CasterRef(uint32_t source) {
  CGdTarget t;
  t.ref.Set(kGdCategoryFigure, 0, source);
  return t;
}
}  // namespace

CGdSpellResurrectionParty::CGdSpellResurrectionParty(uint32_t source, uint8_t team, float power,
                                                     const CGdTarget& target, uint32_t /*spellId*/)
    : CGdSpellSummonBase(source, team, kSpellId, power, CasterRef(source), true) {
  CGdIdAdministration* registry = GetGdIdAdministration();
  // Uses the constructor's argument, because the spell's own target is the caster here.
  auto* dead = SummonAsFigure(registry ? registry->GetEntity(target.ref.id) : nullptr);
  CGdPlayerBase* player = dead ? GdGetPlayerById(dead->GetOwner()) : nullptr;
  if (dead && (dead->GetFlags() & CGdFigure::kFlagDead) && player) {
    const SGdPoint2 at{dead->GetPosition().x, dead->GetPosition().z};
    if (dead->GetTask() == CGdFigure::kTaskAvatar) {
      // The player object does the respawning, at the place where the figure died. A dead figure
      // that is neither avatar nor hero is left alone.
      player->SpawnAvatar(at, 1, 1);
    } else if (const auto* hero = static_cast<const CGdAspectHeroFigure*>(dead->GetAspect(kGdAspectTypeHeroFigure))) {
      player->SpawnHero(at, hero->GetHeroPosition(), 1, 1);
    }
  }
  End();
}

// --- hero summons ---

CGdSpellSummonHero::CGdSpellSummonHero(uint32_t source, uint8_t team, float power, const CGdTarget& target,
                                       uint32_t /*spellId*/)
    : CGdSpellSummonBase(source, team, kSpellId, power, target, true) {
  auto* avatar = SummonAsFigure(GetSourceEntity());
  auto* hero = SummonAsFigure(GetTargetEntity());
  // Non-zero from the command's check means that the summons may go ahead.
  if (avatar && hero && CGdCommands::CheckCmdSummonHeroes(GetSource(), hero->GetId(), 0) != 0) {
    const SGdPoint2 at{avatar->GetPosition().x, avatar->GetPosition().z};
    const CResMain* data = CResMain::Instance();
    const CResUnitBase* record = nullptr;
    // RTS units and NPCs keep their records in separate tables. The record is needed only for its
    // size class; without one the hero stays where it is.
    if (hero->GetUnitKind() == CGdFigure::kUnitKindRTS && data->UnitExistsRTS(hero->GetUnitId())) {
      record = &data->UnitGetRTS(hero->GetUnitId());
    } else if (hero->GetUnitKind() == CGdFigure::kUnitKindNPC && data->UnitExistsNPC(hero->GetUnitId())) {
      record = &data->UnitGetNPC(hero->GetUnitId());
    }
    SGdPoint2 spot;
    if (record && FindFreeSpotForUnitType(at, SummonSectorAt(at), kSearch, record->GetSizeClass(), 0.0f, hero->IsFlying(),
                                          spot, true)) {
      // Reached only once a spot is known, so a failed search leaves the hero undisturbed. Its
      // summon spells, activity and jobs are cleared before the move, so nothing begun at the old
      // place carries on at the new one.
      CGdFigureToolBox::EndSummonSpells(*hero);
      ResetFigureActivity(*hero, 0);
      hero->GetJobManager().SetNextJobChain(std::make_unique<CGdJobChainIdle>(hero), false);
      hero->SetPosition(CGeoVector3(spot.x, 0.0f, spot.y));
    }
  }
  End();
}

void GdRegisterSummonSpells(CGdSpellFactory::Table& table) {
  // The constructors above finish their work at once, which leaves no running spell to store in a
  // savegame.
  GdSpellRegisterUnsaved<CGdSpellDemonicAssistance>(table, C::DemonicAssistance);
  GdSpellRegisterUnsaved<CGdSpellRaiseDead>(table, C::RaiseDead);
  GdSpellRegisterUnsaved<CGdSpellResurrect>(table, C::Resurrect);
  GdSpellRegisterUnsaved<CGdSpellAwaken>(table, C::Awaken);
  GdSpellRegisterUnsaved<CGdSpellResurrectionParty>(table, C::ResurrectionParty);
  GdSpellRegisterUnsaved<CGdSpellSummonHero>(table, C::SummonHero);
}
