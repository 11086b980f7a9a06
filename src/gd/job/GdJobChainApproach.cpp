/*
 * Runs a walk toward one target and the act at its end. Start and Resume both go through Begin,
 * which either acts on the spot or creates a follower, registers with the target and sets the
 * walking job. OnJobEnded takes that apart again and calls Arrive or OnWalkFailed before Finish.
 * The target is held by id and looked up whenever it is needed, so no pointer to it has to stay
 * valid between calls.
 */
#include "gd/job/GdJobChainApproach.h"

#include <memory>
#include <stdexcept>

#include "base/BaseStream.h"
#include "gd/core/GdDump.h"
#include "gd/core/GdListenerLoadSave.h"
#include "gd/core/GdServices.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdObject.h"
#include "gd/entity/GdPlayerBase.h"
#include "gd/entity/GdTarget.h"
#include "gd/job/GdJobChainGoto.h"

CGdPlayerBase* GdFigureOwnerPlayer(const CGdFigure* figure) {
  return figure ? CGdPlayerBase::GetPlayerById(figure->GetOwner()) : nullptr;
}

// `names` is kept by reference, so it must outlive the chain; a temporary would dangle.
CGdJobChainApproach::CGdJobChainApproach(uint16_t type, CGdFigure* figure, uint32_t target, const SNames& names)
    : CGdJobChain(type, figure), m_names(names), m_target(target) {}

CGdJobChainApproach::CGdJobChainApproach(uint16_t type, CGdFigure* figure, CBaseStreamInputSeekable& in,
                                         uint32_t mode, CGdListenerLoadSaveLoad* load, const SNames& names)
    : CGdJobChain(type, figure, in, mode, load), m_names(names) {
  if (mode != kGdModeSavegame) return;
  if (StreamRead<uint8_t>(in) != kVersion) throw std::runtime_error(names.wrongVersion);
  m_target = StreamRead<uint32_t>(in);
}

void CGdJobChainApproach::ReadLinks(CGdListenerLoadSaveLoad* load) {
  if (!load) return;
  if (m_names.loadFigure) load->ReadSinkPointer(&m_figurePart, m_names.loadFigure);
  if (m_names.loadObject) load->ReadSinkPointer(&m_objectPart, m_names.loadObject);
}

CGdJobChainApproach::~CGdJobChainApproach() { Listen(false); }

void CGdJobChainApproach::Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) {
  CGdJobChain::Save(out, mode, save);
  if (mode != kGdModeSavegame) return;
  StreamWrite<uint8_t>(out, kVersion);
  StreamWrite<uint32_t>(out, m_target);
  // WriteExtra also serves WriteCrc, so a field a class adds there enters both the record and the
  // checksum, and its loading constructor has to read it right after Target.
  WriteExtra(out);
  if (!save) return;
  if (m_names.saveFigure) save->SaveSinkInfo(&m_figurePart, m_names.saveFigure);
  if (m_names.saveObject) save->SaveSinkInfo(&m_objectPart, m_names.saveObject);
}

void CGdJobChainApproach::WriteCrc(CBaseStreamOutput& out) {
  CGdJobChain::WriteCrc(out);
  StreamWrite<uint32_t>(out, m_target);
  WriteExtra(out);
}

void CGdJobChainApproach::Dump(CBaseStreamTextOutput& out) {
  const uint32_t crc = ComputeCrc();
  out.Write(std::string("# ") + m_names.cls + " #\n");
  GdDumpLine(out, "Crc", crc);
  CGdJobChain::Dump(out);
  GdDumpLine(out, "Target", m_target);
  DumpExtra(out);
  out.Write(std::string("# \\") + m_names.cls + " #\n");
}

CGdEntity* CGdJobChainApproach::TargetEntity() const {
  CGdIdAdministration* registry = GetGdIdAdministration();
  return registry ? registry->GetEntity(m_target) : nullptr;
}

void CGdJobChainApproach::Listen(bool on) {
  CGdEntity* target = TargetEntity();
  // The save texts double as a switch: a class without one never registers that listener part, and
  // no link for it is saved either.
  if (target && target->GetCategory() == kGdCategoryFigure && m_names.saveFigure) {
    auto* figure = static_cast<CGdFigure*>(target);
    if (on) {
      figure->AddListener(&m_figurePart, m_names.startTag);
    } else {
      figure->RemoveListener(&m_figurePart);
    }
  } else if (target && target->GetCategory() == kGdCategoryObject && m_names.saveObject) {
    // The class registered for the object category need not be CGdObject.
    auto* object = dynamic_cast<CGdObject*>(target);
    if (!object) return;
    if (on) {
      object->AddListener(&m_objectPart, m_names.startTag);
    } else {
      object->RemoveListener(&m_objectPart);
    }
  }
}

void CGdJobChainApproach::Start(CGdJobManager* manager) {
  CGdJobChain::Start(manager);
  Begin();
}

void CGdJobChainApproach::Resume() {
  CGdJobChain::Resume();
  Begin();
}

void CGdJobChainApproach::Interrupt() {
  // The flag goes up first, so whatever Cancel sets off already sees the chain interrupted. Resume
  // later clears the cancel flag before Begin, or the new walk would count as cancelled when it
  // ends.
  CGdJobChain::Interrupt();
  Cancel();
}

void CGdJobChainApproach::Begin() {
  CGdEntity* target = TargetEntity();
  if (!target) {
    Finish(kGdJobResultFailed);
    return;
  }
  const CGdFigure* figure = GetOwner();
  const uint8_t kind = FliesToTarget() && figure && figure->IsFlying() ? kGdPathFollowerFlytoRangeOther
                                                                        : kGdPathFollowerGotoRangeOther;
  // Without a follower there is no walk: the chain acts now, with neither listener nor job, and
  // OnJobEnded plays no part.
  if (!CreatePathFollower(target->GetTarget(), SGdRange{1.0f, 5.0f}, kind)) {
    Arrive();
    Finish(kGdJobResultDone);
    return;
  }
  Listen(true);
  SetCurrentJob(std::make_unique<CGdJobGoto>(this, 1, 2));
}

void CGdJobChainApproach::OnJobEnded(uint32_t result) {
  // Asked before the job is deleted, since the answer comes from the job itself.
  const bool walked = GetCurrentJob() && GetCurrentJob()->IsGoto();
  DeleteCurrentJob();
  if (walked) {
    Listen(false);
    DeletePathFollower();
  }
  // Arriving is not enough once the chain was cancelled: a result of done with the cancel flag set
  // still leads to OnWalkFailed and an early end.
  if (IsCancelled() || result != kGdJobResultDone) {
    OnWalkFailed();
    Finish(kGdJobResultEndedEarly);
    return;
  }
  if (walked) Arrive();
  Finish(kGdJobResultDone);
}
