#pragma once
// Maps a narrow text tag to the wide text shown on screen; the pre-game hands
// its provider to the toolkit at start-up.

#include <string>

class CUILocalization {
 public:
  virtual ~CUILocalization() = default;
  virtual std::u16string GetLocalizedText(const std::string& tag) = 0;
};
