/*
 * Casts spells that do their whole work in the constructor, and builds spells that stay on a
 * bearer for a while. Launchers and the teleport call End before their constructor returns, so the
 * factory hands out an object that has already finished. Markers show an effect, schedule a single
 * trigger and end when it comes. The salvo effect schedules nothing here and raises damage when it
 * is asked through ModifyAttacks. The registration function at the bottom ties the spell classes
 * to creators and loaders, while the silence and salvo effects are built by free functions that
 * also register them.
 */
#include "gd/spell/GdSpellLaunch.h"

#include <memory>
#include <vector>

#include "gd/core/GdServices.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdFigureAttackManager.h"
#include "res/GtAttack.h"
#include "gd/entity/GdFigureToolBox.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdPlayerBase.h"
#include "gd/entity/GdTerrain.h"
#include "gd/job/GdJobChainIdle.h"
#include "gd/job/GdJobManager.h"
#include "gd/spell/GdProjectile.h"
#include "gd/spell/GdSpellTargetCollector.h"
#include "gd/world/GdFreeSpot.h"
#include "gd/world/GdPathGrid.h"
#include "gd/world/GdWorld.h"

namespace {
using C = EGdSpellClass;
constexpr float kLaunchSpeed = 12.0f;
// These reasons label the one trigger a marker schedules. CGdSpellMarker::Trigger ignores the
// value, so all three lead to the same end.
constexpr uint32_t kTriggerSilence = 49;
constexpr uint32_t kTriggerPenetrate = 48;
constexpr uint32_t kTriggerDodge = 77;

bool ShowsCast(C cls) { return cls != C::FireBall && cls != C::Projectile; }

// A ground point's y is the world's z, hence the reordering. Without a path grid the sector is 0.
uint32_t SectorAt(const SGdPoint2& p) {
  const IGdPathGrid* grid = GetGdPathGrid();
  return grid ? grid->GetSector(CGeoVector3{p.x, 0.0f, p.y}) : 0;
}

// The reset comes before the idle chain is set, so the figure starts idling from a cleared
// activity. The teleport passes full for the caster and not for the friends it brings.
void GiveIdleChain(CGdFigure& figure, bool full) {
  ResetFigureActivity(figure, full ? 1 : 0);
  figure.GetJobManager().SetNextJobChain(std::make_unique<CGdJobChainIdle>(&figure), false);
}

SGdPoint2 GroundOf(const CGdEntityPositioned& e) { return {e.GetWorldPosition().x, e.GetWorldPosition().z}; }
}  // namespace

CGdSpellLauncher::CGdSpellLauncher(EGdSpellClass cls, uint32_t source, uint8_t team, float power,
                                   const CGdTarget& target, uint32_t spellId, uint32_t kind)
    : CGdSpellBase(source, team, spellId, power, target, ShowsCast(cls)) {
  CGdIdAdministration* registry = GetGdIdAdministration();
  CGdEntity* entity = registry ? registry->GetEntityByRef(target.ref) : nullptr;
  const uint32_t c = target.ref.category;
  bool launch;
  // Fire balls and projectile spells may be aimed at bare ground, where entity may be null. The
  // other launchers need an attackable entity.
  if (cls == C::FireBall || cls == C::Projectile) {
    launch = c == kGdCategoryWorld ||
             ((c == kGdCategoryFigure || c == kGdCategoryBuilding) && entity && entity->IsAttackable());
  } else {
    launch = c != kGdCategoryWorld && entity && entity->IsAttackable();
  }
  if (launch) {
    switch (cls) {
      case C::FireBall: {
        // The category test must come first: it makes the cast valid, and launch already
        // guarantees that a figure target has an entity.
        const bool flying = c == kGdCategoryFigure && static_cast<CGdFigure*>(entity)->IsFlying();
        GdLaunchSpellProjectile(spellId == 145 ? kGdProjectileFireBallLobbed : kGdProjectileFireBall, source, team,
                                target, kLaunchSpeed, spellId, power, spellId == 182 ? 3 : 0, flying ? 1 : 0);
        break;
      }
      case C::IceComet:
        GdLaunchSpellProjectile(kGdProjectileIceComet, source, team, target, kLaunchSpeed, spellId, power,
                                spellId == 190 ? 3 : 0, 0);
        break;
      case C::UncoverShadow:
        GdLaunchSpellProjectile(kGdProjectileUncoverShadow, source, team, target, kLaunchSpeed, spellId, power, 0, 0);
        break;
      case C::Projectile:
        // Kinds 5 and 6 are used directly as the projectile type, while 7, 11 and 10 are mapped to
        // one. With any other kind nothing is launched and the spell just ends.
        if (kind == 5 || kind == 6) {
          GdLaunchSpellProjectile(kind, source, team, target, kLaunchSpeed, spellId, power,
                                  kind == 5 && spellId == 192 ? 3 : 0, 0);
        } else if (kind == 7 || kind == 11) {
          GdLaunchSpellProjectile(kGdProjectileElemental, source, team, target, kLaunchSpeed, spellId, power, 0, 0);
        } else if (kind == 10) {
          GdLaunchSpellProjectile(kGdProjectileTowerArrow, source, team, target, kLaunchSpeed, spellId, power, 0, 0);
        }
        break;
      default:
        break;
    }
  }
  // Reached whether or not something was launched. The projectile has been given source, target,
  // spell id and power, so it does not need this object to stay active.
  End();
}

