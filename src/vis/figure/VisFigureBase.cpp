/*
 * Keeps a visible node in step with a game figure: it listens to the figure's events and turns
 * them into movement, animation, overlays and effects. Position and angle calls arrive per game
 * step and fill a previous and a current state; Update blends the two for each frame by the
 * clock's interpolation factor. m_animationJob holds the animation state that job changes, speed
 * switches and direct control read and set. Under direct control m_follow is off, and DirectMove
 * feeds the same two states instead. m_figure becomes null once the figure is destroyed, so event
 * handlers test it first.
 */
#include "vis/figure/VisFigureBase.h"

#include <algorithm>
#include <cmath>

#include "base/GeoMatrix.h"
#include "base/GeoTransform.h"
#include "dsp/drw/DrwMeshNode.h"
#include "dsp/drw/DrwNodeLink.h"
#include "gd/aspect/GdAspect.h"
#include "gd/aspect/GdAspectDialog.h"
#include "gd/aspect/GdAspectHealth.h"
#include "gd/aspect/GdAspectLoot.h"
#include "gd/aspect/GdAspectMerchant.h"
#include "gd/aspect/GdCombatHelpers.h"
#include "gd/core/GdServices.h"
#include "gd/core/GdTriggerManager.h"
#include "gd/entity/GdDamageList.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdPlayerBase.h"
#include "gd/entity/GdTeamManager.h"
#include "gd/job/GdJob.h"
#include "gd/job/GdJobChain.h"
#include "gd/job/GdJobChainCollectResource.h"
#include "gd/job/GdJobChainCombat.h"
#include "gd/job/GdJobChainTalk.h"
#include "gd/job/GdJobManager.h"
#include "geo/TrnQuadTree.h"
#include "log/LogCmdSender.h"
#include "res/ResMain.h"
#include "res/ResModelList.h"
#include "res/ResSpell.h"
#include "res/ResUnitAvatar.h"
#include "res/ResUnitBase.h"
#include "res/ResUnitHero.h"
#include "res/ResUnitNPC.h"
#include "res/ResUnitRTS.h"
#include "vis/anim/VisAnimationSystem.h"
#include "vis/base/VisRoomScene.h"
#include "vis/base/VisSettings.h"
#include "vis/base/VisSupport.h"
#include "vis/base/VisDisplaySettings.h"
#include "vis/base/VisWorld.h"
#include "vis/base/VisManager.h"
#include "vis/base/VisTime.h"
#include "vis/camera/VisCameraShake.h"
#include "vis/figure/VisFigureLinks.h"
#include "vis/overlay/VisHealthBar.h"
#include "vis/overlay/VisText.h"
#include "vis/scene/VisScene.h"

namespace {


// Bits of the figure's flag word. With either of the first two set, Update treats a figure as
// standing even if its job is to go somewhere.
constexpr uint32_t kFlagWaitingForPath = 0x10;
constexpr uint32_t kFlagTurning = 0x200;
constexpr uint32_t kFlagFemale = 0x40;
// More than 2 m or a turn of more than 3 radians in one step is a jump.
constexpr float kJumpDistanceSquared = 4.0f;
// Compared with the arc cosine of a quaternion dot product, which is half the turn; 1.5 here thus
// means 3 radians.
constexpr float kJumpAngle = 1.5f;
constexpr uint32_t kAttitudeSteps = 50;
// How long a titan's melee blow shakes the camera.
constexpr double kTitanShakeSeconds = 1.5;

// Null when the manager, the command sender or the player is absent; callers then go on without a
// local team.
CGdEntity* LocalPlayer(const CDrwNode& visual) {
  CVisManager* manager = VisServicesOf(visual.GetContext());
  CLogCmdSender* sender = manager ? manager->GetCmdSender() : nullptr;
  return sender ? sender->GetLocalPlayer() : nullptr;
}

float Dot(const CGeoQuaternion& a, const CGeoQuaternion& b) { return a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z; }

CGeoMatrix33 Scaled(CGeoMatrix33 m, float scale) {
  if (scale == 1.0f) return m;
  for (auto& row : m.m)
    for (float& v : row) v *= scale;
  return m;
}

// A sign of zero, negative zero included, leaves the magnitude positive.
float CopySign(float magnitude, float sign) { return sign < 0.0f ? -magnitude : magnitude; }

}  // namespace

const CGdJob* visfigure::CurrentJob(const CGdFigure* figure) {
  if (!figure) return nullptr;
  const CGdJobChain* chain = figure->GetJobManager().GetCurrentJobChain();
  return chain ? chain->GetCurrentJob() : nullptr;
}

const CGeoTransform& visfigure::LootChestPlacement() {
  // Beside the corpse's feet, turned a little towards the viewer.
  static const CGeoTransform placement(MatrixFromEuler(SGeoEulerAngles{0.0f, 0.5f, 0.0f}),
                                       CGeoVector3(0.6f, 0.0f, 0.3f));
  return placement;
}

// The one gate for figure effects. Null without a manager, with an empty file name or without a
// starter hook, so callers may pass a name that a lookup left empty.
CDrwNode* VisStartFigureEffect(const IDrwRenderScene* scene, const SVisFigureEffect& effect) {
  const CVisManager* services = VisServicesOf(scene);
  if (!services || effect.file.empty()) return nullptr;
  const auto& starter = services->GetHooks().figureEffectStarter;
  return starter ? starter(effect) : nullptr;
}

// Takes a rotation that may carry a uniform scale. The identity gives s = 1 and w = 0.5 * sqrt(4)
// = 1; a quarter turn about y gives w = y = 0.5 * sqrt(2), about 0.707. With a scale k the result
// has length sqrt(k), so it is a unit quaternion for a pure rotation only.
CGeoQuaternion VisQuaternionFromMatrix(const CGeoMatrix33& m) {
  const float det = m.m[0][0] * (m.m[1][1] * m.m[2][2] - m.m[1][2] * m.m[2][1]) -
                    m.m[0][1] * (m.m[1][0] * m.m[2][2] - m.m[1][2] * m.m[2][0]) +
                    m.m[0][2] * (m.m[1][0] * m.m[2][1] - m.m[1][1] * m.m[2][0]);
  // The cube root of the determinant is the uniform scale. The max calls here and below keep
  // rounding from putting a negative number under a root.
  const float s = std::cbrt(std::max(0.0f, det));
  const float w = 0.5f * std::sqrt(std::max(0.0f, s + m.m[0][0] + m.m[1][1] + m.m[2][2]));
  const float x = 0.5f * std::sqrt(std::max(0.0f, s + m.m[0][0] - m.m[1][1] - m.m[2][2]));
  const float y = 0.5f * std::sqrt(std::max(0.0f, s - m.m[0][0] + m.m[1][1] - m.m[2][2]));
  const float z = 0.5f * std::sqrt(std::max(0.0f, s - m.m[0][0] - m.m[1][1] + m.m[2][2]));
  // The roots lose the signs. In a rotation matrix the difference m[2][1] - m[1][2] equals 4wx,
  // and w is not negative here, so it carries the sign of x; y and z go likewise.
  return {w, CopySign(x, m.m[2][1] - m.m[1][2]), CopySign(y, m.m[0][2] - m.m[2][0]),
          CopySign(z, m.m[1][0] - m.m[0][1])};
}

