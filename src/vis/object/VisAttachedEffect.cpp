#include "vis/object/VisAttachedEffect.h"

#include <set>
#include <string>

#include "base/DbgLogger.h"
#include "dsp/drw/DrwNodeLink.h"
#include "fx/FxCache.h"
#include "fx/FxNodeMaster.h"
#include "vis/core/VisManager.h"

CFxNodeMaster* VisAttachEffect(const std::string& file, CDrwNode& parent, const CGeoVector3& offset, CDrwNode* model,
                               CSkSkeletonPose* pose) {
  const CVisManager* manager = CVisManager::Instance();
  CTrnHeightField* terrain = manager ? const_cast<CTrnHeightField*>(manager->GetHeightField()) : nullptr;
  return CFxCache::Instance()->CreateInstance(file, parent.GetContext(), terrain, model, model, pose, pose, nullptr,
                                              new CDrwNodeLinkDefault(&parent, offset.x, offset.y, offset.z), false);
}

void VisMakeEffectEndless(CFxNodeMaster& effect) {
  SFxContext& context = effect.GetOwnContext();
  context.startTime = 0.0f;
  context.endTime = 0.0f;
  context.time = 0.0f;
}

void VisDeleteEffect(CFxNodeMaster* effect) {
  if (!effect) return;
  effect->SetParentLink(nullptr);
  delete effect;
}

void VisLogSeamOnce(const char* what) {
  // Visual code runs on the main thread only; the set just keeps the log
  // short when a map has many trees or decals.
  static std::set<std::string> logged;
  if (!logged.insert(what).second) return;
  CDbgLogger::Instance()->LogFormatted(kLogInfo, "VIS", "%s are not shown yet", what);
}
