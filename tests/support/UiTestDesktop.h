#pragma once
// The toolkit as interface tests use it: the desktop at 1024 x 768 on the
// fake display surface, a fake localization, no sound, fonts or cursors, and
// the keyboard and mouse of CUiTestInput on a manual clock with a fixed frame
// step. The driver works widgets by name through the input devices, so that
// capture, modality and focus apply as they do for a player.

#include <SDL.h>

#include <string>

#include "support/UiFakeDisplay.h"
#include "support/UiTestInput.h"
#include "ui/UIFont.h"
#include "ui/UILocalization.h"

class CUIDesktop;
class CUIWidget;

// Every tag reads as "<tag>".
class CUiFakeLocalization final : public CUILocalization {
 public:
  std::u16string GetLocalizedText(const std::string& tag) override;
};

// A font whose characters are all `charWidth` pixels wide and whose lines
// are `lineHeight` pixels high.
class CUiFixedFont final : public CUIFont {
 public:
  CUiFixedFont(float charWidth, float lineHeight) : m_charWidth(charWidth), m_lineHeight(lineHeight) {}
  float GetTextWidth(const std::u16string& text) const override;
  float GetTextHeight(const std::u16string& text) const override;
  float GetLineHeight() const override { return m_lineHeight; }

 private:
  float m_charWidth;
  float m_lineHeight;
};

class CUiTestDesktop {
 public:
  CUiTestDesktop();
  ~CUiTestDesktop();
  CUiTestDesktop(const CUiTestDesktop&) = delete;
  CUiTestDesktop& operator=(const CUiTestDesktop&) = delete;

  // The running desktop (a test may restart the toolkit).
  CUIDesktop& Desktop();
  CUiTestInput& Input() { return m_input; }
  CUiFakeDisplay& Display() { return m_display; }
  // The localization the toolkit starts with (for a restart).
  CUiFakeLocalization& Localization() { return m_localization; }

  // One frame: input, the desktop's update and post-update, and its drawing.
  void Frame();
  void Frames(int n);

  // The widget of that name below the desktop; fails the test when absent.
  CUIWidget& Find(const std::string& name);
  // Moves the pointer to the centre of the widget (or a virtual point) and
  // runs a frame.
  void PointAt(const std::string& name);
  void PointAt(float x, float y);
  // Press and release of a button (SDL numbering) over the widget, each in a frame.
  void Click(const std::string& name, uint8_t button = SDL_BUTTON_LEFT);
  void Press(uint8_t button = SDL_BUTTON_LEFT);
  void Release(uint8_t button = SDL_BUTTON_LEFT);
  // A key pressed and released, or typed text, then a frame.
  void Key(SDL_Scancode scan);
  void Type(const std::string& utf8);

 private:
  CUiTestInput m_input;
  CUiFakeDisplay m_display;
  CUiFakeLocalization m_localization;
};
