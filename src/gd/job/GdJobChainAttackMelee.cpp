/*
 * Carries out one melee attack on a figure or a building: walk into reach, turn, strike, report
 * through TellCombat. NextStep is the centre; Start calls it first and OnJobEnded calls it again
 * after a completed walk, so the distance is judged afresh until no walk is needed and Strike sets
 * the hitting job. Against a building the figure also claims a place in the building's position
 * list, remembered in m_placeIndex until ReleaseTarget gives it back. Finish may delete the chain,
 * so it comes last on its path.
 */
#include "gd/job/GdJobChainAttackMelee.h"

#include <cmath>
#include <memory>
#include <stdexcept>

#include "base/BaseStream.h"
#include "gd/aspect/GdAspect.h"
#include "gd/aspect/GdAspectCombat.h"
#include "gd/aspect/GdCombatHelpers.h"
#include "gd/core/GdDump.h"
#include "gd/core/GdGameValues.h"
#include "gd/core/GdListenerLoadSave.h"
#include "gd/core/GdServices.h"
#include "gd/entity/GdBuilding.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/job/GdJobChainGoto.h"
#include "gd/job/GdJobHitTargetMelee.h"
#include "gd/job/GdPathFollower.h"
#include "gd/world/GdFreeSpot.h"
#include "gd/world/GdPathGrid.h"

namespace {
constexpr const char* kAttackMeleeTag = "CGdJobChainAttackMelee::InitTarget";
// The giant whose reach keeps ground attackers at a distance.
constexpr uint32_t kUnitFarReach = 1692;
constexpr float kAttackMeleePi = 3.1415927f;
constexpr uint32_t kRunMode = 1;

}  // namespace

CGdJobChainAttackMelee::CGdJobChainAttackMelee(CGdFigure* figure, const CGdTarget& target, const CGtAttack& attack,
                                               bool useForceGoto)
    : CGdJobChainCombatBase(kGdJobChainAttackMelee, figure), m_target(target), m_attack(attack), m_useForceGoto(useForceGoto) {}

CGdJobChainAttackMelee::CGdJobChainAttackMelee(CGdFigure* figure, CBaseStreamInputSeekable& in, uint32_t mode,
                                               CGdListenerLoadSaveLoad* load)
    : CGdJobChainCombatBase(kGdJobChainAttackMelee, figure, in, mode, load) {
  if (mode != kGdModeSavegame) return;
  const uint8_t version = StreamRead<uint8_t>(in);
  if (version != 1 && version != kVersion) {
    throw std::runtime_error("CGdJobChainAttackMelee::CGdJobChainAttackMelee: savefile: wrong version!");
  }
  m_target.Read(in);
  m_attack.Load(in);
  m_placeIndex = StreamRead<uint8_t>(in);
  m_combatSwitchedOff = StreamRead<uint32_t>(in);
  m_rangeWalk = StreamRead<uint32_t>(in);
  // A version 1 record ends before this field; reading it there would take bytes that belong to
  // whatever follows in the stream.
  if (version >= 2) m_useForceGoto = StreamRead<uint32_t>(in);
  if (load) {
    load->ReadSinkPointer(&m_figurePart, "CGdJobChainAttackMelee::Load/Figure");
    load->ReadSinkPointer(&m_buildingPart, "CGdJobChainAttackMelee::Load/Building");
  }
}

CGdJobChainAttackMelee::~CGdJobChainAttackMelee() { ReleaseTarget(); }

void CGdJobChainAttackMelee::Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) {
  CGdJobChain::Save(out, mode, save);
  if (mode != kGdModeSavegame) return;
  StreamWrite<uint8_t>(out, kVersion);
  m_target.Write(out);
  m_attack.Save(out);
  StreamWrite<uint8_t>(out, m_placeIndex);
  StreamWrite<uint32_t>(out, m_combatSwitchedOff);
  StreamWrite<uint32_t>(out, m_rangeWalk);
  StreamWrite<uint32_t>(out, m_useForceGoto);
  if (save) {
    save->SaveSinkInfo(&m_figurePart, "CGdJobChainAttackMelee::Save/Figure");
    save->SaveSinkInfo(&m_buildingPart, "CGdJobChainAttackMelee::Save/Building");
  }
}

