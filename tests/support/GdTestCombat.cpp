/*
 * Lets figures walk to their targets in a straight line, without a path search. The registered
 * classes build a follower for a new walk or from a saved record, and each `Update` either moves
 * the figure one step or reports how the walk ended. The kind decides what counts as arrival: a
 * range between two cylinders or closeness to a point. Kinds of newly started walks collect in one
 * list for the whole process until a test takes them.
 */
#include "support/GdTestCombat.h"

#include <cmath>
#include <string>

#include "base/BaseStream.h"
#include "gd/core/GdDump.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/job/GdJobFactory.h"
#include "gd/world/GdPathGrid.h"
#include "res/ResMain.h"

namespace {
// Compared squared, which saves the root: an offset of (0.1, 0.2) gives 0.05, within 0.0625, and
// counts as arrived.
constexpr float kArrived = 0.25f;

bool IsRangeKind(uint8_t kind) {
  switch (kind) {
    case kGdPathFollowerGotoRangeResource:
    case kGdPathFollowerGotoRangeMelee:
    case kGdPathFollowerGotoRangeRange:
    case kGdPathFollowerGotoRangeOther:
    case kGdPathFollowerFlytoRangeMelee:
    case kGdPathFollowerFlytoRangeRange:
    case kGdPathFollowerFlytoRangeOther:
      return true;
    default:
      return false;
  }
}

std::vector<uint8_t>& KindsMade() {
  static std::vector<uint8_t> kinds;
  return kinds;
}

// Null and entities that are not figures count as points, with radius 0.
float RadiusOf(const CGdEntity* e) {
  const auto* figure = dynamic_cast<const CGdFigure*>(e);
  return figure ? figure->GetCylinderRadius() : 0.0f;
}
}  // namespace

CTestStraightFollower::CTestStraightFollower(uint8_t kind, CGdFigure* figure, const CGdTarget& target,
                                             const SGdRange& range)
    : IGdPathFollower(kind), m_figure(figure), m_target(target), m_range(range) {
  // A figure already in place is finished from the start, so its first `Update` reports arrival
  // without a step. The check needs kind, target and range, which are set by now.
  m_finished = InRange();
}

// Reads the fields in the order `WriteCrc` writes them. The kind byte that `Save` puts in front is
// not read here, so the stream must already stand behind it.
CTestStraightFollower::CTestStraightFollower(uint8_t kind, CGdFigure* figure, CBaseStreamInputSeekable& in)
    : IGdPathFollower(kind), m_figure(figure) {
  m_target.Read(in);
  m_range.minimum = StreamRead<float>(in);
  m_range.maximum = StreamRead<float>(in);
  m_finished = StreamRead<uint8_t>(in) != 0;
}

bool CTestStraightFollower::InRange() {
  const SGdPoint2 to = m_target.GetPosition(true);
  const CGeoVector3& p = m_figure->GetWorldPosition();
  if (IsRangeKind(GetKind())) {
    CGdIdAdministration* registry = GetGdIdAdministration();
    // A target in the world category has no entity to look up; it stays null and adds no radius.
    const CGdEntity* entity =
        registry && m_target.ref.category != kGdCategoryWorld ? registry->GetEntityByRef(m_target.ref) : nullptr;
    return GdPathIsWithinRange({p.x, p.z}, to, m_range.minimum, m_range.maximum, m_figure->GetCylinderRadius(),
                               RadiusOf(entity), false);
  }
  // The ground point's `y` is the world's z.
  const float dx = to.x - p.x;
  const float dz = to.y - p.z;
  return dx * dx + dz * dz <= kArrived * kArrived;
}

uint32_t CTestStraightFollower::Update() {
  // Asked before the target's validity, so a walk that has arrived stays arrived even if its
  // target disappears later.
  if (m_finished) return kGdPathFollowArrived;
  if (m_target.ref.category != kGdCategoryWorld && !m_target.IsValid()) return kGdPathFollowFailed;
  if (InRange()) {
    m_finished = true;
    return kGdPathFollowArrived;
  }
  const SGdPoint2 to = m_target.GetPosition(true);
  const CGeoVector3& p = m_figure->GetWorldPosition();
  const float dx = to.x - p.x;
  const float dz = to.y - p.z;
  const float d = std::sqrt(dx * dx + dz * dz);
  const float step = m_figure->GetWalkSpeedRun() * 0.1f;
  // A figure that cannot move makes no way: stuck, as the path's follower says.
  if (step <= 0.0f) return kGdPathFollowStuck;
  // Part of the way covered by this step: with 2 to go and a step of 0.5 it is 0.25. The last step
  // is cut to land on the target, and it also avoids dividing by a distance of 0. The call still
  // answers running; arrival is reported by the next one.
  const float t = d > step ? step / d : 1.0f;
  m_figure->TurnTo(to.x, to.y);
  m_figure->SetPosition({p.x + dx * t, 0.0f, p.z + dz * t});
  return kGdPathFollowRunning;
}

