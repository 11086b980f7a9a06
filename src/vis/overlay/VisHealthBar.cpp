/*
 * Draws a small mesh held in the node itself: vertices 0 to 3 are the coloured quad, 4 to 7 the
 * black one behind it. Both constructors go through Setup, which fixes the indices, the black
 * quad, the width and the offset for the bar's whole life. SetHealth only stores a number; the
 * next Update that runs in full turns it into colour and width, faces the camera and steps the
 * fade. The colour and width helpers stand alone, and the selection rings use the figure width
 * too.
 */
#include "vis/overlay/VisHealthBar.h"

#include <algorithm>
#include <cmath>

#include "dsp/DspView.h"
#include "dsp/drw/DrwNodeLink.h"
#include "dsp/drw/DrwRenderList.h"
#include "gd/entity/GdBuilding.h"
#include "gd/entity/GdFigure.h"
#include "res/ResBuildingBase.h"
#include "vis/base/VisManager.h"
#include "vis/base/VisRoomScene.h"
#include "vis/base/VisSettings.h"
#include "vis/node/VisNotificationNode.h"
#include "vis/overlay/VisOverlayGeometry.h"

namespace {

constexpr float kFull[3] = {0.0f, 1.0f, 0.0f};
constexpr float kHalf[3] = {1.0f, 1.0f, 0.0f};
constexpr float kEmpty[3] = {1.0f, 0.0f, 0.0f};
// Two triangles for each quad, the coloured one first.
constexpr uint16_t kIndices[CVisHealthBar::kIndexCount] = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
constexpr float kHalfHeight = 0.05f;
// The coloured quad lies this far in front of the black one.
constexpr float kForegroundDepth = -0.1f;

}  // namespace

void VisHealthBarColor(float health, float out[3]) {
  const float* from;
  const float* to;
  float t;
  if (health > 0.5f) {
    t = (health - 0.5f) * 2.0f;
    from = kHalf;
    to = kFull;
  } else {
    t = health * 2.0f;
    from = kEmpty;
    to = kHalf;
  }
  for (int k = 0; k < 3; ++k) out[k] = from[k] * (1.0f - t) + to[k] * t;
}

uint32_t VisPackColor(const float rgb[3]) {
  // Health above full or below none must not wrap the bytes.
  const auto byte = [](float v) { return static_cast<uint32_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f); };
  // For example (1, 0.5, 0) packs to 0xFFFF7F00, as 127.5 loses its fraction.
  return 0xFF000000u | (byte(rgb[0]) << 16) | (byte(rgb[1]) << 8) | byte(rgb[2]);
}

float VisFigureOverlayWidth(float cylinderRadius) {
  const float width = 2.0f * cylinderRadius;
  // The width steps down at the limit: 3.1 stays 3.1, but 3.2 becomes 3.0.
  return width >= 3.2f ? 3.0f : width;
}

float VisHealthBarWidth(const CGdEntity* entity) {
  // By class, not category: a stand-in entity of a figure's category is no
  // figure.
  if (const auto* figure = dynamic_cast<const CGdFigure*>(entity))
    return VisFigureOverlayWidth(figure->GetCylinderRadius());
  // A null entity fails both casts and ends at the width of 1, as does a building without a
  // record.
  if (const auto* building = dynamic_cast<const CGdBuilding*>(entity)) {
    const CResBuildingBase* record = building->GetRecord();
    return record ? record->GetHealthBarWidth() : 1.0f;
  }
  return 1.0f;
}

// m_health is set in the initialiser list because Setup already reads it to colour and size the
// quad.
CVisHealthBar::CVisHealthBar(CVisNotificationNode* owner, float health, float x, float y, float z)
    : CVisOverlayNode(owner, new CDrwNodeTranslationLink(owner), kFadeSeconds), m_health(health) {
  Setup({x, y, z});
}

CVisHealthBar::CVisHealthBar(CVisNotificationNode* owner, const CSkSkeletonPose* pose, const std::string& bone,
                             float health, float x, float y, float z)
    : CVisOverlayNode(owner, new CDrwNodeTranslationBoneLink(owner, pose, bone), kFadeSeconds), m_health(health) {
  Setup({x, y, z});
}

// The mesh is a member and goes with the bar; the material came from the manager and is not
// deleted here.
CVisHealthBar::~CVisHealthBar() = default;

