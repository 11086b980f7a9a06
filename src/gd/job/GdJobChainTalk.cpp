/*
 * Runs conversations as job chains. A talk chain walks to its partner if asked, then starts a talk
 * job, reports the dialog to the player and gives a partner figure a chain of its own that talks
 * back. The signal flag decides which side reports and calls for an answer, so two chains facing
 * each other do not set each other off. The talk job keeps the figure's combat switched off until
 * a trigger, an end request or a cancel ends it. The script talk chain uses the same job with no
 * partner and no walk.
 */
#include "gd/job/GdJobChainTalk.h"

#include <memory>
#include <stdexcept>
#include <string>

#include "base/BaseStream.h"
#include "gd/aspect/GdAspectCombat.h"
#include "gd/aspect/GdAspectDialog.h"
#include "gd/aspect/GdAspectNPCTag.h"
#include "gd/core/GdDump.h"
#include "gd/core/GdListenerLoadSave.h"
#include "gd/core/GdServices.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdObject.h"
#include "gd/entity/GdPlayer.h"
#include "gd/entity/GdRPGInteraction.h"
#include "gd/entity/GdTarget.h"
#include "gd/job/GdJobChainGoto.h"
#include "gd/job/GdJobManager.h"

namespace {
constexpr const char* kStartTag = "CGdJobChainTalk::Start";

// An entity that is missing or has no tag aspect gives an empty tag, and the dialog reports are
// sent with it all the same.
std::string TagOf(const CGdEntity* e) {
  const auto* tag = e ? static_cast<const CGdAspectNPCTag*>(e->GetAspect(kGdAspectTypeNPCTag)) : nullptr;
  return tag ? tag->GetTag() : std::string();
}

// The chain may be null or between jobs; both count as not talking.
bool IsTalking(const CGdJobChain* chain) {
  return chain && chain->GetCurrentJob() && chain->GetCurrentJob()->GetType() == kGdJobTalk;
}

// A partner of the object category, when it is of the game's object class:
// the class the plug-ins register for the category need not be.
CGdObject* ObjectOf(CGdEntity* partner) {
  // The partner must not be null; both callers return before this when their lookup fails.
  return partner->GetCategory() == kGdCategoryObject ? dynamic_cast<CGdObject*>(partner) : nullptr;
}
}  // namespace

// --- talk chain -------------------------------------------------------------------------

CGdJobChainTalk::CGdJobChainTalk(CGdFigure* figure, uint32_t partner, uint32_t walkToTarget, uint32_t signalEvent)
    : CGdJobChain(kGdJobChainTalk, figure), m_target(partner), m_walkToTarget(walkToTarget), m_signalEvent(signalEvent) {}

CGdJobChainTalk::CGdJobChainTalk(CGdFigure* figure, CBaseStreamInputSeekable& in, uint32_t mode,
                                 CGdListenerLoadSaveLoad* load)
    : CGdJobChain(kGdJobChainTalk, figure, in, mode, load) {
  if (mode != kGdModeSavegame) return;
  if (StreamRead<uint8_t>(in) != kVersion) {
    throw std::runtime_error("CGdJobChainTalk::CGdJobChainTalk: savefile: wrong version!");
  }
  // Same order as WriteFields, followed by the two listener links in the order Save writes them.
  m_target = StreamRead<uint32_t>(in);
  m_walkToTarget = StreamRead<uint32_t>(in);
  m_signalEvent = StreamRead<uint32_t>(in);
  if (load) {
    load->ReadSinkPointer(&m_figurePart, "CGdJobChainTalk::Load/Figure");
    load->ReadSinkPointer(&m_objectPart, "CGdJobChainTalk::Load/Object");
  }
}

// The chain may be destroyed in the middle of a walk, while the partner still has its listener
// parts registered.
CGdJobChainTalk::~CGdJobChainTalk() { RemovePartnerListener(); }

// Shared by Save and WriteCrc: a field added here changes the savefile layout and the CRC
// together, and needs a new kVersion and a matching read in the loading constructor.
void CGdJobChainTalk::WriteFields(CBaseStreamOutput& out) const {
  StreamWrite<uint32_t>(out, m_target);
  StreamWrite<uint32_t>(out, m_walkToTarget);
  StreamWrite<uint32_t>(out, m_signalEvent);
}

void CGdJobChainTalk::Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) {
  CGdJobChain::Save(out, mode, save);
  if (mode != kGdModeSavegame) return;
  StreamWrite<uint8_t>(out, kVersion);
  WriteFields(out);
  if (save) {
    save->SaveSinkInfo(&m_figurePart, "CGdJobChainTalk::Save/Figure");
    save->SaveSinkInfo(&m_objectPart, "CGdJobChainTalk::Save/Object");
  }
}

