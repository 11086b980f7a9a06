#pragma once
// The base of every element of the interface: a node of the widget tree with
// a rectangle in the virtual 1024 x 768 screen, visibility and enabled flags,
// colours, a text laid out with a bitmap font, a keyboard-focus list of its
// children, inactive areas that ignore the mouse, and 27 event records through
// which application code receives its events. Rectangles are relative to the
// parent's top-left corner.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ui/UIEvent.h"
#include "ui/UIRect.h"
#include "ui/UIWidgetRecords.h"

class CDspMaterial;
class CDspView;
class CUIBatchRenderer;
class CUIBroadcastEvent;
class CUIEventManagerBase;
class CUIFXBase;
class CUIFXManager;
class CUIFont;
class CUITimerEvent;
class CXmlHandle;

// One visual state's image: from the image cache by file name (cacheOwned 1)
// or a display texture handed in directly, whose material the widget owns.
struct SUIStateTexture {
  std::string imageName;
  CDspMaterial* material = nullptr;
  SUIRect sourceRect;   // {0, 0, width, height} of the texture the material samples
  SUIRect textureRect;  // u left, v bottom, u right, v top
  int32_t cacheOwned = 0;
};

// Widget-relative; (x, y) is inside when left <= x < right and top < y < bottom.
struct SUIInactiveArea {
  float left = 0;
  float top = 0;
  float right = 0;
  float bottom = 0;
};

class CUIWidget {
 public:
  enum ESelectionState : int32_t { kSelected = 0, kSelectedOther = 1, kNotSelected = 2 };
  enum EAlign : int32_t { kAlignLeft = 0, kAlignRight = 1, kAlignCenter = 2, kAlignUser = 3 };
  static constexpr int32_t kAlignTop = 0;
  static constexpr int32_t kAlignBottom = 1;

  CUIWidget();
  // The code constructor: no background, attached to parent when given.
  CUIWidget(const std::string& name, const std::u16string& text, const SUIRect& rect, CUIWidget* parent);
  // The dialog-file constructor: the common attributes of the element, then its children.
  CUIWidget(CUIWidget* parent, CXmlHandle& element);
  virtual ~CUIWidget();
  CUIWidget(const CUIWidget&) = delete;
  CUIWidget& operator=(const CUIWidget&) = delete;

  virtual void Update();
  virtual void PostUpdate();
  virtual void AddChild(CUIWidget* child);
  // Unlinks the child when it is one; deletes it when asked, child or not.
  virtual void RemoveChild(CUIWidget* child, int32_t deleteIt);
  virtual void RemoveAllChildren(int32_t deleteThem);
  virtual bool AcceptsDrop(CUIWidget* dragged);
  virtual void SetRect(const SUIRect& rect, int32_t notifyParent);
  virtual void SetBackgroundColor(uint32_t color) { m_backgroundColor = color; }
  virtual void SetDefaultFont();
  virtual void SetFont(CUIFont* font);
  virtual void SetFontOutlineColor(uint32_t color) { m_outlineColor = color; }
  virtual int32_t GetDepth() const;
  virtual void SetSelectionState(int32_t state);
  virtual void SetTextA(const std::string& text);
  virtual void SetText(const std::u16string& text);
  virtual std::u16string GetText() const { return m_text; }
  virtual void SetVisible(int32_t visible);
  virtual void SetEnabled(int32_t enabled);
  virtual int32_t HandleEvent(CUIEvent* event);
  virtual bool IsPointInside(SUIPoint p) const;
  virtual void OnChildLayoutChanged(CUIWidget* /*child*/) {}
  virtual void OnSlideStart(uint8_t /*flag*/) {}
  virtual void OnSlideEnd(uint8_t /*flag*/) {}
  virtual CUIWidget* GetWidgetAtPoint(SUIPoint p);
  virtual bool IsClickable() const { return false; }
  virtual void Render(CUIBatchRenderer& batches, CDspView* view, const SUIRect& clip, int32_t drawWhileDragged);
  virtual void Draw(CUIBatchRenderer& batches, const SUIRect& screenRect, CDspView* view, const SUIRect& clip);
  virtual void SetParent(CUIWidget* parent);
  // The material of the drawn state (state 0 here), or the untextured one
  // with texture rectangle {0, 0, 1, 1} and an empty source rectangle.
  virtual CDspMaterial* GetTexture(SUIRect& textureRect, SUIRect& sourceRect);
  // Offsets of the quad's top-left and bottom-right corners.
  virtual void GetDrawOffsets(SUIPoint& topLeft, SUIPoint& bottomRight);
  // States: 0 normal, 1 disabled, 2 mouse over (buttons add 3 to 5).
  virtual void SetTexture(const std::string& imageName, int32_t state);
  virtual void SetTextureDirect(uint32_t texture, const SUIRect& textureRect, int32_t state);
  // Moves the window a state's image shows (u left, v bottom, u right, v top); nothing without one.
  void SetTextureRect(int32_t state, const SUIRect& textureRect);
  virtual void RemoveTexture(int32_t state);

