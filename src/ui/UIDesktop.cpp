#include "ui/UIDesktop.h"

#include <algorithm>
#include <utility>

#include "base/BaseTimer.h"
#include "base/DbgLogger.h"
#include "platform/window/WindowMessages.h"
#include "snd/SndMain.h"
#include "snd/SndSfxManager.h"
#include "snd/SndVolumeControl.h"
#include "ui/InpControlsDX8.h"
#include "ui/UIBatchRenderer.h"
#include "ui/UIFactory.h"
#include "ui/UIFontManager.h"
#include "ui/UIPressedKeys.h"
#include "ui/UIDisplayServices.h"
#include "ui/UIImageManager.h"
#include "ui/UIMouseCursors.h"
#include "ui/UIMovieRecorder.h"
#include "ui/UIToolTip.h"
#include "ui/UIDrawSurface.h"
#include "ui/UIEventManager.h"
#include "ui/UITimerManager.h"
#include "ui/UIToolkit.h"

namespace {

CUIDesktop* g_desktop = nullptr;
SUIScreenScale g_scale;

bool AddOnce(std::vector<CUIWidget*>& list, CUIWidget* w, bool front) {
  if (!w || std::find(list.begin(), list.end(), w) != list.end()) return false;
  list.insert(front ? list.begin() : list.end(), w);
  return true;
}

void RemoveFrom(std::vector<CUIWidget*>& list, const CUIWidget* w) { std::erase(list, w); }

bool Contains(const std::vector<CUIWidget*>& list, const CUIWidget* w) {
  return std::find(list.begin(), list.end(), w) != list.end();
}

}  // namespace

const SUIScreenScale& UIGetScreenScale() { return g_scale; }

void UISetScreenSize(float width, float height) {
  g_scale.screenWidth = width;
  g_scale.screenHeight = height;
  g_scale.virtualToPixelX = width * (1.0f / 1024.0f);
  g_scale.virtualToPixelY = height * (1.0f / 768.0f);
  g_scale.pixelToVirtualX = 1024.0f / width;
  g_scale.pixelToVirtualY = 768.0f / height;
}

void InitUIToolkit(float screenWidth, float screenHeight, bool useOwnCursors, const std::string& cursorFile,
                   CUILocalization* localization, CSndMain* sound, CUIFactory* factory) {
  if (g_desktop) return;
  // Without the font settings (a tool or test without the game's data) the
  // toolkit runs without fonts: texts measure empty and draw nothing.
  try {
    CUIFontManager::SetInstance(new CUIFontManager());
  } catch (const std::exception& e) {
    CDbgLogger::Instance()->LogFormatted(kLogError, "UI", "no fonts: %s", e.what());
  }
  auto* desktop = new CUIDesktop(sound);
  if (factory) desktop->GetFactory().CopyClasses(*factory);
  if (useOwnCursors) {
    desktop->SetMouseCursors(
        std::make_unique<CUIMouseCursors>(cursorFile.empty() ? CUIMouseCursors::kDefaultFile : cursorFile));
  }
  UISetScreenSize(screenWidth, screenHeight);
  desktop->SetLocalization(localization);
  desktop->SetRect({0, 0, 1024, 768}, 1);
  desktop->SetTooltip(new CUIToolTip("ui_tooltip_widget", u"", SUIRect{0, 0, 0, 0}, nullptr));
  desktop->SetTabNavigation(1);
}

CUIFont* CUIDesktop::GetDefaultFont() const {
  const CUIFontManager* fonts = CUIFontManager::Instance();
  return fonts ? fonts->GetDefaultFont() : nullptr;
}

void ShutdownUIToolkit() {
  if (g_desktop) g_desktop->SetTooltip(nullptr);
  delete g_desktop;
  delete CUIFontManager::Instance();
  CUIFontManager::SetInstance(nullptr);
  CUIWidget::ResetToolkitState();
  CUITimerManager::Destroy();
  CUIEvent::ReleasePool();
  ClearUIPressedKeys();
}

bool IsUIToolkitRunning() { return g_desktop != nullptr; }

CUIDesktop* CUIDesktop::Instance() { return g_desktop; }

CUIDesktop::CUIDesktop(CSndMain* sound)
    : m_sound(sound),
      m_events(new CUIEventManager(this)),
      m_factory(std::make_unique<CUIFactory>()),
      m_recorder(std::make_unique<CUIMovieRecorder>()) {
  g_desktop = this;
  SetEventManager(m_events);
  SetName("CUIDesktop");
  SetDrawSelf(0);
  if (IUIDrawSurface* surface = UIGetDrawSurface()) m_view = surface->CreateView("screenlayer_view");
  m_records.reserve(2 * 256);
}