// Expects a unit quaternion, as nothing is normalised here; callers multiply the figure's scale in
// afterwards.
CGeoMatrix33 VisMatrixFromQuaternion(const CGeoQuaternion& q) {
  CGeoMatrix33 m;
  const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
  const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
  const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
  m.m[0][0] = 1 - 2 * (yy + zz);
  m.m[0][1] = 2 * (xy - wz);
  m.m[0][2] = 2 * (xz + wy);
  m.m[1][0] = 2 * (xy + wz);
  m.m[1][1] = 1 - 2 * (xx + zz);
  m.m[1][2] = 2 * (yz - wx);
  m.m[2][0] = 2 * (xz - wy);
  m.m[2][1] = 2 * (yz + wx);
  m.m[2][2] = 1 - 2 * (xx + yy);
  return m;
}

// How far to aim upwards, from 0 for a level or lower target to 1 at 65 degrees and above. A
// target 3 away and 4 up has c = 0.6, an elevation of 0.927 radians and a weight of about 0.82.
float VisAimWeight(const CGeoVector3& from, const CGeoVector3& to) {
  CGeoVector3 v = to - from;
  const float length = std::sqrt(v.LengthSquared());
  // Written as a negated comparison so that NaN leaves here too, as does a target at the same
  // point.
  if (!(length > 0.0f)) return 0.0f;
  v = v * (1.0f / length);
  if (!(v.y > 0.0f)) return 0.0f;
  const float horizontal = std::sqrt(v.x * v.x + v.z * v.z);
  // Straight up there is no horizontal direction to divide by; the weight is full.
  if (!(horizontal > 0.0f)) return 1.0f;
  const CGeoVector3 h{v.x / horizontal, 0.0f, v.z / horizontal};
  // The dot product of the direction with its horizontal part is the cosine of the elevation.
  // Rounding can carry it past 1, where acos would give NaN, hence the clamp.
  const float c = std::clamp(h.x * v.x + h.z * v.z, -1.0f, 1.0f);
  // The elevation relative to 65 degrees.
  return std::min(std::acos(c) * 0.88147354f, 1.0f);
}

// Without a figure the node still gets a scale of 1 and an animation system, but no listener, team
// colour or fog flags.
CVisFigureBase::CVisFigureBase(IDrwRenderScene* context, CGdFigure* figure)
    : CVisNotificationNode(context, figure), m_figure(figure) {
  m_scale = figure ? figure->GetScaling() : 1.0f;
  m_animation = VisCreateFigureAnimation(this, VisRoomContextOf(GetContext()));
  AttachListener();
  if (!figure) return;
  // Team colour by the owner player, else by the figure's team.
  CGdEntity* local = LocalPlayer(*this);
  const uint8_t localTeam = local ? local->GetTeam() : 0;
  CGdIdAdministration* registry = GetGdIdAdministration();
  const CGdTeamManager* teams = registry ? registry->GetTeamManager() : nullptr;
  uint8_t colour = 0;
  uint8_t relation = 0;
  // An owner that is not a player entity leaves colour and relation at 0. A figure without owner
  // has colour 0 as well, but its relation comes from its own team.
  if (const uint32_t owner = figure->GetOwner()) {
    if (const auto* player = dynamic_cast<const CGdPlayerBase*>(registry ? registry->GetEntity(owner) : nullptr)) {
      colour = player->GetColor();
      if (teams) relation = teams->GetRelation(localTeam, player->GetTeam());
    }
  } else if (teams) {
    relation = teams->GetRelation(localTeam, figure->GetTeam());
  }
  if (CVisManager* manager = VisServicesOf(GetContext()))
    m_teamColor = manager->GetTeamColorData(colour, relation, true);
  m_currentJob = const_cast<CGdJob*>(visfigure::CurrentJob(figure));
  m_female = (figure->GetFlags() & kFlagFemale) ? 1 : 0;
  // Fog of war for figures of others, unless the local team shares sight
  // and the figure is on it.
  if (local && local->GetId() != figure->GetOwner()) {
    // Both conditions count: a team mate's figure is exempt only if the team shares sight, and
    // sharing sight does nothing for figures of other teams. The player's own figures do not get
    // here.
    const bool commonSight = teams && teams->GetCommonSight(localTeam) != 0 && figure->GetTeam() == localTeam;
    if (!commonSight) AddFlags(kDrwNodeFogHidden | kDrwNodeFogMayHide);
  }
}

CVisFigureBase::~CVisFigureBase() {
  // First of all, so that no event reaches a visual that is being taken apart. The tree refers to
  // this node by pointer and must drop it as well.
  DetachListener();
  if (m_inTree)
    if (auto* scene = dynamic_cast<CVisScene*>(GetContext())) scene->GetTree().RemoveItem(this, 0);
  VisDeleteFigureAnimation(m_animation);
  m_animation = nullptr;
  // The list only refers to the nodes; clearing it deletes none.
  m_weaponNodes.clear();
}

void CVisFigureBase::AttachListener() {
  // m_listening keeps a repeated call from registering twice.
  if (m_figure && !m_listening) {
    m_figure->AddListener(static_cast<CGdFigureListener*>(this), "CVisFigureBase::CVisFigureBase");
    m_listening = 1;
  }
}

void CVisFigureBase::DetachListener() {
  // After OnFigureDestroyed m_figure is null, so the destructor's call does not touch the figure
  // any more.
  if (m_figure && m_listening) m_figure->RemoveListener(static_cast<CGdFigureListener*>(this));
  m_listening = 0;
}

CSkSkeletonPose* CVisFigureBase::GetBodyPose() const { return VisFigureAnimationBodyPose(m_animation); }
CSkSkeletonPose* CVisFigureBase::GetSecondPose() const { return VisFigureAnimationSecondPose(m_animation); }

