/*
 * Works in two stages. The plan functions turn an entity's class, size and flags into an
 * SVisDonutPlan, then the constructor builds the one drawable that the plan's shape asks for. The
 * plan stays fixed from then on: SetState changes only colour and fade, and Update applies the
 * switch, the fade and the turn once a visual frame. When the fade-out ends the object is deleted
 * from within Update.
 */
#include "vis/overlay/VisDonutDecal.h"

#include <algorithm>
#include <cmath>

#include "base/BaseTimer.h"
#include "base/GeoBox.h"
#include "dsp/DspHelperMeshes.h"
#include "dsp/DspStdMaterials.h"
#include "dsp/drw/DrwMeshNode.h"
#include "dsp/drw/DrwNodeLink.h"
#include "gd/entity/GdBuilding.h"
#include "gd/entity/GdFigure.h"
#include "res/ResBuildingBase.h"
#include "trn/TrnDecalNodeDynamic.h"
#include "vis/base/VisManager.h"
#include "vis/base/VisRoomScene.h"
#include "vis/base/VisSettings.h"
#include "vis/node/VisNotificationNode.h"
#include "vis/overlay/VisHealthBar.h"
#include "vis/overlay/VisOverlayGeometry.h"

namespace {

constexpr float kDonutPi = 3.14159265f;
constexpr uint32_t kTaskHero = 2;
constexpr uint32_t kTaskAvatar = 3;
constexpr uint32_t kTaskBlue = 5;
constexpr uint32_t kFigureFlying = 0x1;
constexpr float kBlue[3] = {106.0f / 255.0f, 183.0f / 255.0f, 1.0f};

// Reads plan.size, so the size must be set first. Size 10 gives 31 segments and size 3 the minimum
// of 20. The radius comes from the whole part of the size: 5.6 is cut to 5 and gives 2.5.
void MakeRing(SVisDonutPlan& plan) {
  plan.shape = SVisDonutPlan::kShapeRing;
  plan.ringSegments = static_cast<int32_t>(std::clamp(plan.size * kDonutPi, 20.0f, 50.0f));
  plan.ringRadius = std::trunc(plan.size) * 0.5f;
}

}  // namespace

SVisDonutPlan VisPlanFigureDonut(float cylinderRadius, uint32_t figureFlags, uint32_t task, uint32_t radiusClass,
                                 bool owned) {
  SVisDonutPlan plan;
  plan.size = VisFigureOverlayWidth(cylinderRadius);
  plan.workerBlue = task == kTaskBlue ? 1 : 0;
  // Flying is tested before the task, so a flying hero gets a plain ring that neither turns nor
  // shows an emblem.
  if (figureFlags & kFigureFlying) {
    MakeRing(plan);
  } else if (task != kTaskHero && task != kTaskAvatar) {
    plan.shape = SVisDonutPlan::kShapeGround;
    // Radius classes above 3 share class 3; only the box plan can reach class 4.
    plan.sizeClass = static_cast<int32_t>(std::min<uint32_t>(radiusClass, 3));
  } else {
    // The factor applies after the cap in VisFigureOverlayWidth: a radius of 2 gives 4, capped to
    // 3.0, then 3.6.
    plan.size *= 1.2f;
    plan.turning = 1;
    // An unowned hero keeps its size and turning flag, but the constructor builds no drawable for
    // it.
    plan.shape = owned ? SVisDonutPlan::kShapeEmblem : SVisDonutPlan::kShapeNone;
    plan.avatarEmblem = task == kTaskAvatar ? 1 : 0;
  }
  return plan;
}

SVisDonutPlan VisPlanBuildingDonut(float decalSize) {
  SVisDonutPlan plan;
  plan.size = 2.0f * decalSize;
  MakeRing(plan);
  return plan;
}

SVisDonutPlan VisPlanBoxDonut(uint32_t category, const CGeoBox& box) {
  SVisDonutPlan plan;
  // Height plays no part: a box 2.3 by 4.1 on the ground gives 5.
  plan.size = std::ceil(std::max(box.max.x - box.min.x, box.max.z - box.min.z));
  if (category == kGdCategoryObject || category == kGdCategoryObjectResource) {
    plan.shape = SVisDonutPlan::kShapeGround;
    // The cast drops the fraction after the clamp: size 5 gives 2.5 and class 2, size 1 is raised
    // to class 1, and size 9 gives 4.5, held at 4.
    plan.sizeClass = static_cast<int32_t>(std::clamp(plan.size * 0.5f, 1.0f, 4.0f));
    return plan;
  }
  MakeRing(plan);
  return plan;
}

