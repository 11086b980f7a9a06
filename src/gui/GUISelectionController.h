#pragma once
// Decides what the player selects: clicks, double clicks, rectangles and the
// hover of the 3D view change the selection manager's slots under fixed
// priority rules, and the marks of the visual world (selection circles,
// health bars, name labels, rally flags, way-point markers) follow. It sends
// no commands.

#include <array>
#include <cstdint>
#include <set>
#include <vector>

#include "gui/GUISelection.h"
#include "gui/GUIVisualWorld.h"

class CGUIEvent;
class CGdFigure;
class CGdPlayerBase;
class CGUIGameControls;
class CGUISelectionManager;
class CUIKeyboardEvent;
class CUIMouseEvent;

using GUIEntityRefList = std::vector<SGdEntityRef>;
class CGdObjectResource;

// The deposits of the start's field: the same good, each within 15 m of
// another (breadth first, the start first), with their summed current
// amounts. Deposits of good 2 have no field (empty, total 0).
GUIEntityRefList CollectConnectedDeposits(const CGdObjectResource& start, uint32_t& total);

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
  // A click on figures of the detail view (refs naming nothing dropped):
  // left press alone activates them, with Shift toggles the active part, with
  // Ctrl activates their unit type, with Alt removes them; a plain double
  // click activates their unit type.
  void OnDetailViewClick(const GUIEntityRefList& refs, int32_t mouseKind, uint32_t modifiers);
  void ActivateClicked(const GUIEntityRefList& refs);
  void ActivateUnitType(const GUIEntityRefList& refs);
  void ToggleActive(const GUIEntityRefList& refs);
  void RemoveClicked(const GUIEntityRefList& refs);

  // The own figures in view whose unit type matches one of the figures'.
  GUIEntityRefList OwnFiguresOfUnitTypes(const GUIEntityRefList& figures) const;

  void SetMarks(const GUIEntityRefSet& refs, uint32_t kind);
  void SetHealthBars(const GUIEntityRefSet& refs, int32_t on, int32_t flag2);
  void SetNameLabels(const GUIEntityRefSet& refs, int32_t on, int32_t flag2);
  void SetRallyPointMarkers(const GUIEntityRefSet& refs, int32_t on);
  void Unmark(const GUIEntityRefSet& refs, bool rally = true);

  void SetWaypointMarkersWanted(int32_t wanted) { m_waypointMarkersWanted = wanted; }

 protected:
  CGdEntity* Lookup(const SGdEntityRef& ref) const;
  GUIEntityRefList RefsOf(const GUIPickList& picks) const;
  GUIEntityRefSet Union01() const;
  // Slot 1 to 0 or back (force 0, setKind 1).
  void MoveBetweenSlots(const SGdEntityRef& ref, int32_t from, int32_t to);
  // After a detail-view operation: the change told, the active part marked 3,
  // the inactive part 4.
  void MarkDetailViewParts();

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
  // Remembers own buildings of the shortcut roles put into slot 0.
  void OnEntityAdded(CGdEntity* entity, int32_t slot) override;
  // A slot-0 change to anything but the last enemy alone restarts the cycle.
  void OnSelectionChanged(int32_t slot) override;

  // ---- shortcuts: hot keys and the HUD's selection events ----
  // Group keys 0-9, F1-F8 (avatar, heroes), Tab and Space (next enemy), and
  // the army keys; nothing while paused or without a local player.
  void OnKey(const CUIKeyboardEvent* e, int32_t thirdPerson) override;
  // The top bar's party buttons (0x100000e-0x1000010) and a group button
  // (0x1000011) for group slot `group`.
  void OnPartyEvent(int32_t code, const GUIEntityRefList& refs, int32_t mouseKind, uint32_t modifiers,
                    int32_t group);
  // A selection sent by a HUD list: slots 1 and 2 emptied, slot 0 the list.
  void OnSelectionEvent(const GUIEntityRefList& refs);
  // The army button: left the army on screen, right the whole army.
  void SelectArmy(int32_t mouseKind, uint32_t modifiers);
  void OnNextEnemyButton(int32_t mouseKind, uint32_t modifiers, int32_t thirdPerson);
  // The idle-worker button: the next idle worker nearest the point (x, z).
  void SelectIdleWorker(float x, float z);
  // The building shortcuts (0x1000003-0x100000c, a select and a camera event per role).
  void OnBuildingRoleEvent(int32_t code);

  void StoreGroup(int32_t group);
  void ClearGroup(int32_t group);
  void SelectBuildingOfRole(uint16_t type, bool select, bool camera, const CGdPlayerBase& player);
  void BuildEnemyCandidates(int32_t mode);
  void SelectNextEnemy(int32_t mode);
  void RestartNextEnemy(int32_t mode);
  // The strength rating of mode 0's order.
  static float GetFigureScore(CGdFigure& figure);
  // Mode 1's distance from the avatar along and across the look vector (x, z).
  float GetDirectionalDistance(const CGdEntity& figure, const CGdEntity* avatar, float lookX, float lookZ) const;
  GUIEntityRefList GetOwnMilitaryOnScreen() const;
  GUIEntityRefList GetOwnMilitary() const;
  GUIEntityRefList GetAllGroupMembers() const;

  struct SEnemyCandidate {
    SGdEntityRef ref;
    uint16_t level = 0;
    float score = 0;
  };
  const std::vector<SEnemyCandidate>& GetEnemyCandidates() const { return m_enemyCandidates; }

 private:
  // Slot 0 becomes `refs` (a group or one figure): marks off, slots 1 and 2
  // emptied, the minimap pinged at `ping`.
  void Recall(const GUIEntityRefList& refs, const GUIEntityRefList& ping, bool copyGroup, int32_t group);
  GUIEntityRefList Alive(const GUIEntityRefList& refs) const;
  bool IsOwnMilitary(const CGdEntity& e, uint32_t player) const;
  CGdPlayerBase* GetLocalPlayerData() const;

  std::vector<SEnemyCandidate> m_enemyCandidates;
  uint32_t m_lastEnemy = 0;
  std::set<uint32_t> m_visitedEnemies;
  std::array<uint32_t, 5> m_roleBuildings{};
  float m_frontFactor = 1.0f;
  float m_backFactor = 10.0f;
  float m_sideFactor = 3.0f;
  float m_rankCap = 60.0f;
  float m_tolerance = 3.0f;
  float m_offset = 5.0f;
};
