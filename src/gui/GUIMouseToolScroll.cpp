/*
 * Runs the game camera from mouse and keyboard and carries the third-person mode for the tools
 * derived from it. Mouse events arm, measure and end a drag, while Update handles held keys and
 * border scrolling with the frame's time; both choose their handler by the kind of the current
 * camera. The followed avatar is kept in the game controls, not in the tool, so it outlasts a
 * change of tool. Follow and LeaveThirdPerson set up and take down that mode, and its listeners,
 * focus and controller have to change together.
 */
#include "gui/GUIMouseToolScroll.h"

#include <algorithm>
#include <cmath>

#include "base/BaseStream.h"
#include "base/BaseTimer.h"
#include "gd/GdMain.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdPlayerBase.h"
#include "gui/GUIEvents.h"
#include "gui/GUIGameControls.h"
#include "gui/GUIOrderChecks.h"
#include "gui/GUISelectionManager.h"
#include "gui/GUIThirdPersonController.h"
#include "log/LogCmdSender.h"
#include "log/LogGroups.h"
#include "log/LogTrigger.h"
#include "log/LogTypeBase.h"
#include "ui/UIDisplayServices.h"
#include "ui/UIEvent.h"
#include "ui/UIPressedKeys.h"
#include "ui/UIWidget.h"

namespace {
constexpr uint8_t kCameraIso = 0;
constexpr uint8_t kCameraFree = 1;
constexpr uint8_t kCameraDebug = 2;
constexpr uint8_t kCameraThirdPerson = 4;
// At a rotation speed of 4, a mouse movement of 100 gives 100 * 4 * -0.000625 = -0.25 for Rotate.
constexpr float kRotateFactor = -0.000625f;
// At a movement speed of 60 this comes to 0.05 per unit of mouse travel, so a movement of 100 pans
// by 5.
constexpr float kPanFactor = 0.0025f / 3.0f;
constexpr float kHomeDistance = 45.0f;
constexpr float kFreeZoomStep = 15.0f;
constexpr float kDebugLiftFactor = 0.2f;
constexpr float kPi = 3.14159265f;
// The values of toggle_perspective_mode. With 0 a middle click and Insert both switch between iso
// and third person, with 1 only Insert does, and with 2 only the wheel at the end of the zoom
// range.
constexpr uint32_t kToggleMiddleClick = 0;
constexpr uint32_t kToggleInsert = 1;
constexpr uint32_t kToggleWheel = 2;
constexpr int32_t kEnemyFigureKind = 7;
// Page Up and Page Down step one zoom level: the step once came from a
// setting that inverts the vertical mouse, which could stall or reverse it.
constexpr int32_t kPageZoomStep = 1;

bool Held(int32_t a, int32_t b) { return IsUIKeyPressed(a) || IsUIKeyPressed(b); }
// Without a timer the time is 0, so everything scaled by it stands still.
float FrameTime() { return CBaseTimer::Instance() != nullptr ? CBaseTimer::Instance()->GetFrameTime() : 0.0f; }
}  // namespace

// One state for all tools: a drag begun under one tool can go on and be ended under the next.
SGUICameraDrag& GUICameraDrag() {
  static SGUICameraDrag drag;
  return drag;
}

CGUIMouseToolScroll::CGUIMouseToolScroll(CGUIGameControls* controls) : CGUIMouseTool(controls) {
  if (CConfig* c = CConfig::Instance()) {
    m_movementSpeed = c->GetFloat("gui", "CamMovementSpeed", 60.0f);
    m_rotationSpeed = c->GetFloat("gui", "CamRotationSpeed", 4.0f);
    m_rotation3rdSpeed = c->GetFloat("gui", "CamRotation3rdPersonSpeed", 8.0f);
    m_rotationWasdSpeed = c->GetFloat("gui", "CamRotationWASDSpeed", 2.0f);
    m_zoomSpeed = c->GetFloat("gui", "CamZoomSpeed", 1.0f);
    // A factor, not a flag: 1 leaves the vertical mouse as it is and -1 turns it round. Only the
    // third-person drag uses it.
    m_invertY = c->GetFloat("gui", "Cam3rdInvertY", 1.0f);
    m_borderScrolling = c->GetInt("gui", "BorderScrolling", 1);
    m_toggleMode = c->GetUInt("gui", "toggle_perspective_mode", 0);
    m_allZoomLevels = c->GetInt("gui", "zoom_level_count_max", 0) != 0 ? 1 : 0;
  }
}

// Third person may have been started through another tool, so the stored listener is removed
// rather than this one. The game controls must outlive the tool.
CGUIMouseToolScroll::~CGUIMouseToolScroll() {
  CGUIGameControls::SThirdPerson& tp = m_controls->GetThirdPerson();
  if (tp.avatar == nullptr) return;
  tp.avatar->RemoveListener(tp.listener);
  m_controls->GetSelectionManager().RemoveListener(tp.listener);
  tp.avatar = nullptr;
  tp.listener = nullptr;
}

IGUICamera* CGUIMouseToolScroll::Camera() const { return m_controls->GetCurrentCamera(); }

// True means that a widget lies under the cursor and its cursor is already set; derived tools then
// leave their own cursor out.
bool CGUIMouseToolScroll::SetCursorOverWidget() {
  const CUIWidget* widget = m_controls->GetWidgetUnderCursor();
  if (widget == nullptr) return false;
  SetCursor(widget->IsClickable() ? "Active_Cursor" : "Default_Cursor");
  return true;
}

