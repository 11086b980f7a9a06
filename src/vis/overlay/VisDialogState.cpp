/*
 * Hangs a marker model, chosen by kind, under a node that is linked to the owner's translation.
 * Update drives it once a visual frame: it turns the node upright towards the camera, steps the
 * base class's fade and copies the result into the opacity. When the fade-out ends, OnFadedOut
 * gets the node deleted, so a false from Update means the object must not be touched again.
 */
#include "vis/overlay/VisDialogState.h"

#include "dsp/DspDiffSpecMaterials.h"
#include "dsp/DspView.h"
#include "dsp/drw/DrwMeshNode.h"
#include "dsp/drw/DrwNodeLink.h"
#include "vis/base/VisRoomScene.h"
#include "vis/base/VisSettings.h"
#include "vis/base/VisManager.h"
#include "vis/node/VisNotificationNode.h"
#include "vis/overlay/VisOverlayGeometry.h"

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
  CVisManager* manager = VisServicesOf(GetContext());
  CDrwResource* model = manager ? manager->CreateMeshNode(VisDialogStateModel(kind)) : nullptr;
  // Without services or a model the node still lives, follows and fades; m_marker just stays null.
  if (!model) return;
  m_marker = new CDrwMeshFileNode(model, GetContext(), new CDrwNodeLinkDefault(this));
  VisMarkOverlayModel(*m_marker);
  m_marker->SetMaterialData(owner->GetTeamColor());
}

// The marker's link points at this node, so it goes while the node is still whole.
CVisDialogState::~CVisDialogState() { delete m_marker; }

bool CVisDialogState::Update(CDspView* view) {
  // Returning here also holds the fade: a marker fading out stays in the owner's set until the
  // switch is on again.
  if (!VisSettingsOf(GetContext()).dialogStates) {
    RemoveFlags(kDrwNodeEnabled);
    return true;
  }
  AddFlags(kDrwNodeEnabled);
  const uint64_t frame = VisCurrentFrame(GetContext());
  // Further calls in the same frame stop here, so the first view of a frame decides the facing.
  if (m_lastUpdate >= frame) return true;
  if (view) {
    SetLocalTransformBelowCurrent(CGeoTransform(VisUprightFacing(*view), GetLocalTransform().translation));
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
