#pragma once
// The single root of the widget tree and the hub of the toolkit: it turns the
// input device's records and the window's character messages into events,
// queues them, routes them through its layer lists, updates every widget once
// per frame and draws the interface layer by layer.

#include <cstdint>
#include <memory>
#include <vector>

#include "ui/UIScreenLayer.h"

class CSndMain;
class CUIEventManager;
class CUIFactory;
class CUIMouseCursors;
class CUIMovieRecorder;
class CUIFont;
class CUILocalization;
struct SInpRecord;

class CUIDesktop : public CUIScreenLayer {
 public:
  explicit CUIDesktop(CSndMain* sound = nullptr);
  ~CUIDesktop() override;

  // The desktop, or null while the toolkit is not running.
  static CUIDesktop* Instance();

  // Input, due timers and events, then every widget, then the widgets that
  // follow the pointer.
  void Update() override;
  void PostUpdate() override;
  using CUIScreenLayer::Draw;
  // One frame of the interface: the layers in order, then the input-capture
  // layers, overlays, cursor-attached widgets, the tooltip and a dragged widget.
  void Draw(bool withFrame);
  // After a device reset: puts the current cursor image back on the device.
  virtual void RestoreDeviceResources();

  void PumpInput();
  CUIEventManager& GetEvents() { return *m_events; }

  // Layer lists. Each holds a widget once: a second entry is refused.
  void AddAllEventsLayer(CUIWidget* w);
  void RemoveAllEventsLayer(CUIWidget* w);
  bool IsAllEventsLayer(const CUIWidget* w) const;
  void AddUnhandledEventsLayer(CUIWidget* w);
  void RemoveUnhandledEventsLayer(CUIWidget* w);
  bool IsUnhandledEventsLayer(const CUIWidget* w) const;
  void PushModalLayer(CUIWidget* w);
  void RemoveModalLayer(CUIWidget* w);
  void AddInputCapture(CUIWidget* w);
  void RemoveInputCapture(CUIWidget* w);
  void AddOverlay(CUIWidget* w);
  void RemoveOverlay(CUIWidget* w);
  bool IsOverlay(const CUIWidget* w) const;
  const std::vector<CUIWidget*>& GetModalLayers() const { return m_modalLayers; }
  const std::vector<CUIWidget*>& GetInputCaptureLayers() const { return m_inputCaptureLayers; }
  const std::vector<CUIWidget*>& GetAllEventsLayers() const { return m_allEventsLayers; }
  const std::vector<CUIWidget*>& GetUnhandledEventsLayers() const { return m_unhandledEventsLayers; }
  // Drops every reference to a widget that is going away.
  void ForgetWidget(CUIWidget* w);
  // The root widgets of running games, in the order they came.
  void AddGameWidget(CUIWidget* w);
  void RemoveGameWidget(CUIWidget* w);
  const std::vector<CUIWidget*>& GetGameWidgets() const { return m_gameWidgets; }

  void AddToDrawList(CUIScreenLayer* layer, bool top);
  // Alignment flags: x 0x20 centred, 0x40 right edge, 0x80 keep distance;
  // y 2 centred, 4 bottom edge, 8 keep distance.
  void AttachToCursor(CUIWidget* w, uint32_t flags);
  void DetachFromCursor(CUIWidget* w);
  void ClearCursorAttached() { m_cursorAttached.clear(); }
  void UpdateCursorAttached();

  // Window messages: characters and the editing keys become events.
  using CUIScreenLayer::OnWmKeyDown;
  void OnWmChar(uint32_t message, uint32_t charCode, intptr_t lParam);
  void OnWmKeyDown(uint32_t message, uint32_t virtualKey, intptr_t lParam);

