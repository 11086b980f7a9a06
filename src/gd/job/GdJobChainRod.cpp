/*
 * Carries an attack whose blow is a spell from the approach to the swing. The chain registers
 * itself on the target figure, then NextStep either starts a walk into the spell's range or
 * switches combat off and starts the swing job. OnJobEnded comes back to NextStep after a
 * successful walk and finishes the chain after a swing. The swing job runs on two scheduled
 * triggers, one for the spell and one for the end, and a flag tells the end trigger whether the
 * spell is still owed. Chain and job each hold their own target and attack, so releasing the
 * chain's target leaves the job's copy alone.
 */
#include "gd/job/GdJobChainRod.h"

#include <memory>
#include <stdexcept>

#include "base/BaseStream.h"
#include "base/DbgLogger.h"
#include "gd/aspect/GdAspectCombat.h"
#include "gd/core/GdDump.h"
#include "gd/core/GdListenerLoadSave.h"
#include "gd/core/GdServices.h"
#include "gd/core/GdTriggerManager.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/job/GdJobChainGoto.h"
#include "gd/job/GdPathFollower.h"
#include "gd/spell/GdSpellBase.h"
#include "gd/spell/GdSpellFactory.h"
#include "res/ResMain.h"

namespace {
constexpr uint32_t kRodRunMode = 1;

// Null covers each case without a usable figure: no registry, an invalid target, another category,
// or a reference that no longer leads to a figure. Callers look the figure up again each time
// instead of keeping a pointer across steps.
CGdFigure* RodTargetFigure(const CGdTarget& target) {
  CGdIdAdministration* registry = GetGdIdAdministration();
  if (!registry || !target.IsValid() || target.ref.category != kGdCategoryFigure) return nullptr;
  return dynamic_cast<CGdFigure*>(registry->GetEntityByRef(target.ref));
}

// Falls back to 0 when the resources or the rod spell are missing. A range then becomes 0 to 0,
// and a duration becomes 0, which the job raises to one step.
float RodParameter(const CGtAttack& attack, uint8_t key, float level) {
  const CResMain* data = CResMain::Instance();
  if (!data || !data->SpellExists(attack.RodSpell)) return 0.0f;
  return data->SpellGet(attack.RodSpell).GetParameter(key, level, 0);
}

// The message is used as the format string and gets one integer, the current step, so it must hold
// exactly one integer placeholder.
void RodWarn(const char* message) {
  CDbgLogger::Instance()->LogFormatted(kLogWarn, "GD", message, static_cast<int>(GdCurrentStep()));
}
}  // namespace

// --- chain --------------------------------------------------------------------------------

CGdJobChainRod::CGdJobChainRod(CGdFigure* figure, const CGdTarget& target, const CGtAttack& attack,
                               bool useForceGoto)
    : CGdJobChainCombatBase(kGdJobChainRod, figure), m_target(target), m_attack(attack), m_useForceGoto(useForceGoto) {}

CGdJobChainRod::CGdJobChainRod(CGdFigure* figure, CBaseStreamInputSeekable& in, uint32_t mode,
                               CGdListenerLoadSaveLoad* load)
    : CGdJobChainCombatBase(kGdJobChainRod, figure, in, mode, load) {
  if (mode != kGdModeSavegame) return;
  const uint8_t version = StreamRead<uint8_t>(in);
  if (version != 1 && version != kVersion) {
    throw std::runtime_error("CGdJobChainRod::CGdJobChainRod: savefile: wrong version!");
  }
  // The reads must follow the order in Save: target, attack, combat flag, force flag, then the
  // listener link.
  m_target.Read(in);
  m_attack.Load(in);
  m_combatSwitchedOff = StreamRead<uint32_t>(in);
  // Version 1 data has no such field; the member then keeps its default of 0 and the walk uses
  // kGdGotoFollow.
  if (version >= 2) m_useForceGoto = StreamRead<uint32_t>(in);
  if (load) load->ReadSinkPointer(static_cast<CGdFigureListener*>(this), "CGdJobChainRod::Load/Figure");
}

