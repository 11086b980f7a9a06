#pragma once
// The camera part of every game tool: keys, the screen border, right and
// middle drags and the wheel move, turn and zoom the current camera. The
// game tools derive from it and call its operations after their own.

#include <cstdint>

#include "base/Config.h"
#include "gd/entity/GdFigureListener.h"
#include "gui/GUIMouseTool.h"
#include "gui/GUISelection.h"

class CBaseStreamInput;
class CBaseStreamOutput;
class IGUICamera;

// Key codes the camera reads.
enum EGUICameraKey : int32_t {
  kGUIKeyA = 10,
  kGUIKeyD = 13,
  kGUIKeyE = 14,
  kGUIKeyF = 15,
  kGUIKeyQ = 26,
  kGUIKeyR = 27,
  kGUIKeyS = 28,
  kGUIKeyT = 29,
  kGUIKeyW = 32,
  kGUIKeyEscape = 48,
  kGUIKeySpace = 50,
  kGUIKeySlash = 54,
  kGUIKeyDelete = 57,
  kGUIKeyInsert = 58,
  kGUIKeyHome = 60,
  kGUIKeyEnd = 61,
  kGUIKeyUp = 81,
  kGUIKeyDown = 82,
  kGUIKeyLeft = 83,
  kGUIKeyRight = 84,
  kGUIKeyPageUp = 85,
  kGUIKeyPageDown = 86,
  kGUIKeyApostrophe = 68,
  kGUIKeyLeftBracket = 73,
  kGUIKeyLeftAlt = 78,
};

// The drag state every camera tool shares (only one tool is current).
struct SGUICameraDrag {
  uint32_t borderFlags = 0;  // 1 left, 2 top, 4 right, 8 bottom
  int32_t rotationArmed = 0;
  int32_t panArmed = 0;
  int32_t cameraMoved = 0;
  int32_t scrolling = 0;
  int32_t rotating = 0;
};
SGUICameraDrag& GUICameraDrag();

