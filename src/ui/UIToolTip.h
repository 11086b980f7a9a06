#pragma once
// The tooltip: a widget's tooltip text as rich text in a dark translucent box
// beside the mouse cursor or anchored at a corner. The desktop decides when
// it shows and for which widget; the tooltip lays itself out when the target
// or the text changes.

#include <memory>

#include "ui/UIWidget.h"

class CUIRichText;

class CUIToolTip : public CUIWidget {
 public:
  static constexpr uint32_t kBackground = 0xC8141414;

  CUIToolTip();
  CUIToolTip(const std::string& name, const std::u16string& text, const SUIRect& rect, CUIWidget* parent);
  ~CUIToolTip() override;

  void Update() override { CUIWidget::Update(); }
  void Render(CUIBatchRenderer& batches, CDspView* view, const SUIRect& clip, int32_t drawWhileDragged) override;
  // The desktop hands the owner's tooltip text in through SetText.
  void SetText(const std::u16string& text) override { SetTipText(text); }
  std::u16string GetText() const override { return GetTooltipText(); }

  // The font of the tip text (the font manager's "Medium" at first).
  void SetFont(CUIFont* font) override;
  void SetTarget(CUIWidget* widget);
  CUIWidget* GetTarget() const { return m_target; }
  void SetTipText(const std::u16string& text);

  // Width and height of the box for the target's settings (virtual units).
  void Measure(float& width, float& height);
  // Places the box for the mouse position and lays the text out for drawing.
  void Relayout(SUIPoint mouse, CDspView* view, const SUIRect& clip);

 private:
  void Init();

  std::unique_ptr<CUIRichText> m_richText;
  CUIWidget* m_target = nullptr;  // not owned
  CUIFont* m_tipFont = nullptr;
  int32_t m_relayout = 0;
};
