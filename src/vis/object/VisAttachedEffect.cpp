/*
 * Hangs effects below a draw node, clears their time window, and detaches and deletes them.
 */
#include "vis/object/VisAttachedEffect.h"

#include <set>
#include <string>

#include "base/DbgLogger.h"
#include "dsp/drw/DrwNodeLink.h"
#include "fx/FxNodeMaster.h"
#include "vis/effect/VisFxNodeBase.h"

CVisFxNodeBase* VisAttachEffect(const std::string& file, CDrwNode& parent, const CGeoVector3& offset,
                                CDrwNode* model, CSkSkeletonPose* pose) {
  // Model and pose are each passed twice, because the same one serves as source and as
  // destination.
  return new CVisFxNodeBase(file, parent.GetContext(), new CDrwNodeLinkDefault(&parent, offset.x, offset.y, offset.z),
                            model, model, pose, pose, nullptr);
}

void VisMakeEffectEndless(CFxNodeMaster& effect) {
  SFxContext& context = effect.GetOwnContext();
  context.startTime = 0.0f;
  context.endTime = 0.0f;
  context.time = 0.0f;
}

void VisDeleteEffect(CFxNodeMaster* effect) {
  if (!effect) return;
  // The effect leaves its parent while it is still a whole object.
  effect->SetParentLink(nullptr);
  delete effect;
}

