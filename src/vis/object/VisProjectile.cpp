/*
 * Blends a projectile's drawn position and yaw between two simulation steps. The constructor picks
 * a model or effect, registers as a listener and enters the scene index. From then on
 * OnVisPositionChanged turns the end of the old step into the start of the new one, and Update
 * places the node between the two by the fraction of the step clock. Update works from these
 * stored ends and does not ask the entity. The object deletes itself when the entity reports its
 * destruction.
 */
#include "vis/object/VisProjectile.h"

#include <cmath>

#include "base/FsFileSystem.h"
#include "dsp/drw/DrwMeshNode.h"
#include "dsp/drw/DrwNodeLink.h"
#include "dsp/drw/DrwRenderScene.h"
#include "gd/core/GdServices.h"
#include "gd/entity/GdBuilding.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/spell/GdProjectile.h"
#include "res/ResBuildingRTS.h"
#include "res/ResMain.h"
#include "vis/base/VisDisplaySettings.h"
#include "vis/base/VisRoomScene.h"
#include "vis/base/VisWorld.h"
#include "vis/base/VisManager.h"
#include "vis/base/VisTime.h"
#include "vis/scene/VisScene.h"
#include "vis/object/VisAttachedEffect.h"

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kTwoPi = 6.2831855f;
constexpr uint8_t kProjectileModelKind = 16;
constexpr uint32_t kBoltKind = 2;

// The model list of the shooter's record, or null.
const CResModelList* ShooterModels(const CGdEntity& shooter) {
  const CResMain& data = *CResMain::Instance();
  if (const auto* figure = dynamic_cast<const CGdFigure*>(&shooter)) {
    const uint32_t unit = figure->GetUnitId();
    // The existence test comes before the lookup in both branches, so a unit without a record ends
    // in null and ChooseShown keeps its trail.
    if (figure->GetUnitKind() == 1 && data.UnitExistsNPC(unit)) return &data.UnitGetNPC(unit).GetModels();
    if (figure->GetUnitKind() == 2 && data.UnitExistsRTS(unit)) return &data.UnitGetRTS(unit).GetModels();
    return nullptr;
  }
  if (const auto* building = dynamic_cast<const CGdBuilding*>(&shooter)) {
    const CResBuildingRTS* record = building->GetRecordRTS();
    return record ? &record->GetModels() : nullptr;
  }
  return nullptr;
}

}  // namespace

// Previous 6.0 and target 0.2 differ by -5.8, more than half a turn, so d becomes +0.48 and
// previous drops to -0.28; the blend then rises by 0.48 instead of falling by 5.8. With the ends
// swapped it is the target that becomes -0.28. As that target is the next call's previous yaw, a
// negative one is first raised by a full turn.
SVisYawStep SVisYawStep::Between(float previousYaw, float targetYaw) {
  SVisYawStep s{previousYaw < 0.0f ? previousYaw + kTwoPi : previousYaw, targetYaw};
  float d = s.target - s.previous;
  if (std::fabs(d) > kPi) d = d > 0.0f ? -(kTwoPi - std::fabs(d)) : kTwoPi - std::fabs(d);
  if (d > 0.0f && s.target < s.previous) s.previous -= kTwoPi;
  if (d <= 0.0f && s.target > s.previous) s.target -= kTwoPi;
  return s;
}

std::string CVisProjectile::ChooseShown(const CGdProjectileBase& projectile) {
  // The trail is set first as the fallback: a missing registry, shooter, record or model entry
  // leaves it in place.
  std::string name = projectile.GetSubCategory() == kBoltKind ? kBoltTrail : kArrowTrail;
  if (projectile.IsSpellProjectile()) {
    projectile.GetEffectName(name);
    return name;
  }
  const CGdIdAdministration* registry = GetGdIdAdministration();
  const CGdEntity* shooter = registry ? registry->GetEntity(projectile.GetSource()) : nullptr;
  const CResModelList* models = shooter ? ShooterModels(*shooter) : nullptr;
  if (const SResModel* model = models ? models->Find(kProjectileModelKind, 0) : nullptr) name = model->FileName;
  return name;
}

