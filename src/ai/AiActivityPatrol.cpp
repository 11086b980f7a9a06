/*
 * Builds a loop of points at the clan's building entrances and steps a current point along it.
 * Update fills the route when it is empty, then looks for an idle member too far from the current
 * point and lets MoveOn choose the next one. Building events rebuild the route at once through
 * BuildRoute. MoveOn reads the route's first point, so it may run only while the route has points,
 * which Update makes sure of.
 */
#include "ai/AiActivityPatrol.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "ai/AiClan.h"
#include "ai/AiGroup.h"
#include "ai/AiMain.h"
#include "ai/AiSeams.h"
#include "base/BaseStream.h"
#include "gd/GdMain.h"
#include "gd/aspect/GdAspectCombat.h"
#include "gd/core/GdServices.h"
#include "gd/entity/GdBuilding.h"
#include "gd/entity/GdEntityPositionList.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/job/GdJob.h"
#include "gd/job/GdJobChain.h"
#include "gd/job/GdJobManager.h"
#include "gd/world/GdWorld.h"
#include "res/ResFactionTables.h"

namespace {
// Route points closer than this to one kept already are left out.
constexpr float kMinSpacingSq = 1600.0f;
// Idle members farther than this from the patrolled point move it on.
constexpr float kFarSq = 100.0f;

// The tolerance takes in rounding noise: 1e-8 on each axis still counts as zero. All three axes
// must pass.
bool IsZero(const CGeoVector3& v) {
  constexpr float kEps = 1.1920929e-7f;
  return std::fabs(v.x) < kEps && std::fabs(v.y) < kEps && std::fabs(v.z) < kEps;
}

// The result refers into p, so p must outlive its use. Classes other than 2 and 3, even 0 or 4,
// get transform1.
const CGeoTransform& TransformFor(const CGdEntityPositionList::SPosition& p, uint8_t sizeClass) {
  if (sizeClass == 2) return p.transform2;
  if (sizeClass == 3) return p.transform3;
  return p.transform1;
}

// The building's first position for the size class in the sector. The
// computer player's world seam, when there is one, lists the positions.
bool EntrancePoint(CGdBuilding& building, uint8_t sizeClass, uint32_t sector, SAiPoint& p) {
  const CAiMain* main = AiGetMain();
  if (const IAiWorldSeam* seam = main ? main->GetWorldSeam() : nullptr) {
    return seam->GetDeliveryPoint(building.GetId(), sizeClass, sector, p);
  }
  // The position comes back by value: keep it while its translation is read.
  const CGdEntityPositionList::SPosition first = building.GetPositionList().GetFirstPosition(sizeClass, sector);
  const CGeoVector3& t = TransformFor(first, sizeClass).translation;
  // A zero translation stands for "no position" in classes 1 to 3. Other classes skip the test and
  // pass on transform1's translation as it is.
  if (sizeClass >= 1 && sizeClass <= 3 && IsZero(t)) return false;
  p = {t.x, t.z};
  return true;
}

// Left squared to save the root, so limits are squared too: 40 m is 1600, 10 m is 100.
float DistanceSq(const SAiPoint& a, const SAiPoint& b) {
  const float dx = a.x - b.x, dz = a.z - b.z;
  return dx * dx + dz * dz;
}
}  // namespace

CAiActivityPatrol::CAiActivityPatrol(const SGdEntityRef& clan, uint32_t goHome) : CAiActivity(clan), m_goHome(goHome) {
  m_type = kAiActivityPatrol;
}

CAiActivityPatrol::CAiActivityPatrol(CBaseStreamInput& in) : CAiActivity(in) {
  const uint8_t version = StreamRead<uint8_t>(in);
  if (version != kBlockVersion) {
    throw std::runtime_error("CAiActivityPatrol::CAiActivityPatrol: wrong file version! (Version: " +
                             std::to_string(version) + ")");
  }
  m_routeChanged = StreamRead<uint32_t>(in);
  m_goHome = StreamRead<uint32_t>(in);
  // 8 is the stored size of one point, two four-byte floats. The stored order is the patrol order,
  // so points are appended as they come.
  for (uint32_t n = StreamReadCount(in, 8); n > 0; --n) {
    SAiPoint p;
    p.x = StreamRead<float>(in);
    p.z = StreamRead<float>(in);
    m_route.push_back(p);
  }
}

// The stream constructor reads this back field by field, so a change of order or width here needs
// the same change there and a new kBlockVersion.
void CAiActivityPatrol::Save(CBaseStreamOutput& out) const {
  CAiActivity::Save(out);
  StreamWrite<uint8_t>(out, kBlockVersion);
  StreamWrite<uint32_t>(out, m_routeChanged);
  StreamWrite<uint32_t>(out, m_goHome);
  StreamWrite<uint32_t>(out, static_cast<uint32_t>(m_route.size()));
  for (const SAiPoint& p : m_route) {
    StreamWrite<float>(out, p.x);
    StreamWrite<float>(out, p.z);
  }
}

void CAiActivityPatrol::WriteCrc(CBaseStreamOutput& out) const {
  CAiActivity::WriteCrc(out);
  StreamWrite<uint32_t>(out, m_routeChanged);
  StreamWrite<uint32_t>(out, m_goHome);
  for (const SAiPoint& p : m_route) {
    StreamWrite<float>(out, p.x);
    StreamWrite<float>(out, p.z);
  }
}

