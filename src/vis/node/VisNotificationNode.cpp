/*
 * Creates, replaces, fades and deletes the overlays of a node. The show calls make the overlay set
 * on demand and fill its pointers from creation functions that may give null. The delete calls
 * clear a pointer before its overlay goes, so code run by the overlay's destructor finds an empty
 * slot instead of a dying object.
 */
#include "vis/node/VisNotificationNode.h"

#include "vis/node/VisOverlaySet.h"

CVisNotificationNode::CVisNotificationNode(IDrwRenderScene* context, CGdEntity* entity) : CVisNode(context, entity) {}

CVisNotificationNode::~CVisNotificationNode() = default;

CVisOverlaySet& CVisNotificationNode::Overlays() {
  // The base class holds the pointer and deletes the set in its destructor.
  if (!m_overlays) m_overlays = new CVisOverlaySet(this);
  return *m_overlays;
}

void CVisNotificationNode::SetDonutDecal(uint32_t state) {
  CVisOverlaySet& set = Overlays();
  if (set.donutDecal)
    set.donutDecal->SetOverlayState(state);
  else if (state != 0)
    set.donutDecal = VisCreateDonutDecal(*this, state);
}

void CVisNotificationNode::RemoveDonutDecal() { DeleteDonutDecal(); }

void CVisNotificationNode::ShowHealthBar(uint32_t show) {
  CVisOverlaySet& set = Overlays();
  // Hiding before any show makes no bar. When the creation gives null, the next show tries again.
  if (!set.healthBar && show) set.healthBar = CreateHealthBar();
  if (!set.healthBar) return;
  if (show)
    set.healthBar->FadeIn();
  else
    set.healthBar->FadeOut();
}

void CVisNotificationNode::ShowText(uint32_t /*ignored*/, const std::u16string& text, const CGeoVector3* offset,
                                    const uint32_t* colour) {
  CVisOverlaySet& set = Overlays();
  if (!text.empty()) m_text = text;
  // The old overlay goes before the new one is made; if the creation gives null, the node is left
  // without a text.
  DeleteText();
  set.text = VisCreateText(*this, m_text, kTextFont, offset, colour, 0);
}

void CVisNotificationNode::RemoveText() { DeleteText(); }

void CVisNotificationNode::ShowDialogState(uint32_t kind, const CGeoVector3& offset) {
  CVisOverlaySet& set = Overlays();
  // This clears a pointer inside the set but keeps the set itself, so the reference taken above
  // stays valid.
  DeleteDialogState();
  set.dialogState = VisCreateDialogState(*this, kind, offset);
  if (set.dialogState) set.dialogState->FadeIn();
}

void CVisNotificationNode::HideDialogState() {
  // Reads the set directly, so that hiding never creates one.
  if (m_overlays && m_overlays->dialogState) m_overlays->dialogState->FadeOut();
}

void CVisNotificationNode::DeleteDonutDecal() {
  if (!m_overlays || !m_overlays->donutDecal) return;
  // Cleared first: the decal's destructor may look at its owner's set.
  CVisOverlayNode* decal = m_overlays->donutDecal;
  m_overlays->donutDecal = nullptr;
  delete decal;
}

void CVisNotificationNode::DeleteText() {
  if (!m_overlays || !m_overlays->text) return;
  CVisOverlayNode* text = m_overlays->text;
  m_overlays->text = nullptr;
  delete text;
}

void CVisNotificationNode::DeleteHealthBar() {
  if (!m_overlays || !m_overlays->healthBar) return;
  CVisOverlayNode* bar = m_overlays->healthBar;
  m_overlays->healthBar = nullptr;
  delete bar;
}

void CVisNotificationNode::DeleteDialogState() {
  if (!m_overlays || !m_overlays->dialogState) return;
  CVisOverlayNode* marker = m_overlays->dialogState;
  m_overlays->dialogState = nullptr;
  marker->SetParentLink(nullptr);
  delete marker;
}

void CVisNotificationNode::HideOverlays(uint32_t hide) {
  if (!m_overlays) return;
  // Switches the draw flag and leaves the fade values alone; the decal and the dialog marker are
  // not touched.
  if (m_overlays->healthBar) m_overlays->healthBar->SetVisible(hide == 0);
  if (m_overlays->text) m_overlays->text->SetVisible(hide == 0);
}
