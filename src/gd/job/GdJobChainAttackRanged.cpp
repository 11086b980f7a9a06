/*
 * Drives one shot from approach to recovery, with the type of the current job as the state. Start
 * registers a listener on the target and calls Approach, which either sets a walking job or goes
 * straight to Shoot; from then on OnJobEnded picks the next job or finishes. The target entity is
 * looked up afresh through m_target at each use, because it can die or disappear between two jobs.
 * For a building the walk aims at one of its ranged places, while the shot still takes the
 * building itself as its target.
 */
#include "gd/job/GdJobChainAttackRanged.h"

#include <cmath>
#include <memory>
#include <stdexcept>

#include "base/BaseStream.h"
#include "gd/aspect/GdAspectCombat.h"
#include "gd/aspect/GdCombatHelpers.h"
#include "gd/core/GdDump.h"
#include "gd/core/GdListenerLoadSave.h"
#include "gd/core/GdServices.h"
#include "gd/entity/GdBuilding.h"
#include "gd/entity/GdEntityPositionList.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/job/GdJobChainGoto.h"
#include "gd/job/GdJobHitTargetRanged.h"
#include "gd/job/GdPathFollower.h"

namespace {
constexpr const char* kAttackRangedTag = "CGdJobChainAttackRanged::Start";
constexpr uint32_t kAttackRangedRunMode = 1;

}  // namespace

CGdJobChainAttackRanged::CGdJobChainAttackRanged(CGdFigure* figure, const CGdTarget& target, const CGtAttack& attack,
                                                 bool useForceGoto)
    : CGdJobChainCombatBase(kGdJobChainAttackRanged, figure), m_target(target), m_attack(attack), m_useForceGoto(useForceGoto) {}

CGdJobChainAttackRanged::CGdJobChainAttackRanged(CGdFigure* figure, CBaseStreamInputSeekable& in, uint32_t mode,
                                                 CGdListenerLoadSaveLoad* load)
    : CGdJobChainCombatBase(kGdJobChainAttackRanged, figure, in, mode, load) {
  // Save writes the fields below only in savegame mode, so in other modes nothing more may be read
  // here and the members keep their defaults.
  if (mode != kGdModeSavegame) return;
  const uint8_t version = StreamRead<uint8_t>(in);
  if (version != 1 && version != kVersion) {
    throw std::runtime_error("CGdJobChainAttackRanged::CGdJobChainAttackRanged: savefile: wrong version!");
  }
  // The reads must keep the order and widths of Save, since the stream holds no field names. A
  // version 1 record ends after the position byte, and m_useForceGoto then stays 0.
  m_target.Read(in);
  m_attack.Load(in);
  m_combatSwitchedOff = StreamRead<uint32_t>(in);
  m_position = StreamRead<uint8_t>(in);
  if (version >= 2) m_useForceGoto = StreamRead<uint32_t>(in);
  if (load) {
    // Reconnects both listener parts, figure first and then building, in the order Save wrote
    // them. Start is what adds a listener in a new chain, and this constructor does not call it.
    load->ReadSinkPointer(&m_figurePart, "CGdJobChainAttackRanged::Load/Figure");
    load->ReadSinkPointer(&m_buildingPart, "CGdJobChainAttackRanged::Load/Building");
  }
}

// Inside a destructor the virtual call resolves to this class's own ReleaseTarget, so the listener
// parts are removed while they still exist.
CGdJobChainAttackRanged::~CGdJobChainAttackRanged() { ReleaseTarget(); }

void CGdJobChainAttackRanged::Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) {
  CGdJobChain::Save(out, mode, save);
  if (mode != kGdModeSavegame) return;
  // Any change to the fields or their order below needs a new kVersion and a matching branch in
  // the loading constructor.
  StreamWrite<uint8_t>(out, kVersion);
  m_target.Write(out);
  m_attack.Save(out);
  StreamWrite<uint32_t>(out, m_combatSwitchedOff);
  StreamWrite<uint8_t>(out, m_position);
  StreamWrite<uint32_t>(out, m_useForceGoto);
  if (save) {
    save->SaveSinkInfo(&m_figurePart, "CGdJobChainAttackRanged::Save/Figure");
    save->SaveSinkInfo(&m_buildingPart, "CGdJobChainAttackRanged::Save/Building");
  }
}

