/*
 * Changes a figure's owner and team for a time and then undoes it. A constructor tests the
 * candidates with PassesTests and hands those that pass to TakeOver, which saves the old owner and
 * team and schedules the one trigger. The trigger calls End, and End reaches Restore through the
 * virtual RestoreTarget, so the two charms differ only in whom they take and how they give back.
 * m_tookOver ties this together: while it is false, End restores nothing. Savegames carry the old
 * owner and team, because the figure itself no longer shows them.
 */
#include "gd/spell/GdSpellCharm.h"

#include <vector>

#include "gd/ability/GdAbilityFactory.h"
#include "gd/core/GdDump.h"
#include "gd/core/GdServices.h"
#include "gd/entity/GdDamageList.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdPlayerBase.h"
#include "gd/spell/GdSpellAmok.h"
#include "gd/spell/GdSpellAttackThis.h"
#include "gd/spell/GdSpellRegister.h"
#include "gd/spell/GdSpellTargetCollector.h"
#include "res/ResMain.h"

namespace {
using C = EGdSpellClass;
constexpr uint32_t kCharmAbilityTakenOver = 91;
constexpr uint32_t kCharmAbilityImmune = 94;
constexpr uint32_t kAttackTypeCharmer = 4;
constexpr float kCharmKillDamage = 300000.0f;
// Units that the grand master charm never takes, besides the special ones.
constexpr uint32_t kUntakeableUnits[] = {1689, 1692};

CGdFigure* LiveFigure(const CGdSpellBase& spell) {
  // Checked: while a figure is being destroyed its spells end, and it is no
  // longer a figure by then.
  return dynamic_cast<CGdFigure*>(spell.GetSpellTarget().GetEntity());
}

bool IsRTSUnit(const CGdFigure& figure) { return figure.GetUnitKind() == CGdFigure::kUnitKindRTS; }

// A unit id without an RTS record counts as 0 slots, so the warrior counts stay unchanged for it.
uint16_t Slots(const CGdFigure& figure) {
  const CResMain* data = CResMain::Instance();
  return data->UnitExistsRTS(figure.GetUnitId()) ? data->UnitGetRTS(figure.GetUnitId()).GetUnitSlots() : 0;
}
}  // namespace

// The delegated constructor only stores the cast; the tests and the take-over happen here. Each
// refusal ends the spell while m_tookOver is still false, so End leaves the figure as it is.
CGdSpellCharm::CGdSpellCharm(uint32_t source, uint8_t team, float power, const CGdTarget& target, uint32_t spellId)
    : CGdSpellCharm(source, team, power, target, spellId, true) {
  CGdFigure* figure = LiveFigure(*this);
  CGdEntity* caster = GetSourceEntity();
  if (!figure || !figure->IsAttackable() || !caster) {
    End();
    return;
  }
  // Heroes and avatars are turned away before PassesTests, so their refusal shows the resist
  // effect but does not touch the hate.
  if (figure->GetTask() == CGdFigure::kTaskHero || figure->GetTask() == CGdFigure::kTaskAvatar) {
    ShowResistEffect(figure);
    End();
    return;
  }
  if (!PassesTests(*figure)) {
    End();
    return;
  }
  TakeOver(*figure);
}

// The unnamed bool only selects this overload. It lets the grand master charm set up the base
// without running the single-target take-over above.
CGdSpellCharm::CGdSpellCharm(uint32_t source, uint8_t team, float power, const CGdTarget& target, uint32_t spellId,
                             bool)
    : CGdSpellBase(source, team, spellId, power, target, true) {}

CGdSpellCharm::CGdSpellCharm(CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load,
                             uint32_t spellId)
    : CGdSpellCharm("CGdSpellCharm", in, mode, load, spellId) {}

CGdSpellCharm::CGdSpellCharm(const char* className, CBaseStreamInputSeekable& in, uint32_t mode,
                             CGdListenerLoadSaveLoad* load, uint32_t spellId)
    : CGdSpellBase(in, mode, load, spellId), m_className(className) {
  // Only a charm that took a figure over lives long enough to be saved.
  m_tookOver = true;
  // The fields follow the base record in the order Save writes them, so both places have to change
  // together, along with kVersion.
  if (mode != kGdModeSavegame) return;
  if (StreamRead<uint8_t>(in) != kVersion) ThrowWrongVersion(className);
  m_prevOwner = StreamRead<uint32_t>(in);
  m_prevTeam = StreamRead<uint8_t>(in);
}

