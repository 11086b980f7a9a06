/*
 * Holds a figure stunned until a fixed step. Start works out the end step and Stun sets a hold job
 * and switches combat off; the job schedules one trigger for that step, and its end comes back
 * through OnJobEnded, which restores combat and finishes the chain. The end step is absolute and
 * kept in the chain, so a stun resumed after an interruption gets a new job for the remaining time
 * only. Chain and job each save their own versioned record behind that of their base class.
 */
#include "gd/job/GdJobChainCriticalHit.h"

#include <memory>
#include <stdexcept>
#include <string>

#include "base/BaseStream.h"
#include "gd/aspect/GdAspectCombat.h"
#include "gd/core/GdDump.h"
#include "gd/core/GdServices.h"
#include "gd/core/GdTriggerManager.h"
#include "gd/entity/GdEntity.h"
#include "gd/entity/GdFigure.h"
#include "res/ResMain.h"

namespace {
[[noreturn]] void ThrowVersion(const char* where, uint8_t version) {
  throw std::runtime_error(std::string(where) + ": savegame: unhandled version! (Version: " +
                           std::to_string(version) + ")\n");
}
}  // namespace

// --- chain -------------------------------------------------------------------------

CGdJobChainCriticalHit::CGdJobChainCriticalHit(CGdFigure* figure, CBaseStreamInputSeekable& in, uint32_t mode,
                                               CGdListenerLoadSaveLoad* load)
    : CGdJobChain(kGdJobChainCriticalHit, figure, in, mode, load) {
  // Save makes the same mode test, so in other modes neither side touches the stream beyond the
  // base record and the end step stays 0.
  if (mode != kGdModeSavegame) return;
  const uint8_t version = StreamRead<uint8_t>(in);
  if (version != kVersion) ThrowVersion("CGdJobChainCriticalHit::CGdJobChainCriticalHit", version);
  m_endStep = StreamRead<uint32_t>(in);
}

void CGdJobChainCriticalHit::SwitchCombat(bool on) {
  if (CGdAspectCombat* combat = GetOwner() ? GetOwner()->GetAspectCombat() : nullptr) combat->SwitchOn(on);
}

void CGdJobChainCriticalHit::Stun() {
  // MakeHoldJob is virtual, so a derived chain puts its own job here and keeps the rest of the
  // stun. It reads m_endStep, which must therefore be set before Stun is called.
  SetCurrentJob(MakeHoldJob());
  SwitchCombat(false);
}

uint32_t CGdJobChainCriticalHit::ComputeEndStep(uint32_t now, uint32_t durationMs) {
  // The product is taken in 64 bits because ms x 10 can exceed 32 bits. With now = 100, 1500 ms
  // gives 15 steps and ends at 115; 50 ms gives 0 steps, raised to 1, and ends at 101.
  const uint32_t steps = static_cast<uint32_t>(uint64_t(durationMs) * 10u / 1000u);
  return now + (steps > 0 ? steps : 1u);
}

void CGdJobChainCriticalHit::Start(CGdJobManager* manager) {
  CGdJobChain::Start(manager);
  m_endStep = ComputeEndStep(GdCurrentStep(), CResMain::Instance()->JobDurationGet(kGdJobCriticalHit));
  Stun();
}

void CGdJobChainCriticalHit::Interrupt() {
  CGdJobChain::Interrupt();
  Cancel();
}

void CGdJobChainCriticalHit::Resume() {
  CGdJobChain::Resume();
  // With an end step of 115, resuming at 112 stuns for 3 more steps, while resuming at 115 or
  // later finishes at once instead of scheduling a trigger that is already due.
  if (GdCurrentStep() >= m_endStep) {
    Finish(kGdJobResultDone);
    return;
  }
  Stun();
}

