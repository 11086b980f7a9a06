#pragma once
// The filtered picks under the mouse cursor, taken once per frame: a strict
// pass, then a relaxed one in which the entity hovered last frame moves to
// the front, so that a hover does not flicker at a visual's edge.

#include <cstdint>

#include "gui/GUIVisualWorld.h"

class CGdEntity;

class CGUIPickingCache {
 public:
  static constexpr float kStrictFactor = 1.0f;
  static constexpr float kRelaxedFactor = 0.999f;

  CGUIPickingCache() = default;
  virtual ~CGUIPickingCache() = default;

  void Update(const IGUIVisualWorld& world, const SGUIRay& ray, const CGdEntity* localPlayer);
  GUIPickList GetPicks() const { return m_picks; }
  const GUIPickList& Picks() const { return m_picks; }
  uint32_t GetHoverId() const { return m_hoverId; }

 private:
  uint32_t m_hoverId = 0;
  GUIPickList m_picks;
};
