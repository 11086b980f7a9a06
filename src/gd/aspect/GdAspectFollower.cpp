/*
 * Keeps a figure close to another by looking at regular intervals. The constructor schedules the
 * first look, and Trigger does the rest: it checks that the owner is idle, asks ShouldSetOff about
 * the distance, queues a goto chain if needed and schedules itself again. The chased figure is
 * held as an id and looked up at each look, so no pointer to it is kept between looks.
 */
#include "gd/aspect/GdAspectFollower.h"

#include <cmath>
#include <memory>
#include <stdexcept>

#include "base/BaseStream.h"
#include "gd/core/GdDump.h"
#include "gd/core/GdServices.h"
#include "gd/core/GdTriggerManager.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/job/GdJobChainGoto.h"
#include "gd/job/GdJobManager.h"
#include "gd/world/GdPathGrid.h"

namespace {
// ShouldSetOff compares the distance with search; max becomes the far end of the range given to
// the goto chain.
struct SDistances {
  float search;
  float max;
};
constexpr SDistances kDistances[4] = {{5.0f, 7.0f}, {8.0f, 11.0f}, {12.0f, 18.0f}, {3.0f, 5.0f}};
}  // namespace

CGdAspectFollower::CGdAspectFollower(CGdEntity* owner, uint32_t master, uint32_t chased, uint32_t distanceKind,
                                     uint32_t autoFollower)
    : CGdAspect(owner, kGdAspectTypeFollower), m_master(master), m_chased(chased), m_autoFollower(autoFollower) {
  // A kind of 4 or more falls back to the first row, so kind 7 gives 5 and 7 and the array is not
  // overrun.
  const SDistances& d = kDistances[distanceKind < 4 ? distanceKind : 0];
  m_searchDistance = d.search;
  m_maxDistance = d.max;
  if (CGdTriggerManager* triggers = GetGdTriggerManager()) triggers->Schedule(this, 1, kTrigger);
}

CGdAspectFollower::CGdAspectFollower(CGdEntity* owner, CBaseStreamInputSeekable& in, uint32_t mode,
                                     CGdListenerLoadSaveLoad* load)
    : CGdAspect(owner, kGdAspectTypeFollower, in, mode, load) {
  if (!SavesBody(mode)) return;
  const uint8_t version = StreamRead<uint8_t>(in);
  if (version != 2 && version != kVersion) throw std::runtime_error("CGdAspectFollower: save-file wrong version!");
  m_master = StreamRead<uint32_t>(in);
  m_chased = StreamRead<uint32_t>(in);
  // A version 2 record has no such field; reading it anyway would shift both distances by four
  // bytes.
  if (version == kVersion) m_autoFollower = StreamRead<uint32_t>(in);
  // The maximum comes before the search distance, the reverse of the member order. WriteFields
  // writes them the same way.
  m_maxDistance = StreamRead<float>(in);
  m_searchDistance = StreamRead<float>(in);
}

bool CGdAspectFollower::ShouldSetOff(const CGdFigure& owner, const CGdFigure& chased, float searchDistance) {
  const CGeoVector3& a = owner.GetPosition();
  const CGeoVector3& b = chased.GetPosition();
  // A flying owner is first measured in a straight line on the ground plane, ignoring height. With
  // dx 3 and dz 4 the distance is 5, which does not exceed a search distance of 5, so the path
  // test below decides.
  if (owner.IsFlying()) {
    const float dx = a.x - b.x;
    const float dz = a.z - b.z;
    if (std::sqrt(dx * dx + dz * dz) > searchDistance) return true;
  }
  IGdPathGrid* grid = GetGdPathGrid();
  // Without a grid or a walkable straight line the answer is no, however far apart the two are.
  if (!grid || !grid->IsLineWalkable({a.x, a.z}, {b.x, b.z})) return false;
  return grid->GetPathLengthBetween(owner, chased, 0) > searchDistance;
}

int CGdAspectFollower::Trigger(uint32_t /*reason*/) {
  auto* owner = dynamic_cast<CGdFigure*>(GetOwner());
  const CGdJobChain* chain = owner ? owner->GetJobManager().GetCurrentJobChain() : nullptr;
  const CGdJob* job = chain ? chain->GetCurrentJob() : nullptr;
  // A figure busy with another job is left alone until a later look finds it idle. A job that is
  // not null also implies an owner that is not null.
  if (job && job->IsIdle()) {
    CGdIdAdministration* registry = GetGdIdAdministration();
    const auto* chased = dynamic_cast<const CGdFigure*>(registry ? registry->GetEntity(m_chased) : nullptr);
    if (chased && ShouldSetOff(*owner, *chased, m_searchDistance)) {
      owner->GetJobManager().SetNextJobChain(
          std::make_unique<CGdJobChainGoto>(owner, m_chased, SGdRange{kMinDistance, m_maxDistance}, kGdGotoFollow, 1,
                                            0),
          false);
    }
  }
  // Stands outside the test, so a busy owner or a chased figure that was not found does not end
  // the looking.
  if (CGdTriggerManager* triggers = GetGdTriggerManager()) triggers->Schedule(this, kPeriod, kTrigger);
  return 1;
}

void CGdAspectFollower::Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) {
  CGdAspect::Save(out, mode, save);
  if (!SavesBody(mode)) return;
  StreamWrite<uint8_t>(out, kVersion);
  WriteFields(out);
}

void CGdAspectFollower::WriteCrc(CBaseStreamOutput& out) {
  CGdAspect::WriteCrc(out);
  WriteFields(out);
}

// Shared by Save and WriteCrc: a change here alters the record and the checksum together, and the
// loading constructor and kVersion have to follow.
void CGdAspectFollower::WriteFields(CBaseStreamOutput& out) const {
  StreamWrite<uint32_t>(out, m_master);
  StreamWrite<uint32_t>(out, m_chased);
  StreamWrite<uint32_t>(out, m_autoFollower);
  StreamWrite<float>(out, m_maxDistance);
  StreamWrite<float>(out, m_searchDistance);
}

void CGdAspectFollower::Dump(CBaseStreamTextOutput& out) {
  const uint32_t crc = ComputeCrc();
  out.Write("# AspectFollower #\n");
  GdDumpLine(out, "Crc", crc);
  CGdAspect::Dump(out);
  GdDumpLine(out, "Master", m_master);
  GdDumpLine(out, "Chased", m_chased);
  GdDumpLine(out, "AutoFollower", m_autoFollower);
  GdDumpLine(out, "MaxDistance", m_maxDistance);
  GdDumpLine(out, "SearchDistance", m_searchDistance);
  out.Write("# \\AspectFollower #\n");
}
