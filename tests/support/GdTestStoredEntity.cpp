#include "support/GdTestStoredEntity.h"

#include <array>
#include <utility>

#include "gd/ability/GdAbilityFactory.h"
#include "gd/aspect/GdAspectFactory.h"
#include "gd/core/GdServices.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/spell/GdSpellFactory.h"

namespace {
// The category is a template argument, so each one needs its own function. Expanding the sequence
// 0, 1, 2 and so on places the creator for category c at index c, which the registration loop
// relies on.
template <size_t... I>
constexpr std::array<GdEntityStreamCreator, sizeof...(I)> StoredCreators(std::index_sequence<I...>) {
  return {&GdTestCreateStoredEntity<I>...};
}

CGdEntity* CreateProjectile(uint32_t subCategory, CBaseStreamInputSeekable& in, uint32_t mode,
                            CGdListenerLoadSaveLoad* load) {
  auto* e = new CTestStoredEntity(kGdCategoryProjectile, subCategory, in, mode, load);
  GetGdIdAdministration()->RegisterLoadedEntity(e);
  return e;
}
// An aspect loader is not handed its type, so the type is fixed in the template argument.
template <uint16_t Type>
CGdAspect* CreateStoredAspect(CGdEntity* owner, CBaseStreamInputSeekable& in, uint32_t mode,
                              CGdListenerLoadSaveLoad* load) {
  return new CTestStoredAspect(owner, Type, in, mode, load);
}
}  // namespace

void GdTestRegisterStoredClasses(SGdPlugins& plugins) {
  GdTestRegisterRPGRecord(plugins);
  constexpr auto creators = StoredCreators(std::make_index_sequence<kGdCategoryCount>());
  for (uint32_t c = 0; c < kGdCategoryCount; ++c) {
    if (CGdEntityFactory::IsBuiltCategory(c)) CGdEntityFactory::Register(plugins.entities, c, {creators[c], nullptr});
  }
  CGdEntityFactory::Register(plugins.entities, kGdCategoryProjectile, {&CreateProjectile, nullptr});
  // The first function makes a freshly cast spell with value 0, the second reads one back from a
  // stream.
  CGdSpellFactory::Register(
      plugins.spells, EGdSpellClass::Charm,
      {[](uint32_t, uint8_t, float, const CGdTarget&, uint32_t id, uint32_t) -> CGdEntity* {
         return new CTestStoredSpell(id, 0);
       },
       [](CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load, uint32_t id) -> CGdEntity* {
         return new CTestStoredSpell(in, mode, load, id);
       }});
  CGdAspectFactory::Register(plugins.aspects, kGdAspectTypeLoot, &CreateStoredAspect<kGdAspectTypeLoot>);
  CGdAspectFactory::Register(plugins.aspects, kGdAspectTypeHealth, &CreateStoredAspect<kGdAspectTypeHealth>);
  // A new ability triggers every 7 steps, while a loaded one takes its period from the stream.
  CGdAbilityFactory::Register(
      plugins.abilities, EGdAbilityClass::WalkSpeed,
      {[](CGdEntity* owner, uint32_t type) -> CGdAbilityBase* { return new CTestStoredAbility(owner, type, 7); },
       [](CGdEntity* owner, CBaseStreamInputSeekable& in, uint32_t, CGdListenerLoadSaveLoad*,
          uint32_t type) -> CGdAbilityBase* { return new CTestStoredAbility(owner, in, type); }});
}

void GdTestRegisterGameClasses(SGdPlugins& plugins) {
  const CGdEntityFactory::Table core = CGdEntityFactory::CoreClasses();
  // The game's projectiles fly in the test game.
  const CGdEntityFactory::SClass projectiles = plugins.entities[kGdCategoryProjectile];
  GdTestRegisterStoredClasses(plugins);
  if (projectiles.create) plugins.entities[kGdCategoryProjectile] = projectiles;
  for (uint32_t c : {kGdCategoryWorld, kGdCategoryPlayer, kGdCategoryPlayerKit, kGdCategoryFigure, kGdCategoryWater,
                     kGdCategoryAtmoZone, kGdCategoryMusicZone, kGdCategoryPortalPoint, kGdCategoryScriptZone}) {
    CGdEntityFactory::Register(plugins.entities, c, core[c]);
  }
  for (uint32_t c : {kGdCategoryBuilding, kGdCategoryAiClan}) {
    CGdEntityFactory::Register(plugins.entities, c, {});
  }
}