float CTestStraightFollower::GetRemainingPathLength() {
  const SGdPoint2 to = m_target.GetPosition(false);
  const CGeoVector3& p = m_figure->GetWorldPosition();
  return std::sqrt((to.x - p.x) * (to.x - p.x) + (to.y - p.z) * (to.y - p.z));
}

void CTestStraightFollower::Save(CBaseStreamOutput& out, uint32_t /*mode*/) {
  StreamWrite<uint8_t>(out, GetKind());
  WriteCrc(out);
}

// Writes the plain fields, not a checksum. `Save` uses it too, so a change here changes the record
// and must be matched in the reading constructor.
void CTestStraightFollower::WriteCrc(CBaseStreamOutput& out) {
  m_target.Write(out);
  StreamWrite<float>(out, m_range.minimum);
  StreamWrite<float>(out, m_range.maximum);
  StreamWrite<uint8_t>(out, m_finished ? 1 : 0);
}

void CTestStraightFollower::Dump(CBaseStreamTextOutput& out) {
  out.Write("# CTestStraightFollower #\n");
  m_target.Dump(out);
  GdDumpLine(out, "Kind", static_cast<uint32_t>(GetKind()));
  out.Write("# \\CTestStraightFollower #\n");
}

namespace {
// With the kind as a template parameter, the lambdas know it without capturing anything. Only the
// first notes the kind, so followers read from a record do not appear in the list.
template <uint8_t Kind>
CGdJobFactory::SFollowerClass StraightClass() {
  return {[](CGdFigure* figure, const CGdTarget& target, const SGdRange& range) -> IGdPathFollower* {
            KindsMade().push_back(Kind);
            return new CTestStraightFollower(Kind, figure, target, range);
          },
          [](CGdFigure* figure, CBaseStreamInputSeekable& in, uint32_t) -> IGdPathFollower* {
            return new CTestStraightFollower(Kind, figure, in);
          }};
}
}  // namespace

void GdTestRegisterStraightFollowers(SGdPlugins& plugins) {
  auto& t = plugins.pathFollowers;
  // Each class goes in under its own kind, because `InRange` later goes by the kind the follower
  // was built with.
  CGdJobFactory::RegisterFollower(t, 0, StraightClass<0>());
  CGdJobFactory::RegisterFollower(t, 1, StraightClass<1>());
  CGdJobFactory::RegisterFollower(t, 2, StraightClass<2>());
  CGdJobFactory::RegisterFollower(t, 3, StraightClass<3>());
  CGdJobFactory::RegisterFollower(t, 4, StraightClass<4>());
  CGdJobFactory::RegisterFollower(t, 5, StraightClass<5>());
  CGdJobFactory::RegisterFollower(t, 6, StraightClass<6>());
  CGdJobFactory::RegisterFollower(t, 7, StraightClass<7>());
  CGdJobFactory::RegisterFollower(t, 8, StraightClass<8>());
  CGdJobFactory::RegisterFollower(t, 9, StraightClass<9>());
  CGdJobFactory::RegisterFollower(t, 10, StraightClass<10>());
}

std::vector<uint8_t> GdTestTakeFollowerKinds() {
  std::vector<uint8_t> kinds;
  // The swap empties the shared list, so the next call returns only kinds made after this one. A
  // call at the start of a test drops what earlier ones left.
  kinds.swap(KindsMade());
  return kinds;
}

CGdFigure* GdTestCreateFighter(uint8_t team, float x, float z, uint32_t unit, uint32_t owner, bool scanLocked) {
  SGdFigureCreateInfo info;
  info.x = x;
  info.z = z;
  info.team = team;
  info.owner = owner;
  info.task = CGdFigure::kTaskUnit;
  info.unit = &CResMain::Instance()->UnitGetNPC(unit);
  CGdFigure* f = CreateGdFigure(info);
  // Goes through the figure's combat aspect, which must exist when a lock is asked for.
  if (scanLocked) f->GetAspectCombat()->SetScanLock(1);
  return f;
}