// Only a start changes the cursor. After the end the tool's own Update chooses the next one.
void CGUIMouseToolScroll::SetScrolling(int32_t flag) {
  GUICameraDrag().scrolling = flag;
  if (flag != 0) SetCursor("Scroll_Cursor");
}

void CGUIMouseToolScroll::SetRotating(int32_t flag) {
  GUICameraDrag().rotating = flag;
  if (flag != 0) SetCursor("Rotate_Cursor");
}

// ---- input ------------------------------------------------------------------------

int32_t CGUIMouseToolScroll::OnMouseDown(const CUIMouseEvent* e) {
  // The button state must match exactly, so a right or middle press while another button is held
  // arms nothing.
  const bool right = e->GetKind() == kUIEventRightDown && e->GetButtons() == kUIButtonRight;
  const bool middle = e->GetKind() == kUIEventMiddleDown && e->GetButtons() == kUIButtonMiddle;
  if (right || middle) {
    // The system cursor stays where the drag began while the camera turns or pans.
    if (IUIDisplayServices* display = UIGetDisplayServices()) {
      int32_t width = 0;
      int32_t height = 0;
      display->GetResolution(width, height);
      // Events use a 1024 by 768 interface, the clip uses pixels: at 1920 by 1080 the point (512,
      // 384) becomes (960, 540).
      display->ClipCursor(static_cast<int32_t>(e->GetX() * static_cast<float>(width) / 1024.0f),
                          static_cast<int32_t>(e->GetY() * static_cast<float>(height) / 768.0f), 1, 1, false);
    }
    SGUICameraDrag& d = GUICameraDrag();
    d.rotationArmed = 1;
    d.panArmed = 1;
    // Every press starts with a full budget, so travel from an earlier drag does not count towards
    // this one.
    m_budgetX = kDragBudget;
    m_budgetY = kDragBudget;
  }
  return 1;
}

// Either button's release ends the whole drag, whichever button began it.
int32_t CGUIMouseToolScroll::OnMouseUp(const CUIMouseEvent* e) {
  if (e->GetKind() == kUIEventRightUp || e->GetKind() == kUIEventMiddleUp) {
    StopCameraDrag();
    SetScrolling(0);
    SetRotating(0);
  }
  return 1;
}

void CGUIMouseToolScroll::StopCameraDrag() {
  if (IUIDisplayServices* display = UIGetDisplayServices()) display->ClipCursor(0, 0, 0, 0, true);
  SGUICameraDrag& d = GUICameraDrag();
  d.rotationArmed = 0;
  // The mark that the drag moved the camera is lost here, so a click handler that depends on it
  // has to ask earlier.
  d.cameraMoved = 0;
  d.panArmed = 0;
}

// Only rotationArmed falls: panArmed stays set, so an iso drag with the middle button goes on as a
// pan.
int32_t CGUIMouseToolScroll::OnKeyDown(const CUIKeyboardEvent* e) {
  // Any key ends the chance to turn with the drag in progress.
  GUICameraDrag().rotationArmed = 0;
  if (e->GetKey() == kGUIKeyLeftAlt && m_controls->HasDebugControls() &&
      m_controls->GetVisualWorld().GetOutOfCharacterCamera() != nullptr) {
    m_debugCamera = 1;
  }
  return CGUIMouseTool::OnKeyDown(e);
}

int32_t CGUIMouseToolScroll::OnKeyUp(const CUIKeyboardEvent* e) {
  if (m_controls->HasDebugControls()) {
    if (e->GetKey() == kGUIKeyLeftAlt) m_debugCamera = 0;
    if (e->GetKey() == kGUIKeySlash) {
      IGUIVisualWorld& world = m_controls->GetVisualWorld();
      world.SetOutOfCharacterCameraShown(world.GetOutOfCharacterCamera() == nullptr);
    }
  }
  IGUICamera* camera = Camera();
  if (camera != nullptr) {
    // The key being released is still in the set.
    const uint8_t kind = camera->GetKind();
    // The zoom freeze holds the iso camera only; third person still zooms.
    const bool zooms = kind == kCameraThirdPerson || (kind == kCameraIso && !m_controls->IsIsoZoomFrozen());
    if (zooms && IsUIKeyPressed(kGUIKeyPageUp)) {
      StepZoom(kind, kPageZoomStep);
    } else if (zooms && IsUIKeyPressed(kGUIKeyPageDown)) {
      StepZoom(kind, -kPageZoomStep);
    }
    if (e->GetKey() == kGUIKeyInsert && (m_toggleMode == kToggleMiddleClick || m_toggleMode == kToggleInsert)) {
      if (kind == kCameraThirdPerson) {
        LeaveThirdPerson();
      } else if (kind == kCameraIso && !m_controls->IsIsoZoomFrozen()) {
        IsoOnMouseWheelHandler(1);
      }
    }
  }
  if (e->GetKey() == kGUIKeySpace) AttackWithAvatar();
  return CGUIMouseTool::OnKeyUp(e);
}

// Keeps the small shake of a click from becoming a drag. Movement is taken off each axis until one
// falls below 0, and from then on every move passes. Were kDragBudget 4, horizontal moves of 3 and
// 2 would leave 1 and then -1, so the second would be the first to move the camera.
bool CGUIMouseToolScroll::Budget(float dx, float dy) {
  m_budgetX -= std::fabs(dx);
  m_budgetY -= std::fabs(dy);
  return m_budgetX < 0.0f || m_budgetY < 0.0f;
}

