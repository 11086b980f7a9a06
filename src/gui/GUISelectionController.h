#pragma once
// Decides what the player selects: clicks, double clicks, rectangles and the
// hover of the 3D view change the selection manager's slots under fixed
// priority rules, and the marks of the visual world (selection circles,
// health bars, name labels, rally flags, way-point markers) follow. It sends
// no commands.

#include <cstdint>
#include <vector>

#include "gui/GUISelection.h"
#include "gui/GUIVisualWorld.h"

class CGUIEvent;
class CGUIGameControls;
class CGUISelectionManager;
class CUIKeyboardEvent;
class CUIMouseEvent;

using GUIEntityRefList = std::vector<SGdEntityRef>;

class CGUISelectionControllerBase {
 public:
  // Mark kinds of the visual world.
  static constexpr uint32_t kMarkActiveOwn = 3;
  static constexpr uint32_t kMarkInactive = 4;

  CGUISelectionControllerBase(CGUIGameControls* controls, CGUISelectionManager* manager);
  virtual ~CGUISelectionControllerBase() = default;
  CGUISelectionControllerBase(const CGUISelectionControllerBase&) = delete;
  CGUISelectionControllerBase& operator=(const CGUISelectionControllerBase&) = delete;

  virtual void OnKey(const CUIKeyboardEvent* /*e*/, int32_t /*thirdPerson*/) {}
  virtual void OnClick(const CUIMouseEvent* e, int32_t slot);
  virtual void OnDoubleClick(const CUIMouseEvent* e, int32_t slot);
  virtual void OnHover(int32_t slot, int32_t overWidget, int32_t flag, int32_t flag2);
  virtual void OnRectangleDrag(const SGUIScreenRect& rect, int32_t slot);
  virtual void OnRectangleRelease(const SGUIScreenRect& rect, const CUIMouseEvent* e, int32_t slot);
  virtual void OnCutsceneBegin() { SetMarksHidden(1); }
  virtual void OnDialogEnd() { SetMarksHidden(0); }
  virtual void OnDialogBegin() { SetMarksHidden(1); }
  virtual void OnCutsceneEnd() { SetMarksHidden(0); }
  virtual void SetMarksHidden(int32_t hidden);
  virtual void UpdateWaypointMarkers();
  virtual void ClearSelection(int32_t slot) { ClearSlot(slot); }
  virtual void Update();
  virtual uint32_t GetMarkKind(int32_t slot, int32_t kind) const = 0;

  // The handlers' operations.
  void FilterByPriority(GUIEntityRefList& candidates) const;
  void SetSelection(GUIEntityRefList candidates, size_t limit, int32_t slot, int32_t flag, int32_t flag2);
  void ClearSlot(int32_t slot);
  void ToggleEntities(const GUIEntityRefList& refs, int32_t slot);
  void ReplaceSelection(const GUIEntityRefList& refs);
  void AddToActive(const GUIEntityRefList& refs);
  void AddOwnFigures(const GUIEntityRefList& refs);
  // The own figures in view whose unit type matches one of the figures'.
  GUIEntityRefList OwnFiguresOfUnitTypes(const GUIEntityRefList& figures) const;

  void SetMarks(const GUIEntityRefSet& refs, uint32_t kind);
  void SetHealthBars(const GUIEntityRefSet& refs, int32_t on, int32_t flag2);
  void SetNameLabels(const GUIEntityRefSet& refs, int32_t on, int32_t flag2);
  void SetRallyPointMarkers(const GUIEntityRefSet& refs, int32_t on);
  void Unmark(const GUIEntityRefSet& refs, bool rally = true);

  void SetWaypointMarkersWanted(int32_t wanted) { m_waypointMarkersWanted = wanted; }
  int32_t AreMarksHidden() const { return m_marksHidden; }
  const GUIEntityRefSet& GetHealthBarSet() const { return m_healthBarSet; }

 protected:
  CGdEntity* Lookup(const SGdEntityRef& ref) const;
  GUIEntityRefList RefsOf(const GUIPickList& picks) const;
  GUIEntityRefSet Union01() const;

  CGUIGameControls* m_controls;
  CGUISelectionManager* m_manager;
  GUIEntityRefSet m_healthBarSet;
  int32_t m_mouseOverHealthBars = 1;
  int32_t m_waypointMarkersWanted = 1;
  int32_t m_marksHidden = 0;
};

class CGUISelectionControllerDefault : public CGUISelectionControllerBase, public CGUISelectionListener {
 public:
  CGUISelectionControllerDefault(CGUIGameControls* controls, CGUISelectionManager* manager);
  ~CGUISelectionControllerDefault() override;

  void ClearSelection(int32_t slot) override;
  uint32_t GetMarkKind(int32_t slot, int32_t kind) const override;

  void OnFigureDied(CGdFigure* figure, int32_t slot) override;
  void OnOwnerChanged(CGdFigure* figure, int32_t slot, uint32_t oldOwner) override;
  void OnTeamChanged(CGdEntity* entity, int32_t slot) override;
  void OnWorkStarted(CGdFigure* figure, int32_t slot) override;
  void OnEntityRestored(CGdEntity* entity, int32_t slot) override;
};
