#pragma once
// Reduces a pick of the 3D view to what the player can select or act on:
// visuals without an entity, deposits of goods 2 and 3, fogged visuals that
// are not the local player's own figures or buildings (while the fog is
// shown) and entities of no interest go.

#include "gui/GUIVisualWorld.h"

class CGdPlayerBase;

class CGUISelectionFilter {
 public:
  CGUISelectionFilter(const GUIPickList& picks, bool fogDisplayed, const CGdEntity* localPlayer);
  virtual ~CGUISelectionFilter() = default;

  void GetResult(GUIPickList& out) const { out = m_picks; }
  const GUIPickList& Result() const { return m_picks; }
  void Apply();

 private:
  void RemoveEntityless();
  void RemoveDepositsOfGood(uint32_t good);
  void RemoveFogged();
  void RemoveUninteresting();

  GUIPickList m_picks;
  const CGdEntity* m_localPlayer;
  bool m_fogDisplayed;
};