int32_t CGUIMouseToolScroll::OnMouseMove(const CUIMouseEvent* e) {
  IGUICamera* camera = Camera();
  // Tested before the camera's kind, so the debug camera takes the mouse whatever the current
  // camera is, even when there is none.
  if (m_debugCamera != 0) {
    OnMouseMoveMode2(e);
  } else if (camera == nullptr) {
    return 1;
  } else if (camera->GetKind() == kCameraIso) {
    IsoOnMouseMove(e);
  } else if (camera->GetKind() == kCameraFree) {
    OnMouseMoveMode1(e);
  } else if (camera->GetKind() == kCameraDebug) {
    OnMouseMoveMode2(e);
  } else if (camera->GetKind() == kCameraThirdPerson) {
    ThirdPersonOnMouseMove(e);
  }
  return 1;
}

void CGUIMouseToolScroll::ThirdPersonOnMouseMove(const CUIMouseEvent* e) {
  const float dx = e->GetDX();
  const float dy = e->GetDY() * m_invertY;
  if (dx == 0.0f && dy == 0.0f) return;
  if (!Budget(dx, dy)) return;
  // Turning needs the right button without the left. The vertical movement goes into the first
  // rotation component and the horizontal into the second.
  if ((e->GetButtons() & kUIButtonRight) == 0 || (e->GetButtons() & kUIButtonLeft) != 0) return;
  Camera()->Rotate(CGeoVector3{dy * m_rotation3rdSpeed * kRotateFactor, dx * m_rotation3rdSpeed * kRotateFactor, 0.0f});
  GUICameraDrag().cameraMoved = 1;
  SetRotating(1);
}

void CGUIMouseToolScroll::IsoOnMouseMove(const CUIMouseEvent* e) {
  const float dx = e->GetDX();
  const float dy = e->GetDY();
  // The position freeze holds turning as well as panning.
  if ((dx == 0.0f && dy == 0.0f) || m_controls->IsIsoPositionFrozen()) return;
  SGUICameraDrag& d = GUICameraDrag();
  IGUICamera* camera = Camera();
  // The middle button turns, and so does left added to right; right alone pans. Once a key press
  // has cleared rotationArmed, these combinations pan too.
  if ((e->GetButtons() & (kUIButtonLeft | kUIButtonMiddle)) != 0 && d.rotationArmed != 0) {
    if (!Budget(dx, dy)) return;
    camera->SetUserMoved(true);
    camera->Rotate(CGeoVector3{0.0f, dx * m_rotationSpeed * kRotateFactor, 0.0f});
    d.cameraMoved = 1;
    SetRotating(1);
  } else if (d.panArmed != 0) {
    if (!Budget(dx, dy)) return;
    // Screen y grows downwards, hence the minus: a drag up the screen gives a positive forward
    // pan.
    camera->Pan(dx * m_movementSpeed * kPanFactor, 0.0f, -dy * m_movementSpeed * kPanFactor);
    d.cameraMoved = 1;
    SetScrolling(1);
  }
}

// Tells whether a button moved the camera, so that the callers can note it in the shared drag
// state. There is no budget here: the first movement already counts. The rotation signs are the
// reverse of the iso drag's.
bool CGUIMouseToolScroll::FreeDrag(IGUICamera& camera, const CUIMouseEvent* e) {
  const float dx = e->GetDX();
  const float dy = e->GetDY();
  if ((e->GetButtons() & kUIButtonLeft) != 0 && GUICameraDrag().rotationArmed != 0) {
    camera.Rotate(CGeoVector3{dy * m_rotationSpeed * -kRotateFactor, dx * m_rotationSpeed * -kRotateFactor, 0.0f});
  } else if ((e->GetButtons() & kUIButtonRight) != 0) {
    camera.Pan(dx * m_movementSpeed * kPanFactor, 0.0f, -dy * m_movementSpeed * kPanFactor);
  } else {
    return false;
  }
  return true;
}

void CGUIMouseToolScroll::OnMouseMoveMode1(const CUIMouseEvent* e) {
  IGUICamera* camera = Camera();
  if ((e->GetDX() == 0.0f && e->GetDY() == 0.0f) || camera == nullptr) return;
  if (FreeDrag(*camera, e)) GUICameraDrag().cameraMoved = 1;
}

void CGUIMouseToolScroll::OnMouseMoveMode2(const CUIMouseEvent* e) {
  IGUICamera* camera = DebugCamera();
  if ((e->GetDX() == 0.0f && e->GetDY() == 0.0f) || camera == nullptr) return;
  bool moved = FreeDrag(*camera, e);
  // Comes on top of FreeDrag, so the middle button can raise or lower the camera while another
  // button turns or pans it.
  if ((e->GetButtons() & kUIButtonMiddle) != 0) {
    camera->Pan(0.0f, -e->GetDY() * m_movementSpeed * kPanFactor, 0.0f);
    moved = true;
  }
  if (moved) GUICameraDrag().cameraMoved = 1;
}

// Falls back to the current camera when the out-of-character one is not there. The result can be
// null, which the callers test.
IGUICamera* CGUIMouseToolScroll::DebugCamera() const {
  if (m_debugCamera != 0) {
    if (IGUICamera* outOfCharacter = m_controls->GetVisualWorld().GetOutOfCharacterCamera()) return outOfCharacter;
  }
  return Camera();
}

