#pragma once
// The game widget's selection and mouse controls: the picking cache, the
// selection manager, the cursor manager and the selection tool, with the
// picking and camera services the tools, the selection controller and the
// mouse behaviours call. The widget makes one while its controls exist and
// hands it the visual world and its current camera.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gui/GUISelection.h"
#include "gui/GUIVisualWorld.h"
#include "ui/UIRect.h"

class CGdFigure;
class CGUIGameWidget;
class CGUIMouseCursorManager;
class CGUIMouseTool;
class CGUIMouseToolBuildHouse;
class CGUIMouseToolCastSpell;
class CGUIMouseToolCrusade;
class CGUIMouseToolFollow;
class CGUIMouseToolPatrol;
class CGUIMouseToolScout;
class CGUIMouseToolScroll;
class CGUIMouseToolSelection;
class CGUIPickingCache;
class CGUISelectionManager;
class CGUIThirdPersonController;
class CGUITutorialStates;
class CLogCmdSender;
class CLogTypeBase;
class CUIWidget;
class IGUIOrderChecks;

class CGUIGameControls {
 public:
  // Choosing the teleport's target shows this effect on its caster until
  // the selection tool is back.
  static constexpr uint32_t kTeleportSpell = 451;
  static constexpr const char* kTeleportEffect = "addon2/gfx/effects/Effect_Teleport.xml";

  // The widget may be null (tests drive the controls alone).
  CGUIGameControls(CGUIGameWidget* widget, CLogTypeBase* session, bool replay);
  ~CGUIGameControls();
  CGUIGameControls(const CGUIGameControls&) = delete;
  CGUIGameControls& operator=(const CGUIGameControls&) = delete;

  // ---- parts ----
  CGUIGameWidget* GetWidget() const { return m_widget; }
  CLogTypeBase* GetSession() const { return m_session; }
  CLogCmdSender* GetCmdSender() const;
  CGdEntity* GetLocalPlayer() const;
  bool IsReplay() const { return m_replay; }
  bool IsPaused() const;
  // The widget's developers' controls are on.
  bool HasDebugControls() const;
  CGUISelectionManager& GetSelectionManager() const { return *m_selection; }
  CGUIMouseCursorManager& GetCursorManager() const { return *m_cursors; }
  CGUIMouseToolSelection& GetSelectionTool() const { return *m_selectionTool; }
  // Null: the stand-in that picks nothing.
  void SetVisualWorld(IGUIVisualWorld* world);
  IGUIVisualWorld& GetVisualWorld() const { return *m_world; }
  // Null: the game data's own checks.
  void SetOrderChecks(const IGUIOrderChecks* checks);
  const IGUIOrderChecks& GetOrderChecks() const;

  // ---- frame ----
  // The picks under the desktop's cursor, once per frame before the tools.
  void UpdatePicking();
  // The desktop's cursor and buttons; tests without a desktop set their own.
  void SetCursorPosition(float x, float y, uint32_t buttons = 0);
  float GetCursorX() const;
  float GetCursorY() const;
  uint32_t GetMouseButtons() const;
  // The child widget of the game widget under the cursor, if any.
  const CUIWidget* GetWidgetUnderCursor() const;
  // The game view in virtual screen units.
  SUIRect GetViewRect() const;

  // ---- tools ----
  // The tool switches; every switch activates the tool that became current.
  // "Blocks tools" is the replay flag: only the scout tool toggles then.
  CGUIMouseTool* GetCurrentMouseTool() const;
  void ActivateSelectionTool();
  // Each does nothing unless its tool is current; the build tool's ghost
  // goes, the cast tool is left (the patrol tool stays during a replay).
  void LeaveBuildHouseTool();
  void LeaveCastSpellTool();
  void LeaveScoutTool();
  void LeavePatrolTool();
  void LeaveCrusadeTool();
  // The five leaves, build house first.
  void ResetMouseTool();
  void ToggleFollowTool();
  void TogglePatrolTool();
  void ToggleCrusadeTool();
  void ToggleScoutTool();
  // The same building again leaves the tool; otherwise the tool becomes
  // current (the other special tools are not left first) with the
  // building's ghost at the ground under the cursor.
  void ToggleBuildHouseTool(uint16_t building);
  // The same caster and spell again leaves the tool.
  void ToggleCastSpellTool(const SGdEntityRef& caster, uint32_t spell);
  bool IsBuildHouseToolActive() const;
  bool IsCastSpellToolActive() const;
  uint16_t GetBuildHouseBuildingId() const;
  uint32_t GetCastSpellId() const;
  CGUIMouseToolBuildHouse& GetBuildHouseTool() const { return *m_buildHouseTool; }
  CGUIMouseToolCastSpell& GetCastSpellTool() const { return *m_castSpellTool; }
  CGUIMouseToolFollow& GetFollowTool() const { return *m_followTool; }
  CGUIMouseToolCrusade& GetCrusadeTool() const { return *m_crusadeTool; }
  CGUIMouseToolScout& GetScoutTool() const { return *m_scoutTool; }
  // Third person: the avatar followed (on exactly while it is set), the
  // camera tool that listens to it and to the selection, and Space's attack
  // waiting for the next steering step. One per game, whichever tool is
  // current.
  struct SThirdPerson {
    CGdFigure* avatar = nullptr;
    CGUIMouseToolScroll* listener = nullptr;
    int32_t pendingAttack = 0;
  };
  SThirdPerson& GetThirdPerson() { return m_thirdPersonState; }
  // Made on first use over the session's sender and the visual world.
  CGUIThirdPersonController& GetThirdPersonController();
  // Third person is left through the tool that entered it; nothing when off.
  void LeaveThirdPerson();
  // Whether third person is on: while an avatar is followed.
  bool IsThirdPersonActive() const { return m_thirdPersonState.avatar != nullptr; }
  // The widget's selection event (code 0x1000013) for the entity; handled at
  // once by the current tool without a widget.
  void PostSelectEntity(const SGdEntityRef& ref);