// True for a riding avatar whose second pose exists; a hit without a known attacker then places
// its effect by that pose.
bool CVisFigureBase::PlaysFromSecondPose() const {
  return m_figure && m_figure->GetTask() == CGdFigure::kTaskAvatar && IsShownRiding() && GetSecondPose();
}

CVisOverlayNode* CVisFigureBase::CreateHealthBar() {
  float fill = 0.0f;
  if (!GetHealthFill(fill)) return nullptr;
  return VisCreateHealthBar(*this, fill);
}

// Returns false for a dead figure or one without health, and leaves fill as it was. 30 of 120
// gives 0.25; a maximum of 0 gives an empty bar instead of a division by zero. The share is not
// clamped.
bool CVisFigureBase::GetHealthFill(float& fill) const {
  const CGdAspectHealth* health = m_figure && m_figure->IsAlive() ? m_figure->GetAspectHealth() : nullptr;
  if (!health) return false;
  const float maximum = health->GetMaximum();
  fill = maximum > 0.0f ? health->GetCurrent() / maximum : 0.0f;
  return true;
}

void CVisFigureBase::SetTeamColor(CMtlDiffuseSpecularMaskedColorRuntimeData* data) {
  m_teamColor = data;
  auto* dynamic = reinterpret_cast<CDspMaterialDynamicData*>(data);
  if (CDrwNode* main = GetMainNode()) main->SetMaterialData(dynamic);
  for (size_t i = 0; i < GetChildren().GetCount(); ++i) GetChildren()[i]->SetMaterialData(dynamic);
}

const CResUnitBase* CVisFigureBase::GetUnitRecord(const CGdFigure& figure) {
  const CResMain* data = CResMain::Instance();
  if (!data) return nullptr;
  const uint32_t id = figure.GetUnitId();
  // The kind selects the table, as a unit number means something only within its own. Each table
  // is asked for the number before the record is fetched.
  switch (figure.GetUnitKind()) {
    case CGdFigure::kUnitKindNPC:
      return data->UnitExistsNPC(id) ? &data->UnitGetNPC(id) : nullptr;
    case CGdFigure::kUnitKindRTS:
      return data->UnitExistsRTS(id) ? &data->UnitGetRTS(id) : nullptr;
    case CGdFigure::kUnitKindHero:
      return data->UnitExistsHero(id) ? &data->UnitGetHero(id) : nullptr;
    case CGdFigure::kUnitKindAvatar:
      return data->UnitExistsAvatar(id) ? &data->UnitGetAvatar(id) : nullptr;
    default:
      return nullptr;
  }
}

// Null when the unit has no such entry; the callers then fall back to a default effect.
const SResModel* CVisFigureBase::FindUnitModel(uint8_t kind) const {
  const CResUnitBase* record = m_figure ? GetUnitRecord(*m_figure) : nullptr;
  return record ? record->GetModels().Find(kind, 0) : nullptr;
}

// Call it after the transform has been set, since the tree finds the node by its drawn bounds. The
// first call adds the node, later ones move it.
void CVisFigureBase::EnsureInTree() {
  auto* scene = dynamic_cast<CVisScene*>(GetContext());
  if (!scene) return;
  const CGeoBox& box = GetBounds().box[kDrwBoundsDrawn];
  if (m_inTree) {
    // The tree's heights only ever grow, so the same box again would change
    // nothing there: a figure standing still skips the look-up.
    if (box == m_treeBox) return;
    scene->GetTree().MoveItem(this, 0, box);
  } else {
    scene->GetTree().AddItem(this, 0, box);
    m_inTree = 1;
  }
  // Must stay equal to the box last given to the tree, or the comparison above would skip a move
  // that is needed.
  m_treeBox = box;
}

// Puts the node where the figure stands, with no motion left over: previous and current state
// become equal, so the next Update does not glide in from an old place.
void CVisFigureBase::UpdatePlacement() {
  if (!m_figure) return;
  const CGeoTransform transform = m_figure->GetTransform();
  SetLocalTransform(CGeoTransform(Scaled(transform.rotation, m_scale), transform.translation));
  EnsureInTree();
  m_previousPosition = m_currentPosition = GetWorldTransform().translation;
  // Taken from the unscaled rotation; the scale is applied again whenever a matrix is built from
  // the quaternion.
  const CGeoQuaternion q = VisQuaternionFromMatrix(transform.rotation);
  m_initialOrientation = m_previousOrientation = m_currentOrientation = q;
}

uint32_t CVisFigureBase::CurrentStep() const {
  const CGdTriggerManager* triggers = GetGdTriggerManager();
  return triggers ? triggers->GetCurrentStep() : 0;
}

// Ends the current stretch of movement. Until a new position arrives both states are equal and the
// interpolation stands still.
void CVisFigureBase::TakeOverCurrentState() {
  m_previousPosition = m_currentPosition;
  m_previousOrientation = m_currentOrientation;
}

void CVisFigureBase::SetCurrentOrientation(const CGeoQuaternion& q) {
  m_currentOrientation = q;
  // Both on one hemisphere, so that the interpolation takes the short arc.
  if (Dot(m_previousOrientation, m_currentOrientation) < 0.0f) {
    // q and -q are the same rotation, so flipping the previous one changes nothing visible. It
    // also keeps the dot product at 0 or above for the turn test in OnVisPositionChanged.
    m_previousOrientation = {-m_previousOrientation.w, -m_previousOrientation.x, -m_previousOrientation.y,
                             -m_previousOrientation.z};
  }
}

// Shows the start of the new stretch; Update moves the node on from there.
void CVisFigureBase::PlaceAtPrevious() {
  SetLocalTransform(
      CGeoTransform(Scaled(VisMatrixFromQuaternion(m_previousOrientation), m_scale), m_previousPosition));
  EnsureInTree();
}

