#pragma once
// The scrolling container: a view area showing part of a content canvas, a
// vertical and a horizontal bar attached only while the content does not
// fit, a corner piece between them, and one selected entry. Children added to
// the view go into the canvas, whose layout places them.

#include <cstdint>
#include <string>

#include "ui/UIWidget.h"

class CUIButton;
class CUICanvas;
class CUILayoutBase;
class CUIScrollBar;

class CUIScrollView : public CUIWidget {
 public:
  static constexpr float kBar = 15;

  // Null layout: the base layout, which leaves entries where they are.
  explicit CUIScrollView(CUILayoutBase* layout = nullptr);
  CUIScrollView(const std::string& name, const std::u16string& text, const SUIRect& rect, CUILayoutBase* layout,
                CUIWidget* parent);
  CUIScrollView(CUIWidget* parent, CXmlHandle& element);
  ~CUIScrollView() override;

  void Update() override;
  void AddChild(CUIWidget* child) override;
  void RemoveChild(CUIWidget* child, int32_t deleteIt) override;
  void RemoveAllChildren(int32_t deleteThem) override;
  void SetRect(const SUIRect& rect, int32_t notifyParent) override;
  void OnChildLayoutChanged(CUIWidget* child) override;
  void Render(CUIBatchRenderer& batches, CDspView* view, const SUIRect& clip, int32_t drawWhileDragged) override;
  int32_t OnMouseEvent(CUIMouseEvent* e) override;

  virtual void SelectEntry(CUIWidget* entry);
  virtual CUIWidget* GetSelectedEntry() const;
  virtual void SelectEntryAt(const CUIMouseEvent* e);
  virtual float GetMinContentWidth() const { return 0; }
  virtual void RelayoutContent() { LayoutScrollBars(); }
  virtual void LayoutScrollBars();

  void SetSelectionDelegate(const CBaseDelegate2<CUIScrollView*, const CUIWidget*>& delegate) {
    delegate.GetBinding(m_selectionDelegate);
  }
  void ClearSelection();
  void SetLayout(CUILayoutBase* layout);
  CUICanvas* GetContent() const { return m_content; }
  const SUIRect& GetViewArea() const { return m_viewArea; }
  void SetVerticalBarHidden(int32_t hidden);
  void SetHorizontalBarHidden(int32_t hidden);
  void ShowVerticalBar(bool show);
  void ShowHorizontalBar(bool show);
  bool IsVerticalBarShown() const;
  bool IsHorizontalBarShown() const;
  bool IsCornerShown() const;
  CUIScrollBar* GetVerticalBar() const { return m_vertical; }
  CUIScrollBar* GetHorizontalBar() const { return m_horizontal; }
  CUIButton* GetCorner() const { return m_corner; }
  void SetTopOffset(float offset) { m_topOffset = offset; }
  void SetClickSelectionState(int32_t state) { m_clickSelectionState = state; }
  int32_t GetClickSelectionState() const { return m_clickSelectionState; }

  void ScrollToStart();
  void ScrollToStartHorizontal();
  void ScrollToEnd();
  void ScrollToEndHorizontal();
  void StepUp();
  void StepDown();
  void StepLeft();
  void StepRight();
  void ScrollUp(float amount);
  void ScrollDown(float amount);
  void ScrollLeft(float amount);
  void ScrollRight(float amount);
  void PageUp();
  void PageDown();
  void PageLeft();
  void PageRight();

  int32_t GetEntryCount(bool withNested) const;
  CUIWidget* GetEntry(size_t index) const;
  CUIWidget* FindEntryById(int32_t id) const;

 protected:
  void FireSelection(const CUIWidget* entry) {
    InvokeBinding<CUIScrollView*, const CUIWidget*>(m_selectionDelegate, this, entry);
  }

 private:
  void BuildParts(CUILayoutBase* layout);
  void PlaceScrollBars();
  void Attach(CUIWidget* part, bool attach);
  bool IsAttached(const CUIWidget* part) const { return part && part->GetParent() == this; }

  SBaseDelegateBinding m_selectionDelegate;
  CUIScrollBar* m_vertical = nullptr;
  CUIScrollBar* m_horizontal = nullptr;
  CUIButton* m_corner = nullptr;
  int32_t m_verticalHidden = 0;
  int32_t m_horizontalHidden = 0;
  SUIRect m_viewArea;
  CUICanvas* m_content = nullptr;
  float m_topOffset = 0;
  int32_t m_clickSelectionState = 0;
  // Scrolled to the end and not moved up since: growing or shrinking content
  // keeps the end in view, as a log or chat list should.
  bool m_stickToEnd = false;
};
