/*
 * Maps an effect request to the matching node constructor or factory, chosen by its kind. The
 * kinds for a position, a spell buff, the current spell and a pair of visuals return from the
 * switch; a plain request on a visual falls out of it and is resolved below by its target, source
 * and parentOnly. Missing managers, scenes, spells or sources end in null where they are checked
 * here, so callers must accept a null result.
 */
#include "vis/main/VisEffectStarters.h"

#include "gd/core/GdServices.h"
#include "gd/entity/GdIdAdministration.h"
#include "vis/main/VisMain.h"
#include "vis/base/VisManager.h"
#include "vis/effect/VisFxNodeBase.h"
#include "vis/effect/VisFxNodeMasterHelper.h"
#include "vis/effect/VisPositionedFXNode.h"
#include "vis/figure/VisFigureBase.h"
#include "vis/node/VisNode.h"
#include "vis/scene/VisScene.h"

namespace {

CSkSkeletonPose* PoseOf(const CDrwNode* visual, bool second) {
  const auto* node = dynamic_cast<const CVisNode*>(visual);
  if (!node) return nullptr;
  // A request for the second pose falls back to the body pose when the node has no second one.
  return second && node->GetSecondPose() ? node->GetSecondPose() : node->GetBodyPose();
}

}  // namespace

CDrwNode* VisFxStartFigureEffect(const SVisFigureEffect& effect) {
  switch (effect.kind) {
    case SVisFigureEffect::kAtPosition: {
      CVisManager* manager = CVisManager::Instance();
      CVisMain* main = manager ? manager->GetVisMain() : nullptr;
      if (!main || !main->GetScene()) return nullptr;
      // The new node is handed to the scene and not returned: it hangs below no visual, so the
      // caller gets nothing to keep or delete.
      new CVisPositionedFXNode(main->GetScene(), effect.file, effect.box, effect.position, effect.duration, 0);
      return nullptr;
    }
    case SVisFigureEffect::kSpellBuff: {
      CGdIdAdministration* registry = GetGdIdAdministration();
      CGdEntity* spell = registry ? registry->GetEntity(effect.spellEntity) : nullptr;
      if (!spell || !effect.source) return nullptr;
      return new CVisSpellBuffFXNode(spell, effect.file, nullptr, effect.source);
    }
    case SVisFigureEffect::kFromCurrentSpell:
      return CVisFXNode::CreateFromCurrentSpell(effect.spellEffect, effect.source, effect.target, effect.duration);
    case SVisFigureEffect::kBetween:
      return CVisFXNode::CreateAttached(effect.source, effect.target, effect.file, effect.duration, effect.secondPose);
    case SVisFigureEffect::kOnVisual:
      break;
  }
  // Another visual as target plays between the two (and goes with either).
  if (effect.target && effect.target != effect.source)
    return CVisFXNode::CreateAttached(effect.source, effect.target, effect.file, effect.duration, effect.secondPose);
  // From here the target is either null or the source itself, so one visual serves as parent and
  // as both ends.
  CDrwNode* visual = effect.source;
  if (!visual) return nullptr;
  if (effect.parentOnly)
    return CVisFxNodeBase::Create(effect.file, nullptr, visual, nullptr, nullptr, nullptr, nullptr,
                                  new CVisFxNodeMasterHelper(nullptr, nullptr), {}, true);
  const CVisAnimationSet* set = VisFxAnimationSetOf(visual);
  CVisFxNodeBase* node =
      CVisFxNodeBase::Create(effect.file, nullptr, visual, visual, visual, PoseOf(visual, effect.secondPose),
                             PoseOf(visual, false), new CVisFxNodeMasterHelper(set, set), {}, true);
  // A duration of 0 sets no window and leaves the node with the timing it was created with.
  if (node && effect.duration != 0.0f) node->SetWindow(effect.duration);
  return node;
}

CVisFxNode* VisFxStartScriptEffect(const std::string& tag, const std::string& file) {
  const CVisManager* manager = CVisManager::Instance();
  return manager ? CVisFxNodeBase::CreateAtScriptTag(*manager, tag, file) : nullptr;
}