// Ignored under direct control, where DirectMove supplies the positions.
void CVisFigureBase::OnVisPositionChanged(CGdEntityPositioned* entity, const CGeoVector3& /*old*/) {
  if (!m_follow || m_directControl || entity != m_figure || !m_figure) return;
  const uint32_t step = CurrentStep();
  const CGeoTransform transform = m_figure->GetTransform();
  const CGeoQuaternion q = VisQuaternionFromMatrix(transform.rotation);
  CGdIdAdministration* registry = GetGdIdAdministration();
  if (registry && registry->GetState() == kGdStateMapEditor) {
    // The editor's figures snap to their places; in a game they interpolate.
    m_previousPosition = m_currentPosition = transform.translation;
    m_previousOrientation = m_currentOrientation = q;
    m_lastStep = step;
    return;
  }
  // Only the first call of a step shifts the states. A second call in the same step just replaces
  // the target, so the way already begun is not cut short.
  if (m_lastStep < step) {
    TakeOverCurrentState();
    m_lastStep = step;
  }
  m_currentPosition = m_figure->GetVisPosition();
  SetCurrentOrientation(VisQuaternionFromMatrix(MatrixFromEuler(m_figure->GetAngle())));
  // No interpolation across teleports and about-turns.
  const CGeoVector3 d = m_currentPosition - m_previousPosition;
  const float turn = std::acos(std::clamp(Dot(m_currentOrientation, m_previousOrientation), -1.0f, 1.0f));
  // A move of 1.5 m (squared 2.25) is interpolated, one of 2.5 m (6.25) jumps. A half turn has a
  // half angle of about 1.57 and jumps too. The speed below then becomes 0.
  if (d.LengthSquared() > kJumpDistanceSquared || turn > kJumpAngle) TakeOverCurrentState();
  m_moved = 1;
  const CGeoVector3 h = m_currentPosition - m_previousPosition;
  // Horizontal distance per step times ten: 0.3 m in a step gives 3. Update multiplies this by the
  // frame time to advance the walked distance.
  m_speed = 10.0f * std::sqrt(h.x * h.x + h.z * h.z);
  PlaceAtPrevious();
  // Walk and run by speed while walking on the ground.
  const CGdJob* job = visfigure::CurrentJob(m_figure);
  if (job && job->GetType() == kGdJobGoto && !m_figure->IsFlying()) {
    // 1 is walking and 2 running. The state changes only when the animation system reports that it
    // made the switch.
    if (m_animationJob == 1 && VisFigureSwitchToRun(m_animation, m_figure->GetWalkSpeedCurrent(), m_walkedDistance,
                                                     m_weaponKind, m_attitude))
      m_animationJob = 2;
    else if (m_animationJob == 2 && VisFigureSwitchToWalk(m_animation, m_figure->GetWalkSpeedCurrent(),
                                                          m_walkedDistance, m_weaponKind, m_attitude))
      m_animationJob = 1;
  }
}

// Stores the new direction without moving the node, so the turn shows with the next Update. It
// shares the step shift with the position call, whichever comes first.
void CVisFigureBase::OnAngleChanged(CGdEntityPositioned* entity, const SGeoEulerAngles& /*angle*/) {
  if (!m_follow || m_directControl || entity != m_figure || !m_figure) return;
  const uint32_t step = CurrentStep();
  if (m_lastStep < step) {
    TakeOverCurrentState();
    m_lastStep = step;
  }
  SetCurrentOrientation(VisQuaternionFromMatrix(MatrixFromEuler(m_figure->GetAngle())));
}

bool CVisFigureBase::Update(CDspView* view) {
  const CVisTime* clock = VisTimeOf(GetContext());
  const uint32_t step = CurrentStep();
  const float now = clock ? clock->GetTime() : 0.0f;
  const uint64_t frame = clock ? clock->GetFrameCount() : 0;
  SVisSettings* settings = VisEditSettingsOf(GetContext());
  // While armed, the flag lets the time follow the clock during job 8. The branch below disarms
  // it, which holds the time, and arms it again once the blow has been shown.
  if (settings && settings->titanMeleeArmed && m_animationJob == 8)
    settings->titanMeleeTime = static_cast<int64_t>(now);
  // A second call within a frame would advance distance, timers and animation twice. Frame 0 is
  // exempt, as it is also the number used without a clock.
  if (m_lastUpdateFrame == frame && frame != 0) return true;
  if (m_figure && (m_figure->GetUnitId() == visfigure::kUnitTitan || m_figure->IsSpecialUnitType()) &&
      m_animationJob == 8) {
    if (now >= static_cast<float>(VisSettingsOf(GetContext()).titanMeleeTime) + 0.9f) {
      SVisFigureEffect effect;
      effect.file = visfigure::kTitanMelee;
      effect.source = this;
      VisStartFigureEffect(GetContext(), effect);
      // The blow shakes the player's camera.
      if (IVisWorld* world = VisWorldOf(GetContext())) world->GetCameraShake().Start(kTitanShakeSeconds, clock);
      // Leaving job 8 makes sure that effect and shake start once per blow.
      m_animationJob = 0;
      if (settings) settings->titanMeleeArmed = 1;
    } else {
      if (settings) settings->titanMeleeArmed = 0;
    }
  }
  // A step without a position call: the figure stood still.
  if (m_follow && m_lastStep < step) {
    TakeOverCurrentState();
    m_lastStep = step;
  }
  const float t = clock ? clock->GetInterpolationFactor() : 1.0f;
  // With previous x = 2, current x = 3 and t = 0.25 the figure is drawn at 2.25. Without a clock t
  // is 1, the current state.
  const CGeoVector3 position = m_previousPosition * (1.0f - t) + m_currentPosition * t;
  CGeoQuaternion orientation;
  QuaternionSlerp(orientation, m_previousOrientation, m_currentOrientation, t);
  m_walkedDistance += m_speed * (clock ? clock->GetFrameDelta() : 0.0f);
  // Catching the animation up with the figure's state.
  if (m_figure) {
    const uint32_t flags = m_figure->GetFlags();
    const bool standing = (flags & (kFlagWaitingForPath | kFlagTurning)) != 0;
    // True when at least one frame was left out: last updated in frame 10 and now in 12, 11 < 12.
    const bool gap = m_lastUpdateFrame + 1 < frame;
    if (m_animationJob == 1 || m_animationJob == 2 || m_animationJob == 14 || gap) {
      // A figure that waits for a path or turns on the spot must not walk in place, so it plays
      // job 0 and notes that the walk is still owed. Job 12, the death animation, and job 13 are
      // left alone.
      if (m_animationJob != 12 && m_animationJob != 13 && standing && !m_figure->IsFlying()) {
        m_jobReplayPending = 1;
        PlayJob(m_animationJob, 0);
      }
    } else if ((m_animationJob == 0 || m_animationJob == 23) && m_jobReplayPending) {
      // The owed walk starts once the figure really goes. No new job event comes for it, as the
      // job itself did not change.
      const CGdJob* job = visfigure::CurrentJob(m_figure);
      if (job && job->GetType() == kGdJobGoto && !standing) {
        PlayJob(m_animationJob, kGdJobGoto);
        m_jobReplayPending = 0;
      }
    }
  }
  // Before the animation update and the tree, because both read the placement set here.
  SetLocalTransform(CGeoTransform(Scaled(VisMatrixFromQuaternion(orientation), m_scale), position));
  VisFigureAnimationUpdate(m_animation, GetWorldTransform().translation, m_walkedDistance, true);
  EnsureInTree();
  UpdateHealthBar();
  UpdateSplashes(clock ? clock->GetFrameDelta() : 0.0f);
  m_lastUpdateFrame = frame;
  const bool alive = CVisNotificationNode::Update(view);
  // The near-camera fade times the invisibility's opacity.
  SetOpacity(GetOpacity() * m_invisibilityOpacity);
  return alive;
}

