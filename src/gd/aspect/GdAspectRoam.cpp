/*
 * Sends an idle figure on short random walks around a stored point. The aspect lives by a trigger
 * that books its own successor: the constructors start the chain where none exists, and each
 * Trigger call may queue one walk and then schedules the next look. The stored point stays fixed
 * while the figure moves, so walks don't drift away from it.
 */
#include "gd/aspect/GdAspectRoam.h"

#include <memory>
#include <stdexcept>

#include "base/BaseStream.h"
#include "gd/core/GdDump.h"
#include "gd/core/GdServices.h"
#include "gd/core/GdTriggerManager.h"
#include "gd/core/GtRandom.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/job/GdJobChainGoto.h"
#include "gd/job/GdJobManager.h"
#include "gd/world/GdPathGrid.h"
#include "gd/world/GdWorld.h"

CGdAspectRoam::CGdAspectRoam(CGdEntity* owner) : CGdAspect(owner, kGdAspectTypeRoam) {
  if (const auto* positioned = dynamic_cast<const CGdEntityPositioned*>(owner)) {
    // The point lies on the ground plane: its y holds the world's z, here and in the file.
    m_roamPosition = {positioned->GetPosition().x, positioned->GetPosition().z};
  }
  if (CGdTriggerManager* triggers = GetGdTriggerManager()) triggers->Schedule(this, kPeriod, kTrigger);
}

CGdAspectRoam::CGdAspectRoam(CGdEntity* owner, CBaseStreamInputSeekable& in, uint32_t mode,
                             CGdListenerLoadSaveLoad* load)
    : CGdAspect(owner, kGdAspectTypeRoam, in, mode, load) {
  if (StreamRead<uint8_t>(in) != kVersion) {
    throw std::runtime_error(mode == kGdModeSavegame ? "CGdAspectRoam: save-file wrong version!"
                                                     : "CGdAspectRoam: map-file wrong version!");
  }
  m_roamPosition.x = StreamRead<float>(in);
  m_roamPosition.y = StreamRead<float>(in);
  // Map files keep no triggers.
  if (mode != kGdModeSavegame) {
    // Trigger always books the next look itself, so scheduling beside an already pending trigger
    // would leave two chains running.
    if (CGdTriggerManager* triggers = GetGdTriggerManager()) triggers->Schedule(this, kPeriod, kTrigger);
  }
}

int CGdAspectRoam::Trigger(uint32_t /*reason*/) {
  auto* owner = dynamic_cast<CGdFigure*>(GetOwner());
  const CGdJobChain* chain = owner ? owner->GetJobManager().GetCurrentJobChain() : nullptr;
  const CGdJob* job = chain ? chain->GetCurrentJob() : nullptr;
  // A figure with no current job, or with one that isn't idle, is left alone, and no random number
  // is drawn for it.
  if (job && job->IsIdle()) {
    CGtRandom& random = GdRequireRandom("CGdAspectRoam::Trigger");
    const uint16_t chance = owner->GetUnitId() == kRestlessUnit ? kChanceRestless : kChance;
    if (random.Next(100) <= chance) {
      // The two draws stand in separate statements, x first; swapping them would change the walk
      // that a given random sequence yields.
      const uint16_t c1 = random.Next(1000);
      const uint16_t c2 = random.Next(1000);
      // Each axis moves by hundredths of a metre: a draw of 0 gives +5.00, 500 gives 0 and 999
      // gives -4.99. The area is thus a square, not a circle.
      const SGdPoint2 target{m_roamPosition.x + static_cast<float>(500 - int(c1)) * 0.01f,
                             m_roamPosition.y + static_cast<float>(500 - int(c2)) * 0.01f};
      IGdPathGrid* grid = GetGdPathGrid();
      // The target must lie inside the world margin, differ from the roam point (both draws 500)
      // and have room for the figure's size class. The walkable line is tested from the roam
      // point, not from where the figure stands. A target that fails is dropped without a second
      // try.
      if (GdIsInsideWorldMargin(target) && !(target == m_roamPosition) && grid &&
          grid->IsLineWalkable(m_roamPosition, target) &&
          grid->GetClearance(CGeoVector3{target.x, 0.0f, target.y}) >= owner->GetSizeClass()) {
        owner->GetJobManager().SetNextJobChain(
            std::make_unique<CGdJobChainGoto>(owner, std::vector<SGdPoint2>{target}, SGdRange{}, kGdGotoFollow, 0, 0,
                                              0),
            false);
      }
    }
  }
  // This stands outside the conditions, so a busy figure or a rejected target doesn't end the
  // roaming.
  if (CGdTriggerManager* triggers = GetGdTriggerManager()) triggers->Schedule(this, kPeriod, kTrigger);
  return 1;
}

void CGdAspectRoam::Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) {
  CGdAspect::Save(out, mode, save);
  StreamWrite<uint8_t>(out, kVersion);
  SGdPoint2 p = m_roamPosition;
  // A map file gets the owner's present position as its new centre, while the aspect in memory
  // keeps its own point; a savegame must keep the centre, as the figure may be saved in mid-walk.
  if (mode != kGdModeSavegame) {
    if (const auto* positioned = dynamic_cast<const CGdEntityPositioned*>(GetOwner())) {
      p = {positioned->GetPosition().x, positioned->GetPosition().z};
    }
  }
  StreamWrite<float>(out, p.x);
  StreamWrite<float>(out, p.y);
}

void CGdAspectRoam::WriteCrc(CBaseStreamOutput& out) {
  CGdAspect::WriteCrc(out);
  StreamWrite<float>(out, m_roamPosition.x);
  StreamWrite<float>(out, m_roamPosition.y);
}

void CGdAspectRoam::Dump(CBaseStreamTextOutput& out) {
  const uint32_t crc = ComputeCrc();
  out.Write("# AspectRoam #\n");
  GdDumpLine(out, "Crc", crc);
  CGdAspect::Dump(out);
  out.Write("RoamPosition X: Y:" + GdFormatFloat(m_roamPosition.x) + "," + GdFormatFloat(m_roamPosition.y) + "\n");
  out.Write("# \\AspectRoam #\n");
}
