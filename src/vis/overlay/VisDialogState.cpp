#include "vis/overlay/VisDialogState.h"

#include "dsp/DspDiffSpecMaterials.h"
#include "dsp/DspView.h"
#include "dsp/drw/DrwMeshNode.h"
#include "dsp/drw/DrwNodeLink.h"
#include "vis/core/VisManager.h"
#include "vis/node/VisNotificationNode.h"
#include "vis/overlay/VisOverlayGeometry.h"
#include "vis/overlay/VisOverlaySwitches.h"

const char* VisDialogStateModel(uint32_t kind) {
  switch (kind) {
    case 0:
      return "base/gfx/selection/selection_action.drs";
    case 1:
      return "base/gfx/selection/selection_question.drs";
    case 3:
      return "base/gfx/selection/selection_merchant.drs";
    default:
      return "base/gfx/selection/selection_attention.drs";
  }
}

CVisDialogState::CVisDialogState(CVisNotificationNode* owner, uint32_t kind, const CGeoVector3& offset)
    : CVisOverlayNode(owner, new CDrwNodeTranslationLink(owner, offset.x, offset.y, offset.z), kFadeSeconds),
      m_kind(kind) {
  CVisManager* manager = CVisManager::Instance();
  CDrwResource* model = manager ? manager->CreateMeshNode(VisDialogStateModel(kind)) : nullptr;
  if (!model) return;
  m_marker = new CDrwMeshFileNode(model, GetContext(), new CDrwNodeLinkDefault(this));
  VisMarkOverlayModel(*m_marker);
  m_marker->SetMaterialData(owner->GetTeamColor());
}

CVisDialogState::~CVisDialogState() { delete m_marker; }

bool CVisDialogState::Update(CDspView* view) {
  if (!g_visDialogStates) {
    RemoveFlags(kDrwNodeEnabled);
    return true;
  }
  AddFlags(kDrwNodeEnabled);
  const uint64_t frame = VisCurrentFrame();
  if (m_lastUpdate >= frame) return true;
  if (view) {
    // Upright, turned about the vertical with the camera.
    const CGeoVector3 x = VisCameraAxes(*view).Row(0);
    CGeoTransform local = GetLocalTransform();
    local.rotation.SetRow(0, x);
    local.rotation.SetRow(1, CGeoVector3(0.0f, 1.0f, 0.0f));
    local.rotation.SetRow(2, CGeoVector3(-x.z, 0.0f, x.x));
    SetLocalTransformBelowCurrent(local);
  }
  if (!CVisFadeNode::Update()) return false;
  SetOpacity(GetPublishedValue());
  AddFlags(kDrwNodeFrameMark);
  m_lastUpdate = frame;
  return true;
}

void CVisDialogState::OnFadedOut() {
  SetParentLink(nullptr);
  VisDeleteOverlay(this, &CVisOverlaySet::dialogState, &CVisNotificationNode::DeleteDialogState);
}