  // Event hooks: each fires its record; the result is the table's whether bound or not.
  virtual int32_t OnMouseEnter(const CUIMouseEvent* e);
  virtual int32_t OnMouseLeave(const CUIMouseEvent* e);
  virtual int32_t OnMouseMove(const CUIMouseEvent* e);
  virtual int32_t OnDoubleClick(const CUIMouseEvent* e);
  virtual int32_t OnMouseDown(const CUIMouseEvent* e);
  virtual int32_t OnMouseUp(const CUIMouseEvent* e);
  virtual int32_t OnClick(const CUIMouseEvent* e);
  virtual int32_t OnMouseWheel(const CUIMouseEvent* e);
  virtual int32_t OnTimer(int32_t timerId);
  virtual void OnBroadcast(void* /*data*/) {}
  virtual int32_t OnDragStart(const CUIMouseEvent* e);
  virtual int32_t OnDragEnd(const CUIMouseEvent* e, uint8_t dropped);
  virtual int32_t OnDrag(const CUIMouseEvent* e);
  virtual int32_t OnDragOver(CUIWidget* dragged, const CUIMouseEvent* e);
  virtual int32_t OnDrop(CUIWidget* dragged, const CUIMouseEvent* e);
  virtual int32_t OnDragEnter(CUIWidget* dragged, const CUIMouseEvent* e);
  virtual int32_t OnDragLeave(CUIWidget* dragged, const CUIMouseEvent* e);
  virtual int32_t OnKeyUp(const CUIKeyboardEvent* e);
  virtual int32_t OnKeyDown(const CUIKeyboardEvent* e);
  virtual int32_t OnKeyRepeat(const CUIKeyboardEvent* e);
  virtual int32_t OnChar(const CUI_WM_CHAR_Event* e);
  virtual int32_t OnWmKeyDown(const CUI_WM_KEYDOWN_Event* e);
  virtual int32_t OnClose(const CUICloseEvent* e);
  virtual int32_t OnGotFocus(CUIWidget* widget, CUIWidget* previous);
  virtual int32_t OnLostFocus(CUIWidget* widget, CUIWidget* next);
  virtual void OnVisibleChanged(int32_t visible);

  virtual int32_t OnMouseEvent(CUIMouseEvent* e);
  virtual int32_t OnCloseEvent(CUICloseEvent* e);
  virtual int32_t OnTimerEvent(CUITimerEvent* e);
  virtual int32_t OnKeyboardEvent(CUIKeyboardEvent* e);
  virtual void OnBroadcastEvent(CUIBroadcastEvent* e);
  virtual uint32_t GetStateBackgroundColor() const;
  virtual uint32_t GetStateFontColor() const;
  virtual CUIWidget* GetEffectOwner() { return this; }

  // Event records.
  template <int R>
  void SetRecord(const typename SUIRecord<R>::Delegate& delegate) {
    delegate.GetBinding(m_records[R]);
  }
  void SetRecordBinding(int32_t record, const SBaseDelegateBinding& binding) { m_records[record] = binding; }
  bool IsRecordBound(int32_t record) const { return m_records[record].stub != nullptr; }

