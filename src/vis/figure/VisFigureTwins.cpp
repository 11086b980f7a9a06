/*
 * Registers the functions that build the visual of a simulation entity, one per twin class, with
 * figures and avatars sharing theirs. Each gives null for an entity that is no CGdFigure.
 */
#include "vis/figure/VisFigureTwins.h"

#include "gd/ability/GdAbilityShadowCreature.h"
#include "gd/entity/GdFigure.h"
#include "vis/core/VisMain.h"
#include "vis/core/VisWorldBuild.h"
#include "vis/figure/VisFigureWorker.h"
#include "vis/figure/VisShadowCreature.h"
#include "vis/scene/VisScene.h"

void VisInstallFigureTwins() {
  auto figure = [](CVisMain& visMain, CGdEntity& entity) -> CDrwNode* {
    auto* f = dynamic_cast<CGdFigure*>(&entity);
    return f ? new CVisFigure(visMain.GetScene(), f, 1) : nullptr;
  };
  VisSetTwinCreatorIfNone(EVisTwinClass::kFigure, figure);
  VisSetTwinCreatorIfNone(EVisTwinClass::kAvatar, figure);
  VisSetTwinCreatorIfNone(EVisTwinClass::kFigureWorker, [](CVisMain& visMain, CGdEntity& entity) -> CDrwNode* {
    auto* f = dynamic_cast<CGdFigure*>(&entity);
    return f ? new CVisFigureWorker(visMain.GetScene(), f) : nullptr;
  });
  VisSetTwinCreatorIfNone(EVisTwinClass::kShadowCreature, [](CVisMain& visMain, CGdEntity& entity) -> CDrwNode* {
    auto* f = dynamic_cast<CGdFigure*>(&entity);
    // The ability may be missing; the visual is then still built, with a null ability. Only an
    // entity that is no figure stops it.
    auto* ability = dynamic_cast<CGdAbilityShadowCreature*>(entity.GetAbility(CGdAbilityShadowCreature::kType));
    return f ? new CVisShadowCreature(visMain.GetScene(), f, ability, 1) : nullptr;
  });
}
