/*
 * Finds the figure in a party slot by walking all figures in the registry and comparing owner,
 * task and, for heroes, the position in the hero aspect.
 */
#include "gd/entity/GdPartyFigures.h"

#include "gd/aspect/GdAspectHeroFigure.h"
#include "gd/entity/GdEntityRef.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdPlayerBase.h"

namespace {
constexpr uint32_t kLastPartySlot = 7;
}  // namespace

uint32_t GetPartyFigureId(CGdIdAdministration& registry, const CGdPlayerBase* player, uint32_t slot) {
  if (!player || slot > kLastPartySlot) return 0;
  const uint32_t owner = player->GetId();
  CGdEntityIterator figures(registry, kGdCategoryFigure);
  while (CGdEntity* entity = figures.Next()) {
    const auto* figure = dynamic_cast<const CGdFigure*>(entity);
    if (!figure || figure->GetOwner() != owner) continue;
    if (slot == 0) {
      if (figure->GetTask() == CGdFigure::kTaskAvatar) return figure->GetId();
      continue;
    }
    if (figure->GetTask() != CGdFigure::kTaskHero) continue;
    const auto* hero = static_cast<const CGdAspectHeroFigure*>(figure->GetAspect(kGdAspectTypeHeroFigure));
    // Slot 0 never gets here, so slot - 1 cannot wrap: slot 3 looks for hero position 2.
    if (hero && hero->GetHeroPosition() == slot - 1) return figure->GetId();
  }
  return 0;
}