// A dead figure yields no fill, so the bar is not written to after death.
void CVisFigureBase::UpdateHealthBar() {
  CVisOverlaySet* overlays = GetOverlaySet();
  float fill = 0.0f;
  if (overlays && overlays->healthBar && GetHealthFill(fill))
    static_cast<CVisHealthBar*>(overlays->healthBar)->SetHealth(fill);
}

void CVisFigureBase::UpdateSplashes(float frameDelta) {
  // Only walking and running splash.
  if (m_animationJob != 1 && m_animationJob != 2) return;
  if (m_splashTimer > 0.0f) {
    m_splashTimer -= frameDelta;
    return;
  }
  SVisFigureSplash splash;
  if (!VisFigureWaterSplash(VisWorldOf(GetContext()), m_previousPosition, GetBounds().box[kDrwBoundsDrawn].min.y, splash)) return;
  SVisFigureEffect effect;
  effect.kind = SVisFigureEffect::kAtPosition;
  effect.file = splash.file;
  effect.position = GetWorldTransform().translation;
  effect.box = CGeoBox(CGeoVector3(-1.0f, -1.0f, -1.0f), CGeoVector3(1.0f, 1.0f, 1.0f));
  effect.duration = visfigure::kSplashDuration;
  VisStartFigureEffect(GetContext(), effect);
  // Added, not assigned, so that time overrun counts towards the next splash: a timer at -0.03
  // with an interval of 0.5 restarts at 0.47.
  m_splashTimer += splash.interval;
}

// Advances the animation outside the frame update, optionally silent, with the walked distance
// unchanged.
void CVisFigureBase::UpdateAnimation(bool sounds) {
  VisFigureAnimationUpdate(m_animation, GetWorldTransform().translation, m_walkedDistance, sounds);
}

void CVisFigureBase::SetFrozen(bool frozen) {
  if (m_animation) m_animation->SetFrozen(frozen ? 1 : 0);
}
bool CVisFigureBase::IsFrozen() const { return m_animation && m_animation->IsFrozen(); }

// Translates the figure's new job into an animation. The early returns leave the running animation
// as it is, and they also leave m_lastJobType at its old value.
void CVisFigureBase::OnJobChainChanged(CGdFigure* figure) {
  if (figure != m_figure || !m_figure) return;
  m_weaponSet = 1;
  m_currentJob = const_cast<CGdJob*>(visfigure::CurrentJob(m_figure));
  uint32_t type = m_currentJob ? m_currentJob->GetType() : kGdJobIdle;
  // A figure still waiting for its path has a job to go but stands, so it is shown idle.
  if (m_figure->GetFlags() & kFlagWaitingForPath) type = kGdJobIdle;
  // A critical hit does not cut a rod short.
  if (type == kGdJobCriticalHit && m_animationJob == 27) return;
  if (m_attitude) {
    const CVisTime* clock = VisTimeOf(GetContext());
    const float stepTime = clock ? clock->GetStepTime() : 0.0f;
    // The attitude ends 50 steps after m_attitudeStep: set at step 200, it is dropped once the
    // step time exceeds 250. Until then idle after idle, or walking on after walking, does not
    // restart the animation.
    if (stepTime > static_cast<float>(m_attitudeStep + kAttitudeSteps)) {
      m_attitude = 0;
    } else if ((m_lastJobType == kGdJobIdle && type == kGdJobIdle) ||
               (m_lastJobType == kGdJobGoto && type == kGdJobGoto && m_animationJob != 14 && !m_jobReplayPending)) {
      return;
    }
  }
  // Any job other than freezing releases the hold, so it must come before the animation update and
  // PlayJob.
  SetFrozen(type == kGdJobFreeze);
  m_jobReplayPending = 0;
  UpdateAnimation(false);
  if (m_follow) m_previousOrientation = m_currentOrientation;
  // Under third-person control the walk animation belongs to the controller; only the job type is
  // recorded.
  if (!m_thirdPersonControlled) {
    if (type == kGdJobPauseWork && (m_animationJob == 0 || m_animationJob == 23)) return;
    VisFigureResetSoundSet(m_animation);
    PlayJob(m_animationJob, type);
  }
  m_lastJobType = type;
}

// Brings a new visual into the middle of whatever its figure is doing, as the events that led
// there were sent before it listened.
void CVisFigureBase::SyncJob(CGdFigure* figure) {
  if (figure != m_figure || !m_figure) return;
  const CGdJob* job = visfigure::CurrentJob(m_figure);
  if (job && job->GetType() == kGdJobCorpseRot) {
    // The death pose at once, then the corpse.
    SVisFigurePlay play;
    play.style = kVisStyleVariantRange;
    play.weaponKind = m_weaponKind;
    play.job = 12;
    play.blend = 0.0f;
    // A window of one step without blending, for instance 500 to 501, so that the corpse does not
    // fall again in view.
    play.startStep = CurrentStep();
    play.endStep = play.startStep + 1;
    VisFigurePlay(m_animation, play);
    m_animationJob = 12;
    OnFigureDied(m_figure, 1);
  } else {
    // The standing pose has to be played and evaluated before SetFrozen below stops the animation,
    // so that there is a pose to hold.
    if (job && job->GetType() == kGdJobFreeze) {
      SVisFigurePlay play;
      play.style = kVisStyleOnce;
      play.weaponKind = m_weaponKind;
      play.job = 0;
      play.blend = 0.0f;
      VisFigurePlay(m_animation, play);
      UpdateAnimation(true);
    }
    job = visfigure::CurrentJob(m_figure);
    const uint32_t type = job ? job->GetType() : kGdJobIdle;
    SetFrozen(type == kGdJobFreeze);
    UpdateAnimation(false);
    if (m_follow) {
      TakeOverCurrentState();
      PlayJob(m_animationJob, type);
    }
    m_lastJobType = type;
    OnGoodChanged(m_figure);
    // The figure is in the middle of dying: the death handling runs with the mark that the death
    // itself is not new.
    if (type == kGdJobDie) OnFigureDied(m_figure, 1);
  }
  OnDialogChanged(m_figure);
  // Effects of spells that already act on the figure are started again for this visual.
  for (uint32_t spellEntity : VisFigureBuffSpells(*m_figure)) {
    SVisFigureEffect effect;
    effect.kind = SVisFigureEffect::kSpellBuff;
    effect.spellEntity = spellEntity;
    effect.file = VisSpellEntityBuffEffect(spellEntity);
    effect.source = this;
    VisStartFigureEffect(GetContext(), effect);
  }
}

