/*
 * Translates slot names of effect files into bone names through the animation set of the side
 * asked for, and finds that set for a figure visual.
 */
#include "vis/effect/VisFxNodeMasterHelper.h"

#include "vis/base/VisAnimationSet.h"
#include "vis/anim/VisAnimationSystem.h"
#include "vis/figure/VisFigureBase.h"

std::string CVisFxNodeMasterHelper::MapSlotName(const std::string& name, int32_t side) {
  const CVisAnimationSet* set = side == kSource ? m_source : side == kDestination ? m_destination : nullptr;
  if (!set) return name;
  // A negative link means the name is no attachment link, so it already names a slot and passes
  // through unchanged.
  const int32_t link = CVisAnimationSet::LinkOfName(name);
  return link < 0 ? name : set->GetLinkBone(static_cast<uint32_t>(link), false);
}

const CVisAnimationSet* VisFxAnimationSetOf(const CDrwNode* visual) {
  const auto* figure = dynamic_cast<const CVisFigureBase*>(visual);
  const CVisAnimationSystem* animation = figure ? figure->GetAnimationSystem() : nullptr;
  return animation ? animation->GetAnimationSet() : nullptr;
}
