/*
 * Keeps a rich-text layout in step with its widget. A changed rectangle, font or outline colour
 * just marks the layout dirty, and Render redoes it once the widget is visible. SetText lays out
 * immediately, so that the new height is known before drawing. After each layout FitHeight sets
 * the widget's height from the text, which passes through SetRect and can mark the layout dirty
 * again.
 */
#include "ui/UILabelExt.h"

#include "base/StringConversion.h"
#include "ui/UIDesktop.h"
#include "ui/UIRichText.h"
#include "ui/UIToolkit.h"

std::u16string EscapeRichText(const std::u16string& text) {
  std::u16string out = text;
  EscapeMarkup(out);
  return out;
}

void SetWidgetHeight(CUIWidget* widget, float height, int32_t relayoutChildren) {
  const SUIRect& r = widget->GetRect();
  // An unchanged height stops here, so a repeated layout of the same text does not set off another
  // SetRect.
  if (r.Height() == height) return;
  widget->SetRect({r.left, r.top, r.right, r.top + height}, relayoutChildren);
}

template <class Base>
CUIRichTextWidget<Base>::CUIRichTextWidget() {
  CreateRichText();
}

template <class Base>
CUIRichTextWidget<Base>::CUIRichTextWidget(const std::string& name, const std::u16string& text, const SUIRect& rect,
                                           CUIWidget* parent)
    : Base(name, text, rect, parent) {
  CreateRichText();
}

template <class Base>
CUIRichTextWidget<Base>::CUIRichTextWidget(CUIWidget* parent, CXmlHandle& element) : Base(parent, element) {
  CreateRichText();
}

template <class Base>
CUIRichTextWidget<Base>::~CUIRichTextWidget() {
  m_markup.clear();
}

template <class Base>
void CUIRichTextWidget<Base>::CreateRichText() {
  // Called from the constructor bodies, when Base is complete and GetFont can be asked.
  m_richText = std::make_unique<CUIRichText>(this->GetFont());
  m_lastAbsoluteRect = this->GetAbsoluteRect();
}

template <class Base>
SUIRect CUIRichTextWidget<Base>::TextArea() const {
  const SUIScreenScale& s = UIGetScreenScale();
  const SUIRect& a = this->GetAbsoluteRect();
  // The top inset is in interface units, as is the one FitHeight adds back:
  // in pixels it left the widget short of its text's last line below
  // 1024 x 768 (a list's last row lost its descenders at 640 x 480).
  return {a.left * s.virtualToPixelX + kTextInset, (a.top + kTextInset) * s.virtualToPixelY,
          a.right * s.virtualToPixelX, a.bottom * s.virtualToPixelY};
}

template <class Base>
void CUIRichTextWidget<Base>::FitHeight() {
  // Measures from the text's top, which already lies below the inset, hence the inset added back.
  // Text 10 pixels high at 1.6 units per pixel gives 16 + 5 = 21 units.
  const float pixels = m_richText->GetBottom() - TextArea().top;
  SetWidgetHeight(this, pixels * UIGetScreenScale().pixelToVirtualY + kTextInset, 1);
}

template <class Base>
void CUIRichTextWidget<Base>::RelayoutNow() {
  CUIDesktop* desktop = CUIDesktop::Instance();
  // A provisional layout to obtain the height: it has no clip, depth 0 and, without a desktop, no
  // view.
  m_richText->Layout(m_markup, TextArea(), desktop ? desktop->GetView() : nullptr, nullptr, 0, false);
  FitHeight();
  // Laid out again at the next draw, with the layer's clip and depth.
  m_layoutDirty = 1;
}

template <class Base>
void CUIRichTextWidget<Base>::Update() {
  Base::Update();
  const SUIRect& a = this->GetAbsoluteRect();
  // SetRect compares the widget's own rectangle; this check catches a changed absolute one.
  if (!(a == m_lastAbsoluteRect)) {
    m_layoutDirty = 1;
    m_lastAbsoluteRect = a;
  }
}

template <class Base>
void CUIRichTextWidget<Base>::SetRect(const SUIRect& rect, int32_t notifyParent) {
  const bool changed = !(rect == this->GetRect());
  Base::SetRect(rect, notifyParent);
  if (changed) m_layoutDirty = 1;
}

template <class Base>
void CUIRichTextWidget<Base>::SetDefaultFont() {
  Base::SetDefaultFont();
  // The font is passed in when the rich text is built, so a new font needs a new object, made
  // after Base has switched.
  m_richText = std::make_unique<CUIRichText>(this->GetFont());
  m_layoutDirty = 1;
}

template <class Base>
void CUIRichTextWidget<Base>::SetFont(CUIFont* font) {
  Base::SetFont(font);
  m_richText = std::make_unique<CUIRichText>(this->GetFont());
  m_layoutDirty = 1;
}

template <class Base>
void CUIRichTextWidget<Base>::SetFontOutlineColor(uint32_t color) {
  m_richText->SetOutlineColor(color);
  m_layoutDirty = 1;
  Base::SetFontOutlineColor(color);
}

template <class Base>
void CUIRichTextWidget<Base>::SetTextA(const std::string& text) {
  if (!text.empty()) SetText(AnsiToWide(text));
}

template <class Base>
void CUIRichTextWidget<Base>::SetText(const std::u16string& text) {
  if (text == m_markup) return;
  m_markup = text;
  RelayoutNow();
}

template <class Base>
void CUIRichTextWidget<Base>::Render(CUIBatchRenderer& batches, CDspView* view, const SUIRect& clip,
                                     int32_t drawWhileDragged) {
  SUIRect r = this->GetAbsoluteRect(), t;
  // A list may have moved this row since the frame's update (a row above it
  // fitted its height to its text): the text is laid out where it now is.
  if (!(r == m_lastAbsoluteRect)) {
    m_layoutDirty = 1;
    m_lastAbsoluteRect = r;
  }
  const bool visible = CUIWidget::ClipRect(r, t, clip);
  // A clipped-away widget keeps its dirty flag and is laid out when it comes into view.
  if (m_layoutDirty && visible) {
    m_richText->Layout(m_markup, TextArea(), view, &clip, this->GetDepth() + 1, false);
    FitHeight();
    // Cleared last, because FitHeight may set it again through SetRect.
    m_layoutDirty = 0;
  }
  Base::Render(batches, view, clip, drawWhileDragged);
  // Drawn after Base so that the text lies over the widget's own drawing.
  if (visible && this->IsVisibleInHierarchy()) m_richText->Draw(batches);
}

// The template bodies are in this source file, so another base class needs its own line here to
// link.
template class CUIRichTextWidget<CUILabel>;
template class CUIRichTextWidget<CUIButton>;
