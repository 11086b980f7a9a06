#include "gd/entity/GdEntityDistanceSet.h"

#include <cmath>

#include "gd/core/GdServices.h"
#include "gd/entity/GdEntityPositioned.h"
#include "gd/world/GdPathGrid.h"

void CGdEntityDistanceSet::Add(CGdEntityPositioned* entity) {
  const CGeoVector3& p = entity->GetWorldPosition();
  const float dx = m_x - p.x;
  const float dz = m_z - p.z;
  float key = std::sqrt(dx * dx + dz * dz);
  // An entity at no finite distance (a position that is not a number, or
  // beyond the float range) has no place in the order; the path grid would
  // call it pathless, 0, and so the nearest of all.
  if (!std::isfinite(key)) return;
  if (IGdPathGrid* grid = m_byPath ? GetGdPathGrid() : nullptr) {
    key = grid->GetRangePathLength(m_x, m_z, p.x, p.z, 0.0f, 5.0f);
    if (std::isnan(key)) return;
  }
  m_entities.emplace(key, entity);
}

CGdEntityPositioned* CGdEntityDistanceSet::Next() {
  if (!m_started) {
    m_started = true;
    m_next = m_entities.begin();
  }
  if (m_next == m_entities.end()) return nullptr;
  return (m_next++)->second;
}