CGdJobChainRod::~CGdJobChainRod() { ReleaseTarget(); }

void CGdJobChainRod::Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) {
  CGdJobChain::Save(out, mode, save);
  if (mode != kGdModeSavegame) return;
  StreamWrite<uint8_t>(out, kVersion);
  m_target.Write(out);
  m_attack.Save(out);
  StreamWrite<uint32_t>(out, m_combatSwitchedOff);
  StreamWrite<uint32_t>(out, m_useForceGoto);
  if (save) save->SaveSinkInfo(static_cast<CGdFigureListener*>(this), "CGdJobChainRod::Save/Figure");
}

// Covers the same fields as Save, but neither the version byte nor the listener link.
void CGdJobChainRod::WriteCrc(CBaseStreamOutput& out) {
  CGdJobChain::WriteCrc(out);
  m_target.WriteCrc(out);
  m_attack.WriteCrc(out);
  StreamWrite<uint32_t>(out, m_combatSwitchedOff);
  StreamWrite<uint32_t>(out, m_useForceGoto);
}

void CGdJobChainRod::Dump(CBaseStreamTextOutput& out) {
  const uint32_t crc = ComputeCrc();
  out.Write("# CGdJobChainRod #\n");
  GdDumpLine(out, "Crc", crc);
  CGdJobChain::Dump(out);
  m_target.Dump(out);
  m_attack.Dump(out);
  GdDumpLine(out, "CombatTriggerSwitchedOff", m_combatSwitchedOff);
  GdDumpLine(out, "UseForceGoto", m_useForceGoto);
  out.Write("# \\CGdJobChainRod #\n");
}

// A corpse counts as well as a living entity. World targets are refused before the lookup, and an
// entity that is gone or has no position gives false.
bool CGdJobChainRod::IsTargetAttackable() const {
  CGdIdAdministration* registry = GetGdIdAdministration();
  if (!registry || !m_target.IsValid() || m_target.ref.category == kGdCategoryWorld) return false;
  const auto* entity = dynamic_cast<const CGdEntityPositioned*>(registry->GetEntityByRef(m_target.ref));
  return entity && (entity->IsAlive() || entity->IsCorpse());
}

// Undoes what Start registered. It needs the target, the owner and the rod spell to find those
// entries, so the target is cleared last. A second call, as from the destructor after Interrupt,
// finds no figure any more.
void CGdJobChainRod::ReleaseTarget() {
  if (CGdFigure* figure = RodTargetFigure(m_target)) {
    figure->RemoveListener(static_cast<CGdFigureListener*>(this));
    if (GetOwner()) figure->RemoveIncomingSpell(GetOwner()->GetId(), m_attack.RodSpell);
  }
  m_target = CGdTarget();
}

// A death during the walk asks the chain to end. Once the rod job runs it is ignored: the swing
// goes on and its spell can still be created on the corpse.
void CGdJobChainRod::OnFigureDied(CGdFigure* /*figure*/, uint32_t /*kind*/) {
  const CGdJob* job = GetCurrentJob();
  if (!job || job->GetType() != kGdJobRod) RequestEnd();
}

void CGdJobChainRod::OnFigureDestroyed(CGdFigure* /*figure*/) { Cancel(); }

void CGdJobChainRod::Start(CGdJobManager* manager) {
  CGdJobChain::Start(manager);
  // Registration comes before NextStep, which may finish the chain at once; ReleaseTarget then has
  // matching entries to take back.
  if (CGdFigure* figure = RodTargetFigure(m_target); figure && GetOwner()) {
    figure->AddListener(static_cast<CGdFigureListener*>(this), "CGdJobChainRod::InitTarget");
    figure->AddIncomingSpell(GetOwner()->GetId(), m_attack.RodSpell);
  }
  NextStep();
}