void CVisFigureBase::OnDialogChanged(CGdEntityPositioned* entity) {
  if (entity != m_figure || !m_figure) return;
  // Hidden first, so a dialog or merchant that was switched off leaves no sign. An enabled dialog
  // takes precedence over the merchant's sign 3.
  HideDialogState();
  CGeoVector3 offset = GetOverlayOffset();
  offset.y += 0.5f;
  const auto* dialog = static_cast<const CGdAspectDialog*>(m_figure->GetAspect(kGdAspectTypeDialog));
  const auto* merchant = static_cast<const CGdAspectMerchant*>(m_figure->GetAspect(kGdAspectTypeMerchant));
  if (dialog && dialog->IsEnabled())
    ShowDialogState(dialog->GetType(), offset);
  else if (merchant && merchant->IsEnabled())
    ShowDialogState(3, offset);
}

void CVisFigureBase::OnThirdPersonControl(CGdFigure* figure, uint32_t controller) {
  if (figure != m_figure || !m_figure) return;
  const CGdEntity* local = LocalPlayer(*this);
  // The local player's own figure is steered through CVisDirectControlHandle and must not react
  // here.
  if (local && local->GetId() == m_figure->GetOwner()) return;
  if (controller) {
    m_thirdPersonControlled = 1;
    // False keeps m_follow on: only the walk animation is started, while the position still comes
    // from the game.
    StartDirectControl(false);
  } else {
    m_thirdPersonControlled = 0;
    StopDirectControl(false);
  }
}

void CVisFigureBase::OnFigureDestroyed(CGdFigure* figure) {
  if (figure != m_figure) return;
  // Only in its own listener call may a visual delete itself.
  CVisManager* manager = VisServicesOf(GetContext());
  // Looked up while m_figure is still set; DetachListener needs it as well. Only afterwards are
  // the pointers cleared.
  CDrwNode* registered = manager && m_figure ? manager->GetVisual(m_figure->GetRef()) : nullptr;
  DetachListener();
  m_figure = nullptr;
  m_entity = nullptr;
  // A visual that is not the registered one lives on without a figure, and whoever holds it
  // deletes it. After the delete no member may be touched.
  if (registered == this) {
    manager->UnregisterVisual(figure->GetRef());
    delete this;
  }
}

void CVisFigureBase::OnFigureDied(CGdFigure* figure, uint32_t alreadyDead) {
  if (figure != m_figure || !m_figure) return;
  DeleteHealthBar();
  DeleteDonutDecal();
  if (const auto* loot = dynamic_cast<const CGdAspectLoot*>(m_figure->GetAspect(kGdAspectTypeLoot))) {
    // The chest stands for the loot until a script makes the corpse
    // lootable directly.
    if (loot->GetLootableDirectly()) HangLootChest();
    SVisFigureEffect effect;
    effect.file = visfigure::kLootEffect;
    effect.source = this;
    VisStartFigureEffect(GetContext(), effect);
    // With loot the corpse changes from its team colour to the object colour.
    if (CVisManager* manager = VisServicesOf(GetContext())) SetTeamColor(manager->GetObjectColorData(ColorIndex()));
  } else {
    VisSetChildSortBias(*this, 1);
  }
  // Only a flyer reported as already dead gets this effect; it stays at the place of death and
  // does not follow the node.
  if (m_figure->IsFlying() && alreadyDead == 1) {
    const SResModel* model = FindUnitModel(53);
    SVisFigureEffect effect;
    effect.kind = SVisFigureEffect::kAtPosition;
    effect.file = model ? model->FileName : std::string(visfigure::kFlyingDeath);
    effect.position = GetWorldTransform().translation;
    const CGeoBox& box = GetBounds().box[kDrwBoundsDrawn];
    // The effect wants its box relative to its position: a lower edge at height 2 and a position
    // at height 5 give -3.
    effect.box = CGeoBox(box.min - effect.position, box.max - effect.position);
    VisStartFigureEffect(GetContext(), effect);
  }
}

void CVisFigureBase::HangLootChest() {
  // One chest per figure, also if the death is reported again.
  if (m_lootChest) return;
  CVisManager* manager = VisServicesOf(GetContext());
  CDrwResource* mesh = manager ? manager->CreateMeshNode(visfigure::kLootChest) : nullptr;
  if (!mesh) return;
  m_lootChest = new CDrwMeshFileNode(mesh, GetContext(), new CDrwNodeLinkDefault(this));
  // The chest keeps its size whatever the figure's scale.
  const float inverse = m_scale != 0.0f ? 1.0f / m_scale : 1.0f;
  const CGeoTransform& place = visfigure::LootChestPlacement();
  // The chest inherits the figure's scale, so rotation and offset are divided by it: at scale 2
  // the offset 0.6 becomes 0.3 and shows as 0.6 again.
  m_lootChest->SetLocalTransform(CGeoTransform(Scaled(place.rotation, inverse), place.translation * inverse));
}

uint8_t CVisFigureBase::ColorIndex() const {
  // The owner player's colour; team records carry none (colour 0).
  CGdIdAdministration* registry = GetGdIdAdministration();
  const uint32_t owner = m_figure ? m_figure->GetOwner() : 0;
  const auto* player = owner && registry ? dynamic_cast<const CGdPlayerBase*>(registry->GetEntity(owner)) : nullptr;
  return player ? player->GetColor() : 0;
}

