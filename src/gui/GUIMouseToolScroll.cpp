#include "gui/GUIMouseToolScroll.h"

#include <algorithm>
#include <cmath>

#include "base/BaseStream.h"
#include "base/BaseTimer.h"
#include "gui/GUIGameControls.h"
#include "ui/UIEvent.h"
#include "ui/UIPressedKeys.h"
#include "ui/UIWidget.h"

namespace {
constexpr uint8_t kCameraIso = 0;
constexpr uint8_t kCameraFree = 1;
constexpr uint8_t kCameraThirdPerson = 4;
constexpr float kRotateFactor = -0.000625f;
constexpr float kPanFactor = 0.0025f / 3.0f;
constexpr float kHomeDistance = 45.0f;
// Page Up and Page Down step one zoom level: the step once came from a
// setting that inverts the vertical mouse, which could stall or reverse it.
constexpr int32_t kPageZoomStep = 1;

bool Held(int32_t a, int32_t b) { return IsUIKeyPressed(a) || IsUIKeyPressed(b); }
float FrameTime() { return CBaseTimer::Instance() != nullptr ? CBaseTimer::Instance()->GetFrameTime() : 0.0f; }
}  // namespace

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
    m_invertY = c->GetFloat("gui", "Cam3rdInvertY", 1.0f);
    m_borderScrolling = c->GetInt("gui", "BorderScrolling", 1);
    m_toggleMode = c->GetUInt("gui", "toggle_perspective_mode", 0);
    m_allZoomLevels = c->GetInt("gui", "zoom_level_count_max", 0) != 0 ? 1 : 0;
  }
}

IGUICamera* CGUIMouseToolScroll::Camera() const { return m_controls->GetCurrentCamera(); }

bool CGUIMouseToolScroll::SetCursorOverWidget() {
  const CUIWidget* widget = m_controls->GetWidgetUnderCursor();
  if (widget == nullptr) return false;
  SetCursor(widget->IsClickable() ? "Active_Cursor" : "Default_Cursor");
  return true;
}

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
  const bool right = e->GetKind() == kUIEventRightDown && e->GetButtons() == kUIButtonRight;
  const bool middle = e->GetKind() == kUIEventMiddleDown && e->GetButtons() == kUIButtonMiddle;
  if (right || middle) {
    SGUICameraDrag& d = GUICameraDrag();
    d.rotationArmed = 1;
    d.panArmed = 1;
    m_budgetX = kDragBudget;
    m_budgetY = kDragBudget;
  }
  return 1;
}

int32_t CGUIMouseToolScroll::OnMouseUp(const CUIMouseEvent* e) {
  if (e->GetKind() == kUIEventRightUp || e->GetKind() == kUIEventMiddleUp) {
    StopCameraDrag();
    SetScrolling(0);
    SetRotating(0);
  }
  return 1;
}

void CGUIMouseToolScroll::StopCameraDrag() {
  SGUICameraDrag& d = GUICameraDrag();
  d.rotationArmed = 0;
  d.cameraMoved = 0;
  d.panArmed = 0;
}

int32_t CGUIMouseToolScroll::OnKeyDown(const CUIKeyboardEvent* e) {
  // Any key ends the chance to turn with the drag in progress.
  GUICameraDrag().rotationArmed = 0;
  return CGUIMouseTool::OnKeyDown(e);
}

int32_t CGUIMouseToolScroll::OnKeyUp(const CUIKeyboardEvent* e) {
  IGUICamera* camera = Camera();
  if (camera != nullptr) {
    // The key being released is still in the set.
    const uint8_t kind = camera->GetKind();
    if ((kind == kCameraIso || kind == kCameraThirdPerson) && IsUIKeyPressed(kGUIKeyPageUp)) {
      StepZoom(kind, kPageZoomStep);
    } else if ((kind == kCameraIso || kind == kCameraThirdPerson) && IsUIKeyPressed(kGUIKeyPageDown)) {
      StepZoom(kind, -kPageZoomStep);
    }
  }
  return CGUIMouseTool::OnKeyUp(e);
}

bool CGUIMouseToolScroll::Budget(float dx, float dy) {
  m_budgetX -= std::fabs(dx);
  m_budgetY -= std::fabs(dy);
  return m_budgetX < 0.0f || m_budgetY < 0.0f;
}

