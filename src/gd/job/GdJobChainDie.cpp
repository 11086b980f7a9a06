/*
 * Takes a dying figure from its death to its removal. Start sets a die job; when that ends,
 * OnJobEnded either deletes the figure at once or sets a corpse-rot job, whose end leads to the
 * deletion. Both jobs wait for one scheduled trigger and answer it with EndJob, which brings
 * control back to the chain. Deleting the owner can reach back into the chain, so m_ownerDeleted
 * records that it has begun.
 */
#include "gd/job/GdJobChainDie.h"

#include <memory>
#include <stdexcept>

#include "base/BaseStream.h"
#include "gd/aspect/GdAspect.h"
#include "gd/core/GdDump.h"
#include "gd/core/GdServices.h"
#include "gd/core/GdTriggerManager.h"
#include "gd/core/GtGameSettings.h"
#include "gd/entity/GdEntity.h"
#include "gd/entity/GdFigure.h"
#include "res/ResMain.h"

namespace {
uint32_t JobDuration(uint16_t key) {
  const CResMain* res = CResMain::Instance();
  // Without resources the duration is 0; both jobs turn that into a wait of at least one step.
  return res ? res->JobDurationGet(key) : 0;
}
// Milliseconds as whole steps of 100 ms.
uint32_t MsToSteps(uint32_t ms) { return static_cast<uint32_t>(uint64_t(ms) * 10u / 1000u); }
}  // namespace

// --- chain -------------------------------------------------------------------------

CGdJobChainDie::CGdJobChainDie(CGdFigure* figure, CBaseStreamInputSeekable& in, uint32_t mode,
                               CGdListenerLoadSaveLoad* load)
    : CGdJobChain(kGdJobChainDie, figure, in, mode, load) {
  if (mode != kGdModeSavegame) return;
  if (StreamRead<uint8_t>(in) != kVersion) {
    throw std::runtime_error("CGdJobChainDie::CGdJobChainDie: savefile: wrong version!");
  }
  m_ownerDeleted = StreamRead<uint32_t>(in);
}

void CGdJobChainDie::Start(CGdJobManager* manager) {
  CGdJobChain::Start(manager);
  CGdFigure* figure = GetOwner();
  // A pet loses its pet aspect as soon as it starts dying, not when its body is removed.
  if (figure && figure->GetTask() == CGdFigure::kTaskPet) figure->DeleteAspect(kGdAspectTypePet);
  SetCurrentJob(std::make_unique<CGdJobDie>(this));
}

void CGdJobChainDie::Abort() {
  // The job is dropped without waiting for its trigger, so neither the corpse stage nor the
  // deletion of the figure follows.
  DeleteCurrentJob();
  Finish(kGdJobResultEndedEarly);
}

void CGdJobChainDie::DeleteOwner() {
  // The mark must be set before the delete: a cancel arriving while the figure is destroyed reads
  // it in OnJobEnded, and no member may be relied on afterwards. Callers return straight after
  // this method for the same reason.
  m_ownerDeleted = 1;
  delete GetOwner();
}

void CGdJobChainDie::OnJobEnded(uint32_t /*result*/) {
  const CGdJob* job = GetCurrentJob();
  // The type is read before DeleteCurrentJob destroys the job, since it decides below which stage
  // comes next.
  const uint32_t type = job ? job->GetType() : 0;
  DeleteCurrentJob();
  if (IsCancelled()) {
    // Once the deletion of the owner has begun, the chain must not finish on top of it; a plain
    // cancel does finish, and leaves the figure in existence.
    if (!m_ownerDeleted) Finish(kGdJobResultEndedEarly);
    return;
  }
  CGdFigure* figure = GetOwner();
  if (!figure) {
    Finish(kGdJobResultEndedEarly);
    return;
  }
  if (type == kGdJobDie) {
    // Flying and summoned figures leave no corpse: they are deleted right after the die job,
    // without the corpse-rotted notice.
    if (figure->GetFlags() & (CGdFigure::kFlagFlying | CGdFigure::kFlagSummoned)) {
      DeleteOwner();
      return;
    }
    SetCurrentJob(std::make_unique<CGdJobCorpseRot>(this));
    return;
  }
  // Reached when the job that ended was not the die job. The notice has to come first, because the
  // figure pointer is dead after DeleteOwner.
  figure->NotifyCorpseRotted();
  DeleteOwner();
}

