/*
 * Runs three spells that change whom figures fight, plus the marker that one of them leaves. The
 * amok tests its target in the constructor, marks it with an ability and schedules one trigger;
 * that trigger calls End, which takes the mark off and settles the hate lists. The taunt and the
 * evasion do their work while they are constructed and end there. What lasts beyond them are
 * separate effects: a forced attack per taunted figure, and a marker per figure touched by the
 * evasion.
 */
#include "gd/spell/GdSpellAmok.h"

#include <memory>
#include <vector>

#include "gd/ability/GdAbilityFactory.h"
#include "gd/aspect/GdAspectHate.h"
#include "gd/core/GdServices.h"
#include "gd/core/GtRandom.h"
#include "gd/entity/GdDamageList.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdFigureToolBox.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/job/GdJobChain.h"
#include "gd/job/GdJobChainIdle.h"
#include "gd/job/GdJobManager.h"
#include "gd/spell/GdSpellAttackThis.h"
#include "gd/spell/GdSpellRegister.h"
#include "gd/spell/GdSpellTargetCollector.h"
#include "gd/world/GdWorld.h"

namespace {
using C = EGdSpellClass;
// Held while an applied amok runs: the constructor creates it, End removes it, and a figure that
// already has it refuses a second amok.
constexpr uint32_t kAbilityTakenOver = 91;
constexpr uint32_t kAbilityImmune = 94;
// One bit per entity category. Limiting the searches to figures is what makes the static casts to
// CGdFigure below valid.
constexpr uint32_t kFigureMask = 1u << kGdCategoryFigure;

CGdAspectHate* Hate(CGdEntity* e) {
  return e ? static_cast<CGdAspectHate*>(e->GetAspect(kGdAspectTypeHate)) : nullptr;
}

// The point's y is the world's z. The lower edge belongs to the map and the upper does not: at a
// size of 256, 0 is inside and 256 is outside. Without a world nothing is inside.
bool InsideMap(const SGdPoint2& p) {
  CGdIdAdministration* registry = GetGdIdAdministration();
  const CGdWorld* world = registry ? registry->GetWorld() : nullptr;
  return world && p.x >= 0.0f && p.x < world->GetWorldSizeXMeter() && p.y >= 0.0f &&
         p.y < world->GetWorldSizeYMeter();
}
}  // namespace

// Callers that want the figure to hate somebody afterwards add that hate after this call, as
// CGdSpellAmok::End does.
void GdSpellIdleFigure(CGdFigure& figure) {
  ResetFigureActivity(figure, 1);
  figure.GetJobManager().SetNextJobChain(std::make_unique<CGdJobChainIdle>(&figure), false);
}

// --- amok ---

CGdSpellAmok::CGdSpellAmok(uint32_t source, uint8_t team, float power, const CGdTarget& target, uint32_t spellId)
    : CGdSpellBase(source, team, spellId, power, target, true) {
  CGdIdAdministration* registry = GetGdIdAdministration();
  // A missing registry, a vanished target and a target without a position all give null here, so
  // the one test below covers them.
  auto* figure = dynamic_cast<CGdEntityPositioned*>(registry ? registry->GetEntityByRef(target.ref) : nullptr);
  CGdEntity* caster = GetSourceEntity();
  if (!figure || !figure->IsAlive()) {
    End();
    return;
  }
  // A negative value leaves the hate alone; 0 and above goes to ChangeHate as its kind. m_applied
  // is still false here, so End takes its short path and undoes nothing on the figure.
  auto refuse = [&](int hate) {
    if (hate >= 0) ChangeHate(static_cast<uint32_t>(hate), figure);
    ShowResistEffect(figure);
    End();
  };
  if (!figure->IsAttackable()) {
    refuse(-1);
    return;
  }
  // The limit itself is still accepted: with parameter 22 at 12, a level 12 figure passes and a
  // level 13 figure refuses.
  if (figure->GetLevel() > static_cast<uint16_t>(GetParamCount(22)) || figure->HasAbility(kAbilityTakenOver) ||
      figure->HasAbility(kAbilityImmune)) {
    refuse(0);
    return;
  }
  // The damage amount is zero because only the immunity to mental spell damage is asked for;
  // nothing is dealt.
  if (figure->IsImmune(kGdAttackKindSpell, SGdDamageList{{{kGdDamageMental, 0.0f}}}) != 0) {
    refuse(1);
    return;
  }
  const uint32_t chance = GdSpellResistChance(caster, figure);
  // A draw below the chance resists: at 30, a draw of 29 refuses and 30 passes, and at 0 none can
  // refuse. The draw comes after the fixed checks, so a refusal by those uses up no random number
  // here.
  if (GetGdRandom()->Next(100) < chance) {
    refuse(0);
    return;
  }
  ShowHitEffect(figure);
  CGdAbilityFactory::Create(figure, kAbilityTakenOver);
  // From here on End has something to undo.
  m_applied = true;
  ScheduleTrigger(GetParamSteps(21), kTrigger);
  ShowBuffEffect(figure);
}

