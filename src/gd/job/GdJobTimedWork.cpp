/*
 * Gives work jobs a fixed span of steps and lets work chains pick up again after an interruption.
 * StartTimer sets the span and schedules the trigger that ends the job as done; the savegame
 * constructor restores the steps without scheduling. An interrupted chain gives up its job and
 * asks NextStep for a new one on resuming.
 */
#include "gd/job/GdJobTimedWork.h"

#include <algorithm>
#include <string>

#include "base/BaseStream.h"
#include "gd/core/GdDump.h"
#include "gd/core/GdServices.h"
#include "gd/core/GdTriggerManager.h"
#include "gd/entity/GdEntity.h"
#include "gd/entity/GdIdAdministration.h"

CGdJobTimedWork::CGdJobTimedWork(CGdJobChain* chain, uint32_t type, CBaseStreamInputSeekable& in, uint32_t mode,
                                 CGdListenerLoadSaveLoad* load, void (*wrongVersion)(uint32_t type, uint8_t version))
    : CGdJob(chain, type, in, mode, load) {
  if (mode != kGdModeSavegame) return;
  const uint8_t version = StreamRead<uint8_t>(in);
  if (version != kVersion) wrongVersion(type, version);
  m_startStep = StreamRead<uint32_t>(in);
  m_endStep = StreamRead<uint32_t>(in);
}

// Called at step 100, 5 steps end at 105 and 0 steps at 101. Until this runs, a new job has both
// steps at 0 and no end trigger.
void CGdJobTimedWork::StartTimer(uint32_t steps) {
  m_startStep = GdCurrentStep();
  m_endStep = m_startStep + std::max<uint32_t>(steps, 1);
  if (CGdTriggerManager* triggers = GetGdTriggerManager()) triggers->ScheduleAt(this, m_endStep, kTriggerEnd);
}

int CGdJobTimedWork::Trigger(uint32_t reason) {
  if (reason == kTriggerEnd) EndJob(kGdJobResultDone);
  return 1;
}

void CGdJobTimedWork::Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) {
  CGdJob::Save(out, mode, save);
  if (mode != kGdModeSavegame) return;
  StreamWrite<uint8_t>(out, kVersion);
  StreamWrite<uint32_t>(out, m_startStep);
  StreamWrite<uint32_t>(out, m_endStep);
}

void CGdJobTimedWork::WriteCrc(CBaseStreamOutput& out) {
  CGdJob::WriteCrc(out);
  StreamWrite<uint32_t>(out, m_startStep);
  StreamWrite<uint32_t>(out, m_endStep);
}

void CGdJobTimedWork::DumpSteps(CBaseStreamTextOutput& out, const char* name) {
  const uint32_t crc = ComputeCrc();
  out.Write(std::string("# ") + name + " #\n");
  GdDumpLine(out, "Crc", crc);
  CGdJob::Dump(out);
  GdDumpLine(out, "StartStep", m_startStep);
  GdDumpLine(out, "EndStep", m_endStep);
  out.Write(std::string("# \\") + name + " #\n");
}

void CGdJobChainWork::Interrupt() {
  CGdJobChain::Interrupt();
  // Cancel may finish the chain, and the manager keeps a finished front chain only if it is
  // already flagged as interrupted, so the base call goes first.
  Cancel();
}

void CGdJobChainWork::Resume() {
  CGdJobChain::Resume();
  const CGdIdAdministration* registry = GetGdIdAdministration();
  if (registry && registry->GetState() == kGdStateRunning) {
    // False because no walk has just arrived: the old job was cancelled, and the work is decided
    // afresh.
    NextStep(false);
  } else {
    Finish(kGdJobResultFailed);
  }
}