int32_t CGUIMouseToolScroll::OnMouseWheel(const CUIMouseEvent* e) {
  IGUICamera* camera = Camera();
  if (camera != nullptr && camera->GetKind() == kCameraIso) {
    IsoOnMouseWheel(e);
  } else if (camera != nullptr && camera->GetKind() == kCameraThirdPerson) {
    StepZoom(kCameraThirdPerson, e->GetWheel());
  }
  return 1;
}

void CGUIMouseToolScroll::IsoOnMouseWheel(const CUIMouseEvent* e) {
  if (!m_controls->IsIsoZoomFrozen()) StepZoom(kCameraIso, e->GetWheel());
}

int32_t CGUIMouseToolScroll::OnClick(const CUIMouseEvent* e) {
  IGUICamera* camera = Camera();
  // A middle drag that turned the camera must not also switch the perspective on its release.
  if (camera == nullptr || e->GetKind() != kUIEventMiddleUp || IsRotating() != 0 ||
      m_toggleMode != kToggleMiddleClick)
    return 1;
  if (camera->GetKind() == kCameraIso && !m_controls->IsIsoZoomFrozen()) {
    IsoOnMouseWheelHandler(0);
  } else if (camera->GetKind() == kCameraThirdPerson) {
    LeaveThirdPerson();
  }
  return 1;
}

// The iso camera has levels 0-8 (the wheel's three are 0, 4 and 8), the
// third-person camera 0-7 (0, 3 and 7); the wheel at the end nearest the
// avatar enters or leaves third person in toggle mode 2.
void CGUIMouseToolScroll::StepZoom(uint8_t cameraKind, int32_t delta) {
  // A positive delta lowers the level. With three steps the iso camera goes 8, 4, 0 on positive
  // deltas, and one more enters third person in toggle mode 2. There a delta of -1 goes from 3 to
  // 7, and another one leaves again.
  if (cameraKind != kCameraIso && cameraKind != kCameraThirdPerson) return;
  IGUICamera* camera = Camera();
  if (camera == nullptr || camera->GetKind() != cameraKind) return;
  const int32_t level = camera->GetZoomLevel();
  // A negative level gives no step to start from, so the zoom is left alone.
  if (level < 0) return;
  const bool iso = cameraKind == kCameraIso;
  const int32_t last = iso ? 8 : 7;
  const int32_t middle = iso ? 4 : 3;
  if (iso && delta > 0 && level == 0) {
    if (m_toggleMode == kToggleWheel) IsoOnMouseWheelHandler(0);
    return;
  }
  if (!iso && delta < 0 && level == 7) {
    if (m_toggleMode == kToggleWheel) LeaveThirdPerson();
    return;
  }
  int32_t next = level;
  // Only here does the size of the delta count: level 5 with a delta of 2 gives 3. The three-step
  // zoom looks at its sign alone.
  if (m_allZoomLevels != 0) {
    next = std::clamp(level - delta, 0, 7);
  } else if (level <= middle) {
    next = delta > 0 ? 0 : (level == middle ? last : middle);
  } else if (level <= last) {
    next = delta <= 0 ? last : middle;
  }
  camera->SetZoomStep(static_cast<int8_t>(next));
}

// A jump on the minimap leaves third person for the iso camera's home view.
void CGUIMouseToolScroll::OnMiniMapClick(const CGUIEventMiniMap* e) {
  IGUICamera* camera = Camera();
  if (e == nullptr || e->GetKind() != kGUIEventMiniMapClick || camera == nullptr ||
      camera->GetKind() != kCameraThirdPerson)
    return;
  LeaveThirdPerson();
  // The camera is fetched again because LeaveThirdPerson has switched the mode; the pointer from
  // above belongs to the third-person camera.
  if (IGUICamera* iso = Camera(); iso != nullptr && iso->GetKind() == kCameraIso) {
    iso->SetUserMoved(false);
    iso->SetDistance(kHomeDistance);
  }
}

void CGUIMouseToolScroll::Reset(uint32_t flag) {
  if (flag == 0) return;
  // Leaving comes first, so that the zoom step goes to the camera that is current afterwards.
  LeaveThirdPerson();
  if (IGUICamera* camera = Camera()) camera->SetZoomStep(7);
}

// ---- third person ----------------------------------------------------------------------

uint32_t CGUIMouseToolScroll::CurrentStep() const {
  // The result is 0 without a session or trigger, and ThirdPersonKeys then sends no steering step.
  const CLogTypeBase* session = m_controls->GetSession();
  const CLogTriggerBase* trigger = session ? session->GetTrigger() : nullptr;
  return trigger ? trigger->GetStep() : 0;
}

CGdFigure* CGUIMouseToolScroll::GetThirdPersonFigure() const { return m_controls->GetThirdPerson().avatar; }

bool CGUIMouseToolScroll::IsThirdPersonSteering() const {
  return m_controls->GetThirdPersonController().IsSteering();
}