CGdSpellAmok::CGdSpellAmok(CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load,
                           uint32_t spellId)
    : CGdSpellBase(in, mode, load, spellId), m_applied(true) {
  // The byte follows the base record, in the order Save writes it, and exists in savegame mode
  // only. Both sides must change together.
  if (mode != kGdModeSavegame) return;
  if (StreamRead<uint8_t>(in) != kVersion) ThrowWrongVersion("CGdSpellAmok");
}

int CGdSpellAmok::Trigger(uint32_t /*reason*/) {
  End();
  return 1;
}

void CGdSpellAmok::Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) {
  CGdSpellBase::Save(out, mode, save);
  if (mode == kGdModeSavegame) StreamWrite<uint8_t>(out, kVersion);
}

void CGdSpellAmok::DumpDesync(CBaseStreamTextOutput& out) {
  DumpOpen(out, "CGdSpellAmok");
  DumpClose(out, "CGdSpellAmok");
}

void CGdSpellAmok::End() {
  // Keeps a second call from clearing hate and resetting the figure again.
  if (IsEnded()) return;
  // A refused amok hands nothing back: the mark may be another spell's.
  if (!m_applied) {
    CGdSpellBase::End();
    return;
  }
  if (CGdAspectHate* hate = Hate(GetSourceEntity())) hate->ClearHate();
  CGdIdAdministration* registry = GetGdIdAdministration();
  // Taken as a plain entity, so the allies forget the target even if the figure cast below fails.
  if (CGdEntity* target = registry ? registry->GetEntityByRef(GetSpellTarget().ref) : nullptr) {
    CGdAspectHate::RemoveFromAlliedHateLists(*target);
  }
  // Checked: a figure being destroyed ends its spells and is no longer a
  // figure by then.
  if (auto* live = dynamic_cast<CGdFigure*>(GetSpellTarget().GetEntity())) {
    CGdFigure& figure = *live;
    figure.RemoveAbility(kAbilityTakenOver);
    // The hate for the caster comes after the reset, which clears the list.
    GdSpellIdleFigure(figure);
    ChangeHate(2, &figure);
  }
  CGdSpellBase::End();
}

// --- taunt ---

CGdSpellTaunt::CGdSpellTaunt(uint32_t source, uint8_t team, float power, const CGdTarget& target, uint32_t spellId)
    : CGdSpellBase(source, team, spellId, power, target, true) {
  auto* caster = dynamic_cast<CGdEntityPositioned*>(GetSourceEntity());
  auto* aim = dynamic_cast<CGdEntityPositioned*>(GetSpellTarget().GetEntity());
  if (caster && aim) {
    const SGdPoint2 origin{caster->GetPosition().x, caster->GetPosition().z};
    const SGdPoint2 centre{aim->GetPosition().x, aim->GetPosition().z};
    // The arc opens at the caster towards the aimed entity, while the search circle lies around
    // that entity.
    CCollectorArc arc(caster->GetTeam(), origin, centre, kHalfAngle, false);
    std::vector<SGdSpellTarget> found;
    arc.Collect(centre, kRadius, GetParamCount(17), found, kFigureMask);
    const uint32_t type = GetSpellId() == kSpellAnnounced ? 1 : 0;
    for (const SGdSpellTarget& t : found) {
      auto& figure = static_cast<CGdFigure&>(*t.entity);
      CGdJobManager& jobs = figure.GetJobManager();
      const CGdJobChain* running = jobs.GetCurrentJobChain();
      // The running chain is ended rather than left to finish: the forced
      // attack lasts 20 steps, and an idle chain queued behind a fight would
      // start after it has run out.
      if (!running || running->IsInterruptible()) {
        // Queued before the running chain is asked to end, so that an idle chain is already
        // waiting when it stops. A chain that can't be interrupted keeps running, but its figure
        // still gets the forced attack below.
        jobs.InsertNextJobChain(std::make_unique<CGdJobChainIdle>(&figure));
        if (running) jobs.RequestEndCurrentJobChain();
      }
      ShowHitEffect(&figure);
      GdCreateSpellAttackThisEffect(caster->GetId(), caster->GetTeam(), 1.0f, figure.GetTarget(), 0, type,
                                    caster->GetTarget());
    }
  }
  End();
}