void CGdJobChainAttackMelee::WriteCrc(CBaseStreamOutput& out) {
  CGdJobChain::WriteCrc(out);
  m_target.WriteCrc(out);
  m_attack.WriteCrc(out);
  StreamWrite<uint8_t>(out, m_placeIndex);
  StreamWrite<uint32_t>(out, m_combatSwitchedOff);
  StreamWrite<uint32_t>(out, m_rangeWalk);
  StreamWrite<uint32_t>(out, m_useForceGoto);
}

void CGdJobChainAttackMelee::Dump(CBaseStreamTextOutput& out) {
  const uint32_t crc = ComputeCrc();
  out.Write("# CGdJobChainAttackMelee #\n");
  GdDumpLine(out, "Crc", crc);
  CGdJobChain::Dump(out);
  m_target.Dump(out);
  m_attack.Dump(out);
  GdDumpLine(out, "BuildingAttackPositionIndex", static_cast<uint32_t>(m_placeIndex));
  GdDumpLine(out, "CombatTriggerSwitchedOff", m_combatSwitchedOff);
  GdDumpLine(out, "RangeWalk", m_rangeWalk);
  GdDumpLine(out, "UseForceGoto", m_useForceGoto);
  out.Write("# \\CGdJobChainAttackMelee #\n");
}

// --- target --------------------------------------------------------------------------

uint8_t CGdJobChainAttackMelee::PlaceIndex(const CGdEntityPositionList& places) {
  // Guards against an index beyond the list, such as one from a savegame: 9 in a list of 8 places
  // turns into kNone. The member itself is corrected, so callers may use m_placeIndex directly
  // after a call that did not return kNone.
  if (m_placeIndex != CGdEntityPositionList::kNone && m_placeIndex >= places.GetCount()) {
    m_placeIndex = CGdEntityPositionList::kNone;
  }
  return m_placeIndex;
}

void CGdJobChainAttackMelee::InitTarget() {
  CGdEntity* entity = EntityOf(m_target);
  if (auto* figure = dynamic_cast<CGdFigure*>(entity)) {
    figure->AddListener(&m_figurePart, kAttackMeleeTag);
  } else if (auto* building = dynamic_cast<CGdBuilding*>(entity)) {
    building->AddListener(&m_buildingPart, kAttackMeleeTag);
  }
}

// Undoes InitTarget and gives up the claim on a building place. It runs from Interrupt and again
// from the destructor; index and target are cleared here so that one claim does not lower the
// incoming count twice. If the building is already gone there is no list to correct, and just the
// target is cleared.
void CGdJobChainAttackMelee::ReleaseTarget() {
  CGdEntity* entity = EntityOf(m_target);
  if (auto* figure = dynamic_cast<CGdFigure*>(entity)) {
    figure->RemoveListener(&m_figurePart);
  } else if (auto* building = dynamic_cast<CGdBuilding*>(entity)) {
    building->RemoveListener(&m_buildingPart);
    CGdEntityPositionList& places = building->GetPositionList();
    if (PlaceIndex(places) != CGdEntityPositionList::kNone) {
      places.DecIncomingEnemy(m_placeIndex);
      if (GetOwner()) places.Release(GetOwner()->GetId());
      m_placeIndex = CGdEntityPositionList::kNone;
    }
  }
  m_target = CGdTarget();
}

bool CGdJobChainAttackMelee::IsTargetAttackable() const {
  const CGdEntity* entity = EntityOf(m_target);
  return entity && entity->IsAlive();
}

void CGdJobChainAttackMelee::OnTargetDied() {
  // A blow under way lands.
  if (GetCurrentJob() && GetCurrentJob()->GetType() == kGdJobHitTargetMelee) return;
  // During a walk this sets the cancel flag, so OnJobEnded ends the chain early. During a blow the
  // flag stays clear, and a blow that completes is reported as done.
  RequestEnd();
}

SGdRange CGdJobChainAttackMelee::FigureWalkRange(const CGdFigure& attacker, const CGdFigure& victim) {
  // Ground attackers stop 6 to 6.5 away from this unit; fliers, and attackers of other units, get
  // the default range. NextStep and IsFigureTargetCrowded both ask here, so the crowd check judges
  // the same band the walk aims for.
  if (!attacker.IsFlying() && victim.GetUnitId() == kUnitFarReach) return {6.0f, 6.5f};
  return {};
}

