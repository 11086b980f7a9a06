/*
 * Carries out two short moves, one step per Update, without any path search. The swap leaves the
 * world position alone and draws the visual position towards it until the two meet. The step aside
 * moves the figure's real position along the direction held in the goal, then looks around the new
 * place to decide whether another step is needed. The swap ends only by arriving, while the step
 * aside can also fail. Both are saved as the base block followed by one version byte, which the
 * loading constructors must consume in the same order.
 */
#include "path/GdPathFollowerSwap.h"

#include <cmath>

#include "base/BaseStream.h"
#include "gd/entity/GdFigure.h"
#include "gd/world/GdFreeSpot.h"
#include "gd/world/GdPathGrid.h"
#include "gd/world/GdSpatialQuery.h"
#include "gd/world/GdWorld.h"
#include "gd/core/GdServices.h"

namespace {
constexpr float kSwapSnapDistance = 0.25f;
constexpr float kStepAsideGap = 0.7f;

template <class TFollower>
void SaveWithVersion(TFollower& follower, CBaseStreamOutput& out, uint32_t mode) {
  // The qualified call bypasses virtual dispatch. A plain follower.Save would land in the override
  // that called this helper and recurse without end.
  follower.CGdPathFollowerBase::Save(out, mode);
  StreamWrite<uint8_t>(out, 1);
}
}  // namespace

// --- swap ---------------------------------------------------------------------------------

CGdPathFollowerSwap::CGdPathFollowerSwap(CGdFigure* figure, const CGdTarget& target)
    : CGdPathFollowerBase(kGdPathFollowerSwap, figure, target) {
  m_wayPointLLP.world = m_goal;
}

CGdPathFollowerSwap::CGdPathFollowerSwap(CGdFigure* figure, CBaseStreamInputSeekable& in)
    : CGdPathFollowerBase(kGdPathFollowerSwap, figure, in) {
  // The value is dropped, but the read must stay: without it whatever is read next from the stream
  // would start one byte early.
  StreamRead<uint8_t>(in);
}

uint32_t CGdPathFollowerSwap::Update() {
  ClearStepFlags();
  RefreshSizeClass();
  float len = 0.0f;
  float speed = 0.0f;
  AccelerateTowards(GetStepLength(true), len, speed);
  const CGeoVector3& vis = m_figure->GetVisPosition();
  const CGeoVector3& world = m_figure->GetWorldPosition();
  const SGdPoint2 v{vis.x, vis.z};
  const SGdPoint2 w{world.x, world.z};
  const float d = GdPathDistance(w, v);
  SGdPoint2 next{v.x + (w.x - v.x) * len, v.y + (w.y - v.y) * len};
  uint32_t result = kGdPathFollowRunning;
  // Ends the glide when the step would reach or pass the world position, or when the gap is below
  // the snap distance. A gap of 0.2 snaps at once and sets len to 0.2, so the walk speed below
  // becomes 2.0.
  if (len >= d || d < kSwapSnapDistance) {
    next = w;
    len = d;
    result = kGdPathFollowArrived;
  }
  m_figure->SetWalkSpeedCurrent(len * 10.0f, false);
  m_figure->SetAngle(GdPathYawFromDirection({w.x - v.x, w.y - v.y}), false);
  m_figure->SetVisPosition({next.x, 0.0f, next.y});
  return result;
}

void CGdPathFollowerSwap::Save(CBaseStreamOutput& out, uint32_t mode) { SaveWithVersion(*this, out, mode); }

void CGdPathFollowerSwap::WriteCrc(CBaseStreamOutput& out) {
  WriteKindAndCrc(out);
}

void CGdPathFollowerSwap::Dump(CBaseStreamTextOutput& out) {
  DumpHead(out, "CGdPathFollowerSwap");
  CGdPathFollowerBase::Dump(out);
  DumpTail(out, "CGdPathFollowerSwap");
}

// --- step aside -------------------------------------------------------------------------------

CGdPathFollowerStepAside::CGdPathFollowerStepAside(CGdFigure* figure, CBaseStreamInputSeekable& in)
    : CGdPathFollowerBase(kGdPathFollowerStepAside, figure, in) {
  StreamRead<uint8_t>(in);
}

uint32_t CGdPathFollowerStepAside::Update() {
  RefreshSizeClass();
  ClearStepFlags();
  float len = 0.0f;
  float speed = 0.0f;
  // The factor 0.1 turns speed into the length of one step, and the factor 10 below turns it back:
  // speed 2.0 with modifier 1.0 asks for a step of 0.2.
  AccelerateTowards(m_figure->GetWalkSpeedWalk() * m_figure->GetWalkSpeedModifier() * 0.1f, len, speed);
  const SGdPoint2 p = Position();
  const SGdPoint2 point{p.x + m_goal.x * len, p.y + m_goal.y * len};
  const IGdPathGrid* grid = GetGdPathGrid();
  // Without a grid the step counts as not clear, so the move fails instead of walking unchecked.
  const bool clear = grid && grid->GetClearance(CGeoVector3{point.x, 0.0f, point.y}) >= m_radiusType;
  if (GdIsInsideWorldMargin(point) && clear) {
    CollectNearbyFigures();
    if (!IsBlockedByNearby(point, m_goal, 1)) {
      m_figure->SetWalkSpeedCurrent(len * 10.0f, false);
      m_figure->SetAngle(GdPathYawFromDirection(m_goal), false);
      // The step is taken before the neighbours are tested, so it stands whether the answer is
      // running or arrived.
      m_figure->SetPosition({point.x, 0.0f, point.y});
      CGdSpatialQuery query;
      query.QueryCircle(point, kNearbyRadius, SGdCategoryMask::Of(kGdCategoryFigure));
      while (CGdEntityPositioned* e = query.Next()) {
        const auto* other = dynamic_cast<const CGdFigure*>(e);
        // Figures that are dead, on the other level (flying against ground) or flagged with a goto
        // job don't keep this one moving.
        if (!other || other == m_figure || !other->IsAlive() || other->IsFlying() != m_figure->IsFlying() ||
            (other->GetFlags() & CGdFigure::kFlagGotoJob)) {
          continue;
        }
        const CGeoVector3& o = other->GetPosition();
        if (GetCircleOverlap(point, {o.x, o.z}, m_radius, other->GetCylinderRadius(), kStepAsideGap) > 0.0f) {
          return kGdPathFollowRunning;
        }
      }
      return kGdPathFollowArrived;
    }
  }
  // Reached when the point is outside the world margin, lacks clearance or is blocked by a figure;
  // the position is then unchanged.
  SetFigureFlags(CGdFigure::kFlagStanding);
  return kGdPathFollowFailed;
}

void CGdPathFollowerStepAside::Save(CBaseStreamOutput& out, uint32_t mode) { SaveWithVersion(*this, out, mode); }

void CGdPathFollowerStepAside::WriteCrc(CBaseStreamOutput& out) {
  WriteKindAndCrc(out);
}

void CGdPathFollowerStepAside::Dump(CBaseStreamTextOutput& out) {
  DumpHead(out, "CGdPathFollowerStepAside");
  CGdPathFollowerBase::Dump(out);
  DumpTail(out, "CGdPathFollowerStepAside");
}