  void RenderChildren(CUIBatchRenderer& batches, CDspView* view, const SUIRect& clip, int32_t drawWhileDragged);
  // Cuts the quad to the clip and the texture rectangle (u left, v bottom,
  // u right, v top) alike; false when nothing is left to draw.
  static bool ClipRect(SUIRect& quad, SUIRect& textureRect, const SUIRect& clip);
  // The background quad of Draw without the text; false when wholly outside the clip.
  bool DrawBackground(CUIBatchRenderer& batches, const SUIRect& screenRect, CDspView* view, const SUIRect& clip);
  const SUIStateTexture* GetStateTexture(int32_t state) const;

  // Effects run by the effect owner's manager; AddEffect takes the effect.
  int32_t AddEffect(CUIFXBase* effect, float start, float end, int32_t keep);
  void RemoveEffect(int32_t id);
  void ClearEffects();
  CUIFXManager& GetEffects();

  // Dialog files.
  void ReadXmlAttributes(CXmlHandle& element);
  // Reads the first non-comment element from node on: a "Children" list, an
  // "InactiveArea" or one widget, which is created through the desktop's
  // factory and added to parent.
  void ReadChildren(CXmlHandle& node, CUIWidget* parent, int32_t depth = 0);
  // Colour groups: 0 "bg_", 1 "font_", 2 "font_outline_", 3 "edit_font_",
  // 4 "edit_font_outline_", 5 "cursor_"; missing components keep the group's default.
  static uint32_t ReadColor(CXmlHandle& element, int32_t group);
  // A text attribute converted by the document's encoding; false when absent or empty.
  static bool ReadTextAttribute(CXmlHandle& element, const std::string& name, std::u16string& out);
  // The font manager's font of that name.
  void SetFontByName(const std::string& name);
  float GetTooltipWidth() const { return m_tooltipWidth; }
  void SetTooltipWidth(float width) { m_tooltipWidth = width; }
  int32_t GetTooltipBestFit() const { return m_tooltipBestFit; }
  void SetTooltipBestFit(int32_t on) { m_tooltipBestFit = on; }
  // 0 none, 1 UL, 2 UR, 3 LR, 4 LL: the tooltip's corner anchored at tooltipPos.
  int32_t GetTooltipCorner() const { return m_tooltipCorner; }
  void SetTooltipCorner(int32_t corner, SUIPoint pos) {
    m_tooltipCorner = corner;
    m_tooltipPos = pos;
  }
  SUIPoint GetTooltipPos() const { return m_tooltipPos; }
  int32_t GetTextAlignHoriz() const { return m_alignHoriz; }
  int32_t GetTextAlignVert() const { return m_alignVert; }
  const std::vector<SUIInactiveArea>& GetInactiveAreas() const { return m_inactiveAreas; }

  // Tree.
  CUIWidget* FindChild(const std::string& name) const;
  // Selection among the children (scroll views' entries): state 2 is not selected.
  void SelectChildrenAt(SUIPoint p, int32_t state);
  void ClearChildSelection();
  void SetChildSelectionState(CUIWidget* child, int32_t state);
  CUIWidget* GetFirstSelectedChild() const;
  CUIWidget* FindChildAtPoint(SUIPoint p) const;
  CUIWidget* FindChildById(int32_t userId) const;
  CUIWidget* GetChildAt(size_t index) const { return index < m_children.size() ? m_children[index] : nullptr; }
  int32_t IndexOfChild(const CUIWidget* child) const;
  int32_t CountChildren(bool recursive) const;
  const CUIWidget* FindDescendant(const CUIWidget* widget) const;
  const std::vector<CUIWidget*>& GetChildren() const { return m_children; }
  CUIWidget* GetParent() const { return m_parent; }
  bool IsVisibleInHierarchy() const;
  bool IsVisible() const { return m_visible != 0; }
  bool IsEnabled() const { return m_enabled != 0; }
  const std::string& GetName() const { return m_name; }
  void SetName(const std::string& name) { m_name = name; }
  int32_t GetId() const { return m_id; }
  int32_t GetUserId() const { return m_userId; }
  void SetUserId(int32_t id) { m_userId = id; }