void CGdJobChainTalk::WriteCrc(CBaseStreamOutput& out) {
  CGdJobChain::WriteCrc(out);
  WriteFields(out);
}

void CGdJobChainTalk::Dump(CBaseStreamTextOutput& out) {
  const uint32_t crc = ComputeCrc();
  out.Write("# CGdJobChainTalk #\n");
  GdDumpLine(out, "Crc", crc);
  CGdJobChain::Dump(out);
  GdDumpLine(out, "Target", m_target);
  GdDumpLine(out, "WalkToTarget", m_walkToTarget);
  GdDumpLine(out, "SignalEvent", m_signalEvent);
  out.Write("# \\CGdJobChainTalk #\n");
}

// Between jobs the chain can be cancelled; otherwise the current job decides.
bool CGdJobChainTalk::IsCancelable() const { return !GetCurrentJob() || GetCurrentJob()->IsCancelable(); }

void CGdJobChainTalk::Start(CGdJobManager* manager) {
  CGdJobChain::Start(manager);
  Begin();
}

// A talk is not taken up again: resuming only finishes the chain as done.
void CGdJobChainTalk::Resume() {
  CGdJobChain::Resume();
  Finish(kGdJobResultDone);
}

void CGdJobChainTalk::Interrupt() {
  CGdJobChain::Interrupt();
  Cancel();
}

// Figures and objects take different listener types, so the chain has a part for each. A partner
// of another category is not watched.
void CGdJobChainTalk::AddPartnerListener() {
  CGdEntity* partner = EntityById(m_target);
  if (!partner) return;
  if (partner->GetCategory() == kGdCategoryFigure) static_cast<CGdFigure*>(partner)->AddListener(&m_figurePart, kStartTag);
  if (auto* object = ObjectOf(partner)) object->AddListener(&m_objectPart, kStartTag);
}

// The partner is looked up again by id, so one that is already gone is skipped.
void CGdJobChainTalk::RemovePartnerListener() {
  CGdEntity* partner = EntityById(m_target);
  if (!partner) return;
  if (partner->GetCategory() == kGdCategoryFigure) static_cast<CGdFigure*>(partner)->RemoveListener(&m_figurePart);
  if (auto* object = ObjectOf(partner)) object->RemoveListener(&m_objectPart);
}

// Without the walk flag, or when no path follower is created, the talk starts on the spot; only a
// missing partner fails the chain here.
void CGdJobChainTalk::Begin() {
  CGdEntity* partner = EntityById(m_target);
  if (!partner) {
    Finish(kGdJobResultFailed);
    return;
  }
  if (!m_walkToTarget) {
    StartTalking();
    return;
  }
  const auto* giant = partner->GetCategory() == kGdCategoryFigure ? static_cast<const CGdFigure*>(partner) : nullptr;
  // The giant is talked to from afar.
  const bool far = giant && giant->GetUnitId() == kFarTalkUnit && giant->GetUnitKind() == 1;
  // A far partner gets a stop at a range of 12 to 13, and the 2 to 4 range is tried only if that
  // follower was not created. For other partners the far test is false and the near range is the
  // only one tried.
  if ((far && CreatePathFollower(partner->GetTarget(), SGdRange{12.0f, 13.0f}, kGdPathFollowerGotoRangeOther)) ||
      CreatePathFollower(partner->GetTarget(), SGdRange{2.0f, 4.0f}, kGdPathFollowerGotoRangeOther)) {
    // The partner is watched only when there is a walk; OnJobEnded takes the listeners off again
    // before the talk.
    AddPartnerListener();
    SetCurrentJob(std::make_unique<CGdJobGoto>(this, 1, 2));
    return;
  }
  StartTalking();
}

void CGdJobChainTalk::StartTalking() {
  CGdFigure* figure = GetOwner();
  // The talking figure's owner leaves its mount, not whoever plays here.
  if (IGdRPGInteraction* rpg = GdRPGInteraction(GdFigureOwnerOf(figure))) rpg->Dismount();
  // Creating the job also switches the figure's combat off, in the job's constructor.
  SetCurrentJob(std::make_unique<CGdJobTalk>(this, m_target, 1));
  DialogNotify(true);
  CGdEntity* partner = EntityById(m_target);
  // The cast gives null for a missing partner or one without a position. The figure then neither
  // turns nor gets a conversation focus, but the talk goes on.
  if (auto* at = dynamic_cast<CGdEntityPositioned*>(partner); at && figure) {
    figure->TurnTo(at->GetWorldPosition().x, at->GetWorldPosition().z);
    const auto* other = partner->GetCategory() == kGdCategoryFigure ? static_cast<const CGdFigure*>(partner) : nullptr;
    const bool avatar = other && other->GetTask() == CGdFigure::kTaskAvatar;
    const bool far = other && other->GetUnitId() == kFarTalkUnit;
    figure->NotifyConversationFocus(m_target, avatar ? 1 : 0, far ? 1 : 0);
  }
  AnswerTalk();
}

