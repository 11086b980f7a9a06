/*
 * Small helpers of the animation code: binding a clip to a node and translating animation and
 * attachment codes.
 */
#include "vis/core/VisSupport.h"

void SSkAnimationNode::Bind(const CSkAnimation* animation) {
  // Only the kind changes here; clip and phase keep their old values, so readers must check kind
  // first.
  if (!animation) {
    kind = kKindEmpty;
    return;
  }
  kind = kKindClip;
  clip = animation;
  phase = 0.0f;
}

void SetWeaponAnimationCode(SVisWeaponAnimationState& state, uint8_t code) { state.code = code == 9 ? 5 : code; }

uint32_t AttachmentCodeFromChar(char c) {
  switch (c) {
    case '-':
      return 12;
    case '.':
      return 13;
    case '/':
      return 14;
    case '0':
      return 15;
    case '1':
      return 16;
    default:
      return 9;
  }
}
