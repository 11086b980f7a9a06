#pragma once
// The default mouse tool of a running game: the rubber band and clicks go to
// the selection controller, a right click lets the behaviour hovered this
// frame give its order, way points are collected while Ctrl, Shift or Alt is
// held, and Escape asks for the in-game menu. Its camera work is the scroll
// tool's.

#include <memory>
#include <vector>

#include "gd/core/GdPoint2.h"
#include "gui/GUIMouseToolScroll.h"
#include "gui/GUIVisualWorld.h"
#include "ui/UIEvent.h"

class CGUIMouseBehavior;
class CGUISelectionControllerDefault;
class CUISelectionRectangle;

class CGUIMouseToolSelection : public CGUIMouseToolScroll {
 public:
  static constexpr size_t kMaxWayPoints = 10;
  enum EWayPointMode : int32_t { kNone = 0, kCrusade = 3, kScout = 4, kPatrol = 5 };

  explicit CGUIMouseToolSelection(CGUIGameControls* controls);
  ~CGUIMouseToolSelection() override;

  void Update() override;
  int32_t OnKeyDown(const CUIKeyboardEvent* e) override;
  int32_t OnKeyUp(const CUIKeyboardEvent* e) override;
  int32_t OnKeyRepeat(const CUIKeyboardEvent* e) override;
  int32_t OnMouseDown(const CUIMouseEvent* e) override;
  int32_t OnMouseMove(const CUIMouseEvent* e) override;
  int32_t OnClick(const CUIMouseEvent* e) override;
  int32_t OnDoubleClick(const CUIMouseEvent* e) override;
  void OnBroadcast(void* data) override;
  void OnSelectionEvent(const CGUIEventSelection* e) override;
  void OnDetailViewClick(const CGUIEventDetailView* e) override;
  // The party and group buttons, the building shortcuts and the next-enemy
  // button go to the controller unchanged.
  void OnTopBarEvent(const CGUIEventTopBar* e) override;
  void OnGuiEvent(const CGUIEvent* e) override;
  void OnDetailViewCommand(const CGUIEvent* e) override;
  void Activate() override;

  // Called by the game widget whichever tool is current: a command click on
  // the minimap sends the selection there when the goto behaviour can act.
  void OnMiniMapCommand(const CGUIEventMiniMap* e);
  // The modes of cut-scenes, conversations and the game-over camera: no
  // camera drag, third person or rubber band goes on under them, and the
  // selection's circles, health bars and name labels are hidden until the
  // mode is left.
  void EnterCutsceneMode();
  void EnterDialogMode();
  void LeaveCutsceneMode();
  void LeaveDialogMode();

  void Save(CBaseStreamOutput& out) const;
  void Load(CBaseStreamInput& in);

  CGUISelectionControllerDefault& GetController() const { return *m_controller; }
  const std::vector<SGdPoint2>& GetWayPoints() const { return m_wayPoints; }
  CUISelectionRectangle* GetRubberBand() const { return m_band; }
  SGUIScreenRect GetBandRect() const;

 private:
  void ClearWayPoints();
  void SendWayPoints();
  void FlushAttack();
  void StopForMode();
  // Tab, Space and the next-enemy button pick by direction while the
  // avatar is steered in third person.
  int32_t ThirdPersonFlag() const;

  CUISelectionRectangle* m_band = nullptr;  // a child of the game widget when there is one
  std::unique_ptr<CUISelectionRectangle> m_ownBand;
  CGUIMouseBehavior* m_hovered = nullptr;
  std::vector<std::unique_ptr<CGUIMouseBehavior>> m_behaviors;
  std::unique_ptr<CGUISelectionControllerDefault> m_controller;
  std::vector<SGdPoint2> m_wayPoints;
  int32_t m_wayPointMode = kNone;
  int32_t m_escapePressed = 0;
  // A right click on an attack target waits for the end of the frame's
  // input: when it turns out to be the second click of a double click, the
  // double click's attack (repeat flag 1) takes its place.
  CGUIMouseBehavior* m_attack = nullptr;
  bool m_attackPending = false;
  SUIPoint m_attackPoint;
  uint32_t m_attackModifiers = 0;
};