int32_t CGUIMouseToolScroll::OnMouseMove(const CUIMouseEvent* e) {
  IGUICamera* camera = Camera();
  if (camera == nullptr) return 1;
  if (camera->GetKind() == kCameraIso) {
    IsoOnMouseMove(e);
  } else if (camera->GetKind() == kCameraFree) {
    OnMouseMoveMode1(e);
  }
  return 1;
}

void CGUIMouseToolScroll::IsoOnMouseMove(const CUIMouseEvent* e) {
  const float dx = e->GetDX();
  const float dy = e->GetDY();
  if (dx == 0.0f && dy == 0.0f) return;
  SGUICameraDrag& d = GUICameraDrag();
  IGUICamera* camera = Camera();
  if ((e->GetButtons() & (kUIButtonLeft | kUIButtonMiddle)) != 0 && d.rotationArmed != 0) {
    if (!Budget(dx, dy)) return;
    camera->SetUserMoved(true);
    camera->Rotate(CGeoVector3{0.0f, dx * m_rotationSpeed * kRotateFactor, 0.0f});
    d.cameraMoved = 1;
    SetRotating(1);
  } else if (d.panArmed != 0) {
    if (!Budget(dx, dy)) return;
    camera->Pan(dx * m_movementSpeed * kPanFactor, 0.0f, -dy * m_movementSpeed * kPanFactor);
    d.cameraMoved = 1;
    SetScrolling(1);
  }
}

void CGUIMouseToolScroll::OnMouseMoveMode1(const CUIMouseEvent* e) {
  const float dx = e->GetDX();
  const float dy = e->GetDY();
  if (dx == 0.0f && dy == 0.0f) return;
  SGUICameraDrag& d = GUICameraDrag();
  IGUICamera* camera = Camera();
  if ((e->GetButtons() & kUIButtonLeft) != 0 && d.rotationArmed != 0) {
    camera->Rotate(CGeoVector3{dy * m_rotationSpeed * -kRotateFactor, dx * m_rotationSpeed * -kRotateFactor, 0.0f});
  } else if ((e->GetButtons() & kUIButtonRight) != 0) {
    camera->Pan(dx * m_movementSpeed * kPanFactor, 0.0f, -dy * m_movementSpeed * kPanFactor);
  } else {
    return;
  }
  d.cameraMoved = 1;
}

int32_t CGUIMouseToolScroll::OnMouseWheel(const CUIMouseEvent* e) {
  if (IGUICamera* camera = Camera(); camera != nullptr && camera->GetKind() == kCameraIso) {
    IsoOnMouseWheel(e);
  }
  return 1;
}

void CGUIMouseToolScroll::IsoOnMouseWheel(const CUIMouseEvent* e) { StepZoom(kCameraIso, e->GetWheel()); }

int32_t CGUIMouseToolScroll::OnClick(const CUIMouseEvent* /*e*/) {
  // The middle click that enters third person waits for the third-person camera.
  return 1;
}

void CGUIMouseToolScroll::StepZoom(uint8_t cameraKind, int32_t delta) {
  // Third person has no camera yet.
  if (cameraKind != kCameraIso) return;
  IGUICamera* iso = Camera();
  if (iso == nullptr) return;
  const int32_t level = iso->GetZoomLevel();
  if (level < 0) return;
  if (delta > 0 && level == 0) return;  // entering third person comes with its camera
  int32_t next = level;
  if (m_allZoomLevels != 0) {
    next = std::clamp(level - delta, 0, 7);
  } else if (level <= 4) {
    next = delta > 0 ? 0 : (level == 4 ? 8 : 4);
  } else if (level <= 8) {
    next = delta <= 0 ? 8 : 4;
  }
  iso->SetZoomStep(static_cast<int8_t>(next));
}

void CGUIMouseToolScroll::Reset(uint32_t flag) {
  if (flag == 0) return;
  if (IGUICamera* camera = Camera()) camera->SetZoomStep(7);
}

// ---- frame ---------------------------------------------------------------------------

