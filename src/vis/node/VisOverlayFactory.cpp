// The overlay classes this program builds in. Until an overlay kind exists
// its creation gives null, which every caller accepts (no overlay is shown).

#include "vis/node/VisOverlaySet.h"

CVisOverlayNode* VisCreateDonutDecal(CVisNotificationNode& /*owner*/, uint32_t /*state*/) { return nullptr; }

CVisOverlayNode* VisCreateText(CVisNotificationNode& /*owner*/, const std::u16string& /*text*/, const char* /*font*/,
                               const CGeoVector3* /*offset*/, const uint32_t* /*colour*/, uint32_t /*screenBounds*/) {
  return nullptr;
}

CVisOverlayNode* VisCreateDialogState(CVisNotificationNode& /*owner*/, uint32_t /*kind*/,
                                      const CGeoVector3& /*offset*/) {
  return nullptr;
}