// Enters third person for the wheel, the middle click and Insert alike, and returns 1 only when it
// did. It refuses during a replay, while an avatar is already followed and when the local player
// has no avatar figure.
int32_t CGUIMouseToolScroll::IsoOnMouseWheelHandler(int32_t force) {
  CGUIGameControls::SThirdPerson& tp = m_controls->GetThirdPerson();
  // An attack left over from an earlier stay in third person must not fire on entering.
  tp.pendingAttack = 0;
  if (m_controls->IsReplay() || tp.avatar != nullptr) return 0;
  const auto* player = dynamic_cast<const CGdPlayerBase*>(m_controls->GetLocalPlayer());
  const CGdIdAdministration* registry = GetGdIdAdministration();
  if (player == nullptr || registry == nullptr) return 0;
  auto* avatar = dynamic_cast<CGdFigure*>(registry->GetEntity(player->GetAvatarFigure()));
  if (avatar == nullptr) return 0;
  IGUIVisualWorld& world = m_controls->GetVisualWorld();
  if (m_toggleMode == kToggleWheel && force == 0) {
    // Only an avatar the iso camera sees: inside its view and not behind the terrain.
    const GUIPickList inView = world.CollectVisualsInFrustum();
    const bool seen = std::any_of(inView.begin(), inView.end(), [&](const SGUIPick& p) { return p.entity == avatar; });
    if (!seen) return 0;
    if (IGUICamera* camera = Camera()) {
      const CGeoVector3 eye = camera->GetPosition();
      const CGeoVector3 to = avatar->GetPosition() - eye;
      const float distance = to.Length();
      CGeoVector3 ground;
      // The ground hides the avatar only when it is hit more than 0.5 before it. At a distance of
      // 20 a hit at 12 refuses the switch, while one at 19.7, close to where the avatar stands,
      // does not. The test for a distance above 0 keeps the division valid.
      if (distance > 0.0f && world.IntersectTerrain(SGUIRay{eye, to * (1.0f / distance)}, ground) &&
          (ground - eye).Length() < distance - 0.5f)
        return 0;
    }
  }
  // An existing selection is kept; only an empty one is filled with the avatar, the same rule as
  // in OnSelectionChanged.
  if (m_controls->GetSelectionManager().GetSelection(kGUISlotActive)->GetCount() == 0) {
    m_controls->PostSelectEntity(avatar->GetRef());
  }
  if (CLogCmdSender* sender = m_controls->GetCmdSender()) sender->SendCmdEnterThirdPerson();
  // Follow sets the focus before the camera mode changes, so the new mode already has a figure to
  // follow.
  Follow(avatar);
  world.SetCameraMode(IGUIVisualWorld::kCameraThirdPerson);
  return 1;
}

// Does nothing without a followed avatar, so callers need not check first.
void CGUIMouseToolScroll::LeaveThirdPerson() {
  CGUIGameControls::SThirdPerson& tp = m_controls->GetThirdPerson();
  if (tp.avatar == nullptr) return;
  tp.avatar->RemoveListener(static_cast<CGdFigureListener*>(tp.listener));
  m_controls->GetSelectionManager().RemoveListener(tp.listener);
  // Cleared before the command, the camera and the controller are touched, so a nested call during
  // the rest returns at once.
  tp.avatar = nullptr;
  tp.listener = nullptr;
  const auto* player = dynamic_cast<const CGdPlayerBase*>(m_controls->GetLocalPlayer());
  if (player != nullptr && player->GetState() == 1) {
    if (CLogCmdSender* sender = m_controls->GetCmdSender()) sender->SendCmdLeaveThirdPerson();
  }
  IGUIVisualWorld& world = m_controls->GetVisualWorld();
  world.SetCameraMode(IGUIVisualWorld::kCameraIso);
  world.SetThirdPersonFocus(nullptr);
  m_controls->GetThirdPersonController().Release();
}

void CGUIMouseToolScroll::OnFigureDestroyed(CGdFigure* figure) {
  if (figure == m_controls->GetThirdPerson().avatar) LeaveThirdPerson();
}

// Death already ends third person, without waiting for the figure to be destroyed.
void CGUIMouseToolScroll::OnFigureDied(CGdFigure* figure, uint32_t /*deathKind*/) {
  if (figure == m_controls->GetThirdPerson().avatar) LeaveThirdPerson();
}

void CGUIMouseToolScroll::OnSelectionChanged(int32_t slot) {
  CGdFigure* avatar = m_controls->GetThirdPerson().avatar;
  // Only the active slot matters, and only when it has become empty: selecting something else is
  // left as it is.
  if (slot != kGUISlotActive || avatar == nullptr) return;
  // Third person keeps the avatar selected.
  if (m_controls->GetSelectionManager().GetSelection(kGUISlotActive)->GetCount() == 0) {
    m_controls->PostSelectEntity(avatar->GetRef());
  }
}

// Uses up the request as well as testing it, so it is to be called once per steering step. Held
// Space answers true each time, while a stored request answers true once.
bool CGUIMouseToolScroll::AttackTest() {
  CGUIGameControls::SThirdPerson& tp = m_controls->GetThirdPerson();
  if (!IsUIKeyPressed(kGUIKeySpace) && tp.pendingAttack == 0) return false;
  tp.pendingAttack = 0;
  return true;
}

bool CGUIMouseToolScroll::SendAvatarAttack(CGdFigure* avatar) {
  const CGUISelection& selection = *m_controls->GetSelectionManager().GetSelection(kGUISlotActive);
  // The count is tested here because the first entity is taken from the selection below, which
  // must not be empty.
  if (avatar == nullptr || selection.GetKind() != kEnemyFigureKind || selection.GetCount() == 0) return false;
  CGdTarget target;
  target.ref = *selection.GetEntities().begin();
  const std::vector<uint32_t> ids{avatar->GetId()};
  // The check comes before the groups are reset, so a refused attack leaves them as they were.
  if (m_controls->GetOrderChecks().CheckCmdGroupAttack(ids, target) == 0) return false;
  CLogCmdSender* sender = m_controls->GetCmdSender();
  CLogGroups* groups = m_controls->GetSession() ? m_controls->GetSession()->GetGroups() : nullptr;
  if (sender == nullptr || groups == nullptr) return false;
  // The order goes to a group, so one is built that holds the avatar alone, whatever else is
  // selected. True is returned only when the command was sent.
  groups->Reset();
  sender->SendCmdGroupAttack(groups->SetGroupEntities(ids), target, 1);
  return true;
}