// --- evasion ---

CGdSpellEvade::CGdSpellEvade(uint32_t source, uint8_t team, float power, const CGdTarget& target, uint32_t spellId)
    : CGdSpellBase(source, team, spellId, power, target, true) {
  auto* caster = dynamic_cast<CGdFigure*>(GetSourceEntity());
  const SGdPoint2 at = caster ? SGdPoint2{caster->GetPosition().x, caster->GetPosition().z} : SGdPoint2{};
  if (caster && InsideMap(at)) {
    CCollectorEnemy enemies(GetTeam());
    std::vector<SGdSpellTarget> found;
    enemies.Collect(at, GetParam(10), 0, found, kFigureMask);
    const uint32_t highest = GetParamCount(22);
    for (const SGdSpellTarget& t : found) {
      CGdAspectHate* hate = Hate(t.entity);
      // Figures above the level limit keep their hate for the caster and get no marker.
      if (t.entity->GetLevel() > highest || !hate) continue;
      // Enemies lose just their entry for the caster, whereas the caster's own list is emptied
      // below.
      hate->RemoveEntry(caster->GetRef());
      ShowHitEffect(t.entity);
      DropOutOfCombat(static_cast<CGdFigure&>(*t.entity), false);
    }
    if (CGdAspectHate* own = Hate(caster)) own->ClearHate();
    DropOutOfCombat(*caster, true);
  }
  End();
}

void CGdSpellEvade::DropOutOfCombat(CGdFigure& figure, bool includeCasting) {
  const CGdJobChain* running = figure.GetJobManager().GetCurrentJobChain();
  const uint32_t type = running ? running->GetType() : 0;
  if (type == kGdJobChainAttackMelee || type == kGdJobChainAttackRanged ||
      (includeCasting && (type == kGdJobChainCastSpell || type == kGdJobChainRod))) {
    // Only this step depends on the running job. A figure busy with anything else carries on, yet
    // still receives the marker.
    GdSpellIdleFigure(figure);
  }
  if (CGdIdAdministration* registry = GetGdIdAdministration()) {
    // The source is the evader even when the bearer is one of its enemies, since the marker
    // reports its source as the marked entity.
    registry->RegisterEntity(
        new CGdSpellEvadeEffect(GetSource(), GetTeam(), GetSpellPower(), figure.GetTarget(), kEffectSteps));
  }
}

CGdSpellEvadeEffect::CGdSpellEvadeEffect(uint32_t source, uint8_t team, float power, const CGdTarget& bearer,
                                         uint32_t steps)
    : CGdSpellBase(source, team, kSpellId, power, bearer, true) {
  ScheduleTrigger(steps, kTrigger);
}

int CGdSpellEvadeEffect::Trigger(uint32_t /*reason*/) {
  End();
  return 1;
}

void GdRegisterForcedAttackSpells(CGdSpellFactory::Table& table) {
  GdSpellRegister<CGdSpellAmok>(table, C::Amok);
  GdSpellRegisterUnsaved<CGdSpellTaunt>(table, C::Taunt);
  GdSpellRegisterUnsaved<CGdSpellEvade>(table, C::Evade);
  // No creator is entered because DropOutOfCombat constructs the marker directly; the table is
  // needed only to load it.
  CGdSpellFactory::Register(table, C::EvadeEffect, {nullptr, &GdSpellLoad<CGdSpellEvadeEffect>});
}
