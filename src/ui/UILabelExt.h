#pragma once
// Widgets with rich-text content: the label and the button that lay their
// markup out into their own rectangle, grow or shrink to the laid-out text's
// height and draw it over the ordinary widget drawing.

#include <memory>
#include <string>

#include "ui/UIButton.h"
#include "ui/UILabel.h"

class CUIRichText;

template <class Base>
class CUIRichTextWidget : public Base {
 public:
  // Room between the widget's top-left edges and the text: pixels at the
  // left, interface units at the top.
  static constexpr float kTextInset = 5.0f;

  CUIRichTextWidget();
  CUIRichTextWidget(const std::string& name, const std::u16string& text, const SUIRect& rect, CUIWidget* parent);
  CUIRichTextWidget(CUIWidget* parent, CXmlHandle& element);
  ~CUIRichTextWidget() override;

  void Update() override;
  void SetRect(const SUIRect& rect, int32_t notifyParent) override;
  void SetDefaultFont() override;
  void SetFont(CUIFont* font) override;
  void SetFontOutlineColor(uint32_t color) override;
  // A non-empty text in code page 1252; an empty one keeps the markup.
  void SetTextA(const std::string& text) override;
  // The markup; a new one is laid out at once.
  void SetText(const std::u16string& text) override;
  std::u16string GetText() const override { return m_markup; }
  void Render(CUIBatchRenderer& batches, CDspView* view, const SUIRect& clip, int32_t drawWhileDragged) override;

  bool IsLayoutDirty() const { return m_layoutDirty != 0; }
  const CUIRichText& GetRichText() const { return *m_richText; }

 private:
  void CreateRichText();
  void RelayoutNow();
  SUIRect TextArea() const;
  void FitHeight();

  std::unique_ptr<CUIRichText> m_richText;
  int32_t m_layoutDirty = 0;
  std::u16string m_markup;
  SUIRect m_lastAbsoluteRect;
};

class CUILabelExt final : public CUIRichTextWidget<CUILabel> {
 public:
  using CUIRichTextWidget<CUILabel>::CUIRichTextWidget;
};

class CUIButtonExt final : public CUIRichTextWidget<CUIButton> {
 public:
  using CUIRichTextWidget<CUIButton>::CUIRichTextWidget;
};

// "&", "<" and ">" as entities, so that a text shows as typed in rich text.
std::u16string EscapeRichText(const std::u16string& text);

// Gives the widget that height (top, left and right kept) when it differs.
void SetWidgetHeight(CUIWidget* widget, float height, int32_t relayoutChildren);