void CVisHealthBar::Setup(const CGeoVector3& offset) {
  VisMarkOverlay(*this);
  // Without a manager the material stays null, and Render then adds nothing to the list.
  if (CVisManager* manager = VisServicesOf(GetContext())) m_material = manager->GetHealthBarMaterial();
  m_mesh.indices.Resize(kIndexCount);
  for (uint32_t i = 0; i < kIndexCount; ++i) m_mesh.indices[i] = kIndices[i];
  m_mesh.vertices.Resize(kVertexCount);
  // The black background: one unit wide, untextured corners.
  constexpr float kBackX[4] = {-0.5f, -0.5f, 0.5f, 0.5f};
  constexpr float kQuadY[4] = {-kHalfHeight, kHalfHeight, kHalfHeight, -kHalfHeight};
  constexpr float kForegroundUV[4][2] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
  // Both quads share the corner order and heights. The coloured quad's x and colour are left to
  // WriteForeground, so Setup must end with that call.
  for (uint32_t i = 0; i < 4; ++i) {
    SDspVertex_XYZ_Diffuse_Tex1& back = m_mesh.vertices[4 + i];
    back = SDspVertex_XYZ_Diffuse_Tex1{};
    back.position[0] = kBackX[i];
    back.position[1] = kQuadY[i];
    back.color = 0xFF000000u;
    SDspVertex_XYZ_Diffuse_Tex1& front = m_mesh.vertices[i];
    front = SDspVertex_XYZ_Diffuse_Tex1{};
    front.position[1] = kQuadY[i];
    front.position[2] = kForegroundDepth;
    front.uv[0] = kForegroundUV[i][0];
    front.uv[1] = kForegroundUV[i][1];
  }
  // Read once: a later change of the entity's radius or record does not resize the bar.
  m_scale = VisHealthBarWidth(GetOwner()->GetEntity());
  CGeoMatrix33 rotation;
  // Only the x axis carries the scale, so a large owner gets a wider bar but not a taller one.
  rotation.m[0][0] = m_scale;
  SetLocalTransform(CGeoTransform(rotation, offset));
  VisHealthBarColor(m_health, m_color);
  WriteForeground();
}

void CVisHealthBar::WriteForeground() {
  // The bar shrinks from both ends: health 0.6 spans -0.3 to 0.3 of the black quad's -0.5 to 0.5.
  // The owner's width comes in later through the node's transform.
  const float half = m_health * 0.5f;
  const uint32_t color = VisPackColor(m_color);
  constexpr float kSide[4] = {-1.0f, -1.0f, 1.0f, 1.0f};
  for (uint32_t i = 0; i < 4; ++i) {
    m_mesh.vertices[i].position[0] = kSide[i] * half;
    m_mesh.vertices[i].color = color;
  }
}

void CVisHealthBar::UpdateBoundingBox() {
  const CGeoVector3& t = GetWorldTransform().translation;
  const CGeoVector3 extent(0.5f, kHalfHeight, 0.1f);
  Bounds().Clear();
  Bounds().SetBox(kDrwBoundsDrawn, CGeoBox(t - extent, t + extent));
}

void CVisHealthBar::Render(CDrwRenderList& list, float farDepth) {
  if (!VisSettingsOf(GetContext()).overlay.healthbars || !m_material) return;
  list.AddMesh(this, &m_mesh, m_material, nullptr, farDepth, nullptr);
}

bool CVisHealthBar::Update(CDspView* view) {
  // With the switch off the fade stands still too, so a bar fading out is deleted only after the
  // switch is on again.
  if (!VisSettingsOf(GetContext()).overlay.healthbars) return true;
  const uint64_t frame = VisCurrentFrame(GetContext());
  if (m_lastUpdate >= frame) return true;
  if (view) {
    const CGeoMatrix33 axes = VisCameraAxes(*view);
    // Points from the eye to the bar. As the depth axis it puts the coloured quad's negative z on
    // the eye's side of the black one.
    const CGeoVector3 toBar = GetWorldTransform().translation - view->GetSetup().camera.translation;
    CGeoTransform local = GetLocalTransform();
    // The camera's axis replaces the whole row, so the width has to be multiplied in again each
    // time.
    local.rotation.SetRow(0, axes.Row(0) * m_scale);
    local.rotation.SetRow(1, axes.Row(1));
    // A bar exactly at the eye keeps its depth axis.
    if (toBar.LengthSquared() > 0.0f) local.rotation.SetRow(2, VectorNormalize(toBar));
    SetLocalTransformBelowCurrent(local);
  }
  // Must come before the fade step, since a false from it can mean that the bar and its mesh are
  // gone.
  VisHealthBarColor(m_health, m_color);
  WriteForeground();
  if (!CVisFadeNode::Update()) return false;
  SetOpacity(GetPublishedValue());
  AddFlags(kDrwNodeFrameMark);
  m_lastUpdate = frame;
  return true;
}

void CVisHealthBar::OnFadedOut() {
  // Detach first: the next call ends this object's life, through the owner or directly.
  SetParentLink(nullptr);
  VisDeleteOverlay(this, &CVisOverlaySet::healthBar, &CVisNotificationNode::DeleteHealthBar);
}

// Both branches use the same offset and differ only in what the bar follows. The caller takes over
// the new bar.
CVisHealthBar* VisCreateHealthBar(CVisNotificationNode& owner, float health) {
  const CGeoVector3 offset = owner.GetOverlayOffset();
  const CSkSkeletonPose* pose = owner.GetBodyPose();
  if (pose && !owner.GetOverlayBone().empty())
    return new CVisHealthBar(&owner, pose, owner.GetOverlayBone(), health, offset.x, offset.y, offset.z);
  return new CVisHealthBar(&owner, health, offset.x, offset.y, offset.z);
}

