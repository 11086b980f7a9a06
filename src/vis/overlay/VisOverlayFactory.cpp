// The overlay classes this program builds in.

#include "vis/node/VisOverlaySet.h"
#include "vis/overlay/VisDialogState.h"
#include "vis/overlay/VisDonutDecal.h"
#include "vis/overlay/VisText.h"

// State 0 does not mean a fade-out here, as it does in SetState; the constructor takes it as one
// more colour state.
CVisOverlayNode* VisCreateDonutDecal(CVisNotificationNode& owner, uint32_t state) {
  return new CVisDonutDecal(&owner, state);
}

// The pointers are handed on as they come, without a null check here.
CVisOverlayNode* VisCreateText(CVisNotificationNode& owner, const std::u16string& text, const char* font,
                               const CGeoVector3* offset, const uint32_t* colour, uint32_t screenBounds) {
  return new CVisText(&owner, text, font, offset, colour, screenBounds);
}

// An unlisted kind is accepted and gets the attention model.
CVisOverlayNode* VisCreateDialogState(CVisNotificationNode& owner, uint32_t kind, const CGeoVector3& offset) {
  return new CVisDialogState(&owner, kind, offset);
}