// Covers the same chain fields as the savegame, but neither the version nor the listener parts.
void CGdJobChainAttackRanged::WriteCrc(CBaseStreamOutput& out) {
  CGdJobChain::WriteCrc(out);
  m_target.WriteCrc(out);
  m_attack.WriteCrc(out);
  StreamWrite<uint32_t>(out, m_combatSwitchedOff);
  StreamWrite<uint8_t>(out, m_position);
  StreamWrite<uint32_t>(out, m_useForceGoto);
}

void CGdJobChainAttackRanged::Dump(CBaseStreamTextOutput& out) {
  const uint32_t crc = ComputeCrc();
  out.Write("# CGdJobChainAttackRanged #\n");
  GdDumpLine(out, "Crc", crc);
  CGdJobChain::Dump(out);
  m_target.Dump(out);
  m_attack.Dump(out);
  GdDumpLine(out, "CombatTriggerSwitchedOff", m_combatSwitchedOff);
  GdDumpLine(out, "AttackPositionBuilding", static_cast<uint32_t>(m_position));
  GdDumpLine(out, "UseForceGoto", m_useForceGoto);
  out.Write("# \\CGdJobChainAttackRanged #\n");
}

// Removes the listener part that fits the target's kind, then empties the target. The entity has
// to be looked up before m_target is cleared, or the listener could no longer be found and
// removed. Repeating the call does no harm, because both fields are simply set to their empty
// values again.
void CGdJobChainAttackRanged::ReleaseTarget() {
  CGdEntity* entity = EntityOf(m_target);
  if (auto* figure = dynamic_cast<CGdFigure*>(entity)) {
    figure->RemoveListener(&m_figurePart);
  } else if (auto* building = dynamic_cast<CGdBuilding*>(entity)) {
    building->RemoveListener(&m_buildingPart);
  }
  m_position = kNoPosition;
  m_target = CGdTarget();
}

bool CGdJobChainAttackRanged::IsTargetAttackable() const {
  const uint32_t c = m_target.ref.category;
  const CGdEntity* entity = EntityOf(m_target);
  // Besides being alive, the target must be a figure or a building; a target that is only a point
  // on the ground is refused here.
  return (c == kGdCategoryFigure || c == kGdCategoryBuilding) && entity && entity->IsAlive();
}

void CGdJobChainAttackRanged::OnTargetDied(bool building) {
  const CGdJob* job = GetCurrentJob();
  // Once either hit job runs, the death of the target no longer stops the chain: the shot and its
  // recovery play out, and OnJobEnded finishes as usual.
  const bool shooting = job && (job->GetType() == kGdJobHitTargetRanged1 || job->GetType() == kGdJobHitTargetRanged2);
  if (shooting) return;
  // A dying building ends whatever else is running, while a dead figure ends the chain only during
  // the walk or when there is no job.
  if (building || !job || job->GetType() == kGdJobGoto) RequestEnd();
}