CUIDesktop::~CUIDesktop() {
  RemoveAllChildren(1);
  delete m_tooltip;
  m_tooltip = nullptr;
  m_tooltipOwner = nullptr;
  if (IUIDrawSurface* surface = UIGetDrawSurface(); surface && m_view) surface->ReleaseView(m_view);
  m_view = nullptr;
  if (g_desktop == this) g_desktop = nullptr;
}

// ---- Frame ----

void CUIDesktop::Update() {
  PumpInput();
  m_events->ProcessEvents();
  CUIWidget::Update();
  UpdateCursorAttached();
  if (m_cursors) {
    m_cursors->SetMousePosition(static_cast<int32_t>(m_mouseX), static_cast<int32_t>(m_mouseY));
    m_cursors->ApplyCurrent();
  }
  // Released images leave their atlases once their delay has passed.
  if (CUIImageManager::HasInstance()) CUIImageManager::Instance()->PurgeReleased();
}

void CUIDesktop::PostUpdate() { CUIWidget::PostUpdate(); }

void CUIDesktop::PostMouse(int32_t kind, SUIPoint delta, int32_t wheel) {
  PostEvent(new CUIMouseEvent(kind, {m_mouseX, m_mouseY}, delta, m_mouseButtons, m_modifiers, wheel));
}

void CUIDesktop::PumpInput() {
  CInpControlsDX8* input = CInpControlsDX8::Get();
  if (!input) return;
  input->TakeRecords(m_records);
  const float now = CBaseTimer::Instance()->GetTime();
  for (const SInpRecord& r : m_records) {
    const bool pressed = r.pressed != 0;
    const uint32_t code = r.code;
    static constexpr uint32_t kModifierBits[] = {kUIModRightCtrl, kUIModLeftCtrl, kUIModRightAlt,
                                                 kUIModLeftAlt,   kUIModRightShift, kUIModLeftShift};
    if (code >= kKeyRightCtrl && code <= kKeyLeftShift) {
      const uint32_t bit = kModifierBits[code - kKeyRightCtrl];
      m_modifiers = pressed ? (m_modifiers | bit) : (m_modifiers & ~bit);
    }
    if (code >= kKeyMouseLeft && code <= kKeyMouseMiddle) {
      const uint32_t bit = 1u << (code - kKeyMouseLeft);
      m_mouseButtons = pressed ? (m_mouseButtons | bit) : (m_mouseButtons & ~bit);
    }
    if (code < kKeyCount) {
      if (pressed) {
        float& last = m_keyPressTime[code];
        if (last == 0) {
          last = now;
        } else if (now - last < input->GetDoublePressTime()) {
          PostEvent(new CUIKeyboardEvent(kUIEventKeyRepeat, m_modifiers, static_cast<int32_t>(code)));
          last = 0;
        } else {
          last = now;
        }
      }
      // A chord typed quickly often lets go of Ctrl a moment before O
      // (xdotool always does): the release of O still belongs to Ctrl+O.
      uint32_t modifiers = m_modifiers;
      if (code < kKeyRightCtrl || code > kKeyLeftShift) {
        if (pressed) m_keyPressModifiers[code] = m_modifiers;
        else modifiers |= std::exchange(m_keyPressModifiers[code], 0u);
      }
      PostEvent(new CUIKeyboardEvent(pressed ? kUIEventKeyDown : kUIEventKeyUp, modifiers, static_cast<int32_t>(code)));
      continue;
    }
    const auto amount = static_cast<int32_t>(r.data);
    switch (code) {
      case kKeyMouseLeft:
      case kKeyMouseRight:
      case kKeyMouseMiddle: {
        const int32_t button = static_cast<int32_t>(code - kKeyMouseLeft);
        PostMouse(pressed ? kUIEventLeftDown + button : kUIEventLeftUp + button, {}, 0);
        break;
      }
      case kKeyDoubleLeft:
      case kKeyDoubleRight:
      case kKeyDoubleMiddle:
        PostMouse(kUIEventDoubleLeft + static_cast<int32_t>(code - kKeyDoubleLeft), {}, 0);
        break;
      case kKeyMouseWheel:
        PostMouse(kUIEventMouseWheel, {}, amount / 120);
        break;
      case kKeyMouseMoveX: {
        const float dx = static_cast<float>(amount) * g_scale.pixelToVirtualX;
        m_mouseX += dx;
        PostMouse(kUIEventMouseMove, {dx, 0}, 0);
        break;
      }
      case kKeyMouseMoveY: {
        const float dy = static_cast<float>(amount) * g_scale.pixelToVirtualY;
        m_mouseY += dy;
        PostMouse(kUIEventMouseMove, {0, dy}, 0);
        break;
      }
      case 103:
      case kKeyCursorX:
      case kKeyCursorY:
        PostMouse(kUIEventNone, {}, 0);
        break;
      default:
        break;  // 115 and above mean nothing
    }
  }
  m_mouseX = static_cast<float>(input->GetState(kKeyCursorX)) * g_scale.pixelToVirtualX;
  m_mouseY = static_cast<float>(input->GetState(kKeyCursorY)) * g_scale.pixelToVirtualY;
}