  // Geometry.
  const SUIRect& GetRect() const { return m_rect; }
  // The screen rectangle, or the rectangle itself while dragging.
  const SUIRect& GetAbsoluteRect() const { return m_dragging ? m_rect : m_screenRect; }
  void UpdateAbsoluteRect();

  // Text.
  void SetTextAlignHoriz(int32_t align, float userX);
  void SetTextAlignVert(int32_t align, float userY);
  SUIPoint GetTextOffset() const { return {m_textX, m_textY}; }
  float GetTextWidth() const { return m_textWidth; }
  float GetTextHeight() const { return m_textHeight; }
  float GetTextHeightScaled() const;
  CUIFont* GetFont() const { return m_font; }
  void SetFontColor(uint32_t color) { m_textColor = color; }
  uint32_t GetFontColor() const { return m_textColor; }
  uint32_t GetFontOutlineColor() const { return m_outlineColor; }
  uint32_t GetBackgroundColor() const { return m_backgroundColor; }
  void SetStateBackgroundColor(int32_t state, uint32_t color) { m_stateBackgroundColors[state] = color; }
  void SetStateFontColor(int32_t state, uint32_t color) { m_stateTextColors[state] = color; }
  int32_t GetSelectionState() const { return m_selectionState; }
  void LayoutText();

  // Tooltip and quick info.
  void SetTooltipText(const std::u16string& text);
  const std::u16string& GetTooltipText() const { return m_tooltipText; }
  void SetTooltipDelay(float seconds) { m_tooltipDelay = seconds; }
  void SetQuickInfoText(const std::u16string& text) { m_quickInfoText = text; }
  const std::u16string& GetQuickInfoText() const { return m_quickInfoText; }

  // Inactive areas.
  void AddInactiveArea(const SUIInactiveArea& area) { m_inactiveAreas.push_back(area); }
  void ClearInactiveAreas() { m_inactiveAreas.clear(); }
  bool IsPointInInactiveArea(SUIPoint p, bool recursive) const;

  // Events: only the desktop has a queue.
  void PostEvent(CUIEvent* event);

  // Hover.
  void SetMouseOver(int32_t flag, const CUIMouseEvent* e);
  bool IsMouseOver() const { return m_mouseOver != 0; }
  void MouseLeaveTree(const CUIMouseEvent* e);

  // Mouse capture: the widget that receives every mouse event while a button
  // is held or a drag runs.
  static CUIWidget* GetMouseCapture();
  static void SetMouseCapture(CUIWidget* widget);
  static void ClearMouseCapture();

  // Drag and drop.
  void SetDraggable(int32_t flag) { m_draggable = flag; }
  bool IsDraggable() const { return m_draggable != 0; }
  bool IsDragging() const { return m_dragging != 0; }
  void BeginDrag(SUIPoint p);
  void CancelDrag(bool restore);
  bool IsDragOver() const { return m_dragOver != 0; }
  void SetDragOverFlag(int32_t flag) { m_dragOver = flag; }
  void SetDragOver(int32_t flag, CUIWidget* dragged, const CUIMouseEvent* e);
  void DragLeaveTree(CUIWidget* dragged, const CUIMouseEvent* e);

  // Keyboard focus.
  void SetFocusable(int32_t flag);
  bool IsFocusable() const { return m_focusable != 0; }
  void SetFocusIndex(int32_t index) { m_focusIndex = index; }
  int32_t GetFocusIndex() const { return m_focusIndex; }
  bool SetFocus(CUIWidget* child);
  void FocusChild(CUIWidget* child);
  void ClearFocus();
  void FocusNext();
  void FocusPrevious();
  void AddToFocusList(CUIWidget* child);
  void RemoveFromFocusList(CUIWidget* child);
  void ClearFocusList();
  void ResetFocusCursor() { m_focusCursor = m_focusList.empty() ? kFocusEnd : 0; }
  const std::vector<CUIWidget*>& GetFocusList() const { return m_focusList; }
  static CUIWidget* GetKeyboardFocus();

  int32_t IsModal() const { return m_modal; }

