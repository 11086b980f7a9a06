/*
 * Runs six kinds of timed job in one class, the type choosing duration, effects and stored fields.
 * A new job fixes its start and end steps and schedules its end trigger, a war cry also an earlier
 * cry trigger; Trigger then casts the cry or reports the end to the chain. A loaded job takes its
 * steps from the record and its pending triggers from the base constructor. HasTarget and HasSpell
 * shape the record, so Save and the loading constructor must consult them in the same order.
 */
#include "gd/job/GdJobCast.h"

#include <stdexcept>
#include <string>

#include "base/DbgLogger.h"
#include "gd/aspect/GdAspect.h"
#include "gd/aspect/GdAspectAttributesBase.h"
#include "gd/core/GdDump.h"
#include "gd/core/GdServices.h"
#include "gd/core/GdTriggerManager.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/job/GdJobChainCastSpell.h"
#include "gd/job/GdJobManager.h"
#include "gd/spell/GdCastSpell.h"
#include "gd/spell/GdSpellBase.h"
#include "res/ResMain.h"

namespace {
constexpr uint32_t kSpellEvisceration = 125;
constexpr uint32_t kAbilityNoMagic = 442;

// The message is itself the format string and gets the current step as its one argument, so it
// needs a single %i and no other percent sign.
void Warn(const std::string& message) {
  CDbgLogger::Instance()->LogFormatted(kLogWarn, "GD", message.c_str(), static_cast<int>(GdCurrentStep()));
}

// Parameter 6 of the spell's record (milliseconds) at the level.
float CastMs(uint32_t spell, float level) {
  // A spell without a record gives 0 ms; the minimum of one step in the constructor covers that
  // case.
  const CResMain& data = *CResMain::Instance();
  return data.SpellExists(spell) ? data.SpellGet(spell).GetParameter(6, level, 0) : 0.0f;
}

// The job data's milliseconds as steps, at least one: a release or a
// devouring of less than 100 ms would otherwise never end.
uint32_t DataSteps(uint32_t jobType) {
  // Whole-number division rounds down: 250 ms gives 2500 / 1000 = 2 steps, while 99 ms gives 0 and
  // is raised to 1.
  const uint32_t steps = CResMain::Instance()->JobDurationGet(static_cast<uint16_t>(jobType)) * 10u / 1000u;
  return steps > 0 ? steps : 1u;
}
}  // namespace

const char* CGdJobCastTimed::ClassName() const {
  switch (GetType()) {
    case kGdJobCast:
      return "CGdJobCast";
    case kGdJobCastResolve:
      return "CGdJobCastResolve";
    case kGdJobInstantCast:
      return "CGdJobInstantCast";
    case kGdJobSpecialAbilityCast:
      return "CGdJobSpecialAbilityCast";
    case kGdJobWarCry:
      return "CGdJobWarCry";
    default:
      return "CGdJobEvisceration";
  }
}

bool CGdJobCastTimed::HasSpell() const {
  // Decides the record layout as well as dump and checksum. Adding or removing a type here shifts
  // the fields read from savegames that hold such a job.
  return GetType() == kGdJobCast || GetType() == kGdJobCastResolve || GetType() == kGdJobSpecialAbilityCast;
}

bool CGdJobCastTimed::IsCancelable() const {
  const uint32_t t = GetType();
  return t == kGdJobCast || t == kGdJobInstantCast || t == kGdJobWarCry;
}

void CGdJobCastTimed::Schedule(uint32_t step, uint32_t reason) {
  if (CGdTriggerManager* triggers = GetGdTriggerManager()) triggers->ScheduleAt(this, step, reason);
}

