#pragma once
// Places a building with the selected own workers: every frame the tool
// searches a free site near the ground under the cursor, moves and tints the
// building's ghost and names the cursor; Ctrl with the wheel turns the
// building; a left click sends the build order and hands back to the
// selection tool. The search is the one the computer players use.

#include <cstdint>

#include "base/GeoVector3.h"
#include "gd/entity/GdBuildingSiteSearch.h"
#include "gui/GUIMouseToolScroll.h"

class CGdBuildingFootprint;
class CGdSpatialQuery;

class CGUIMouseToolBuildHouse : public CGUIMouseToolScroll {
 public:
  static constexpr const char* kPlaceSound = "base/sound/07_ui/ui_place_building.wav";
  // Each coordinate below this in magnitude: the null point, no site.
  static constexpr float kNullEpsilon = 1.1920929e-7f;
  // Obstacles are gathered this far around the snapped footprint, so that
  // one query serves every cell of the search.
  static constexpr float kSearchMargin = 4.9f;

  explicit CGUIMouseToolBuildHouse(CGUIGameControls* controls);
  ~CGUIMouseToolBuildHouse() override;

  // A new building starts unturned.
  void SetBuilding(uint16_t building);
  uint16_t GetBuilding() const { return m_building; }
  // Written every frame by the building's bar action: 0 while the building
  // may not be placed (plan, requirements, costs).
  void SetPermitted(int32_t flag) { m_permitted = flag; }
  float GetAngle() const { return m_angle; }
  const SGdSiteMemory& GetLastSite() const { return m_lastSite; }

  // The footprint at the point turned by the angle: inside the world, on
  // explored ground while the fog is shown, and free by the game data's
  // site check against the query's entities. (x, ground height, z), or the
  // null point.
  CGeoVector3 TestSite(const CGeoVector3& point, float angle, uint32_t player, CGdBuildingFootprint& footprint,
                       CGdSpatialQuery& query) const;
  // The site for the building near the ground point (the snapped site on a
  // click, the point itself on a hover while it is free); the null point
  // when no cell within 7 rings is free.
  CGeoVector3 FindSite(uint32_t player, const CGeoVector3& ground, float angle, uint16_t building, bool npc,
                       bool click);
  static bool IsNullPoint(const CGeoVector3& p);

  void Update() override;
  int32_t OnKeyUp(const CUIKeyboardEvent* e) override;
  int32_t OnMouseWheel(const CUIMouseEvent* e) override;
  int32_t OnClick(const CUIMouseEvent* e) override;
  void Activate() override;

 private:
  // Selection slot 0 holds own figures with at least one worker.
  bool HasWorkers() const;
  // Removes the ghost and hands back to the selection tool.
  void Leave();

  uint16_t m_building = 0;
  float m_angle = 0.0f;
  int32_t m_permitted = 1;
  SGdSiteMemory m_lastSite;
};
