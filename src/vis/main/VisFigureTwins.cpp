/*
 * Registers one creator function for each of four twin classes, to be called later with a world
 * and an entity. Each creator casts the entity to a figure and returns null when it is none, so no
 * visual is built for it. Creators return a raw new node in the world's scene, which the caller
 * takes over.
 */
#include "vis/main/VisFigureTwins.h"

#include "gd/ability/GdAbilityShadowCreature.h"
#include "gd/entity/GdFigure.h"
#include "vis/main/VisMain.h"
#include "vis/main/VisWorldBuild.h"
#include "vis/figure/VisAvatar.h"
#include "vis/figure/VisFigureWorker.h"
#include "vis/figure/VisShadowCreature.h"
#include "vis/scene/VisScene.h"

void VisInstallFigureTwins() {
  auto figure = [](IVisWorld& world, CGdEntity& entity) -> CDrwNode* {
    auto* f = dynamic_cast<CGdFigure*>(&entity);
    return f ? new CVisFigure(world.GetScene(), f, 1) : nullptr;
  };
  VisSetTwinCreatorIfNone(EVisTwinClass::kFigure, figure);
  VisSetTwinCreatorIfNone(EVisTwinClass::kAvatar, [](IVisWorld& world, CGdEntity& entity) -> CDrwNode* {
    auto* f = dynamic_cast<CGdFigure*>(&entity);
    return f ? new CVisAvatar(world.GetScene(), f) : nullptr;
  });
  VisSetTwinCreatorIfNone(EVisTwinClass::kFigureWorker, [](IVisWorld& world, CGdEntity& entity) -> CDrwNode* {
    auto* f = dynamic_cast<CGdFigure*>(&entity);
    return f ? new CVisFigureWorker(world.GetScene(), f) : nullptr;
  });
  VisSetTwinCreatorIfNone(EVisTwinClass::kShadowCreature, [](IVisWorld& world, CGdEntity& entity) -> CDrwNode* {
    auto* f = dynamic_cast<CGdFigure*>(&entity);
    // The ability may be null: the shadow creature's constructor then adds no listener and its
    // state is never evaluated, leaving an ordinary figure visual.
    auto* ability = dynamic_cast<CGdAbilityShadowCreature*>(entity.GetAbility(CGdAbilityShadowCreature::kType));
    return f ? new CVisShadowCreature(world.GetScene(), f, ability, 1) : nullptr;
  });
}