// The route is replaced whole, whatever the building's type; the sector passed in decides which
// entrances count.
void CAiActivityPatrol::OnBuildingAdded(CGdBuilding& /*building*/, uint32_t sector) {
  BuildRoute(sector);
  m_routeChanged = 1;
}

void CAiActivityPatrol::OnBuildingRemoved(CGdBuilding& /*building*/, uint32_t sector) {
  BuildRoute(sector);
  m_routeChanged = 1;
}

int CAiActivityPatrol::Update(uint32_t sector, const SGdEntityRef& groupRef) {
  const CAiGroup* group = AiGetGroup(groupRef);
  const CGdIdAdministration* registry = GetGdIdAdministration();
  if (!group || !registry) return kFinished;
  if (m_route.empty()) BuildRoute(sector);
  // Reached when BuildRoute found no fitting entrance or lacked the clan, registry or world.
  // MoveOn must not run then.
  if (m_route.empty()) return m_goHome == 1 ? GatherAtTarget(groupRef) : kFailed;
  for (const uint32_t id : group->GetFigures()) {
    const auto* figure = dynamic_cast<const CGdFigure*>(registry->GetEntity(id));
    if (!figure || !figure->IsAlive()) continue;
    if (const CGdAspectCombat* combat = figure->GetAspectCombat()) {
      // A member in a fight or a chase says nothing about the patrol, so it cannot move the point
      // on.
      if (combat->GetStateFlags() & (CGdAspectCombat::kStateEngaged | CGdAspectCombat::kStatePursuing)) continue;
    }
    const CGdJobChain* chain = figure->GetJobManager().GetCurrentJobChain();
    const CGdJob* job = chain ? chain->GetCurrentJob() : nullptr;
    if (!job || !job->IsIdle()) continue;
    const SAiPoint at{figure->GetWorldPosition().x, figure->GetWorldPosition().z};
    // Idle 12 m away gives 144 > 100 and moves the point on; idle 9 m away gives 81 and leaves it.
    // The break limits this to one step per Update, however many members stand far off.
    if (DistanceSq(at, m_currentPoint) > kFarSq) {
      MoveOn();
      break;
    }
  }
  return kRunning;
}

void CAiActivityPatrol::MoveOn() {
  if (AiIsZeroPoint(m_currentPoint) || m_routeChanged == 1) {
    m_currentPoint = m_route.front();
    return;
  }
  // Exact float comparison works because the current point was copied from a route point. The last
  // point wraps to the first: with three points, index 2 leads back to 0. A point that a rebuild
  // dropped matches nothing and falls through to the front.
  for (size_t i = 0; i < m_route.size(); ++i) {
    if (m_route[i].x == m_currentPoint.x && m_route[i].z == m_currentPoint.z) {
      m_currentPoint = i + 1 < m_route.size() ? m_route[i + 1] : m_route.front();
      return;
    }
  }
  m_currentPoint = m_route.front();
}

// Clearing first means that an early return leaves an empty route, not an outdated one. The result
// depends on the order of the clan's buildings, since each point is tested against those already
// kept.
void CAiActivityPatrol::BuildRoute(uint32_t sector) {
  m_route.clear();
  const CAiClan* clan = AiGetClan(GetClan());
  CGdIdAdministration* registry = GetGdIdAdministration();
  const CGdMain* game = CGdMain::GetCurrent();
  const CGdWorld* world = game ? game->GetWorld() : nullptr;
  if (!clan || !registry || !world) return;
  const uint32_t faction = clan->GetFraction();
  const uint8_t r = GetBiggestRadiusType();
  const float width = world->GetWorldSizeXMeter(), height = world->GetWorldSizeYMeter();
  constexpr float kMargin = CGdWorld::kMargin;
  for (const uint32_t id : clan->GetAllBuildings()) {
    auto* building = dynamic_cast<CGdBuilding*>(registry->GetEntity(id));
    if (!building || !building->IsAlive()) continue;
    const uint16_t type = building->GetTypeId();
    if (ClassifyFactionTypeId(type, faction) == 0 && type != GetFactionTypeId09(faction) &&
        type != GetFactionTypeId07(faction)) {
      continue;
    }
    SAiPoint p;
    if (!EntrancePoint(*building, r, sector, p)) continue;
    // The lower bound is inclusive and the upper one exclusive: a point exactly at kMargin stays,
    // one at width - kMargin goes.
    if (p.x < kMargin || p.x >= width - kMargin || p.z < kMargin || p.z >= height - kMargin) continue;
    if (AiSectorAt(p.x, p.z) != sector) continue;
    bool close = false;
    size_t nearest = 0;
    float best = 0.0f;
    for (size_t i = 0; i < m_route.size(); ++i) {
      const float d = DistanceSq(p, m_route[i]);
      if (d < kMinSpacingSq) close = true;
      if (i == 0 || d < best) {
        best = d;
        nearest = i;
      }
    }
    if (close) continue;
    // Inserting at the nearest point's index puts the new one in front of it. With (0,0) and
    // (100,0) kept, (60,0) is 3600 and 1600 away in squares; 1600 is not below the spacing limit,
    // so it goes in at index 1, between the two.
    m_route.insert(m_route.begin() + static_cast<std::ptrdiff_t>(m_route.empty() ? 0 : nearest), p);
  }
}