void CUIDesktop::Draw(bool withFrame) {
  IUIDrawSurface* surface = UIGetDrawSurface();
  if (!surface) return;
  if (withFrame && !surface->BeginFrame()) {
    surface->EndFrame();
    return;
  }
  surface->BeginScene(m_view, 1);
  Render(GetBatches(), m_view, GetAbsoluteRect(), 0);
  DrawLayerList(m_drawList);
  DrawLayerList(m_topDrawList);
  for (size_t i = 0; i < m_overlays.size(); ++i) DrawOne(m_overlays[i], 0);
  for (size_t i = 0; i < m_cursorAttached.size(); ++i) DrawOne(m_cursorAttached[i].widget, 0);
  if (m_tooltip && m_tooltip->IsVisibleInHierarchy()) DrawOne(m_tooltip, 0);
  if (CUIWidget* capture = GetMouseCapture(); capture && capture->IsDragging()) DrawOne(capture, 1);
  m_recorder->CaptureFrame(1);
  surface->EndScene(m_view);
  if (withFrame) surface->EndFrame();
}

void CUIDesktop::DrawLayerList(std::vector<CUIScreenLayer*>& list) {
  // Layers found while a layer draws are appended and reached by this loop.
  for (size_t i = 0; i < list.size(); ++i) list[i]->RenderBatches(m_view);
  list.clear();
}

void CUIDesktop::DrawOne(CUIWidget* w, int32_t drawWhileDragged) {
  // A screen layer's own Render would only queue it: its tree draws here.
  // Other widgets draw through their own Render (the tooltip lays out there).
  const SUIRect screen{0, 0, 1024, 768};
  if (dynamic_cast<CUIScreenLayer*>(w)) w->CUIWidget::Render(GetBatches(), m_view, screen, drawWhileDragged);
  else w->Render(GetBatches(), m_view, screen, drawWhileDragged);
  GetBatches().Render(m_view, nullptr, true);
}

void CUIDesktop::AddToDrawList(CUIScreenLayer* layer, bool top) {
  (top ? m_topDrawList : m_drawList).push_back(layer);
}

// ---- Lists ----

void CUIDesktop::AddAllEventsLayer(CUIWidget* w) { AddOnce(m_allEventsLayers, w, false); }
void CUIDesktop::RemoveAllEventsLayer(CUIWidget* w) { RemoveFrom(m_allEventsLayers, w); }
bool CUIDesktop::IsAllEventsLayer(const CUIWidget* w) const { return Contains(m_allEventsLayers, w); }
void CUIDesktop::AddUnhandledEventsLayer(CUIWidget* w) { AddOnce(m_unhandledEventsLayers, w, false); }
void CUIDesktop::RemoveUnhandledEventsLayer(CUIWidget* w) { RemoveFrom(m_unhandledEventsLayers, w); }
bool CUIDesktop::IsUnhandledEventsLayer(const CUIWidget* w) const { return Contains(m_unhandledEventsLayers, w); }

void CUIDesktop::PushModalLayer(CUIWidget* w) {
  if (m_tooltipOwner) HideTooltip();
  AddOnce(m_modalLayers, w, true);
}

void CUIDesktop::RemoveModalLayer(CUIWidget* w) { RemoveFrom(m_modalLayers, w); }
void CUIDesktop::AddInputCapture(CUIWidget* w) { AddOnce(m_inputCaptureLayers, w, true); }
void CUIDesktop::RemoveInputCapture(CUIWidget* w) { RemoveFrom(m_inputCaptureLayers, w); }
void CUIDesktop::AddOverlay(CUIWidget* w) { AddOnce(m_overlays, w, false); }
void CUIDesktop::RemoveOverlay(CUIWidget* w) { RemoveFrom(m_overlays, w); }

bool CUIDesktop::IsOverlay(const CUIWidget* w) const { return Contains(m_overlays, w); }

