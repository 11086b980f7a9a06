/*
 * Holds what job chains share: the current job, the path follower, the flags and the link to the
 * job manager. Start stores the manager, derived classes then install jobs through SetCurrentJob,
 * and a job's end comes back through their OnJobEnded, where they pick the next step or call
 * Finish. A cancel marks the chain and passes to the job or, without one, straight to OnJobEnded.
 * Save and the loading constructor mirror each other field by field, while WriteCrc feeds the same
 * state to a checksum.
 */
#include "gd/job/GdJobChain.h"

#include <stdexcept>
#include <string>

#include "base/BaseChecksum32.h"
#include "base/BaseStream.h"
#include "gd/core/GdDump.h"
#include "gd/core/GdTriggerManager.h"
#include "gd/entity/GdEntity.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdTarget.h"
#include "gd/job/GdJobFactory.h"
#include "gd/job/GdJobManager.h"

CGdJobChain::CGdJobChain(uint16_t type, CGdFigure* figure) : m_type(type), m_owner(figure) {}

CGdJobChain::CGdJobChain(uint16_t type, CGdFigure* figure, CBaseStreamInputSeekable& in, uint32_t mode,
                         CGdListenerLoadSaveLoad* load)
    : m_type(type), m_owner(figure) {
  if (mode != kGdModeSavegame) return;
  // The manager is not in the record, so a loaded chain gets it here instead of from Start. It is
  // set before the job is built, because that job is handed this half-built chain.
  m_manager = figure ? &figure->GetJobManager() : nullptr;
  const uint8_t version = StreamRead<uint8_t>(in);
  if (version != kVersion) {
    throw std::runtime_error("CGdJobChain::CGdJobChain: Savegame: unhandled version! (Version: " +
                             std::to_string(version) + ")\n");
  }
  m_flags = StreamRead<uint16_t>(in);
  m_cancel = StreamRead<uint32_t>(in);
  m_interruptStep = StreamRead<uint32_t>(in);
  const uint16_t jobs = StreamRead<uint16_t>(in);
  // A chain holds one job at most; more would be a damaged record.
  if (jobs > 1) {
    throw std::runtime_error("CGdJobChain::CGdJobChain: Savegame: bad job count! (Count: " + std::to_string(jobs) +
                             ")\n");
  }
  if (jobs == 1) m_job.reset(CreateJobFromStream(this, in, mode, load));
  if (StreamRead<uint8_t>(in) != 0) m_follower.reset(CreatePathFollowerFromStream(figure, in, mode));
}

CGdJobChain::~CGdJobChain() = default;

void CGdJobChain::Start(CGdJobManager* manager) {
  m_flags |= kFlagStarted;
  m_manager = manager;
}

int CGdJobChain::RequestEnd() {
  // Set before the job hears of it: the job's end may come back through OnJobEnded, where derived
  // chains test IsCancelled. Finish may delete the chain on the way, so afterwards only a constant
  // is returned.
  m_cancel = 1;
  if (m_job) {
    m_job->RequestEnd();
    return 1;
  }
  OnJobEnded(kGdJobResultEndedEarly);
  return 0;
}

int CGdJobChain::Cancel() {
  m_cancel = 1;
  if (m_job) {
    m_job->Cancel();
    return 1;
  }
  OnJobEnded(kGdJobResultEndedEarly);
  return 0;
}

void CGdJobChain::Interrupt() {
  m_flags |= kFlagInterrupted;
  m_interruptStep = GdCurrentStep();
}

void CGdJobChain::Resume() {
  m_flags &= static_cast<uint16_t>(~kFlagInterrupted);
  m_cancel = 0;
  // The chain that ran in front (a stun, a freeze) was the last job the
  // listeners heard of; without this the figure's visual would keep showing
  // it until the kept job ends. Chains that dropped their job tell through
  // SetCurrentJob when they start the next one.
  if (m_job && m_owner) m_owner->NotifyJobChainChanged();
}

void CGdJobChain::Finish(uint32_t result) {
  // Without a manager, as in a chain that was never started, the end is reported to nobody.
  if (m_manager) m_manager->OnJobChainFinished(result, this);
}

void CGdJobChain::SetCurrentJob(std::unique_ptr<CGdJob> job) {
  // The assignment destroys the job held before. The new one is in place before the listeners are
  // told, so a listener that asks for the current job gets it.
  m_job = std::move(job);
  if (m_owner) m_owner->NotifyJobChainChanged();
}

bool CGdJobChain::CreatePathFollower(const CGdTarget& target, const SGdRange& range, uint8_t kind) {
  m_follower.reset(CreatePathFollowerOfKind(kind, m_owner, target, range));
  if (m_follower && m_follower->IsFinished()) m_follower.reset();
  return m_follower != nullptr;
}

void CGdJobChain::Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) {
  if (mode != kGdModeSavegame) return;
  // The loading constructor begins at the version, so this byte must be consumed before it runs.
  StreamWrite<uint8_t>(out, static_cast<uint8_t>(m_type));
  StreamWrite<uint8_t>(out, kVersion);
  StreamWrite<uint16_t>(out, m_flags);
  StreamWrite<uint32_t>(out, m_cancel);
  StreamWrite<uint32_t>(out, m_interruptStep);
  StreamWrite<uint16_t>(out, m_job ? 1 : 0);
  if (m_job) m_job->Save(out, mode, save);
  StreamWrite<uint8_t>(out, m_follower ? 1 : 0);
  if (m_follower) m_follower->Save(out, mode);
}

void CGdJobChain::WriteCrc(CBaseStreamOutput& out) {
  StreamWriteRun<uint8_t, uint16_t, uint32_t, uint32_t>(out, static_cast<uint8_t>(m_type), m_flags, m_cancel,
                                                        m_interruptStep);
  if (m_job) m_job->WriteCrc(out);
  if (m_follower) m_follower->WriteCrc(out);
}

uint32_t CGdJobChain::ComputeCrc() {
  CBaseChecksum32 crc;
  // WriteCrc is virtual, so a derived chain's fields count too. When a derived Dump calls the base
  // Dump, both Crc lines therefore show the same number.
  WriteCrc(crc);
  return crc.GetValue();
}

void CGdJobChain::Dump(CBaseStreamTextOutput& out) {
  const uint32_t crc = ComputeCrc();
  out.Write("# CGdJobChain #\n");
  GdDumpLine(out, "Crc", crc);
  GdDumpLine(out, "Type", static_cast<uint32_t>(m_type));
  GdDumpLine(out, "Owner: id, category",
             m_owner ? std::to_string(m_owner->GetId()) + ", " + std::to_string(m_owner->GetCategory()) : "0, 0");
  GdDumpLine(out, "Flags", static_cast<uint32_t>(m_flags));
  if (m_job) {
    m_job->Dump(out);
  } else {
    out.Write("no current job\n");
  }
  GdDumpLine(out, "CancelJobChain", m_cancel);
  GdDumpLine(out, "InterruptStep", m_interruptStep);
  if (m_follower) m_follower->Dump(out);
  out.Write("# \\CGdJobChain #\n");
  out.Write(std::string(89, '-') + "\n");
}
