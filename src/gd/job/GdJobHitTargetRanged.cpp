/*
 * Times both halves of a ranged attack and launches the arrows at the seam between them. A newly
 * ordered job takes the current step as its start, gets its end from EndAfter and schedules one
 * trigger for that step. The aim's trigger runs Shoot and then ends the job; the recovery's
 * trigger just ends it. Both halves read the same recovery duration, so the aim gives up the time
 * that the recovery uses. The savegame constructors restore the steps but schedule no trigger
 * themselves, and they must read the fields in the order Save writes them.
 */
#include "gd/job/GdJobHitTargetRanged.h"

#include <stdexcept>
#include <vector>

#include "base/DbgLogger.h"
#include "gd/GdPlugins.h"
#include "gd/ability/GdAbilityBase.h"
#include "gd/core/GdDump.h"
#include "gd/core/GdServices.h"
#include "gd/core/GdTriggerManager.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/spell/GdProjectile.h"
#include "gd/spell/GdSpellBase.h"
#include "gd/spell/GdSpellTargetCollector.h"
#include "res/ResMain.h"

namespace {
constexpr uint32_t kSalvoEffects[] = {299, 139};

// r x ms as steps, the end at least one step after the start.
uint32_t EndAfter(const CGdJob& job, uint32_t ms, const char* warning) {
  // A job without a figure counts with factor 1. The warning is used as a format string and has to
  // take one int, the current step.
  const CGdFigure* figure = job.GetFigure();
  const float r = figure ? figure->GetHitSpeedFactor() : 1.0f;
  const uint32_t now = GdCurrentStep();
  // Ten steps make a second: 1500 ms at factor 1 gives a product of 15, at factor 2 one of 30, so
  // a larger factor means a longer job.
  const uint32_t steps = GdParamToCount(static_cast<double>(r) * static_cast<double>(ms) *
                                        static_cast<double>(10.0f) * static_cast<double>(0.001f));
  // Without this the end would fall on the step that is already running; the job gets step now + 1
  // instead.
  if (steps == 0) {
    CDbgLogger::Instance()->LogFormatted(kLogWarn, "GD", warning, static_cast<int>(now));
    return now + 1;
  }
  return now + steps;
}

// Looked up under the recovery's job type even when the aim asks, which keeps the two halves in
// agreement.
uint32_t RecoveryMs() { return CResMain::Instance()->JobDurationGet(kGdJobHitTargetRanged2); }
}  // namespace

CGdJobHitTargetRanged1::CGdJobHitTargetRanged1(CGdJobChain* chain, const CGdTarget& target, const CGtAttack& attack)
    : CGdJob(chain, kGdJobHitTargetRanged1, true), m_target(target), m_attack(attack), m_startStep(GdCurrentStep()) {
  // A fight duration of 2000 ms with a recovery of 500 ms leaves 1500 ms to aim. The figure's
  // speed factor comes in later, in EndAfter, for each half on its own.
  const uint32_t recovery = RecoveryMs();
  // An attack shorter than its recovery aims for no time rather than for ever.
  const uint32_t aim = attack.FightDuration > recovery ? attack.FightDuration - recovery : 0;
  m_endStep = EndAfter(*this, aim, "[%i] CGdJobHitTargetRanged1::CGdJobHitTargetRanged1: JobDuration <= 0!");
  if (CGdTriggerManager* triggers = GetGdTriggerManager()) triggers->ScheduleAt(this, m_endStep, kTriggerShoot);
}

CGdJobHitTargetRanged1::CGdJobHitTargetRanged1(CGdJobChain* chain, CBaseStreamInputSeekable& in, uint32_t mode,
                                               CGdListenerLoadSaveLoad* load)
    : CGdJob(chain, kGdJobHitTargetRanged1, in, mode, load) {
  // In other modes nothing more is read, and both steps stay 0.
  if (mode != kGdModeSavegame) return;
  if (StreamRead<uint8_t>(in) != kVersion) {
    throw std::runtime_error("CGdJobHitTargetRanged1::CGdJobHitTargetRanged1: savefile: wrong version!");
  }
  m_target.Read(in);
  m_attack.Load(in);
  m_startStep = StreamRead<uint32_t>(in);
  m_endStep = StreamRead<uint32_t>(in);
}