void CUIDesktop::ForgetWidget(CUIWidget* w) {
  for (std::vector<CUIWidget*>* list :
       {&m_allEventsLayers, &m_unhandledEventsLayers, &m_modalLayers, &m_inputCaptureLayers, &m_overlays,
        &m_gameWidgets}) {
    RemoveFrom(*list, w);
  }
  std::erase_if(m_drawList, [w](CUIScreenLayer* l) { return l == w; });
  std::erase_if(m_topDrawList, [w](CUIScreenLayer* l) { return l == w; });
  DetachFromCursor(w);
  if (m_tooltipOwner == w) HideTooltip();
  if (m_tooltip == w) m_tooltip = nullptr;
}

void CUIDesktop::AddGameWidget(CUIWidget* w) {
  if (w && std::find(m_gameWidgets.begin(), m_gameWidgets.end(), w) == m_gameWidgets.end()) m_gameWidgets.push_back(w);
}

void CUIDesktop::RemoveGameWidget(CUIWidget* w) { RemoveFrom(m_gameWidgets, w); }

void CUIDesktop::AttachToCursor(CUIWidget* w, uint32_t flags) {
  if (!w) return;
  const SUIRect& r = w->GetAbsoluteRect();
  SAttached entry{0, 0, w};
  if (flags & 0x20) entry.dx = -0.5f * r.Width();
  else if (flags & 0x40) entry.dx = -r.Width();
  else if (flags & 0x80) entry.dx = r.left - m_mouseX;
  if (flags & 2) entry.dy = -0.5f * r.Height();
  else if (flags & 4) entry.dy = -r.Height();
  else if (flags & 8) entry.dy = r.top - m_mouseY;
  m_cursorAttached.push_back(entry);
}

void CUIDesktop::DetachFromCursor(CUIWidget* w) {
  std::erase_if(m_cursorAttached, [w](const SAttached& a) { return a.widget == w; });
}

void CUIDesktop::UpdateCursorAttached() {
  for (size_t i = 0; i < m_cursorAttached.size(); ++i) {
    const SAttached a = m_cursorAttached[i];
    const SUIRect& r = a.widget->GetRect();
    a.widget->SetRect(SUIRect::FromSize(m_mouseX + a.dx, m_mouseY + a.dy, r.Width(), r.Height()), 1);
    a.widget->Update();
  }
}

// ---- Window messages ----

void CUIDesktop::OnWmChar(uint32_t /*message*/, uint32_t charCode, intptr_t lParam) {
  // Backspace, Tab, Return and Escape are keys, not characters.
  if (charCode == 8 || charCode == 9 || charCode == 13 || charCode == 27) return;
  PostEvent(new CUI_WM_CHAR_Event(charCode, charCode, static_cast<uint32_t>(lParam)));
}

void CUIDesktop::OnWmKeyDown(uint32_t /*message*/, uint32_t virtualKey, intptr_t /*lParam*/) {
  struct SPair {
    uint32_t vk;
    uint32_t code;
  };
  static constexpr SPair kEditingKeys[] = {{plat::VK_BACK, 51}, {plat::VK_RETURN, 55}, {plat::VK_END, 61},
                                           {plat::VK_HOME, 60}, {plat::VK_LEFT, 83},   {plat::VK_UP, 81},
                                           {plat::VK_RIGHT, 84}, {plat::VK_DOWN, 82},  {plat::VK_DELETE, 57}};
  for (const SPair& p : kEditingKeys) {
    if (p.vk == virtualKey) {
      PostEvent(new CUI_WM_KEYDOWN_Event(p.code));
      return;
    }
  }
}

// ---- Sound, cursors ----

uint32_t CUIDesktop::PlayUISound(const std::string& file, int32_t loops) {
  return m_sound ? m_sound->GetSfxManager().PlaySound2D(SndPackTag("uiui"), file, loops) : 0;
}

void CUIDesktop::StopUISound(uint32_t handle, uint32_t fadeOutMs) {
  if (m_sound) m_sound->GetSfxManager().StopSound(handle, fadeOutMs);
}
void CUIDesktop::SetMouseCursors(std::unique_ptr<CUIMouseCursors> cursors) { m_cursors = std::move(cursors); }