void CVisFigureBase::OnHealthChanged(CGdFigure* figure, uint32_t attackerId, uint32_t attackKind,
                                     const SGdDamageList& damage, uint32_t noVisuals) {
  if (figure != m_figure || !m_figure || noVisuals) return;
  // A hit on a figure hidden by the fog must not give its place away.
  if (IsFogHidden() && VisFogOfWarDisplayed()) return;
  const float total = damage.Sum();
  // The damage list adds up to exactly nothing, so the absorbed effect replaces digits, blood and
  // sound.
  if (total == 0.0f) {
    SVisFigureEffect effect;
    effect.file = visfigure::kAbsorbedHit;
    effect.source = this;
    VisStartFigureEffect(GetContext(), effect);
    return;
  }
  CGdIdAdministration* registry = GetGdIdAdministration();
  const auto* attacker = dynamic_cast<const CGdFigure*>(registry ? registry->GetEntity(attackerId) : nullptr);
  if (attacker && total < 5000.0f && VisSettingsOf(GetContext()).overlay.figureDamageDigits) {
    const CGdEntity* local = LocalPlayer(*this);
    // The index combines sign and side: 120 on a figure outside the local team gives 1 + 2 = 3,
    // and -40 on a team mate gives 0. Without a local player each figure counts as foreign.
    uint32_t colour = total >= 0.0f ? 1 : 0;
    if (!local || local->GetTeam() != m_figure->GetTeam()) colour += 2;
    const CVisManager* services = VisServicesOf(GetContext());
    if (services && services->GetHooks().damageDigitMaker) {
      // The fraction is cut off, 12.9 shows as 12. Digits and minus are ASCII, so copying char by
      // char yields valid UTF-16.
      const std::string text = std::to_string(static_cast<int64_t>(total));
      services->GetHooks().damageDigitMaker(*this, std::u16string(text.begin(), text.end()), colour);
    } else {
      // The index picks the visual manager's digit colour, made opaque.
      const CVisManager* manager = VisServicesOf(GetContext());
      const uint32_t argb = (manager ? manager->GetDigitColor(colour) : 0xFFFFFFFFu) | 0xFF000000u;
      VisCreateDamageDigit(*this, static_cast<int32_t>(total), argb, GetOverlayOffset());
    }
  }
  const SResModel* blood = FindUnitModel(52);
  SVisFigureEffect effect;
  effect.source = this;
  if (attacker) {
    CVisManager* manager = VisServicesOf(GetContext());
    // With a known attacker the blood flies along the line between the two visuals; the attacker's
    // may be null if it has none.
    effect.kind = SVisFigureEffect::kBetween;
    effect.file = blood ? blood->FileName : std::string(visfigure::kBloodHitDirection);
    effect.source = manager ? manager->GetVisual(attacker->GetRef()) : nullptr;
    effect.target = this;
  } else {
    effect.file = blood ? blood->FileName : std::string(visfigure::kBloodHit);
    effect.secondPose = PlaysFromSecondPose();
  }
  VisStartFigureEffect(GetContext(), effect);
  if (attackKind == kGdAttackKindMelee || attackKind == kGdAttackKindProjectile || attackKind == kGdAttackKindThrown)
    VisFigureImpactSound(GetWorldTransform().translation, damage.weaponType, 0);
}

void CVisFigureBase::OnInvisibilityChanged(CGdFigure* figure, uint32_t invisible) {
  if (figure != m_figure || !m_figure) return;
  if (invisible) {
    // Outlines show where it stands, through the normals pass and the edges.
    if (SVisSettings* settings = VisEditSettingsOf(GetContext())) settings->frame.outlineMode = 1;
    const CGdEntity* local = LocalPlayer(*this);
    CGdIdAdministration* registry = GetGdIdAdministration();
    const CGdTeamManager* teams = registry ? registry->GetTeamManager() : nullptr;
    const bool allied = teams && local && teams->IsAllied(local->GetTeam(), m_figure->GetTeam());
    // Allies see the figure half transparent, others not at all. Without a local player or team
    // manager it counts as not allied.
    m_invisibilityOpacity = allied ? 0.5f : 0.0f;
  } else {
    if (SVisSettings* settings = VisEditSettingsOf(GetContext())) settings->frame.outlineMode = 0;
    m_invisibilityOpacity = 1.0f;
  }
  // Shown at once; from then on Update multiplies the same factor into the opacity of each frame.
  SetOpacity(m_invisibilityOpacity);
}

void CVisFigureBase::OnWarCry(CGdFigure* figure, uint32_t spellId) {
  if (figure != m_figure) return;
  SVisFigureEffect effect;
  // A spell without such an effect may give an empty name, which VisStartFigureEffect ignores.
  effect.file = VisSpellEffectName(spellId, 1);
  effect.source = this;
  effect.target = this;
  VisStartFigureEffect(GetContext(), effect);
}

void CVisFigureBase::OnConversationFocus(CGdFigure* figure, uint32_t partner, uint32_t avatarFocus,
                                         uint32_t depthOfFieldOff) {
  if (figure != m_figure || !m_figure) return;
  SVisSettings* settings = VisEditSettingsOf(GetContext());
  const auto* at = dynamic_cast<const CGdEntityPositioned*>(EntityById(partner));
  // A partner that has no position leaves the focus unchanged.
  if (!settings || !at) return;
  const CGeoVector3 p = at->GetWorldPosition();
  const float point[3] = {p.x, p.y, p.z};
  // The giant's own answer (its partner is no giant) keeps the depth of
  // field off as well.
  const bool farTalk = depthOfFieldOff != 0 || m_figure->GetUnitId() == CGdJobChainTalk::kFarTalkUnit;
  VisSetTalkFocus(settings->focus, point, avatarFocus != 0, farTalk);
}

void CVisFigureBase::SetWeaponKind(uint8_t kind) { SetWeaponAnimationCode(m_weaponKind, kind); }

void CVisFigureBase::HideWeaponNodes() {
  // The nodes are kept and merely disabled, so showing them again needs no loading.
  for (CDrwNode* node : m_weaponNodes) node->RemoveFlags(kDrwNodeEnabled);
}

void CVisFigureBase::ShowWeaponNodes() {
  for (CDrwNode* node : m_weaponNodes) node->AddFlags(kDrwNodeEnabled);
}

void CVisFigureBase::SetWeaponsSheathed(bool on) {
  if (on) {
    // Saved for drawing the weapons again; 6 is the kind of no weapon. On and off have to
    // alternate, since a second on would save the 6 itself.
    m_savedWeaponKind = m_weaponKind;
    m_weaponKind = 6;
    HideWeaponNodes();
  } else {
    SetWeaponKind(m_savedWeaponKind);
    ShowWeaponNodes();
  }
  m_weaponsSheathed = on ? 1 : 0;
  // Replays the state with the new weapon kind; otherwise the old stance would stay until the next
  // job.
  PlayJob(m_animationJob, kGdJobIdle);
}