// Gives the partner figure a chain that talks back. If figure 5 starts a talk with figure 9, then
// 9 gets a chain with target 5, no walk and signal 0. When that chain comes to this method it
// returns at the first test, so 5 is not answered in turn.
void CGdJobChainTalk::AnswerTalk() {
  if (!m_signalEvent) return;
  CGdEntity* partner = EntityById(m_target);
  if (!partner || partner->GetCategory() != kGdCategoryFigure || !GetOwner()) return;
  auto* other = static_cast<CGdFigure*>(partner);
  // A partner already in a talk job keeps it, whoever it is talking to.
  if (IsTalking(other->GetJobManager().GetCurrentJobChain())) return;
  other->GetJobManager().SetNextJobChain(std::make_unique<CGdJobChainTalk>(other, GetOwner()->GetId(), 0, 0), false);
}

// Only a chain with the signal flag reports, so the answering side stays silent. Without a
// CGdPlayer behind the figure, the dialog aspect is not told either.
void CGdJobChainTalk::DialogNotify(bool started) {
  if (!m_signalEvent || !GetOwner()) return;
  auto* player = dynamic_cast<CGdPlayer*>(CGdPlayerBase::GetPlayerById(GetOwner()->GetOwner()));
  if (!player) return;
  CGdEntity* partner = EntityById(m_target);
  const std::string playerTag = TagOf(player), partnerTag = TagOf(partner);
  auto* dialog = partner ? static_cast<CGdAspectDialog*>(partner->GetAspect(kGdAspectTypeDialog)) : nullptr;
  if (started) {
    player->NotifyDialogStarted(playerTag, partnerTag);
    if (dialog) dialog->AddParticipant(GetOwner()->GetId());
  } else {
    player->NotifyDialogStopped(playerTag, partnerTag);
    if (dialog) dialog->RemoveParticipant(GetOwner()->GetId());
  }
}

void CGdJobChainTalk::OnPartnerGone() {
  CGdEntity* partner = EntityById(m_target);
  if (partner && partner->GetCategory() == kGdCategoryFigure) {
    CGdJobChain* chain = static_cast<CGdFigure*>(partner)->GetJobManager().GetCurrentJobChain();
    // A partner figure busy with another kind of chain has its current job asked to end; one in a
    // talk chain is left alone.
    if (chain && chain->GetType() != kGdJobChainTalk && chain->GetCurrentJob()) chain->GetCurrentJob()->RequestEnd();
  }
  // The partner is only watched during the walk: no dialog began, so none
  // is reported stopped.
  Cancel();
}

void CGdJobChainTalk::OnJobEnded(uint32_t result) {
  // Read before the job is deleted, since the clean-up depends on whether a walk or a talk ended.
  const uint32_t ended = GetCurrentJob() ? GetCurrentJob()->GetType() : 0;
  DeleteCurrentJob();
  // A cancelled chain takes this way even if its job reports done. A walk has listeners and a
  // follower to give up, a talk has a dialog to report as stopped.
  if (IsCancelled() || result != kGdJobResultDone) {
    if (ended == kGdJobGoto) {
      RemovePartnerListener();
      DeletePathFollower();
    }
    if (ended == kGdJobTalk) DialogNotify(false);
    Finish(kGdJobResultEndedEarly);
    return;
  }
  if (ended != kGdJobGoto) return;
  // The listeners must go before StartTalking: OnPartnerGone counts on no dialog having begun.
  RemovePartnerListener();
  DeletePathFollower();
  // The walk is over; the flag is saved and enters the CRC, so both show a chain that no longer
  // has to walk.
  m_walkToTarget = 0;
  StartTalking();
}

CGdPlayerBase* CGdJobChainTalk::GdFigureOwnerOf(const CGdFigure* figure) {
  return figure ? CGdPlayerBase::GetPlayerById(figure->GetOwner()) : nullptr;
}

// --- talk job ------------------------------------------------------------------------------

CGdJobTalk::CGdJobTalk(CGdJobChain* chain, uint32_t partner, uint32_t hideWeapon)
    : CGdJob(chain, kGdJobTalk, true), m_target(partner), m_hideWeapon(hideWeapon) {
  SwitchCombat(false);
}

CGdJobTalk::CGdJobTalk(CGdJobChain* chain, CBaseStreamInputSeekable& in, uint32_t mode,
                       CGdListenerLoadSaveLoad* load)
    : CGdJob(chain, kGdJobTalk, in, mode, load) {
  if (mode != kGdModeSavegame) return;
  const uint8_t version = StreamRead<uint8_t>(in);
  if (version != 1 && version != kVersion) throw std::runtime_error("CGdJobTalk::CGdJobTalk: savefile: wrong version!");
  m_target = StreamRead<uint32_t>(in);
  // Version 1 data has no weapon flag, so it is taken as 1.
  m_hideWeapon = version == 1 ? 1 : StreamRead<uint32_t>(in);
}