void CGUIMouseToolScroll::OnDetailViewCommand(const CGUIEvent* e) {
  // The cast gives null for other events, which are then ignored.
  const auto* view = dynamic_cast<const CGUIEventDetailView*>(e);
  if (view != nullptr && view->GetMouseKind() == kUIEventRightDown) AttackWithAvatar();
}

// While the third-person controller has a figure the attack is only noted, and ThirdPersonKeys
// sends it with the next simulation step, so a short tap between two steps is not lost. Otherwise
// the avatar gets the order at once, and the sound plays only if it was sent.
void CGUIMouseToolScroll::AttackWithAvatar() {
  if (m_controls->GetThirdPersonController().GetFigure() != nullptr) {
    m_controls->GetThirdPerson().pendingAttack = 1;
    return;
  }
  const auto* player = dynamic_cast<const CGdPlayerBase*>(m_controls->GetLocalPlayer());
  const CGdIdAdministration* registry = GetGdIdAdministration();
  if (player == nullptr || registry == nullptr) return;
  auto* avatar = dynamic_cast<CGdFigure*>(registry->GetEntity(player->GetAvatarFigure()));
  if (SendAvatarAttack(avatar)) m_controls->PlayUISound("base/sound/07_ui/ui_attack_avatar.wav");
}

// Gives the direction of movement relative to straight ahead, with left positive and right
// negative. False means that no movement key applies, and angle then stays untouched.
bool CGUIMouseToolScroll::ThirdPersonAngle(bool steering, float& angle) {
  const bool forward = Held(kGUIKeyW, kGUIKeyUp);
  const bool back = Held(kGUIKeyS, kGUIKeyDown);
  const bool left = Held(kGUIKeyA, kGUIKeyLeft);
  const bool right = Held(kGUIKeyD, kGUIKeyRight);
  // Without steering the side keys give no direction, because ThirdPersonKeys turns the camera
  // with them.
  if (!steering) {
    if (forward) angle = 0.0f;
    else if (back) angle = kPi;
    return forward || back;
  }
  // Pairs are tested before single keys, or a diagonal would never be found. W with D gives -45
  // degrees; S with D gives 225 degrees, the same direction as -135. Of opposite keys, forward
  // wins over back and left over right.
  if (forward && left) angle = kPi / 4.0f;
  else if (forward && right) angle = -kPi / 4.0f;
  else if (forward) angle = 0.0f;
  else if (back && left) angle = 3.0f * kPi / 4.0f;
  else if (back && right) angle = 5.0f * kPi / 4.0f;
  else if (back) angle = kPi;
  else if (left) angle = kPi / 2.0f;
  else if (right) angle = -kPi / 2.0f;
  else return false;
  return true;
}

// Per frame: at most two steering steps for the simulation steps since the
// last frame, each sent for its own step.
void CGUIMouseToolScroll::ThirdPersonKeys(float dt) {
  CGUIThirdPersonController& controller = m_controls->GetThirdPersonController();
  const bool steering = (m_controls->GetMouseButtons() & kUIButtonRight) != 0;
  const uint32_t step = CurrentStep();
  // If the last step was 100 and the current one is 105, n is 2: steps 101 and 102 are sent and
  // the others dropped. A step number that went back gives 0 instead of wrapping round in the
  // unsigned subtraction.
  const uint32_t n = step > m_lastThirdPersonStep ? std::min<uint32_t>(step - m_lastThirdPersonStep, 2) : 0;
  for (uint32_t i = 0; i < n; ++i) {
    // An attack takes the movement keys out of the pressed set, so the angle test below finds
    // none, the avatar stops and the keys have to be pressed again.
    if (AttackTest() && SendAvatarAttack(m_controls->GetThirdPerson().avatar)) {
      for (int32_t key : {kGUIKeyW, kGUIKeyUp, kGUIKeyS, kGUIKeyDown, kGUIKeyA, kGUIKeyLeft, kGUIKeyD, kGUIKeyRight})
        UIPressedKeys().erase(key);
    }
    float angle = 0.0f;
    if (!ThirdPersonAngle(steering, angle)) {
      controller.StopMoving(0);
      break;
    }
    controller.MoveStep(angle, m_lastThirdPersonStep + i + 1);
  }
  // Set even when steps were dropped or the loop ended early, so they are not made up for in the
  // next frame.
  m_lastThirdPersonStep = step;
  IGUICamera* camera = Camera();
  // The turn follows the frame time, not the simulation steps, so it stays smooth in frames
  // without a new step. While steering, the same keys move the avatar sideways instead.
  if (!steering && camera != nullptr) {
    if (Held(kGUIKeyA, kGUIKeyLeft)) {
      camera->Rotate(CGeoVector3{0.0f, m_rotationWasdSpeed * dt, 0.0f});
    } else if (Held(kGUIKeyD, kGUIKeyRight)) {
      camera->Rotate(CGeoVector3{0.0f, -m_rotationWasdSpeed * dt, 0.0f});
    }
  }
  if (IsUIKeyPressed(kGUIKeyT)) {
    LeaveThirdPerson();
    if (IGUICamera* iso = Camera(); iso != nullptr && iso->GetKind() == kCameraIso) {
      iso->SetUserMoved(false);
      iso->SetDistance(kHomeDistance);
    }
  }
}