CGdSpellTeleport::CGdSpellTeleport(uint32_t source, uint8_t team, float power, const CGdTarget& target,
                                   uint32_t spellId)
    : CGdSpellBase(source, team, spellId, power, target, true) {
  auto* caster = dynamic_cast<CGdFigure*>(GetSourceEntity());
  if (caster) {
    CCollectorFriend friends(caster);
    std::vector<SGdSpellTarget> gathered;
    // The friends are gathered before the caster moves, because the circle is centred on where it
    // stands now. Collecting after the move would pick up figures at the destination instead.
    friends.Collect(GroundOf(*caster), GetParam(10), GetParamCount(17), gathered, 1u << kGdCategoryFigure);
    if (caster->IsAlive()) {
      CGdTarget aim = GetSpellTarget();
      const SGdPoint2 point = aim.GetPosition(true);
      CGdIdAdministration* registry = GetGdIdAdministration();
      const CGdWorld* world = registry ? registry->GetWorld() : nullptr;
      SGdPoint2 spot;
      // The tests run left to right, so the world is known to exist before its size is read, and
      // the spot search only sees points inside it. The upper edge is excluded: in a world 256
      // metres wide, x = 255.9 passes and 256 does not. spot is read only after a successful
      // search.
      if (world && point.x >= 0.0f && point.x < world->GetWorldSizeXMeter() && point.y >= 0.0f &&
          point.y < world->GetWorldSizeYMeter() &&
          FindFreeSpotForUnitType(point, SectorAt(point), {0.0f, 10.0f}, caster->GetSizeClass(), 0.0f,
                                  caster->IsFlying(), spot, false) != 0) {
        GiveIdleChain(*caster, true);
        caster->SetPosition({spot.x, GdTerrainHeightAt(spot.x, spot.y), spot.y});
        if (CGdPlayerBase* owner = GdGetPlayerById(caster->GetOwner())) owner->NotifyFigureTeleported(caster);
        CGdFigureToolBox::StopBlockedFollowers(*caster);
        CGdFigureToolBox::EndSummonSpells(*caster);
      }
      // Shown for a living caster even when no free spot was found and it stayed where it was.
      ShowHitEffect(caster);
    }
    for (const SGdSpellTarget& g : gathered) {
      auto* figure = dynamic_cast<CGdFigure*>(g.entity);
      if (!figure || figure->GetTask() == CGdFigure::kTaskAvatar || !figure->IsAlive()) continue;
      // Read after the caster's move, so friends land around its new place, or around the old one
      // if it could not move. Spots are searched one friend at a time, after the earlier friends
      // have been placed.
      const SGdPoint2 centre = GroundOf(*caster);
      SGdPoint2 spot;
      if (FindFreeSpotForUnitType(centre, SectorAt(centre), {0.0f, 10.0f}, figure->GetSizeClass(), 0.0f,
                                  figure->IsFlying(), spot, true) == 0) {
        continue;
      }
      // The search has succeeded by now. A friend without a free spot is skipped above and keeps
      // its position, its jobs and its summon spells.
      CGdFigureToolBox::EndSummonSpells(*figure);
      GiveIdleChain(*figure, false);
      figure->SetPosition({spot.x, GdTerrainHeightAt(spot.x, spot.y), spot.y});
      ShowHitEffect(figure);
    }
  }
  End();
}

CGdSpellMarker::CGdSpellMarker(EGdSpellClass cls, uint32_t source, uint8_t team, float power,
                               const CGdTarget& target, uint32_t spellId)
    : CGdSpellBase(source, team, spellId, power, target, true) {
  CGdIdAdministration* registry = GetGdIdAdministration();
  CGdEntity* entity = registry ? registry->GetEntityByRef(target.ref) : nullptr;
  if (!entity) {
    End();
    return;
  }
  // One step per 100 units of parameter 21: a value of 5000 gives 50 steps.
  const uint32_t steps = GdParamToCount(GetParam(21) / 100.0f);
  if (cls == C::Dodge) {
    ShowBuffEffect(entity);
    ScheduleTrigger(steps, kTriggerDodge);
  } else {
    ScheduleTrigger(steps, kTriggerPenetrate);
    ShowBuffEffect(entity);
  }
}

// The duration comes from the caller in steps, not from the spell's parameters as for penetration
// and dodging, and the spell id is fixed.
CGdSpellMarker::CGdSpellMarker(uint32_t source, uint8_t team, float power, const CGdTarget& target, uint32_t steps)
    : CGdSpellBase(source, team, kSpellSilenceEffect, power, target, true) {
  ShowBuffEffect(target.GetEntity());
  ScheduleTrigger(steps, kTriggerSilence);
}

// A marker schedules only one trigger, so its arrival always means that the time is over.
int CGdSpellMarker::Trigger(uint32_t /*reason*/) {
  End();
  return 1;
}

