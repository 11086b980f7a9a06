#pragma once
// The rubber band of the selection tool: a translucent dark box with a
// one-pixel outline between the anchor and the pointer, kept on the screen.

#include "ui/UIWidget.h"

class CUISelectionRectangle : public CUIWidget {
 public:
  static constexpr uint32_t kOutlineColor = 0xFFC87606;

  CUISelectionRectangle();
  CUISelectionRectangle(const std::string& name, const std::u16string& text, const SUIRect& rect, CUIWidget* parent);

  void Render(CUIBatchRenderer& batches, CDspView* view, const SUIRect& clip, int32_t drawWhileDragged) override;
  void Draw(CUIBatchRenderer& batches, const SUIRect& screenRect, CDspView* view, const SUIRect& clip) override;

  void Begin(SUIPoint p);
  // The rectangle between the anchor and p, applied only while it lies on the desktop.
  void DragTo(SUIPoint p);
  void End();
  bool IsShowing() const;
  bool IsActive() const { return m_active != 0; }

 private:
  void Reset();

  SUIPoint m_anchor{0, 0};
  uint8_t m_active = 0;
};