class CGUIMouseToolScroll : public CGUIMouseTool,
                            public CGdFigureListener,
                            public CGUISelectionListener,
                            public CConfigListener {
 public:
  static constexpr float kDragBudget = 6.0f;
  static constexpr const char* kThirdPersonTag = "CGUIMouseToolScroll::IsoOnMouseWheelHandler()";

  explicit CGUIMouseToolScroll(CGUIGameControls* controls);
  // The first tool destroyed stops listening to a followed avatar.
  ~CGUIMouseToolScroll() override;

  void Update() override;
  int32_t OnKeyDown(const CUIKeyboardEvent* e) override;
  int32_t OnKeyUp(const CUIKeyboardEvent* e) override;
  int32_t OnMouseWheel(const CUIMouseEvent* e) override;
  int32_t OnMouseDown(const CUIMouseEvent* e) override;
  int32_t OnMouseUp(const CUIMouseEvent* e) override;
  int32_t OnMouseMove(const CUIMouseEvent* e) override;
  int32_t OnClick(const CUIMouseEvent* e) override;
  void OnMiniMapClick(const CGUIEventMiniMap* e) override;
  // The next-enemy button pressed with the right button sends the avatar at the enemy.
  void OnDetailViewCommand(const CGUIEvent* e) override;
  void Reset(uint32_t flag) override;
  void StopCameraDrag() override;

  virtual void IsoOnMouseWheel(const CUIMouseEvent* e);
  virtual void IsoOnMouseMove(const CUIMouseEvent* e);
  virtual void OnMouseMoveMode1(const CUIMouseEvent* e);
  // The debug camera, and the out-of-character camera while Left Alt holds
  // the debug-camera flag: the free camera's drags, and the middle button
  // moves it up and down.
  virtual void OnMouseMoveMode2(const CUIMouseEvent* e);

  // ---- third person ----
  // Enters it on the local player's avatar: 1 when it did. Force skips the
  // view test of toggle mode 2.
  int32_t IsoOnMouseWheelHandler(int32_t force);
  void LeaveThirdPerson();
  CGdFigure* GetThirdPersonFigure() const;
  bool IsThirdPersonSteering() const;
  // Space released: the steered avatar attacks at its next step; else the
  // avatar attacks the selected enemy at once.
  void AttackWithAvatar();
  // The step's direction from the held keys (0 ahead, positive to the left);
  // false with none. With the right button (steering) there are eight.
  static bool ThirdPersonAngle(bool steering, float& angle);
  uint32_t GetLastThirdPersonStep() const { return m_lastThirdPersonStep; }
  void OnFigureDestroyed(CGdFigure* figure) override;
  void OnFigureDied(CGdFigure* figure, uint32_t deathKind) override;
  void OnSelectionChanged(int32_t slot) override;

  void StepZoom(uint8_t cameraKind, int32_t delta);
  void SetScrolling(int32_t flag);
  void SetRotating(int32_t flag);
  static int32_t IsScrolling() { return GUICameraDrag().scrolling; }
  static int32_t IsRotating() { return GUICameraDrag().rotating; }
  static int32_t IsCameraMoved() { return GUICameraDrag().cameraMoved; }
  void SetRubberBand(int32_t on) { m_rubberBand = on; }
  uint32_t GetBorderFlags() const { return GUICameraDrag().borderFlags; }

  void SetCamMovementSpeed(float value);
  void SetCamRotationSpeed(float value);
  void SetCamZoomSpeed(float value);
  float GetCamZoomSpeed() const { return m_zoomSpeed; }

  void Save(CBaseStreamOutput& out) const;
  void Load(CBaseStreamInput& in);

  void OnConfigChanged(const std::string& section, const std::string& key, const SConfigValue& value) override;

 protected:
  IGUICamera* Camera() const;
  // No rotation or scroll drag runs, so a tool may name its cursor.
  static bool IsDragFree() { return IsRotating() == 0 && IsScrolling() == 0; }
  // A child widget of the game widget under the cursor names the cursor:
  // "Active_Cursor" when it is clickable, else "Default_Cursor". False when
  // there is none (the tool names its own).
  bool SetCursorOverWidget();
  void BorderScroll(float dt);
  void IsoKeys(float dt);
  void FreeKeys(float dt);
  void DebugKeys(float dt);
  // W, S, A, D and the arrows move the camera in its ground frame.
  void MoveKeys(IGUICamera& camera, float dt);
  // Where the debug camera's keys and drags go: the out-of-character camera
  // while the flag is set and it is shown, else the current camera.
  IGUICamera* DebugCamera() const;
  // The free camera's drag on the camera; false when it did nothing.
  bool FreeDrag(IGUICamera& camera, const CUIMouseEvent* e);
  bool Budget(float dx, float dy);
  void ThirdPersonKeys(float dt);
  void ThirdPersonOnMouseMove(const CUIMouseEvent* e);
  // Space held or released before: true once (the pending mark is cleared).
  bool AttackTest();
  // The avatar alone attacks the first of a selected enemy; false when the
  // game refuses it.
  bool SendAvatarAttack(CGdFigure* avatar);
  uint32_t CurrentStep() const;
  // The avatar becomes the followed one: listeners, camera and controller.
  void Follow(CGdFigure* avatar);

  int32_t m_rubberBand = 0;
  int32_t m_debugCamera = 0;
  float m_movementSpeed = 60.0f;
  float m_rotationSpeed = 4.0f;
  float m_rotation3rdSpeed = 8.0f;
  float m_rotationWasdSpeed = 2.0f;
  float m_zoomSpeed = 1.0f;
  float m_invertY = 1.0f;
  int32_t m_borderScrolling = 1;
  uint32_t m_toggleMode = 0;
  int32_t m_allZoomLevels = 0;
  float m_budgetX = kDragBudget;
  float m_budgetY = kDragBudget;
  uint32_t m_lastThirdPersonStep = 0;
};