CVisProjectile::CVisProjectile(IDrwRenderScene* context, CGdProjectileBase* projectile)
    : CVisNode(context, projectile), m_projectile(projectile), m_shown(ChooseShown(*projectile)) {
  // The extension decides how the name is used: an .xml is attached as an effect, anything else is
  // taken as a mesh. If no mesh comes back, the node stays without a main node.
  if (PathGetExtension(m_shown) == ".xml") {
    VisAttachEffect(m_shown, *this);
  } else if (CDrwResource* mesh = m_meshes.Take(m_shown)) {
    SetMainNode(new CDrwMeshFileNode(mesh, context, new CDrwNodeLinkDefault(this)));
  }
  projectile->AddListener(static_cast<CGdEntityPositionedListener*>(this), kListenerTag);
  SetLocalTransform(projectile->GetTransform());
  if (context) {
    context->AddIndexItem(this, 0, GetBounds().box[kDrwBoundsDrawn]);
    m_inTree = 1;
  }
  // Both ends start equal, so the blend in Update stands still until the first position report
  // arrives.
  m_previous = m_current = GetWorldTransform().translation;
  m_previousYaw = m_drawnYaw = m_targetYaw = projectile->GetYaw();
  m_pitch = projectile->GetAngle().a0;
  AddFlags(kDrwNodeFogHidden | kDrwNodeFogMayHide);
}

CVisProjectile::~CVisProjectile() {
  // After OnEntityPositionedDestroyed the entity pointer is null and this call does nothing.
  DetachListener();
  if (m_inTree)
    if (IDrwRenderScene* scene = GetContext()) scene->RemoveIndexItem(this, 0);
}

void CVisProjectile::AttachListener() {
  if (m_projectile) m_projectile->AddListener(static_cast<CGdEntityPositionedListener*>(this), kListenerTag);
}

void CVisProjectile::DetachListener() {
  if (m_projectile) m_projectile->RemoveListener(static_cast<CGdEntityPositionedListener*>(this));
}

void CVisProjectile::OnVisPositionChanged(CGdEntityPositioned* entity, const CGeoVector3&) {
  m_previous = m_current;
  m_current = entity->GetTransform().translation;
  // The new step starts where the old one ended.
  SetLocalTransform(CGeoTransform(GetLocalTransform().rotation, m_previous));
  // The turn starts from the last target, not from the drawn yaw, just as the position starts from
  // the last reported point.
  const SVisYawStep turn = SVisYawStep::Between(m_targetYaw, entity->GetYaw());
  m_previousYaw = turn.previous;
  m_targetYaw = turn.target;
  m_pitch = entity->GetAngle().a0;
  if (m_inTree)
    if (IDrwRenderScene* scene = GetContext()) scene->MoveIndexItem(this, 0, GetBounds().box[kDrwBoundsDrawn]);
}

// The pointer is cleared after detaching so that the destructor does not reach for the entity
// again. The registration is removed only if it still names this object, and the deletion comes
// last because no member may be touched after it.
void CVisProjectile::OnEntityPositionedDestroyed(CGdEntityPositioned* entity) {
  DetachListener();
  m_projectile = nullptr;
  CVisManager* manager = VisServicesOf(GetContext());
  if (manager && manager->GetVisual(entity->GetRef()) == this) manager->UnregisterVisual(entity->GetRef());
  delete this;
}

bool CVisProjectile::Update(CDspView*) {
  if (!IsVisFrameDue()) return true;
  const CVisTime* time = VisTimeOf(GetContext());
  const float steps = time ? time->GetStepTime() : 0.0f;
  // A step time of 12.25 gives t = 0.25, a quarter of the way from the previous to the current
  // point. Without a clock t is 0 and the previous point is drawn.
  const float t = steps - std::floor(steps);
  const CGeoVector3 position = m_previous * (1.0f - t) + m_current * t;
  m_drawnYaw = m_previousYaw * (1.0f - t) + m_targetYaw * t;
  const float cp = std::cos(m_pitch), sp = std::sin(m_pitch);
  const float cw = std::cos(m_drawnYaw), sw = std::sin(m_drawnYaw);
  CGeoMatrix33 rotation;
  for (int r = 0; r < 3; ++r) {
    CGeoVector3 row = rotation.Row(r);
    // Pitch mixes y and z first, then yaw mixes x and z. The new y and x wait in locals because
    // the z formulas still need the old values.
    const float y = row.y * cp + row.z * sp;
    const float z = row.z * cp - row.y * sp;
    row.y = y;
    row.z = z;
    const float x = row.x * cw - row.z * sw;
    row.z = row.x * sw + row.z * cw;
    row.x = x;
    rotation.SetRow(r, row);
  }
  SetLocalTransformBelowCurrent(CGeoTransform(rotation, position));
  MarkVisFrameDone();
  return true;
}

// Returns null for an entity that is not a projectile.
CDrwNode* VisCreateProjectileTwin(IVisWorld& world, CGdEntity& entity) {
  auto* projectile = dynamic_cast<CGdProjectileBase*>(&entity);
  if (!projectile) return nullptr;
  return new CVisProjectile(world.GetScene(), projectile);
}