void CUIDesktop::DrawCursorForMovie() {
  SUICursorEntry cursor;
  IUIDisplayServices* display = UIGetDisplayServices();
  if (!m_cursors || !display || !m_cursors->GetCurrentCursor(cursor)) return;
  const UITextureHandle texture = display->LoadTexture(cursor.textureName, 0.0f);
  if (!texture) return;
  const SUIScreenScale& s = UIGetScreenScale();
  const float left = m_mouseX - static_cast<float>(cursor.hotSpotX) * s.pixelToVirtualX;
  const float top = m_mouseY - static_cast<float>(cursor.hotSpotY) * s.pixelToVirtualY;
  {
    CUIWidget sprite("", u"", SUIRect::FromSize(left, top, 32 * s.pixelToVirtualX, 32 * s.pixelToVirtualY), nullptr);
    sprite.SetTextureDirect(texture, {0, 1, 1, 0}, 0);
    sprite.SetBackgroundColor(0xFFFFFFFF);
    sprite.Render(GetBatches(), m_view, SUIRect{0, 0, 1024, 768}, 0);
    GetBatches().Render(m_view, nullptr, true);
  }
  display->ReleaseTexture(texture);
}

void CUIDesktop::SetMouseCursor(const std::string& name) {
  if (m_cursors) m_cursors->SetCursor(name);
}

std::string CUIDesktop::GetCurrentCursorName() const { return m_cursors ? m_cursors->GetCurrentName() : std::string(); }

void CUIDesktop::ShowMouseCursor(bool show) {
  if (IUIDisplayServices* display = UIGetDisplayServices()) display->ShowCursor(show);
}

bool CUIDesktop::IsMouseCursorShown() const {
  if (const IUIDisplayServices* display = UIGetDisplayServices()) return display->IsCursorShown();
  return true;
}

void CUIDesktop::RestoreDeviceResources() {
  // A reset device has forgotten its cursor image.
  if (m_cursors) m_cursors->ApplyCurrent();
}

void CUIDesktop::UpdateMouseCursors(uint32_t message, uintptr_t /*wParam*/, intptr_t /*lParam*/) {
  // WM_SETCURSOR: the window asks for the cursor again.
  constexpr uint32_t kWmSetCursor = 0x20;
  if (message != kWmSetCursor || !m_cursors) return;
  if (IUIDisplayServices* display = UIGetDisplayServices()) display->RestoreCursor();
}

SUIRect CUIDesktop::GetMouseCursorRect() const {
  SUICursorEntry cursor;
  if (!m_cursors || !m_cursors->GetCurrentCursor(cursor)) return {m_mouseX, m_mouseY, m_mouseX, m_mouseY};
  // The cursor image in virtual units, its hot spot on the pointer.
  const SUIScreenScale& s = UIGetScreenScale();
  const float left = m_mouseX - static_cast<float>(cursor.hotSpotX) * s.pixelToVirtualX;
  const float top = m_mouseY - static_cast<float>(cursor.hotSpotY) * s.pixelToVirtualY;
  return {left, top, left + cursor.sourceRect.Width() * s.pixelToVirtualX,
          top + cursor.sourceRect.Height() * s.pixelToVirtualY};
}

// ---- Tooltip ----

void CUIDesktop::SetTooltip(CUIWidget* tooltip) {
  if (tooltip == m_tooltip) return;
  delete m_tooltip;
  m_tooltip = tooltip;
  m_tooltipOwner = nullptr;
  if (m_tooltip) m_tooltip->SetVisible(0);
}

void CUIDesktop::ShowTooltip(CUIWidget* w, float delay) {
  if (!m_tooltip || !w) return;
  if (m_tooltipOwner == w && m_tooltip->GetText() == w->GetTooltipText()) return;
  if (m_tooltipOwner == w) HideTooltip();
  if (w->GetTooltipText().empty()) return;
  m_tooltipOwner = w;
  if (auto* tip = dynamic_cast<CUIToolTip*>(m_tooltip)) tip->SetTarget(w);
  m_tooltip->SetText(w->GetTooltipText());
  if (m_tooltipTimer) CUITimerManager::Instance()->RemoveTimer(m_tooltipTimer);
  m_tooltipTimer = 0;
  if (delay <= 0) ShowOwnedTooltip();
  else m_tooltipTimer = CUITimerManager::Instance()->AddTimer(delay, 1);
}

void CUIDesktop::ShowOwnedTooltip() {
  if (m_tooltip && m_tooltipOwner) m_tooltip->SetVisible(1);
}

void CUIDesktop::HideTooltip() {
  if (m_tooltip) m_tooltip->SetVisible(0);
  m_tooltipOwner = nullptr;
}

void CUIDesktop::HideTooltipFor(const CUIWidget* w) {
  if (IsTooltipFor(w)) HideTooltip();
}

int32_t CUIDesktop::OnTimer(int32_t timerId) {
  if (timerId != 0 && timerId == m_tooltipTimer) {
    ShowOwnedTooltip();
    m_tooltipTimer = 0;
    return 1;
  }
  return CUIWidget::OnTimer(timerId);
}