bool CGdJobChainAttackMelee::IsFigureTargetCrowded(const CGdFigure& attacker, uint32_t sector, const CGdFigure& victim) {
  // Spots are judged on the path grid; without one the walk decides alone.
  if (!GetGdPathGrid()) return false;
  const SGdRange range = FigureWalkRange(attacker, victim);
  const float victimRadius = victim.HasAspect(kGdAspectTypeCollision) ? victim.GetCylinderRadius() : 0.0f;
  const CGeoVector3& a = attacker.GetPosition();
  // Where the walk's follower takes its goal: the target's ground position.
  const CGeoVector3& at = victim.GetWorldPosition();
  const SGdPoint2 goal{at.x, at.z};
  // An attacker who already stands within the band needs no free spot, so a full ring does not
  // matter to him.
  if (GdPathIsWithinRange({a.x, a.z}, goal, range.minimum, range.maximum, attacker.GetCylinderRadius(), victimRadius,
                          false)) {
    return false;
  }
  SGdGameValues* game = GetGdGameValues();
  return GdIsRingAroundTargetFull(attacker, sector, victim.GetId(), goal, victimRadius, game ? &game->ringAnswers : nullptr);
}

// --- life ----------------------------------------------------------------------------

void CGdJobChainAttackMelee::Start(CGdJobManager* manager) {
  CGdJobChain::Start(manager);
  // Listening starts before the first step, since NextStep may finish the chain, after which
  // nothing of it may be touched.
  InitTarget();
  NextStep(false);
}

void CGdJobChainAttackMelee::Interrupt() {
  // Released first, while m_target still names the entity. The job is then cancelled directly,
  // which leaves the chain's own cancel flag as it was, so the job's result decides in OnJobEnded.
  // That call comes last because it may lead to Finish.
  ReleaseTarget();
  CGdJobChain::Interrupt();
  if (CGdJob* job = GetCurrentJob()) job->Cancel();
}

void CGdJobChainAttackMelee::OnJobEnded(uint32_t result) {
  const uint32_t ended = GetCurrentJob() ? GetCurrentJob()->GetType() : kGdJobIdle;
  DeleteCurrentJob();
  if (IsCancelled() || result != kGdJobResultDone) {
    if (ended == kGdJobGoto) DeletePathFollower();
    // These failures are told to the combat side; a plain early end is not. The chain finishes as
    // ended early either way.
    if (result == kGdJobResultFailed || result == kGdJobResultStuck || result == kGdJobResultUnreachable) {
      TellCombat(result);
    }
    Finish(kGdJobResultEndedEarly);
    return;
  }
  switch (ended) {
    case kGdJobGoto:
      DeletePathFollower();
      // The target may have moved or died during the walk, so arrival leads to a new check and not
      // straight to the blow.
      if (IsTargetAttackable()) {
        NextStep(true);
      } else {
        TellCombat(kGdJobResultDone);
        Finish(kGdJobResultDone);
      }
      break;
    case kGdJobHitTargetMelee:
      TellCombat(kGdJobResultDone);
      Finish(kGdJobResultDone);
      break;
    default:
      Finish(kGdJobResultDone);
      break;
  }
}

void CGdJobChainAttackMelee::Walk() {
  // The goto job needs a follower to walk by, so callers create one first.
  SetCurrentJob(std::make_unique<CGdJobGoto>(this, kRunMode, m_useForceGoto ? kGdGotoUndisturbed : kGdGotoFollow));
}

void CGdJobChainAttackMelee::Strike() {
  if (CGdAspectCombat* combat = GetOwner()->GetAspectCombat()) combat->SwitchOn(false);
  m_combatSwitchedOff = 1;
  SetCurrentJob(std::make_unique<CGdJobHitTargetMelee>(this, m_target, m_attack, kGdJobHitTargetMelee, 0));
}

void CGdJobChainAttackMelee::NextStep(bool afterWalk) {
  CGdFigure* figure = GetOwner();
  if (!figure || !IsTargetAttackable()) {
    Finish(kGdJobResultFailed);
    return;
  }
  auto* entity = static_cast<CGdEntityPositioned*>(EntityOf(m_target));
  if (m_target.ref.category == kGdCategoryBuilding) {
    if (auto* building = dynamic_cast<CGdBuilding*>(entity)) {
      NextStepBuilding(afterWalk, *building);
    } else {
      Finish(kGdJobResultFailed);
    }
    return;
  }
  if (m_target.ref.category != kGdCategoryFigure) {
    // Nothing to strike: without an end the chain would wait for ever.
    Finish(kGdJobResultFailed);
    return;
  }
  const bool flying = figure->IsFlying();
  const SGdRange range = FigureWalkRange(*figure, *static_cast<const CGdFigure*>(entity));
  // False is taken to mean that the figure is in range already, so it turns and strikes at once.
  if (CreatePathFollower(m_target, range, flying ? kGdPathFollowerFlytoRangeMelee : kGdPathFollowerGotoRangeMelee)) {
    Walk();
    return;
  }
  const CGeoVector3& p = entity->GetWorldPosition();
  figure->TurnTo(p.x, p.z);
  Strike();
}