void CGdJobChainCriticalHit::OnJobEnded(uint32_t /*result*/) {
  DeleteCurrentJob();
  // Combat comes back on before either Finish below, whether the stun ran out or was cut short.
  // The job's own result is ignored; the chain's cancelled mark and interrupted flag choose what
  // is reported.
  SwitchCombat(true);
  if (!IsCancelled()) {
    Finish(kGdJobResultDone);
  } else {
    Finish(HasFlag(kFlagInterrupted) ? kGdJobResultStuck : kGdJobResultEndedEarly);
  }
}

void CGdJobChainCriticalHit::Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) {
  CGdJobChain::Save(out, mode, save);
  if (mode != kGdModeSavegame) return;
  StreamWrite<uint8_t>(out, kVersion);
  StreamWrite<uint32_t>(out, m_endStep);
}

void CGdJobChainCriticalHit::WriteCrc(CBaseStreamOutput& out) {
  CGdJobChain::WriteCrc(out);
  StreamWrite<uint32_t>(out, m_endStep);
}

void CGdJobChainCriticalHit::Dump(CBaseStreamTextOutput& out) {
  const uint32_t crc = ComputeCrc();
  out.Write("# CGdJobChainCriticalHit #\n");
  GdDumpLine(out, "Crc", crc);
  CGdJobChain::Dump(out);
  GdDumpLine(out, "EndStep", m_endStep);
  out.Write("# \\CGdJobChainCriticalHit #\n");
}

// --- job ---------------------------------------------------------------------------

CGdJobCriticalHit::CGdJobCriticalHit(CGdJobChain* chain, uint32_t endStep)
    : CGdJobCriticalHit(chain, kGdJobCriticalHit, GdCurrentStep(), endStep) {}

CGdJobCriticalHit::CGdJobCriticalHit(CGdJobChain* chain, uint32_t type, uint32_t startStep, uint32_t endStep)
    : CGdJob(chain, type, true), m_startStep(startStep), m_endStep(endStep) {
  // This trigger is what ends the job by itself; without a trigger manager only RequestEnd or
  // Cancel ends it.
  if (CGdTriggerManager* triggers = GetGdTriggerManager()) triggers->ScheduleAt(this, m_endStep, kTriggerEnd);
}

CGdJobCriticalHit::CGdJobCriticalHit(CGdJobChain* chain, CBaseStreamInputSeekable& in, uint32_t mode,
                                     CGdListenerLoadSaveLoad* load)
    : CGdJob(chain, kGdJobCriticalHit, in, mode, load) {
  if (mode != kGdModeSavegame) return;
  const uint8_t version = StreamRead<uint8_t>(in);
  if (version != kVersion) ThrowVersion("CGdJobCriticalHit::CGdJobCriticalHit", version);
  // Start step then end step, the order Save writes them in. The values are only restored here;
  // this constructor schedules nothing.
  m_startStep = StreamRead<uint32_t>(in);
  m_endStep = StreamRead<uint32_t>(in);
}

int CGdJobCriticalHit::Trigger(uint32_t reason) {
  if (reason == kTriggerEnd) EndJob(kGdJobResultDone);
  return 1;
}

void CGdJobCriticalHit::Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) {
  CGdJob::Save(out, mode, save);
  if (mode != kGdModeSavegame) return;
  StreamWrite<uint8_t>(out, kVersion);
  StreamWrite<uint32_t>(out, m_startStep);
  StreamWrite<uint32_t>(out, m_endStep);
}

void CGdJobCriticalHit::WriteCrc(CBaseStreamOutput& out) {
  CGdJob::WriteCrc(out);
  StreamWrite<uint32_t>(out, m_startStep);
  StreamWrite<uint32_t>(out, m_endStep);
}

void CGdJobCriticalHit::Dump(CBaseStreamTextOutput& out) {
  const uint32_t crc = ComputeCrc();
  out.Write("# CGdJobCriticalHit #\n");
  GdDumpLine(out, "Crc", crc);
  CGdJob::Dump(out);
  GdDumpLine(out, "StartStep", m_startStep);
  GdDumpLine(out, "EndStep", m_endStep);
  out.Write("# \\CGdJobCriticalHit #\n");
}