SVisDonutPlan VisPlanDonut(const CGdEntity* entity, const CGeoBox& ownerBox) {
  if (!entity) {
    SVisDonutPlan none;
    none.shape = SVisDonutPlan::kShapeNone;
    return none;
  }
  // The C++ class decides here, not the category. The owner's box matters only for entities that
  // are neither figure nor building.
  if (const auto* figure = dynamic_cast<const CGdFigure*>(entity)) {
    return VisPlanFigureDonut(figure->GetCylinderRadius(), figure->GetFlags(), figure->GetTask(),
                              figure->GetRadiusClass(), figure->GetOwner() != 0);
  }
  if (const auto* building = dynamic_cast<const CGdBuilding*>(entity)) {
    const CResBuildingBase* record = building->GetRecord();
    // A building without a record is planned with size 0.
    return VisPlanBuildingDonut(record ? record->GetSelectionRing() : 0.0f);
  }
  return VisPlanBoxDonut(entity->GetCategory(), ownerBox);
}

void VisDonutStateColor(uint32_t state, float out[3]) {
  uint32_t r = 255, g = 255, b = 255;
  switch (state) {
    case 1:
    case 3:
      r = 111, g = 255, b = 106;
      break;
    case 4:
      r = 0, g = 96, b = 0;
      break;
    case 6:
    case 8:
      r = 255, g = 109, b = 90;
      break;
    case 10:
    case 12:
      r = 106, g = 183, b = 255;
      break;
    default:
      break;
  }
  out[0] = static_cast<float>(r) / 255.0f;
  out[1] = static_cast<float>(g) / 255.0f;
  out[2] = static_cast<float>(b) / 255.0f;
}

CVisDonutDecal::CVisDonutDecal(CVisNotificationNode* owner, uint32_t state)
    : CVisOverlayNode(owner, new CDrwNodeTranslationLink(owner), kFadeSeconds) {
  RemoveFlags(kDrwNodeRayTestable);
  m_plan = VisPlanDonut(owner->GetEntity(), VisOwnerBox(*owner));
  // Without an entity the plan is kShapeNone and no drawable is made; the node itself still
  // follows the owner and fades.
  if (!owner->GetEntity()) return;
  SetColorByState(state);
  CVisManager* manager = VisServicesOf(GetContext());
  switch (m_plan.shape) {
    case SVisDonutPlan::kShapeGround:
      // Without a manager the decal is still made, with a null texture.
      m_groundDecal = MakeTerrainDecal(manager ? manager->GetSizedSelectionDecalTexture(m_plan.sizeClass) : nullptr);
      break;
    case SVisDonutPlan::kShapeEmblem:
      // The emblem gets its colour here, cut to whole byte steps. ApplyColor writes only to the
      // ground decal or the ring's material, so later states do not recolour the emblem.
      for (int k = 0; k < 3; ++k)
        m_emblemColor[k] = static_cast<float>(static_cast<uint8_t>(m_color[k] * 255.0f)) / 255.0f;
      m_emblemDecal =
          MakeTerrainDecal(manager ? manager->GetSelectionDecalTexture(m_plan.avatarEmblem != 0) : nullptr);
      std::copy(m_emblemColor, m_emblemColor + 3, m_emblemDecal->GetDecalMaterial().colour);
      break;
    case SVisDonutPlan::kShapeRing: {
      // The mesh comes from the manager and is not deleted by this class. The material is made for
      // each ring, so recolouring one leaves the others alone.
      CDonutMesh* mesh = manager ? manager->GetDonutMesh({m_plan.ringRadius, kTubeRadius, m_plan.ringSegments,
                                                          kTubeSides})
                                 : nullptr;
      // Without a mesh neither material nor ring exists, and ApplyColor then has nothing to write
      // to.
      if (!mesh) break;
      m_ringMaterial = std::make_unique<CDspMonoColorMaterial>(m_color, 0u);
      m_ring = new CDrwMeshNode(mesh, nullptr, m_ringMaterial.get(), GetContext(), new CDrwNodeLinkDefault(this));
      VisMarkOverlayModel(*m_ring);
      m_ring->SetRenderClassMask(kVisOverlayRenderClass);
      break;
    }
    case SVisDonutPlan::kShapeNone:
      break;
  }
  ApplyColor();
  // Blue replaces the state's colour only at the start; the next non-zero SetState recolours by
  // state. It is the same blue that states 10 and 12 give.
  if (m_plan.workerBlue) {
    std::copy(kBlue, kBlue + 3, m_color);
    ApplyColor();
  }
}