  // ---- camera ----
  // The visual world's current camera (null without one).
  IGUICamera* GetCurrentCamera() const { return m_world->GetCamera(); }
  // The position of the positioned entity nearest to the list's mean (x, z);
  // the zero point when there is none.
  CGeoVector3 GetEntitiesCenter(const std::vector<SGdEntityRef>& refs) const;
  void JumpCameraToEntities(const std::vector<SGdEntityRef>& refs);
  void JumpCameraToEntity(const SGdEntityRef& ref, uint32_t force);
  // A minimap click: the camera goes to the point unless it is frozen.
  void MoveCameraToPoint(const CGeoVector3& point);
  // The tutorial's freezes of the iso camera's position and zoom (its
  // states are set).
  bool IsIsoPositionFrozen() const;
  bool IsIsoZoomFrozen() const;
  // The position freeze while the iso camera is current: jumps that are not
  // forced, minimap points and the script's still camera leave it alone.
  bool IsCameraFrozen() const;
  // The tutorial states the freezes read: the widget's; without a widget
  // these (null: nothing is frozen).
  void SetTutorialStates(const CGUITutorialStates* states) { m_tutorialStates = states; }

  // ---- picking (each list reduced by the selection filter) ----
  SGUIRay GetPickRay(float x, float y) const { return m_world->GetScreenRay(x, y); }
  bool PickTerrain(float x, float y, CGeoVector3& point) const;
  GUIPickList PickEntitiesOnRay(const SGUIRay& ray) const;
  GUIPickList PickEntitiesAt(float x, float y) const { return PickEntitiesOnRay(GetPickRay(x, y)); }
  GUIPickList PickEntitiesInRect(const SGUIScreenRect& rect) const;
  GUIPickList PickEntitiesInView() const;
  // The entities within the sphere, on screen or off it, filtered as every pick.
  GUIPickList PickEntitiesInShape(const SGUISphere& sphere) const;
  // The same around the current camera's look-at point; nothing without a camera.
  GUIPickList PickEntitiesAroundCamera(float radius) const;
  const GUIPickList& GetPickedEntities() const;

  // ---- interface effects ----
  void PlayUISound(const std::string& file);
  // An alert on the minimap at the entities' centre.
  void PingEntitiesOnMiniMap(const std::vector<SGdEntityRef>& refs);
  // Escape's in-game menu: the widget opens it (counted, also without one).
  void RequestIngameMenu();
  // Puts back an item the local player carries on the mouse; false when
  // there is none (or no dialog manager).
  bool DropMouseItem();
  bool HasMouseItem() const;
  uint32_t GetMenuRequests() const { return m_menuRequests; }

  // A hold order for the selection of the slot (the active one, a control
  // group ...): own living figures, dead heroes, the avatar and pets hold,
  // never during a replay; a slot that names no selection holds nothing.
  bool SendGroupHold(uint32_t slot);

 private:
  GUIPickList Filtered(const GUIPickList& picks) const;
  void MakeCurrent(CGUIMouseTool* tool);
  // The tool becomes current and is activated.
  void Enter(CGUIMouseTool* tool);

  CGUIGameWidget* m_widget;
  CLogTypeBase* m_session;
  bool m_replay;
  CGUINullVisualWorld m_nullWorld;
  IGUIVisualWorld* m_world = &m_nullWorld;
  std::unique_ptr<IGUIOrderChecks> m_gdChecks;
  const IGUIOrderChecks* m_checks = nullptr;
  const CGUITutorialStates* m_tutorialStates = nullptr;  // without a widget
  std::unique_ptr<CGUIPickingCache> m_picking;
  std::unique_ptr<CGUISelectionManager> m_selection;
  std::unique_ptr<CGUIMouseCursorManager> m_cursors;
  std::unique_ptr<CGUIMouseToolSelection> m_selectionTool;
  std::unique_ptr<CGUIMouseToolBuildHouse> m_buildHouseTool;
  std::unique_ptr<CGUIMouseToolCastSpell> m_castSpellTool;
  std::unique_ptr<CGUIMouseToolFollow> m_followTool;
  std::unique_ptr<CGUIMouseToolCrusade> m_crusadeTool;
  std::unique_ptr<CGUIMouseToolScout> m_scoutTool;
  std::unique_ptr<CGUIMouseToolPatrol> m_patrolTool;
  CGUIMouseTool* m_currentTool = nullptr;  // without a widget
  SThirdPerson m_thirdPersonState;
  std::unique_ptr<CGUIThirdPersonController> m_thirdPersonController;
  uint32_t m_menuRequests = 0;
  bool m_ownCursor = false;
  float m_cursorX = 0.0f;
  float m_cursorY = 0.0f;
  uint32_t m_buttons = 0;
};