bool CGdSpellCharm::PassesTests(CGdFigure& figure) {
  // The probe lists mental damage with an amount of 0: it names the damage type to test against
  // and carries no damage of its own.
  const SGdDamageList probe{{{kGdDamageMental, 0.0f}}};
  const uint32_t r = TestResistance(&figure, kGdAttackKindSpell, probe, GetSourceEntity(), true);
  if (r != kHit) {
    ChangeHate(r == kImmune ? 1 : 0, &figure);
    ShowResistEffect(&figure);
    return false;
  }
  // The level limit is inclusive: with param 22 at 10, a figure of level 10 can be taken and one
  // of level 11 is refused.
  if (figure.GetLevel() > GetParamCount(22) || figure.HasAbility(kCharmAbilityTakenOver) ||
      figure.HasAbility(kCharmAbilityImmune)) {
    ChangeHate(0, &figure);
    ShowResistEffect(&figure);
    return false;
  }
  return true;
}

void CGdSpellCharm::TakeOver(CGdFigure& figure) {
  // The caster is used unchecked below, so a caller must have made sure that the source entity
  // exists. Both constructors do that just before.
  CGdEntity* caster = GetSourceEntity();
  CGdAbilityFactory::Create(&figure, kCharmAbilityTakenOver);
  ShowHitEffect(&figure);
  ShowBuffEffect(&figure);
  // Every take-over of one cast ends at the same step: one trigger serves.
  if (!m_tookOver) ScheduleTrigger(GdMsToStepsCoarse(GetParam(21)), kTrigger);
  // Owner and team have to be read before SetOwner replaces them, since Restore has no other
  // source for them.
  m_prevOwner = figure.GetOwner();
  m_prevTeam = figure.GetTeam();
  m_tookOver = true;
  figure.SetOwner(caster->GetOwner(), caster->GetTeam());
  // Only the grand master charm marks the figure as charmed and lowers the former owner's warrior
  // count: an RTS unit of 3 slots lowers it by 3. RestoreTarget of that class adds the slots back.
  if (GetSpellId() == CGdSpellGrandMasterCharm::kSpellId) {
    figure.SetCharmed(1);
    CGdPlayerBase* previous = GdGetPlayerById(m_prevOwner);
    if (previous && IsRTSUnit(figure)) previous->DecreaseWarriorCount(Slots(figure));
  }
  GdSpellIdleFigure(figure);
}

int CGdSpellCharm::Trigger(uint32_t /*reason*/) {
  End();
  return 1;
}

// The IsEnded guard keeps a later call from restoring twice. The registry must return this very
// object for its id, which rules out a spell that ends inside its constructor. Restoring precedes
// the base End.
void CGdSpellCharm::End() {
  if (IsEnded()) return;
  CGdIdAdministration* registry = GetGdIdAdministration();
  if (m_tookOver && registry && registry->GetEntity(GetId()) == this) RestoreTarget();
  CGdSpellBase::End();
}

void CGdSpellCharm::RestoreTarget() {
  if (CGdFigure* figure = LiveFigure(*this)) Restore(*figure, false);
}

bool CGdSpellCharm::Restore(CGdFigure& figure, bool casterMustLive) {
  CGdIdAdministration* registry = GetGdIdAdministration();
  figure.RemoveAbility(kCharmAbilityTakenOver);
  // A previous owner of 0 is not looked up, so such a figure returns to owner 0. A nonzero id that
  // no longer exists means the player is gone: the figure is killed and false tells the caller
  // that nobody got it back.
  if (m_prevOwner != 0 && !registry->EntityExists(m_prevOwner)) {
    SGdDamageList kill{{{kGdDamageHoly, kCharmKillDamage}}};
    figure.TakeDamage(GetSource(), kGdAttackKindSpell, kill);
    return false;
  }
  GdSpellIdleFigure(figure);
  figure.SetOwner(m_prevOwner, m_prevTeam);
  CGdEntity* caster = GetSourceEntity();
  // The plain charm passes false, so the figure turns on a dead caster too as long as its entity
  // exists; the grand master charm passes true. The result is true even when no attack is ordered.
  if (caster && (!casterMustLive || caster->IsAlive())) {
    GdCreateSpellAttackThisEffect(GetSource(), GetTeam(), GetSpellPower(), figure.GetTarget(), 0, kAttackTypeCharmer,
                                  caster->GetTarget());
  }
  return true;
}