void CVisFigureBase::StartSpeech(const std::string& file, float duration, bool playTalk) {
  VisFigureStartSpeech(m_animation, file, duration);
  // The talk gesture plays only over idling or talking, so speech during a walk or fight does not
  // interrupt that animation.
  if (playTalk && (m_lastJobType == kGdJobIdle || m_lastJobType == kGdJobTalk)) {
    CVisManager* manager = VisServicesOf(GetContext());
    SVisFigurePlay play;
    play.style = kVisStyleOnce;
    play.job = 24;
    play.blend = manager ? manager->GetCrossFadeDuration(25, 24) : 0.3f;
    VisFigurePlay(m_animation, play);
  }
}

void CVisFigureBase::RequestStopSpeech() { VisFigureRequestStopSpeech(m_animation); }

void CVisFigureBase::PlayEmoteByName(const std::string& name) {
  if (m_animationJob == 0) VisFigurePlayEmoteByName(m_animation, name);
}

void CVisFigureBase::PlayAnimationFile(const std::string& file, bool loop) {
  // Only from states 0 and 25, so a file cannot break into a walk or a fight. PlayOneTimeAnimation
  // plays without this test.
  if (m_animationJob != 0 && m_animationJob != 25) return;
  VisFigurePlayFile(VisServicesOf(GetContext()), m_animation, file, loop, m_weaponKind, m_attitude, m_animationJob);
}

void CVisFigureBase::PlayOneTimeAnimation(const std::string& file, bool cached) {
  VisFigurePlayFile(VisServicesOf(GetContext()), m_animation, file, cached, m_weaponKind, m_attitude, m_animationJob);
}

// The system stays the property of this visual; the caller gets it with its motion stopped.
CVisAnimationSystem* CVisFigureBase::FreezeAnimation() {
  SetFrozen(true);
  return m_animation;
}

// Starts walking unless the figure already walks or runs. With takeControl the game's position
// calls are ignored from here on, until StopDirectControl(true).
void CVisFigureBase::StartDirectControl(bool takeControl) {
  ShowWeaponNodes();
  if (m_animationJob != 1 && m_animationJob != 2) {
    CVisManager* manager = VisServicesOf(GetContext());
    SVisFigurePlay play;
    play.style = kVisStyleWalk;
    play.weaponKind = m_weaponKind;
    play.attitude = m_attitude;
    play.job = 1;
    play.blend = manager ? manager->GetCrossFadeDuration(m_animationJob, 1) : 0.3f;
    VisFigurePlay(m_animation, play);
    m_animationJob = 1;
    UpdateAnimation(true);
  }
  if (takeControl) {
    m_directControl = 1;
    m_follow = 0;
  }
}

void CVisFigureBase::StopDirectControl(bool giveBack) {
  if (giveBack) {
    m_directControl = 0;
    m_follow = 1;
  }
  m_moved = 0;
  if (!m_figure) return;
  // Both states go to the game's position, so the figure does not glide back from where it was
  // steered.
  m_previousPosition = m_currentPosition = m_figure->GetVisPosition();
  PlaceAtPrevious();
  if (const CGdJob* job = visfigure::CurrentJob(m_figure)) {
    PlayJob(m_animationJob, job->GetType());
  } else {
    // Without a job the figure returns to standing, which PlayJob would otherwise choose from the
    // job type.
    CVisManager* manager = VisServicesOf(GetContext());
    SVisFigurePlay play;
    play.style = kVisStyleOnce;
    play.weaponKind = m_weaponKind;
    play.attitude = m_attitude;
    play.job = 0;
    play.blend = manager ? manager->GetCrossFadeDuration(m_animationJob, 0) : 0.3f;
    VisFigurePlay(m_animation, play);
    UpdateAnimation(true);
    m_animationJob = 0;
  }
}

void CVisFigureBase::DirectMove(const CGeoVector3& position, float yaw, float speed, uint32_t step) {
  if (!m_directControl) return;
  m_moved = 1;
  m_speed = speed;
  // The same shift as for the game's position calls: several moves in a step change only the
  // target.
  if (m_lastStep < step) {
    TakeOverCurrentState();
    m_lastStep = step;
  }
  m_currentPosition = position;
  // A turn about y as a quaternion, built from the half angle: a yaw of pi/2 gives w and y of
  // about 0.707.
  SetCurrentOrientation({std::cos(yaw / 2), 0.0f, std::sin(yaw / 2), 0.0f});
  const CGeoVector3 d = m_currentPosition - m_previousPosition;
  if (m_animationJob == 1 &&
      VisFigureSwitchToRun(m_animation, 10.0f * std::sqrt(d.LengthSquared()), m_walkedDistance, m_weaponKind,
                           m_attitude))
    m_animationJob = 2;
  PlaceAtPrevious();
}

uint32_t CVisFigureBase::CountAnimationNodes() const { return VisFigureCountNodes(m_animation); }
uint32_t CVisFigureBase::CountAnimationElements() const { return VisFigureCountElements(m_animation); }
std::string CVisFigureBase::GetAnimationDebugText() const { return VisFigureDebugText(m_animation); }

void CVisDirectControlHandle::Bind(const SGdEntityRef& ref) {
  m_bound = 1;
  m_ref = ref;
  // The reference is stored besides the pointer so that Release can look the visual up again. A
  // figure without a visual leaves the pointer null, and Move and GetState then do nothing.
  m_visual = dynamic_cast<CVisFigureBase*>(m_services ? m_services->GetVisual(ref) : nullptr);
  if (m_visual) m_visual->StartDirectControl(true);
}

void CVisDirectControlHandle::Release(bool keep) {
  m_bound = 0;
  // Looked up anew, as the visual may have been deleted since Bind. With keep set it stays under
  // direct control.
  m_visual = dynamic_cast<CVisFigureBase*>(m_services ? m_services->GetVisual(m_ref) : nullptr);
  if (!keep && m_visual) m_visual->StopDirectControl(true);
}

SVisDirectControlState CVisDirectControlHandle::GetState() const {
  SVisDirectControlState state;
  if (!m_visual) return state;
  state.current = m_visual->GetCurrentPosition();
  state.previous = m_visual->GetPreviousPosition();
  state.mode = m_visual->GetAnimationJob();
  return state;
}

void CVisDirectControlHandle::Move(const CGeoVector3& position, float yaw, float speed, uint32_t step) {
  if (m_visual) m_visual->DirectMove(position, yaw, speed, step);
}
