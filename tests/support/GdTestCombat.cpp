#include "support/GdTestCombat.h"

#include <cmath>
#include <string>

#include "base/BaseStream.h"
#include "gd/aspect/GdAspectArmorClass.h"
#include "gd/aspect/GdAspectAttackable.h"
#include "gd/aspect/GdAspectCollision.h"
#include "gd/aspect/GdAspectHate.h"
#include "gd/aspect/GdAspectHealth.h"
#include "gd/core/GdDump.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/job/GdJobFactory.h"
#include "gd/world/GdPathGrid.h"

namespace {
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

float RadiusOf(const CGdEntity* e) {
  const auto* figure = dynamic_cast<const CGdFigure*>(e);
  return figure ? figure->GetCylinderRadius() : 0.0f;
}
}  // namespace

CTestStraightFollower::CTestStraightFollower(uint8_t kind, CGdFigure* figure, const CGdTarget& target,
                                             const SGdRange& range)
    : IGdPathFollower(kind), m_figure(figure), m_target(target), m_range(range) {
  m_finished = InRange();
}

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
    const CGdEntity* entity =
        registry && m_target.ref.category != kGdCategoryWorld ? registry->GetEntityByRef(m_target.ref) : nullptr;
    return GdPathIsWithinRange({p.x, p.z}, to, m_range.minimum, m_range.maximum, m_figure->GetCylinderRadius(),
                               RadiusOf(entity), false);
  }
  const float dx = to.x - p.x;
  const float dz = to.y - p.z;
  return dx * dx + dz * dz <= kArrived * kArrived;
}

uint32_t CTestStraightFollower::Update() {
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
  kinds.swap(KindsMade());
  return kinds;
}

// --- building -----------------------------------------------------------------------------

CTestCombatBuilding::CTestCombatBuilding(const CGeoVector3& position, uint8_t team, float health)
    : CGdBuilding(position, 0.0f, CGeoBox(-2, 0, -2, 2, 5, 2)) {
  SetTeam(team);
  new CGdAspectHealth(this, health, 0.0f, 0.0f);
  new CGdAspectArmorClass(this, 0.0f, 0.0f, 0.0f);
  new CGdAspectAttackable(this);
  new CGdAspectHate(this);
  new CGdAspectCollisionCylinder(this, 2.0f, 5.0f);
}

CTestCombatBuilding::~CTestCombatBuilding() {
  m_listeners.Notify([this](IGdBuildingCombatListener& l) { l.OnBuildingDestroyed(this); });
}

CGdTarget CTestCombatBuilding::GetTarget() const {
  CGdTarget t;
  t.InitEntity(kGdCategoryBuilding, GetId(), GetWorldPosition().x, GetWorldPosition().z);
  return t;
}

bool CTestCombatBuilding::IsAlive() const {
  const auto* health = static_cast<const CGdAspectAttributesBase*>(GetAspect(kGdAspectTypeHealth));
  return !m_dead && health && health->GetCurrent() > 0.0f;
}

float CTestCombatBuilding::TakeDamage(uint32_t attackerId, uint32_t attackKind, SGdDamageList& damage) {
  CGdEntityPositioned::TakeDamage(attackerId, attackKind, damage);
  auto* health = static_cast<CGdAspectAttributesBase*>(GetAspect(kGdAspectTypeHealth));
  if (!health || m_dead) return 0.0f;
  health->ModifyCurrent(-damage.Sum());
  if (health->GetCurrent() <= 0.0f) Kill();
  return health->GetCurrent();
}

void CTestCombatBuilding::Kill() {
  if (m_dead) return;
  m_dead = true;
  m_listeners.Notify([this](IGdBuildingCombatListener& l) { l.OnBuildingDying(this, 20); });
}

void CTestCombatBuilding::AddPlace(const CGeoVector3& point, const CGeoVector3& forward, bool allClasses) {
  SPlace p;
  CGeoMatrix33 rotation;
  rotation.SetRow(2, forward);
  p.place.transforms[0] = CGeoTransform(rotation, point);
  if (allClasses) {
    p.place.transforms[1] = CGeoTransform(CGeoMatrix33(), point);
    p.place.transforms[2] = CGeoTransform(CGeoMatrix33(), point);
  }
  m_places.push_back(p);
}

void CTestCombatBuilding::AddRangedPlace(const CGeoVector3& point) {
  m_ranged.push_back(CGeoTransform(CGeoMatrix33(), point));
}

SGdBuildingPlace CTestCombatBuilding::GetPosition(uint8_t index) const {
  return index < m_places.size() ? m_places[index].place : SGdBuildingPlace{};
}

SGdBuildingPlace CTestCombatBuilding::FindPosition(const CGdFigure& figure, bool onlyFree, uint8_t& index,
                                                   bool /*checkCrowd*/) {
  // The nearest place with a point for the figure's class, counting those
  // heading there.
  const uint8_t cls = figure.GetRadiusClass();
  const CGeoVector3& f = figure.GetWorldPosition();
  float best = 9999.0f;
  index = kNoPlace;
  for (size_t k = 0; k < m_places.size(); ++k) {
    const SGdBuildingPlace& p = m_places[k].place;
    if (!p.HasTransform(cls) || (onlyFree && p.entity != 0)) continue;
    const CGeoVector3 q = p.GetTransform(cls).translation;
    const float score = 5.0f * m_places[k].incomingEnemy + std::sqrt((q.x - f.x) * (q.x - f.x) + (q.z - f.z) * (q.z - f.z));
    if (score < best) {
      best = score;
      index = static_cast<uint8_t>(k);
    }
  }
  return index == kNoPlace ? SGdBuildingPlace{} : m_places[index].place;
}

SGdBuildingPlace CTestCombatBuilding::GetFirstPosition(uint8_t sizeClass, uint32_t /*sector*/) {
  for (const SPlace& p : m_places) {
    if (p.place.HasTransform(sizeClass)) return p.place;
  }
  return SGdBuildingPlace{};
}

bool CTestCombatBuilding::Occupy(uint8_t index, const CGdFigure& figure) {
  if (index >= m_places.size() || !m_places[index].place.HasTransform(figure.GetRadiusClass())) return false;
  m_places[index].place.entity = figure.GetId();
  return true;
}

bool CTestCombatBuilding::Release(uint32_t figureId) {
  for (SPlace& p : m_places) {
    if (p.place.entity == figureId) {
      p.place.entity = 0;
      return true;
    }
  }
  return false;
}

void CTestCombatBuilding::IncIncomingEnemy(uint8_t index) {
  if (index < m_places.size()) {
    ++m_places[index].incomingEnemy;
  } else {
    ++m_badPlaceCalls;
  }
}

void CTestCombatBuilding::DecIncomingEnemy(uint8_t index) {
  if (index >= m_places.size()) {
    ++m_badPlaceCalls;
  } else if (m_places[index].incomingEnemy > 0) {
    --m_places[index].incomingEnemy;
  }
}