// Works in passes, one per walk. From far off, the first pass walks to within kPlaceReach and sets
// m_rangeWalk; the second occupies the place, walks to its exact point and clears m_rangeWalk; the
// third, if the place is still the same, turns and strikes. Starting near skips the first walk.
// Each pass drops the old claim and searches again, as places may have been taken meanwhile.
void CGdJobChainAttackMelee::NextStepBuilding(bool afterWalk, CGdBuilding& building) {
  CGdFigure* figure = GetOwner();
  CGdEntityPositionList& places = building.GetPositionList();
  constexpr uint8_t kNone = CGdEntityPositionList::kNone;
  const uint32_t self = figure->GetId();
  if (PlaceIndex(places) != kNone) {
    places.DecIncomingEnemy(m_placeIndex);
    places.Release(self);
  }
  CGdEntityPositionList::SPosition place = places.FindPosition(*figure, false, m_placeIndex, false);
  if (PlaceIndex(places) == kNone) {
    Finish(kGdJobResultFailed);
    return;
  }
  const uint8_t cls = figure->GetRadiusClass();
  if (!place.HasTransform(cls)) {
    Finish(kGdJobResultFailed);
    return;
  }
  // From here the figure counts as incoming, also while it walks. ReleaseTarget or the next pass
  // takes this back.
  places.IncIncomingEnemy(m_placeIndex);
  CGeoVector3 point = place.GetTransform(cls).translation;
  const CGeoVector3& here = figure->GetWorldPosition();
  const float dx = point.x - here.x;
  const float dz = point.z - here.z;
  const bool flying = figure->IsFlying();
  // Ground distance alone counts: a point 3 off in x and 4 off in z is 5 away, whatever its
  // height.
  if (std::sqrt(dx * dx + dz * dz) > kPlaceReach) {
    if (CreatePathFollower(CGdTarget::AtPoint({point.x, point.z}), {0.0f, kPlaceReach},
                           flying ? kGdPathFollowerFlytoRangeOther : kGdPathFollowerGotoRangeOther)) {
      Walk();
      m_rangeWalk = 1;
    } else {
      // Unlike with a figure target, a missing follower is a failure here, because the distance
      // has just shown the place to be out of reach.
      Finish(kGdJobResultFailed);
    }
    return;
  }
  place = places.GetPosition(m_placeIndex);
  if (place.entity != 0 && place.entity != self) {
    // Someone took the place: a free one nobody stands on instead.
    places.DecIncomingEnemy(m_placeIndex);
    place = places.FindPosition(*figure, true, m_placeIndex, true);
    if (PlaceIndex(places) != kNone) places.IncIncomingEnemy(m_placeIndex);
  }
  point = place.GetTransform(cls).translation;
  if (PlaceIndex(places) == kNone || IsNullVector3(point)) {
    Finish(kGdJobResultDone);
    return;
  }
  // Taken before the last walk, so that the list shows the place as occupied while the figure
  // covers the remaining stretch.
  places.Occupy(m_placeIndex, *figure);
  // Skipped when the walk just ended was the exact one, that is afterWalk true and m_rangeWalk 0.
  // If the figure already stands on the point, no follower is created and the blow follows
  // directly.
  if (m_rangeWalk || !afterWalk) {
    if (CreatePathFollower(CGdTarget::AtPoint({point.x, point.z}), SGdRange{},
                           flying ? kGdPathFollowerFlyto : kGdPathFollowerGoto)) {
      Walk();
      m_rangeWalk = 0;
      return;
    }
  }
  // Face the building as the place's forward axis says.
  const CGeoVector3 forward = places.GetPosition(m_placeIndex).transform1.rotation.Row(2);
  // atan2 yields -pi to pi, so the angle lies between 0 and 2 pi. A forward axis along +z gives pi
  // - 0 = pi, one along +x gives pi - pi/2 = pi/2.
  figure->SetAngle(kAttackMeleePi - std::atan2(forward.x, forward.z), false);
  Strike();
}