// Switches combat on however the job ended, and without regard to its state before the talk.
CGdJobTalk::~CGdJobTalk() { SwitchCombat(true); }

void CGdJobTalk::SwitchCombat(bool on) {
  CGdFigure* figure = GetFigure();
  if (CGdAspectCombat* combat = figure ? figure->GetAspectCombat() : nullptr) combat->SwitchOn(on);
}

// A trigger ends the talk as done whatever its reason, while RequestEnd and Cancel end it early.
int CGdJobTalk::Trigger(uint32_t /*reason*/) {
  EndJob(kGdJobResultDone);
  return 1;
}

void CGdJobTalk::RequestEnd() { EndJob(kGdJobResultEndedEarly); }
void CGdJobTalk::Cancel() { EndJob(kGdJobResultEndedEarly); }

void CGdJobTalk::WriteCrc(CBaseStreamOutput& out) {
  CGdJob::WriteCrc(out);
  StreamWrite<uint32_t>(out, m_target);
}

void CGdJobTalk::Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) {
  CGdJob::Save(out, mode, save);
  if (mode != kGdModeSavegame) return;
  StreamWrite<uint8_t>(out, kVersion);
  StreamWrite<uint32_t>(out, m_target);
  StreamWrite<uint32_t>(out, m_hideWeapon);
}

void CGdJobTalk::Dump(CBaseStreamTextOutput& out) {
  const uint32_t crc = ComputeCrc();
  out.Write("# CGdJobTalk #\n");
  GdDumpLine(out, "Crc", crc);
  CGdJob::Dump(out);
  GdDumpLine(out, "Target", m_target);
  GdDumpLine(out, "HideWeapon", m_hideWeapon);
  out.Write("# \\CGdJobTalk #\n");
}

// --- script talk chain -----------------------------------------------------------------------

CGdJobChainScriptTalk::CGdJobChainScriptTalk(CGdFigure* figure, uint32_t hideWeapon)
    : CGdJobChain(kGdJobChainScriptTalk, figure), m_hideWeapon(hideWeapon) {}

CGdJobChainScriptTalk::CGdJobChainScriptTalk(CGdFigure* figure, CBaseStreamInputSeekable& in, uint32_t mode,
                                             CGdListenerLoadSaveLoad* load)
    : CGdJobChain(kGdJobChainScriptTalk, figure, in, mode, load) {
  if (mode != kGdModeSavegame) return;
  const uint8_t version = StreamRead<uint8_t>(in);
  // Another version would leave its fields in the stream.
  if (version != 1 && version != kVersion) {
    throw std::runtime_error("CGdJobChainScriptTalk::CGdJobChainScriptTalk: savefile: wrong version!");
  }
  // Version 1 data stops after the version byte, so the flag keeps its default.
  if (version == kVersion) m_hideWeapon = StreamRead<uint32_t>(in);
}

void CGdJobChainScriptTalk::Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) {
  CGdJobChain::Save(out, mode, save);
  if (mode != kGdModeSavegame) return;
  StreamWrite<uint8_t>(out, kVersion);
  StreamWrite<uint32_t>(out, m_hideWeapon);
}

void CGdJobChainScriptTalk::Start(CGdJobManager* manager) {
  CGdJobChain::Start(manager);
  // Partner 0 means there is none; the job stores and writes the id without looking it up.
  SetCurrentJob(std::make_unique<CGdJobTalk>(this, 0, m_hideWeapon));
}

// Unlike the talk chain, this one starts a fresh job on resuming, but only while the registry
// reports the running state; otherwise the chain fails.
void CGdJobChainScriptTalk::Resume() {
  CGdJobChain::Resume();
  CGdIdAdministration* registry = GetGdIdAdministration();
  if (registry && registry->GetState() == kGdStateRunning) {
    SetCurrentJob(std::make_unique<CGdJobTalk>(this, 0, m_hideWeapon));
  } else {
    Finish(kGdJobResultFailed);
  }
}

void CGdJobChainScriptTalk::Interrupt() {
  CGdJobChain::Interrupt();
  Cancel();
}

// The job's result is ignored. A talk ended by RequestEnd gives kGdJobResultEndedEarly, yet the
// chain finishes as done unless it was itself cancelled.
void CGdJobChainScriptTalk::OnJobEnded(uint32_t /*result*/) {
  DeleteCurrentJob();
  Finish(IsCancelled() ? kGdJobResultEndedEarly : kGdJobResultDone);
}