int CGdJobHitTargetRanged1::Trigger(uint32_t reason) {
  // Other reasons are accepted without effect. Shoot has to run before EndJob, as it still needs
  // the job's target, attack and figure.
  if (reason != kTriggerShoot) return 1;
  Shoot();
  EndJob(kGdJobResultDone);
  return 1;
}

// Looks for targets in order: a salvo ability's collector, then a salvo effect on the shooter,
// else just the victim. With an empty damage list, a vanished victim or no figure it launches
// nothing, and the job still ends as done.
void CGdJobHitTargetRanged1::Shoot() {
  const CGtAttack attack = m_attack;
  CGdIdAdministration* registry = GetGdIdAdministration();
  CGdFigure* shooter = GetFigure();
  CGdEntity* victim = registry ? registry->GetEntity(m_target.ref.id) : nullptr;
  if (attack.Damage.empty() || !victim || !shooter) return;
  std::vector<CGdEntity*> targets;
  for (CGdAbilityBase* ability : shooter->GetAbilities()) {
    // The first salvo ability decides and later ones are not asked. If no collector is plugged in,
    // or it finds nothing, the list stays empty and the fallback below takes over.
    if (!ability->IsSalvoProjectiles()) continue;
    if (const GdSalvoTargetCollector collect = GdGetPlugins().collectSalvoTargets) {
      std::vector<uint32_t> ids;
      collect(*ability, victim, 0, ids);
      // An id that yields no entity enters the list as null; the launch loop skips it.
      for (uint32_t id : ids) targets.push_back(registry->GetEntity(id));
    }
    break;
  }
  // The victim alone is the plain shot. It is replaced below when the shooter carries a salvo
  // effect and the victim has a position.
  if (targets.empty()) {
    targets.push_back(victim);
    std::vector<uint32_t> ids;
    // Effect 139 is searched for when the search for 299 reports nothing; of several matches the
    // first is used. The registry cannot be null here, since the victim came from it.
    if (!shooter->GetSpellsById(kSalvoEffects[0], ids)) shooter->GetSpellsById(kSalvoEffects[1], ids);
    auto* salvo = ids.empty() ? nullptr : dynamic_cast<CGdSpellBase*>(registry->GetEntity(ids.front()));
    auto* victimPositioned = dynamic_cast<CGdEntityPositioned*>(victim);
    if (salvo && victimPositioned) {
      const CGeoVector3& from = shooter->GetWorldPosition();
      CGdTarget aim = m_target;
      CCollectorArc arc(shooter->GetTeam(), {from.x, from.z}, aim.GetPosition(true), 22.5f, false);
      // The list starts with the victim, because it replaces the targets afterwards and the shot
      // at the victim should not depend on the arc finding it.
      std::vector<SGdSpellTarget> found{{victimPositioned, 0.0f}};
      const CGeoVector3& at = victimPositioned->GetWorldPosition();
      // The effect's own parameters 10 and 17 are handed to the search, the latter as a count. The
      // mask has one bit per category, here figures and buildings.
      arc.Collect({at.x, at.z}, salvo->GetParam(10), salvo->GetParamCount(17), found,
                  (1u << kGdCategoryFigure) | (1u << kGdCategoryBuilding));
      targets.clear();
      for (const SGdSpellTarget& t : found) targets.push_back(t.entity);
      // The effect is spent on this one shot, however many targets the arc found. It ends after
      // its parameters have been read.
      salvo->End();
    }
  }
  for (CGdEntity* t : targets) {
    // Targets that are dead by now get no arrow, and that includes the original victim.
    if (t && t->IsAlive()) GdLaunchArrow(1, shooter->GetId(), shooter->GetTeam(), t->GetTarget(), attack);
  }
}