void CGdJobChainDie::Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) {
  CGdJobChain::Save(out, mode, save);
  if (mode != kGdModeSavegame) return;
  StreamWrite<uint8_t>(out, kVersion);
  StreamWrite<uint32_t>(out, m_ownerDeleted);
}

void CGdJobChainDie::WriteCrc(CBaseStreamOutput& out) {
  CGdJobChain::WriteCrc(out);
  StreamWrite<uint32_t>(out, m_ownerDeleted);
}

void CGdJobChainDie::Dump(CBaseStreamTextOutput& out) {
  const uint32_t crc = ComputeCrc();
  out.Write("# CGdJobChainDie #\n");
  GdDumpLine(out, "Crc", crc);
  CGdJobChain::Dump(out);
  GdDumpLine(out, "OwnerDeleted", m_ownerDeleted);
  out.Write("# \\CGdJobChainDie #\n");
}

// --- die job -------------------------------------------------------------------------

uint32_t CGdJobDie::GetDieSteps() { return MsToSteps(JobDuration(kGdJobDie)); }

CGdJobDie::CGdJobDie(CGdJobChain* chain) : CGdJob(chain, kGdJobDie, true), m_startStep(GdCurrentStep()) {
  const CGdFigure* figure = GetFigure();
  const uint32_t flags = figure ? figure->GetFlags() : 0;
  uint32_t steps = 0;
  // Summoned is tested before flying, so a figure with both flags gets the summoned time. At 100
  // ms a step, a pet takes 1 second, another summoned figure 3 seconds and a flying one half a
  // second. Without a figure the flags are 0, so the pointer is not used here.
  if (flags & CGdFigure::kFlagSummoned) {
    steps = figure->GetTask() == CGdFigure::kTaskPet ? 10 : 30;
  } else if (flags & CGdFigure::kFlagFlying) {
    steps = 5;
  } else {
    steps = GetDieSteps();
  }
  // A death of no duration would be scheduled now and never end.
  m_endStep = m_startStep + (steps > 0 ? steps : 1);
  if (CGdTriggerManager* triggers = GetGdTriggerManager()) triggers->ScheduleAt(this, m_endStep, kTriggerEnd);
}

CGdJobDie::CGdJobDie(CGdJobChain* chain, CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load)
    : CGdJob(chain, kGdJobDie, in, mode, load) {
  if (mode != kGdModeSavegame) return;
  if (StreamRead<uint8_t>(in) != kVersion) throw std::runtime_error("CGdJobDie::CGdJobDie: savefile: wrong version!");
  m_startStep = StreamRead<uint32_t>(in);
  m_endStep = StreamRead<uint32_t>(in);
}

int CGdJobDie::Trigger(uint32_t /*reason*/) {
  // The reason is not looked at, since kTriggerEnd is the only one this job schedules.
  EndJob(kGdJobResultDone);
  return 1;
}

void CGdJobDie::Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) {
  CGdJob::Save(out, mode, save);
  if (mode != kGdModeSavegame) return;
  StreamWrite<uint8_t>(out, kVersion);
  StreamWrite<uint32_t>(out, m_startStep);
  StreamWrite<uint32_t>(out, m_endStep);
}

void CGdJobDie::WriteCrc(CBaseStreamOutput& out) {
  CGdJob::WriteCrc(out);
  StreamWrite<uint32_t>(out, m_startStep);
  StreamWrite<uint32_t>(out, m_endStep);
}

void CGdJobDie::Dump(CBaseStreamTextOutput& out) {
  const uint32_t crc = ComputeCrc();
  out.Write("# CGdJobDie #\n");
  GdDumpLine(out, "Crc", crc);
  CGdJob::Dump(out);
  GdDumpLine(out, "StartStep", m_startStep);
  GdDumpLine(out, "EndStep", m_endStep);
  out.Write("# \\CGdJobDie #\n");
}