  // The process-wide state every widget shares: mouse capture, keyboard focus
  // and the id counter. Toolkit shutdown starts them afresh.
  static void ResetToolkitState();

 protected:
  void SetDrawSelf(int32_t flag) { m_drawSelf = flag; }
  // A strip at the right edge that the text keeps clear of (a part drawn
  // there): alignment works in the width left of it, and text is cut at it.
  void SetTextRightInset(float inset);
  void SetEventManager(CUIEventManagerBase* manager);
  void SetModalFlag(int32_t flag) { m_modal = flag; }

  int32_t HandleCharEvent(CUI_WM_CHAR_Event* e);
  int32_t HandleWmKeyDownEvent(CUI_WM_KEYDOWN_Event* e);

 private:
  static constexpr size_t kFocusEnd = static_cast<size_t>(-1);

  void InitDefaults();
  void ReleaseTextures();
  int32_t DispatchMouseToChildren(CUIMouseEvent* e);
  int32_t HandleMouseDown(CUIMouseEvent* e);
  int32_t HandleMouseUp(CUIMouseEvent* e);
  int32_t HandleMouseMove(CUIMouseEvent* e);
  int32_t HandleKeyUp(CUIKeyboardEvent* e);
  int32_t DragOver(CUIWidget* dragged, CUIMouseEvent* e);
  int32_t DragOverChildren(CUIWidget* dragged, CUIMouseEvent* e);
  int32_t Drop(CUIWidget* dragged, CUIMouseEvent* e);
  bool IsHitCandidate(SUIPoint p) const;
  template <class Event, class Hook>
  int32_t TextToChildren(Event* e, Hook hook);
  void MoveFocus(int32_t direction);

  std::array<SBaseDelegateBinding, kRecCount> m_records{};
  CUIEventManagerBase* m_eventManager = nullptr;  // owned
  int32_t m_modal = 0;
  int32_t m_drawSelf = 1;
  int32_t m_selectionState = kNotSelected;
  std::map<int32_t, uint32_t> m_stateBackgroundColors;
  std::map<int32_t, uint32_t> m_stateTextColors;
  std::string m_name = "<Unknown>";
  int32_t m_visible = 1;
  int32_t m_enabled = 1;
  CUIWidget* m_parent = nullptr;
  std::vector<CUIWidget*> m_children;  // owned; later children draw on top
  SUIRect m_rect{0, 0, 1, 1};
  SUIRect m_screenRect{0, 0, 1, 1};
  std::u16string m_text;
  std::u16string m_quickInfoText;
  std::u16string m_tooltipText;
  float m_textWidth = 0;
  float m_textHeight = 0;
  float m_textX = 0;
  float m_textY = 0;
  int32_t m_alignHoriz = kAlignCenter;
  float m_userX = 0;
  float m_textRightInset = 0;
  int32_t m_alignVert = kAlignCenter;
  float m_userY = 0;
  CUIFont* m_font = nullptr;  // not owned
  uint32_t m_textColor = 0xFF000000;
  uint32_t m_outlineColor = 0;
  uint32_t m_backgroundColor = 0xFFFFFFFF;
  int32_t m_mouseOver = 0;
  int32_t m_focusable = 0;
  int32_t m_focusIndex = -1;
  std::vector<CUIWidget*> m_focusList;  // sorted by focus index
  size_t m_focusCursor = kFocusEnd;
  int32_t m_dragOver = 0;
  int32_t m_dragging = 0;
  int32_t m_draggable = 0;
  SUIRect m_savedRect;
  int32_t m_id;
  float m_tooltipDelay = 0.5f;
  std::vector<SUIInactiveArea> m_inactiveAreas;
  int32_t m_userId = 0;
  std::map<int32_t, SUIStateTexture> m_stateTextures;
  std::unique_ptr<CUIFXManager> m_effects;  // made on first use
  std::string m_locaTag;
  std::string m_quickInfoLocaTag;
  std::string m_tooltipLocaTag;
  float m_tooltipWidth = 150;
  int32_t m_tooltipBestFit = 1;
  int32_t m_tooltipCorner = 0;
  SUIPoint m_tooltipPos{0, 0};
};