// The version byte leads the job's own fields so that loading can refuse a record before reading
// them.
void CGdJobHitTargetRanged1::Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) {
  CGdJob::Save(out, mode, save);
  if (mode != kGdModeSavegame) return;
  StreamWrite<uint8_t>(out, kVersion);
  m_target.Write(out);
  m_attack.Save(out);
  StreamWrite<uint32_t>(out, m_startStep);
  StreamWrite<uint32_t>(out, m_endStep);
}

void CGdJobHitTargetRanged1::WriteCrc(CBaseStreamOutput& out) {
  m_target.WriteCrc(out);
  m_attack.WriteCrc(out);
  StreamWrite<uint32_t>(out, m_startStep);
  StreamWrite<uint32_t>(out, m_endStep);
}

void CGdJobHitTargetRanged1::Dump(CBaseStreamTextOutput& out) {
  const uint32_t crc = ComputeCrc();
  out.Write("# CGdJobHitTargetRanged1 #\n");
  GdDumpLine(out, "Crc", crc);
  CGdJob::Dump(out);
  m_target.Dump(out);
  m_attack.Dump(out);
  GdDumpLine(out, "StartStep", m_startStep);
  GdDumpLine(out, "EndStep", m_endStep);
  out.Write("# \\CGdJobHitTargetRanged1 #\n");
}

CGdJobHitTargetRanged2::CGdJobHitTargetRanged2(CGdJobChain* chain, const CGdTarget& target)
    : CGdJob(chain, kGdJobHitTargetRanged2, true), m_target(target), m_startStep(GdCurrentStep()) {
  // Takes the full recovery duration, scaled by the speed factor at this moment, not by the one
  // the aim used.
  m_endStep = EndAfter(*this, RecoveryMs(), "[%i] CGdJobHitTargetRanged2::CGdJobHitTargetRanged2: JobDuration <= 0!");
  if (CGdTriggerManager* triggers = GetGdTriggerManager()) triggers->ScheduleAt(this, m_endStep, kTriggerEnd);
}

CGdJobHitTargetRanged2::CGdJobHitTargetRanged2(CGdJobChain* chain, CBaseStreamInputSeekable& in, uint32_t mode,
                                               CGdListenerLoadSaveLoad* load)
    : CGdJob(chain, kGdJobHitTargetRanged2, in, mode, load) {
  // Unlike the aim's record this one holds no attack: after the version come the target and the
  // two steps.
  if (mode != kGdModeSavegame) return;
  if (StreamRead<uint8_t>(in) != kVersion) {
    throw std::runtime_error("CGdJobHitTargetRanged2::CGdJobHitTargetRanged2: savefile: wrong version!");
  }
  m_target.Read(in);
  m_startStep = StreamRead<uint32_t>(in);
  m_endStep = StreamRead<uint32_t>(in);
}

int CGdJobHitTargetRanged2::Trigger(uint32_t reason) {
  if (reason == kTriggerEnd) EndJob(kGdJobResultDone);
  return 1;
}

void CGdJobHitTargetRanged2::Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) {
  CGdJob::Save(out, mode, save);
  if (mode != kGdModeSavegame) return;
  StreamWrite<uint8_t>(out, kVersion);
  m_target.Write(out);
  StreamWrite<uint32_t>(out, m_startStep);
  StreamWrite<uint32_t>(out, m_endStep);
}

void CGdJobHitTargetRanged2::WriteCrc(CBaseStreamOutput& out) {
  m_target.WriteCrc(out);
  StreamWrite<uint32_t>(out, m_startStep);
  StreamWrite<uint32_t>(out, m_endStep);
}

void CGdJobHitTargetRanged2::Dump(CBaseStreamTextOutput& out) {
  const uint32_t crc = ComputeCrc();
  out.Write("# CGdJobHitTargetRanged2 #\n");
  GdDumpLine(out, "Crc", crc);
  CGdJob::Dump(out);
  m_target.Dump(out);
  GdDumpLine(out, "StartStep", m_startStep);
  GdDumpLine(out, "EndStep", m_endStep);
  out.Write("# \\CGdJobHitTargetRanged2 #\n");
}