void CGUIMouseToolScroll::Update() {
  IGUICamera* camera = Camera();
  if (m_controls->IsPaused() && camera != nullptr &&
      (camera->GetKind() == kCameraIso || camera->GetKind() == kCameraThirdPerson)) {
    ClearUIPressedKeys();
    return;
  }
  const float dt = FrameTime();
  BorderScroll(dt);
  if (camera != nullptr && camera->GetKind() == kCameraIso) IsoKeys(dt);
}

void CGUIMouseToolScroll::BorderScroll(float dt) {
  SGUICameraDrag& d = GUICameraDrag();
  d.borderFlags = 0;
  if (m_borderScrolling == 0 || m_rubberBand != 0) return;
  const SUIRect r = m_controls->GetViewRect();
  const float x = m_controls->GetCursorX();
  const float y = m_controls->GetCursorY();
  const float w = r.right - r.left;
  const float h = r.bottom - r.top;
  if (x >= 0.0f && x <= 2.0f && y >= 0.0f && y <= h) d.borderFlags |= 1;
  if (x >= r.right - 2.0f && x <= r.right && y >= 0.0f && y <= h) d.borderFlags |= 4;
  if (y >= 0.0f && y <= 2.0f && x >= 0.0f && x <= w) d.borderFlags |= 2;
  if (y >= r.bottom - 2.0f && y <= r.bottom && x >= 0.0f && x <= w) d.borderFlags |= 8;
  const float vx = (d.borderFlags & 1) != 0 ? -m_movementSpeed : (d.borderFlags & 4) != 0 ? m_movementSpeed : 0.0f;
  const float vz = (d.borderFlags & 2) != 0 ? m_movementSpeed : (d.borderFlags & 8) != 0 ? -m_movementSpeed : 0.0f;
  IGUICamera* camera = Camera();
  if ((vx != 0.0f || vz != 0.0f) && camera != nullptr && camera->GetKind() != kCameraThirdPerson) {
    camera->Pan(vx * dt, 0.0f, vz * dt);
  }
}

void CGUIMouseToolScroll::IsoKeys(float dt) {
  IGUICamera* camera = Camera();
  const float step = m_movementSpeed * dt;
  if (Held(kGUIKeyW, kGUIKeyUp)) camera->Pan(0.0f, 0.0f, step);
  if (Held(kGUIKeyS, kGUIKeyDown)) camera->Pan(0.0f, 0.0f, -step);
  if (Held(kGUIKeyD, kGUIKeyRight)) camera->Pan(step, 0.0f, 0.0f);
  if (Held(kGUIKeyA, kGUIKeyLeft)) camera->Pan(-step, 0.0f, 0.0f);
  if (IsUIKeyPressed(kGUIKeyDelete)) {
    camera->SetUserMoved(true);
    camera->Rotate(CGeoVector3{0.0f, -m_rotationSpeed * dt, 0.0f});
  }
  if (IsUIKeyPressed(kGUIKeyEnd)) {
    camera->SetUserMoved(true);
    camera->Rotate(CGeoVector3{0.0f, m_rotationSpeed * dt, 0.0f});
  }
  if (Held(kGUIKeyT, kGUIKeyHome)) {
    camera->SetUserMoved(false);
    camera->SetDistance(kHomeDistance);
  }
}

// ---- settings and state --------------------------------------------------------------

void CGUIMouseToolScroll::SetCamMovementSpeed(float value) {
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

void CGUIMouseToolScroll::Save(CBaseStreamOutput& out) const { StreamWrite<uint8_t>(out, 0); }
void CGUIMouseToolScroll::Load(CBaseStreamInput& in) { (void)StreamRead<uint8_t>(in); }

void CGUIMouseToolScroll::OnConfigChanged(const std::string& section, const std::string& key,
                                          const SConfigValue& value) {
  if (section != "gui") return;
  if (key == "BorderScrolling") m_borderScrolling = value.intValue != 0 ? 1 : 0;
  if (key == "toggle_perspective_mode") m_toggleMode = value.uintValue;
  if (key == "zoom_level_count_max") m_allZoomLevels = value.intValue != 0 ? 1 : 0;
  if (key == "CamMovementSpeed") m_movementSpeed = value.floatValue;
  if (key == "CamRotationSpeed") m_rotationSpeed = value.floatValue;
  if (key == "Cam3rdInvertY") m_invertY = value.floatValue;
}
