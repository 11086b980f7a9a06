/*
 * Hangs overlays below their owner, turns their fade into opacity at each update and deletes the
 * overlays of a set. The fade factor given at construction cancels the owner's highlight: under a
 * highlight of 2 an overlay gets 0.5, and 2 * 0.5 leaves its tint at 1.
 */
#include "vis/node/VisOverlaySet.h"

#include <initializer_list>

#include "dsp/drw/DrwNodeLink.h"
#include "vis/node/VisNotificationNode.h"

CVisOverlayNode::CVisOverlayNode(CVisNotificationNode* owner, CDrwNodeLink* link, float seconds)
    : CDrwNode(owner->GetContext(), link ? link : new CDrwNodeLinkDefault(owner)),
      CVisFadeNode(owner->GetContext(), seconds),
      m_owner(owner) {
  SetFadeFactor(VisOverlayFadeUnder(owner->GetHighlightFactor()));
}

CVisOverlayNode::CVisOverlayNode(CVisNotificationNode* owner, CDrwNodeLink* link, uint32_t fromStep, uint32_t toStep)
    : CDrwNode(owner->GetContext(), link ? link : new CDrwNodeLinkDefault(owner)),
      CVisFadeNode(owner->GetContext(), fromStep, toStep),
      m_owner(owner) {
  SetFadeFactor(VisOverlayFadeUnder(owner->GetHighlightFactor()));
}

bool CVisOverlayNode::Update(CDspView* /*view*/) {
  // Return at once on false: the end of the fade-out may have deleted this object, so no member
  // may be touched.
  if (!UpdateFade()) return false;
  SetOpacity(GetPublishedValue());
  return true;
}

void CVisOverlayNode::SetVisible(bool visible) {
  if (visible)
    AddFlags(kDrwNodeEnabled);
  else
    RemoveFlags(kDrwNodeEnabled);
}

CVisOverlaySet::~CVisOverlaySet() {
  // Each pointer is cleared before its overlay goes.
  for (CVisOverlayNode** overlay : {&healthBar, &donutDecal, &text, &dialogState}) {
    CVisOverlayNode* node = *overlay;
    *overlay = nullptr;
    delete node;
  }
}
