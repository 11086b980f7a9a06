/*
 * Narrows its own copy of the picks in place, one erase pass after another. The constructor
 * already runs every pass, so the result is ready at once and the caller's list stays unchanged.
 */
#include "gui/GUISelectionFilter.h"

#include <algorithm>

#include "gd/aspect/GdAspect.h"
#include "gd/entity/GdEntity.h"
#include "gd/entity/GdObjectResource.h"

CGUISelectionFilter::CGUISelectionFilter(const GUIPickList& picks, bool fogDisplayed, const CGdEntity* localPlayer)
    : m_picks(picks), m_localPlayer(localPlayer), m_fogDisplayed(fogDisplayed) {
  Apply();
}

void CGUISelectionFilter::Apply() {
  // Must come first, since the later passes dereference the entity pointer unchecked.
  RemoveEntityless();
  RemoveDepositsOfGood(2);
  RemoveDepositsOfGood(3);
  RemoveFogged();
  RemoveUninteresting();
}

void CGUISelectionFilter::RemoveEntityless() {
  std::erase_if(m_picks, [](const SGUIPick& p) { return p.entity == nullptr; });
}

void CGUISelectionFilter::RemoveDepositsOfGood(uint32_t good) {
  std::erase_if(m_picks, [good](const SGUIPick& p) {
    // The category test short-circuits, so the cast is reached only for deposits.
    return p.entity->GetCategory() == kGdCategoryObjectResource &&
           static_cast<const CGdObjectResource*>(p.entity)->GetGood() == good;
  });
}

void CGUISelectionFilter::RemoveFogged() {
  // With no local player or the fog not displayed, even fogged picks stay.
  if (m_localPlayer == nullptr || !m_fogDisplayed) return;
  const uint32_t me = m_localPlayer->GetId();
  std::erase_if(m_picks, [me](const SGUIPick& p) {
    const uint32_t c = p.entity->GetCategory();
    // Ownership counts only for figures and buildings; a fogged deposit goes whatever its owner.
    const bool own = (c == kGdCategoryFigure || c == kGdCategoryBuilding) && p.entity->GetOwner() == me;
    return p.fogged && !own;
  });
}

void CGUISelectionFilter::RemoveUninteresting() {
  std::erase_if(m_picks, [](const SGUIPick& p) {
    const uint32_t c = p.entity->GetCategory();
    if (c == kGdCategoryFigure || c == kGdCategoryBuilding || c == kGdCategoryObjectResource) return false;
    // For the remaining categories, one of these aspects is enough to stay.
    for (uint16_t type : {kGdAspectTypeDialog, kGdAspectTypeLoot, kGdAspectTypeLever, kGdAspectTypeMerchant,
                          kGdAspectTypePortal}) {
      if (p.entity->HasAspect(type)) return false;
    }
    return true;
  });
}