// Runs at the start and again after each successful walk, so a target that moved away meanwhile
// can get a new walk before the swing.
void CGdJobChainRod::NextStep() {
  CGdFigure* figure = GetOwner();
  // IsTargetAttackable also accepts positioned entities that are not figures, so the category is
  // checked separately.
  if (!figure || !IsTargetAttackable() || m_target.ref.category != kGdCategoryFigure) {
    Finish(kGdJobResultFailed);
    return;
  }
  const SGdRange range{RodParameter(m_attack, 4, m_attack.RodSpellPower),
                       RodParameter(m_attack, 5, m_attack.RodSpellPower)};
  const uint8_t kind = figure->IsFlying() ? kGdPathFollowerFlytoRangeRange : kGdPathFollowerGotoRangeRange;
  // A created follower means there is still a way to go. Without one, the code below swings from
  // where the figure stands.
  if (CreatePathFollower(m_target, range, kind)) {
    SetCurrentJob(std::make_unique<CGdJobGoto>(this, kRodRunMode, m_useForceGoto ? kGdGotoUndisturbed : kGdGotoFollow));
    return;
  }
  if (CGdAspectCombat* combat = figure->GetAspectCombat()) combat->SwitchOn(false);
  m_combatSwitchedOff = 1;
  const SGdPoint2 p = m_target.GetPosition(true);
  figure->TurnTo(p.x, p.y);
  SetCurrentJob(std::make_unique<CGdJobRod>(this, m_target, m_attack));
}

void CGdJobChainRod::Interrupt() {
  // The target is released first, so the listener and the incoming spell entry are gone before the
  // job is cancelled.
  ReleaseTarget();
  CGdJobChain::Interrupt();
  if (CGdJob* job = GetCurrentJob()) job->Cancel();
}

void CGdJobChainRod::OnJobEnded(uint32_t result) {
  // The type has to be read before the job is deleted, since the branches below depend on which
  // job ended.
  const uint32_t ended = GetCurrentJob() ? GetCurrentJob()->GetType() : kGdJobIdle;
  DeleteCurrentJob();
  if (IsCancelled() || result != kGdJobResultDone) {
    if (ended == kGdJobGoto) DeletePathFollower();
    // Combat hears of these three failures only; a job that was merely cut short finishes the
    // chain without a word to it.
    if (result == kGdJobResultFailed || result == kGdJobResultStuck || result == kGdJobResultUnreachable) {
      TellCombat(result);
    }
    Finish(kGdJobResultEndedEarly);
    return;
  }
  if (ended == kGdJobGoto) {
    DeletePathFollower();
    if (IsTargetAttackable()) {
      NextStep();
      return;
    }
  }
  TellCombat(kGdJobResultDone);
  Finish(kGdJobResultDone);
}

// --- job ----------------------------------------------------------------------------------

CGdJobRod::CGdJobRod(CGdJobChain* chain, const CGdTarget& target, const CGtAttack& attack)
    : CGdJob(chain, kGdJobRod, true), m_target(target), m_attack(attack) {
  const uint32_t now = GdCurrentStep();
  m_startStep = now;
  const double ms = RodParameter(attack, 6, 0.0f);
  // Parameter 6 is in milliseconds and a step is a tenth of a second: 1000 ms gives 1000 * 10 *
  // 0.001 = 10. A count of 0, as with a missing spell, is raised to one step so that the end lies
  // after the start.
  const uint32_t steps = GdParamToCount(ms * static_cast<double>(10.0f) * static_cast<double>(0.001f));
  if (steps == 0) RodWarn("[%i] CGdJobRod::CGdJobRod: JobDuration <= 0!");
  m_endStep = m_startStep + (steps > 0 ? steps : 1u);
  // With start 100 and a 10-step swing, the end is 110 and the zap comes half of 10 later, at 105.
  // When the half comes to no whole step, the zap moves to the next step, which for a one-step
  // swing is also the end step.
  uint32_t zap = m_startStep + GdParamToCount(static_cast<double>(m_endStep - m_startStep) * 0.5);
  if (zap <= now) {
    RodWarn("[%i] CGdJobRod::CGdJobRod: JobDuration less then 150ms!");
    zap = now + 1;
  }
  if (CGdTriggerManager* triggers = GetGdTriggerManager()) {
    triggers->ScheduleAt(this, zap, kTriggerZap);
    triggers->ScheduleAt(this, m_endStep, kTriggerEnd);
  }
}

