/*
 * Holds what jobs share: the tie to a chain, the stop of the figure at the start, the first block
 * of the saved record and the release of triggers at the end. The figure is not stored but asked
 * from the chain each time. In a record this block precedes that of the derived class, matching
 * the order in which constructors run on loading.
 */
#include "gd/job/GdJob.h"

#include <stdexcept>
#include <string>

#include "base/BaseChecksum32.h"
#include "base/BaseStream.h"
#include "gd/core/GdDump.h"
#include "gd/core/GdServices.h"
#include "gd/core/GdTriggerManager.h"
#include "gd/entity/GdEntity.h"
#include "gd/entity/GdFigure.h"
#include "gd/job/GdJobChain.h"

CGdJob::CGdJob(CGdJobChain* chain, uint32_t type, bool stop)
    : CGdTriggerBase(kGdTriggerKindJob), m_chain(chain), m_type(type) {
  if (!stop) return;
  if (CGdFigure* figure = GetFigure()) figure->SetWalkSpeedCurrent(0.0f, false);
}

CGdJob::CGdJob(CGdJobChain* chain, uint32_t type, CBaseStreamInputSeekable& in, uint32_t mode,
               CGdListenerLoadSaveLoad* /*load*/)
    : CGdTriggerBase(kGdTriggerKindJob), m_chain(chain), m_type(type) {
  // Other modes store nothing after the type, which has already been read when this constructor
  // starts.
  if (mode != kGdModeSavegame) return;
  const uint8_t version = StreamRead<uint8_t>(in);
  if (version != kVersion) {
    throw std::runtime_error("CGdJob::CGdJob: savefile: wrong version! (Version: " + std::to_string(version) + ")\n");
  }
  GdLoadComponentTriggers(this, in, "CGdJob::CGdJob");
}

CGdJob::~CGdJob() {
  if (CGdTriggerManager* triggers = GetGdTriggerManager()) triggers->RemoveAll(this);
}

CGdFigure* CGdJob::GetFigure() const { return m_chain ? m_chain->GetOwner() : nullptr; }

void CGdJob::EndJob(uint32_t result) { m_chain->OnJobEnded(result); }

void CGdJob::WriteCrc(CBaseStreamOutput& out) { StreamWrite<uint32_t>(out, m_type); }

uint32_t CGdJob::ComputeCrc() {
  CBaseChecksum32 crc;
  // A virtual call, so the checksum covers the values of the derived class even when it is
  // requested from CGdJob::Dump.
  WriteCrc(crc);
  return crc.GetValue();
}

void CGdJob::Dump(CBaseStreamTextOutput& out) {
  const uint32_t crc = ComputeCrc();
  out.Write("# CGdJob #\n");
  GdDumpLine(out, "Crc", crc);
  GdDumpLine(out, "Type", m_type);
  out.Write("# \\CGdJob #\n");
}

void CGdJob::Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* /*save*/) {
  // Narrowed to a byte, which holds every type of EGdJobType, the largest being 31.
  StreamWrite<uint8_t>(out, static_cast<uint8_t>(m_type));
  if (mode != kGdModeSavegame) return;
  StreamWrite<uint8_t>(out, kVersion);
  GdSaveComponentTriggers(this, out);
}
