/*
 * Two labels, one for a time and one for free text, share a single look and start hidden. Their
 * show methods set the content and make them visible.
 */
#include "gui/GUITimerDisplay.h"

#include <cstdio>

#include "base/StringConversion.h"

namespace {

constexpr int32_t kAlignCentre = 2;
constexpr uint32_t kHalfGrey = 0x80808080;

// Centred text on a half-transparent grey, hidden until called.
void InitDisplayLook(CUIWidget& w) {
  w.SetTextAlignVert(kAlignCentre, 0.0f);
  w.SetTextAlignHoriz(kAlignCentre, 0.0f);
  w.SetBackgroundColor(kHalfGrey);
  w.SetVisible(0);
}

}  // namespace

CGUITimerDisplay::CGUITimerDisplay() { InitLook(); }

CGUITimerDisplay::CGUITimerDisplay(const std::string& name, const std::u16string& text, const SUIRect& rect,
                                   CUIWidget* parent)
    : CUILabel(name, text, rect, parent) {
  InitLook();
}

// InitLook runs after the base constructor has taken the element, so its alignment, background and
// hidden state win over the layout's.
CGUITimerDisplay::CGUITimerDisplay(CUIWidget* parent, CXmlHandle& element) : CUILabel(parent, element) { InitLook(); }

void CGUITimerDisplay::InitLook() { InitDisplayLook(*this); }

void CGUITimerDisplay::SetSeconds(uint32_t seconds) {
  char text[32];
  // Minutes are not split into hours: 125 gives "2 : 05" and 3725 gives "62 : 05". The largest
  // value has eight digits of minutes and fits the buffer.
  std::snprintf(text, sizeof(text), "%u : %02u", seconds / 60u, seconds % 60u);
  SetText(Utf8ToWide(text));
}

void CGUITimerDisplay::Hide() {
  // The text goes back to "0 : 00", so no old time remains in the hidden label.
  SetSeconds(0);
  SetVisible(0);
}

void CGUITimerDisplay::ShowSeconds(uint32_t seconds) {
  SetVisible(1);
  SetSeconds(seconds);
}

CGUITextDisplay::CGUITextDisplay() { InitLook(); }

CGUITextDisplay::CGUITextDisplay(const std::string& name, const std::u16string& text, const SUIRect& rect,
                                 CUIWidget* parent)
    : CUILabel(name, text, rect, parent) {
  InitLook();
}

CGUITextDisplay::CGUITextDisplay(CUIWidget* parent, CXmlHandle& element) : CUILabel(parent, element) { InitLook(); }

void CGUITextDisplay::InitLook() { InitDisplayLook(*this); }

void CGUITextDisplay::ShowText(std::string text) {
  SetTextA(text);
  SetVisible(1);
}