// ---- frame ---------------------------------------------------------------------------

void CGUIMouseToolScroll::Update() {
  IGUICamera* camera = Camera();
  // The pressed keys are cleared in each paused frame, so none of them acts when the pause ends.
  // The free and debug cameras keep moving during a pause.
  if (m_controls->IsPaused() && camera != nullptr &&
      (camera->GetKind() == kCameraIso || camera->GetKind() == kCameraThirdPerson)) {
    ClearUIPressedKeys();
    return;
  }
  const float dt = FrameTime();
  BorderScroll(dt);
  // Comes first so that the debug keys replace those of whatever camera is current.
  if (m_debugCamera != 0 || (camera != nullptr && camera->GetKind() == kCameraDebug)) {
    DebugKeys(dt);
  } else if (camera != nullptr && camera->GetKind() == kCameraIso) {
    IsoKeys(dt);
  } else if (camera != nullptr && camera->GetKind() == kCameraFree) {
    FreeKeys(dt);
  } else if (camera != nullptr && camera->GetKind() == kCameraThirdPerson && GetThirdPersonFigure() != nullptr) {
    ThirdPersonKeys(dt);
  }
}

void CGUIMouseToolScroll::BorderScroll(float dt) {
  SGUICameraDrag& d = GUICameraDrag();
  // Cleared before the early return, so no old border stays flagged while scrolling is off or a
  // rubber band is drawn.
  d.borderFlags = 0;
  if (m_borderScrolling == 0 || m_rubberBand != 0) return;
  const SUIRect r = m_controls->GetViewRect();
  const float x = m_controls->GetCursorX();
  const float y = m_controls->GetCursorY();
  const float w = r.right - r.left;
  const float h = r.bottom - r.top;
  // Bits 1, 2, 4 and 8 stand for left, top, right and bottom. In a corner two are set: the cursor
  // at (1, 1) gives 3, and the camera pans left and forward together.
  if (x >= 0.0f && x <= 2.0f && y >= 0.0f && y <= h) d.borderFlags |= 1;
  if (x >= r.right - 2.0f && x <= r.right && y >= 0.0f && y <= h) d.borderFlags |= 4;
  if (y >= 0.0f && y <= 2.0f && x >= 0.0f && x <= w) d.borderFlags |= 2;
  if (y >= r.bottom - 2.0f && y <= r.bottom && x >= 0.0f && x <= w) d.borderFlags |= 8;
  const float vx = (d.borderFlags & 1) != 0 ? -m_movementSpeed : (d.borderFlags & 4) != 0 ? m_movementSpeed : 0.0f;
  const float vz = (d.borderFlags & 2) != 0 ? m_movementSpeed : (d.borderFlags & 8) != 0 ? -m_movementSpeed : 0.0f;
  IGUICamera* camera = Camera();
  // The flags above are set even when the camera may not move; only the pan is held back.
  if ((vx != 0.0f || vz != 0.0f) && camera != nullptr && camera->GetKind() != kCameraThirdPerson &&
      !m_controls->IsCameraFrozen()) {
    camera->Pan(vx * dt, 0.0f, vz * dt);
  }
}

// The four tests are independent, so opposite keys cancel out and neighbouring ones add up to a
// diagonal. At speed 60 and a frame of 0.02 seconds each moves the camera by 1.2.
void CGUIMouseToolScroll::MoveKeys(IGUICamera& camera, float dt) {
  const float step = m_movementSpeed * dt;
  if (Held(kGUIKeyW, kGUIKeyUp)) camera.Pan(0.0f, 0.0f, step);
  if (Held(kGUIKeyS, kGUIKeyDown)) camera.Pan(0.0f, 0.0f, -step);
  if (Held(kGUIKeyD, kGUIKeyRight)) camera.Pan(step, 0.0f, 0.0f);
  if (Held(kGUIKeyA, kGUIKeyLeft)) camera.Pan(-step, 0.0f, 0.0f);
}

void CGUIMouseToolScroll::IsoKeys(float dt) {
  // Not tested for null: Update calls this only after it has found a current iso camera.
  IGUICamera* camera = Camera();
  if (!m_controls->IsIsoPositionFrozen()) {
    MoveKeys(*camera, dt);
    if (IsUIKeyPressed(kGUIKeyDelete)) {
      // Turning by key sets the same mark as turning by mouse; the home view below clears it.
      camera->SetUserMoved(true);
      camera->Rotate(CGeoVector3{0.0f, -m_rotationSpeed * dt, 0.0f});
    }
    if (IsUIKeyPressed(kGUIKeyEnd)) {
      camera->SetUserMoved(true);
      camera->Rotate(CGeoVector3{0.0f, m_rotationSpeed * dt, 0.0f});
    }
  }
  // The home view is a zoom: the position freeze does not hold it.
  if (Held(kGUIKeyT, kGUIKeyHome) && !m_controls->IsIsoZoomFrozen()) {
    camera->SetUserMoved(false);
    camera->SetDistance(kHomeDistance);
  }
}