CGdEntity* GdCreateSpellSilenceEffect(uint32_t source, uint8_t team, float power, const CGdTarget& target,
                                      uint32_t steps) {
  CGdIdAdministration* registry = GetGdIdAdministration();
  if (!registry) return nullptr;
  auto* spell = new CGdSpellMarker(source, team, power, target, steps);
  // Registered here because this function bypasses the factory. The creators further down return
  // their spell unregistered.
  registry->RegisterEntity(spell);
  return spell;
}

CGdSpellSalvoEffect::CGdSpellSalvoEffect(uint32_t source, uint8_t team, float power, const CGdTarget& target,
                                         uint32_t spellId)
    : CGdSpellBase(source, team, spellId, power, target, true) {
  // Marks the figure's attacks as out of date, so that they are worked out again with this
  // modifier. A target that is not a figure is left alone.
  if (auto* figure = dynamic_cast<CGdFigure*>(GetTargetEntity())) figure->GetAttackManager().SetDirty();
}

// Raises both ends by the same amount, so the spread stays: with parameter 9 at 15, damage of 20
// to 30 becomes 35 to 45. Each damage entry of an attack gets the full bonus, so an attack with
// two entries gains it twice. The change is made in place and is not idempotent: a second pass
// over the same list adds it again.
void CGdSpellSalvoEffect::ModifyAttacks(std::vector<CGtAttack>& attacks) {
  const float more = GetParam(9);
  for (CGtAttack& attack : attacks) {
    if (attack.WeaponType != 3 && attack.WeaponType != 4 && attack.WeaponType != 10) continue;
    for (SGtAttackDamage& d : attack.Damage) {
      d.MinDamage += more;
      d.MaxDamage += more;
    }
  }
}

CGdEntity* GdCreateSpellSalvoEffect(uint32_t source, uint8_t team, float power, const CGdTarget& target,
                                    uint32_t spellId) {
  CGdIdAdministration* registry = GetGdIdAdministration();
  if (!registry) return nullptr;
  auto* spell = new CGdSpellSalvoEffect(source, team, power, target, spellId);
  registry->RegisterEntity(spell);
  return spell;
}

namespace {
// The spell class is a template argument because a creator's parameters do not include it. Each
// instance is a plain function that fits the table, and extra becomes the launcher's kind.
template <EGdSpellClass Cls>
CGdEntity* CreateLauncher(uint32_t source, uint8_t team, float power, const CGdTarget& target, uint32_t spellId,
                          uint32_t extra) {
  return new CGdSpellLauncher(Cls, source, team, power, target, spellId, extra);
}
template <EGdSpellClass Cls>
CGdEntity* CreateMarker(uint32_t source, uint8_t team, float power, const CGdTarget& target, uint32_t spellId,
                        uint32_t) {
  return new CGdSpellMarker(Cls, source, team, power, target, spellId);
}
// One loader serves penetration, dodging and silence, since the marker's record does not depend on
// which of them it was.
CGdEntity* LoadMarker(CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load, uint32_t spellId) {
  return new CGdSpellMarker(in, mode, load, spellId);
}
}  // namespace

void GdRegisterLaunchSpells(CGdSpellFactory::Table& table) {
  for (C cls : {C::FireBall, C::IceComet, C::Projectile, C::UncoverShadow}) {
    GdSpellCreator create = nullptr;
    switch (cls) {
      case C::FireBall:
        create = &CreateLauncher<C::FireBall>;
        break;
      case C::IceComet:
        create = &CreateLauncher<C::IceComet>;
        break;
      case C::Projectile:
        create = &CreateLauncher<C::Projectile>;
        break;
      // The default stands for UncoverShadow. A class added to the list above without its own case
      // would be created as that spell.
      default:
        create = &CreateLauncher<C::UncoverShadow>;
        break;
    }
    CGdSpellFactory::Register(table, cls, {create, nullptr});
  }
  // Like the launchers, the teleport has no loader: it ends within its constructor and leaves no
  // running spell to restore.
  CGdSpellFactory::Register(
      table, C::Teleport,
      {[](uint32_t source, uint8_t team, float power, const CGdTarget& target, uint32_t spellId, uint32_t)
           -> CGdEntity* { return new CGdSpellTeleport(source, team, power, target, spellId); },
       nullptr});
  CGdSpellFactory::Register(table, C::Penetrate, {&CreateMarker<C::Penetrate>, &LoadMarker});
  CGdSpellFactory::Register(table, C::Dodge, {&CreateMarker<C::Dodge>, &LoadMarker});
  // Silence, like the salvo effect below, has only a loader here. New ones come from their
  // GdCreate functions, so the factory needs an entry just to restore them.
  CGdSpellFactory::Register(table, C::SilenceEffect, {nullptr, &LoadMarker});
  CGdSpellFactory::Register(
      table, C::SalvoEffect,
      {nullptr, [](CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load, uint32_t spellId)
                    -> CGdEntity* { return new CGdSpellSalvoEffect(in, mode, load, spellId); }});
}
