#include "vis/node/VisNode.h"

#include <algorithm>
#include <cmath>

#include "dsp/DspView.h"
#include "dsp/drw/DrwRenderScene.h"
#include "vis/node/VisOverlaySet.h"

namespace {

constexpr uint8_t kCameraThirdPerson = 4;

}  // namespace

CVisNode::CVisNode(IDrwRenderScene* context, CGdEntity* entity) : CVisNodeBase(context), m_entity(entity) {}

CVisNode::~CVisNode() {
  delete m_overlays;
  m_overlays = nullptr;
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
  const IDrwRenderScene* scene = GetContext();
  const uint32_t fog = scene ? scene->GetFogOfWarVisibility(centre) : 255u;
  m_fogHidden = fog < kFogHideBelow ? 1u : 0u;

  const uint32_t kind = bounds.IsValid(kDrwBoundsReference) ? kDrwBoundsReference : kDrwBoundsDrawn;
  float fade = 1.0f;
  if (view) {
    const CGeoTransform& camera = view->GetSetup().camera;
    fade = NearCameraFade(g_visNearCameraFade, GetNodeKind(), g_visCameraKind, bounds.box[kind],
                          bounds.sphere[kind].center, camera.translation, camera.rotation.Row(2));
  }
  SetOpacity(fade);
  return true;
}