CGdJobRod::CGdJobRod(CGdJobChain* chain, CBaseStreamInputSeekable& in, uint32_t mode,
                     CGdListenerLoadSaveLoad* load)
    : CGdJob(chain, kGdJobRod, in, mode, load) {
  if (mode != kGdModeSavegame) return;
  if (StreamRead<uint8_t>(in) != kVersion) throw std::runtime_error("CGdJobRod::CGdJobRod: savefile: wrong version!");
  m_hitTriggerCalled = StreamRead<uint32_t>(in);
  m_target.Read(in);
  m_attack.Load(in);
  m_startStep = StreamRead<uint32_t>(in);
  m_endStep = StreamRead<uint32_t>(in);
}

int CGdJobRod::Trigger(uint32_t reason) {
  if (reason == kTriggerZap) {
    // Set before Zap, so that RequestEnd no longer cuts the swing short from here on, even if
    // creating the spell leads to such a request.
    m_hitTriggerCalled = 1;
    Zap();
  } else if (reason == kTriggerEnd) {
    // A one-step swing has its zap due with its end: never lose it to the
    // order of the two triggers.
    if (!m_hitTriggerCalled) {
      // With start 100 and one step, both triggers are due at 101. If the end comes first, the
      // pending zap is removed and made up for here, so it does not fire a second time.
      if (CGdTriggerManager* triggers = GetGdTriggerManager()) triggers->Remove(this, kTriggerZap);
      m_hitTriggerCalled = 1;
      Zap();
    }
    // This comes last because the chain deletes its job once it has ended.
    EndJob(kGdJobResultDone);
  }
  return 1;
}

// Before the zap, the job ends at once and no spell is created. After it, the swing runs on to its
// end trigger.
void CGdJobRod::RequestEnd() {
  if (m_hitTriggerCalled) {
    if (CGdTriggerManager* triggers = GetGdTriggerManager()) triggers->Remove(this, kTriggerZap);
    return;
  }
  EndJob(kGdJobResultEndedEarly);
}

// Does nothing without a spell, a figure or a target figure, and the job still runs to its end.
// The target's life is not checked, so a corpse will do.
void CGdJobRod::Zap() {
  CGdFigure* figure = GetFigure();
  if (m_attack.RodSpell == 0 || !figure || !RodTargetFigure(m_target)) return;
  GdCreateSpellById(figure->GetId(), figure->GetTeam(), m_attack.RodSpellPower, m_attack.RodSpell, m_target);
}

// The loading constructor reads these fields in the same order and throws on any version but
// kVersion, so a changed layout needs a new number.
void CGdJobRod::Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) {
  CGdJob::Save(out, mode, save);
  if (mode != kGdModeSavegame) return;
  StreamWrite<uint8_t>(out, kVersion);
  StreamWrite<uint32_t>(out, m_hitTriggerCalled);
  m_target.Write(out);
  m_attack.Save(out);
  StreamWrite<uint32_t>(out, m_startStep);
  StreamWrite<uint32_t>(out, m_endStep);
}

void CGdJobRod::WriteCrc(CBaseStreamOutput& out) {
  StreamWrite<uint32_t>(out, m_hitTriggerCalled);
  m_target.WriteCrc(out);
  m_attack.WriteCrc(out);
  StreamWrite<uint32_t>(out, m_startStep);
  StreamWrite<uint32_t>(out, m_endStep);
}

void CGdJobRod::Dump(CBaseStreamTextOutput& out) {
  const uint32_t crc = ComputeCrc();
  out.Write("# CGdJobRod #\n");
  GdDumpLine(out, "Crc", crc);
  CGdJob::Dump(out);
  GdDumpLine(out, "HitTriggerCalled", m_hitTriggerCalled);
  m_target.Dump(out);
  m_attack.Dump(out);
  GdDumpLine(out, "StartStep", m_startStep);
  GdDumpLine(out, "EndStep", m_endStep);
  out.Write("# \\CGdJobRod #\n");
}
