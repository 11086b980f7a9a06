/*
 * Sizes, places and draws a text box for a target widget. The setters only raise m_relayout; the
 * next Render then calls Relayout, which measures the text, picks a position and lays the text out
 * again there. Until the flag is raised again the box stays put, even if the mouse moves.
 */
#include "ui/UIToolTip.h"

#include <algorithm>

#include "ui/UIDesktop.h"
#include "ui/UIFont.h"
#include "ui/UIFontManager.h"
#include "ui/UIRichText.h"
#include "ui/UIToolkit.h"

CUIToolTip::CUIToolTip() { Init(); }

CUIToolTip::CUIToolTip(const std::string& name, const std::u16string& text, const SUIRect& rect, CUIWidget* parent)
    : CUIWidget(name, text, rect, parent) {
  Init();
}

CUIToolTip::~CUIToolTip() = default;

void CUIToolTip::Init() {
  CUIFontManager* fonts = CUIFontManager::Instance();
  m_tipFont = fonts ? fonts->GetFont("Medium") : GetFont();
  m_richText = std::make_unique<CUIRichText>(m_tipFont);
  SetBackgroundColor(kBackground);
  m_relayout = 0;
}

void CUIToolTip::SetFont(CUIFont* font) {
  CUIWidget::SetFont(font);
  m_tipFont = font;
  // The rich text is built around a font, so a new font needs a new object and a fresh layout.
  m_richText = std::make_unique<CUIRichText>(font);
  m_relayout = 1;
}

void CUIToolTip::SetTarget(CUIWidget* widget) {
  if (widget == m_target) return;
  m_target = widget;
  m_relayout = 1;
}

void CUIToolTip::SetTipText(const std::u16string& text) {
  if (text == GetTooltipText()) return;
  m_relayout = 1;
  SetTooltipText(text);
}

// Layout works in pixels while the results are in virtual units, hence the scaling both ways. This
// pass has no view and serves only to find the text's extent.
void CUIToolTip::Measure(float& width, float& height) {
  const SUIScreenScale& s = UIGetScreenScale();
  width = m_target ? m_target->GetTooltipWidth() : 150.0f;
  const float lineHeight = m_tipFont ? m_tipFont->GetLineHeight() : 0.0f;
  const SUIRect area{5, 5, width * s.virtualToPixelX, s.virtualToPixelY * lineHeight};
  const SUIRect screen{0, 0, 1024, 768};
  m_richText->Layout(GetTooltipText(), area, nullptr, &screen, 0, true);
  // Best fit shrinks the box to the widest line plus 10 units; otherwise the target's width
  // stands.
  if (!m_target || m_target->GetTooltipBestFit()) width = s.pixelToVirtualX * m_richText->GetWidestLine() + 10;
  height = s.pixelToVirtualY * (m_richText->GetBottom() - area.top) + 5;
}

void CUIToolTip::Relayout(SUIPoint mouse, CDspView* view, const SUIRect& clip) {
  float w = 0, h = 0;
  Measure(w, h);
  float x = 0, y = 0;
  const int32_t corner = m_target ? m_target->GetTooltipCorner() : 0;
  if (corner >= 1 && corner <= 4) {
    const SUIPoint a = m_target->GetTooltipPos();
    // The corner number says which corner of the box sits on the anchor: 1 top left, 2 top right,
    // 3 bottom right, 4 bottom left.
    x = corner == 1 || corner == 4 ? a.x : a.x - w;
    y = corner == 1 || corner == 2 ? a.y : a.y - h;
    // Only the right and bottom edges are kept on the screen.
    if (x + w > 1024) x = 1024 - w;
    if (y + h > 768) y = 768 - h;
  } else {
    CUIDesktop* desktop = CUIDesktop::Instance();
    const SUIRect c = desktop ? desktop->GetMouseCursorRect() : SUIRect{mouse.x, mouse.y, mouse.x, mouse.y};
    SUIRect u = c;
    if (m_target) {
      const SUIRect& t = m_target->GetAbsoluteRect();
      // Joining cursor and target lets the box clear both of them vertically.
      u = {std::min(c.left, t.left), std::min(c.top, t.top), std::max(c.right, t.right), std::max(c.bottom, t.bottom)};
    }
    // Below is tried first, then above, then the screen's bottom edge. With u from 700 to 740 and
    // h = 50, below would reach 790, so y becomes 650.
    if (u.bottom + h <= 768) y = u.bottom;
    else if (u.top - h >= 0) y = u.top - h;
    else y = 768 - h;
    x = c.left;
    if (x + w > 1024) x = 1024 - w;
  }
  const SUIScreenScale& s = UIGetScreenScale();
  m_richText->Layout(GetTooltipText(),
                     {x * s.virtualToPixelX + 5, y * s.virtualToPixelY + 5, (x + w) * s.virtualToPixelX,
                      (y + h) * s.virtualToPixelY},
                     view, &clip, GetDepth() + 1, false);
  SetRect({x, y, x + w, y + h}, 1);
  m_relayout = 0;
}

void CUIToolTip::Render(CUIBatchRenderer& batches, CDspView* view, const SUIRect& clip, int32_t drawWhileDragged) {
  // Layout waits until here because it needs the view and clip rectangle.
  if (m_relayout) {
    CUIDesktop* desktop = CUIDesktop::Instance();
    Relayout(desktop ? SUIPoint{desktop->GetMouseX(), desktop->GetMouseY()} : SUIPoint{}, view, clip);
  }
  CUIWidget::Render(batches, view, clip, drawWhileDragged);
  if (IsVisibleInHierarchy()) m_richText->Draw(batches);
}
