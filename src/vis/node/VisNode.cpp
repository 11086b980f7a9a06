#include "vis/node/VisNode.h"

#include <algorithm>
#include <cmath>

#include "dsp/DspView.h"
#include "dsp/drw/DrwRenderScene.h"
#include "trn/TrnCoverageMap.h"
#include "trn/TrnMain.h"
#include "vis/base/VisRoomScene.h"
#include "vis/base/VisSettings.h"
#include "vis/base/VisManager.h"
#include "vis/base/VisWorld.h"
#include "vis/node/VisOverlaySet.h"
#include "vis/view/VisTerrain.h"

namespace {

constexpr uint8_t kCameraThirdPerson = 4;

// The fog-of-war value at a point: the running game's terrain view, else
// the node's scene (255, seen, without a fog of war).
uint32_t FogValueAt(const IDrwRenderScene* scene, const CGeoVector3& point) {
  const IVisWorld* world = VisWorldOf(scene);
  const CVisTerrain* view = world ? world->GetTerrainView() : nullptr;
  if (const CTrnMain* terrain = view ? view->GetTerrainMain() : nullptr)
    return terrain->GetCoverageMap().GetVisibility(point);
  return scene ? scene->GetFogOfWarVisibility(point) : 255u;
}

}  // namespace

CVisNode::CVisNode(IDrwRenderScene* context, CGdEntity* entity) : CVisNodeBase(context), m_entity(entity) {}

CVisNode::~CVisNode() {
  // Taken first: an overlay going may call its owner's delete operations,
  // which then find no set.
  CVisOverlaySet* overlays = m_overlays;
  m_overlays = nullptr;
  delete overlays;
}

void CVisNode::SetHighlightFactor(float factor) {
  IVisInterfaceTwin::SetHighlightFactor(factor);
  SetFadeFactor(factor);
  // The overlays below take the inverse, so that rings, bars and labels do
  // not brighten with the models.
  for (CDrwNode* child : GetChildren())
    if (auto* overlay = dynamic_cast<CVisOverlayNode*>(child)) overlay->SetFadeFactor(VisOverlayFadeUnder(factor));
}

float CVisNode::NearCameraFade(uint32_t fadeSwitch, uint8_t nodeKind, uint8_t cameraKind, const CGeoBox& box,
                               const CGeoVector3& sphereCentre, const CGeoVector3& eye, const CGeoVector3& forward) {
  if (!fadeSwitch || nodeKind != kVisNodeKindFades) return 1.0f;
  if (!(box.max.y - box.min.y > kFadeMinHeight)) return 1.0f;
  const float t = (sphereCentre - eye).Dot(forward);
  // |t · normalise(F)|: the distance before (or behind) the camera plane.
  const float d = (VectorNormalize(forward) * t).Length() - 3.0f;
  const float f = cameraKind == kCameraThirdPerson ? (d - 2.0f) * 0.083333336f : (d - 8.0f) * 0.25f;
  return std::clamp(f, 0.0f, 1.0f);
}

bool CVisNode::Update(CDspView* view) {
  const CDrwBounds& bounds = GetBounds();
  const CGeoVector3 centre = bounds.box[kDrwBoundsDrawn].GetCenter();
  const uint32_t fog = FogValueAt(GetContext(), centre);
  m_fogHidden = fog < kFogHideBelow ? 1u : 0u;

  const uint32_t kind = bounds.IsValid(kDrwBoundsReference) ? kDrwBoundsReference : kDrwBoundsDrawn;
  float fade = 1.0f;
  if (view) {
    const CGeoTransform& camera = view->GetSetup().camera;
    const SVisSettings& settings = VisSettingsOf(GetContext());
    fade = NearCameraFade(settings.nearCameraFade, GetNodeKind(), settings.cameraKind, bounds.box[kind],
                          bounds.sphere[kind].center, camera.translation, camera.rotation.Row(2));
  }
  SetOpacity(fade);
  return true;
}