void CGUIMouseToolScroll::FreeKeys(float dt) {
  IGUICamera* camera = Camera();
  MoveKeys(*camera, dt);
  if (IsUIKeyPressed(kGUIKeyPageUp)) camera->SetDistance(camera->GetDistance() - kFreeZoomStep);
  if (IsUIKeyPressed(kGUIKeyPageDown)) camera->SetDistance(camera->GetDistance() + kFreeZoomStep);
  // The signs are the reverse of those in IsoKeys, just as FreeDrag reverses those of the iso
  // drag.
  if (Held(kGUIKeyQ, kGUIKeyDelete)) camera->Rotate(CGeoVector3{0.0f, m_rotationSpeed * dt, 0.0f});
  if (Held(kGUIKeyE, kGUIKeyEnd)) camera->Rotate(CGeoVector3{0.0f, -m_rotationSpeed * dt, 0.0f});
  if (Held(kGUIKeyT, kGUIKeyHome)) camera->SetDistance(kHomeDistance);
}

void CGUIMouseToolScroll::DebugKeys(float dt) {
  IGUICamera* camera = DebugCamera();
  if (camera == nullptr) return;
  MoveKeys(*camera, dt);
  // Lifting runs at a fifth of the movement speed: 60 gives 12 per second.
  const float lift = m_movementSpeed * kDebugLiftFactor * dt;
  const float turn = m_rotationSpeed * dt;
  if (Held(kGUIKeyR, kGUIKeyPageUp)) camera->Pan(0.0f, lift, 0.0f);
  if (Held(kGUIKeyF, kGUIKeyPageDown)) camera->Pan(0.0f, -lift, 0.0f);
  if (Held(kGUIKeyQ, kGUIKeyDelete)) camera->Rotate(CGeoVector3{0.0f, turn, 0.0f});
  if (Held(kGUIKeyE, kGUIKeyEnd)) camera->Rotate(CGeoVector3{0.0f, -turn, 0.0f});
  if (IsUIKeyPressed(kGUIKeyApostrophe)) camera->Rotate(CGeoVector3{turn, 0.0f, 0.0f});
  if (IsUIKeyPressed(kGUIKeyLeftBracket)) camera->Rotate(CGeoVector3{-turn, 0.0f, 0.0f});
}

// ---- settings and state --------------------------------------------------------------

void CGUIMouseToolScroll::SetCamMovementSpeed(float value) {
  // The member is set first, so the new speed holds for this tool even when there is no
  // configuration to store it.
  m_movementSpeed = value;
  if (CConfig* c = CConfig::Instance()) c->SetFloat("gui", "CamMovementSpeed", value);
}
void CGUIMouseToolScroll::SetCamRotationSpeed(float value) {
  m_rotationSpeed = value;
  if (CConfig* c = CConfig::Instance()) c->SetFloat("gui", "CamRotationSpeed", value);
}
void CGUIMouseToolScroll::SetCamZoomSpeed(float value) {
  m_zoomSpeed = value;
  if (CConfig* c = CConfig::Instance()) c->SetFloat("gui", "CamZoomSpeed", value);
}

// The one byte has to stay matched by the read in Load, or whatever follows in the stream would be
// read from the wrong place.
void CGUIMouseToolScroll::Save(CBaseStreamOutput& out) const { StreamWrite<uint8_t>(out, 0); }
// A game saved in third person follows its avatar again; the simulation
// kept its own side, so no command is sent.
void CGUIMouseToolScroll::Load(CBaseStreamInput& in) {
  (void)StreamRead<uint8_t>(in);
  IGUICamera* camera = Camera();
  CGUIGameControls::SThirdPerson& tp = m_controls->GetThirdPerson();
  // The camera's kind is the only sign that the game was saved in third person, so the camera must
  // be restored before this runs.
  if (camera == nullptr || camera->GetKind() != kCameraThirdPerson || tp.avatar != nullptr) return;
  const auto* player = dynamic_cast<const CGdPlayerBase*>(m_controls->GetLocalPlayer());
  const CGdIdAdministration* registry = GetGdIdAdministration();
  auto* avatar = player && registry ? dynamic_cast<CGdFigure*>(registry->GetEntity(player->GetAvatarFigure())) : nullptr;
  if (avatar == nullptr) return;
  Follow(avatar);
}

// Needs a valid avatar and no other one being followed, since an earlier listener would stay
// registered. The camera mode and the command are left to the caller.
void CGUIMouseToolScroll::Follow(CGdFigure* avatar) {
  CGUIGameControls::SThirdPerson& tp = m_controls->GetThirdPerson();
  tp.avatar = avatar;
  // Remembered so that any tool can later unregister the one that was registered here.
  tp.listener = this;
  avatar->AddListener(static_cast<CGdFigureListener*>(this), kThirdPersonTag);
  m_controls->GetSelectionManager().AddListener(this, kThirdPersonTag);
  const SGdEntityRef ref = avatar->GetRef();
  m_controls->GetVisualWorld().SetThirdPersonFocus(&ref);
  m_controls->GetThirdPersonController().SetFigure(avatar);
}

void CGUIMouseToolScroll::OnConfigChanged(const std::string& section, const std::string& key,
                                          const SConfigValue& value) {
  if (section != "gui") return;
  // Switches are reduced to 0 or 1 again, and each key reads the value field of the type that the
  // constructor asked for.
  if (key == "BorderScrolling") m_borderScrolling = value.intValue != 0 ? 1 : 0;
  if (key == "toggle_perspective_mode") m_toggleMode = value.uintValue;
  if (key == "zoom_level_count_max") m_allZoomLevels = value.intValue != 0 ? 1 : 0;
  if (key == "CamMovementSpeed") m_movementSpeed = value.floatValue;
  if (key == "CamRotationSpeed") m_rotationSpeed = value.floatValue;
  if (key == "Cam3rdInvertY") m_invertY = value.floatValue;
}
