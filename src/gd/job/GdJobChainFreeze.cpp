/*
 * Holds a figure for a set number of steps by running the critical-hit chain and job under freeze
 * types of their own. Start turns the duration into an absolute end step and calls Stun, and
 * MakeHoldJob hands that end step to the hold job. In savegame mode both classes append a version
 * and their own fields to the base record, so each load constructor has to read in the order its
 * Save writes.
 */
#include "gd/job/GdJobChainFreeze.h"

#include <algorithm>
#include <stdexcept>

#include "base/BaseStream.h"
#include "gd/core/GdDump.h"
#include "gd/core/GdServices.h"
#include "gd/core/GdTriggerManager.h"
#include "gd/entity/GdEntity.h"

CGdJobChainFreeze::CGdJobChainFreeze(CGdFigure* figure, CBaseStreamInputSeekable& in, uint32_t mode,
                                     CGdListenerLoadSaveLoad* load)
    : CGdJobChainCriticalHit(kGdJobChainFreeze, figure, in, mode, load) {
  if (mode != kGdModeSavegame) return;
  if (StreamRead<uint8_t>(in) != kVersion) {
    throw std::runtime_error("CGdJobChainFreeze::CGdJobChainFreeze: savefile: wrong version!");
  }
  m_duration = StreamRead<uint32_t>(in);
  SetEndStep(StreamRead<uint32_t>(in));
}

void CGdJobChainFreeze::Start(CGdJobManager* manager) {
  CGdJobChain::Start(manager);
  // MakeHoldJob passes GetEndStep on to the hold job, so the end step must stand before Stun is
  // called. Started at step 500 with a duration of 30, the freeze ends at step 530.
  SetEndStep(GdCurrentStep() + m_duration);
  Stun();
}

void CGdJobChainFreeze::Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) {
  CGdJobChain::Save(out, mode, save);
  if (mode != kGdModeSavegame) return;
  StreamWrite<uint8_t>(out, kVersion);
  StreamWrite<uint32_t>(out, m_duration);
  StreamWrite<uint32_t>(out, GetEndStep());
}

void CGdJobChainFreeze::WriteCrc(CBaseStreamOutput& out) {
  CGdJobChain::WriteCrc(out);
  StreamWrite<uint32_t>(out, m_duration);
  StreamWrite<uint32_t>(out, GetEndStep());
}

void CGdJobChainFreeze::Dump(CBaseStreamTextOutput& out) {
  const uint32_t crc = ComputeCrc();
  out.Write("# CGdJobChainFreeze #\n");
  GdDumpLine(out, "Crc", crc);
  CGdJobChain::Dump(out);
  GdDumpLine(out, "Duration", m_duration);
  GdDumpLine(out, "EndStep", GetEndStep());
  out.Write("# \\CGdJobChainFreeze #\n");
}

// Keeps the end at least one step ahead: an end step of 500 at current step 500 becomes 501, while
// 530 stays 530. A duration of 0 therefore still holds the figure for one step.
CGdJobFreeze::CGdJobFreeze(CGdJobChain* chain, uint32_t endStep)
    : CGdJobCriticalHit(chain, kGdJobFreeze, 0, std::max(endStep, GdCurrentStep() + 1)) {}

CGdJobFreeze::CGdJobFreeze(CGdJobChain* chain, CBaseStreamInputSeekable& in, uint32_t mode,
                           CGdListenerLoadSaveLoad* load)
    : CGdJobCriticalHit(chain, kGdJobFreeze, in, mode, load) {
  if (mode != kGdModeSavegame) return;
  if (StreamRead<uint8_t>(in) != kVersion) {
    throw std::runtime_error("CGdJobFreeze::CGdJobFreeze: savefile: wrong version!");
  }
  SetEndStep(StreamRead<uint32_t>(in));
}

void CGdJobFreeze::Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) {
  CGdJob::Save(out, mode, save);
  if (mode != kGdModeSavegame) return;
  StreamWrite<uint8_t>(out, kVersion);
  StreamWrite<uint32_t>(out, GetEndStep());
}

void CGdJobFreeze::WriteCrc(CBaseStreamOutput& out) {
  CGdJob::WriteCrc(out);
  StreamWrite<uint32_t>(out, GetEndStep());
}

void CGdJobFreeze::Dump(CBaseStreamTextOutput& out) {
  const uint32_t crc = ComputeCrc();
  out.Write("# CGdJobFreeze #\n");
  GdDumpLine(out, "Crc", crc);
  CGdJob::Dump(out);
  GdDumpLine(out, "EndStep", GetEndStep());
  out.Write("# \\CGdJobFreeze #\n");
}