// The base constructor stops the figure before anything here runs. An instant cast keeps an empty
// target, whatever the caller passes.
CGdJobCastTimed::CGdJobCastTimed(CGdJobChain* chain, uint32_t type, const CGdTarget& target, uint32_t spell)
    : CGdJob(chain, type, true), m_target(type == kGdJobInstantCast ? CGdTarget() : target), m_spell(spell) {
  m_startStep = GdCurrentStep();
  const std::string guard = std::string("[%i] ") + ClassName() + "::" + ClassName() + ": JobDuration <= 0!";
  auto timed = [&](float ms) {
    // Ten steps a second: 1500 ms gives 15. The single constant 0.001 widened to double lies
    // slightly above 0.001, so the product ends just over 15 and does not drop to 14 when the
    // fraction is cut off.
    const uint32_t steps = GdParamToCount(static_cast<double>(ms) * static_cast<double>(10.0f) *
                                          static_cast<double>(0.001f));
    if (steps == 0) Warn(guard);
    return m_startStep + (steps > 0 ? steps : 1u);
  };
  switch (type) {
    case kGdJobCast:
    case kGdJobWarCry:
      m_endStep = timed(CastMs(spell, 0.0f));
      break;
    case kGdJobSpecialAbilityCast:
      m_endStep = timed(CastMs(spell, 1.0f));
      // This type casts as the job starts, not when it ends. With spell 0 or without a figure the
      // job just takes its time.
      if (spell != 0 && GetFigure()) {
        CGdFigure* figure = GetFigure();
        GdCastSpell(figure->GetId(), spell, figure->GetSpellPower(spell), m_target, 1);
      }
      break;
    case kGdJobInstantCast:
      m_endStep = m_startStep + 1;
      break;
    case kGdJobEvisceration:
      // Devour may return without effect; the job lasts equally long either way.
      Devour();
      m_endStep = m_startStep + DataSteps(type);
      break;
    default:
      m_endStep = m_startStep + DataSteps(type);
      break;
  }
  if (type == kGdJobWarCry) {
    // The single constant 0.7 in double: 10 steps cry at 6, not 7.
    m_cryStep = m_startStep + GdParamToCount(static_cast<double>(m_endStep - m_startStep) * static_cast<double>(0.7f));
    // Reached by a war cry of one step: 1 * 0.7 counts as 0, which would put the cry on the
    // current step. Moved one step on, it shares its step with the end trigger.
    if (m_cryStep <= GdCurrentStep()) {
      Warn("[%i] CGdJobWarCry::CGdJobWarCry: JobDuration less then 150ms!");
      m_cryStep = GdCurrentStep() + 1;
    }
    Schedule(m_cryStep, kTriggerCry);
  }
  Schedule(m_endStep, kTriggerEnd);
}

CGdJobCastTimed::CGdJobCastTimed(CGdJobChain* chain, uint32_t type, CBaseStreamInputSeekable& in, uint32_t mode,
                                 CGdListenerLoadSaveLoad* load)
    : CGdJob(chain, type, in, mode, load) {
  if (mode != kGdModeSavegame) return;
  if (StreamRead<uint8_t>(in) != kVersion) {
    throw std::runtime_error(std::string(ClassName()) + "::" + ClassName() + ": savefile: wrong version!");
  }
  // Types without a stored target or spell keep the members' initial values. Nothing is scheduled
  // here, because the base constructor has already restored the pending triggers and a second end
  // trigger would be added.
  if (HasTarget()) m_target.Read(in);
  if (HasSpell()) m_spell = StreamRead<uint32_t>(in);
  m_startStep = StreamRead<uint32_t>(in);
  m_endStep = StreamRead<uint32_t>(in);
}

int CGdJobCastTimed::Trigger(uint32_t reason) {
  if (reason == kTriggerCry && GetType() == kGdJobWarCry) Cry();
  // EndJob deletes this job, so this test stands last and the return value uses no member.
  if (reason == kTriggerEnd) EndJob(kGdJobResultDone);
  return 1;
}

void CGdJobCastTimed::RequestEnd() {
  // Types other than the cast and the war cry ignore the request. They run on to their end trigger
  // and report done, not ended early, and so does a silenced war cry.
  if (GetType() == kGdJobCast) {
    EndJob(kGdJobResultEndedEarly);
  } else if (GetType() == kGdJobWarCry) {
    // Silent, but it runs its time.
    if (CGdTriggerManager* triggers = GetGdTriggerManager()) triggers->Remove(this, kTriggerCry);
  }
}