CVisDonutDecal::~CVisDonutDecal() {
  // The ring draws with the material: it goes first.
  delete m_ring;
  delete m_groundDecal;
  m_ringMaterial.reset();
}

// Takes its size from m_plan, so the plan must be worked out before this is called.
CTrnDecalNodeDynamic* CVisDonutDecal::MakeTerrainDecal(CDspTexture* texture) {
  // The decal only reads the terrain's heights.
  auto* heights = const_cast<CTrnHeightField*>(VisHeightFieldOf(GetContext()));
  auto* decal = new CTrnDecalNodeDynamic(heights, texture, m_plan.size, GetContext(), new CDrwNodeLinkDefault(this));
  decal->SetRenderClassMask(kVisOverlayRenderClass);
  return decal;
}

// Changes m_color alone; nothing on screen follows until ApplyColor copies it to the decal or the
// material.
void CVisDonutDecal::SetColorByState(uint32_t state) { VisDonutStateColor(state, m_color); }

void CVisDonutDecal::ApplyColor() {
  if (m_groundDecal) {
    std::copy(m_color, m_color + 3, m_groundDecal->GetDecalMaterial().colour);
  } else if (m_ringMaterial) {
    std::copy(m_color, m_color + 3, m_ringMaterial->block.color);
  }
}

void CVisDonutDecal::SetState(uint32_t state) {
  // Returns before recolouring, so the ring keeps its last colour while it fades out.
  if (state == 0) {
    FadeOut();
    return;
  }
  SetColorByState(state);
  ApplyColor();
  FadeIn();
}

bool CVisDonutDecal::Update(CDspView* /*view*/) {
  // The switch only hides the node. The fade below goes on, so a ring told to go while hidden is
  // still deleted on time.
  if (VisSettingsOf(GetContext()).overlay.donuts)
    AddFlags(kDrwNodeEnabled);
  else
    RemoveFlags(kDrwNodeEnabled);
  const uint64_t frame = VisCurrentFrame(GetContext());
  if (m_lastUpdate >= frame) return true;
  // On false OnFadedOut may already have deleted this object, so no member may be used past this
  // point.
  if (!CVisFadeNode::Update()) return false;
  SetOpacity(GetPublishedValue());
  AddFlags(kDrwNodeFrameMark);
  m_lastUpdate = frame;
  if (m_plan.turning) {
    // A step for this frame alone, added to the rotation reached so far: at 0.1 s a frame it is
    // about 0.0314 radians, and 200 such frames make a full turn.
    const float a = CBaseTimer::Instance()->GetFrameTime() * kTurnSpeed;
    const float c = std::cos(a), s = std::sin(a);
    CGeoTransform local = GetLocalTransform();
    for (int r = 0; r < 3; ++r) {
      const CGeoVector3 v = local.rotation.Row(r);
      // Turns each axis about the vertical and leaves its y as it was: the row (1, 0, 0) becomes
      // (c, 0, s).
      local.rotation.SetRow(r, CGeoVector3(v.x * c - v.z * s, v.y, v.x * s + v.z * c));
    }
    SetLocalTransformBelowCurrent(local);
  }
  return true;
}

void CVisDonutDecal::OnFadedOut() {
  // Leaves the owner's node tree before the deletion; VisDeleteOverlay then finds the owner
  // through GetOwner, not through this link.
  SetParentLink(nullptr);
  VisDeleteOverlay(this, &CVisOverlaySet::donutDecal, &CVisNotificationNode::DeleteDonutDecal);
}
