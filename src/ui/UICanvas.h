#pragma once
// The content widget of a scroll view: a layout object places its children
// one after another, the canvas grows to their extent and draws them clipped
// to the visible window the scroll view sets. Also the layout objects and the
// edit box's caret widget.

#include <cstdint>
#include <memory>
#include <string>

#include "ui/UIWidget.h"

// Places items; the base keeps every item where it is.
class CUILayoutBase {
 public:
  virtual ~CUILayoutBase() = default;
  virtual void PlaceItem(const SUIRect& item, SUIRect& out) { out = item; }
  virtual void Reset() {}
};

// Stacks items from the top without gaps, shifted right by the indent; past
// the maximum count (-1: none) items keep their own rectangles.
class CUILayoutList : public CUILayoutBase {
 public:
  explicit CUILayoutList(float indent = 0, int32_t maximumCount = -1) : m_maximumCount(maximumCount), m_indent(indent) {}
  void PlaceItem(const SUIRect& item, SUIRect& out) override;
  void Reset() override {
    m_placedCount = 0;
    m_nextY = 0;
  }

 private:
  int32_t m_maximumCount;
  int32_t m_placedCount = 0;
  float m_indent;
  float m_nextY = 0;
};

class CUICanvas : public CUIWidget {
 public:
  // Null: the base layout.
  explicit CUICanvas(CUILayoutBase* layout = nullptr);
  ~CUICanvas() override;

  void AddChild(CUIWidget* child) override;
  void RemoveChild(CUIWidget* child, int32_t deleteIt) override;
  void RemoveAllChildren(int32_t deleteThem) override;
  void OnChildLayoutChanged(CUIWidget* child) override;
  void Render(CUIBatchRenderer& batches, CDspView* view, const SUIRect& clip, int32_t drawWhileDragged) override;

  // Deletes the current layout; the children stay where they are until the
  // next Relayout or AddChild.
  void SetLayout(CUILayoutBase* layout);
  void SetVisibleWindow(float left, float top, float right, float bottom) { m_window = {left, top, right, bottom}; }
  void FitToChildren(int32_t notify);
  void Relayout(int32_t notify);

 private:
  SUIRect m_window;
  std::unique_ptr<CUILayoutBase> m_layout;
};

// The edit box's blinking caret: a plain widget of its own class.
class CUICursor : public CUIWidget {
 public:
  CUICursor() = default;
  CUICursor(const std::string& name, const std::u16string& text, const SUIRect& rect, CUIWidget* parent)
      : CUIWidget(name, text, rect, parent) {}
  CUICursor(CUIWidget* parent, CXmlHandle& element) : CUIWidget(parent, element) {}
};