// --- corpse-rot job ----------------------------------------------------------------------

uint32_t CGdJobCorpseRot::GetCorpseSteps(const CGdFigure& figure) {
  // Counted in steps of 100 ms: an avatar's corpse lasts 6 minutes in single player, also assumed
  // without settings, and 3 minutes in other modes; a hero's lasts 3 minutes in each mode.
  switch (figure.GetTask()) {
    case CGdFigure::kTaskAvatar: {
      const CGtGameSettings* settings = GetGdGameSettings();
      const uint32_t mode = settings ? settings->GetGameMode() : kGdGameModeSingle;
      return mode == kGdGameModeSingle ? 3600 : 1800;
    }
    case CGdFigure::kTaskHero:
      return 1800;
    default:
      break;
  }
  const uint32_t ms = JobDuration(kGdJobCorpseRot);
  const uint32_t unit = figure.GetUnitId();
  const CResMain* res = CResMain::Instance();
  // The unit number is judged by the set it belongs to: if the RTS units contain it, only 190 rots
  // fast; otherwise the other three do. So 1656 gets the short time only when it is no RTS unit.
  const bool shortRot = res && res->UnitExistsRTS(unit) ? unit == 190 : (unit == 1656 || unit == 1659 || unit == 1722);
  // Dividing by 10000 instead of 1000 makes the short time a tenth: 60000 ms gives 600 steps
  // normally and 60 for a fast-rotting unit.
  return static_cast<uint32_t>(uint64_t(ms) * 10u / (shortRot ? 10000u : 1000u));
}

CGdJobCorpseRot::CGdJobCorpseRot(CGdJobChain* chain) : CGdJob(chain, kGdJobCorpseRot, true) {
  const CGdFigure* figure = GetFigure();
  // Returning here schedules no trigger, so the corpse of a figure with loot or the no-rot flag
  // does not time out through this job.
  if (!figure || figure->HasAspect(kGdAspectTypeLoot) || (figure->GetFlags() & CGdFigure::kFlagNoCorpseRot)) return;
  const uint32_t corpse = GetCorpseSteps(*figure);
  const uint32_t die = CGdJobDie::GetDieSteps();
  // Corpse time counts from the start of the death, so the steps spent dying are taken off: 600
  // and 30 leave 570. If dying takes as long or longer, the unsigned difference would be 0 or wrap
  // to a huge delay, so 1 is used.
  const uint32_t delay = corpse > die ? corpse - die : 1;
  if (CGdTriggerManager* triggers = GetGdTriggerManager()) triggers->Schedule(this, delay, kTriggerEnd);
}

CGdJobCorpseRot::CGdJobCorpseRot(CGdJobChain* chain, CBaseStreamInputSeekable& in, uint32_t mode,
                                 CGdListenerLoadSaveLoad* load)
    : CGdJob(chain, kGdJobCorpseRot, in, mode, load) {
  if (mode != kGdModeSavegame) return;
  // The record is the version byte alone, as the job has no fields of its own; it must still be
  // read to keep the stream in step with Save.
  if (StreamRead<uint8_t>(in) != kVersion) {
    throw std::runtime_error("CGdJobCorpseRot::CGdJobCorpseRot: savefile: wrong version!");
  }
}

int CGdJobCorpseRot::Trigger(uint32_t /*reason*/) {
  EndJob(kGdJobResultDone);
  return 1;
}

void CGdJobCorpseRot::Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) {
  CGdJob::Save(out, mode, save);
  if (mode == kGdModeSavegame) StreamWrite<uint8_t>(out, kVersion);
}

void CGdJobCorpseRot::Dump(CBaseStreamTextOutput& out) {
  const uint32_t crc = ComputeCrc();
  out.Write("# CGdJobCorpseRot #\n");
  GdDumpLine(out, "Crc", crc);
  CGdJob::Dump(out);
  out.Write("# \\CGdJobCorpseRot #\n");
}