void CGdSpellCharm::Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) {
  CGdSpellBase::Save(out, mode, save);
  if (mode != kGdModeSavegame) return;
  StreamWrite<uint8_t>(out, kVersion);
  StreamWrite<uint32_t>(out, m_prevOwner);
  StreamWrite<uint8_t>(out, m_prevTeam);
}

void CGdSpellCharm::ComputeChecksum(CBaseStreamOutput& out) {
  CGdSpellBase::ComputeChecksum(out);
  StreamWrite<uint32_t>(out, m_prevOwner);
  StreamWrite<uint8_t>(out, m_prevTeam);
}

void CGdSpellCharm::DumpDesync(CBaseStreamTextOutput& out) {
  DumpOpen(out, m_className);
  GdDumpLine(out, "PrevOwner", m_prevOwner);
  GdDumpLine(out, "PrevTeam", static_cast<uint32_t>(m_prevTeam));
  DumpClose(out, m_className);
}

// --- grand master charm ---

CGdSpellGrandMasterCharm::CGdSpellGrandMasterCharm(uint32_t source, uint8_t team, float power,
                                                   const CGdTarget& target, uint32_t spellId)
    : CGdSpellCharm(source, team, power, target, spellId, true) {
  m_className = "CGdSpellGrandMasterCharm";
  // The category mask limits the search to figures, and the loop checks the category again before
  // its static_cast relies on it.
  CCollectorEnemy enemies(GetTeam());
  CGdTarget aim = GetSpellTarget();
  std::vector<SGdSpellTarget> found;
  enemies.Collect(aim.GetPosition(true), kRadius, GetParamCount(17), found, 1u << kGdCategoryFigure);
  for (const SGdSpellTarget& t : found) {
    if (t.entity->GetRef().category != kGdCategoryFigure || !t.entity->IsAttackable() || !GetSourceEntity()) {
      continue;
    }
    auto& figure = static_cast<CGdFigure&>(*t.entity);
    const uint32_t task = figure.GetTask();
    bool refused = task == CGdFigure::kTaskHero || task == CGdFigure::kTaskAvatar ||
                   task == CGdFigure::kTaskWorker || figure.IsSpecialUnitType();
    for (uint32_t unit : kUntakeableUnits) refused = refused || figure.GetUnitId() == unit;
    if (refused) {
      ShowResistEffect(&figure);
      continue;
    }
    // A refused figure is only skipped: the spell goes on and can still
    // restore the figures it took.
    if (PassesTests(figure)) TakeOver(figure);
  }
  // TakeOver is what schedules the trigger, so a cast that took nobody would have nothing to end
  // it later.
  if (!m_tookOver) End();
}

CGdSpellGrandMasterCharm::CGdSpellGrandMasterCharm(CBaseStreamInputSeekable& in, uint32_t mode,
                                                   CGdListenerLoadSaveLoad* load, uint32_t spellId)
    : CGdSpellCharm("CGdSpellGrandMasterCharm", in, mode, load, spellId) {}

void CGdSpellGrandMasterCharm::RestoreTarget() {
  // Only a figure that is still marked as taken over goes back: the figure
  // the spell names may have refused, and the previous owner kept is that of
  // another figure then.
  CGdFigure* figure = LiveFigure(*this);
  // Restore stands last because it acts on the figure. When it kills the figure instead of
  // returning it, the counts below are not touched.
  if (!figure || !figure->HasAbility(kCharmAbilityTakenOver) || !Restore(*figure, true)) return;
  CGdPlayerBase* previous = GdGetPlayerById(m_prevOwner);
  if (!previous) return;
  const uint32_t task = figure->GetTask();
  // This range test depends on the numeric order of the task constants between hero and pet.
  if (task >= CGdFigure::kTaskHero && task <= CGdFigure::kTaskPet) {
    if (IsRTSUnit(*figure)) previous->AddWarriorCount(static_cast<int16_t>(Slots(*figure)));
  } else {
    previous->AddWorkerCount(1);
  }
}

void GdRegisterCharmSpells(CGdSpellFactory::Table& table) {
  GdSpellRegister<CGdSpellCharm>(table, C::Charm);
  GdSpellRegister<CGdSpellGrandMasterCharm>(table, C::GrandMasterCharm);
}