void CGdJobCastTimed::Cry() {
  CGdFigure* figure = GetFigure();
  if (!figure) return;
  // The war cry's record holds no spell: its chain does, also after a load.
  const auto* chain = dynamic_cast<const CGdJobChainCastSpell*>(GetChain());
  const uint32_t spell = chain ? chain->GetSpell() : m_spell;
  // The cry is aimed at the ground below the crying figure itself; m_target plays no part.
  const CGeoVector3& p = figure->GetWorldPosition();
  GdCastSpell(figure->GetId(), spell, figure->GetSpellPower(spell), CGdTarget::AtPoint({p.x, p.z}), 1);
  figure->NotifyWarCry(spell);
}

void CGdJobCastTimed::Devour() {
  CGdFigure* figure = GetFigure();
  CGdIdAdministration* registry = GetGdIdAdministration();
  auto* victim = registry ? dynamic_cast<CGdFigure*>(registry->GetEntity(m_target.ref.id)) : nullptr;
  // The victim is looked up by id alone, so the cast and the life test decide whether it is a dead
  // figure. Each early return here and below leaves both the body and the health of the devouring
  // figure as they were.
  if (!figure || !victim || victim->IsAlive()) return;
  if (victim->GetTask() == CGdFigure::kTaskHero || victim->GetTask() == CGdFigure::kTaskAvatar) return;
  if (victim->HasAspect(kGdAspectTypeLoot) || victim->HasAbility(kAbilityNoMagic)) return;
  // Chains are aborted while the victim still exists, since jobs reach their figure through the
  // chain. After the delete the pointer must not be used again; the healing below needs just the
  // devouring figure.
  victim->GetJobManager().AbortJobChains();
  delete victim;
  const float power = figure->GetSpellPower(kSpellEvisceration);
  const CResMain& data = *CResMain::Instance();
  const float heal = data.SpellExists(kSpellEvisceration)
                         ? data.SpellGet(kSpellEvisceration).GetParameter(9, power, 1)
                         : 0.0f;
  if (auto* health = static_cast<CGdAspectAttributesBase*>(figure->GetAspect(kGdAspectTypeHealth))) {
    health->ModifyCurrent(heal);
  }
}

void CGdJobCastTimed::Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) {
  CGdJob::Save(out, mode, save);
  if (mode != kGdModeSavegame) return;
  StreamWrite<uint8_t>(out, kVersion);
  // Same order and conditions as in the loading constructor. A changed layout needs a new
  // kVersion, as the reader recognises a record by that byte alone.
  if (HasTarget()) m_target.Write(out);
  if (HasSpell()) StreamWrite<uint32_t>(out, m_spell);
  StreamWrite<uint32_t>(out, m_startStep);
  StreamWrite<uint32_t>(out, m_endStep);
}

void CGdJobCastTimed::WriteCrc(CBaseStreamOutput& out) {
  // A war cry puts just its two steps into the checksum, without type, target or spell. The other
  // types write the target unconditionally, whereas Save asks HasTarget first.
  if (GetType() != kGdJobWarCry) {
    CGdJob::WriteCrc(out);
    m_target.WriteCrc(out);
    if (HasSpell()) StreamWrite<uint32_t>(out, m_spell);
  }
  StreamWrite<uint32_t>(out, m_startStep);
  StreamWrite<uint32_t>(out, m_endStep);
}

void CGdJobCastTimed::Dump(CBaseStreamTextOutput& out) {
  const uint32_t crc = ComputeCrc();
  const std::string name = ClassName();
  out.Write("# " + name + " #\n");
  GdDumpLine(out, "Crc", crc);
  // The base block sits inside this one and repeats the same Crc value, since ComputeCrc calls the
  // WriteCrc above in both cases.
  CGdJob::Dump(out);
  if (HasTarget()) m_target.Dump(out);
  if (HasSpell()) GdDumpLine(out, "Spell", m_spell);
  GdDumpLine(out, "StartStep", m_startStep);
  GdDumpLine(out, "EndStep", m_endStep);
  out.Write("# \\" + name + " #\n");
}
