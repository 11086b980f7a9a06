/*
 * Drives the toolkit through simulated devices: the pointer, button, key and text helpers push
 * their events and then run a whole frame, so the desktop has updated and drawn when they return.
 * Character and key messages reach it through the sink set at construction, during the input step
 * of that frame.
 */
#include "support/UiTestDesktop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "base/StringConversion.h"
#include "platform/window/WindowMessages.h"
#include "ui/UIDesktop.h"
#include "ui/UIToolkit.h"

std::u16string CUiFakeLocalization::GetLocalizedText(const std::string& tag) { return u"<" + Utf8ToWide(tag) + u">"; }

float CUiFixedFont::GetTextWidth(const std::u16string& text) const {
  // Only the first line counts: "ab\ncdef" at 8 pixels a character is 16 wide.
  const size_t end = text.find(u'\n');
  return static_cast<float>(end == std::u16string::npos ? text.size() : end) * m_charWidth;
}

float CUiFixedFont::GetTextHeight(const std::u16string& text) const {
  return static_cast<float>(GetLineCount(text)) * m_lineHeight;
}

CUiTestDesktop::CUiTestDesktop() : m_input(1024, 768) {
  InitUIToolkit(1024, 768, false, "", &m_localization, nullptr, nullptr);
  m_input.SetMessageSink([](const plat::SMessage& m) {
    // Characters and key presses, as the pre-game main hands them on.
    CUIDesktop* desktop = CUIDesktop::Instance();
    // Messages that arrive while no desktop exists are dropped.
    if (!desktop) return;
    if (m.message == plat::WM_CHAR) desktop->OnWmChar(m.message, static_cast<uint32_t>(m.wParam), m.lParam);
    if (m.message == plat::WM_KEYDOWN) desktop->OnWmKeyDown(m.message, static_cast<uint32_t>(m.wParam), m.lParam);
  });
}

CUiTestDesktop::~CUiTestDesktop() {
  m_input.SetMessageSink(nullptr);
  ShutdownUIToolkit();
}

CUIDesktop& CUiTestDesktop::Desktop() { return *CUIDesktop::Instance(); }

void CUiTestDesktop::Frame() {
  // Input comes first, so that the update sees this frame's time step, device state and messages.
  m_input.Frame();
  Desktop().Update();
  Desktop().PostUpdate();
  Desktop().Draw(true);
}

void CUiTestDesktop::Frames(int n) {
  for (int i = 0; i < n; ++i) Frame();
}

CUIWidget& CUiTestDesktop::Find(const std::string& name) {
  CUIWidget* w = Desktop().FindChild(name);
  // EXPECT_NE records the failure without ending the test, so the desktop stands in to keep the
  // returned reference valid.
  EXPECT_NE(w, nullptr) << "no widget named " << name;
  return w ? *w : Desktop();
}

void CUiTestDesktop::PointAt(float x, float y) {
  // Virtual units are pixels at 1024 x 768.
  m_input.MoveTo(static_cast<int32_t>(std::lround(x)), static_cast<int32_t>(std::lround(y)));
  Frame();
}

void CUiTestDesktop::PointAt(const std::string& name) {
  const SUIRect& r = Find(name).GetAbsoluteRect();
  // Rounding down keeps the point inside narrow widgets: edges 10 and 11 give 10, where lround
  // alone would turn 10.5 into 11.
  PointAt(std::floor((r.left + r.right) * 0.5f), std::floor((r.top + r.bottom) * 0.5f));
}

void CUiTestDesktop::Press(uint8_t button) {
  m_input.Button(button, true);
  Frame();
}

void CUiTestDesktop::Release(uint8_t button) {
  m_input.Button(button, false);
  Frame();
}

void CUiTestDesktop::Click(const std::string& name, uint8_t button) {
  // The pointer arrives a frame before the press, so a click takes three frames.
  PointAt(name);
  Press(button);
  Release(button);
}

void CUiTestDesktop::Key(SDL_Scancode scan) {
  m_input.Tap(scan);
  Frame();
}

void CUiTestDesktop::Type(const std::string& utf8) {
  m_input.Text(utf8);
  Frame();
}
