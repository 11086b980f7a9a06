/*
 * Joins the strict picks and the relaxed ones into one list, strict first, and takes its front
 * entity as the new hover, 0 when the list is empty.
 */
#include "gui/GUIPickingCache.h"

#include <algorithm>

#include "gd/entity/GdEntity.h"
#include "gui/GUISelectionFilter.h"

void CGUIPickingCache::Update(const IGUIVisualWorld& world, const SGUIRay& ray, const CGdEntity* localPlayer) {
  const bool fog = world.IsFOWDisplayFlagSet();
  GUIPickList list = CGUISelectionFilter(world.PickEntities(ray, kStrictFactor), fog, localPlayer).Result();
  GUIPickList relaxed = CGUISelectionFilter(world.PickEntities(ray, kRelaxedFactor), fog, localPlayer).Result();
  if (m_hoverId != 0) {
    auto it = std::find_if(relaxed.begin(), relaxed.end(),
                           [this](const SGUIPick& p) { return p.entity->GetId() == m_hoverId; });
    if (it != relaxed.end()) {
      // Copied out first, since the insert shifts the elements; the pick's old place stays in the
      // list too.
      const SGUIPick sticky = *it;
      relaxed.insert(relaxed.begin(), sticky);
    }
  }
  list.insert(list.end(), relaxed.begin(), relaxed.end());
  m_hoverId = list.empty() ? 0 : list.front().entity->GetId();
  m_picks = std::move(list);
}