void CGdJobChainAttackRanged::Start(CGdJobManager* manager) {
  CGdJobChain::Start(manager);
  if (!IsTargetAttackable() || !GetOwner()) {
    // No listener has been added yet, so the target is simply dropped before finishing.
    m_target = CGdTarget();
    Finish(kGdJobResultFailed);
    return;
  }
  CGdEntity* entity = EntityOf(m_target);
  if (m_target.ref.category == kGdCategoryFigure) {
    static_cast<CGdFigure*>(entity)->AddListener(&m_figurePart, kAttackRangedTag);
    Approach(m_target);
    return;
  }
  auto* building = dynamic_cast<CGdBuilding*>(entity);
  if (building) building->AddListener(&m_buildingPart, kAttackRangedTag);
  uint8_t index = kNoPosition;
  CGeoVector3 point;
  if (building && building->GetPositionListRanged().GetCount() != 0) {
    // FindNearest also fills index, which is kept in m_position. With an empty list, point stays
    // as constructed and the check below decides.
    point = building->GetPositionListRanged().FindNearest(*GetOwner(), index).translation;
  }
  // A null vector counts as no usable place, so a building without ranged places makes the attack
  // fail instead of sending the figure to the map origin.
  if (!building || IsNullVector3(point)) {
    Finish(kGdJobResultFailed);
    return;
  }
  m_position = index;
  // The aim is a ground point made from x and z; the height is left out.
  Approach(CGdTarget::AtPoint({point.x, point.z}));
}

// The aim only steers the walk, and the distance to keep comes from the attack's own two range
// values. If no path follower is made, no walk is started and the shot follows at once.
void CGdJobChainAttackRanged::Approach(const CGdTarget& aim) {
  CGdFigure* figure = GetOwner();
  const SGdRange range{m_attack.Range[0], m_attack.Range[1]};
  const uint8_t kind = figure->IsFlying() ? kGdPathFollowerFlytoRangeRange : kGdPathFollowerGotoRangeRange;
  if (CreatePathFollower(aim, range, kind)) {
    SetCurrentJob(std::make_unique<CGdJobGoto>(this, kAttackRangedRunMode, m_useForceGoto ? kGdGotoUndisturbed : kGdGotoFollow));
    return;
  }
  Shoot();
}

void CGdJobChainAttackRanged::Shoot() {
  CGdFigure* figure = GetOwner();
  if (CGdAspectCombat* combat = figure->GetAspectCombat()) combat->SwitchOn(false);
  // Kept as a member and saved, so a chain loaded in the middle of a shot still knows that it
  // turned the combat off.
  m_combatSwitchedOff = 1;
  const SGdPoint2 p = m_target.GetPosition(true);
  // The figure turns before the hit job is created, toward the target itself and not toward the
  // place it walked to.
  figure->TurnTo(p.x, p.y);
  SetCurrentJob(std::make_unique<CGdJobHitTargetRanged1>(this, m_target, m_attack));
}

void CGdJobChainAttackRanged::Interrupt() {
  CGdJobChain::Interrupt();
  if (CGdJob* job = GetCurrentJob()) job->Cancel();
}

void CGdJobChainAttackRanged::OnJobEnded(uint32_t result) {
  // The type must be read before DeleteCurrentJob, which takes the job away.
  const uint32_t ended = GetCurrentJob() ? GetCurrentJob()->GetType() : kGdJobIdle;
  DeleteCurrentJob();
  if (IsCancelled() || result != kGdJobResultDone) {
    if (ended == kGdJobGoto) DeletePathFollower();
    // The combat aspect hears only of real failures. A walk that ends as stuck, for example,
    // reports stuck to it while the chain itself finishes as ended early; a plain cancel reports
    // nothing here.
    if (result == kGdJobResultFailed || result == kGdJobResultStuck || result == kGdJobResultUnreachable) {
      TellCombat(result);
    }
    Finish(kGdJobResultEndedEarly);
    return;
  }
  switch (ended) {
    case kGdJobGoto:
      DeletePathFollower();
      // The target may have died during the walk, so it is checked again before the combat is
      // switched off and a shot is started.
      if (!IsTargetAttackable()) {
        TellCombat(kGdJobResultDone);
        Finish(kGdJobResultDone);
      } else {
        Shoot();
      }
      break;
    case kGdJobHitTargetRanged1:
      SetCurrentJob(std::make_unique<CGdJobHitTargetRanged2>(this, m_target));
      break;
    case kGdJobHitTargetRanged2:
      TellCombat(kGdJobResultDone);
      Finish(kGdJobResultDone);
      break;
    default:
      Finish(kGdJobResultDone);
      break;
  }
}