  // Sound, fonts and cursors (optional: without them these do nothing).
  CSndMain* GetSound() const { return m_sound; }
  uint32_t PlayUISound(const std::string& file, int32_t loops);
  void StopUISound(uint32_t handle, uint32_t fadeOutMs);
  // The font manager's default font for the current resolution; null without fonts.
  CUIFont* GetDefaultFont() const;
  void SetMouseCursor(const std::string& name);
  // The selected cursor's name; "" without a cursor set or before a choice.
  std::string GetCurrentCursorName() const;
  void ShowMouseCursor(bool show);
  // Whether the display shows the cursor now; without a display it counts as shown.
  bool IsMouseCursorShown() const;
  void UpdateMouseCursors(uint32_t message, uintptr_t wParam, intptr_t lParam);
  SUIRect GetMouseCursorRect() const;
  // The registry of dialog-file classes.
  CUIFactory& GetFactory() { return *m_factory; }
  // The cursor set (null without own cursors); the desktop takes it.
  void SetMouseCursors(std::unique_ptr<CUIMouseCursors> cursors);
  CUIMouseCursors* GetMouseCursors() const { return m_cursors.get(); }
  CUIMovieRecorder& GetMovieRecorder() { return *m_recorder; }
  // Draws the current cursor into the frame being recorded (with a cursor set only).
  void DrawCursorForMovie();
  CUILocalization* GetLocalization() const { return m_localization; }
  void SetLocalization(CUILocalization* localization) { m_localization = localization; }

  // Tooltip: the toolkit's tooltip widget (owned), shown for one owner.
  void SetTooltip(CUIWidget* tooltip);
  CUIWidget* GetTooltip() const { return m_tooltip; }
  void ShowTooltip(CUIWidget* w, float delay);
  void HideTooltip();
  void HideTooltipFor(const CUIWidget* w);
  bool IsTooltipFor(const CUIWidget* w) const { return w && m_tooltipOwner == w; }
  void ShowOwnedTooltip();
  int32_t OnTimer(int32_t timerId) override;

  float GetMouseX() const { return m_mouseX; }
  float GetMouseY() const { return m_mouseY; }
  uint32_t GetModifiers() const { return m_modifiers; }
  uint32_t GetMouseButtons() const { return m_mouseButtons; }
  bool IsTabNavigation() const { return m_tabNavigation != 0; }
  void SetTabNavigation(int32_t on) { m_tabNavigation = on; }
  CDspView* GetView() const { return m_view; }

  // While not 0 the application's message pump draws no frames (a video owns the window).
  int32_t m_suspendDrawing = 0;
  // Set by the game before it closes itself; the pre-game then opens the credits.
  int32_t m_creditsPending = 0;

 private:
  struct SAttached {
    float dx = 0;
    float dy = 0;
    CUIWidget* widget = nullptr;
  };

  void DrawLayerList(std::vector<CUIScreenLayer*>& list);
  void DrawOne(CUIWidget* w, int32_t drawWhileDragged);
  void PostMouse(int32_t kind, SUIPoint delta, int32_t wheel);

  float m_mouseX = 0;
  float m_mouseY = 0;
  CDspView* m_view = nullptr;
  std::vector<CUIScreenLayer*> m_drawList;
  std::vector<CUIScreenLayer*> m_topDrawList;
  std::vector<CUIWidget*> m_allEventsLayers;
  std::vector<CUIWidget*> m_unhandledEventsLayers;
  std::vector<CUIWidget*> m_modalLayers;  // front: the active one
  std::vector<CUIWidget*> m_inputCaptureLayers;
  int32_t m_tooltipTimer = 0;
  std::vector<CUIWidget*> m_overlays;
  std::vector<CUIWidget*> m_gameWidgets;
  std::vector<SAttached> m_cursorAttached;
  float m_keyPressTime[145] = {};
  uint32_t m_modifiers = 0;
  // The modifiers held when each key went down: its release carries them
  // too, so a chord acts whichever of its keys is let go first.
  uint32_t m_keyPressModifiers[145] = {};
  uint32_t m_mouseButtons = 0;
  CUILocalization* m_localization = nullptr;
  CSndMain* m_sound = nullptr;
  int32_t m_tabNavigation = 0;
  CUIWidget* m_tooltip = nullptr;  // owned
  CUIWidget* m_tooltipOwner = nullptr;
  CUIEventManager* m_events;  // owned through the widget base
  std::vector<SInpRecord> m_records;
  std::unique_ptr<CUIFactory> m_factory;
  std::unique_ptr<CUIMouseCursors> m_cursors;
  std::unique_ptr<CUIMovieRecorder> m_recorder;
};
