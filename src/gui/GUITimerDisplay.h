#pragma once
// The countdown of a map script's visual timer, as minutes and seconds, on a
// half-transparent label of the in-game screen. It changes only when called.

#include <cstdint>
#include <string>

#include "ui/UILabel.h"

class CGUITimerDisplay : public CUILabel {
 public:
  static constexpr const char* kName = "gui_timer_display_label";

  CGUITimerDisplay();
  CGUITimerDisplay(const std::string& name, const std::u16string& text, const SUIRect& rect, CUIWidget* parent);
  CGUITimerDisplay(CUIWidget* parent, CXmlHandle& element);
  ~CGUITimerDisplay() override = default;

  // "M : SS": whole minutes (never folded into hours), two-digit seconds.
  void SetSeconds(uint32_t seconds);
  // "0 : 00", hidden.
  void Hide();
  void ShowSeconds(uint32_t seconds);

 private:
  void InitLook();
};

// A line of text the game widget composes (team scores), on the same look.
class CGUITextDisplay : public CUILabel {
 public:
  static constexpr const char* kName = "gui_text_display_label";

  CGUITextDisplay();
  CGUITextDisplay(const std::string& name, const std::u16string& text, const SUIRect& rect, CUIWidget* parent);
  CGUITextDisplay(CUIWidget* parent, CXmlHandle& element);
  ~CGUITextDisplay() override = default;

  void ShowText(std::string text);

 private:
  void InitLook();
};
