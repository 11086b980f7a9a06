#include "gd/entity/GdEntityDistanceSet.h"

#include <cmath>

#include "gd/core/GdServices.h"
#include "gd/entity/GdEntityPositioned.h"
#include "gd/world/GdPathGrid.h"

void CGdEntityDistanceSet::Add(CGdEntityPositioned* entity) {
  const CGeoVector3& p = entity->GetWorldPosition();
  float key;
  IGdPathGrid* grid = m_byPath ? GetGdPathGrid() : nullptr;
  if (grid) {
    key = grid->GetRangePathLength(m_x, m_z, p.x, p.z, 0.0f, 5.0f);
  } else {
    const float dx = m_x - p.x;
    const float dz = m_z - p.z;
    key = std::sqrt(dx * dx + dz * dz);
  }
  // A distance that is not a number has no place in the order.
  if (std::isnan(key)) return;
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
